/*
 * Tests the zlib wrappers. ZCompress makes a zlib stream, and ZDecompress inflates a whole stream
 * but keeps only its first limit bytes, while TotalSize counts all of them. ZCompressPieces
 * compresses data that it asks a callback to fill piece by piece, appending the stream to an
 * output vector. Damaged streams throw EZDecompressionError with the texts ZLibErrorText gives for
 * zlib's return codes.
 */
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "TestSupport.h"
#include "base/ZLib.h"

#include <gtest/gtest.h>

namespace {

// A linear congruential sequence gives every third byte, from the state's top byte, and the others
// are i / 100, so the data compress but not to almost nothing: byte 250 is 2.
Bytes MixedData(size_t size)
{
  Bytes data(size);
  uint32_t state = 7;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    data[i] = i % 3 == 0 ? static_cast<uint8_t>(state >> 24) : static_cast<uint8_t>(i / 100);
  }
  return data;
}

// The message of the EZDecompressionError the stream raises.
std::string InflateFailure(const Bytes& stream, size_t limit = 1000)
{
  try {
    ZDecompress(stream, limit);
  } catch (const EZDecompressionError& error) {
    return error.what();
  }
  // Returned when nothing is thrown, so a stream that inflates without error fails the comparison
  // with a readable text.
  return "no EZDecompressionError";
}

TEST(ZLib, RoundTripKeepsTheFirstLimitBytesAndCountsAll)
{
  const Bytes data = MixedData(100000);
  const Bytes stream = ZCompress(data);
  // A zlib header: deflate with a 32 KB window, and the check that makes
  // the two bytes a multiple of 31 (every reader refuses a stream without).
  ASSERT_GE(stream.size(), 2u);
  // 0x78 is method 8, deflate, with window code 7, a 32 KB window.
  EXPECT_EQ(stream[0], 0x78);
  EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0);
  EXPECT_EQ(stream[1] & 0x20, 0) << "no preset dictionary";
  EXPECT_LT(stream.size(), data.size());

  // Limits equal to, above and below the size, and zero; the bytes kept are min(limit, 100000),
  // and TotalSize stays 100000 each time.
  for (size_t limit : {data.size(), data.size() + 1000, size_t{1000}, size_t{0}}) {
    const TInflated inflated = ZDecompress(stream, limit);
    const size_t kept = std::min(limit, data.size());
    EXPECT_EQ(inflated.Bytes, Bytes(data.begin(), data.begin() + static_cast<ptrdiff_t>(kept))) << limit;
    EXPECT_EQ(inflated.TotalSize, data.size()) << limit;
  }

  // An empty input still makes a stream, and it inflates to nothing.
  const TInflated empty = ZDecompress(ZCompress({}), 100);
  EXPECT_TRUE(empty.Bytes.empty());
  EXPECT_EQ(empty.TotalSize, 0u);
}

// A stream that inflates to far more than is kept costs no more memory than
// the limit, and is still checked to its last byte.
TEST(ZLib, ExcessIsInflatedThroughButNotKept)
{
  // 48 MiB of zeros compress to very little, so the inflated size dwarfs the 100-byte limit.
  const size_t size = size_t{48} << 20;
  Bytes stream = ZCompress(Bytes(size, 0));
  const TInflated inflated = ZDecompress(stream, 100);
  EXPECT_EQ(inflated.Bytes, Bytes(100, 0));
  EXPECT_LE(inflated.Bytes.capacity(), 100u);
  EXPECT_EQ(inflated.TotalSize, size);

  // Flipping a bit of the last byte, inside the Adler-32 check, is noticed only if the stream is
  // inflated through to its end.
  stream.back() ^= 1;
  EXPECT_EQ(InflateFailure(stream, 100), "the zlib data are damaged");
}

// A short stream cannot make the output buffer larger than it could fill.
TEST(ZLib, ShortStreamDoesNotAllocateTheLimit)
{
  const Bytes stream = ZCompress(Bytes(10, 1));
  // A 4 GiB limit with 10 bytes of output: the buffer must grow with the data, not be sized to the
  // limit.
  const TInflated inflated = ZDecompress(stream, size_t{4} << 30);
  EXPECT_EQ(inflated.Bytes, Bytes(10, 1));
  EXPECT_LT(inflated.Bytes.capacity(), size_t{1} << 20);
}

struct DamageCase {
  const char* name;
  Bytes stream;
  const char* message;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

Bytes Changed(Bytes bytes, ptrdiff_t offset, uint8_t mask)
{
  // A negative offset counts from the end, so -1 is the last byte, inside the Adler-32 check.
  bytes[static_cast<size_t>(offset < 0 ? static_cast<ptrdiff_t>(bytes.size()) + offset : offset)] ^= mask;
  return bytes;
}

Bytes CutOff(Bytes bytes, size_t count)
{
  // count must be at most the size.
  bytes.resize(bytes.size() - count);
  return bytes;
}

class DamagedStreams : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedStreams, FailWithZLibsText)
{
  EXPECT_EQ(InflateFailure(GetParam().stream), GetParam().message);
}

// Compressed once among the file's statics; it is defined above the instantiation, so it is built
// before the cases copy it.
const Bytes Sound = ZCompress(MixedData(5000));

// Flipping bit 0 of byte 1 breaks the multiple-of-31 header check, and flipping bit 0 of byte 0
// turns method 8 into 9; both fail as damaged data. A header that asks for a dictionary gets
// zlib's -2 text.
INSTANTIATE_TEST_SUITE_P(ZLib, DamagedStreams, testing::Values(
    DamageCase{"no bytes", {}, "the zlib data end early"},
    DamageCase{"header only", Hex("78 DA"), "the zlib data end early"},
    DamageCase{"cut off in the data", CutOff(Sound, Sound.size() / 2), "the zlib data end early"},
    DamageCase{"cut off in the Adler-32", CutOff(Sound, 2), "the zlib data end early"},
    DamageCase{"bad header check", Changed(Sound, 1, 0x01), "the zlib data are damaged"},
    DamageCase{"not deflate", Changed(Sound, 0, 0x01), "the zlib data are damaged"},
    DamageCase{"reserved block type", Hex("78 9C 07 00 00 00 00"), "the zlib data are damaged"},
    DamageCase{"wrong Adler-32", Changed(Sound, -1, 0x80), "the zlib data are damaged"},
    DamageCase{"preset dictionary", Hex("78 20 00 00 00 01 03 00 00 00 00 01"), "the zlib data ask for a preset dictionary, or zlib was called wrongly"}),
    NamedBy(&DamageCase::name));

// Pieces of any size, the last one short, make one stream of the whole
// data after what the output held already.
TEST(ZLib, PiecesMakeOneStreamAfterTheOutputsStart)
{
  Bytes data(100003);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i * i >> 7);
  // Piece sizes run from 1 byte to twice the data, so the last piece is short or is the only one;
  // out starts with AA BB to show the stream is appended after it.
  for (size_t pieceSize : {size_t{1}, size_t{7}, size_t{4096}, data.size(), data.size() * 2}) {
    Bytes out = Hex("AA BB");
    std::vector<size_t> offsets;
    ZCompressPieces(data.size(), pieceSize,
                    [&](size_t offset, std::span<uint8_t> piece) {
                      offsets.push_back(offset);
                      // The callback fills the piece from the data at the offset it is given, and
                      // the offsets must run 0, pieceSize, 2 × pieceSize and so on.
                      std::copy_n(data.begin() + static_cast<ptrdiff_t>(offset), piece.size(), piece.begin());
                    },
                    out);
    ASSERT_EQ(Bytes(out.begin(), out.begin() + 2), Hex("AA BB"));
    // SIZE_MAX keeps everything, so the pieces together must inflate back to all 100003 bytes.
    EXPECT_EQ(ZDecompress(std::span(out).subspan(2), SIZE_MAX).Bytes, data) << pieceSize;
    for (size_t i = 0; i < offsets.size(); ++i)
      ASSERT_EQ(offsets[i], i * pieceSize) << pieceSize;
  }
  Bytes empty;
  // Zero bytes ask for no piece but still write a stream that inflates to nothing.
  ZCompressPieces(0, 16, [](size_t, std::span<uint8_t>) { FAIL() << "no piece to fill"; }, empty);
  EXPECT_EQ(ZDecompress(empty, 16).TotalSize, 0u);
}

TEST(ZLib, ErrorTexts)
{
  // These are zlib's negative codes: -2 stream error, -3 data error, -4 memory error, -5 buffer
  // error, -6 version error.
  EXPECT_STREQ(ZLibErrorText(-2), "the zlib data ask for a preset dictionary, or zlib was called wrongly");
  EXPECT_STREQ(ZLibErrorText(-3), "the zlib data are damaged");
  EXPECT_STREQ(ZLibErrorText(-4), "zlib ran out of memory");
  EXPECT_STREQ(ZLibErrorText(-5), "the zlib data end early");
  EXPECT_STREQ(ZLibErrorText(-6), "the zlib library is of another version than the program was built for");
}

} // namespace
