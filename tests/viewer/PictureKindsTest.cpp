// The picture page with every kind of picture tag: drawing each one, over
// black or a checkerboard, and replacing pictures with the command line's
// choices, each keeping what it promises.
#include "BitmapImage.h"
#include "PictureBox.h"
#include "PictureTestSupport.h"
#include "TagListModel.h"
#include "TestSupport.h"
#include "ViewerTestSupport.h"
#include "fQuorvin.h"
#include "movie/PictureTags.h"
#include "movie/SWFParser.h"
#include "pictures/PictureFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <optional>

namespace {

QString PathOf(const std::filesystem::path& path)
{
  return QString::fromStdString(path.string());
}

// Records of picture-kinds.swf (tests/data/make-picture-kinds.py), by index.
enum TKindRow {
  DefineBits = 2,
  JPEG2PNG = 3,
  JPEG3 = 5,
  JPEG4 = 6,
  JPEG3PNG = 7,
  Lossless4 = 8,
  Lossless2Format5 = 10,
  Lossless2Format3 = 11,
  LastPicture = 13,
};

class PictureKinds : public testing::Test {
protected:
  void SetUp() override
  {
    Form.show();
    QApplication::setActiveWindow(&Form);
    WriteFile(Folder / "kinds.swf", ReadFile(TestData("picture-kinds.swf")));
    Form.OpenSWFFile(PathOf(Folder / "kinds.swf"));
  }

  template <class TControl>
  TControl* Find(const char* name) const
  {
    return FindControl<TControl>(Form, name);
  }
  TPictureBox* Image1() const { return Find<TPictureBox>("Image1"); }

  // The list is in file order: row and index are one.
  void ClickRow(int row)
  {
    auto* list = Find<QTreeView>("ListView1");
    const QRect rect = list->visualRect(Find<TTagListModel>("ListItems")->index(row, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  const TSWfTag& TagOf(int row) const { return Form.Movie().Tags()[static_cast<size_t>(row)]; }
  TAlphaBitmap Drawn(int row) const { return DrawPicture(TagOf(row), Form.Movie()); }
  QStringList PictureSize() const
  {
    return {Find<QLabel>("LBMPWidth")->text(), Find<QLabel>("LBMPHeight")->text()};
  }
  QString Note() const
  {
    auto* note = Find<QLabel>("LPictureNote");
    return note->isVisible() ? note->text() : QString();
  }

  // "Open BMP" with the picture file, and the choices on the page set.
  void Replace(int row, const std::filesystem::path& picture, bool trueColour, bool keepAlpha,
               bool keepJPEG)
  {
    ClickRow(row);
    Find<QCheckBox>("CTrueColour")->setChecked(trueColour);
    Find<QCheckBox>("CKeepAlpha")->setChecked(keepAlpha);
    Find<QCheckBox>("CKeepJPEG")->setChecked(keepJPEG);
    TDialogAnswer answer(PathOf(picture));
    Find<QToolButton>("BOpenBMP")->click();
  }

  TScratchFolder Folder;
  TErrorBoxCatcher Errors;
  TFormQuorvin Form;
};

// Every picture tag goes to the picture page with its size, drawn over
// black; the checkerboard shows through where a picture is transparent.
TEST_F(PictureKinds, EveryKindIsDrawnWithItsSize)
{
  for (int row = DefineBits; row <= LastPicture; ++row) {
    SCOPED_TRACE(TagOf(row).Where());
    ClickRow(row);
    EXPECT_EQ(Find<QStackedWidget>("Notebook1")->currentWidget()->objectName(), "BitmapsPg");
    const TAlphaBitmap picture = Drawn(row);
    EXPECT_EQ(PictureSize(),
              QStringList({QString::number(picture.Width()), QString::number(picture.Height())}));
    EXPECT_EQ(Image1()->Picture(), ImageOf(OverBlack(picture)));
  }
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

TEST_F(PictureKinds, TheCheckerboardShowsThroughTransparentPixels)
{
  ClickRow(JPEG2PNG);  // PNG data with translucent pixels
  const TAlphaBitmap picture = Straightened(Drawn(JPEG2PNG));
  std::optional<QPoint> clear;
  for (int y = 0; y < picture.Height() && !clear; ++y)
    for (int x = 0; x < picture.Width() && !clear; ++x)
      if (picture.AlphaLine(y)[x] == 0)
        clear = QPoint(x, y);
  ASSERT_TRUE(clear);
  EXPECT_EQ(Image1()->grab().toImage().pixelColor(*clear), QColor(Qt::black));

  Find<QCheckBox>("CCheckerboard")->setChecked(true);
  const QColor shown = Image1()->grab().toImage().pixelColor(*clear);
  EXPECT_TRUE(shown == QColor(0x99, 0x99, 0x99) || shown == QColor(0xCC, 0xCC, 0xCC))
      << shown.name().toStdString();
  // And for the next picture too, until it is turned off.
  ClickRow(Lossless2Format5);
  EXPECT_TRUE(Image1()->Picture().hasAlphaChannel());
  Find<QCheckBox>("CCheckerboard")->setChecked(false);
  EXPECT_EQ(Image1()->Picture(), ImageOf(OverBlack(Drawn(Lossless2Format5))));
}

// A red disc on a transparent ground, with a translucent ring: alpha 0, 51
// and 255, colours 0 and 255 alone, so that premultiplied storage gives
// every straight value back.
TAlphaBitmap Disc(int side)
{
  TAlphaBitmap disc;
  disc.SetSize(side, side, true, TAlphaForm::Straight);
  const int middle = side / 2;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int distance = (x - middle) * (x - middle) + (y - middle) * (y - middle);
      const uint8_t alpha = distance < middle * middle / 4 ? 255 : distance < middle * middle ? 51 : 0;
      disc.ScanLine(y)[3 * x] = alpha == 0 ? 0 : 255;
      disc.AlphaLine(y)[x] = alpha;
    }
  return disc;
}

// 320 colours, more than a colour table holds; opaque.
TAlphaBitmap ManyColours()
{
  TBitmap colours(40, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* pixel = colours.ScanLine(y) + 3 * x;
      pixel[0] = static_cast<uint8_t>(6 * x);
      pixel[1] = static_cast<uint8_t>(30 * y);
      pixel[2] = 77;
    }
  return TAlphaBitmap(std::move(colours));
}

struct TChoiceCase {
  const char* Name;
  int Row;
  bool TrueColour, KeepAlpha;
  bool Translucent;  // the disc, else the many colours
  bool Exact;        // the tag then gives the source's RGBA back
  bool AlphaKept;    // at least the alpha plane comes back
  const char* Lost;  // what the note says was lost; empty: nothing
};

TEST_F(PictureKinds, EachReplaceChoiceKeepsWhatItPromises)
{
  const TChoiceCase cases[] = {
      {"as always: alpha dropped", Lossless2Format3, false, false, true, false, false,
       "transparency was dropped; \"Keep alpha\" keeps it"},
      {"keep alpha in a colour table", Lossless2Format3, false, true, true, true, true, ""},
      {"true colour keeps alpha", Lossless2Format5, true, false, true, true, true, ""},
      {"no alpha in the tag", Lossless4, true, true, true, false, false, "this tag holds no alpha"},
      {"as always: 256 colours", Lossless4, false, false, false, false, false, ""},
      {"true colour keeps every colour", Lossless4, true, false, false, true, true, ""},
      {"JPEG3 keeps its alpha plane", JPEG3, false, true, true, false, true, ""},
      {"JPEG3 drops alpha unasked", JPEG3, false, false, true, false, false, "\"Keep alpha\""},
      {"JPEG4 keeps its alpha plane", JPEG4, false, true, true, false, true, ""},
      {"JPEG2 keeps alpha as PNG data", JPEG2PNG, false, true, true, true, true, ""},
      {"JPEG2 drops alpha unasked", JPEG2PNG, false, false, true, false, false, "\"Keep alpha\""},
      {"JPEG3 of PNG data keeps them", JPEG3PNG, false, true, true, true, true, ""},
  };
  const std::filesystem::path disc = Folder / "disc.png";
  const std::filesystem::path colours = Folder / "colours.png";
  SavePictureToFile(Disc(24), disc.string());
  SavePictureToFile(ManyColours(), colours.string());
  for (const TChoiceCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TAlphaBitmap source = c.Translucent ? Disc(24) : ManyColours();
    Replace(c.Row, c.Translucent ? disc : colours, c.TrueColour, c.KeepAlpha, false);
    ASSERT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
    const TAlphaBitmap stored = Straightened(Drawn(c.Row));
    EXPECT_EQ(Difference(source, stored).empty(), c.Exact) << Difference(source, stored);
    EXPECT_EQ(stored.HasAlpha() && HasTranslucentPixels(stored), c.AlphaKept && c.Translucent);
    for (int y = 0; c.AlphaKept && c.Translucent && y < source.Height(); ++y)
      ASSERT_EQ(Bytes(stored.AlphaLine(y), stored.AlphaLine(y) + stored.Width()),
                Bytes(source.AlphaLine(y), source.AlphaLine(y) + source.Width()))
          << "row " << y;
    EXPECT_EQ(Note().contains("transparency"), *c.Lost != 0) << Note().toStdString();
    EXPECT_TRUE(Note().contains(c.Lost)) << Note().toStdString();
    EXPECT_EQ(Image1()->Picture(), ImageOf(OverBlack(Drawn(c.Row))));
  }
}

// "Keep JPEG" stores the file's bytes as they are, where the tag holds JPEG
// data; elsewhere, and unasked, the picture is encoded anew.
TEST_F(PictureKinds, KeepJPEGStoresTheFileAsItIs)
{
  const Bytes jpeg = ReadFile(TestData("colour.jpg"));
  const auto holdsFile = [&](int row) {
    const auto body = TagOf(row).Data();
    return std::search(body.begin(), body.end(), jpeg.begin(), jpeg.end()) != body.end();
  };
  Replace(JPEG3, TestData("colour.jpg"), false, false, true);
  EXPECT_TRUE(holdsFile(JPEG3));
  Replace(JPEG2PNG, TestData("colour.jpg"), false, false, false);
  EXPECT_FALSE(holdsFile(JPEG2PNG));
  Replace(JPEG2PNG, TestData("colour.jpg"), false, false, true);
  EXPECT_TRUE(holdsFile(JPEG2PNG));
  Replace(Lossless4, TestData("colour.jpg"), false, false, true);
  EXPECT_EQ(PictureSize(), QStringList({"32", "32"}));
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// DefineBits is drawn but takes no new picture, as on the command line:
// the error box says so and the tag stays as it was.
TEST_F(PictureKinds, KindsThatTakeNoPictureSaySo)
{
  for (const int row : {DefineBits}) {
    SCOPED_TRACE(TagOf(row).Where());
    Errors.Shown.clear();
    const auto data = TagOf(row).Data();
    const Bytes before(data.begin(), data.end());
    Replace(row, TestData("colour.jpg"), false, false, false);
    ASSERT_EQ(Errors.Shown.size(), 1u);
    EXPECT_TRUE(Errors.Texts()[0].startsWith(QString::fromStdString(TagOf(row).Where())))
        << Errors.Texts()[0].toStdString();
    const auto after = TagOf(row).Data();
    EXPECT_EQ(Bytes(after.begin(), after.end()), before);
    EXPECT_EQ(Form.windowTitle(), "kinds.swf - Quorvin");
  }
}

// Export after replace gives the picture file's RGBA back, alpha included,
// under the command-line tool's name; Ctrl+E does what the button does.
TEST_F(PictureKinds, ExportGivesTheReplacedPictureBack)
{
  const std::filesystem::path disc = Folder / "disc.png";
  SavePictureToFile(Disc(24), disc.string());
  Replace(Lossless2Format3, disc, false, true, false);

  const std::filesystem::path out = Folder / "out.png";
  TDialogAnswer answer(PathOf(out), QStringLiteral("DlgExportPicture"));
  QApplication::setActiveWindow(&Form);
  QTest::keyClick(&Form, Qt::Key_E, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.Dialog != nullptr; }));
  EXPECT_EQ(QFileInfo(answer.Offered).fileName(), "tag0011-char0010.png");
  EXPECT_EQ(Difference(Disc(24), ReadPNGWithLibpng(out)), "");

  // A BMP file holds the picture over black.
  TDialogAnswer bmp(PathOf(Folder / "out.bmp"));
  Find<QToolButton>("BExport")->click();
  EXPECT_EQ(Difference(OverBlack(Disc(24)), ReadNewPicture((Folder / "out.bmp").string(),
                                                           TNoPicture::Explained)->Colors()),
            "");
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

TEST_F(PictureKinds, ExportAllWritesEveryPictureUnderItsName)
{
  const std::filesystem::path folder = Folder / "pictures";
  std::filesystem::create_directory(folder);
  TDialogAnswer answer(PathOf(folder), QStringLiteral("DlgExportFolder"));
  Find<QToolButton>("BExportAll")->click();
  ASSERT_NE(answer.Dialog, nullptr);
  int files = 0;
  for (const TSWfTag& tag : Form.Movie().Tags()) {
    if (!PictureTagKindOf(tag))
      continue;
    SCOPED_TRACE(tag.Where());
    const std::filesystem::path file =
        folder / Format("tag%04d-char%04u.png", tag.Index,
                        unsigned{ReadPictureHeader(tag, Form.Movie()).CharacterID});
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReadFile(file), EncodePicture(DrawPicture(tag, Form.Movie()), TPictureFileFormat::PNG));
    ++files;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), files);
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

} // namespace
