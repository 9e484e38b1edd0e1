/*
 * Shows a bitmap tag's picture with its size, the buttons that replace, export or edit it, the
 * replacement choices and the zoom. The constructor builds every widget and lays them out, and
 * button clicks only leave the page as signals. ShowPicture keeps two images, one over black and
 * one translucent, and ShowImage gives the TPictureBox the one the checkerboard choice picks.
 * Every zoom change goes through SetZoom(zoom, anchor), which moves the scroll bars so a point
 * stays put. While FFitting is set, viewport resizes and new pictures refit the zoom through the
 * viewport's event filter.
 */
#include "PicturePage.h"

#include "BitmapImage.h"
#include "Controls.h"
#include "Glyphs.h"
#include "PageKeys.h"
#include "PictureBox.h"
#include "PictureUsersView.h"
#include "ZoomSteps.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One notch of a mouse wheel, in Qt's eighths of a degree.
constexpr int WheelNotch = 120;

// The key as the platform writes it in menus, for the tooltips.
QString KeyText(const QKeySequence& keys)
{
  return keys.toString(QKeySequence::NativeText);
}

} // namespace

TPicturePage::TPicturePage(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("BitmapsPg"));
  // ArrangeControls needs every widget made by the three calls before it, and CreateChoices wires
  // the checkerboard box to SetCheckerboard, which uses Image1 from CreateControls.
  CreateControls();
  CreateZoomControls();
  CreateChoices();
  ArrangeControls();
  // The page does nothing with these clicks itself; whoever owns it acts on the signals.
  connect(BOpenBMP, &QToolButton::clicked, this, &TPicturePage::OpenBMPClicked);
  connect(BShowHex, &QPushButton::clicked, this, &TPicturePage::ShowHexClicked);
  connect(BExport, &QToolButton::clicked, this, &TPicturePage::ExportClicked);
  connect(BEdit, &QToolButton::clicked, this, &TPicturePage::EditClicked);
  connect(BExportAll, &QToolButton::clicked, this, &TPicturePage::ExportAllClicked);
}

void TPicturePage::CreateControls()
{
  Label8 = NewCaption("Label8", QStringLiteral("Width:"), this);
  LBMPWidth = NewValue("LBMPWidth", QStringLiteral("0"), this);
  Label10 = NewCaption("Label10", QStringLiteral("Height:"), this);
  LBMPHeight = NewValue("LBMPHeight", QStringLiteral("0"), this);
  BOpenBMP = NewSpeedButton("BOpenBMP", QStringLiteral("Open BMP"), OpenGlyph(), this);
  BShowHex = new QPushButton(QStringLiteral("Show Hex"), this);
  BShowHex->setObjectName(QStringLiteral("BShowHex"));
  BOpenBMP->setToolTip(WithKey(tr("Replace the picture by one from a file"), OpenBMPKey()));
  BShowHex->setToolTip(WithKey(tr("Show the tag's body as hex"), ShowHexKey()));
  // The keys are the window's, so that they work on every page.
  const auto exportButton = [this](const char* name, const QString& text, const QString& tip,
                                   const QKeySequence& key) {
    // Only the tooltip names the key; no shortcut is made here, and the tip's %1 becomes the key's
    // text.
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(tip.arg(KeyText(key)));
    return button;
  };
  BExport = exportButton("BExport", tr("Export picture\u2026"),
                         tr("Save this picture as a PNG or BMP file (%1)"),
                         QKeySequence(Qt::CTRL | Qt::Key_E));
  BEdit = exportButton("BEdit", tr("Edit\u2026"),
                       tr("Open this picture in the desktop's picture editor; each save there "
                          "is put back into the movie with the choices on this page (%1)"),
                       QKeySequence(Qt::CTRL | Qt::Key_D));
  BExportAll = exportButton("BExportAll", tr("Export all pictures\u2026"),
                            tr("Save every picture of the movie into a folder (%1)"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  // Both buttons get the same width, at least 97 and at least what each needs for its text, so
  // neither is cut.
  const int buttonWidth =
      std::max({97, BOpenBMP->sizeHint().width(), BShowHex->sizeHint().width()});
  BOpenBMP->setFixedWidth(buttonWidth);
  BShowHex->setFixedWidth(buttonWidth);

  LPictureNote = new QLabel(this);
  LPictureNote->setObjectName(QStringLiteral("LPictureNote"));
  LPictureNote->setWordWrap(true);
  LPictureNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Hidden until ShowNote gives it a text.
  LPictureNote->hide();
  LUsedBy = NewUsedByLabel(this);

  // The picture keeps its own size; what does not fit on the page can be
  // scrolled to.
  ImageArea = new QScrollArea(this);
  ImageArea->setObjectName(QStringLiteral("ImageArea"));
  ImageArea->setFrameShape(QFrame::NoFrame);
  // The box keeps the size TPictureBox::FitToZoom gives it, so a picture larger than the viewport
  // brings scroll bars instead of being squeezed.
  ImageArea->setWidgetResizable(false);
  ImageArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Ignored, so the area never asks the layout for the picture's size and a large picture cannot
  // make the page grow.
  ImageArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Image1 = new TPictureBox;
  Image1->setObjectName(QStringLiteral("Image1"));
  ImageArea->setWidget(Image1);
  // Resize and wheel events of the viewport reach eventFilter: resizes refit the zoom, and Ctrl
  // with the wheel zooms.
  ImageArea->viewport()->installEventFilter(this);
}

// Off at start: without them a new picture is stored as the window has
// always stored it.
void TPicturePage::CreateChoices()
{
  const auto box = [this](const char* name, const QString& text, const QString& tip) {
    auto* check = new QCheckBox(text, this);
    check->setObjectName(QLatin1String(name));
    check->setToolTip(tip);
    return check;
  };
  CTrueColour = box("CTrueColour", tr("True colour"),
                    tr("Lossless pictures keep every colour (32 bits a pixel) instead of "
                       "being cut to 256 colours"));
  CKeepAlpha = box("CKeepAlpha", tr("Keep alpha"),
                   tr("DefineBitsLossless2 and DefineBitsJPEG3 pictures keep the new "
                      "picture's transparency"));
  CKeepJPEG = box("CKeepJPEG", tr("Keep JPEG"),
                  tr("A .jpg or .jpeg file goes into a DefineBitsJPEG2 or DefineBitsJPEG3 "
                     "tag as it is, without encoding it again"));
  CCheckerboard = box("CCheckerboard", tr("Checkerboard"),
                      tr("Draw transparent pixels over a checkerboard instead of black"));
  // SetCheckerboard checks the box again, but setChecked with an unchanged state emits no toggled,
  // so this does not loop.
  connect(CCheckerboard, &QCheckBox::toggled, this, &TPicturePage::SetCheckerboard);
}

TReplaceOptions TPicturePage::Options() const
{
  // Keep JPEG is not part of these options; the caller asks KeepJPEG for it.
  return {CTrueColour->isChecked(), CKeepAlpha->isChecked()};
}

bool TPicturePage::KeepJPEG() const
{
  return CKeepJPEG->isChecked();
}

void TPicturePage::SetCheckerboard(bool checkerboard)
{
  CCheckerboard->setChecked(checkerboard);
  Image1->SetCheckerboard(checkerboard);
  // Picks again between the translucent and the over-black image.
  ShowImage();
}

// Buttons and keys: Ctrl with plus and minus steps the zoom, Ctrl+0 goes
// back to 1:1; Ctrl with the mouse wheel steps it around the mouse.
void TPicturePage::CreateZoomControls()
{
  // One sequence for both the tooltip and the shortcut, so the two always agree.
  const QKeySequence actualSize(Qt::CTRL | Qt::Key_0);
  BZoomOut = NewFlatButton("BZoomOut", QStringLiteral("\u2212"),
                           tr("Zoom out (%1)").arg(KeyText(QKeySequence::ZoomOut)), this);
  BZoomIn = NewFlatButton("BZoomIn", QStringLiteral("+"),
                          tr("Zoom in (%1)").arg(KeyText(QKeySequence::ZoomIn)), this);
  BZoomActual = NewFlatButton("BZoomActual", QStringLiteral("1:1"),
                              tr("Actual size (%1)").arg(KeyText(actualSize)), this);
  BZoomFit = NewFlatButton("BZoomFit", tr("Fit"), tr("Fit the picture to the page"), this);
  // Checkable so that SetFitting can show whether the zoom follows the page.
  BZoomFit->setCheckable(true);
  LZoom = new QLabel(ZoomText(1), this);
  LZoom->setObjectName(QStringLiteral("LZoom"));
  LZoom->setAlignment(Qt::AlignCenter);
  // Wide enough for the longest zoom text, so the buttons on either side stay in place as the text
  // changes length.
  LZoom->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000 %")));

  connect(BZoomOut, &QToolButton::clicked, this, &TPicturePage::ZoomOut);
  connect(BZoomIn, &QToolButton::clicked, this, &TPicturePage::ZoomIn);
  connect(BZoomActual, &QToolButton::clicked, this, &TPicturePage::ZoomToActualSize);
  connect(BZoomFit, &QToolButton::clicked, this, &TPicturePage::ZoomToFit);

  // Ctrl+= as well: plus is a shifted key on many keyboards.
  const std::pair<QKeySequence, void (TPicturePage::*)()> keys[] = {
      {QKeySequence::ZoomIn, &TPicturePage::ZoomIn},
      {QKeySequence(Qt::CTRL | Qt::Key_Equal), &TPicturePage::ZoomIn},
      {QKeySequence::ZoomOut, &TPicturePage::ZoomOut},
      {actualSize, &TPicturePage::ZoomToActualSize},
  };
  // Each shortcut is a child of the page and calls its zoom method when the key is pressed.
  for (const auto& [key, action] : keys)
    connect(new QShortcut(key, this), &QShortcut::activated, this, action);
}

// The size, the buttons and the zoom on top, the note below them, then the
// picture.
void TPicturePage::ArrangeControls()
{
  auto* zoomSteps = new QHBoxLayout;
  // No spacing, so minus, percentage and plus read as one control.
  zoomSteps->setSpacing(0);
  zoomSteps->addWidget(BZoomOut);
  zoomSteps->addWidget(LZoom);
  zoomSteps->addWidget(BZoomIn);
  auto* zoomJumps = new QHBoxLayout;
  zoomJumps->setSpacing(0);
  zoomJumps->addWidget(BZoomActual);
  zoomJumps->addWidget(BZoomFit);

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
  // A gap of 12 pixels between the replace buttons and the zoom.
  size->setColumnMinimumWidth(4, 12);
  size->addLayout(zoomSteps, 0, 5, Qt::AlignCenter);
  size->addLayout(zoomJumps, 1, 5, Qt::AlignCenter);
  // The last column takes all extra width, keeping everything else to the left.
  size->setColumnStretch(6, 1);

  auto* choices = new QHBoxLayout;
  choices->setSpacing(10);
  for (QCheckBox* choice : {CTrueColour, CKeepAlpha, CKeepJPEG})
    choices->addWidget(choice);
  // Pushes the checkerboard and the export buttons to the right edge.
  choices->addStretch(1);
  choices->addWidget(CCheckerboard);
  choices->addWidget(BExport);
  choices->addWidget(BEdit);
  choices->addWidget(BExportAll);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(12, 5, 0, 0);
  page->setSpacing(6);
  page->addLayout(size);
  page->addWidget(LUsedBy);
  page->addLayout(choices);
  page->addWidget(LPictureNote);
  // Stretch 1 gives the picture area all the height left over.
  page->addWidget(ImageArea, 1);
}

// Both images are made before either is kept, so that a picture Qt cannot
// hold changes nothing.
void TPicturePage::ShowPicture(const TAlphaBitmap& picture)
{
  QImage translucent = TranslucentImageOf(picture);
  // Without alpha the colours are used as they are; with alpha OverBlack blends them onto black.
  QImage overBlack = ImageOf(picture.HasAlpha() ? OverBlack(picture) : picture.Colors());
  FOverBlack = std::move(overBlack);
  FTranslucent = std::move(translucent);
  ShowImage();
  // Fitting depends on the new picture's size, so the fit zoom is worked out after Image1 holds
  // it.
  if (FFitting)
    SetZoom(FitZoom());
  LBMPWidth->setText(QString::number(picture.Width()));
  LBMPHeight->setText(QString::number(picture.Height()));
  // A new picture hides the note left from the one before.
  HideNote();
}

void TPicturePage::ShowImage()
{
  // Falls back to the over-black image when the translucent one is null, even with the
  // checkerboard on.
  Image1->SetPicture(CCheckerboard->isChecked() && !FTranslucent.isNull() ? FTranslucent
                                                                          : FOverBlack);
}

void TPicturePage::ClearPicture()
{
  // Unlike ShowFailure, the size labels are left as they were.
  FOverBlack = {};
  FTranslucent = {};
  Image1->Clear();
  HideNote();
}

void TPicturePage::ShowFailure(const QString& text)
{
  FOverBlack = {};
  FTranslucent = {};
  Image1->Clear();
  // A dash in place of the size, for a picture that cannot be drawn.
  LBMPWidth->setText(QStringLiteral("\u2013"));
  LBMPHeight->setText(QStringLiteral("\u2013"));
  ShowNote(text);
}

void TPicturePage::ShowNote(const QString& text)
{
  LPictureNote->setText(text);
  LPictureNote->show();
}

void TPicturePage::HideNote()
{
  LPictureNote->hide();
}

void TPicturePage::ShowUsers(const QString& text)
{
  LUsedBy->setText(text);
  LUsedBy->setVisible(!text.isEmpty());
}

void TPicturePage::ZoomIn()
{
  // Any chosen zoom stops fitting, so later resizes leave it alone.
  SetFitting(false);
  SetZoom(NextZoom(Image1->Zoom(), true));
}

void TPicturePage::ZoomOut()
{
  SetFitting(false);
  SetZoom(NextZoom(Image1->Zoom(), false));
}

void TPicturePage::ZoomToActualSize()
{
  SetFitting(false);
  SetZoom(1);
}

void TPicturePage::ZoomToFit()
{
  SetFitting(true);
  SetZoom(FitZoom());
}

// The Fit button stays down while the zoom follows the page.
void TPicturePage::SetFitting(bool fitting)
{
  FFitting = fitting;
  BZoomFit->setChecked(fitting);
}

double TPicturePage::FitZoom() const
{
  // maximumViewportSize is the viewport's size as if no scroll bars were shown, so bars shown at
  // the old zoom do not shrink the fit.
  const double fitted = ::FitZoom(Image1->Picture().size(), ImageArea->maximumViewportSize());
  // A result of zero or less leaves the zoom as it is.
  return fitted > 0 ? fitted : Image1->Zoom();
}

// The middle of what is in sight stays in the middle.
void TPicturePage::SetZoom(double zoom)
{
  SetZoom(zoom, ImageArea->viewport()->rect().center());
}

void TPicturePage::SetZoom(double zoom, QPoint anchor)
{
  QScrollBar* horizontal = ImageArea->horizontalScrollBar();
  QScrollBar* vertical = ImageArea->verticalScrollBar();
  // Scale the anchor's position in picture coordinates, then subtract the anchor: scroll 100,
  // anchor x 200, zoom 1 to 2 gives (100 + 200) × 2 − 200 = 400, so the same picture pixel stays
  // under x 200. Image1->Zoom must still be the old zoom here.
  const double scale = zoom / Image1->Zoom();
  const QPointF anchored = QPointF(horizontal->value() + anchor.x(),
                                   vertical->value() + anchor.y()) * scale - QPointF(anchor);
  Image1->SetZoom(zoom);
  LZoom->setText(ZoomText(zoom));
  // Set after Image1 has its new size, because scroll bar values are clamped to their range.
  horizontal->setValue(static_cast<int>(std::lround(anchored.x())));
  vertical->setValue(static_cast<int>(std::lround(anchored.y())));
}

bool TPicturePage::eventFilter(QObject* watched, QEvent* event)
{
  // Events of other objects go on unhandled.
  if (watched != ImageArea->viewport())
    return false;
  // Not consumed: the viewport still gets its resize.
  if (event->type() == QEvent::Resize && FFitting)
    SetZoom(FitZoom());
  if (event->type() != QEvent::Wheel)
    return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  // A wheel without Ctrl scrolls the picture as usual.
  if (!(wheel->modifiers() & Qt::ControlModifier))
    return false;
  SetFitting(false);
  // Small deltas add up: three touchpad steps of 40 make one notch of 120 and one zoom step; −240
  // makes two steps out.
  FWheelTurn += wheel->angleDelta().y();
  for (; FWheelTurn >= WheelNotch; FWheelTurn -= WheelNotch)
    SetZoom(NextZoom(Image1->Zoom(), true), wheel->position().toPoint());
  for (; FWheelTurn <= -WheelNotch; FWheelTurn += WheelNotch)
    SetZoom(NextZoom(Image1->Zoom(), false), wheel->position().toPoint());
  // Consumed, so the scroll area does not also scroll on this turn.
  return true;
}
