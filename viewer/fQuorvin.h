// The main window: the movie's header and its list of tags, opening and
// saving through file dialogs, and the pages that show one tag. The window
// wires its parts together; each control carries its name as object name.
#pragma once

#include "movie/SWFHeader.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <type_traits>

class QComboBox;
class QItemSelection;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTreeView;
class TFileDialog;
class THeaderPanel;
class TBusyIndicator;
class TPictureEditWatch;
class TPicturePage;
class TSWFAbstractBitmapTag;
class TSWFParser;
class TSWfTag;
class TTagListModel;
class TTagTextView;
class TTextPage;

class TFormQuorvin : public QWidget {
  Q_OBJECT

public:
  explicit TFormQuorvin(QWidget* parent = nullptr);
  ~TFormQuorvin() override;

  // Event handlers.
  void FormCreate();
  void FormDestroy();
  void BOpenSWFClick();
  // Does nothing until a movie was opened.
  void BSaveSWFClick();
  // Sorts the list by the column, ascending; a second click on the same
  // column, descending.
  void ListView1ColumnClick(int Column);
  // The order of every sort of ListView1, as the list holds it: negative
  // puts T1 first.
  int ListView1Compare(const TSWfTag& T1, const TSWfTag& T2) const;
  // A row gained or lost the selection; either way its tag is shown.
  void ListView1SelectItem(int Item, bool Selected);
  void BShowHexClick();
  // Back from the hex page to the picture of the selected row's tag.
  void BShowPictureClick();
  void BOpenBMPClick();
  // "Export picture…" (Ctrl+E) and "Export all pictures…" (Ctrl+Shift+E).
  void BExportClick();
  void BExportAllClick();
  // "Edit…" (Ctrl+D): the picture opens in the desktop's picture editor, and
  // each save there is put back with the page's choices, until another tag
  // is chosen or another movie opened.
  void BEditClick();

  // Loads the movie of the file and shows it. A failed load changes nothing:
  // the window goes on showing the movie it showed.
  void OpenSWFFile(const QString& FileName);
  // Opens a movie named from outside the window, on the command line or by a
  // drop: after the question about unsaved changes, as the open dialog
  // would. A relative name is taken from the current folder. Failures end in
  // the error box.
  void OpenMovieFromOutside(const QString& FileName);

  // The movie shown; empty before one was opened.
  const TSWFParser& Movie() const { return *Parser; }
  // Long work (loading, replacing, exporting all) runs off the window's
  // thread; meanwhile the window refuses other actions and input.
  bool Busy() const { return FBusy != nullptr; }
  // What the busy dialog says: the work and what was refused; empty while
  // nothing runs.
  QString BusyText() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void CreateControls();
  void CreateListView();
  void CreateNotebook();
  void ConnectHandlers();
  void ConnectPageKeys();
  TFileDialog& OpenSWFDialog();
  TFileDialog& SaveSWFDialog();
  TFileDialog& OpenBMPDialog();
  TFileDialog& ExportPictureDialog();
  TFileDialog& ExportFolderDialog();
  void ListView1SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
  // The selected row, -1 when there is none.
  int SelectedRow() const;
  // The tag at the position in the status line; -1 empties it.
  void ShowTagStatus(int32_t Position);

  // The tag's description and the hex dump of its body on the text page.
  void ShowHexBuffer(const TSWfTag& Tag);
  // The tag's picture and its size on the picture page; when the picture
  // cannot be drawn, the page says so and the failure goes on.
  void ShowBitmap(const TSWFAbstractBitmapTag& Tag);
  // Replaces the tag's picture by the file's; false when the file gave no
  // picture, which the page then tells. A file of the editor that cannot be
  // read is told on the page as well, where one chosen in the dialog ends in
  // the error box.
  bool ReplacePicture(TSWFAbstractBitmapTag& Tag, const QString& FileName, bool FromEditor = false);
  // After a replacement: the row's size, the new picture, and the note that
  // begins with the line.
  void ShowReplaced(int Row, const TSWFAbstractBitmapTag& Tag, const QString& Line);
  void EditedPictureSaved();
  void StopEditing();

  // Runs the work off the window's thread, with the busy cursor and dialog
  // of the text, and gives back its result or throws its failure. The work
  // gets the indicator; with steps, it counts them there and may be
  // cancelled. It has the movie to itself meanwhile.
  template <class TWork>
  std::invoke_result_t<TWork&, TBusyIndicator&> RunBusy(const QString& Text, TWork Work,
                                                        int Steps = 0);
  // While work runs: tells the user the action cannot start, and true.
  bool RefusedWhileBusy(const QString& Action);

  // Runs the save dialog and saves; false when the user cancels.
  bool SaveSWFFile();
  // Ctrl+S: saves to the file that holds the work, in its storage, without
  // a dialog; does nothing until a movie was opened.
  void SaveToMovieFile();
  // Writes the movie to the file in that storage; it then holds the work.
  void SaveMovie(const QString& FileName, TSWFCompression Compression);
  // Asks whether to save unsaved changes first; false when the user would
  // rather keep them where they are, or the save failed.
  bool MayDropChanges();
  void SetModified(bool modified);
  void ShowTitle();

  TFileDialog* DlgOpenSWF = nullptr;
  TFileDialog* DlgSaveSWF = nullptr;
  TFileDialog* DlgOpenBMP = nullptr;
  TFileDialog* DlgExportPicture = nullptr;
  TFileDialog* DlgExportFolder = nullptr;
  // The storage choice of DlgSaveSWF.
  QComboBox* CStorage = nullptr;
  THeaderPanel* Panel1;
  // Between the list and the pages.
  QSplitter* Splitter1;
  QTreeView* ListView1;
  // The rows of ListView1; they also hold the column they are sorted by.
  TTagListModel* ListItems;
  QStackedWidget* Notebook1;
  // The tag selected: its code, name and place in the movie.
  QStatusBar* StatusBar1;
  TTextPage* BufferPg;
  TTagTextView* MemoBuffer;
  TPicturePage* BitmapsPg;

  // The one movie of the program; every open replaces its contents.
  std::unique_ptr<TSWFParser> Parser;
  // The file of the movie shown, empty until one was opened.
  QString FMovieFile;
  // A picture was replaced since the movie was opened or last saved.
  bool FModified = false;
  // How the file that holds the work stores the movie: as opened, then as
  // last saved.
  TSWFCompression FCompression = TSWFCompression::None;
  // The list's order, as the user last chose it; no column before the first click.
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
  // What the last replacement lost, for the page's note.
  QStringList FReplaceNotes;
  // The picture open in the editor, and the position of its tag.
  std::unique_ptr<TPictureEditWatch> FEditWatch;
  int32_t FEditPosition = -1;
  // Set while long work runs.
  std::unique_ptr<TBusyIndicator> FBusy;
};
