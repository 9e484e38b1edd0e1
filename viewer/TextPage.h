// The page that shows a tag as text: its description and the hex dump of its
// body, and, for a picture tag shown as hex, the button back to its picture.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class TTagTextView;

class TTextPage : public QWidget {
  Q_OBJECT

public:
  explicit TTextPage(QWidget* parent = nullptr);

  TTagTextView& Memo() const { return *MemoBuffer; }
  // "Show picture" is offered while the tag shown has a picture page.
  void OfferPicture(bool offered);
  // In place of the text, before a movie was opened: what to do first.
  void ShowStartHint(bool shown);

signals:
  void ShowPictureClicked();

private:
  TTagTextView* MemoBuffer;
  QWidget* PictureBar;
  QPushButton* BShowPicture;
  QLabel* LStartHint;
};
