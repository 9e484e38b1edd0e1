#include "base/SWFBasicTypes.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// printf's "%8.2f" without its dependence on the C locale, which the viewer
// takes from the user's environment: the separator is always a point.
std::string Fixed8_2(double value)
{
  constexpr size_t Width = 8;
  // Ample: the largest value a 32-bit field can give here has 12 characters.
  char digits[64];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  std::string text(digits, result.ptr);
  if (text.size() < Width)
    text.insert(0, Width - text.size(), ' ');
  return text;
}

constexpr const char* LineEnd = "\r\n";

} // namespace

TSWFStreamReader::TSWFStreamReader(const uint8_t* buffer, int64_t size, std::string context,
                                   int32_t tagIndex)
    : Buffer(buffer), Size(size), FContext(std::move(context)), FTagIndex(tagIndex)
{
  Reset();
}

TSWFStreamReader::TSWFStreamReader(std::span<const uint8_t> block, std::string context,
                                   int32_t tagIndex)
    : TSWFStreamReader(block.data(), static_cast<int64_t>(block.size()), std::move(context),
                       tagIndex)
{
}

void TSWFStreamReader::Reset()
{
  Position = 0;
  AlignByte();
}

void TSWFStreamReader::AlignByte()
{
  BitsLeft = 0;
  BitBuffer = 0;
}

void TSWFStreamReader::Require(int64_t count) const
{
  if (Position >= 0 && Position <= Size && count >= 0 && count <= Size - Position)
    return;
  Fail(Format("cannot read %lld byte%s at offset %lld: the data end at %lld",
              static_cast<long long>(count), count == 1 ? "" : "s",
              static_cast<long long>(Position), static_cast<long long>(Size)));
}

void TSWFStreamReader::Fail(const std::string& what) const
{
  ESWFReadError error(what);
  error.InBlock(FTagIndex, FContext);
  throw error;
}

uint32_t TSWFStreamReader::GetBits(int width)
{
  if (width < 0 || width > 32)
    Fail(Format("invalid bit field width %d", width));
  uint64_t result = 0;
  while (width > BitsLeft) {
    result |= static_cast<uint64_t>(BitBuffer) << (width - BitsLeft);
    width -= BitsLeft;
    BitBuffer = ReadByte();
    BitsLeft = 8;
  }
  result |= BitBuffer >> (BitsLeft - width);
  BitsLeft -= width;
  BitBuffer &= 0xFFu >> (8 - BitsLeft);
  return static_cast<uint32_t>(result);
}

int32_t TSWFStreamReader::GetSBits(int width)
{
  uint32_t value = GetBits(width);
  if (width > 0 && width < 32 && (value >> (width - 1)) & 1)
    value |= ~0u << width;
  return static_cast<int32_t>(value);
}

uint8_t TSWFStreamReader::ReadByte()
{
  AlignByte();
  Require(1);
  return Buffer[Position++];
}

uint16_t TSWFStreamReader::ReadWord()
{
  AlignByte();
  Require(2);
  const uint8_t* p = Buffer + Position;
  Position += 2;
  return GetLittleEndian16(p);
}

uint32_t TSWFStreamReader::ReadDWord()
{
  AlignByte();
  Require(4);
  const uint8_t* p = Buffer + Position;
  Position += 4;
  return GetLittleEndian32(p);
}

std::string TSWFStreamReader::ReadString()
{
  Require(0);
  const auto* start = reinterpret_cast<const char*>(Buffer + Position);
  const auto* nul = static_cast<const char*>(std::memchr(start, 0, Size - Position));
  if (!nul)
    Fail(Format("the string at offset %lld has no terminating NUL before the data end at %lld",
                static_cast<long long>(Position), static_cast<long long>(Size)));
  std::string text(start, nul);
  Position += static_cast<int64_t>(text.size()) + 1;
  return text;
}

TRect TSWFStreamReader::ReadRect()
{
  AlignByte();
  const int bits = static_cast<int>(GetBits(5));
  TRect rect;
  rect.Left = GetSBits(bits);
  rect.Right = GetSBits(bits);
  rect.Top = GetSBits(bits);
  rect.Bottom = GetSBits(bits);
  return rect;
}

TSWFMatrix TSWFStreamReader::ReadMatrix()
{
  constexpr double FixedOne = 65536.0;  // 16.16 fixed point
  constexpr double TwipsPerPixel = 20.0;
  AlignByte();
  TSWFMatrix matrix;
  if (GetBits(1)) {
    const int bits = static_cast<int>(GetBits(5));
    matrix.ScaleX = GetSBits(bits) / FixedOne;
    matrix.ScaleY = GetSBits(bits) / FixedOne;
  }
  if (GetBits(1)) {
    const int bits = static_cast<int>(GetBits(5));
    matrix.RotateSkew0 = GetSBits(bits) / FixedOne;
    matrix.RotateSkew1 = GetSBits(bits) / FixedOne;
  }
  const int bits = static_cast<int>(GetBits(5));
  matrix.TranslateX = GetSBits(bits) / TwipsPerPixel;
  matrix.TranslateY = GetSBits(bits) / TwipsPerPixel;
  return matrix;
}

TSWFCXForm TSWFStreamReader::ReadCXForm(bool withAlpha)
{
  constexpr int16_t Identity = 256;  // 1.0 in 8.8 fixed point
  AlignByte();
  TSWFCXForm form;
  // The add flag comes first, but the multipliers are stored first.
  form.HasAddTerms = GetBits(1) != 0;
  form.HasMultTerms = GetBits(1) != 0;
  // At most 15 bits, so every term fits in 16.
  const int bits = static_cast<int>(GetBits(4));
  const auto term = [&] { return static_cast<int16_t>(GetSBits(bits)); };

  form.AlphaMultTerm = Identity;
  form.AlphaAddTerm = 0;
  if (form.HasMultTerms) {
    form.RedMultTerm = term();
    form.GreenMultTerm = term();
    form.BlueMultTerm = term();
    if (withAlpha)
      form.AlphaMultTerm = term();
  } else {
    form.RedMultTerm = form.GreenMultTerm = form.BlueMultTerm = Identity;
  }
  if (form.HasAddTerms) {
    form.RedAddTerm = term();
    form.GreenAddTerm = term();
    form.BlueAddTerm = term();
    if (withAlpha)
      form.AlphaAddTerm = term();
  } else {
    form.RedAddTerm = form.GreenAddTerm = form.BlueAddTerm = 0;
  }
  return form;
}

void TSWFStreamReader::Skip(int64_t count)
{
  const int64_t target = Position + count;
  if (Position < 0 || Position > Size || target < 0 || target > Size)
    Fail(Format("cannot skip %lld bytes from offset %lld: the data end at %lld",
                static_cast<long long>(count), static_cast<long long>(Position),
                static_cast<long long>(Size)));
  Position = target;
}

std::span<const uint8_t> TSWFStreamReader::ReadBytes(int64_t count)
{
  Require(count);
  std::span<const uint8_t> bytes(Buffer + Position, static_cast<size_t>(count));
  Position += count;
  return bytes;
}

std::string TSWFMatrix::AsText() const
{
  return "[  ScaleX     = " + Fixed8_2(ScaleX) + "  RotateSkew0= " + Fixed8_2(RotateSkew0) +
         " ]" + LineEnd +
         "[  RotateSkew1= " + Fixed8_2(RotateSkew1) + "  ScaleY     = " + Fixed8_2(ScaleY) +
         " ]" + LineEnd +
         "[  TranslateX=  " + Fixed8_2(TranslateX) + "  TranslateY = " + Fixed8_2(TranslateY) +
         " ]" + LineEnd;
}

std::string TSWFCXForm::AsText() const
{
  using std::to_string;
  std::string text;
  if (HasAddTerms)
    text += "RedAddTerm:   " + to_string(RedAddTerm) + "  GreenAddTerm: " + to_string(GreenAddTerm) +
            "  BlueAddTerm:  " + to_string(BlueAddTerm) + "  AlphaAddTerm: " +
            to_string(AlphaAddTerm) + LineEnd;
  if (HasMultTerms)
    text += "RedMultTerm:  " + to_string(RedMultTerm) + "  GreenMultTerm:" +
            to_string(GreenMultTerm) + "  BlueMultTerm: " + to_string(BlueMultTerm) +
            "  AlphaMultTerm:" + to_string(AlphaMultTerm) + LineEnd;
  return text;
}

void TSWFBitWriter::PutBits(uint32_t value, int width)
{
  while (width > 0) {
    if (FFreeBits == 0) {
      FBytes.push_back(0);
      FFreeBits = 8;
    }
    const int take = std::min(width, FFreeBits);
    const uint32_t chunk = (value >> (width - take)) & ((1u << take) - 1);
    FBytes.back() |= static_cast<uint8_t>(chunk << (FFreeBits - take));
    FFreeBits -= take;
    width -= take;
  }
}

int SignedBitWidth(int32_t value)
{
  // One sign bit plus the bits of the magnitude (of ~value for negatives).
  uint32_t magnitude = static_cast<uint32_t>(value < 0 ? ~value : value);
  int width = 1;
  while (magnitude != 0) {
    ++width;
    magnitude >>= 1;
  }
  return width;
}
