// The page that shows the picture of a bitmap tag with its size, and the
// buttons that replace the picture and show the tag's body as hex.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class TBitmap;

class TPicturePage : public QWidget {
  Q_OBJECT

public:
  explicit TPicturePage(QWidget* parent = nullptr);

  // The picture at its own size, and its size in the labels. Changes nothing
  // when Qt cannot hold the picture (std::bad_alloc).
  void ShowPicture(const TBitmap& bitmap);
  // No picture at all; the size labels keep what they showed.
  void ClearPicture();
  // A line above the picture, for what became of a replacement.
  void ShowNote(const QString& text);
  void HideNote();

signals:
  void OpenBMPClicked();
  void ShowHexClicked();

private:
  void CreateControls();
  void ArrangeControls();

  QLabel* Label8;
  QLabel* LBMPWidth;
  QLabel* Label10;
  QLabel* LBMPHeight;
  QToolButton* BOpenBMP;
  QPushButton* BShowHex;
  // Tells what became of the last "Open BMP".
  QLabel* LPictureNote;
  // Holds Image1, so that a picture larger than the page can be scrolled.
  QScrollArea* ImageArea;
  QLabel* Image1;
};
