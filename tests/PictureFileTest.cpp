#include "PictureTestSupport.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "movie/SWFBitmaps.h"
#include "pictures/PictureFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

enum class TOutcome { Picture, Empty, None };

struct NameCase {
  const char* name;
  const char* content;  // the fixture copied under that name
  TOutcome outcome;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class PictureFileNames : public testing::TestWithParam<NameCase> {};

// Every fixture used here is a 7 x 5 picture: a decoded file keeps that size.
TEST_P(PictureFileNames, ChooseTheReaderByTheExtension)
{
  TScratchFolder folder;
  const std::filesystem::path path = folder / GetParam().name;
  WriteFile(path, ReadFile(TestData(std::string("pictures/") + GetParam().content)));
  const std::unique_ptr<TBitmap> bitmap = LoadBitmapFromFile(path.string());
  switch (GetParam().outcome) {
  case TOutcome::Picture:
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), 7);
    EXPECT_EQ(bitmap->Height(), 5);
    break;
  case TOutcome::Empty:
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Width(), 0);
    EXPECT_EQ(bitmap->Height(), 0);
    break;
  case TOutcome::None:
    EXPECT_FALSE(bitmap);
    break;
  }
}

INSTANTIATE_TEST_SUITE_P(PictureFile, PictureFileNames, testing::Values(
    NameCase{"Photo.JPG", "jpeg-7x5.jpg", TOutcome::Picture},
    NameCase{"photo.Jpeg", "jpeg-7x5.jpg", TOutcome::Picture},
    NameCase{"a.jpg", "jpeg-7x5.jpg", TOutcome::Picture},
    NameCase{"archive.tar.JPG", "jpeg-7x5.jpg", TOutcome::Picture},
    NameCase{"Logo.GIF", "gif-plain.gif", TOutcome::Picture},
    NameCase{"scan.BMP", "info-24.bmp", TOutcome::Picture},
    NameCase{"picture.png", "info-24.bmp", TOutcome::Empty},
    NameCase{"icon.ico", "info-24.bmp", TOutcome::Empty},
    NameCase{"drawing.wmf", "info-24.bmp", TOutcome::Empty},
    NameCase{"image.jpe", "jpeg-7x5.jpg", TOutcome::Empty},
    NameCase{"photo", "info-24.bmp", TOutcome::Empty},
    NameCase{"C:\\my.pics\\photo", "jpeg-7x5.jpg", TOutcome::Empty},
    NameCase{"x.jpg", "gif-plain.gif", TOutcome::None},
    NameCase{"x.gif", "jpeg-7x5.jpg", TOutcome::None}),
    NamedBy(&NameCase::name));

std::string MessageOfLoad(const std::filesystem::path& path)
{
  try {
    LoadBitmapFromFile(path.string());
  } catch (const ESWFError& error) {
    return error.what();
  }
  return "(loaded)";
}

TEST(PictureFile, MissingFilesGiveNothingUnlessTheyAreBitmapFiles)
{
  TScratchFolder folder;
  EXPECT_FALSE(LoadBitmapFromFile((folder / "missing.jpg").string()));
  EXPECT_FALSE(LoadBitmapFromFile((folder / "missing.gif").string()));
  EXPECT_EQ(MessageOfLoad(folder / "missing.bmp"), "Cannot open file " + (folder / "missing.bmp").string());
}

TEST(PictureFile, FailuresAfterLoadingAreReported)
{
  TScratchFolder folder;
  Bytes bmp = ReadFile(TestData("pictures/info-24.bmp"));
  bmp.resize(bmp.size() - 1);
  WriteFile(folder / "short.bmp", bmp);
  EXPECT_EQ(MessageOfLoad(folder / "short.bmp").rfind((folder / "short.bmp").string() + ", pixel data:", 0), 0u);

  // A JPEG stream cut inside its image data: its header loads, the decoding
  // fails.
  Bytes jpeg = ReadFile(TestData("pictures/jpeg-7x5.jpg"));
  jpeg.resize(jpeg.size() - 6);
  WriteFile(folder / "short.jpg", jpeg);
  EXPECT_EQ(MessageOfLoad(folder / "short.jpg").rfind("JPEG error #", 0), 0u);

  // A GIF frame without any colour table loads, but cannot be drawn.
  Bytes gif = ReadFile(TestData("pictures/gif-plain.gif"));
  const size_t tableSize = size_t{3} << ((gif[10] & 7) + 1);
  gif[10] &= 0x7F;
  gif.erase(gif.begin() + 13, gif.begin() + 13 + static_cast<ptrdiff_t>(tableSize));
  WriteFile(folder / "colourless.gif", gif);
  EXPECT_EQ(MessageOfLoad(folder / "colourless.gif"),
            (folder / "colourless.gif").string() + ": the first frame has no colour table");
}

// Why a file gave no picture, without the reader's exception escaping: the
// callers choose what to tell from the status and the kind.
struct ReadCase {
  const char* Name;
  const char* Content;  // fixture written under that name; nullptr: no file
  bool CutShort;        // the fixture without its last 6 bytes
  TPictureFileStatus Status;
  TSWFErrorKind Kind;   // of the error, when there is one
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }
};

class PictureFileReads : public testing::TestWithParam<ReadCase> {};

TEST_P(PictureFileReads, SayWhyAFileGaveNoPicture)
{
  const ReadCase& c = GetParam();
  TScratchFolder folder;
  const std::filesystem::path path = folder / c.Name;
  if (c.Content) {
    Bytes content = ReadFile(TestData(std::string("pictures/") + c.Content));
    if (c.CutShort)
      content.resize(content.size() - 6);
    WriteFile(path, content);
  }
  const TPictureFileRead read = ReadPictureFile(path.string());
  EXPECT_EQ(read.Status, c.Status);
  EXPECT_EQ(static_cast<bool>(read.Error),
            c.Status == TPictureFileStatus::Unreadable || c.Status == TPictureFileStatus::Undecodable);
  if (read.Error) {
    EXPECT_EQ(read.ErrorKind, c.Kind);
  }
  if (c.Status == TPictureFileStatus::Read) {
    EXPECT_EQ(read.Picture.Width(), 7);
  }
}

INSTANTIATE_TEST_SUITE_P(PictureFile, PictureFileReads, testing::Values(
    ReadCase{"a.jpg", "jpeg-7x5.jpg", false, TPictureFileStatus::Read, {}},
    ReadCase{"a.bmp", "info-24.bmp", false, TPictureFileStatus::Read, {}},
    ReadCase{"a.png", "info-24.bmp", false, TPictureFileStatus::UnknownType, {}},
    ReadCase{"missing.gif", nullptr, false, TPictureFileStatus::Unreadable,
             TSWFErrorKind::InputOutput},
    ReadCase{"gif.jpg", "gif-plain.gif", false, TPictureFileStatus::Unreadable,
             TSWFErrorKind::Damaged},
    ReadCase{"short.jpg", "jpeg-7x5.jpg", true, TPictureFileStatus::Undecodable,
             TSWFErrorKind::Damaged},
    ReadCase{"short.bmp", "info-24.bmp", true, TPictureFileStatus::Unreadable,
             TSWFErrorKind::Damaged}),
    NamedBy(&ReadCase::Name));

TEST(PictureFile, ExtensionIsTheNameAfterItsLastDelimiterIfThatIsADot)
{
  EXPECT_EQ(PictureExtension("archive.tar.JPG"), ".jpg");
  EXPECT_EQ(PictureExtension("C:\\my.pics\\photo"), "");
  EXPECT_EQ(PictureExtension("photos.d/photo"), "");
  EXPECT_EQ(PictureExtension("photos.d/photo.Gif"), ".gif");
  EXPECT_EQ(PictureExtension("photo"), "");
}

TEST(PictureFile, ReadableTypesAreNamedFromOneList)
{
  EXPECT_EQ(ReadableExtensionsText(), ".bmp, .gif, .jpeg and .jpg");
  for (const TPictureFileType& type : ReadablePictureTypes()) {
    TScratchFolder folder;
    const TPictureFileRead read = ReadPictureFile((folder / ("x" + std::string(type.Extension))).string());
    EXPECT_NE(read.Status, TPictureFileStatus::UnknownType) << type.Extension;
  }
}

}  // namespace
