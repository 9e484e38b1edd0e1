#include "fQuorvin.h"

#include "ErrorBox.h"
#include "FileDialog.h"
#include "HeaderPanel.h"
#include "PicturePage.h"
#include "PicturePreview.h"
#include "TagListModel.h"
#include "TagTextView.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFParser.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int BufferPage = 0;
constexpr int BitmapsPage = 1;
constexpr int ListWidth = 297;
constexpr int ColumnWidths[] = {40, 150, 80};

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

} // namespace

TFormQuorvin::TFormQuorvin(QWidget* parent)
    : QWidget(parent)
{
  setObjectName(QStringLiteral("FormQuorvin"));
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

  CreateDialogs();
  Panel1 = new THeaderPanel(this);
  CreateListView();
  CreateNotebook();
  // Wider than the stored size where the fixed font needs it, so that a full
  // dump line fits without scrolling.
  resize(std::max(739, ListWidth + MemoBuffer->sizeHint().width()), 592);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(ListView1);
  body->addWidget(Notebook1, 1);

  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(0);
  form->addWidget(Panel1);
  form->addLayout(body, 1);
}

void TFormQuorvin::CreateListView()
{
  ListView1 = new QTreeView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListItems = new TTagListModel(this);
  ListItems->setObjectName(QStringLiteral("ListItems"));
  ListView1->setModel(ListItems);
  ListView1->setFixedWidth(ListWidth);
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
  for (int column = 0; column < TTagListModel::ColumnCount; ++column)
    header->resizeSection(column, ColumnWidths[column]);

  // The selected row is highlighted only while the list has the focus.
  QPalette palette = ListView1->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Inactive, QPalette::Base));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Inactive, QPalette::Text));
  ListView1->setPalette(palette);
}

// Two pages without tabs: the tag as text, and the picture of a bitmap tag.
void TFormQuorvin::CreateNotebook()
{
  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName(QStringLiteral("Notebook1"));

  BufferPg = new QWidget;
  BufferPg->setObjectName(QStringLiteral("BufferPg"));
  MemoBuffer = new TTagTextView(BufferPg);
  MemoBuffer->setObjectName(QStringLiteral("MemoBuffer"));
  auto* bufferLayout = new QVBoxLayout(BufferPg);
  bufferLayout->setContentsMargins(0, 0, 0, 0);
  bufferLayout->addWidget(MemoBuffer);

  BitmapsPg = new TPicturePage;

  Notebook1->addWidget(BufferPg);
  Notebook1->addWidget(BitmapsPg);
  Notebook1->setCurrentWidget(BitmapsPg);
}

void TFormQuorvin::CreateDialogs()
{
  const QStringList movieFilter = {QStringLiteral("Flash files (*.swf)")};
  DlgOpenSWF = NewFileDialog("DlgOpenSWF", QFileDialog::AcceptOpen, movieFilter,
                             QStringLiteral("SWF"), this);
  DlgSaveSWF = NewFileDialog("DlgSaveSWF", QFileDialog::AcceptSave, movieFilter,
                             QStringLiteral("SWF"), this);
  DlgOpenBMP = NewFileDialog(
      "DlgOpenBMP", QFileDialog::AcceptOpen,
      {QStringLiteral("All (*.gif *.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"),
       QStringLiteral("CompuServe GIF Image (*.gif)"), QStringLiteral("GIF Image (*.gif)"),
       QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("JPEG Image File (*.jpeg)"),
       QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Icons (*.ico)"),
       QStringLiteral("Enhanced Metafiles (*.emf)"), QStringLiteral("Metafiles (*.wmf)")},
      QString(), this);
  AddPicturePreview(*DlgOpenBMP);
}

// Every handler runs through RunHandler, so that its failures reach the
// error box and never Qt's event loop.
void TFormQuorvin::ConnectHandlers()
{
  connect(Panel1, &THeaderPanel::OpenSWFClicked, this,
          [this] { RunHandler([this] { BOpenSWFClick(); }); });
  connect(Panel1, &THeaderPanel::SaveSWFClicked, this,
          [this] { RunHandler([this] { BSaveSWFClick(); }); });
  connect(ListView1->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { RunHandler([this, column] { ListView1ColumnClick(column); }); });
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TFormQuorvin::ListView1SelectionChanged);
  connect(BitmapsPg, &TPicturePage::ShowHexClicked, this,
          [this] { RunHandler([this] { BShowHexClick(); }); });
  connect(BitmapsPg, &TPicturePage::OpenBMPClicked, this,
          [this] { RunHandler([this] { BOpenBMPClick(); }); });
}

// The row that loses the selection is shown before the one that gains it, so
// that the view ends on the row selected now. Each runs as a handler of its
// own: a picture that cannot be drawn does not keep the next row from showing.
void TFormQuorvin::ListView1SelectionChanged(const QItemSelection& selected,
                                             const QItemSelection& deselected)
{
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
  ListItems->sort(TTagListModel::ColIndex);
}

void TFormQuorvin::FormDestroy()
{
  // The rows and the memo refer to the parser's tags: they go first.
  ListItems->Clear();
  MemoBuffer->clear();
  Parser.reset();
}

void TFormQuorvin::BOpenSWFClick()
{
  if (const auto fileName = DlgOpenSWF->Execute())
    OpenSWFFile(*fileName);
}

void TFormQuorvin::BSaveSWFClick()
{
  if (const auto fileName = DlgSaveSWF->Execute())
    Parser->SaveToFile(FileNameOf(*fileName));
}

void TFormQuorvin::ListView1ColumnClick(int Column)
{
  ListItems->sort(Column);
}

int TFormQuorvin::ListView1Compare(const TSWfTag& T1, const TSWfTag& T2) const
{
  return ListItems->Compare(T1, T2);
}

// Selected or not, the row's tag is shown: leaving a row shows it once more,
// which brings a picture back after "Show Hex".
void TFormQuorvin::ListView1SelectItem(int Item, bool /*Selected*/)
{
  if (!Parser)
    return;
  TSWfTag* Tag = ListItems->Tag(Item);
  if (!Tag)
    return;
  if (auto* bitmapTag = dynamic_cast<TSWFAbstractBitmapTag*>(Tag)) {
    Notebook1->setCurrentIndex(BitmapsPage);
    ShowBitmap(*bitmapTag);
  } else {
    Notebook1->setCurrentIndex(BufferPage);
    ShowHexBuffer(*Tag);
  }
}

void TFormQuorvin::BShowHexClick()
{
  const int row = SelectedRow();
  if (row < 0)
    return;
  Notebook1->setCurrentIndex(BufferPage);
  ShowHexBuffer(*ListItems->Tag(row));
}

// The size column is rewritten for every selected row, whatever happens to
// the picture, except when reading or encoding it failed.
void TFormQuorvin::BOpenBMPClick()
{
  const int row = SelectedRow();
  if (row < 0)
    return;
  TSWfTag* Tag = ListItems->Tag(row);
  if (auto* bitmapTag = dynamic_cast<TSWFAbstractBitmapTag*>(Tag)) {
    if (const auto fileName = DlgOpenBMP->Execute()) {
      const QString shownName = QFileInfo(*fileName).fileName();
      BitmapsPg->HideNote();
      const std::unique_ptr<TBitmap> bitmap = LoadBitmapFromFile(FileNameOf(*fileName));
      if (bitmap) {
        // The memo may still show the old body; it must not outlive it.
        MemoBuffer->ReleaseBody(Tag->Data());
        bitmapTag->ReplaceFromBitmap(*bitmap);
        BitmapsPg->ShowNote(
            tr("The picture was replaced from %1. Select the row again to see it.")
                .arg(shownName));
      } else {
        BitmapsPg->ShowNote(
            tr("No picture could be read from %1; the tag is unchanged.").arg(shownName));
      }
    }
  }
  ListItems->RefreshBufferSize(row);
}

int TFormQuorvin::SelectedRow() const
{
  const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

// --- Showing a tag -----------------------------------------------------------

// The memo changes only once the description is known: a tag that cannot be
// described leaves the text that was there.
void TFormQuorvin::ShowHexBuffer(TSWfTag& Tag)
{
  TTagText text(Tag.GetDescription(), Tag.Data());
  MemoBuffer->SetText(std::move(text));
}

// Drawn into a bitmap of its own, so that a picture that cannot be drawn
// leaves the page as it was.
void TFormQuorvin::ShowBitmap(TSWFAbstractBitmapTag& Tag)
{
  TBitmap bitmap;
  Tag.DrawToBitmap(bitmap);
  BitmapsPg->ShowPicture(bitmap);
}

// --- Opening a movie ---------------------------------------------------------

void TFormQuorvin::OpenSWFFile(const QString& FileName)
{
  ListItems->Clear();
  MemoBuffer->clear();
  BitmapsPg->ClearPicture();
  Panel1->ShowFileName(FileName);
  Panel1->HideLoadWarnings();

  Parser->LoadFromFile(FileNameOf(FileName));

  Panel1->ShowHeader(*Parser);
  ListItems->Fill(Parser->Tags());
}
