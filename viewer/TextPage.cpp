/*
 * Builds the page that shows a tag as text: the tag text view, a hidden bar above it whose one
 * button emits ShowPictureClicked, and a hidden, disabled start hint that takes the view's place.
 * ShowStartHint swaps the hint and the view; OfferPicture shows or hides the bar.
 */
#include "TextPage.h"

#include "PageKeys.h"
#include "TagTextView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TTextPage::TTextPage(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("BufferPg"));
  MemoBuffer = new TTagTextView(this);
  MemoBuffer->setObjectName(QStringLiteral("MemoBuffer"));
  // The button has a bar of its own, hidden with it: the page of a tag
  // without a picture looks as it always did.
  PictureBar = new QWidget(this);
  PictureBar->setObjectName(QStringLiteral("PictureBar"));
  BShowPicture = new QPushButton(tr("Show picture"), PictureBar);
  BShowPicture->setObjectName(QStringLiteral("BShowPicture"));
  // The tip carries the key from ShowPictureKey, so the button names its own shortcut.
  BShowPicture->setToolTip(WithKey(tr("Back to the picture of this tag"), ShowPictureKey()));
  connect(BShowPicture, &QPushButton::clicked, this, &TTextPage::ShowPictureClicked);
  auto* bar = new QHBoxLayout(PictureBar);
  bar->setContentsMargins(12, 5, 0, 5);
  bar->addWidget(BShowPicture);
  bar->addStretch(1);
  PictureBar->hide();

  LStartHint = new QLabel(tr("Open or drop an SWF movie"), this);
  LStartHint->setObjectName(QStringLiteral("LStartHint"));
  LStartHint->setAlignment(Qt::AlignCenter);
  LStartHint->setEnabled(false);
  LStartHint->hide();

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  page->addWidget(PictureBar);
  // The view and the hint share the stretch; ShowStartHint keeps one of them visible, so that one
  // fills the page.
  page->addWidget(MemoBuffer, 1);
  page->addWidget(LStartHint, 1);
}

void TTextPage::ShowStartHint(bool shown)
{
  LStartHint->setVisible(shown);
  MemoBuffer->setVisible(!shown);
}

void TTextPage::OfferPicture(bool offered)
{
  PictureBar->setVisible(offered);
}
