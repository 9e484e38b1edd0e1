#include "movie/SWFCompression.h"

#include "AddressSpaceLimit.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

Bytes Decompressed(const Bytes& file)
{
  TMemoryStream out;
  DecompressMovie(file, out);
  return out.Bytes();
}

// The message of the error that decompressing raises; empty if none.
std::string FailureOf(const Bytes& file)
{
  try {
    Decompressed(file);
  } catch (const ESWFError& error) {
    return error.what();
  }
  return {};
}

void SetLittleEndian32(Bytes& file, size_t offset, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr size_t FileLengthOffset = 4;
constexpr size_t LZMADictionaryOffset = 13;

class CompressedMovieTest : public testing::TestWithParam<const char*> {
protected:
  Bytes Compressed() const { return ReadFile(TestData(GetParam())); }
};

TEST_P(CompressedMovieTest, GivesBackTheUncompressedMovieByteForByte)
{
  const Bytes original = ReadFile(TestData("ffmpeg-mjpeg.swf"));
  const Bytes movie = Decompressed(Compressed());
  EXPECT_EQ(movie, original);
  TSWFParser parser;
  parser.LoadFromBytes(movie);
  EXPECT_TRUE(parser.LoadWarnings().empty());
  EXPECT_GT(parser.Tags().size(), 3u);
}

// The message names the FileLength, whichever way it is wrong.
TEST_P(CompressedMovieTest, FileLengthThatDisagreesWithTheDataIsAnError)
{
  const auto length = static_cast<uint32_t>(ReadFile(TestData("ffmpeg-mjpeg.swf")).size());
  for (const uint32_t claimed : {length + 1, length - 1, length / 2, 8u, 7u}) {
    Bytes file = Compressed();
    SetLittleEndian32(file, FileLengthOffset, claimed);
    const std::string failure = FailureOf(file);
    EXPECT_NE(failure.find(std::to_string(claimed) + " bytes"), std::string::npos)
        << claimed << ": " << failure;
  }
}

// A header that claims 4 GB costs neither memory nor output: the data run
// out long before.
TEST_P(CompressedMovieTest, HugeFileLengthAllocatesNothing)
{
  if (!TAddressSpaceLimit::Available())
    GTEST_SKIP() << "address space limits do not work under this build";
  Bytes file = Compressed();
  SetLittleEndian32(file, FileLengthOffset, 0xFFFFFFFF);
  std::string failure;
  {
    TAddressSpaceLimit limit(64 << 20);
    failure = FailureOf(file);
  }
  EXPECT_NE(failure.find("4294967295"), std::string::npos) << failure;
}

TEST_P(CompressedMovieTest, EveryCutOffFileFailsCleanly)
{
  const Bytes file = Compressed();
  for (size_t size = 0; size < file.size(); ++size)
    EXPECT_NE(FailureOf(Bytes(file.begin(), file.begin() + size)), "") << size << " bytes";
}

TEST_P(CompressedMovieTest, DamagedDataFailCleanly)
{
  const Bytes file = Compressed();
  for (size_t at = 20; at < file.size(); at += 97) {
    Bytes damaged = file;
    damaged[at] ^= 0x55;
    EXPECT_NE(FailureOf(damaged), "") << "byte " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(ZLibAndLZMA, CompressedMovieTest,
                         testing::Values("ffmpeg-mjpeg-cws.swf", "ffmpeg-mjpeg-zws.swf"),
                         NamedBy(std::identity()));

TEST(DecompressMovieTest, HugeLZMADictionaryIsRefused)
{
  Bytes file = ReadFile(TestData("ffmpeg-mjpeg-zws.swf"));
  SetLittleEndian32(file, FileLengthOffset, 0xFFFFFFFF);
  SetLittleEndian32(file, LZMADictionaryOffset, 0xFFFFFFFF);
  EXPECT_NE(FailureOf(file).find("dictionary"), std::string::npos) << FailureOf(file);
}

TEST(DecompressMovieTest, OnlyCompressedMoviesAreTaken)
{
  EXPECT_EQ(FailureOf(ReadFile(TestData("ffmpeg-mjpeg.swf"))),
            "The movie is not compressed: its signature is already FWS");
  EXPECT_EQ(FailureOf(ReadFile(TestData("colour.jpg"))), "Invalid SWF signature");
  EXPECT_EQ(FailureOf(Hex("43 57")), "Invalid SWF signature");
}

TEST(CompressionOfTest, ReadsTheSignature)
{
  EXPECT_EQ(CompressionOf(Hex("46 57 53 08")), TSWFCompression::None);
  EXPECT_EQ(CompressionOf(Hex("43 57 53 08")), TSWFCompression::ZLib);
  EXPECT_EQ(CompressionOf(Hex("5A 57 53 08")), TSWFCompression::LZMA);
  EXPECT_THROW(CompressionOf(Hex("66 77 73 08")), ESWFError);
}

} // namespace
