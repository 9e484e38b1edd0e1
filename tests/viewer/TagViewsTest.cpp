// The tag list at work: selecting rows, the text and picture pages, and
// replacing a picture, driven as a user would.
#include "CaseNames.h"
#include "FileDialog.h"
#include "PictureBox.h"
#include "PicturePreview.h"
#include "PictureTestSupport.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFParser.h"
#include "pictures/PictureFiles.h"
#include "TagListModel.h"
#include "TagTextView.h"
#include "TestSupport.h"
#include "ViewerTestSupport.h"
#include "base/ZLib.h"
#include "fQuorvin.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <tuple>

namespace {

QString PathOf(const std::filesystem::path& path)
{
  return QString::fromStdString(path.string());
}

// A 2 x 2 DefineBitsLossless picture: red and blue on top, blue and red
// below. A short one lacks its last row.
Bytes LosslessBody(uint8_t format = 3, bool isShort = false)
{
  Bytes pixels = Hex("FF 00 00  00 00 FF") + Hex("00 01 00 00  01 00 00 00");
  if (isShort)
    pixels.resize(pixels.size() - 4);
  return Hex("01 00") + Bytes{format} + Hex("02 00 02 00 01") + ZCompress(pixels);
}

// Rows in file order: 0 SetBackgroundColor, 1 DefineBitsLossless, 2 the same
// with too few pixels, 3 PlaceObject2, 4 a PlaceObject2 whose body ends inside
// its character id, 5 DefineBitsLossless of an unknown format, 6 End.
Bytes ViewsMovie()
{
  return Movie(Record(9, Hex("10 20 30")) + Record(20, LosslessBody()) +
               Record(20, LosslessBody(3, true)) +
               Record(26, Hex("03 01 00 07 00")) + Record(26, Hex("02 01 00 07")) +
               Record(20, LosslessBody(7)) + Record(0, {}));
}

enum TRow { Plain, Picture, DamagedPicture, Place, DamagedPlace, OddFormat, End };

class TagViews : public testing::Test {
protected:
  void SetUp() override
  {
    Form.show();
    QApplication::setActiveWindow(&Form);
    WriteFile(Folder / "views.swf", ViewsMovie());
    Form.OpenSWFFile(PathOf(Folder / "views.swf"));
  }

  template <class TControl>
  TControl* Find(const char* name) const
  {
    return FindControl<TControl>(Form, name);
  }
  TTagListModel* ListItems() const { return Find<TTagListModel>("ListItems"); }
  QTreeView* ListView1() const { return Find<QTreeView>("ListView1"); }
  TPictureBox* Image1() const { return Find<TPictureBox>("Image1"); }

  void ClickRow(int row)
  {
    const QRect rect = ListView1()->visualRect(ListItems()->index(row, 1));
    QTest::mouseClick(ListView1()->viewport(), Qt::LeftButton, {}, rect.center());
  }

  void ClickBelowTheRows()
  {
    const QRect last =
        ListView1()->visualRect(ListItems()->index(ListItems()->rowCount() - 1, 1));
    QTest::mouseClick(ListView1()->viewport(), Qt::LeftButton, {},
                      QPoint(last.center().x(), last.bottom() + 40));
  }

  QWidget* Page() const { return Find<QStackedWidget>("Notebook1")->currentWidget(); }
  QString Memo() const { return Find<TTagTextView>("MemoBuffer")->toPlainText(); }
  QStringList PictureSize() const
  {
    return {Find<QLabel>("LBMPWidth")->text(), Find<QLabel>("LBMPHeight")->text()};
  }
  QString SizeColumn(int row) const
  {
    return ListItems()->data(ListItems()->index(row, TTagListModel::ColBufferSize)).toString();
  }
  QStringList AllRows() const
  {
    QStringList rows;
    for (int row = 0; row < ListItems()->rowCount(); ++row)
      for (int column = 0; column < TTagListModel::ColumnCount; ++column)
        rows.append(ListItems()->data(ListItems()->index(row, column)).toString());
    return rows;
  }
  // The tag of a row.
  const TSWfTag& TagOf(int row) const
  {
    return Form.Movie().Tags()[static_cast<size_t>(ListItems()->Position(row))];
  }
  Bytes BodyOf(int row) const
  {
    const auto data = TagOf(row).Data();
    return Bytes(data.begin(), data.end());
  }

  TScratchFolder Folder;
  TErrorBoxCatcher Errors;
  TFormQuorvin Form;
};

TEST_F(TagViews, RowsShowAsTextOrPictureByTheirClass)
{
  ClickRow(Plain);
  EXPECT_EQ(Page(), Find<QWidget>("BufferPg"));
  EXPECT_EQ(Memo(), ". 0              10 20 30 ");

  ClickRow(Picture);
  EXPECT_EQ(Page(), Find<QWidget>("BitmapsPg"));
  EXPECT_EQ(PictureSize(), QStringList({"2", "2"}));
  const QImage picture = Image1()->Picture();
  ASSERT_EQ(picture.size(), QSize(2, 2));
  EXPECT_EQ(Image1()->size(), QSize(2, 2));
  EXPECT_EQ(picture.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(picture.pixelColor(1, 0), QColor(0, 0, 255));
  EXPECT_EQ(picture.pixelColor(0, 1), QColor(0, 0, 255));

  // "Show Hex" dumps the body alone: picture tags have no description.
  Find<QPushButton>("BShowHex")->click();
  EXPECT_EQ(Page(), Find<QWidget>("BufferPg"));
  EXPECT_EQ(Find<TTagTextView>("MemoBuffer")->Text().DescriptionLineCount(), 0);
  EXPECT_EQ(Find<TTagTextView>("MemoBuffer")->Text().Body().size(), BodyOf(Picture).size());

  // A click into the empty part of the list deselects the row and so shows
  // it once more: its picture again.
  ClickBelowTheRows();
  EXPECT_EQ(ListView1()->selectionModel()->selectedRows().size(), 0);
  EXPECT_EQ(Page(), Find<QWidget>("BitmapsPg"));

  // With no row selected "Show Hex" does nothing.
  Find<QPushButton>("BShowHex")->click();
  EXPECT_EQ(Page(), Find<QWidget>("BitmapsPg"));

  ClickRow(Place);
  EXPECT_EQ(Page(), Find<QWidget>("BufferPg"));
  EXPECT_EQ(Memo(), "PlaceObject2\n"
                    "HasCharacter - Character ID=7\n"
                    "HasMove\n"
                    ".....            03 01 00 07 00 ");
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// From the hex page of a picture tag back to its picture, by the button or
// by a key, with the row still selected so that "Open BMP" works on it; and
// the keys of the pages' buttons, named in their tooltips.
TEST_F(TagViews, ShowPictureLeadsBackFromTheHexPageAndKeysReachTheButtons)
{
  auto* showPicture = Find<QPushButton>("BShowPicture");
  const auto key = [this](Qt::Key key) { QTest::keyClick(ListView1(), key, Qt::ControlModifier); };
  ClickRow(Picture);
  Find<QPushButton>("BShowHex")->click();
  ASSERT_EQ(Page(), Find<QWidget>("BufferPg"));
  EXPECT_TRUE(showPicture->isVisible());
  showPicture->click();
  EXPECT_EQ(Page(), Find<QWidget>("BitmapsPg"));
  EXPECT_EQ(Image1()->Picture().size(), QSize(2, 2));
  EXPECT_EQ(ListView1()->selectionModel()->selectedRows().value(0).row(), int(Picture));

  key(Qt::Key_H);
  EXPECT_EQ(Page(), Find<QWidget>("BufferPg"));
  EXPECT_EQ(Find<TTagTextView>("MemoBuffer")->Text().Body().size(), BodyOf(Picture).size());
  key(Qt::Key_P);
  EXPECT_EQ(Page(), Find<QWidget>("BitmapsPg"));

  TDialogAnswer answer(PathOf(TestData("colour.jpg")));
  key(Qt::Key_B);
  EXPECT_EQ(answer.Dialog, Find<QFileDialog>("DlgOpenBMP"));
  EXPECT_EQ(PictureSize(), QStringList({"32", "32"}));

  // A tag without a picture offers none, and its key leaves the text page.
  ClickRow(Place);
  EXPECT_FALSE(showPicture->isVisible());
  key(Qt::Key_P);
  EXPECT_EQ(Page(), Find<QWidget>("BufferPg"));
  EXPECT_TRUE(Memo().startsWith("PlaceObject2\n"));
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();

  const struct {
    const char* Button;
    const char* Key;
  } tips[] = {{"BOpenBMP", "(Ctrl+B)"}, {"BShowHex", "(Ctrl+H)"}, {"BShowPicture", "(Ctrl+P)"}};
  for (const auto& tip : tips)
    EXPECT_TRUE(Find<QAbstractButton>(tip.Button)->toolTip().endsWith(tip.Key)) << tip.Button;
}

TEST_F(TagViews, LeavingARowShowsItOnceMoreBeforeTheNext)
{
  // A picture that cannot be drawn says so when selected, and again when the
  // selection moves on from it; the view then ends on the new row.
  ClickRow(DamagedPicture);
  ASSERT_EQ(Errors.Shown.size(), 1u);
  EXPECT_EQ(Errors.Texts()[0], "tag DefineBitsLossless: Bad ZLibBitmapData.");
  QTest::keyClick(ListView1(), Qt::Key_Down);
  EXPECT_EQ(Errors.Texts(), QStringList(2, "tag DefineBitsLossless: Bad ZLibBitmapData."));
  EXPECT_EQ(Page(), Find<QWidget>("BufferPg"));
  EXPECT_TRUE(Memo().startsWith("PlaceObject2\n"));
}

// The box tells, and the page itself says which tag failed and why instead of
// showing an empty picture or the one of another tag.
TEST_F(TagViews, APictureThatCannotBeDrawnSaysSoOnThePage)
{
  ClickRow(Picture);
  ClickRow(DamagedPicture);
  EXPECT_EQ(Errors.Texts(), QStringList({"tag DefineBitsLossless: Bad ZLibBitmapData."}));
  EXPECT_EQ(Page(), Find<QWidget>("BitmapsPg"));
  EXPECT_EQ(PictureSize(), QStringList({"\u2013", "\u2013"}));
  EXPECT_TRUE(Image1()->Picture().isNull());
  EXPECT_EQ(Image1()->size(), QSize(0, 0));
  auto* note = Find<QLabel>("LPictureNote");
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), "The picture of tag 2 (tagDefineBitsLossless) cannot be shown: "
                          "tag DefineBitsLossless: Bad ZLibBitmapData.");

  ClickRow(Picture);
  EXPECT_EQ(PictureSize(), QStringList({"2", "2"}));
  EXPECT_EQ(Image1()->Picture().size(), QSize(2, 2));
  EXPECT_FALSE(note->isVisible());
}

TEST_F(TagViews, ATagThatCannotBeDescribedKeepsWhatTheTextPageShowed)
{
  ClickRow(Plain);
  const QString plain = Memo();
  ClickRow(DamagedPlace);
  ASSERT_EQ(Errors.Shown.size(), 1u);
  EXPECT_TRUE(Errors.Texts()[0].contains("tag 4 (tagPlaceObject2)"))
      << Errors.Texts()[0].toStdString();
  EXPECT_EQ(Page(), Find<QWidget>("BufferPg"));
  EXPECT_EQ(Memo(), plain);
}

TEST_F(TagViews, OpenBMPWithoutASelectedRowOpensNoDialog)
{
  const QStringList before = AllRows();
  TDialogAnswer answer(PathOf(TestData("colour.jpg")));
  Find<QToolButton>("BOpenBMP")->click();
  QApplication::processEvents();
  EXPECT_EQ(answer.Dialog, nullptr);
  EXPECT_EQ(AllRows(), before);
}

// The list sorted by size: the replaced row keeps its place and only its size
// changes; the page shows the new picture at once.
TEST_F(TagViews, ReplacingAPictureShowsItAndChangesOnlyTheSizeColumn)
{
  Form.ListView1ColumnClick(TTagListModel::ColBufferSize);
  int row = 0;
  while (ListItems()->Position(row) != Picture)
    ++row;
  ClickRow(row);
  QStringList expected = AllRows();
  EXPECT_EQ(Form.windowTitle(), "views.swf - Quorvin");

  TDialogAnswer answer(PathOf(TestData("colour.jpg")));
  Find<QToolButton>("BOpenBMP")->click();

  EXPECT_EQ(answer.Dialog, Find<QFileDialog>("DlgOpenBMP"));
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
  const QString newSize = QString::number(TagOf(row).BodyLength());
  EXPECT_NE(SizeColumn(row), expected[row * 3 + 2]);
  expected[row * 3 + 2] = newSize;
  EXPECT_EQ(AllRows(), expected);
  EXPECT_EQ(PictureSize(), QStringList({"32", "32"}));
  EXPECT_EQ(Image1()->Picture().size(), QSize(32, 32));
  EXPECT_EQ(Find<QLabel>("LPictureNote")->text(),
            "The picture was replaced from colour.jpg.\nThe new picture is 32 x 32 pixels, the "
            "old one was 2 x 2: the movie's shapes were drawn for the old size.");
  EXPECT_TRUE(Find<QLabel>("LPictureNote")->isVisible());
  EXPECT_EQ(Form.windowTitle(), "views.swf* - Quorvin");

  ClickRow(row + 1);
  ClickRow(row);
  EXPECT_EQ(PictureSize(), QStringList({"32", "32"}));
  EXPECT_FALSE(Find<QLabel>("LPictureNote")->isVisible());
}

// A PNG file goes in as every picture does: its colours re-encoded, its
// alpha dropped.
TEST_F(TagViews, PNGFilesReplacePicturesToo)
{
  ClickRow(Picture);
  TDialogAnswer answer(PathOf(TestData("png/rgba8.png")));
  Find<QToolButton>("BOpenBMP")->click();
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
  EXPECT_EQ(PictureSize(), QStringList({"9", "7"}));
  TBitmap drawn;
  BitmapTagAt(Form.Movie(), Picture)->DrawToBitmap(drawn);
  EXPECT_EQ(Difference(ReadPAM(TestData("png/rgba8.pam")).Colors(), drawn), "");
}

// The memo may still hold the dump of a picture's body when the picture is
// replaced from its page; it goes on showing that dump, never freed memory.
TEST_F(TagViews, MemoKeepsTheDumpOfAReplacedBody)
{
  ClickRow(Picture);
  Find<QPushButton>("BShowHex")->click();
  const QString dump = Memo();
  ClickBelowTheRows();
  ClickRow(Picture);
  TDialogAnswer answer(PathOf(TestData("colour.jpg")));
  Find<QToolButton>("BOpenBMP")->click();
  ASSERT_NE(BodyOf(Picture), LosslessBody());

  ClickRow(DamagedPlace);
  EXPECT_EQ(Errors.Shown.size(), 1u);
  EXPECT_EQ(Page(), Find<QWidget>("BufferPg"));
  EXPECT_EQ(Memo(), dump);
}

// Each way "Open BMP" can end without a new picture. The size column is
// made to show another size first, so that a rewritten one shows.
TEST_F(TagViews, OpenBMPFailuresLeaveTheTagAndRewriteTheSizeOnlyWhenNothingRaised)
{
  WriteFile(Folder / "junk.jpg", Hex("00 01 02 03"));
  WriteFile(Folder / "junk.bmp", Hex("42 4D 00 01"));
  WriteFile(Folder / "icon.ico", Hex("00 00 01 00"));
  WriteFile(Folder / "junk.png", Hex("89 50 4E 47 0D 0A 1A 0A 00"));
  Bytes cut = ReadFile(TestData("pictures/jpeg-7x5.jpg"));
  cut.resize(cut.size() - 6);
  WriteFile(Folder / "cut.jpg", Hex("FF D9") + cut);
  // The picture file's failure, in words, not the tag's.
  const std::string cutJPEG = (Folder / "cut.jpg").string() + ": JPEG error: Premature end of JPEG file.";
  const struct {
    const char* name;
    int row;
    const char* file;  // empty: the dialog is cancelled
    bool dialogOpens;
    const char* error;
    bool sizeRewritten;
    bool noteShown;
  } cases[] = {
      {"no picture tag", Plain, "", false, nullptr, true, false},
      {"dialog cancelled", Picture, "", true, nullptr, true, false},
      {"no bitmap from the file", Picture, "junk.jpg", true, nullptr, true, true},
      {"the file cannot be read", Picture, "junk.bmp", true, "", false, false},
      {"a damaged PNG file", Picture, "junk.png", true, "", false, false},
      {"a JPEG file cut short", Picture, "cut.jpg", true, cutJPEG.c_str(), false, false},
      {"the body cannot be parsed", OddFormat, "colour.jpg", true,
       "tag DefineBitsLossless: Invalid BitFormat.", false, false},
      {"an empty picture", Picture, "icon.ico", true, "Invalid image dimensions.", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClickRow(c.row);
    Errors.Shown.clear();  // what showing the rows said
    ListItems()->RefreshBufferSize(c.row, static_cast<uint32_t>(BodyOf(c.row).size()) + 1);
    const Bytes body = BodyOf(c.row);
    const QString oldSize = SizeColumn(c.row);
    const QImage oldPicture = Image1()->Picture();
    const QStringList oldPictureSize = PictureSize();

    const std::string file = c.file;
    TDialogAnswer answer(file.empty()                 ? QString()
                         : file == "colour.jpg" ? PathOf(TestData(file))
                                                : PathOf(Folder / file));
    Find<QToolButton>("BOpenBMP")->click();
    QApplication::processEvents();

    EXPECT_EQ(answer.Dialog != nullptr, c.dialogOpens);
    EXPECT_EQ(BodyOf(c.row), body);
    EXPECT_EQ(SizeColumn(c.row), c.sizeRewritten ? QString::number(body.size()) : oldSize);
    EXPECT_EQ(Find<QLabel>("LPictureNote")->isVisible(), c.noteShown);
    EXPECT_EQ(Image1()->Picture(), oldPicture);
    EXPECT_EQ(PictureSize(), oldPictureSize);
    EXPECT_EQ(Form.windowTitle(), "views.swf - Quorvin");
    if (!c.error) {
      EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
    } else {
      ASSERT_EQ(Errors.Shown.size(), 1u);
      if (*c.error) {
        EXPECT_EQ(Errors.Texts()[0], c.error);
      }
    }
  }
}

TEST_F(TagViews, PictureDialogOffersThePictureFilesAndWantsAnExistingOne)
{
  ClickRow(Picture);
  TDialogAnswer answer(PathOf(Folder / "missing.jpg"));
  Find<QToolButton>("BOpenBMP")->click();
  EXPECT_TRUE(answer.StayedOpen);
  const QStringList filters = Find<QFileDialog>("DlgOpenBMP")->nameFilters();
  ASSERT_EQ(filters.size(), 10);
  EXPECT_EQ(filters[0], "All (*.gif *.jpg *.jpeg *.bmp *.png *.ico *.emf *.wmf)");
  EXPECT_EQ(filters[4], "JPEG Image File (*.jpeg)");
  EXPECT_EQ(filters[6], "Portable Network Graphics (*.png)");
  EXPECT_EQ(Find<QFileDialog>("DlgOpenBMP")->selectedNameFilter(), filters[0]);
  EXPECT_EQ(BodyOf(Picture), LosslessBody());
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// The preview reads a file as the import would and never stops the browsing.
TEST(PicturePreview, ShowsThePictureAndItsSizeOrSaysThereIsNone)
{
  TScratchFolder folder;
  WriteFile(folder / "junk.jpg", Hex("00 01 02 03"));
  WriteFile(folder / "junk.bmp", Hex("42 4D 00 01"));
  TErrorBoxCatcher errors;
  TFileDialog dialog;
  AddPicturePreview(dialog);
  auto* picture = dialog.findChild<QLabel*>("previewPicture");
  auto* size = dialog.findChild<QLabel*>("previewSize");
  ASSERT_TRUE(picture && size);

  const struct {
    QString file;
    bool hasPicture;
    QString text;
    QString size;
  } cases[] = {
      {PathOf(TestData("colour.jpg")), true, "", "32 x 32"},
      {PathOf(folder / "junk.jpg"), false, "No picture", ""},  // no bitmap
      {PathOf(folder / "junk.bmp"), false, "No picture", ""},  // raises
      {PathOf(folder.Path()), false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    emit dialog.currentChanged(c.file);
    EXPECT_EQ(!picture->pixmap().isNull(), c.hasPicture);
    EXPECT_EQ(picture->text(), c.text);
    EXPECT_EQ(size->text(), c.size);
  }
  EXPECT_TRUE(errors.Shown.empty());
}

// The whole road: open, look at a picture, replace it from a JPEG file, save,
// open the saved movie and see the new picture.
TEST_F(TagViews, AReplacedPictureIsSavedAndComesBack)
{
  Form.OpenSWFFile(PathOf(TestData("lossless.swf")));
  ClickRow(1);
  ASSERT_EQ(TagOf(1).GetTagName(), "tagDefineBitsLossless");
  EXPECT_EQ(PictureSize(), QStringList({"160", "120"}));

  TDialogAnswer picture(PathOf(TestData("colour.jpg")));
  Find<QToolButton>("BOpenBMP")->click();
  const QString path = PathOf(Folder / "replaced.swf");
  TDialogAnswer save(path);
  Find<QToolButton>("BSaveSWF")->click();
  ASSERT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();

  Form.OpenSWFFile(path);
  ClickRow(1);
  EXPECT_EQ(PictureSize(), QStringList({"32", "32"}));
  EXPECT_EQ(Image1()->Picture().size(), QSize(32, 32));
  EXPECT_EQ(ListItems()->rowCount(), 6);
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// An open leaves nothing of the old movie on the pages.
TEST_F(TagViews, OpenLeavesNoViewOfTheOldTags)
{
  ClickRow(Plain);
  Form.OpenSWFFile(PathOf(TestData("lossless.swf")));
  EXPECT_EQ(Find<TTagTextView>("MemoBuffer")->Text().LineCount(), 0);
  EXPECT_TRUE(Image1()->Picture().isNull());
}

// Tiny pictures are looked at pixel by pixel: whole-number zooms keep each
// pixel a square of one colour.
TEST_F(TagViews, PictureZoomsByKeysWheelAndButtons)
{
  ClickRow(Picture);  // 2 x 2: red, blue / blue, red
  TPictureBox* image = Image1();
  auto* zoom = Find<QLabel>("LZoom");
  EXPECT_EQ(image->size(), QSize(2, 2));
  EXPECT_EQ(zoom->text(), "100 %");

  const auto key = [this](Qt::Key key) {
    QTest::keyClick(ListView1(), key, Qt::ControlModifier);
  };
  key(Qt::Key_Plus);
  key(Qt::Key_Equal);
  EXPECT_EQ(image->size(), QSize(6, 6));
  EXPECT_EQ(zoom->text(), "300 %");
  const QImage drawn = image->grab().toImage();
  for (const auto& [x, y, colour] : {std::tuple{2, 2, Qt::red}, {3, 2, Qt::blue}, {2, 3, Qt::blue},
                                     {3, 3, Qt::red}, {5, 5, Qt::red}})
    EXPECT_EQ(drawn.pixelColor(x, y), QColor(colour)) << x << ", " << y;

  key(Qt::Key_Minus);
  EXPECT_EQ(image->size(), QSize(4, 4));
  key(Qt::Key_0);
  EXPECT_EQ(image->size(), QSize(2, 2));
  key(Qt::Key_Minus);
  EXPECT_EQ(zoom->text(), "50 %");
  EXPECT_EQ(image->size(), QSize(1, 1));

  // Ctrl with the wheel; the wheel alone scrolls.
  QWidget* area = Find<QScrollArea>("ImageArea")->viewport();
  const auto wheel = [area](int notches, Qt::KeyboardModifiers modifiers, QPointF at = {1, 1}) {
    QWheelEvent event(at, area->mapToGlobal(at), {}, QPoint(0, notches * 120), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &event);
  };
  wheel(3, Qt::ControlModifier);
  EXPECT_EQ(image->size(), QSize(6, 6));
  wheel(3, {});
  EXPECT_EQ(image->size(), QSize(6, 6));

  // Fit: the largest whole number at which the picture is wholly in sight.
  auto* fit = Find<QToolButton>("BZoomFit");
  fit->click();
  EXPECT_TRUE(fit->isChecked());
  QSize room = Find<QScrollArea>("ImageArea")->maximumViewportSize();
  const int fitted = std::min({16, room.width() / 2, room.height() / 2});
  EXPECT_EQ(image->size(), QSize(2 * fitted, 2 * fitted));

  // A picture larger than the page is made smaller, and the zoom holds for
  // the next picture.
  SaveBitmapToFile(TBitmap(1600, 1200), (Folder / "large.bmp").string(), TCommitMode::Atomic);
  TDialogAnswer large(PathOf(Folder / "large.bmp"));
  Find<QToolButton>("BOpenBMP")->click();
  ASSERT_EQ(PictureSize(), QStringList({"1600", "1200"}));
  // The note about the replacement takes some of the page.
  room = Find<QScrollArea>("ImageArea")->maximumViewportSize();
  EXPECT_LE(image->width(), room.width());
  EXPECT_LE(image->height(), room.height());
  EXPECT_TRUE(image->width() >= room.width() - 1 || image->height() >= room.height() - 1)
      << image->width() << " x " << image->height() << " in " << room.width() << " x "
      << room.height();
  Find<QToolButton>("BZoomActual")->click();
  EXPECT_FALSE(fit->isChecked());
  EXPECT_EQ(image->size(), QSize(1600, 1200));
  EXPECT_EQ(zoom->text(), "100 %");

  // The point of the picture under the mouse stays under it.
  QScrollArea* scrolled = Find<QScrollArea>("ImageArea");
  scrolled->horizontalScrollBar()->setValue(300);
  scrolled->verticalScrollBar()->setValue(200);
  wheel(1, Qt::ControlModifier, QPointF(100, 50));
  EXPECT_EQ(image->size(), QSize(3200, 2400));
  EXPECT_EQ(scrolled->horizontalScrollBar()->value(), 2 * 400 - 100);
  EXPECT_EQ(scrolled->verticalScrollBar()->value(), 2 * 250 - 50);
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// What the question about unsaved changes does with each of its answers,
// before another movie is opened and before the window closes.
enum class TLeaving { OpenDialog, OpenFromOutside, Close };

struct TUnsavedCase {
  const char* Name;
  TLeaving Leaving;
  QMessageBox::StandardButton Answer;
  bool SaveDialogCancelled;
  bool Left;  // the movie, or the window, was left
  bool Saved;
};

void PrintTo(const TUnsavedCase& c, std::ostream* out)
{
  *out << c.Name;
}

class UnsavedChanges : public TagViews, public testing::WithParamInterface<TUnsavedCase> {};

TEST_P(UnsavedChanges, AreSavedDroppedOrKeptAsTheUserAnswers)
{
  const TUnsavedCase& c = GetParam();
  ClickRow(Picture);
  {
    TDialogAnswer picture(PathOf(TestData("colour.jpg")));
    Find<QToolButton>("BOpenBMP")->click();
  }
  ASSERT_EQ(Form.windowTitle(), "views.swf* - Quorvin");
  const Bytes replaced = BodyOf(Picture);
  WriteFile(Folder / "lossless.swf", ReadFile(TestData("lossless.swf")));
  const QString other = PathOf(Folder / "lossless.swf");
  const std::filesystem::path saved = Folder / "saved.swf";

  TQuestionAnswer question(c.Answer);
  TDialogAnswer save(c.SaveDialogCancelled ? QString() : PathOf(saved),
                     QStringLiteral("DlgSaveSWF"));
  TDialogAnswer open(other, QStringLiteral("DlgOpenSWF"));
  bool left = false;
  switch (c.Leaving) {
  case TLeaving::OpenDialog:
    Find<QToolButton>("BOpenSWF")->click();
    left = Find<QLabel>("LFileName")->text() == other;
    break;
  case TLeaving::OpenFromOutside:
    Form.OpenMovieFromOutside(other);
    left = Find<QLabel>("LFileName")->text() == other;
    break;
  case TLeaving::Close:
    left = Form.close();
    break;
  }

  EXPECT_EQ(question.Question, "Save changes to views.swf?");
  EXPECT_EQ(question.Buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  EXPECT_EQ(save.Dialog != nullptr, c.Answer == QMessageBox::Save);
  EXPECT_EQ(left, c.Left);
  EXPECT_EQ(Form.isVisible(), c.Leaving != TLeaving::Close || !c.Left);
  ASSERT_EQ(std::filesystem::exists(saved), c.Saved);
  if (c.Saved) {
    TSWFParser movie = LoadedMovie(saved);
    const auto body = movie.Tags()[Picture].Data();
    EXPECT_EQ(Bytes(body.begin(), body.end()), replaced);
  }
  if (!c.Left) {
    EXPECT_EQ(Form.windowTitle(), "views.swf* - Quorvin");
    EXPECT_EQ(BodyOf(Picture), replaced);
  } else if (c.Leaving != TLeaving::Close) {
    EXPECT_EQ(Form.windowTitle(), "lossless.swf - Quorvin");
  }
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

constexpr auto Save = QMessageBox::Save;
constexpr auto Discard = QMessageBox::Discard;
constexpr auto Cancel = QMessageBox::Cancel;

INSTANTIATE_TEST_SUITE_P(
    Window, UnsavedChanges,
    testing::Values(
        TUnsavedCase{"OpenSave", TLeaving::OpenDialog, Save, false, true, true},
        TUnsavedCase{"OpenDiscard", TLeaving::OpenDialog, Discard, false, true, false},
        TUnsavedCase{"OpenCancel", TLeaving::OpenDialog, Cancel, false, false, false},
        TUnsavedCase{"OpenFromOutsideSave", TLeaving::OpenFromOutside, Save, false, true, true},
        TUnsavedCase{"OpenFromOutsideCancel", TLeaving::OpenFromOutside, Cancel, false, false,
                     false},
        TUnsavedCase{"CloseSave", TLeaving::Close, Save, false, true, true},
        TUnsavedCase{"CloseDiscard", TLeaving::Close, Discard, false, true, false},
        TUnsavedCase{"CloseCancel", TLeaving::Close, Cancel, false, false, false},
        TUnsavedCase{"CloseSaveButTheDialogIsCancelled", TLeaving::Close, Save, true, false,
                     false}),
    NamedBy(&TUnsavedCase::Name));

} // namespace
