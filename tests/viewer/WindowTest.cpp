#include "FileDialog.h"
#include "movie/SWFParser.h"
#include "TagListModel.h"
#include "TagTextView.h"
#include "TestSupport.h"
#include "ViewerTestSupport.h"
#include "fQuorvin.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

QString PathOf(const std::filesystem::path& path)
{
  return QString::fromStdString(path.string());
}

class Window : public testing::Test {
protected:
  void SetUp() override { Form.show(); }

  // The six header values: width, height, version, frame rate, frame count,
  // tag count.
  QStringList Header() const
  {
    return {Form.LWidth->text(),     Form.LHeight->text(),     Form.LVersion->text(),
            Form.LFrameRate->text(), Form.LFrameCount->text(), Form.LTagCount->text()};
  }

  QStringList Column(int column) const
  {
    QStringList texts;
    for (int row = 0; row < Form.ListItems->rowCount(); ++row)
      texts.append(Form.ListItems->data(Form.ListItems->index(row, column)).toString());
    return texts;
  }

  void ClickHeader(int column)
  {
    QHeaderView* header = Form.ListView1->header();
    const QPoint where(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                       header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, where);
  }

  QString WriteMovie(const std::string& name, const Bytes& movie)
  {
    WriteFile(Folder / name, movie);
    return PathOf(Folder / name);
  }

  TScratchFolder Folder;
  TErrorBoxCatcher Errors;
  TFormQuorvin Form;
};

// Codes 21, 99 (no name), 6, 20 and 0, with bodies of 5, 1, 3, 3 and 0 bytes.
Bytes MixedTags()
{
  return Record(21, Hex("01 00 FF D8 FF")) + Record(99, Hex("00")) + Record(6, Hex("01 00 00")) +
         Record(20, Hex("01 00 03")) + Record(0, {});
}

TEST_F(Window, StartsEmptyWithTheTextPageShowing)
{
  EXPECT_EQ(Form.windowTitle(), "Quorvin");
  EXPECT_EQ(Header(), QStringList({"0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(Form.LFileName->text(), "...");
  EXPECT_EQ(Form.ListItems->rowCount(), 0);
  QHeaderView* header = Form.ListView1->header();
  const char* captions[] = {"#", "TagName", "Buffer size"};
  const int widths[] = {40, 150, 80};
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(Form.ListItems->headerData(column, Qt::Horizontal).toString(), captions[column]);
    EXPECT_EQ(header->sectionSize(column), widths[column]);
  }
  EXPECT_EQ(Form.ListView1->width(), 297);
  EXPECT_EQ(Form.Notebook1->currentWidget(), Form.BufferPg);
  EXPECT_TRUE(Form.MemoBuffer->toPlainText().isEmpty());
  EXPECT_FALSE(Form.LLoadWarnings->isVisible());
}

TEST_F(Window, OpensTheMovieChosenInTheDialog)
{
  const QString path = WriteMovie("movie.swf", Movie(MixedTags(), {.Version = 7}));
  TDialogAnswer answer(path);
  Form.BOpenSWF->click();

  EXPECT_EQ(answer.Dialog, Form.DlgOpenSWF);
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
  EXPECT_EQ(Form.LFileName->text(), path);
  EXPECT_EQ(Header(), QStringList({"550", "400", "7", "12", "1", "5"}));
  EXPECT_EQ(Column(0), QStringList({"0", "1", "2", "3", "4"}));
  EXPECT_EQ(Column(1), QStringList({"tagDefineBitsJPEG2", "unknown tag (?)", "tagDefineBits",
                                    "tagDefineBitsLossless", "tagEnd"}));
  EXPECT_EQ(Column(2), QStringList({"5", "1", "3", "3", "0"}));
  EXPECT_FALSE(Form.LLoadWarnings->isVisible());

  // The dialog offers the file chosen last; cancelling changes nothing.
  TDialogAnswer cancel("");
  Form.BOpenSWF->click();
  EXPECT_EQ(cancel.Offered, path);
  EXPECT_EQ(Form.ListItems->rowCount(), 5);
}

TEST_F(Window, ShowsTheHeaderAsPlainIntegers)
{
  const struct {
    const char* name;
    TRect frame;
    uint16_t frameRate;
    bool withTags;
    QStringList header;
  } cases[] = {
      {"rate 12.5", {0, 0, 11000, 8000}, 0x0C80, true, {"550", "400", "6", "12", "1", "3"}},
      {"rate below 1", {0, 0, 11000, 8000}, 0x00FF, true, {"550", "400", "6", "0", "1", "3"}},
      {"Xmax below Xmin", {400, 0, 0, -39}, 0x1800, true, {"-20", "-1", "6", "24", "1", "3"}},
      {"no tags", {0, 0, 20, 20}, 0x0100, false, {"1", "1", "6", "1", "1", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSWFParser movie;
    movie.LoadFromBytes(Movie(c.withTags ? Record(9, Hex("00 00 00")) + Record(1, {}) + Record(0, {})
                                         : Bytes{}));
    movie.FrameSize = c.frame;
    movie.FrameRate = c.frameRate;
    const std::string path = (Folder / "header.swf").string();
    movie.SaveToFile(path);

    Form.OpenSWFFile(QString::fromStdString(path));
    EXPECT_EQ(Header(), c.header);
    EXPECT_EQ(Form.ListItems->rowCount(), c.withTags ? 3 : 0);
  }
}

TEST_F(Window, FailedOpenShowsTheMessageAndEmptiesTheViews)
{
  const QString good = WriteMovie("good.swf", Movie(MixedTags()));
  const QString compressed = WriteMovie("compressed.swf", Hex("43 57 53 06 15 00 00 00 78 9C"));
  Form.OpenSWFFile(good);
  Form.MemoBuffer->SetText(TTagText("a tag shown before", {}));
  QPixmap picture(4, 4);
  picture.fill(Qt::red);
  Form.Image1->setPixmap(picture);

  TDialogAnswer answer(compressed);
  Form.BOpenSWF->click();

  EXPECT_EQ(Errors.Texts(), QStringList({"Invalid SWF signature."}));
  EXPECT_EQ(Form.ListItems->rowCount(), 0);
  EXPECT_TRUE(Form.MemoBuffer->toPlainText().isEmpty());
  EXPECT_TRUE(Form.Image1->pixmap().isNull());
  EXPECT_EQ(Form.LFileName->text(), compressed);
  EXPECT_EQ(Header(), QStringList({"550", "400", "6", "12", "1", "5"}));

  // A file gone between choosing and opening fails the same way.
  const QString missing = PathOf(Folder / "missing.swf");
  RunHandler([&] { Form.OpenSWFFile(missing); });
  EXPECT_EQ(Errors.Texts().value(1), "Cannot open file " + missing + ".");

  // The window goes on working.
  TDialogAnswer again(good);
  Form.BOpenSWF->click();
  EXPECT_EQ(Errors.Shown.size(), 2u);
  EXPECT_EQ(Form.ListItems->rowCount(), 5);
}

TEST_F(Window, TellsWithoutABoxWhenTheFileIsDamaged)
{
  Bytes movie = Movie(MixedTags());
  movie.resize(movie.size() - 4);  // cuts the last records off
  Form.OpenSWFFile(WriteMovie("cut.swf", movie));

  EXPECT_TRUE(Errors.Shown.empty());
  EXPECT_TRUE(Form.LLoadWarnings->isVisible());
  EXPECT_TRUE(Form.LLoadWarnings->toolTip().contains("FileLength"));
  EXPECT_EQ(Form.ListItems->rowCount(), 3);

  Form.OpenSWFFile(WriteMovie("sound.swf", Movie(MixedTags())));
  EXPECT_FALSE(Form.LLoadWarnings->isVisible());
}

TEST_F(Window, SavesThroughTheDialog)
{
  // Before any open: the empty movie, and the name typed gets ".SWF".
  TDialogAnswer answer(PathOf(Folder / "empty"));
  Form.BSaveSWF->click();
  EXPECT_EQ(answer.Dialog, Form.DlgSaveSWF);
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
  EXPECT_EQ(ReadFile(Folder / "empty.SWF").size(), 21u);

  const Bytes original = Movie(MixedTags());
  Form.OpenSWFFile(WriteMovie("movie.swf", original));
  TDialogAnswer copy(PathOf(Folder / "copy.swf"));
  Form.BSaveSWF->click();
  EXPECT_TRUE(copy.Question.isEmpty());
  EXPECT_EQ(ReadFile(Folder / "copy.swf"), original);

  // Replacing a file is confirmed first.
  WriteFile(Folder / "copy.swf", Hex("00"));
  TDialogAnswer replace(PathOf(Folder / "copy.swf"));
  Form.BSaveSWF->click();
  EXPECT_TRUE(replace.Question.contains("already exists")) << replace.Question.toStdString();
  EXPECT_EQ(ReadFile(Folder / "copy.swf"), original);
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

TEST_F(Window, SavingWhereNoFileCanBeMadeShowsTheMessage)
{
  // The save dialog refuses a folder that does not exist and stays open.
  TDialogAnswer nowhere(PathOf(Folder / "no such folder" / "movie.swf"));
  Form.BSaveSWF->click();
  EXPECT_TRUE(nowhere.Question.contains("does not exist")) << nowhere.Question.toStdString();
  EXPECT_TRUE(nowhere.StayedOpen);
  EXPECT_TRUE(Errors.Shown.empty());

  // A folder that takes no files.
  TDialogAnswer answer("/proc/quorvin-test.swf");
  Form.BSaveSWF->click();
  EXPECT_FALSE(answer.StayedOpen);
  EXPECT_EQ(Errors.Texts(), QStringList({"Cannot create file /proc/quorvin-test.swf."}));
}

TEST_F(Window, HeaderClicksSortTheListAndLaterOpensKeepTheOrder)
{
  const QString path = WriteMovie("movie.swf", Movie(MixedTags()));
  Form.OpenSWFFile(path);
  // The selection stays with its tag through every sort.
  Form.ListView1->setCurrentIndex(Form.ListItems->index(2, 0));

  ClickHeader(TTagListModel::ColTagName);
  EXPECT_EQ(Column(1), QStringList({"tagDefineBits", "tagDefineBitsJPEG2", "tagDefineBitsLossless",
                                    "tagEnd", "unknown tag (?)"}));
  EXPECT_EQ(Form.ListView1->currentIndex().row(), 0);

  // Equal sizes keep file order.
  ClickHeader(TTagListModel::ColBufferSize);
  EXPECT_EQ(Column(0), QStringList({"4", "1", "2", "3", "0"}));
  EXPECT_EQ(Form.ListView1->currentIndex().row(), 2);

  ClickHeader(TTagListModel::ColIndex);
  EXPECT_EQ(Column(0), QStringList({"0", "1", "2", "3", "4"}));
  EXPECT_FALSE(Form.ListView1->header()->isSortIndicatorShown());

  ClickHeader(TTagListModel::ColTagName);
  ClickHeader(TTagListModel::ColTagName);  // a second click sorts the same way
  Form.OpenSWFFile(WriteMovie("other.swf", Movie(Record(9, Hex("00 00 00")) + Record(1, {}) +
                                                 Record(0, {}))));
  EXPECT_EQ(Column(1), QStringList({"tagEnd", "tagSetBackgroundColor", "tagShowFrame"}));
  EXPECT_EQ(Column(0), QStringList({"2", "0", "1"}));
  EXPECT_TRUE(Errors.Shown.empty());
}

} // namespace
