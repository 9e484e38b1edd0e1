// The main window: the movie's header and its list of tags, opening and
// saving through file dialogs, and the pages that show one tag.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

class QFrame;
class QItemSelection;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QTreeView;
class TFileDialog;
class TSWFAbstractBitmapTag;
class TSWFParser;
class TSWfTag;
class TTagListModel;
class TTagTextView;

class TFormQuorvin : public QWidget {
  Q_OBJECT

public:
  explicit TFormQuorvin(QWidget* parent = nullptr);
  ~TFormQuorvin() override;

  // The controls. The window owns them all.
  TFileDialog* DlgOpenSWF;
  QFrame* Panel1;
  QLabel* LWidth;
  QLabel* LHeight;
  QLabel* LVersion;
  QLabel* LFrameRate;
  QLabel* LFrameCount;
  QLabel* LTagCount;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* LFileName;
  QFrame* Bevel1;
  QTreeView* ListView1;
  QStackedWidget* Notebook1;
  QWidget* BufferPg;
  QWidget* BitmapsPg;
  TTagTextView* MemoBuffer;
  QLabel* Image1;
  QLabel* Label8;
  QLabel* LBMPWidth;
  QLabel* Label10;
  QLabel* LBMPHeight;
  QToolButton* BOpenSWF;
  QToolButton* BSaveSWF;
  TFileDialog* DlgSaveSWF;
  QToolButton* BOpenBMP;
  TFileDialog* DlgOpenBMP;
  QPushButton* BShowHex;
  // Tells that the movie shown was opened although its file is damaged or
  // inexact; the tooltip says what the loader found.
  QLabel* LLoadWarnings;
  // Holds Image1, so that a picture larger than the page can be scrolled.
  QScrollArea* ImageArea;
  // Tells what became of the last "Open BMP" on the picture page.
  QLabel* LPictureNote;
  // The rows of ListView1.
  TTagListModel* ListItems;

  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void BOpenSWFClick();
  void BSaveSWFClick();
  void ListView1ColumnClick(int Column);
  // The order of every sort of ListView1, by SortColumn: negative puts T1
  // first.
  int ListView1Compare(const TSWfTag& T1, const TSWfTag& T2) const;
  // A row gained or lost the selection; either way its tag is shown.
  void ListView1SelectItem(int Item, bool Selected);
  void BShowHexClick();
  void BOpenBMPClick();

  // Loads the movie of the file and shows it. A failed load leaves the list,
  // the memo and the picture empty and the header labels as they were.
  void OpenSWFFile(const QString& FileName);

private:
  void CreateControls();
  void CreatePanel();
  void CreateListView();
  void CreateNotebook();
  void CreateDialogs();
  void ConnectHandlers();
  void ShowHeader();
  void ShowLoadWarnings();
  void ListView1SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  // The selected row, -1 when there is none.
  int SelectedRow() const;

  // The tag's description and the hex dump of its body on the text page.
  void ShowHexBuffer(TSWfTag& Tag);
  // The tag's picture and its size on the picture page.
  void ShowBitmap(TSWFAbstractBitmapTag& Tag);

  // The one movie of the program; every open replaces its contents.
  std::unique_ptr<TSWFParser> Parser;
  // The list column that orders the rows: 0 "#", 1 "TagName", 2 "Buffer size".
  int32_t SortColumn = 0;
};
