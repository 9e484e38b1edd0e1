#include "FileDialog.h"
#include "PlainFilePermissions.h"
#include "TagListModel.h"
#include "TagTextView.h"
#include "TestSupport.h"
#include "ViewerTestSupport.h"
#include "fQuorvin.h"
#include "MovieStorage.h"
#include "movie/SWFCompression.h"
#include "movie/SWFParser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

namespace {

QString PathOf(const std::filesystem::path& path)
{
  return QString::fromStdString(path.string());
}

class Window : public testing::Test {
protected:
  void SetUp() override { Form.show(); }

  template <class TControl>
  TControl* Find(const char* name) const
  {
    return FindControl<TControl>(Form, name);
  }
  TTagListModel* ListItems() const { return Find<TTagListModel>("ListItems"); }
  QTreeView* ListView1() const { return Find<QTreeView>("ListView1"); }

  // The six header values: width, height, version, frame rate, frame count,
  // tag count.
  QStringList Header() const
  {
    QStringList values;
    for (const char* name :
         {"LWidth", "LHeight", "LVersion", "LFrameRate", "LFrameCount", "LTagCount"})
      values.append(Find<QLabel>(name)->text());
    return values;
  }

  QString Memo() const { return Find<TTagTextView>("MemoBuffer")->toPlainText(); }

  // Everything the window shows of a movie.
  QStringList Shown() const
  {
    QStringList shown = Header();
    shown << Find<QLabel>("LFileName")->text() << Form.windowTitle() << Memo()
          << Find<QStackedWidget>("Notebook1")->currentWidget()->objectName();
    for (int column = 0; column < TTagListModel::ColumnCount; ++column)
      shown << Column(column);
    const QModelIndexList selected = ListView1()->selectionModel()->selectedRows();
    shown << QString::number(selected.isEmpty() ? -1 : selected.first().row());
    shown << (Find<QLabel>("LStartHint")->isHidden() ? "no start hint" : "start hint")
          << Find<QStatusBar>("StatusBar1")->currentMessage();
    return shown;
  }

  QStringList Column(int column) const
  {
    QStringList texts;
    for (int row = 0; row < ListItems()->rowCount(); ++row)
      texts.append(ListItems()->data(ListItems()->index(row, column)).toString());
    return texts;
  }

  void ClickHeader(int column)
  {
    QHeaderView* header = ListView1()->header();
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

Bytes Compressed(const Bytes& movie, TSWFCompression compression)
{
  if (compression == TSWFCompression::None)
    return movie;
  TMemoryStream out;
  TMovieCompressor compressor(out, compression);
  compressor.Write(movie);
  compressor.Finish();
  return out.TakeBytes();
}

Bytes Uncompressed(const Bytes& file)
{
  if (CompressionOf(file) == TSWFCompression::None)
    return file;
  TMemoryStream out;
  EXPECT_TRUE(DecompressMovie(file, out).empty());
  return out.TakeBytes();
}

TEST_F(Window, StartsEmptyWithTheTextPageShowing)
{
  EXPECT_EQ(Form.windowTitle(), "Quorvin");
  EXPECT_EQ(Header(), QStringList({"0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(Find<QLabel>("LFileName")->text(), "...");
  EXPECT_EQ(ListItems()->rowCount(), 0);
  QHeaderView* header = ListView1()->header();
  const char* captions[] = {"#", "TagName", "Buffer size"};
  const int widths[] = {40, 150, 80};
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(ListItems()->headerData(column, Qt::Horizontal).toString(), captions[column]);
    EXPECT_GE(header->sectionSize(column), widths[column]);
  }
  // The list is as wide as its columns and a scroll bar.
  EXPECT_GE(ListView1()->width(), 297);
  EXPECT_GE(ListView1()->viewport()->width(),
            header->length() + ListView1()->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  EXPECT_EQ(Find<QStackedWidget>("Notebook1")->currentWidget(), Find<QWidget>("BufferPg"));
  EXPECT_TRUE(Find<TTagTextView>("MemoBuffer")->toPlainText().isEmpty());
  EXPECT_FALSE(Find<QLabel>("LLoadWarnings")->isVisible());

  // The empty page says what to do, until a movie is open.
  auto* hint = Find<QLabel>("LStartHint");
  EXPECT_TRUE(hint->isVisible());
  EXPECT_EQ(hint->text(), "Open or drop an SWF movie");
  Form.OpenSWFFile(WriteMovie("movie.swf", Movie(MixedTags())));
  EXPECT_FALSE(hint->isVisible());
  EXPECT_TRUE(Find<TTagTextView>("MemoBuffer")->isVisible());
}

// The status line names the selected tag by code and published name and
// says where its record begins, in the inflated movie for a compressed one.
TEST_F(Window, TheStatusLineNamesTheSelectedTagAndItsPlace)
{
  const Bytes movie = Movie(MixedTags());
  // The records take the last 22 bytes: 7, 3, 5, 5 and 2.
  const qsizetype start = qsizetype(movie.size()) - 22;
  const auto at = [start](int offset) {
    return QStringLiteral("at byte %1 (0x%2)")
        .arg(start + offset)
        .arg(QString::number(start + offset, 16).toUpper());
  };
  const struct {
    int Row;
    QString Text;
  } cases[] = {
      {0, "Tag 0: code 21, DefineBitsJPEG2, " + at(0)},
      {1, "Tag 1: code 99, a code without a name, " + at(7)},
      {2, "Tag 2: code 6, DefineBits, " + at(10)},
      {4, "Tag 4: code 0, End, " + at(20)},
  };
  auto* status = Find<QStatusBar>("StatusBar1");
  for (const TSWFCompression compression : {TSWFCompression::None, TSWFCompression::ZLib}) {
    Form.OpenSWFFile(WriteMovie("movie.swf", Compressed(movie, compression)));
    EXPECT_TRUE(status->currentMessage().isEmpty());
    for (const auto& c : cases) {
      ListView1()->setCurrentIndex(ListItems()->index(c.Row, 0));
      const QString inflated =
          compression == TSWFCompression::None ? QString() : QStringLiteral(" of the inflated movie");
      EXPECT_EQ(status->currentMessage(), c.Text + inflated);
    }
    ListView1()->clearSelection();
    EXPECT_TRUE(status->currentMessage().isEmpty());
  }
}

// Positions and body lengths of seven digits show uncut, and the border
// between the list and the pages moves.
TEST_F(Window, ListColumnsHoldSevenDigitsAndTheListWidthMoves)
{
  QTreeView* list = ListView1();
  const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
  for (const int column : {int(TTagListModel::ColIndex), int(TTagListModel::ColBufferSize)}) {
    const int room = list->header()->sectionSize(column) - 2 * margin;
    EXPECT_EQ(list->fontMetrics().elidedText("1234567", Qt::ElideRight, room), "1234567") << column;
  }

  auto* splitter = Find<QSplitter>("Splitter1");
  ASSERT_EQ(splitter->widget(0), list);
  EXPECT_EQ(splitter->widget(1), Find<QStackedWidget>("Notebook1"));
  // The window is as wide as the list and the pages' controls need; the
  // list gives up width to the pages and takes it back.
  const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
  const int start = list->width();
  splitter->setSizes({200, total - 200});
  EXPECT_EQ(list->width(), 200);
  splitter->setSizes({start - 10, total - start + 10});
  EXPECT_EQ(list->width(), start - 10);
}

TEST_F(Window, OpensTheMovieChosenInTheDialog)
{
  const QString path = WriteMovie("movie.swf", Movie(MixedTags(), {.Version = 7}));
  TDialogAnswer answer(path);
  Find<QToolButton>("BOpenSWF")->click();

  EXPECT_EQ(answer.Dialog, Find<QFileDialog>("DlgOpenSWF"));
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
  EXPECT_EQ(Find<QLabel>("LFileName")->text(), path);
  EXPECT_EQ(Header(), QStringList({"550", "400", "7", "12", "1", "5"}));
  EXPECT_EQ(Column(0), QStringList({"0", "1", "2", "3", "4"}));
  EXPECT_EQ(Column(1), QStringList({"tagDefineBitsJPEG2", "unknown tag (?)", "tagDefineBits",
                                    "tagDefineBitsLossless", "tagEnd"}));
  EXPECT_EQ(Column(2), QStringList({"5", "1", "3", "3", "0"}));
  EXPECT_FALSE(Find<QLabel>("LLoadWarnings")->isVisible());

  // The dialog offers the file chosen last; cancelling changes nothing.
  TDialogAnswer cancel("");
  Find<QToolButton>("BOpenSWF")->click();
  EXPECT_EQ(cancel.Offered, path);
  EXPECT_EQ(ListItems()->rowCount(), 5);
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
    EXPECT_EQ(ListItems()->rowCount(), c.withTags ? 3 : 0);
  }
}

// Loading is all or nothing, and so is the window: a file that fails to open
// leaves every label, row and page of the movie shown, and Save then writes
// that movie.
TEST_F(Window, FailedOpenKeepsShowingTheMovieThatIsLoaded)
{
  const Bytes original = Movie(MixedTags());
  const QString good = WriteMovie("good.swf", original);
  // A compressed movie that ends before its header does.
  const QString cut = WriteMovie("cut.swf", Hex("43 57 53 06 15 00 00 00 78 9C"));
  Form.OpenSWFFile(good);
  ClickHeader(TTagListModel::ColTagName);
  ListView1()->setCurrentIndex(ListItems()->index(4, 0));  // code 99, a text row
  const QStringList shown = Shown();
  ASSERT_TRUE(Memo().endsWith("00 "));

  TDialogAnswer answer(cut);
  Find<QToolButton>("BOpenSWF")->click();
  EXPECT_EQ(Errors.Texts(),
            QStringList({"Not a complete SWF movie: its header, frame rectangle, frame rate and "
                         "frame count need 13 bytes, but only 8 are there."}));
  EXPECT_EQ(Shown(), shown);

  // A file gone between choosing and opening fails the same way.
  const QString missing = PathOf(Folder / "missing.swf");
  RunHandler([&] { Form.OpenSWFFile(missing); });
  EXPECT_EQ(Errors.Texts().value(1),
            "Cannot open file " + missing + ".\nNo such file or directory.");
  EXPECT_EQ(Shown(), shown);

  TDialogAnswer save(PathOf(Folder / "saved.swf"));
  Find<QToolButton>("BSaveSWF")->click();
  EXPECT_EQ(ReadFile(Folder / "saved.swf"), original);

  // The window goes on working.
  TDialogAnswer again(good);
  Find<QToolButton>("BOpenSWF")->click();
  EXPECT_EQ(Errors.Shown.size(), 2u);
  EXPECT_EQ(ListItems()->rowCount(), 5);
}

// A file the system refused gets the system's reason on a line of its own;
// a message that says why itself gets none.
TEST_F(Window, FileErrorBoxesGiveTheSystemsReason)
{
  const QString movie = WriteMovie("movie.swf", Movie(MixedTags()));
  const struct {
    QString Path;
    QString Shown;
  } cases[] = {
      {PathOf(Folder / "missing.swf"),
       "Cannot open file " + PathOf(Folder / "missing.swf") + ".\nNo such file or directory."},
      {movie + "/inner.swf", "Cannot open file " + movie + "/inner.swf.\nNot a directory."},
      {PathOf(Folder.Path()), "Cannot open file " + PathOf(Folder.Path()) +
                           ": it is a folder, not a regular file."},
  };
  for (const auto& c : cases) {
    TErrorBoxCatcher errors;
    Form.OpenMovieFromOutside(c.Path);
    EXPECT_EQ(errors.Texts(), QStringList(c.Shown));
  }
}

// Compressed movies open as uncompressed ones do; the header says how the
// file stores the movie, and the save dialog offers that storage first and
// writes the one chosen.
TEST_F(Window, OpensCompressedMoviesAndSavesInTheStorageChosen)
{
  const Bytes original = Movie(MixedTags());
  const struct {
    TSWFCompression Compression;
    const char* Storage;
    TSWFCompression Other;  // chosen in the dialog the second time
  } cases[] = {
      {TSWFCompression::ZLib, "compressed, zlib (CWS)", TSWFCompression::None},
      {TSWFCompression::LZMA, "compressed, LZMA (ZWS)", TSWFCompression::ZLib},
      {TSWFCompression::None, "uncompressed (FWS)", TSWFCompression::LZMA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Storage);
    Form.OpenSWFFile(WriteMovie("movie.swf", Compressed(original, c.Compression)));
    EXPECT_EQ(Shown().mid(6, 2), QStringList({PathOf(Folder / "movie.swf"), "movie.swf - Quorvin"}));
    EXPECT_EQ(Column(TTagListModel::ColBufferSize), QStringList({"5", "1", "3", "3", "0"}));
    EXPECT_EQ(Find<QLabel>("LStorage")->text(), c.Storage);

    for (const TSWFCompression chosen : {c.Compression, c.Other}) {
      const std::filesystem::path saved = Folder / "saved.swf";
      std::filesystem::remove(saved);
      TDialogAnswer answer(PathOf(saved));
      std::optional<TSWFCompression> offered;
      answer.BeforeAnswer = [&](QFileDialog& dialog) {
        auto* storage = FindControl<QComboBox>(dialog, "CStorage");
        offered = ChosenStorage(*storage);
        ChooseStorage(*storage, chosen);
      };
      Find<QToolButton>("BSaveSWF")->click();
      EXPECT_EQ(offered, c.Compression);
      const Bytes written = ReadFile(saved);
      EXPECT_EQ(CompressionOf(written), chosen);
      EXPECT_EQ(Uncompressed(written), original);
      EXPECT_EQ(Find<QLabel>("LStorage")->text(), StorageText(chosen));
    }
  }

  // A damaged compressed movie opens as far as it is whole, with the
  // loader's warnings.
  Form.OpenSWFFile(PathOf(TestData("compressed/cws-damaged.swf")));
  EXPECT_TRUE(Find<QLabel>("LLoadWarnings")->isVisible());
  EXPECT_GT(ListItems()->rowCount(), 0);
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

TEST_F(Window, TellsWithoutABoxWhenTheFileIsDamaged)
{
  Bytes movie = Movie(MixedTags());
  movie.resize(movie.size() - 4);  // cuts the last records off
  Form.OpenSWFFile(WriteMovie("cut.swf", movie));

  EXPECT_TRUE(Errors.Shown.empty());
  EXPECT_TRUE(Find<QLabel>("LLoadWarnings")->isVisible());
  EXPECT_TRUE(Find<QLabel>("LLoadWarnings")->toolTip().contains("FileLength"));
  EXPECT_EQ(ListItems()->rowCount(), 3);

  Form.OpenSWFFile(WriteMovie("sound.swf", Movie(MixedTags())));
  EXPECT_FALSE(Find<QLabel>("LLoadWarnings")->isVisible());
}

// Saving the empty movie of the start would write a file without a
// signature, over a file the user picked.
TEST_F(Window, SaveIsUnavailableUntilAMovieIsOpen)
{
  QApplication::setActiveWindow(&Form);
  auto* save = Find<QToolButton>("BSaveSWF");
  {
    TDialogAnswer answer(PathOf(Folder / "empty.swf"));
    QTest::keyClick(&Form, Qt::Key_S, Qt::ControlModifier);
    Form.BSaveSWFClick();
    RunHandler([&] { Form.OpenSWFFile(WriteMovie("bad.swf", Hex("00 00 00 00"))); });
    Form.BSaveSWFClick();
    // A button's shortcut clicks it a moment later.
    QTest::qWait(300);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(answer.Dialog, nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(Folder / "empty.swf"));
  EXPECT_EQ(Errors.Texts(), QStringList({"Invalid SWF signature."}));

  const Bytes original = Movie(MixedTags());
  Form.OpenSWFFile(WriteMovie("movie.swf", original));
  EXPECT_TRUE(save->isEnabled());
  TDialogAnswer answer(PathOf(Folder / "copy.swf"));
  QTest::keyClick(&Form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(QTest::qWaitFor([&answer] { return answer.Dialog != nullptr; }));
  EXPECT_EQ(answer.Dialog->objectName(), "DlgSaveSWF");
  EXPECT_EQ(ReadFile(Folder / "copy.swf"), original);
}

TEST_F(Window, SavesThroughTheDialog)
{
  const Bytes original = Movie(MixedTags());
  Form.OpenSWFFile(WriteMovie("movie.swf", original));

  // The name typed gets ".SWF".
  TDialogAnswer answer(PathOf(Folder / "typed"));
  Find<QToolButton>("BSaveSWF")->click();
  EXPECT_EQ(answer.Dialog, Find<QFileDialog>("DlgSaveSWF"));
  EXPECT_TRUE(answer.Question.isEmpty()) << answer.Question.toStdString();
  EXPECT_EQ(ReadFile(Folder / "typed.SWF"), original);

  // Replacing a file is confirmed first.
  WriteFile(Folder / "copy.swf", Hex("00"));
  TDialogAnswer replace(PathOf(Folder / "copy.swf"));
  Find<QToolButton>("BSaveSWF")->click();
  EXPECT_TRUE(replace.Question.contains("already exists")) << replace.Question.toStdString();
  EXPECT_EQ(ReadFile(Folder / "copy.swf"), original);
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// Ctrl+S writes the file that holds the work, in its storage, without a
// dialog: the file opened, then the one last saved as, which the title, the
// file name and the question about unsaved changes name from then on. A
// symbolic link stays a link.
TEST_F(Window, CtrlSSavesToTheFileThatHoldsTheWork)
{
  QApplication::setActiveWindow(&Form);
  const Bytes original = Movie(MixedTags());
  WriteFile(Folder / "real.swf", Compressed(original, TSWFCompression::LZMA));
  std::filesystem::create_symlink("real.swf", Folder / "link.swf");
  Form.OpenSWFFile(PathOf(Folder / "link.swf"));
  std::filesystem::remove(Folder / "real.swf");  // only the save can bring it back
  const auto ctrlS = [this] {
    QApplication::setActiveWindow(&Form);
    QTest::keyClick(&Form, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
  };
  {
    TDialogAnswer none(QString{});
    ctrlS();
    EXPECT_EQ(none.Dialog, nullptr);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(Folder / "link.swf"));
  EXPECT_EQ(CompressionOf(ReadFile(Folder / "real.swf")), TSWFCompression::LZMA);
  EXPECT_EQ(Uncompressed(ReadFile(Folder / "real.swf")), original);

  // Save As: another name, uncompressed.
  TDialogAnswer saveAs(PathOf(Folder / "other.swf"));
  saveAs.BeforeAnswer = [](QFileDialog& dialog) {
    ChooseStorage(*FindControl<QComboBox>(dialog, "CStorage"), TSWFCompression::None);
  };
  Find<QToolButton>("BSaveSWF")->click();
  EXPECT_EQ(saveAs.Offered, PathOf(Folder / "link.swf"));
  EXPECT_EQ(Form.windowTitle(), "other.swf - Quorvin");
  EXPECT_EQ(Find<QLabel>("LFileName")->text(), PathOf(Folder / "other.swf"));
  EXPECT_EQ(Find<QLabel>("LStorage")->text(), "uncompressed (FWS)");

  const auto realBefore = ReadFile(Folder / "real.swf");
  ctrlS();
  EXPECT_EQ(ReadFile(Folder / "other.swf"), original);
  EXPECT_EQ(ReadFile(Folder / "real.swf"), realBefore);
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();

  // Another program writes the file: Ctrl+S refuses to write over it.
  WriteFile(Folder / "other.swf", Hex("00 11 22"));
  ctrlS();
  EXPECT_EQ(ReadFile(Folder / "other.swf"), Hex("00 11 22"));
  ASSERT_EQ(Errors.Shown.size(), 1u);
  EXPECT_TRUE(Errors.Texts()[0].contains("other.swf")) << Errors.Texts()[0].toStdString();
}

TEST_F(Window, SavingWhereNoFileCanBeMadeShowsTheMessage)
{
  Form.OpenSWFFile(WriteMovie("movie.swf", Movie(MixedTags())));

  // The save dialog refuses a folder that does not exist and stays open.
  TDialogAnswer nowhere(PathOf(Folder / "no such folder" / "movie.swf"));
  Find<QToolButton>("BSaveSWF")->click();
  EXPECT_TRUE(nowhere.Question.contains("does not exist")) << nowhere.Question.toStdString();
  EXPECT_TRUE(nowhere.StayedOpen);
  EXPECT_TRUE(Errors.Shown.empty());

  // A folder that takes no files.
  TDialogAnswer answer("/proc/quorvin-test.swf");
  Find<QToolButton>("BSaveSWF")->click();
  EXPECT_FALSE(answer.StayedOpen);
  EXPECT_EQ(Errors.Texts(), QStringList({"Cannot create file /proc/quorvin-test.swf.\nNo such file or directory."}));
}

// As a plain create-and-truncate would, the save leaves a movie the user may
// not write as it is: same file, same bytes, same mode.
TEST_F(Window, SavingOverAReadOnlyMovieIsRefused)
{
  const Bytes original = Movie(MixedTags());
  const QString path = WriteMovie("movie.swf", original);
  Form.OpenSWFFile(path);
  ASSERT_EQ(::chmod(QFile::encodeName(path), 0444), 0);
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(path), &before), 0);

  TPlainFilePermissions plain;
  TDialogAnswer answer(path);
  Find<QToolButton>("BSaveSWF")->click();
  EXPECT_TRUE(answer.Question.contains("already exists")) << answer.Question.toStdString();
  EXPECT_EQ(Errors.Texts(), QStringList({"Cannot create file " + path + ".\nPermission denied."}));
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(path), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(ReadFile(Folder / "movie.swf"), original);
}

// "quorvin FILE" at start, and a file dropped on the window.
TEST_F(Window, OpensAMovieNamedFromOutside)
{
  const QString path = WriteMovie("movie.swf", Movie(MixedTags()));
  const QString folder = QDir::currentPath();
  QDir::setCurrent(PathOf(Folder.Path()));
  Form.OpenMovieFromOutside(QStringLiteral("movie.swf"));
  QDir::setCurrent(folder);

  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
  EXPECT_EQ(Find<QLabel>("LFileName")->text(), path);
  EXPECT_EQ(Column(1).size(), 5);
  EXPECT_EQ(Form.windowTitle(), "movie.swf - Quorvin");
  EXPECT_TRUE(Find<QToolButton>("BSaveSWF")->isEnabled());
}

TEST_F(Window, ABadMovieNamedFromOutsideShowsTheErrorInTheStartState)
{
  const QString notAMovie = WriteMovie("picture.swf", Hex("89 50 4E 47 0D 0A 1A 0A"));
  const QString missing = PathOf(Folder / "missing.swf");
  const QStringList start = Shown();
  Form.OpenMovieFromOutside(notAMovie);
  Form.OpenMovieFromOutside(missing);

  EXPECT_EQ(Errors.Texts(),
            QStringList({"Invalid SWF signature.",
                         "Cannot open file " + missing + ".\nNo such file or directory."}));
  EXPECT_TRUE(Form.isVisible());
  EXPECT_EQ(Shown(), start);
  EXPECT_EQ(Form.windowTitle(), "Quorvin");
  EXPECT_FALSE(Find<QToolButton>("BSaveSWF")->isEnabled());
}

TEST_F(Window, OpensAFileDroppedOnIt)
{
  const QString path = WriteMovie("dropped.swf", Movie(MixedTags()));
  QWidget* list = ListView1()->viewport();
  const auto drop = [list](const QList<QUrl>& urls) {
    QMimeData files;
    files.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    enter.setAccepted(false);
    QApplication::sendEvent(list, &enter);
    if (!enter.isAccepted())
      return false;
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, {});
    dropped.setAccepted(false);
    QApplication::sendEvent(list, &dropped);
    QApplication::processEvents();
    return dropped.isAccepted();
  };

  // Several files at once, or what is no local file, are not taken.
  EXPECT_FALSE(drop({QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
  EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.com/movie.swf"))}));
  EXPECT_EQ(Column(1).size(), 0);

  EXPECT_TRUE(drop({QUrl::fromLocalFile(path)}));
  EXPECT_EQ(Find<QLabel>("LFileName")->text(), path);
  EXPECT_EQ(Column(1).size(), 5);
  EXPECT_TRUE(Errors.Shown.empty()) << Errors.Texts().join('\n').toStdString();
}

// Qt's own file dialog would keep its last folder and history in the user's
// Qt settings, read them when it is made and write them when it goes.
TEST(FileDialogs, KeepNothingBetweenRuns)
{
  // The tests' own, made for them at start.
  const std::filesystem::path settings = qEnvironmentVariable("XDG_CONFIG_HOME").toStdString();
  ASSERT_FALSE(settings.empty());
  const std::string planted = "[FileDialog]\nlastVisited=file:///quorvin-test-nowhere\n";
  WriteFile(settings / "QtProject.conf", Bytes(planted.begin(), planted.end()));
  const auto listing = [&settings] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(settings)) {
      const Bytes bytes = entry.is_regular_file() ? ReadFile(entry.path()) : Bytes{};
      files.emplace_back(entry.path().string(), std::string(bytes.begin(), bytes.end()));
    }
    std::sort(files.begin(), files.end());
    return files;
  };
  const auto before = listing();

  {
    TErrorBoxCatcher errors;
    TFormQuorvin form;
    form.show();
    EXPECT_TRUE(form.findChildren<QFileDialog*>().isEmpty());  // made when first used
    TDialogAnswer open("");
    form.BOpenSWFClick();
    form.OpenSWFFile(PathOf(TestData("lossless.swf")));
    auto* list = FindControl<QTreeView>(form, "ListView1");
    list->setCurrentIndex(list->model()->index(1, 0));  // a picture
    TDialogAnswer picture("");
    form.BOpenBMPClick();
    TDialogAnswer save("");
    form.BSaveSWFClick();
    for (const TDialogAnswer* answer : {&open, &picture, &save})
      EXPECT_NE(answer->Dialog, nullptr);
    EXPECT_EQ(form.findChildren<QFileDialog*>().size(), 3);
    EXPECT_TRUE(errors.Shown.empty()) << errors.Texts().join('\n').toStdString();
  }
  EXPECT_EQ(listing(), before);
}

TEST_F(Window, HeaderClicksSortTheListAndLaterOpensKeepTheOrder)
{
  const QString path = WriteMovie("movie.swf", Movie(MixedTags()));
  Form.OpenSWFFile(path);
  // The selection stays with its tag through every sort.
  ListView1()->setCurrentIndex(ListItems()->index(1, 0));  // code 99, a text row

  ClickHeader(TTagListModel::ColTagName);
  EXPECT_EQ(Column(1), QStringList({"tagDefineBits", "tagDefineBitsJPEG2", "tagDefineBitsLossless",
                                    "tagEnd", "unknown tag (?)"}));
  EXPECT_EQ(ListView1()->currentIndex().row(), 4);
  const auto tagOf = [&](int row) -> const TSWfTag& {
    return Form.Movie().Tags()[static_cast<size_t>(ListItems()->Position(row))];
  };
  EXPECT_LT(Form.ListView1Compare(tagOf(0), tagOf(1)), 0);

  // Equal sizes keep file order.
  ClickHeader(TTagListModel::ColBufferSize);
  EXPECT_EQ(Column(0), QStringList({"4", "1", "2", "3", "0"}));
  EXPECT_EQ(ListView1()->currentIndex().row(), 1);

  ClickHeader(TTagListModel::ColIndex);
  EXPECT_EQ(Column(0), QStringList({"0", "1", "2", "3", "4"}));
  EXPECT_TRUE(ListView1()->header()->isSortIndicatorShown());
  EXPECT_EQ(ListView1()->header()->sortIndicatorSection(), TTagListModel::ColIndex);
  ClickHeader(TTagListModel::ColIndex);  // a second click turns the order around
  EXPECT_EQ(Column(0), QStringList({"4", "3", "2", "1", "0"}));
  EXPECT_EQ(ListView1()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  ClickHeader(TTagListModel::ColIndex);
  EXPECT_EQ(Column(0), QStringList({"0", "1", "2", "3", "4"}));

  ClickHeader(TTagListModel::ColTagName);
  ClickHeader(TTagListModel::ColTagName);
  Form.OpenSWFFile(WriteMovie("other.swf", Movie(Record(9, Hex("00 00 00")) + Record(1, {}) +
                                                 Record(0, {}))));
  EXPECT_EQ(Column(1), QStringList({"tagShowFrame", "tagSetBackgroundColor", "tagEnd"}));
  EXPECT_EQ(Column(0), QStringList({"1", "0", "2"}));
  EXPECT_TRUE(Errors.Shown.empty());
}

} // namespace
