/*
 * Reads SWF data from a borrowed byte block: little-endian integers, NUL-terminated strings, raw
 * spans and bit-packed fields. A partly used byte is kept in BitBuffer and BitsLeft, and each
 * byte-aligned read first calls AlignByte, which drops any unread bits. Failures raise
 * ESWFReadError with the context prefixed. TSWFBitWriter packs bits in the same order, and
 * SignedBitWidth gives the width a signed value needs there.
 */
#include "SWFBasicTypes.h"

#include "SWFErrors.h"

#include <algorithm>
#include <cstring>

TSWFStreamReader::TSWFStreamReader(const uint8_t* buffer, int64_t size, std::string context)
    : Buffer(buffer), Size(size), FContext(std::move(context))
{
  // Reset also clears the bit buffer, so a new reader starts at offset 0 on a byte boundary.
  Reset();
}

TSWFStreamReader::TSWFStreamReader(std::span<const uint8_t> block, std::string context)
    : TSWFStreamReader(block.data(), static_cast<int64_t>(block.size()), std::move(context))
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
  // The position is tested first so that Size - Position cannot go negative, and Position + count
  // is never formed.
  if (Position >= 0 && Position <= Size && count >= 0 && count <= Size - Position)
    return;
  throw ESWFReadError(Format("%s: cannot read %lld byte%s at offset %lld: the data end at %lld",
                             FContext.c_str(), static_cast<long long>(count),
                             count == 1 ? "" : "s", static_cast<long long>(Position),
                             static_cast<long long>(Size)));
}

uint32_t TSWFStreamReader::GetBits(int width)
{
  if (width < 0 || width > 32)
    throw ESWFError(Format("%s: invalid bit field width %d", FContext.c_str(), width));
  uint64_t result = 0;
  // Bits come most significant first. For example, with 3 bits left holding 101 and width 5, those
  // bits give 10100; one byte C0 is then read, and its top two bits complete the result as 10111.
  while (width > BitsLeft) {
    result |= static_cast<uint64_t>(BitBuffer) << (width - BitsLeft);
    width -= BitsLeft;
    // ReadByte aligns and so empties the buffer, but the bits it held are already in result.
    BitBuffer = ReadByte();
    BitsLeft = 8;
  }
  result |= BitBuffer >> (BitsLeft - width);
  BitsLeft -= width;
  // Drops the bits just returned; once none are left, the mask is 0.
  BitBuffer &= 0xFFu >> (8 - BitsLeft);
  return static_cast<uint32_t>(result);
}

int32_t TSWFStreamReader::GetSBits(int width)
{
  uint32_t value = GetBits(width);
  // Sign-extends from the field's top bit, so width 3 and bits 110 give -2.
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
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t TSWFStreamReader::ReadDWord()
{
  AlignByte();
  Require(4);
  const uint8_t* p = Buffer + Position;
  Position += 4;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::string TSWFStreamReader::ReadString()
{
  // This only checks that Position is in range, so Size - Position below is not negative; an empty
  // rest finds no NUL and fails.
  Require(0);
  const auto* start = reinterpret_cast<const char*>(Buffer + Position);
  const auto* nul = static_cast<const char*>(std::memchr(start, 0, Size - Position));
  if (!nul)
    throw ESWFReadError(Format("%s: the string at offset %lld has no terminating NUL before "
                               "the data end at %lld",
                               FContext.c_str(), static_cast<long long>(Position),
                               static_cast<long long>(Size)));
  std::string text(start, nul);
  Position += static_cast<int64_t>(text.size()) + 1;
  return text;
}

TRect TSWFStreamReader::ReadRect()
{
  AlignByte();
  // One 5-bit width, 0 to 31, serves all four fields, which follow with no alignment between them.
  const int bits = static_cast<int>(GetBits(5));
  TRect rect;
  rect.Left = GetSBits(bits);
  rect.Right = GetSBits(bits);
  rect.Top = GetSBits(bits);
  rect.Bottom = GetSBits(bits);
  return rect;
}

void TSWFStreamReader::Skip(int64_t count)
{
  const int64_t target = Position + count;
  // A negative count moves back, as long as the target stays inside the data.
  if (Position < 0 || Position > Size || target < 0 || target > Size)
    throw ESWFReadError(Format("%s: cannot skip %lld bytes from offset %lld: the data end at %lld",
                               FContext.c_str(), static_cast<long long>(count),
                               static_cast<long long>(Position), static_cast<long long>(Size)));
  Position = target;
}

std::span<const uint8_t> TSWFStreamReader::ReadBytes(int64_t count)
{
  Require(count);
  std::span<const uint8_t> bytes(Buffer + Position, static_cast<size_t>(count));
  Position += count;
  return bytes;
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
