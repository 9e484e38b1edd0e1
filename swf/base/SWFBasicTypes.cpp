/*
 * Reads SWF data from a borrowed byte block: little-endian integers, NUL-terminated strings, raw
 * spans and bit-packed records (rectangles, matrices, colour transforms). A partly used byte is
 * kept in FBitBuffer and FBitsLeft; each byte-aligned read and each record reader starts with
 * AlignByte, which drops any unread bits. Every failure is an ESWFReadError built by Failure,
 * carrying the tag index and context given at construction. TSWFBitWriter packs bits in the same
 * order.
 */
#include "base/SWFBasicTypes.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"

#include <algorithm>
#include <cstring>

TSWFStreamReader::TSWFStreamReader(const uint8_t* buffer, int64_t size, std::string context,
                                   int32_t tagIndex)
    : FBuffer(buffer), FSize(size), FContext(std::move(context)), FTagIndex(tagIndex)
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
  FPosition = 0;
  AlignByte();
}

void TSWFStreamReader::AlignByte()
{
  FBitsLeft = 0;
  FBitBuffer = 0;
}

bool TSWFStreamReader::CanRead(int64_t count) const
{
  // The position is tested first so that FSize - FPosition cannot go negative, and FPosition +
  // count is never formed.
  return FPosition >= 0 && FPosition <= FSize && count >= 0 && count <= FSize - FPosition;
}

bool TSWFStreamReader::CanSkip(int64_t count) const
{
  // A negative count moves back, as long as the target stays inside the data.
  const int64_t target = FPosition + count;
  return FPosition >= 0 && FPosition <= FSize && target >= 0 && target <= FSize;
}

ESWFReadError TSWFStreamReader::ReadFailure(int64_t count) const
{
  return Failure(Format("cannot read %lld byte%s at offset %lld: the data end at %lld",
                        static_cast<long long>(count), count == 1 ? "" : "s",
                        static_cast<long long>(FPosition), static_cast<long long>(FSize)));
}

ESWFReadError TSWFStreamReader::SkipFailure(int64_t count) const
{
  return Failure(Format("cannot skip %lld bytes from offset %lld: the data end at %lld",
                        static_cast<long long>(count), static_cast<long long>(FPosition),
                        static_cast<long long>(FSize)));
}

void TSWFStreamReader::Require(int64_t count) const
{
  if (!CanRead(count))
    throw ReadFailure(count);
}

ESWFReadError TSWFStreamReader::Failure(const std::string& what) const
{
  ESWFReadError error(what);
  // Every error from this reader carries the tag index and context given at construction.
  error.InBlock(FTagIndex, FContext);
  return error;
}

void TSWFStreamReader::Fail(const std::string& what) const
{
  throw Failure(what);
}

uint32_t TSWFStreamReader::GetBits(int width)
{
  if (width < 0 || width > 32)
    Fail(Format("invalid bit field width %d", width));
  uint64_t result = 0;
  // Bits come most significant first. For example, with 3 bits left holding 101 and width 5, those
  // bits give 10100; one byte C0 is then read, and its top two bits complete the result as 10111.
  while (width > FBitsLeft) {
    result |= static_cast<uint64_t>(FBitBuffer) << (width - FBitsLeft);
    width -= FBitsLeft;
    // ReadByte aligns and so empties the buffer, but the bits it held are already in result.
    FBitBuffer = ReadByte();
    FBitsLeft = 8;
  }
  result |= FBitBuffer >> (FBitsLeft - width);
  FBitsLeft -= width;
  // Drops the bits just returned; once none are left, the mask is 0.
  FBitBuffer &= 0xFFu >> (8 - FBitsLeft);
  return static_cast<uint32_t>(result);
}

int32_t TSWFStreamReader::GetSBits(int width)
{
  uint32_t value = GetBits(width);
  // Sign-extends from the field's top bit, so width 3 and bits 110 give -2; a 32-bit field needs
  // no extension.
  if (width > 0 && width < 32 && (value >> (width - 1)) & 1)
    value |= ~0u << width;
  return static_cast<int32_t>(value);
}

uint8_t TSWFStreamReader::ReadByte()
{
  AlignByte();
  Require(1);
  return FBuffer[FPosition++];
}

uint16_t TSWFStreamReader::ReadWord()
{
  AlignByte();
  Require(2);
  const uint8_t* p = FBuffer + FPosition;
  FPosition += 2;
  return GetLittleEndian16(p);
}

uint32_t TSWFStreamReader::ReadDWord()
{
  AlignByte();
  Require(4);
  const uint8_t* p = FBuffer + FPosition;
  FPosition += 4;
  return GetLittleEndian32(p);
}

std::string TSWFStreamReader::ReadString()
{
  // This only checks that FPosition is in range, so the length given to memchr is not negative; an
  // empty rest finds no NUL and fails.
  Require(0);
  const auto* start = reinterpret_cast<const char*>(FBuffer + FPosition);
  const auto* nul = static_cast<const char*>(std::memchr(start, 0, FSize - FPosition));
  if (!nul)
    Fail(Format("the string at offset %lld has no terminating NUL before the data end at %lld",
                static_cast<long long>(FPosition), static_cast<long long>(FSize)));
  std::string text(start, nul);
  // Moves past the NUL as well as the text.
  FPosition += static_cast<int64_t>(text.size()) + 1;
  return text;
}

TRect TSWFStreamReader::ReadRect()
{
  AlignByte();
  // One 5-bit width serves all four fields, which follow with no alignment between them; a width
  // of 0 reads no bits and gives 0.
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
  // A missing scale or rotate part leaves those fields as a new TSWFMatrix holds them. A stored
  // scale of 98304 is 1.5.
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
  // Translations are stored in twips, so 200 becomes 10 pixels.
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

  // Without alpha terms in the data, alpha is left as it is: it is multiplied by 1.0 and has 0
  // added.
  form.AlphaMultTerm = Identity;
  form.AlphaAddTerm = 0;
  if (form.HasMultTerms) {
    // A stored multiplier of 128 is 0.5 in 8.8 fixed point.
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
  if (!CanSkip(count))
    throw SkipFailure(count);
  FPosition += count;
}

std::span<const uint8_t> TSWFStreamReader::ReadBytes(int64_t count)
{
  // Peeks first, so a failed check leaves the position where it was.
  const std::span<const uint8_t> bytes = PeekBytes(count);
  FPosition += count;
  return bytes;
}

std::span<const uint8_t> TSWFStreamReader::PeekBytes(int64_t count) const
{
  Require(count);
  // The span points into the borrowed buffer and is valid only as long as that buffer.
  return {FBuffer + FPosition, static_cast<size_t>(count)};
}

void TSWFBitWriter::PutBits(uint32_t value, int width)
{
  while (width > 0) {
    if (FFreeBits == 0) {
      FBytes.push_back(0);
      FFreeBits = 8;
    }
    const int take = std::min(width, FFreeBits);
    // Fills each byte from its top bit. When no bits are free, PutBits(10110, 5) makes B0 with 3
    // bits free; PutBits(1001, 4) then puts 100 into them, giving B4, and starts a byte 80 for the
    // last 1.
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
  // 0 and -1 need 1 bit, 5 needs 4, and -4 (whose ~value is 3) needs 3, which covers -4 to 3.
  int width = 1;
  while (magnitude != 0) {
    ++width;
    magnitude >>= 1;
  }
  return width;
}
