// "Edit…": the picture goes to the editor as a PNG file in a private folder,
// and what the editor saves there comes back into the tag. The editor here
// is code that writes the file as editors do.
#include "PictureEditWatch.h"
#include "PictureTestSupport.h"
#include "TagListModel.h"
#include "TestSupport.h"
#include "ViewerTestSupport.h"
#include "fQuorvin.h"
#include "movie/PictureTags.h"
#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/PictureFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Records of picture-kinds.swf (tests/data/make-picture-kinds.py).
constexpr int Lossless4 = 8;
constexpr int Lossless2Format5 = 10;

// Long enough for the watch to settle and the picture to be put back.
constexpr int PutBackMs = 5000;
// Long enough for a save to have been taken, had it been watched.
constexpr int UnwatchedMs = 4 * TPictureEditWatch::SettleMs;

Bytes BodyOf(const TSWfTag& tag)
{
  const auto data = tag.Data();
  return Bytes(data.begin(), data.end());
}

// A picture of the size of the tag's, in one colour, half transparent.
TAlphaBitmap Painted(int width, int height, uint8_t red)
{
  TAlphaBitmap picture;
  picture.SetSize(width, height, true, TAlphaForm::Straight);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      picture.ScanLine(y)[3 * x] = red;
      picture.AlphaLine(y)[x] = x < width / 2 ? 255 : 0;
    }
  return picture;
}

class EditRoundTrip : public testing::Test {
protected:
  void SetUp() override
  {
    FPrevious = SetEditorOpener([this](const QUrl& url) {
      Opened << url.toLocalFile();
      return true;
    });
    Form.show();
    QApplication::setActiveWindow(&Form);
    WriteFile(Folder / "kinds.swf", ReadFile(TestData("picture-kinds.swf")));
    Form.OpenSWFFile(QString::fromStdString((Folder / "kinds.swf").string()));
  }
  void TearDown() override { SetEditorOpener(FPrevious); }

  void SelectRow(int row)
  {
    FindControl<QTreeView>(Form, "ListView1")
        ->setCurrentIndex(FindControl<TTagListModel>(Form, "ListItems")->index(row, 0));
  }
  // Selects the row and clicks "Edit…"; the file the editor was given.
  std::filesystem::path Edit(int row)
  {
    SelectRow(row);
    FindControl<QToolButton>(Form, "BEdit")->click();
    return Opened.isEmpty() ? std::filesystem::path() : std::filesystem::path(Opened.last().toStdString());
  }
  const TSWfTag& TagOf(int row) const { return Form.Movie().Tags()[static_cast<size_t>(row)]; }
  TAlphaBitmap Drawn(int row) const { return Straightened(DrawPicture(TagOf(row), Form.Movie())); }
  QString Note() const { return FindControl<QLabel>(Form, "LPictureNote")->text(); }
  bool BodyChanges(int row, const Bytes& before) const
  {
    return QTest::qWaitFor([&] { return BodyOf(TagOf(row)) != before; }, PutBackMs);
  }

  TScratchFolder Folder;
  TErrorBoxCatcher Errors;
  TFormQuorvin Form;
  QStringList Opened;

private:
  TEditorOpener FPrevious;
};

// The editor gets the picture as the export would write it, in a folder
// that only the user may enter; a save written in place comes back with
// the page's choices, and so does one renamed over the file.
TEST_F(EditRoundTrip, EachSaveOfTheEditorIsPutBack)
{
  FindControl<QCheckBox>(Form, "CKeepAlpha")->setChecked(true);
  FindControl<QCheckBox>(Form, "CTrueColour")->setChecked(true);
  const TAlphaBitmap original = Drawn(Lossless2Format5);
  const std::filesystem::path file = Edit(Lossless2Format5);
  ASSERT_EQ(Opened.size(), 1);
  EXPECT_EQ(file.filename(), "tag0010-char0009.png");
  EXPECT_EQ(Difference(original, ReadPNGWithLibpng(file)), "");
  struct stat folder {};
  ASSERT_EQ(stat(file.parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  const int width = original.Width(), height = original.Height();
  struct TSave {
    const char* Name;
    bool Renamed;
    uint8_t Red;
  };
  // The last save shows that the file renamed over is watched in turn.
  for (const TSave save : {TSave{"written in place", false, 200}, TSave{"renamed over", true, 90},
                           TSave{"written in place again", false, 30}}) {
    SCOPED_TRACE(save.Name);
    const Bytes before = BodyOf(TagOf(Lossless2Format5));
    const Bytes png = EncodePicture(Painted(width, height, save.Red), TPictureFileFormat::PNG);
    if (save.Renamed) {
      WriteFile(file.parent_path() / "save.tmp", png);
      std::filesystem::rename(file.parent_path() / "save.tmp", file);
    } else {
      WriteFile(file, png);
    }
    ASSERT_TRUE(BodyChanges(Lossless2Format5, before));
    EXPECT_EQ(Difference(Painted(width, height, save.Red), Drawn(Lossless2Format5)), "");
    EXPECT_TRUE(Note().startsWith("The picture was put back from the editor's tag0010-char0009.png"))
        << Note().toStdString();
    EXPECT_EQ(Form.windowTitle(), "kinds.swf* - Quorvin");
  }
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// Half a PNG file is not taken, and the page says so; the whole file then
// is.
TEST_F(EditRoundTrip, AHalfWrittenSaveIsNotTaken)
{
  const std::filesystem::path file = Edit(Lossless4);
  const TAlphaBitmap original = Drawn(Lossless4);
  const Bytes before = BodyOf(TagOf(Lossless4));
  TAlphaBitmap blue = Painted(original.Width(), original.Height(), 0);
  const Bytes png = EncodePicture(blue, TPictureFileFormat::PNG);
  WriteFile(file, Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Note().contains("cannot be read"); }, PutBackMs))
      << Note().toStdString();
  EXPECT_TRUE(Note().startsWith("The editor's save of tag0008-char0007.png cannot be read as a "
                                "whole picture; the tag is unchanged"))
      << Note().toStdString();
  EXPECT_EQ(BodyOf(TagOf(Lossless4)), before);
  EXPECT_EQ(Form.windowTitle(), "kinds.swf - Quorvin");

  WriteFile(file, png);
  ASSERT_TRUE(BodyChanges(Lossless4, before));
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// Choosing another tag ends the watching: the folder goes, and a later save
// changes nothing. So does opening a movie.
TEST_F(EditRoundTrip, ChoosingAnotherTagEndsTheWatching)
{
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "movie opened again" : "another tag chosen");
    const std::filesystem::path file = Edit(Lossless4);
    ASSERT_TRUE(std::filesystem::exists(file));
    const Bytes before = BodyOf(TagOf(Lossless4));
    if (reopen)
      Form.OpenSWFFile(QString::fromStdString((Folder / "kinds.swf").string()));
    else
      SelectRow(Lossless2Format5);
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));

    std::filesystem::create_directory(file.parent_path());
    WriteFile(file, EncodePicture(Painted(8, 8, 255), TPictureFileFormat::PNG));
    QTest::qWait(UnwatchedMs);
    EXPECT_EQ(BodyOf(TagOf(Lossless4)), before);
    std::filesystem::remove_all(file.parent_path());
  }
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// Without an editor the error box says so and nothing is left behind.
TEST_F(EditRoundTrip, NoEditorIsToldAndLeavesNoFolder)
{
  const TEditorOpener opener = SetEditorOpener([this](const QUrl& url) {
    Opened << url.toLocalFile();
    return false;
  });
  Edit(Lossless4);
  SetEditorOpener(opener);
  ASSERT_EQ(Opened.size(), 1);
  ASSERT_EQ(Errors.Texts().size(), 1);
  EXPECT_TRUE(Errors.Texts()[0].startsWith("No picture editor could be started for "))
      << Errors.Texts()[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(Opened[0]).path()));
}

} // namespace
