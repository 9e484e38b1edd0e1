#include "PictureTestSupport.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "movie/SWFBitmaps.h"
#include "pictures/PictureFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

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
    NameCase{"picture.PNG", "png-7x5.png", TOutcome::Picture},
    NameCase{"picture.webp", "info-24.bmp", TOutcome::Empty},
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
  EXPECT_EQ(MessageOfLoad(folder / "short.jpg"),
            (folder / "short.jpg").string() + ": JPEG error: Premature end of JPEG file");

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
    ReadCase{"a.png", "png-7x5.png", false, TPictureFileStatus::Read, {}},
    ReadCase{"a.webp", "info-24.bmp", false, TPictureFileStatus::UnknownType, {}},
    ReadCase{"bmp.png", "info-24.bmp", false, TPictureFileStatus::Unreadable, TSWFErrorKind::Damaged},
    ReadCase{"missing.gif", nullptr, false, TPictureFileStatus::Unreadable,
             TSWFErrorKind::InputOutput},
    ReadCase{"gif.jpg", "gif-plain.gif", false, TPictureFileStatus::Unreadable,
             TSWFErrorKind::Damaged},
    ReadCase{"short.jpg", "jpeg-7x5.jpg", true, TPictureFileStatus::Undecodable,
             TSWFErrorKind::Damaged},
    ReadCase{"short.bmp", "info-24.bmp", true, TPictureFileStatus::Unreadable,
             TSWFErrorKind::Damaged}),
    NamedBy(&ReadCase::Name));

// One rule decides how a picture file becomes a new picture, with the
// window's quiet way and the command line's explained way side by side.
struct NewPictureCase {
  const char* Name;
  const char* Content;  // fixture written under that name; nullptr: no file
  size_t Cut;           // bytes taken from the end of the fixture
  const char* Quiet;    // "7x5", "0x0", "none", or the start of the message raised
  const char* Explained;
  friend void PrintTo(const NewPictureCase& c, std::ostream* os) { *os << c.Name; }
};

class NewPictures : public testing::TestWithParam<NewPictureCase> {};

std::string OutcomeOfNewPicture(const std::string& path, TNoPicture noPicture)
{
  try {
    const std::optional<TAlphaBitmap> picture = ReadNewPicture(path, noPicture);
    if (!picture)
      return "none";
    return std::to_string(picture->Width()) + "x" + std::to_string(picture->Height());
  } catch (const ESWFError& error) {
    return error.what();
  }
}

TEST_P(NewPictures, AreReadByOneRuleWithTwoWaysOfTellingNoPicture)
{
  const NewPictureCase& c = GetParam();
  TScratchFolder folder;
  const std::string path = (folder / c.Name).string();
  if (c.Content) {
    Bytes content = ReadFile(TestData(std::string("pictures/") + c.Content));
    content.resize(content.size() - c.Cut);
    WriteFile(path, content);
  }
  const auto matches = [&](const std::string& outcome, std::string expected) {
    const size_t at = expected.find("PATH");
    if (at != std::string::npos)
      expected.replace(at, 4, path);
    return outcome.rfind(expected, 0) == 0;
  };
  const std::string quiet = OutcomeOfNewPicture(path, TNoPicture::Quiet);
  EXPECT_TRUE(matches(quiet, c.Quiet)) << quiet;
  const std::string explained = OutcomeOfNewPicture(path, TNoPicture::Explained);
  EXPECT_TRUE(matches(explained, c.Explained)) << explained;
}

INSTANTIATE_TEST_SUITE_P(PictureFile, NewPictures, testing::Values(
    NewPictureCase{"a.gif", "gif-plain.gif", 0, "7x5", "7x5"},
    NewPictureCase{"a.webp", "info-24.bmp", 0, "0x0",
                   "PATH gives no picture: pictures are read from .bmp, .gif, .jpeg, .jpg and .png files"},
    NewPictureCase{"gif.jpg", "gif-plain.gif", 0, "none",
                   "PATH holds no picture that can be read (JPEG error: Not a JPEG file: starts with 0x47 0x49)"},
    NewPictureCase{"cut.gif", "gif-plain.gif", 8, "none",
                   "PATH holds no picture that can be read (not a readable GIF image: "},
    NewPictureCase{"missing.jpg", nullptr, 0, "none", "Cannot open file PATH"},
    NewPictureCase{"missing.bmp", nullptr, 0, "Cannot open file PATH", "Cannot open file PATH"},
    NewPictureCase{"cut.bmp", "info-24.bmp", 1, "PATH, pixel data: ", "PATH, pixel data: "},
    NewPictureCase{"cut.jpg", "jpeg-7x5.jpg", 6, "PATH: JPEG error: Premature end of JPEG file",
                   "PATH: JPEG error: Premature end of JPEG file"},
    NewPictureCase{"cut.png", "png-7x5.png", 20, "PATH: not a readable PNG image: the data end early",
                   "PATH: not a readable PNG image: the data end early"}),
    NamedBy(&NewPictureCase::Name));

// A JPEG file is read as the same bytes in a movie are: JPEG data behind
// FF D9 FF D8 (as movies often hold them, and as exported data may be) or
// FF D8 FF D9 (ffmpeg's) give the picture of the stream behind them; bytes
// before the first marker are not skipped.
TEST(PictureFile, JPEGFilesAreReadAsTheSameDataInAMovie)
{
  const Bytes plain = ReadFile(TestData("pictures/jpeg-7x5.jpg"));
  const Bytes afterStart(plain.begin() + 2, plain.end());
  const TAlphaBitmap expected = ReadPictureFile(TestData("pictures/jpeg-7x5.jpg").string()).Picture;
  ASSERT_EQ(expected.Width(), 7);
  const struct {
    const char* Name;
    Bytes Content;
    TPictureFileStatus Status;
  } cases[] = {
      {"end-start.jpg", Hex("FF D9") + plain, TPictureFileStatus::Read},
      {"start-end.jpg", Hex("FF D8 FF D9") + plain, TPictureFileStatus::Read},
      {"twice.jpg", Hex("FF D9 FF D8 FF D9") + plain, TPictureFileStatus::Read},
      {"zero-first.jpg", Hex("00") + plain, TPictureFileStatus::Unreadable},
      {"end-alone.jpg", Hex("FF D9") + afterStart, TPictureFileStatus::Unreadable},
  };
  for (const auto& c : cases) {
    TScratchFolder folder;
    WriteFile(folder / c.Name, c.Content);
    const TPictureFileRead read = ReadPictureFile((folder / c.Name).string());
    EXPECT_EQ(read.Status, c.Status) << c.Name;
    if (c.Status == TPictureFileStatus::Read) {
      EXPECT_EQ(Difference(expected, read.Picture), "") << c.Name;
    }
  }
}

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
  EXPECT_EQ(ReadableExtensionsText(), ".bmp, .gif, .jpeg, .jpg and .png");
  for (const TPictureFileType& type : ReadablePictureTypes()) {
    TScratchFolder folder;
    const TPictureFileRead read = ReadPictureFile((folder / ("x" + std::string(type.Extension))).string());
    EXPECT_NE(read.Status, TPictureFileStatus::UnknownType) << type.Extension;
  }
}

// PNG files of every colour type and bit depth, interlaced or not, with and
// without tRNS, give the pixels their PAM file holds: 16-bit samples keep
// their high byte, tRNS becomes alpha, colours stay straight.
class PNGFiles : public testing::TestWithParam<const char*> {};

TEST_P(PNGFiles, GiveTheirPixelsAndAlpha)
{
  const std::string name = std::string("png/") + GetParam();
  const TPictureFileRead read = ReadPictureFile(TestData(name + ".png").string());
  ASSERT_EQ(read.Status, TPictureFileStatus::Read);
  EXPECT_EQ(Difference(ReadPAM(TestData(name + ".pam")), read.Picture), "");
  // The window takes the same colours, without the alpha.
  const std::unique_ptr<TBitmap> colours = LoadBitmapFromFile(TestData(name + ".png").string());
  ASSERT_TRUE(colours);
  EXPECT_EQ(Difference(read.Picture.Colors(), *colours), "");
}

INSTANTIATE_TEST_SUITE_P(PictureFile, PNGFiles, testing::Values(
    "gray1", "gray2", "gray4", "gray8", "gray16", "gray8-trns", "gray16-trns", "gray1-interlaced",
    "rgb8", "rgb16", "rgb8-trns", "rgb16-trns", "grayalpha8", "grayalpha16", "rgba8", "rgba16",
    "rgba8-interlaced", "palette1", "palette2", "palette4", "palette8", "palette8-trns", "palette2-trns",
    "palette4-interlaced"),
    [](const testing::TestParamInfo<const char*>& info) { return CaseName(info.param); });

// A damaged PNG file is an error naming the file, in the window as in the
// command-line tool: never a picture made of what could be read.
TEST(PictureFile, DamagedPNGFilesSayWhatIsWrong)
{
  const Bytes good = ReadFile(TestData("png/rgba8.png"));
  const size_t idat = 33 + 8;  // signature and IHDR chunk, then IDAT's length and type
  const auto damaged = [&](size_t offset, uint8_t value) {
    Bytes bytes = good;
    bytes[offset] = value;
    return bytes;
  };
  // 30000 x 30000 pixels claimed by a file of a few hundred bytes; the
  // header chunk's CRC made to fit.
  Bytes huge = good;
  for (size_t at : {16, 20}) {
    huge[at + 2] = 30000 >> 8;
    huge[at + 3] = 30000 & 0xFF;
  }
  const uLong crc = crc32(0, huge.data() + 12, 17);
  for (int i = 0; i < 4; ++i)
    huge[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  struct TCase {
    const char* Name;
    Bytes Content;
    TSWFErrorKind Kind;
    const char* Says;
  } cases[] = {
      {"cut.png", Bytes(good.begin(), good.begin() + 60), TSWFErrorKind::Damaged, ""},
      {"crc.png", damaged(idat + 2, good[idat + 2] ^ 0x40), TSWFErrorKind::Damaged, "CRC error"},
      {"signature.png", damaged(1, 'Q'), TSWFErrorKind::Damaged, ""},
      {"huge.png", huge, TSWFErrorKind::TooLarge, ""},
  };
  for (const TCase& c : cases) {
    TScratchFolder folder;
    const std::string path = (folder / c.Name).string();
    WriteFile(path, c.Content);
    const TPictureFileRead read = ReadPictureFile(path);
    EXPECT_NE(read.Status, TPictureFileStatus::Read) << c.Name;
    EXPECT_EQ(read.ErrorKind, c.Kind) << c.Name;
    const std::string message = MessageOfLoad(path);
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.Says), std::string::npos) << message;
  }
}

}  // namespace
