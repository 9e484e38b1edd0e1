#include "HeaderPanel.h"

#include "Controls.h"
#include "Glyphs.h"
#include "MovieStorage.h"
#include "movie/SWFParser.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

THeaderPanel::THeaderPanel(QWidget* parent) : QFrame(parent)
{
  setObjectName(QStringLiteral("Panel1"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  CreateControls();
  ArrangeControls();
  connect(BOpenSWF, &QToolButton::clicked, this, &THeaderPanel::OpenSWFClicked);
  connect(BSaveSWF, &QToolButton::clicked, this, &THeaderPanel::SaveSWFClicked);
}

void THeaderPanel::CreateControls()
{
  BOpenSWF = NewSpeedButton("BOpenSWF", QStringLiteral("Open SWF"), OpenGlyph(), this);
  BSaveSWF = NewSpeedButton("BSaveSWF", QStringLiteral("Save SWF"), SaveGlyph(), this);
  BOpenSWF->setShortcut(QKeySequence::Open);
  // Ctrl+S saves to the movie's own file without a dialog (the window's);
  // this button is "Save As".
  BSaveSWF->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  BOpenSWF->setToolTip(QStringLiteral("Open an SWF movie (%1)")
                           .arg(BOpenSWF->shortcut().toString(QKeySequence::NativeText)));
  BSaveSWF->setToolTip(QStringLiteral("Save the movie to an SWF file (%1)")
                           .arg(BSaveSWF->shortcut().toString(QKeySequence::NativeText)));
  const int buttonWidth =
      std::max({89, BOpenSWF->sizeHint().width(), BSaveSWF->sizeHint().width()});
  for (QToolButton* button : {BOpenSWF, BSaveSWF})
    button->setFixedSize(buttonWidth, std::max(25, button->sizeHint().height()));

  // Created before the labels, so that it lies behind them.
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);

  Label7 = NewCaption("Label7", QStringLiteral("filename:"), this);
  LFileName = NewValue("LFileName", QStringLiteral("..."), this);
  // A long path must not widen the window; it is cut off and the tooltip
  // shows it whole.
  LFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Label1 = NewCaption("Label1", QStringLiteral("Width:"), this);
  Label2 = NewCaption("Label2", QStringLiteral("Height:"), this);
  Label3 = NewCaption("Label3", QStringLiteral("Version:"), this);
  Label4 = NewCaption("Label4", QStringLiteral("FrameRate:"), this);
  Label5 = NewCaption("Label5", QStringLiteral("FrameCount:"), this);
  Label6 = NewCaption("Label6", QStringLiteral("TagCount:"), this);
  LWidth = NewValue("LWidth", QStringLiteral("0"), this);
  LHeight = NewValue("LHeight", QStringLiteral("0"), this);
  LVersion = NewValue("LVersion", QStringLiteral("0"), this);
  LFrameRate = NewValue("LFrameRate", QStringLiteral("0"), this);
  LFrameCount = NewValue("LFrameCount", QStringLiteral("0"), this);
  LTagCount = NewValue("LTagCount", QStringLiteral("0"), this);
  LabelStorage = NewCaption("LabelStorage", QStringLiteral("Storage:"), this);
  LStorage = NewValue("LStorage", QString(), this);

  LLoadWarnings = new QLabel(this);
  LLoadWarnings->setObjectName(QStringLiteral("LLoadWarnings"));
  LLoadWarnings->setContentsMargins(8, 0, 0, 0);
  QPalette warningColours = LLoadWarnings->palette();
  warningColours.setColor(QPalette::WindowText, QColor(0x9A, 0x5B, 0x00));
  LLoadWarnings->setPalette(warningColours);
  LLoadWarnings->hide();
}

// The two buttons left; right of them the file name above the framed box,
// each caption right-aligned against its value.
void THeaderPanel::ArrangeControls()
{
  // Columns: frame margin, captions, values, captions, values, frame margin,
  // free space. Rows: file name, frame margin, three rows of values, the
  // storage, frame margin.
  auto* header = new QGridLayout;
  header->setHorizontalSpacing(4);
  header->setVerticalSpacing(0);
  header->setColumnMinimumWidth(0, 2);
  header->setColumnMinimumWidth(5, 2);
  header->setRowMinimumHeight(1, 4);
  header->setRowMinimumHeight(6, 4);
  // Room for values of a few digits, so that the box keeps its size for
  // most movies.
  const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000"));
  header->setColumnMinimumWidth(2, valueWidth);
  header->setColumnMinimumWidth(4, valueWidth);
  header->setColumnStretch(6, 1);

  header->addWidget(Bevel1, 1, 0, 6, 6);
  header->addWidget(Label7, 0, 0, 1, 2);
  header->addWidget(LFileName, 0, 2, 1, 5);
  QLabel* const pairs[3][4] = {{Label1, LWidth, Label4, LFrameRate},
                               {Label2, LHeight, Label5, LFrameCount},
                               {Label3, LVersion, Label6, LTagCount}};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column)
      header->addWidget(pairs[row][column], row + 2, column + 1);
  header->addWidget(LabelStorage, 5, 1);
  header->addWidget(LStorage, 5, 2, 1, 3);
  header->addWidget(LLoadWarnings, 2, 6, 4, 1, Qt::AlignLeft | Qt::AlignVCenter);

  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(7);
  buttons->addStretch(1);
  buttons->addWidget(BOpenSWF);
  buttons->addWidget(BSaveSWF);
  buttons->addStretch(1);

  auto* panel = new QHBoxLayout(this);
  panel->setContentsMargins(4, 3, 6, 5);
  panel->setSpacing(8);
  panel->addLayout(buttons);
  panel->addLayout(header, 1);
}

void THeaderPanel::ShowFileName(const QString& fileName)
{
  LFileName->setText(fileName);
  LFileName->setToolTip(fileName);
}

void THeaderPanel::ShowStorage(TSWFCompression compression)
{
  LStorage->setText(StorageText(compression));
}

void THeaderPanel::ShowHeader(const TSWFParser& movie)
{
  LWidth->setText(QString::number(movie.Width()));
  LHeight->setText(QString::number(movie.Height()));
  LVersion->setText(QString::number(movie.Version()));
  // The integer part of the 8.8 fixed-point rate; the fraction is dropped.
  LFrameRate->setText(QString::number(movie.FrameRate >> 8));
  LFrameCount->setText(QString::number(movie.FrameCount));
  LTagCount->setText(QString::number(movie.Tags().size()));
  ShowLoadWarnings(movie);
}

// A disabled button ignores its shortcut as well.
void THeaderPanel::SetSaveEnabled(bool enabled)
{
  BSaveSWF->setEnabled(enabled);
}

void THeaderPanel::ShowLoadWarnings(const TSWFParser& movie)
{
  const auto& warnings = movie.LoadWarnings();
  if (warnings.empty()) {
    LLoadWarnings->hide();
    return;
  }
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
