#include "fQuorvin.h"

#include "BackgroundWork.h"
#include "BusyIndicator.h"
#include "ErrorBox.h"
#include "FileDialog.h"
#include "HeaderPanel.h"
#include "MovieStorage.h"
#include "PageKeys.h"
#include "PictureEditWatch.h"
#include "PicturePage.h"
#include "PicturePreview.h"
#include "PictureUsersView.h"
#include "TagListModel.h"
#include "TagStatus.h"
#include "TagTextView.h"
#include "TextPage.h"
#include "movie/ImageData.h"
#include "movie/PictureReplacement.h"
#include "movie/PictureTags.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFCompression.h"
#include "movie/SWFParser.h"
#include "SaveLossQuestion.h"
#include "pictures/PictureFiles.h"
#include "text/TagDescription.h"

#include <QCloseEvent>
#include <QDir>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QMimeData>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int BufferPage = 0;
constexpr int BitmapsPage = 1;
// The list's width as laid out at first: its columns, its frame and room for
// a scroll bar.
constexpr int ListBesideColumns = 27;
constexpr int ColumnWidths[] = {40, 150, 80};
// The largest number the number columns are made wide enough for: a tag's
// position and a body's length of seven digits.
constexpr char WidestNumber[] = "0000000";

// The list asks for the width of its columns, so that it starts showing
// them whole beside the pages.
class TTagListView : public QTreeView {
public:
  using QTreeView::QTreeView;
  QSize sizeHint() const override
  {
    return {header()->length() + ListBesideColumns, QTreeView::sizeHint().height()};
  }
};

TFileDialog* NewFileDialog(const char* name, QFileDialog::AcceptMode mode,
                           const QStringList& filters, const QString& defaultSuffix,
                           QWidget* parent)
{
  auto* dialog = new TFileDialog(parent);
  dialog->setObjectName(QLatin1String(name));
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
  dialog->setNameFilters(filters);
  dialog->setDefaultSuffix(defaultSuffix);
  return dialog;
}

std::string FileNameOf(const QString& path)
{
  return QFile::encodeName(path).toStdString();
}

const QStringList& MovieFilter()
{
  static const QStringList filter = {QStringLiteral("Flash files (*.swf)")};
  return filter;
}

// The file a drop brings: one local file, of any name, since the load tells
// whether it is a movie.
std::optional<QString> DroppedFile(const QMimeData& data)
{
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1 || !urls.first().isLocalFile())
    return std::nullopt;
  return urls.first().toLocalFile();
}

// The picture files that are read, then the kinds the dialog has always
// offered besides (they give no picture), each under its own name, with
// "All" of them first.
QStringList PictureFilter()
{
  struct TEntry {
    QString Description;
    QString Pattern;
  };
  std::vector<TEntry> entries;
  for (const TPictureFileType& type : ReadablePictureTypes())
    entries.push_back({QString::fromUtf8(type.Description.data(), type.Description.size()),
                       "*" + QString::fromUtf8(type.Extension.data(), type.Extension.size())});
  entries.push_back({QStringLiteral("Icons"), QStringLiteral("*.ico")});
  entries.push_back({QStringLiteral("Enhanced Metafiles"), QStringLiteral("*.emf")});
  entries.push_back({QStringLiteral("Metafiles"), QStringLiteral("*.wmf")});

  QStringList patterns;
  for (const TEntry& entry : entries)
    if (!patterns.contains(entry.Pattern))
      patterns << entry.Pattern;
  QStringList filter = {QStringLiteral("All (%1)").arg(patterns.join(' '))};
  for (const TEntry& entry : entries)
    filter << QStringLiteral("%1 (%2)").arg(entry.Description, entry.Pattern);
  return filter;
}

// What a replacement did that the user might not expect, in the words of
// the page's choices.
QString ReplacementNoteText(TReplacementNote Note, const TSWFParser& Movie)
{
  switch (Note) {
  case TReplacementNote::TrueColourNotLossless:
    return TFormQuorvin::tr("\"True colour\" applies to lossless pictures; this one is stored as JPEG data.");
  case TReplacementNote::AlphaDroppedKeepable:
    return TFormQuorvin::tr("The picture's transparency was dropped; \"Keep alpha\" keeps it.");
  case TReplacementNote::AlphaDroppedNotHeld:
    return TFormQuorvin::tr("The picture's transparency was dropped: this tag holds no alpha.");
  case TReplacementNote::AlphaDroppedBeforeVersion8:
    return TFormQuorvin::tr("The picture's transparency was dropped: it is stored as JPEG data, which hold no "
                            "alpha; PNG data would keep it, but the movie is of version %1, and players show PNG "
                            "data in this tag from version %2 on.")
        .arg(Movie.Version())
        .arg(FirstVersionWithPNGData);
  case TReplacementNote::AlphaPlaneKept:
    return TFormQuorvin::tr("The tag's alpha plane was kept for the new colours.");
  case TReplacementNote::AlphaPlaneDroppedKeepable:
    return TFormQuorvin::tr(
        "The tag's transparency was dropped: the new picture has none; \"Keep alpha\" keeps the tag's.");
  }
  return {};
}

} // namespace

TFormQuorvin::TFormQuorvin(QWidget* parent)
    : QWidget(parent)
{
  setObjectName(QStringLiteral("FormQuorvin"));
  setAcceptDrops(true);
  CreateControls();
  ConnectHandlers();
  FormCreate();
}

TFormQuorvin::~TFormQuorvin()
{
  FormDestroy();
}

// --- Building the window -----------------------------------------------------

// The panel on top, the list on the left, the pages on the right.
void TFormQuorvin::CreateControls()
{
  setWindowTitle(QStringLiteral("Quorvin"));

  Panel1 = new THeaderPanel(this);
  CreateListView();
  CreateNotebook();
  const int listWidth = ListView1->sizeHint().width();
  // Wider than the stored size where the fixed font needs it, so that a full
  // dump line fits without scrolling, and where the picture page's controls
  // need it.
  // The list and the pages side by side need the widest of the two.
  const int pagesWidth =
      std::max(MemoBuffer->sizeHint().width(), Notebook1->minimumSizeHint().width());
  const QSize size(std::max(739, listWidth + pagesWidth), 592);
  resize(size);

  // The list starts as wide as its columns (its size hint); the user may
  // move the border.
  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(ListView1);
  Splitter1->addWidget(Notebook1);
  Splitter1->setStretchFactor(1, 1);
  // Sized before it is shown: the pages ask for more than the window's
  // width, and the splitter would take it from the list.
  Splitter1->resize(size);
  Splitter1->setSizes({listWidth, size.width() - listWidth});

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);

  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(0);
  form->addWidget(Panel1);
  form->addWidget(Splitter1, 1);
  form->addWidget(StatusBar1);
}

void TFormQuorvin::CreateListView()
{
  ListView1 = new TTagListView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListItems = new TTagListModel(this);
  ListItems->setObjectName(QStringLiteral("ListItems"));
  ListView1->setModel(ListItems);
  ListView1->setRootIsDecorated(false);
  ListView1->setItemsExpandable(false);
  // Needed for large movies: the view then never measures rows one by one.
  ListView1->setUniformRowHeights(true);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

  QHeaderView* header = ListView1->header();
  header->setSectionsMovable(false);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  header->setStretchLastSection(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The number columns hold seven digits uncut, in whatever font; the
  // margins are those the style leaves on either side of a cell's text.
  const int margins =
      2 * (ListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView1) + 1);
  // A pixel more than the digits' rounded width: text a fraction wider than
  // its room is cut.
  const int numberWidth =
      ListView1->fontMetrics().horizontalAdvance(QLatin1String(WidestNumber)) + margins + 1;
  for (int column = 0; column < TTagListModel::ColumnCount; ++column)
    header->resizeSection(column, column == TTagListModel::ColTagName
                                      ? ColumnWidths[column]
                                      : std::max(ColumnWidths[column], numberWidth));

  // The selected row stays highlighted when the list loses the focus, as the
  // style draws selections out of focus, so that the tag shown is in sight.
}

// Two pages without tabs: the tag as text, and the picture of a bitmap tag.
void TFormQuorvin::CreateNotebook()
{
  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName(QStringLiteral("Notebook1"));

  BufferPg = new TTextPage;
  MemoBuffer = &BufferPg->Memo();

  BitmapsPg = new TPicturePage;

  Notebook1->addWidget(BufferPg);
  Notebook1->addWidget(BitmapsPg);
  Notebook1->setCurrentWidget(BitmapsPg);
}

// Each dialog is made when first used and then kept, so that it offers the
// file chosen in it last.
TFileDialog& TFormQuorvin::OpenSWFDialog()
{
  if (!DlgOpenSWF)
    DlgOpenSWF = NewFileDialog("DlgOpenSWF", QFileDialog::AcceptOpen, MovieFilter(),
                               QStringLiteral("SWF"), this);
  return *DlgOpenSWF;
}

TFileDialog& TFormQuorvin::SaveSWFDialog()
{
  if (!DlgSaveSWF) {
    DlgSaveSWF = NewFileDialog("DlgSaveSWF", QFileDialog::AcceptSave, MovieFilter(),
                               QStringLiteral("SWF"), this);
    CStorage = AddStorageChoice(*DlgSaveSWF);
  }
  return *DlgSaveSWF;
}

TFileDialog& TFormQuorvin::OpenBMPDialog()
{
  if (!DlgOpenBMP) {
    DlgOpenBMP = NewFileDialog("DlgOpenBMP", QFileDialog::AcceptOpen, PictureFilter(), QString(),
                               this);
    AddPicturePreview(*DlgOpenBMP);
  }
  return *DlgOpenBMP;
}

// Every handler runs through RunHandler, so that its failures reach the
// error box and never Qt's event loop.
void TFormQuorvin::ConnectHandlers()
{
  connect(Panel1, &THeaderPanel::OpenSWFClicked, this,
          [this] { RunHandler([this] { BOpenSWFClick(); }); });
  connect(Panel1, &THeaderPanel::SaveSWFClicked, this,
          [this] { RunHandler([this] { BSaveSWFClick(); }); });
  connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this,
          [this] { RunHandler([this] { SaveToMovieFile(); }); });
  connect(BitmapsPg, &TPicturePage::ExportClicked, this,
          [this] { RunHandler([this] { BExportClick(); }); });
  connect(BitmapsPg, &TPicturePage::ExportAllClicked, this,
          [this] { RunHandler([this] { BExportAllClick(); }); });
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this), &QShortcut::activated, this,
          [this] { RunHandler([this] { BExportClick(); }); });
  connect(BitmapsPg, &TPicturePage::EditClicked, this,
          [this] { RunHandler([this] { BEditClick(); }); });
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this), &QShortcut::activated, this,
          [this] { RunHandler([this] { BEditClick(); }); });
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), this),
          &QShortcut::activated, this, [this] { RunHandler([this] { BExportAllClick(); }); });
  connect(ListView1->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { RunHandler([this, column] { ListView1ColumnClick(column); }); });
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TFormQuorvin::ListView1SelectionChanged);
  connect(BitmapsPg, &TPicturePage::ShowHexClicked, this,
          [this] { RunHandler([this] { BShowHexClick(); }); });
  connect(BitmapsPg, &TPicturePage::OpenBMPClicked, this,
          [this] { RunHandler([this] { BOpenBMPClick(); }); });
  connect(BufferPg, &TTextPage::ShowPictureClicked, this,
          [this] { RunHandler([this] { BShowPictureClick(); }); });
  ConnectPageKeys();
}

// The pages' buttons have the window's keys, so that they work wherever the
// focus is, on either page.
void TFormQuorvin::ConnectPageKeys()
{
  const std::pair<QKeySequence, void (TFormQuorvin::*)()> keys[] = {
      {OpenBMPKey(), &TFormQuorvin::BOpenBMPClick},
      {ShowHexKey(), &TFormQuorvin::BShowHexClick},
      {ShowPictureKey(), &TFormQuorvin::BShowPictureClick},
  };
  for (const auto& key : keys) {
    const auto handler = key.second;
    connect(new QShortcut(key.first, this), &QShortcut::activated, this,
            [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); });
  }
}

// The row that loses the selection is shown before the one that gains it, so
// that the view ends on the row selected now. Each runs as a handler of its
// own: a picture that cannot be drawn does not keep the next row from showing.
void TFormQuorvin::ListView1SelectionChanged(const QItemSelection& selected,
                                             const QItemSelection& deselected)
{
  if (FEditWatch && ListItems->Position(SelectedRow()) != FEditPosition)
    StopEditing();
  for (const auto* rows : {&deselected, &selected}) {
    const bool isSelected = rows == &selected;
    for (const QItemSelectionRange& range : *rows)
      for (int row = range.top(); row <= range.bottom(); ++row)
        RunHandler([this, row, isSelected] { ListView1SelectItem(row, isSelected); });
  }
}

// --- Event handlers ----------------------------------------------------------

void TFormQuorvin::FormCreate()
{
  Parser = std::make_unique<TSWFParser>();
  Notebook1->setCurrentIndex(BufferPage);
  BufferPg->ShowStartHint(true);
  ListItems->sort(TTagListModel::ColIndex);
  // There is nothing to save before a movie was opened.
  Panel1->SetSaveEnabled(false);
}

void TFormQuorvin::FormDestroy()
{
  StopEditing();
  Parser.reset();
}

void TFormQuorvin::BOpenSWFClick()
{
  if (RefusedWhileBusy(tr("Opening a movie")) || !MayDropChanges())
    return;
  if (const auto fileName = OpenSWFDialog().Execute())
    OpenSWFFile(*fileName);
}

void TFormQuorvin::BSaveSWFClick()
{
  if (!FMovieFile.isEmpty() && !RefusedWhileBusy(tr("Saving")))
    SaveSWFFile();
}

// A second click on the column sorted by turns the order around; the
// header's arrow shows column and order once the user has chosen one.
void TFormQuorvin::ListView1ColumnClick(int Column)
{
  // The header turns its arrow itself before it tells of the click; the
  // window's order is what counts.
  const bool again = Column == FSortColumn && FSortOrder == Qt::AscendingOrder;
  FSortColumn = Column;
  FSortOrder = again ? Qt::DescendingOrder : Qt::AscendingOrder;
  ListItems->sort(FSortColumn, FSortOrder);
  QHeaderView* header = ListView1->header();
  header->setSortIndicator(FSortColumn, FSortOrder);
  header->setSortIndicatorShown(true);
}

int TFormQuorvin::ListView1Compare(const TSWfTag& T1, const TSWfTag& T2) const
{
  return ListItems->Compare(T1, T2);
}

// Selected or not, the row's tag is shown: leaving a row shows it once more,
// which brings a picture back after "Show Hex".
void TFormQuorvin::ListView1SelectItem(int Item, bool Selected)
{
  const int32_t position = ListItems->Position(Item);
  if (!Parser || position < 0)
    return;
  ShowTagStatus(Selected ? position : -1);
  if (const auto bitmapTag = BitmapTagAt(std::as_const(*Parser), static_cast<size_t>(position))) {
    Notebook1->setCurrentIndex(BitmapsPage);
    ShowBitmap(*bitmapTag);
  } else {
    Notebook1->setCurrentIndex(BufferPage);
    BufferPg->OfferPicture(false);
    ShowHexBuffer(Parser->Tags()[static_cast<size_t>(position)]);
  }
}

void TFormQuorvin::BShowHexClick()
{
  const int row = SelectedRow();
  if (row < 0 || RefusedWhileBusy(tr("Showing the hex dump")))
    return;
  const auto position = static_cast<size_t>(ListItems->Position(row));
  Notebook1->setCurrentIndex(BufferPage);
  BufferPg->OfferPicture(BitmapTagAt(std::as_const(*Parser), position) != nullptr);
  ShowHexBuffer(Parser->Tags()[position]);
}

// Back from the hex page to the picture; the row stays selected, so that
// "Open BMP" goes on working on it.
void TFormQuorvin::BShowPictureClick()
{
  const int row = SelectedRow();
  if (row < 0 || RefusedWhileBusy(tr("Showing the picture")))
    return;
  const auto bitmapTag =
      BitmapTagAt(std::as_const(*Parser), static_cast<size_t>(ListItems->Position(row)));
  if (!bitmapTag)
    return;
  Notebook1->setCurrentIndex(BitmapsPage);
  ShowBitmap(*bitmapTag);
}

// The size column is rewritten for every selected row, whatever happens to
// the picture, except when reading or encoding it failed. A new picture is
// shown at once.
void TFormQuorvin::BOpenBMPClick()
{
  const int row = SelectedRow();
  if (row < 0 || RefusedWhileBusy(tr("Replacing a picture")))
    return;
  const auto position = static_cast<size_t>(ListItems->Position(row));
  const auto bitmapTag = BitmapTagAt(*Parser, position);
  const std::optional<QString> fileName =
      bitmapTag ? OpenBMPDialog().Execute() : std::optional<QString>();
  const bool replaced = fileName && ReplacePicture(*bitmapTag, *fileName);
  ListItems->RefreshBufferSize(row, static_cast<uint32_t>(Parser->Tags()[position].BodyLength()));
  if (replaced)
    ShowReplaced(row, *bitmapTag,
                 tr("The picture was replaced from %1.").arg(QFileInfo(*fileName).fileName()));
}

void TFormQuorvin::ShowReplaced(int Row, const TSWFAbstractBitmapTag& Tag, const QString& Line)
{
  ListItems->RefreshBufferSize(Row, static_cast<uint32_t>(Tag.Tag().BodyLength()));
  Notebook1->setCurrentIndex(BitmapsPage);
  ShowBitmap(Tag);
  BitmapsPg->ShowNote((QStringList(Line) + FReplaceNotes).join('\n'));
}

// Reading the file and encoding the picture run off the window's thread,
// which has the page's choices read before and the notes made after.
bool TFormQuorvin::ReplacePicture(TSWFAbstractBitmapTag& Tag, const QString& FileName,
                                  bool FromEditor)
{
  BitmapsPg->HideNote();
  const std::string name = FileNameOf(FileName);
  const auto index = static_cast<size_t>(Tag.Tag().Index);
  const std::optional<TPictureHeader> before = PictureHeaderOrNone(Tag.Tag(), *Parser);
  const TReplaceOptions options = BitmapsPg->Options();
  const bool keepJPEG = BitmapsPg->KeepJPEG() && IsJPEGFile(name) && StoresJPEGData(Tag.Tag());
  std::string unreadable;
  std::vector<TReplacementNote> notes;
  const bool replaced = RunBusy(
      tr("Replacing the picture from %1\u2026").arg(QFileInfo(FileName).fileName()),
      [&](TBusyIndicator&) {
        if (keepJPEG) {
          const std::vector<uint8_t> jpeg = ReadFileBytes(name);
          if (const std::optional<TReplacementNote> note = StoredJPEGNote(Tag.Tag(), jpeg, options.KeepAlpha))
            notes.push_back(*note);
          StoreJPEG(*Parser, index, jpeg, name, options.KeepAlpha);
          return true;
        }
        std::optional<TAlphaBitmap> picture;
        try {
          picture = ReadNewPicture(name, FromEditor ? TNoPicture::Explained : TNoPicture::Quiet);
        } catch (const std::exception& error) {
          if (!FromEditor)
            throw;
          unreadable = ErrorBoxText(error);
        }
        if (!picture)
          return false;
        notes = ReplacementNotes(*Parser, index, *picture, options);
        Tag.Replace(*picture, options);
        return true;
      });
  if (!replaced) {
    BitmapsPg->ShowNote(
        FromEditor
            ? tr("The editor's save of %1 cannot be read as a whole picture; the tag is "
                 "unchanged until the next save.\n%2")
                  .arg(QFileInfo(FileName).fileName(), QString::fromStdString(unreadable))
            : tr("No picture could be read from %1; the tag is unchanged.")
                  .arg(QFileInfo(FileName).fileName()));
    return false;
  }
  QStringList lost;
  for (const TReplacementNote note : notes)
    lost << ReplacementNoteText(note, *Parser);
  const std::optional<TPictureHeader> after = PictureHeaderOrNone(Tag.Tag(), *Parser);
  if (before && after && (before->Width != after->Width || before->Height != after->Height))
    lost << tr("The new picture is %1 x %2 pixels, the old one was %3 x %4: the movie's shapes "
               "were drawn for the old size.")
                .arg(after->Width)
                .arg(after->Height)
                .arg(before->Width)
                .arg(before->Height);
  FReplaceNotes = lost;
  SetModified(true);
  OfferToKeepSize(this, *Parser, index,
                  before ? std::optional<QSize>(QSize(before->Width, before->Height)) : std::nullopt);
  return true;
}

// --- Exporting pictures ------------------------------------------------------

namespace {

// As the command-line tool names them: "tag0012-char0005.png" sorts by
// position and says which character it is.
QString ExportName(const TSWfTag& Tag, const TSWFParser& Movie, const QString& Extension)
{
  return QString::asprintf("tag%04d-char%04u.", Tag.Index,
                           unsigned{ReadPictureHeader(Tag, Movie).CharacterID}) +
         Extension;
}

} // namespace

TFileDialog& TFormQuorvin::ExportPictureDialog()
{
  if (!DlgExportPicture)
    DlgExportPicture = NewFileDialog(
        "DlgExportPicture", QFileDialog::AcceptSave,
        {QStringLiteral("PNG Image File (*.png)"), QStringLiteral("Bitmap Image File (*.bmp)")},
        QStringLiteral("png"), this);
  return *DlgExportPicture;
}

TFileDialog& TFormQuorvin::ExportFolderDialog()
{
  if (!DlgExportFolder) {
    DlgExportFolder = NewFileDialog("DlgExportFolder", QFileDialog::AcceptOpen, {}, QString(), this);
    DlgExportFolder->setFileMode(QFileDialog::Directory);
    DlgExportFolder->setOption(QFileDialog::ShowDirsOnly);
  }
  return *DlgExportFolder;
}

// The picture with straight alpha in a PNG file, over black in a BMP file,
// as the command-line tool exports it; the dialog offers the tool's name
// beside the movie.
void TFormQuorvin::BExportClick()
{
  const int row = SelectedRow();
  const auto position = row < 0 ? -1 : ListItems->Position(row);
  if (position < 0 || RefusedWhileBusy(tr("Exporting")) ||
      !PictureTagKindOf(Parser->Tags()[static_cast<size_t>(position)]))
    return;
  const TSWfTag& tag = Parser->Tags()[static_cast<size_t>(position)];
  TFileDialog& dialog = ExportPictureDialog();
  dialog.Offer(QFileInfo(FMovieFile).dir().filePath(ExportName(tag, *Parser, QStringLiteral("png"))));
  const std::optional<QString> fileName = dialog.Execute();
  if (!fileName)
    return;
  const std::string name = FileNameOf(*fileName);
  if (!PictureFileFormatOf(name))
    throw ESWFError(Format("A picture is exported as a .png or .bmp file, not as %s", name.c_str()));
  SavePictureToFile(DrawPicture(tag, *Parser), name);
  BitmapsPg->ShowNote(tr("The picture was exported to %1.").arg(*fileName));
}

// Every picture tag into the folder, as "quorvin-cli export --all" names
// them; a picture that cannot be drawn is named in the error box at the end
// and the others are written.
void TFormQuorvin::BExportAllClick()
{
  if (FMovieFile.isEmpty() || RefusedWhileBusy(tr("Exporting")))
    return;
  std::vector<size_t> pictures;
  for (const TSWfTag& tag : Parser->Tags())
    if (PictureTagKindOf(tag))
      pictures.push_back(static_cast<size_t>(tag.Index));
  TFileDialog& dialog = ExportFolderDialog();
  if (dialog.FileName().isEmpty())
    dialog.Offer(QFileInfo(FMovieFile).absolutePath());
  const std::optional<QString> folder = dialog.Execute();
  if (!folder)
    return;
  QStringList failures;
  const int written = RunBusy(tr("Exporting pictures\u2026"), [&](TBusyIndicator& busy) {
    int count = 0;
    for (const size_t index : pictures) {
      if (busy.Canceled())
        break;
      const TSWfTag& tag = Parser->Tags()[index];
      try {
        const QString name =
            QDir(*folder).filePath(ExportName(tag, *Parser, QStringLiteral("png")));
        SavePictureToFile(DrawPicture(tag, *Parser), FileNameOf(name), TCommitMode::Atomic);
        ++count;
      } catch (const std::exception& error) {
        failures << QString::fromStdString(ErrorBoxText(error));
      }
      busy.Advance();
    }
    return count;
  }, static_cast<int>(pictures.size()));
  BitmapsPg->ShowNote(tr("%1 of %2 pictures were exported to %3.")
                          .arg(written)
                          .arg(pictures.size())
                          .arg(*folder));
  if (!failures.isEmpty())
    ShowErrorMessage(failures.join('\n').toStdString());
}

// The status line tells of the tag selected, and of nothing when no row is.
void TFormQuorvin::ShowTagStatus(int32_t Position)
{
  if (Position < 0)
    StatusBar1->clearMessage();
  else
    StatusBar1->showMessage(TagStatusText(*Parser, static_cast<size_t>(Position)));
}

// --- Long work ---------------------------------------------------------------

template <class TWork>
std::invoke_result_t<TWork&, TBusyIndicator&> TFormQuorvin::RunBusy(const QString& Text,
                                                                     TWork Work, int Steps)
{
  // Every handler that leads here refuses to start while work runs.
  Q_ASSERT(!FBusy);
  FBusy = std::make_unique<TBusyIndicator>(*this, Text);
  TBusyIndicator& busy = *FBusy;
  if (Steps > 0)
    busy.SetSteps(Steps);
  struct TDone {
    std::unique_ptr<TBusyIndicator>& Busy;
    ~TDone() { Busy.reset(); }
  } done{FBusy};
  return TBackgroundWork::Run([&busy, &Work] { return Work(busy); });
}

bool TFormQuorvin::RefusedWhileBusy(const QString& Action)
{
  if (!FBusy)
    return false;
  FBusy->Refuse(tr("%1 has to wait until this is done.").arg(Action));
  return true;
}

QString TFormQuorvin::BusyText() const
{
  return FBusy ? FBusy->Text() : QString();
}

// --- Editing a picture elsewhere --------------------------------------------

void TFormQuorvin::BEditClick()
{
  const int row = SelectedRow();
  const auto position = row < 0 ? -1 : ListItems->Position(row);
  if (position < 0 || RefusedWhileBusy(tr("Editing a picture")) ||
      !PictureTagKindOf(Parser->Tags()[static_cast<size_t>(position)]))
    return;
  const TSWfTag& tag = Parser->Tags()[static_cast<size_t>(position)];
  StopEditing();
  auto watch = std::make_unique<TPictureEditWatch>(ExportName(tag, *Parser, QStringLiteral("png")));
  const std::string file = FileNameOf(watch->FilePath());
  RunBusy(tr("Handing the picture to the editor\u2026"),
          [&](TBusyIndicator&) { SavePictureToFile(DrawPicture(tag, *Parser), file); });
  watch->Open();
  FEditWatch = std::move(watch);
  FEditPosition = position;
  // Queued: the handler may ask a question, and the watch must not be inside
  // its own signal while it could end.
  connect(FEditWatch.get(), &TPictureEditWatch::Saved, this,
          [this] { RunHandler([this] { EditedPictureSaved(); }); }, Qt::QueuedConnection);
  BitmapsPg->ShowNote(tr("%1 is open in the picture editor; each save there is put back here.")
                          .arg(QFileInfo(FEditWatch->FilePath()).fileName()));
}

// A save that comes while other work runs is taken once that is done.
void TFormQuorvin::EditedPictureSaved()
{
  if (!FEditWatch)
    return;
  if (FBusy) {
    FEditWatch->RetryLater();
    return;
  }
  const int row = SelectedRow();
  const auto bitmapTag = BitmapTagAt(*Parser, static_cast<size_t>(FEditPosition));
  if (!bitmapTag || ListItems->Position(row) != FEditPosition)
    return;
  const QString fileName = QFileInfo(FEditWatch->FilePath()).fileName();
  if (ReplacePicture(*bitmapTag, FEditWatch->FilePath(), true))
    ShowReplaced(row, *bitmapTag, tr("The picture was put back from the editor's %1.").arg(fileName));
}

// The editor may go on; its later saves go nowhere, and the folder is gone.
void TFormQuorvin::StopEditing()
{
  FEditWatch.reset();
  FEditPosition = -1;
}

int TFormQuorvin::SelectedRow() const
{
  const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

// --- Showing a tag -----------------------------------------------------------

// The memo changes only once the description is known: a tag that cannot be
// described leaves the text that was there. The text holds on to the body,
// which may be replaced, or its movie closed, while it is shown.
void TFormQuorvin::ShowHexBuffer(const TSWfTag& Tag)
{
  TTagText text(GetDescription(Tag), Tag.Data(), Parser->BodyOwner(static_cast<size_t>(Tag.Index)));
  MemoBuffer->SetText(std::move(text));
}

void TFormQuorvin::ShowBitmap(const TSWFAbstractBitmapTag& Tag)
{
  try {
    BitmapsPg->ShowPicture(Tag.DrawAlphaPicture());
    BitmapsPg->ShowUsers(UsedByText(*Parser, static_cast<size_t>(Tag.Tag().Index)));
  } catch (const std::exception& error) {
    BitmapsPg->ShowFailure(tr("The picture of %1 cannot be shown: %2")
                               .arg(QString::fromStdString(Tag.Tag().Where()),
                                    QString::fromStdString(ErrorBoxText(error))));
    throw;
  }
}

// --- Opening a movie ---------------------------------------------------------

// The movie is loaded aside: a file that fails to load leaves everything as
// it was, the movie, its views and the file name shown. Nothing shown of the
// old movie stays, in whatever order the views are emptied.
void TFormQuorvin::OpenSWFFile(const QString& FileName)
{
  if (RefusedWhileBusy(tr("Opening a movie")))
    return;
  const std::string name = FileNameOf(FileName);
  TSWFParser movie =
      RunBusy(tr("Loading %1\u2026").arg(QFileInfo(FileName).fileName()), [&](TBusyIndicator&) {
        TSWFParser loaded;
        loaded.LoadFromFile(name, TSWFLoadMode::AnyCompression);
        return loaded;
      });

  StopEditing();
  *Parser = std::move(movie);
  FCompression = Parser->Compression();
  MemoBuffer->clear();
  BufferPg->ShowStartHint(false);
  ShowTagStatus(-1);
  BitmapsPg->ClearPicture();
  FMovieFile = FileName;
  SetModified(false);
  Panel1->ShowFileName(FileName);
  Panel1->ShowHeader(*Parser);
  Panel1->ShowStorage(FCompression);
  Panel1->SetSaveEnabled(true);
  ListItems->Fill(Parser->Tags());
}

void TFormQuorvin::OpenMovieFromOutside(const QString& FileName)
{
  RunHandler([this, FileName] {
    if (!RefusedWhileBusy(tr("Opening a movie")) && MayDropChanges())
      OpenSWFFile(QFileInfo(FileName).absoluteFilePath());
  });
}

// --- Saving and unsaved changes ----------------------------------------------

// The dialog offers the file that holds the work and its storage.
bool TFormQuorvin::SaveSWFFile()
{
  if (!MaySaveDespiteLosses(Parser->SaveLosses(), this))
    return false;
  TFileDialog& dialog = SaveSWFDialog();
  dialog.Offer(FMovieFile);
  ChooseStorage(*CStorage, FCompression);
  const auto fileName = dialog.Execute();
  if (!fileName)
    return false;
  SaveMovie(*fileName, ChosenStorage(*CStorage));
  return true;
}

void TFormQuorvin::SaveToMovieFile()
{
  if (!FMovieFile.isEmpty() && !RefusedWhileBusy(tr("Saving")) && MaySaveDespiteLosses(Parser->SaveLosses(), this))
    SaveMovie(FMovieFile, FCompression);
}

// From now on the saved file holds the work: the title, the file name, the
// question about unsaved changes and Ctrl+S go by it, and a later save over
// it is refused when another program changed it in between.
void TFormQuorvin::SaveMovie(const QString& FileName, TSWFCompression Compression)
{
  const std::string name = FileNameOf(FileName);
  SaveMovieToFile(*Parser, name, Compression);
  if (!Parser->SourceFile() || !SamePlace(Parser->SourceFile()->Path, name))
    Parser->SetSourceFile(CurrentIdentity(name));
  FMovieFile = FileName;
  FCompression = Compression;
  Panel1->ShowFileName(FMovieFile);
  Panel1->ShowStorage(FCompression);
  SetModified(false);
}

bool TFormQuorvin::MayDropChanges()
{
  if (!FModified)
    return true;
  QMessageBox question(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                       tr("Save changes to %1?").arg(QFileInfo(FMovieFile).fileName()),
                       QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  question.setDefaultButton(QMessageBox::Save);
  switch (question.exec()) {
  case QMessageBox::Save:
    return SaveSWFFile();
  case QMessageBox::Discard:
    return true;
  default:
    return false;
  }
}

void TFormQuorvin::SetModified(bool modified)
{
  FModified = modified;
  ShowTitle();
}

// "movie.swf* - Quorvin" while a change is unsaved.
void TFormQuorvin::ShowTitle()
{
  if (FMovieFile.isEmpty())
    return;
  setWindowTitle(QStringLiteral("%1%2 - Quorvin")
                     .arg(QFileInfo(FMovieFile).fileName(),
                          FModified ? QStringLiteral("*") : QString()));
}

void TFormQuorvin::closeEvent(QCloseEvent* event)
{
  if (RefusedWhileBusy(tr("Closing the window"))) {
    event->ignore();
    return;
  }
  bool mayClose = false;
  RunHandler([this, &mayClose] { mayClose = MayDropChanges(); });
  event->setAccepted(mayClose);
}

// --- Drops -------------------------------------------------------------------

void TFormQuorvin::dragEnterEvent(QDragEnterEvent* event)
{
  if (DroppedFile(*event->mimeData()))
    event->acceptProposedAction();
}

// Opened once the drop has ended, so that the question about unsaved
// changes does not keep the program the file came from waiting.
void TFormQuorvin::dropEvent(QDropEvent* event)
{
  const std::optional<QString> fileName = DroppedFile(*event->mimeData());
  if (!fileName)
    return;
  event->acceptProposedAction();
  QTimer::singleShot(0, this, [this, fileName] { OpenMovieFromOutside(*fileName); });
}
