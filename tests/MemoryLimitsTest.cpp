// The memory limit: a movie whose data, or a picture whose pixels, would
// need more than it is refused with an error of its own kind before the
// memory is taken, and whatever fits is read as without a limit.
#include "base/ByteOrder.h"
#include "base/MemoryLimits.h"
#include "base/SWFErrors.h"
#include "movie/PictureTags.h"
#include "movie/SWFCompression.h"
#include "movie/SWFParser.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

constexpr uint64_t MiB = 1 << 20;

Bytes FileBytes(const std::string& name)
{
  std::ifstream file(TestData(name), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// The text of the error that step raises, which must be of the limit's kind.
template <typename Step>
std::string OverLimitText(Step step)
{
  try {
    step();
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.Kind(), TSWFErrorKind::OverMemoryLimit) << error.what();
    return error.what();
  }
  ADD_FAILURE() << "no error";
  return {};
}

TEST(MemoryLimits, CompressedMovieIsRefusedOnceItsDataInflateBeyondTheLimit)
{
  // 4 MiB and 60 bytes by a FileLength that is true.
  Bytes file = FileBytes("limits/cws-4m.swf");
  const uint32_t fileLength = GetLittleEndian32(file.data() + 4);
  EXPECT_EQ(OverLimitText([&] { TSWFParser().LoadFromBytes(file, TSWFLoadMode::AnyCompression, {MiB}); }),
            "The uncompressed movie (by its FileLength) needs " + std::to_string(fileLength) +
                " bytes, more than the memory limit of 1 MiB");
  // Without a FileLength that counts, the data alone tell.
  PutLittleEndian(file.data() + 4, uint32_t{0}, 4);
  EXPECT_EQ(OverLimitText([&] { TSWFParser().LoadFromBytes(file, TSWFLoadMode::AnyCompression, {MiB}); }),
            "The uncompressed movie needs more than the memory limit of 1 MiB");
  // decompress reads as the loader does.
  TMemoryStream out;
  OverLimitText([&] { DecompressMovie(file, out, {MiB}); });
  EXPECT_EQ(out.Size(), 0u);
}

TEST(MemoryLimits, FileLengthBeyondTheLimitAloneIsNoReason)
{
  // A FileLength of 4 GB over a movie of 5241 bytes: the data decide.
  TSWFParser movie;
  movie.LoadFromFile(TestData("compressed/cws-filelength-4294967295.swf"), TSWFLoadMode::AnyCompression, {MiB});
  EXPECT_EQ(movie.Tags().size(), 15u);
}

TEST(MemoryLimits, MoviesThatFitLoadAsWithoutALimit)
{
  const struct {
    const char* File;
    uint64_t Limit;
  } cases[] = {
      {"limits/cws-4m.swf", 5 * MiB},
      {"limits/lossless-1024.swf", 1107},  // an uncompressed movie of just the limit
      {"compressed/zws-filelength-3000.swf", 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TSWFParser limited;
    limited.LoadFromFile(TestData(c.File), TSWFLoadMode::AnyCompression, {c.Limit});
    TSWFParser free;
    free.LoadFromFile(TestData(c.File), TSWFLoadMode::AnyCompression);
    EXPECT_EQ(limited.Tags().size(), free.Tags().size());
    EXPECT_EQ(limited.LoadWarnings().size(), free.LoadWarnings().size());
  }
}

TEST(MemoryLimits, UncompressedMovieLargerThanTheLimitIsRefusedBeforeItIsRead)
{
  EXPECT_EQ(OverLimitText([] {
              TSWFParser().LoadFromFile(TestData("limits/lossless-1024.swf"), TSWFLoadMode::AnyCompression, {1024});
            }),
            "The movie needs 1107 bytes, more than the memory limit of 1 KiB");
}

TEST(MemoryLimits, PictureIsRefusedBeforeItIsDrawnAndTheNextOneDraws)
{
  const TSWFParser movie = LoadedMovie(TestData("limits/lossless-1024.swf"));
  const TSWfTag& large = movie.Tags()[0];  // 1024 x 1024: 4 MiB drawn
  const TSWfTag& small = movie.Tags()[1];  // 2 x 2
  EXPECT_EQ(OverLimitText([&] { DrawPicture(large, movie, {4 * MiB - 1}); }),
            "tag 0 (tagDefineBitsLossless): a picture of 1024 x 1024 pixels needs 4 MiB, more than the "
            "memory limit of 4194303 bytes");
  EXPECT_EQ(DrawPicture(small, movie, {4 * MiB - 1}).Width(), 2);
  EXPECT_EQ(DrawPicture(large, movie, {4 * MiB}).Width(), 1024);
}

TEST(MemoryLimits, SizesAreSaidInTheLargestWholeUnit)
{
  const struct {
    uint64_t Bytes;
    const char* Text;
  } cases[] = {{1, "1 byte"}, {1000, "1000 bytes"}, {1024, "1 KiB"}, {1536 * 1024, "1536 KiB"},
               {MiB, "1 MiB"}, {uint64_t{3} << 30, "3 GiB"}, {(uint64_t{1} << 30) + 1, "1073741825 bytes"}};
  for (const auto& c : cases)
    EXPECT_EQ(ByteSizeText(c.Bytes), c.Text);
}

} // namespace
