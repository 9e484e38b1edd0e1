#include "fQuorvin.h"

#include "BitmapImage.h"
#include "ErrorBox.h"
#include "FileDialog.h"
#include "Glyphs.h"
#include "PicturePreview.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFParser.h"
#include "TagListModel.h"
#include "TagTextView.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int BufferPage = 0;
constexpr int BitmapsPage = 1;
constexpr int ListWidth = 297;
constexpr int ColumnWidths[] = {40, 150, 80};

QLabel* NewCaption(const QString& text, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QLabel* NewValue(const QString& text, QWidget* parent)
{
  auto* label = new QLabel(text, parent);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// A button that shows a glyph left of its caption and takes no keyboard
// focus, so that a click leaves the focus where the user had it.
QToolButton* NewSpeedButton(const QString& caption, const QIcon& glyph, QWidget* parent)
{
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setIcon(glyph);
  button->setIconSize(QSize(16, 16));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

TFileDialog* NewFileDialog(QFileDialog::AcceptMode mode, const QStringList& filters,
                           const QString& defaultSuffix, QWidget* parent)
{
  auto* dialog = new TFileDialog(parent);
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
  CreateControls();
  ConnectHandlers();
  FormCreate();
}

TFormQuorvin::~TFormQuorvin()
{
  FormDestroy();
}

// --- Building the window -----------------------------------------------------

void TFormQuorvin::CreateControls()
{
  setWindowTitle(QStringLiteral("Quorvin"));

  CreateDialogs();
  CreatePanel();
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

// The panel on top: the two file buttons, the file name and the header
// values in a framed box, each caption right-aligned against its value.
void TFormQuorvin::CreatePanel()
{
  Panel1 = new QFrame(this);
  Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  BOpenSWF = NewSpeedButton(QStringLiteral("Open SWF"), OpenGlyph(), Panel1);
  BSaveSWF = NewSpeedButton(QStringLiteral("Save SWF"), SaveGlyph(), Panel1);
  BOpenSWF->setShortcut(QKeySequence::Open);
  BSaveSWF->setShortcut(QKeySequence::Save);
  BOpenSWF->setToolTip(QStringLiteral("Open an SWF movie (%1)")
                           .arg(BOpenSWF->shortcut().toString(QKeySequence::NativeText)));
  BSaveSWF->setToolTip(QStringLiteral("Save the movie to an SWF file (%1)")
                           .arg(BSaveSWF->shortcut().toString(QKeySequence::NativeText)));
  const int buttonWidth =
      std::max({89, BOpenSWF->sizeHint().width(), BSaveSWF->sizeHint().width()});
  for (QToolButton* button : {BOpenSWF, BSaveSWF})
    button->setFixedSize(buttonWidth, std::max(25, button->sizeHint().height()));

  // Created before the labels, so that it lies behind them.
  Bevel1 = new QFrame(Panel1);
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  Label7 = NewCaption(QStringLiteral("filename:"), Panel1);
  LFileName = NewValue(QStringLiteral("..."), Panel1);
  // A long path must not widen the window; it is cut off and the tooltip
  // shows it whole.
  LFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Label1 = NewCaption(QStringLiteral("Width:"), Panel1);
  Label2 = NewCaption(QStringLiteral("Height:"), Panel1);
  Label3 = NewCaption(QStringLiteral("Version:"), Panel1);
  Label4 = NewCaption(QStringLiteral("FrameRate:"), Panel1);
  Label5 = NewCaption(QStringLiteral("FrameCount:"), Panel1);
  Label6 = NewCaption(QStringLiteral("TagCount:"), Panel1);
  LWidth = NewValue(QStringLiteral("0"), Panel1);
  LHeight = NewValue(QStringLiteral("0"), Panel1);
  LVersion = NewValue(QStringLiteral("0"), Panel1);
  LFrameRate = NewValue(QStringLiteral("0"), Panel1);
  LFrameCount = NewValue(QStringLiteral("0"), Panel1);
  LTagCount = NewValue(QStringLiteral("0"), Panel1);

  LLoadWarnings = new QLabel(Panel1);
  LLoadWarnings->setContentsMargins(8, 0, 0, 0);
  QPalette warningColours = LLoadWarnings->palette();
  warningColours.setColor(QPalette::WindowText, QColor(0x9A, 0x5B, 0x00));
  LLoadWarnings->setPalette(warningColours);
  LLoadWarnings->hide();

  // Columns: frame margin, captions, values, captions, values, frame margin,
  // free space. Rows: file name, frame margin, three rows of values, frame
  // margin.
  auto* header = new QGridLayout;
  header->setHorizontalSpacing(4);
  header->setVerticalSpacing(0);
  header->setColumnMinimumWidth(0, 2);
  header->setColumnMinimumWidth(5, 2);
  header->setRowMinimumHeight(1, 4);
  header->setRowMinimumHeight(5, 4);
  // Room for values of a few digits, so that the box keeps its size for
  // most movies.
  const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000"));
  header->setColumnMinimumWidth(2, valueWidth);
  header->setColumnMinimumWidth(4, valueWidth);
  header->setColumnStretch(6, 1);

  header->addWidget(Bevel1, 1, 0, 5, 6);
  header->addWidget(Label7, 0, 0, 1, 2);
  header->addWidget(LFileName, 0, 2, 1, 5);
  QLabel* const pairs[3][4] = {{Label1, LWidth, Label4, LFrameRate},
                               {Label2, LHeight, Label5, LFrameCount},
                               {Label3, LVersion, Label6, LTagCount}};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column)
      header->addWidget(pairs[row][column], row + 2, column + 1);
  header->addWidget(LLoadWarnings, 2, 6, 3, 1, Qt::AlignLeft | Qt::AlignVCenter);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(7);
  buttons->addStretch(1);
  buttons->addWidget(BOpenSWF);
  buttons->addWidget(BSaveSWF);
  buttons->addStretch(1);

  auto* panel = new QHBoxLayout(Panel1);
  panel->setContentsMargins(4, 3, 6, 5);
  panel->setSpacing(8);
  panel->addLayout(buttons);
  panel->addLayout(header, 1);
}

void TFormQuorvin::CreateListView()
{
  ListView1 = new QTreeView(this);
  ListItems = new TTagListModel(
      [this](const TSWfTag& T1, const TSWfTag& T2) { return ListView1Compare(T1, T2); }, this);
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

  BufferPg = new QWidget;
  BufferPg->setObjectName(QStringLiteral("BufferPg"));
  MemoBuffer = new TTagTextView(BufferPg);
  auto* bufferLayout = new QVBoxLayout(BufferPg);
  bufferLayout->setContentsMargins(0, 0, 0, 0);
  bufferLayout->addWidget(MemoBuffer);

  BitmapsPg = new QWidget;
  BitmapsPg->setObjectName(QStringLiteral("BitmapsPg"));
  Label8 = NewCaption(QStringLiteral("Width:"), BitmapsPg);
  LBMPWidth = NewValue(QStringLiteral("0"), BitmapsPg);
  Label10 = NewCaption(QStringLiteral("Height:"), BitmapsPg);
  LBMPHeight = NewValue(QStringLiteral("0"), BitmapsPg);
  BOpenBMP = NewSpeedButton(QStringLiteral("Open BMP"), OpenGlyph(), BitmapsPg);
  BShowHex = new QPushButton(QStringLiteral("Show Hex"), BitmapsPg);
  const int buttonWidth =
      std::max({97, BOpenBMP->sizeHint().width(), BShowHex->sizeHint().width()});
  BOpenBMP->setFixedWidth(buttonWidth);
  BShowHex->setFixedWidth(buttonWidth);

  LPictureNote = new QLabel(BitmapsPg);
  LPictureNote->setWordWrap(true);
  LPictureNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
  LPictureNote->hide();

  // The picture keeps its own size; what does not fit on the page can be
  // scrolled to.
  ImageArea = new QScrollArea(BitmapsPg);
  ImageArea->setFrameShape(QFrame::NoFrame);
  ImageArea->setWidgetResizable(false);
  ImageArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ImageArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Image1 = new QLabel;
  Image1->resize(0, 0);
  ImageArea->setWidget(Image1);

  auto* size = new QGridLayout;
  size->setHorizontalSpacing(4);
  size->setVerticalSpacing(2);
  // Room for sizes of five digits, so that the buttons stay in place.
  size->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QStringLiteral("000000")));
  size->addWidget(Label8, 0, 0);
  size->addWidget(LBMPWidth, 0, 1);
  size->addWidget(Label10, 1, 0);
  size->addWidget(LBMPHeight, 1, 1);
  // Room for the numbers before the buttons, given up when the page is narrow.
  size->addItem(new QSpacerItem(150, 0, QSizePolicy::Preferred, QSizePolicy::Minimum), 0, 2);
  size->addWidget(BOpenBMP, 0, 3);
  size->addWidget(BShowHex, 1, 3);
  size->setColumnStretch(4, 1);

  auto* bitmapsLayout = new QVBoxLayout(BitmapsPg);
  bitmapsLayout->setContentsMargins(12, 5, 0, 0);
  bitmapsLayout->setSpacing(6);
  bitmapsLayout->addLayout(size);
  bitmapsLayout->addWidget(LPictureNote);
  bitmapsLayout->addWidget(ImageArea, 1);

  Notebook1->addWidget(BufferPg);
  Notebook1->addWidget(BitmapsPg);
  Notebook1->setCurrentWidget(BitmapsPg);
}

void TFormQuorvin::CreateDialogs()
{
  const QStringList movieFilter = {QStringLiteral("Flash files (*.swf)")};
  DlgOpenSWF = NewFileDialog(QFileDialog::AcceptOpen, movieFilter, QStringLiteral("SWF"), this);
  DlgSaveSWF = NewFileDialog(QFileDialog::AcceptSave, movieFilter, QStringLiteral("SWF"), this);
  DlgOpenBMP = NewFileDialog(
      QFileDialog::AcceptOpen,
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
  connect(BOpenSWF, &QToolButton::clicked, this, [this] { RunHandler([this] { BOpenSWFClick(); }); });
  connect(BSaveSWF, &QToolButton::clicked, this, [this] { RunHandler([this] { BSaveSWFClick(); }); });
  connect(ListView1->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { RunHandler([this, column] { ListView1ColumnClick(column); }); });
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TFormQuorvin::ListView1SelectionChanged);
  connect(BShowHex, &QPushButton::clicked, this, [this] { RunHandler([this] { BShowHexClick(); }); });
  connect(BOpenBMP, &QToolButton::clicked, this, [this] { RunHandler([this] { BOpenBMPClick(); }); });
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
  SortColumn = 0;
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
  SortColumn = Column;
  ListItems->Sort();
}

int TFormQuorvin::ListView1Compare(const TSWfTag& T1, const TSWfTag& T2) const
{
  const auto order = [](auto a, auto b) { return a < b ? -1 : a > b ? 1 : 0; };
  switch (SortColumn) {
  case TTagListModel::ColIndex:
    return order(T1.Index, T2.Index);
  case TTagListModel::ColTagName:
    return CompareTagNames(T1.GetTagName(), T2.GetTagName());
  case TTagListModel::ColBufferSize:
    return order(static_cast<uint32_t>(T1.BodyLength()), static_cast<uint32_t>(T2.BodyLength()));
  }
  return 0;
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
      LPictureNote->hide();
      const std::unique_ptr<TBitmap> bitmap = LoadBitmapFromFile(FileNameOf(*fileName));
      if (bitmap) {
        // The memo may still show the old body; it must not outlive it.
        MemoBuffer->ReleaseBody(Tag->Data());
        bitmapTag->ReplaceFromBitmap(*bitmap);
        LPictureNote->setText(
            tr("The picture was replaced from %1. Select the row again to see it.")
                .arg(shownName));
      } else {
        LPictureNote->setText(
            tr("No picture could be read from %1; the tag is unchanged.").arg(shownName));
      }
      LPictureNote->show();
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
  const QImage image = ImageOf(bitmap);
  Image1->setPixmap(QPixmap::fromImage(image));
  Image1->resize(image.size());
  LBMPWidth->setText(QString::number(bitmap.Width()));
  LBMPHeight->setText(QString::number(bitmap.Height()));
  LPictureNote->hide();
}

// --- Opening a movie ---------------------------------------------------------

void TFormQuorvin::OpenSWFFile(const QString& FileName)
{
  ListItems->Clear();
  MemoBuffer->clear();
  Image1->clear();
  Image1->resize(0, 0);
  LFileName->setText(FileName);
  LFileName->setToolTip(FileName);
  LLoadWarnings->hide();
  LPictureNote->hide();

  Parser->LoadFromFile(FileNameOf(FileName));

  ShowHeader();
  ShowLoadWarnings();
  ListItems->Fill(Parser->Tags());
}

void TFormQuorvin::ShowHeader()
{
  LWidth->setText(QString::number(Parser->Width()));
  LHeight->setText(QString::number(Parser->Height()));
  LVersion->setText(QString::number(Parser->Version()));
  // The integer part of the 8.8 fixed-point rate; the fraction is dropped.
  LFrameRate->setText(QString::number(Parser->FrameRate >> 8));
  LFrameCount->setText(QString::number(Parser->FrameCount));
  LTagCount->setText(QString::number(Parser->Tags().size()));
}

void TFormQuorvin::ShowLoadWarnings()
{
  const auto& warnings = Parser->LoadWarnings();
  if (warnings.empty())
    return;
  QString details;
  for (const TSWFLoadWarning& warning : warnings) {
    if (!details.isEmpty())
      details += QLatin1Char('\n');
    details += QString::fromStdString(warning.Text);
  }
  LLoadWarnings->setText(warnings.size() == 1
                             ? QStringLiteral("\u26A0 1 problem in this file")
                             : QStringLiteral("\u26A0 %1 problems in this file")
                                   .arg(warnings.size()));
  LLoadWarnings->setToolTip(Qt::convertFromPlainText(details));
  LLoadWarnings->show();
}
