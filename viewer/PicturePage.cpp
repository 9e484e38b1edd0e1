#include "PicturePage.h"

#include "BitmapImage.h"
#include "Controls.h"
#include "Glyphs.h"
#include "pictures/Bitmap.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TPicturePage::TPicturePage(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("BitmapsPg"));
  CreateControls();
  ArrangeControls();
  connect(BOpenBMP, &QToolButton::clicked, this, &TPicturePage::OpenBMPClicked);
  connect(BShowHex, &QPushButton::clicked, this, &TPicturePage::ShowHexClicked);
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
  const int buttonWidth =
      std::max({97, BOpenBMP->sizeHint().width(), BShowHex->sizeHint().width()});
  BOpenBMP->setFixedWidth(buttonWidth);
  BShowHex->setFixedWidth(buttonWidth);

  LPictureNote = new QLabel(this);
  LPictureNote->setObjectName(QStringLiteral("LPictureNote"));
  LPictureNote->setWordWrap(true);
  LPictureNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
  LPictureNote->hide();

  // The picture keeps its own size; what does not fit on the page can be
  // scrolled to.
  ImageArea = new QScrollArea(this);
  ImageArea->setObjectName(QStringLiteral("ImageArea"));
  ImageArea->setFrameShape(QFrame::NoFrame);
  ImageArea->setWidgetResizable(false);
  ImageArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ImageArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  Image1 = new QLabel;
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->resize(0, 0);
  ImageArea->setWidget(Image1);
}

// The size and the buttons on top, the note below them, then the picture.
void TPicturePage::ArrangeControls()
{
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

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(12, 5, 0, 0);
  page->setSpacing(6);
  page->addLayout(size);
  page->addWidget(LPictureNote);
  page->addWidget(ImageArea, 1);
}

void TPicturePage::ShowPicture(const TBitmap& bitmap)
{
  const QImage picture = ImageOf(bitmap);
  Image1->setPixmap(QPixmap::fromImage(picture));
  Image1->resize(picture.size());
  LBMPWidth->setText(QString::number(bitmap.Width()));
  LBMPHeight->setText(QString::number(bitmap.Height()));
  HideNote();
}

void TPicturePage::ClearPicture()
{
  Image1->clear();
  Image1->resize(0, 0);
  HideNote();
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
