// Compressed movies: loaded as they inflate, decompressed to a file, written
// back compressed; wrong lengths and damage as players meet them.
#include "movie/SWFCompression.h"
#include "movie/SaveLoss.h"

#include "AddressSpaceLimit.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr size_t FileLengthOffset = 4;
constexpr size_t LZMADictionaryOffset = 13;
// ffmpeg-mjpeg.swf, which every compressed test movie holds.
constexpr size_t MovieSize = 5241;
constexpr size_t MovieRecords = 15;

Bytes Uncompressed()
{
  return ReadFile(TestData("ffmpeg-mjpeg.swf"));
}

struct TDecompressed {
  Bytes Movie;
  std::vector<TSWFLoadWarning> Warnings;
};

TDecompressed Decompressed(const Bytes& file)
{
  TMemoryStream out;
  std::vector<TSWFLoadWarning> warnings = DecompressMovie(file, out);
  return {out.TakeBytes(), std::move(warnings)};
}

TSWFParser Loaded(const Bytes& file, TSWFLoadMode mode = TSWFLoadMode::AnyCompression)
{
  TSWFParser movie;
  movie.LoadFromBytes(file, mode);
  return movie;
}

// The message of the error that loading or decompressing raises; empty if
// both succeed.
std::string FailureOf(const Bytes& file)
{
  try {
    Loaded(file);
    Decompressed(file);
  } catch (const ESWFError& error) {
    return error.what();
  }
  return {};
}

std::vector<std::string> Texts(const std::vector<TSWFLoadWarning>& warnings)
{
  std::vector<std::string> texts;
  for (const TSWFLoadWarning& warning : warnings)
    texts.push_back(warning.Text);
  return texts;
}

void SetLittleEndian32(Bytes& file, size_t offset, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    file[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The records of part are the first records of whole, codes and bodies alike.
void ExpectLeadingRecords(const TSWFParser& part, const TSWFParser& whole)
{
  ASSERT_LE(part.Tags().size(), whole.Tags().size());
  for (size_t i = 0; i < part.Tags().size(); ++i) {
    EXPECT_EQ(part.Tags()[i].TagCode, whole.Tags()[i].TagCode) << i;
    EXPECT_TRUE(std::ranges::equal(part.Tags()[i].Data(), whole.Tags()[i].Data())) << i;
  }
}

void ExpectSameRecords(const TSWFParser& a, const TSWFParser& b)
{
  EXPECT_EQ(a.Tags().size(), b.Tags().size());
  ExpectLeadingRecords(a, b);
}

class CompressedMovieTest : public testing::TestWithParam<const char*> {
protected:
  Bytes Compressed() const { return ReadFile(TestData(GetParam())); }
};

TEST_P(CompressedMovieTest, DecompressesToTheUncompressedMovieByteForByte)
{
  const TDecompressed movie = Decompressed(Compressed());
  EXPECT_EQ(movie.Movie, Uncompressed());
  EXPECT_TRUE(movie.Warnings.empty());
}

TEST_P(CompressedMovieTest, LoadsTheRecordsOfTheUncompressedMovie)
{
  const TSWFParser movie = Loaded(Compressed());
  EXPECT_TRUE(movie.LoadWarnings().empty());
  EXPECT_EQ(movie.Compression(), CompressionOf(Compressed()));
  EXPECT_EQ(movie.Signature(), (std::array<uint8_t, 3>{'F', 'W', 'S'}));
  ExpectSameRecords(movie, Loaded(Uncompressed()));
}

// The window takes uncompressed movies only, and says which kind it met.
TEST_P(CompressedMovieTest, UncompressedModeRefusesIt)
{
  try {
    Loaded(Compressed(), TSWFLoadMode::Uncompressed);
    FAIL();
  } catch (const ESWFError& error) {
    EXPECT_STREQ(error.what(), "Invalid SWF signature");
    EXPECT_EQ(error.Kind(), TSWFErrorKind::Compressed);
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
  std::string failure = "(not run)";
  size_t records = 0;
  {
    TAddressSpaceLimit limit(64 << 20);
    failure = FailureOf(file);
    records = Loaded(file).Tags().size();
  }
  EXPECT_EQ(failure, "");
  EXPECT_EQ(records, MovieRecords);
}

// Every prefix either loads what it holds, with a warning, or fails with a
// message; the same for decompressing.
TEST_P(CompressedMovieTest, EveryCutOffFileLoadsWhatIsIntactOrFailsCleanly)
{
  const Bytes file = Compressed();
  size_t loaded = 0;
  for (size_t size = 0; size < file.size(); ++size) {
    const Bytes prefix(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
    const std::string failure = FailureOf(prefix);
    if (!failure.empty())
      continue;
    ++loaded;
    const TSWFParser movie = Loaded(prefix);
    ExpectLeadingRecords(movie, Loaded(Uncompressed()));
    // LZMA data end where FileLength says: their end marker may be missing.
    if (movie.Tags().size() < MovieRecords) {
      ASSERT_FALSE(movie.LoadWarnings().empty()) << size;
      EXPECT_EQ(movie.LoadWarnings()[0].Kind, TSWFWarningKind::CompressedData) << size;
    }
  }
  EXPECT_GT(loaded, file.size() / 2);
}

// zlib data carry a checksum, so damage never passes unnoticed; LZMA data
// carry none, and may inflate to other bytes without a word.
TEST_P(CompressedMovieTest, DamagedDataLoadOrFailCleanly)
{
  const Bytes file = Compressed();
  const bool checksummed = CompressionOf(file) == TSWFCompression::ZLib;
  for (size_t at = 20; at < file.size(); at += 97) {
    Bytes damaged = file;
    damaged[at] ^= 0x55;
    if (FailureOf(damaged).empty() && checksummed) {
      EXPECT_FALSE(Loaded(damaged).LoadWarnings().empty()) << "byte " << at;
    }
  }
}

// zlib and LZMA alike: the uncompressed movie written back compressed loads
// to the same records.
TEST_P(CompressedMovieTest, CompressorWritesWhatLoadsAgain)
{
  const TSWFCompression compression = CompressionOf(Compressed());
  TMemoryStream out;
  TMovieCompressor compressor(out, compression);
  const Bytes movie = Uncompressed();
  compressor.Write(movie.data(), 5);  // the header block in pieces
  compressor.Write(Bytes(movie.begin() + 5, movie.end()));
  compressor.Finish();
  const Bytes written = out.TakeBytes();
  EXPECT_EQ(CompressionOf(written), compression);
  EXPECT_EQ(Bytes(written.begin() + 3, written.begin() + 8), Bytes(movie.begin() + 3, movie.begin() + 8));
  EXPECT_LT(written.size(), movie.size());
  EXPECT_EQ(Decompressed(written).Movie, movie);
}

INSTANTIATE_TEST_SUITE_P(ZLibAndLZMA, CompressedMovieTest,
                         testing::Values("ffmpeg-mjpeg-cws.swf", "ffmpeg-mjpeg-zws.swf"),
                         NamedBy(std::identity()));

// Movies with wrong lengths or damage, as tests/data/make-compressed-movies.py
// makes them, and what loading them must give.
struct TFaultCase {
  const char* File;
  size_t Records;        // loaded
  const char* Warning;   // part of the first warning
  TSWFWarningKind Kind;  // of the first warning
  const char* Loss;      // what a save would lose, "" for nothing
  friend void PrintTo(const TFaultCase& c, std::ostream* os) { *os << c.File; }
};

class CompressedFaultTest : public testing::TestWithParam<TFaultCase> {
protected:
  Bytes File() const { return ReadFile(TestData(std::string("compressed/") + GetParam().File)); }
};

TEST_P(CompressedFaultTest, LoadsTheWholeRecordsAndSaysWhatIsWrong)
{
  const TSWFParser movie = Loaded(File());
  EXPECT_EQ(movie.Tags().size(), GetParam().Records);
  ASSERT_FALSE(movie.LoadWarnings().empty());
  EXPECT_NE(movie.LoadWarnings()[0].Text.find(GetParam().Warning), std::string::npos)
      << movie.LoadWarnings()[0].Text;
  EXPECT_EQ(movie.LoadWarnings()[0].Kind, GetParam().Kind);
  ExpectLeadingRecords(movie, Loaded(Uncompressed()));
}

// A save keeps what was read, the record cut off by the end included, and
// names what it cannot keep; decompress loses the same.
TEST_P(CompressedFaultTest, SaveLosesOnlyWhatCouldNotBeRead)
{
  const TSWFParser movie = Loaded(File());
  std::string lost;
  for (const TSaveLoss& loss : movie.SaveLosses())
    lost += SaveLossText(loss);
  EXPECT_EQ(lost, GetParam().Loss);
  std::vector<TSaveLoss> decompressLosses = SaveLossesOf(Decompressed(File()).Warnings, CompressionOf(File()));
  ASSERT_EQ(decompressLosses.size(), movie.SaveLosses().size());
  for (size_t i = 0; i < decompressLosses.size(); ++i)
    EXPECT_EQ(decompressLosses[i].Bytes, movie.SaveLosses()[i].Bytes);
}

// decompress writes what the loader reads, with a FileLength true to it: the
// copy loads to the same records, and the warnings about FileLength and the
// data come from decompress instead.
TEST_P(CompressedFaultTest, DecompressWritesWhatTheLoaderReads)
{
  const TSWFParser direct = Loaded(File());
  const TDecompressed copy = Decompressed(File());
  const TSWFParser copied = Loaded(copy.Movie, TSWFLoadMode::Uncompressed);
  ExpectSameRecords(direct, copied);
  EXPECT_EQ(copy.Movie.size(), copied.FileLength());
  std::vector<std::string> warnings = Texts(copy.Warnings);
  for (const std::string& text : Texts(copied.LoadWarnings()))
    warnings.push_back(text);
  EXPECT_EQ(warnings, Texts(direct.LoadWarnings()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CompressedFaultTest,
    testing::Values(
        TFaultCase{"cws-filelength-0.swf", MovieRecords, "FileLength is 0 bytes, too few for the "
                   "movie's header; the 5241 bytes that the data inflate to are taken instead",
                   TSWFWarningKind::FileLength,
                   ""},
        TFaultCase{"zws-filelength-0.swf", MovieRecords, "FileLength is 0 bytes, too few",
                   TSWFWarningKind::FileLength,
                   ""},
        TFaultCase{"cws-filelength-1.swf", MovieRecords, "FileLength is 1 byte, too few",
                   TSWFWarningKind::FileLength,
                   ""},
        TFaultCase{"zws-filelength-1.swf", MovieRecords, "FileLength is 1 byte, too few",
                   TSWFWarningKind::FileLength,
                   ""},
        TFaultCase{"cws-filelength-4294967295.swf", MovieRecords,
                   "FileLength is 4294967295 bytes, but the data inflate to only 5241",
                   TSWFWarningKind::FileLength,
                   ""},
        TFaultCase{"zws-filelength-4294967295.swf", MovieRecords,
                   "FileLength is 4294967295 bytes, but the data inflate to only 5241",
                   TSWFWarningKind::FileLength,
                   ""},
        // Record 6 runs from 1792 to 3494.
        TFaultCase{"cws-filelength-3000.swf", 6, "2241 bytes inflated after the FileLength of "
                   "3000 bytes are ignored", TSWFWarningKind::FileLength,
                   "the 2241 bytes that the compressed data inflate to after the FileLength of 3000"},
        // LZMA data need not mark their end: FileLength ends them.
        TFaultCase{"zws-filelength-3000.swf", 6, "record 6 at offset 1792: the body of "
                   "tagDefineBitsJPEG2 (1696 bytes) is cut off after 1202 bytes",
                   TSWFWarningKind::RecordCutOff,
                   ""},
        TFaultCase{"cws-damaged.swf", 6, "The zlib data of the movie are damaged near offset "
                   "2795 of the file (invalid block type); the movie ends there, after 3000 bytes",
                   TSWFWarningKind::CompressedData,
                   "the 2241 bytes that FileLength promises after offset 3000, which the damaged compressed data do not give (record 6 is cut off there)"},
        TFaultCase{"zws-cut.swf", 6, "The LZMA data of the movie end at offset 2500 of the file, "
                   "before their end marker", TSWFWarningKind::CompressedData,
                   "the 2482 bytes that FileLength promises after offset 2759, which the damaged "
                   "compressed data do not give (record 6 is cut off there)"}),
    NamedBy(&TFaultCase::File));

// The stated dictionary is allocated only as far as the data can fill it.
TEST(LZMAMovieTest, HugeDictionaryWithoutFileLengthIsCutToWhatTheDataCanFill)
{
  if (!TAddressSpaceLimit::Available())
    GTEST_SKIP() << "address space limits do not work under this build";
  Bytes file = ReadFile(TestData("compressed/zws-filelength-0.swf"));
  SetLittleEndian32(file, LZMADictionaryOffset, 0xFFFFFFFF);
  size_t records = 0;
  {
    TAddressSpaceLimit limit(96 << 20);
    records = Loaded(file).Tags().size();
  }
  EXPECT_EQ(records, MovieRecords);
}

TEST(LZMAMovieTest, HugeDictionaryThatTheDataCouldFillIsRefused)
{
  Bytes file = ReadFile(TestData("ffmpeg-mjpeg-zws.swf"));
  SetLittleEndian32(file, LZMADictionaryOffset, 0xFFFFFFFF);
  file.resize(1 << 20);  // zeros after the data: plausible for a gigabyte
  SetLittleEndian32(file, FileLengthOffset, 0xFFFFFFFF);
  EXPECT_NE(FailureOf(file).find("dictionary"), std::string::npos) << FailureOf(file);
}

TEST(DecompressMovieTest, OnlyCompressedMoviesAreTaken)
{
  TMemoryStream out;
  const auto failure = [&out](const Bytes& file) -> std::string {
    try {
      DecompressMovie(file, out);
    } catch (const ESWFError& error) {
      return error.what();
    }
    return {};
  };
  EXPECT_EQ(failure(Uncompressed()), "The movie is not compressed: its signature is already FWS");
  EXPECT_EQ(failure(ReadFile(TestData("colour.jpg"))), "Invalid SWF signature");
  EXPECT_EQ(failure(Hex("43 57")), "Invalid SWF signature");
  EXPECT_EQ(out.Size(), 0u);
}

TEST(CompressionOfTest, ReadsTheSignature)
{
  EXPECT_EQ(CompressionOf(Hex("46 57 53 08")), TSWFCompression::None);
  EXPECT_EQ(CompressionOf(Hex("43 57 53 08")), TSWFCompression::ZLib);
  EXPECT_EQ(CompressionOf(Hex("5A 57 53 08")), TSWFCompression::LZMA);
  EXPECT_THROW(CompressionOf(Hex("66 77 73 08")), ESWFError);
}

} // namespace
