/*
 * Tests the bit and byte stream reader and the bit writer. Table-driven cases turn hex strings
 * into bytes, run unsigned or signed bit-field reads on a TSWFStreamReader, then check each value
 * and the reader's position, pending-bit count and bit buffer afterwards. Other tests check how
 * byte, string and RECT reads treat pending bits, that a set of reads leaving the block throws
 * ESWFReadError naming the context and offset, and that TSWFBitWriter output reads back through
 * the reader.
 */
#include "base/SWFBasicTypes.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A sequence of bit-field reads over some bytes, and where the reader stands after.
struct BitCase {
  const char* name;
  const char* bytes;
  std::vector<int> widths;  // negative: GetSBits of -width
  std::vector<int64_t> values;
  // Position counts whole bytes consumed; bitsLeft and bitBuffer hold the unread low bits of the
  // last byte. For example, in "B5 3C" read as 3, 5 and 4 bits, the fields are 101=5, 10101=21 and
  // 0011=3, leaving 1100=12 pending.
  int64_t position;
  int32_t bitsLeft;
  uint32_t bitBuffer;
  friend void PrintTo(const BitCase& c, std::ostream* os) { *os << c.bytes; }
};

class BitFields : public testing::TestWithParam<BitCase> {};

TEST_P(BitFields, ReadAsPackedMostSignificantBitFirst)
{
  const BitCase& c = GetParam();
  const Bytes data = Hex(c.bytes);
  TSWFStreamReader reader(data);
  for (size_t i = 0; i < c.widths.size(); ++i) {
    const int width = c.widths[i];
    // The sign of the width picks the read. Since -0 equals 0, both zero-width entries in the
    // table go to GetBits.
    const int64_t value = width >= 0 ? int64_t{reader.GetBits(width)} : reader.GetSBits(-width);
    EXPECT_EQ(value, c.values[i]) << "field " << i;
  }
  EXPECT_EQ(reader.Position(), c.position);
  EXPECT_EQ(reader.BitsLeft(), c.bitsLeft);
  EXPECT_EQ(reader.BitBuffer(), c.bitBuffer);
}

INSTANTIATE_TEST_SUITE_P(Reader, BitFields, testing::Values(
    BitCase{"three fields in two bytes", "B5 3C", {3, 5, 4}, {5, 21, 3}, 2, 4, 12},
    BitCase{"field across a byte border", "01 80", {7, 2}, {0, 3}, 2, 7, 0},
    BitCase{"signed minus one", "F8", {-5}, {-1}, 1, 3, 0},
    BitCase{"signed lowest", "80", {-5}, {-16}, 1, 3, 0},
    BitCase{"signed highest", "78", {-5}, {15}, 1, 3, 0},
    BitCase{"signed single bit", "80", {-1}, {-1}, 1, 7, 0},
    BitCase{"zero widths before any bit", "B5", {0, -0}, {0, 0}, 0, 0, 0},
    BitCase{"zero widths keep pending bits", "B5", {3, 0, -0}, {5, 0, 0}, 1, 5, 0x15},
    BitCase{"exactly the pending bits take no new byte", "FF", {8}, {255}, 1, 0, 0},
    BitCase{"unsigned 32 bits", "12 34 56 78", {32}, {0x12345678}, 4, 0, 0},
    BitCase{"signed 32 bits", "FF FF FF FF", {-32}, {-1}, 4, 0, 0},
    BitCase{"signed 31 bits lowest", "80 00 00 00", {-31}, {-1073741824}, 4, 1, 0}),
    NamedBy(&BitCase::name));

TEST(Reader, ByteReadsDropPendingBits)
{
  const Bytes data = Hex("B5 3C");
  TSWFStreamReader reader(data);
  EXPECT_EQ(reader.GetBits(3), 5u);
  // The 5 bits still pending from 0xB5 are discarded, and the next whole byte is read.
  EXPECT_EQ(reader.ReadByte(), 0x3C);
  EXPECT_EQ(reader.Position(), 2);
  EXPECT_EQ(reader.BitsLeft(), 0);
}

TEST(Reader, LittleEndianIntegers)
{
  const Bytes data = Hex("34 12 78 56 34 12");
  TSWFStreamReader reader(data);
  EXPECT_EQ(reader.ReadWord(), 0x1234);
  EXPECT_EQ(reader.ReadDWord(), 0x12345678u);
  EXPECT_EQ(reader.Remaining(), 0);
}

TEST(Reader, StringsEndAtNulAndKeepPendingBits)
{
  const Bytes data = Hex("F0 61 62 00 63 00");
  TSWFStreamReader reader(data);
  reader.GetBits(2);
  // GetBits(2) leaves 6 bits pending. Seek moves the byte position without clearing them, which
  // the BitsLeft check below relies on.
  reader.Seek(1);
  EXPECT_EQ(reader.ReadString(), "ab");
  EXPECT_EQ(reader.Position(), 4);
  EXPECT_EQ(reader.BitsLeft(), 6);  // ReadString leaves pending bits alone
  EXPECT_EQ(reader.ReadString(), "c");
  EXPECT_EQ(reader.Position(), 6);

  const Bytes nul = Hex("00");
  TSWFStreamReader empty(nul);
  EXPECT_EQ(empty.ReadString(), "");
  EXPECT_EQ(empty.Position(), 1);
}

struct RectCase {
  const char* name;
  const char* bytes;
  TRect rect;
  int64_t position;
  friend void PrintTo(const RectCase& c, std::ostream* os) { *os << c.bytes; }
};

class Rects : public testing::TestWithParam<RectCase> {};

TEST_P(Rects, ReadInTwips)
{
  const Bytes data = Hex(GetParam().bytes);
  TSWFStreamReader reader(data);
  EXPECT_EQ(reader.ReadRect(), GetParam().rect);
  EXPECT_EQ(reader.Position(), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Reader, Rects, testing::Values(
    RectCase{"11-bit fields", "58 00 32 00 00 C8 00", {0, 0, 400, 400}, 7},
    RectCase{"6-bit fields with negatives", "35 8A 7E F8", {-20, -1, 20, 31}, 4},
    RectCase{"0-bit fields", "00", {0, 0, 0, 0}, 1}),
    NamedBy(&RectCase::name));

TEST(Reader, RectLeavesItsFillBitsPendingAndIgnoresOlderOnes)
{
  const Bytes data = Hex("FF 58 00 32 00 00 C8 00");
  TSWFStreamReader reader(data);
  // Reading 3 bits of 0xFF leaves 5 pending. ReadRect starts at byte 1 regardless, and the 7 bits
  // left after it are the unused tail of its own 49 bits.
  reader.GetBits(3);  // pending bits of byte 0 ...
  reader.Seek(1);
  EXPECT_EQ(reader.ReadRect(), (TRect{0, 0, 400, 400}));  // ... are ignored
  EXPECT_EQ(reader.BitsLeft(), 7);
}

// Every read that would leave the block fails with the context and offset,
// whatever is asked for.
TEST(Reader, ReadsOutsideTheBlockFailClearly)
{
  const Bytes data = Hex("01 02 03");
  const std::vector<std::function<void(TSWFStreamReader&)>> reads = {
      [](auto& r) { r.Seek(2); r.ReadWord(); },
      [](auto& r) { r.Seek(3); r.ReadByte(); },
      [](auto& r) { r.ReadDWord(); },
      [](auto& r) { r.ReadString(); },  // no NUL in the block
      [](auto& r) { r.GetBits(25); },
      [](auto& r) { r.Skip(4); },
      [](auto& r) { r.Skip(-1); },
      [](auto& r) { r.ReadBytes(4); },
      [](auto& r) { r.ReadBytes(-1); },
      [](auto& r) { r.PeekBytes(4); },
      [](auto& r) { r.Seek(-2); r.ReadByte(); },
      [](auto& r) { r.Seek(9); r.ReadString(); },
  };
  for (size_t i = 0; i < reads.size(); ++i) {
    // A fresh reader for each read means no earlier read's position affects a later case.
    // GetBits(25) asks for one bit more than the 3 bytes hold.
    TSWFStreamReader reader(data, "tag 7 (tagDoAction)");
    try {
      reads[i](reader);
      ADD_FAILURE() << "read " << i << " did not fail";
    } catch (const ESWFReadError& error) {
      EXPECT_NE(std::string(error.what()).find("tag 7 (tagDoAction)"), std::string::npos) << i;
      EXPECT_NE(std::string(error.what()).find("offset"), std::string::npos) << i;
    }
  }
}

TEST(BitWriter, MirrorsTheReader)
{
  TSWFBitWriter writer;
  writer.PutBits(5, 3);
  writer.PutSBits(-3, 9);
  writer.PutBits(0xDEADBEEF, 32);
  writer.PutSBits(12, 5);
  TSWFStreamReader reader(writer.Bytes());
  EXPECT_EQ(reader.GetBits(3), 5u);
  EXPECT_EQ(reader.GetSBits(9), -3);
  EXPECT_EQ(reader.GetBits(32), 0xDEADBEEFu);
  EXPECT_EQ(reader.GetSBits(5), 12);
  // The fields total 3+9+32+5=49 bits, which fills 7 bytes.
  EXPECT_EQ(writer.Bytes().size(), 7u);  // 49 bits
}

TEST(BitWriter, SignedWidths)
{
  EXPECT_EQ(SignedBitWidth(0), 1);
  EXPECT_EQ(SignedBitWidth(-1), 1);
  EXPECT_EQ(SignedBitWidth(1), 2);
  // 32767 needs 15 magnitude bits plus a sign bit, which is 16 bits. 32768 needs 17, while -32768
  // still fits in 16.
  EXPECT_EQ(SignedBitWidth(32767), 16);
  EXPECT_EQ(SignedBitWidth(-32768), 16);
  EXPECT_EQ(SignedBitWidth(32768), 17);
  EXPECT_EQ(SignedBitWidth(INT32_MIN), 32);
}

} // namespace
