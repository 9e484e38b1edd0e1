// Every file in data/damaged goes through the reader its name calls for:
// movie-*.swf through the movie loader, then every tag is described, every
// picture tag's header read and its picture drawn, and every tag that the
// window shows as a picture drawn, given a new picture and drawn again; bmp-*, gif-* and jpeg-* through their
// picture readers. The files are inputs that once made a reader fail badly,
// and hand-made ones that show a class of damage. Each must load or fail
// with a message for the user: no other exception, no crash, and under the
// sanitizers no memory fault.
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "movie/PictureTags.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFParser.h"
#include "pictures/PictureFiles.h"
#include "PictureTestSupport.h"
#include "TestSupport.h"
#include "text/TagDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs step; returns "" for success or a clean refusal, otherwise what went
// wrong.
std::string FaultOf(const std::function<void()>& step)
{
  try {
    step();
  } catch (const ESWFError& error) {
    if (std::string(error.what()).empty())
      return "ESWFError without a message";
  } catch (const std::exception& error) {
    return std::string("not an ESWFError: ") + error.what();
  }
  return "";
}

// What went wrong with each step of each tag, one line per fault.
std::string FaultsOfMovie(const std::string& fileName)
{
  TSWFParser movie;
  std::string faults = FaultOf([&] { movie.LoadFromFile(fileName); });
  for (const TSWfTag& tag : movie.Tags()) {
    const auto note = [&](const char* step, const std::string& fault) {
      if (!fault.empty())
        faults += tag.Where() + ", " + step + ": " + fault + "\n";
    };
    note("describing", FaultOf([&] { GetDescription(tag); }));
    if (PictureTagKindOf(tag)) {
      note("reading the picture header", FaultOf([&] { ReadPictureHeader(tag, movie); }));
      note("drawing the picture", FaultOf([&] { DrawPicture(tag, movie); }));
    }
    const auto bitmapTag = BitmapTagAt(movie, static_cast<size_t>(tag.Index));
    if (!bitmapTag)
      continue;
    TBitmap bitmap;
    note("drawing", FaultOf([&] { bitmapTag->DrawToBitmap(bitmap); }));
    note("replacing", FaultOf([&] { bitmapTag->ReplaceFromBitmap(SmallPicture()); }));
    note("drawing again", FaultOf([&] { bitmapTag->DrawToBitmap(bitmap); }));
  }
  return faults;
}

// A picture file as every picture file is read: by its extension, once,
// through its reader's two steps.
std::string FaultsOfPicture(const std::string& fileName)
{
  return FaultOf([&] {
    const TPictureFileRead read = ReadPictureFile(fileName);
    if (read.Error)
      std::rethrow_exception(read.Error);
  });
}

std::string FaultsOf(const fs::path& file)
{
  const std::string name = file.filename().string();
  const auto startsWith = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
  if (startsWith("movie-"))
    return FaultsOfMovie(file.string());
  if (startsWith("bmp-") || startsWith("gif-") || startsWith("jpeg-"))
    return FaultsOfPicture(file.string());
  return "no reader for this name: it must begin with movie-, bmp-, gif- or jpeg-";
}

std::vector<fs::path> DamagedFiles()
{
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(TestData("damaged")))
    if (entry.is_regular_file())
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class DamagedFile : public testing::TestWithParam<fs::path> {};

TEST_P(DamagedFile, LoadsOrFailsWithAMessage)
{
  EXPECT_EQ(FaultsOf(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, testing::ValuesIn(DamagedFiles()),
                         NamedBy([](const fs::path& file) { return file.filename().string(); }));

}  // namespace
