// The main window: the movie's header and its list of tags, opening and
// saving through file dialogs, and the pages that show one tag. The window
// wires its parts together; each control carries its name as object name.
#pragma once

#include <QWidget>

#include <memory>

class QItemSelection;
class QStackedWidget;
class QTreeView;
class TFileDialog;
class THeaderPanel;
class TPicturePage;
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

  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void BOpenSWFClick();
  void BSaveSWFClick();
  // Sorts the list by the column, always ascending.
  void ListView1ColumnClick(int Column);
  // The order of every sort of ListView1, as the list holds it: negative
  // puts T1 first.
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
  void CreateListView();
  void CreateNotebook();
  void CreateDialogs();
  void ConnectHandlers();
  void ListView1SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  // The selected row, -1 when there is none.
  int SelectedRow() const;

  // The tag's description and the hex dump of its body on the text page.
  void ShowHexBuffer(TSWfTag& Tag);
  // The tag's picture and its size on the picture page.
  void ShowBitmap(TSWFAbstractBitmapTag& Tag);

  TFileDialog* DlgOpenSWF;
  TFileDialog* DlgSaveSWF;
  TFileDialog* DlgOpenBMP;
  THeaderPanel* Panel1;
  QTreeView* ListView1;
  // The rows of ListView1; they also hold the column they are sorted by.
  TTagListModel* ListItems;
  QStackedWidget* Notebook1;
  QWidget* BufferPg;
  TTagTextView* MemoBuffer;
  TPicturePage* BitmapsPg;

  // The one movie of the program; every open replaces its contents.
  std::unique_ptr<TSWFParser> Parser;
};
