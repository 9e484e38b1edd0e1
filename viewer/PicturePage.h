// The page that shows the picture of a bitmap tag with its size, the buttons
// that replace the picture and show the tag's body as hex, and the zoom.
#pragma once

#include "movie/PictureReplacement.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class TAlphaBitmap;
class TPictureBox;

class TPicturePage : public QWidget {
  Q_OBJECT

public:
  explicit TPicturePage(QWidget* parent = nullptr);

  // The picture at the zoom chosen last, and its size in the labels: over
  // black, or over a checkerboard while that is chosen where it has alpha.
  // Changes nothing when Qt cannot hold the picture (std::bad_alloc).
  void ShowPicture(const TAlphaBitmap& picture);
  // No picture at all; the size labels keep what they showed.
  void ClearPicture();
  // In place of a picture that cannot be drawn: no picture, no size, and
  // the text that says why.
  void ShowFailure(const QString& text);
  // A line above the picture, for what became of a replacement.
  void ShowNote(const QString& text);
  void HideNote();
  // Where the picture is used; empty hides the line.
  void ShowUsers(const QString& text);

  // Whole-number enlargements, and reductions down to an eighth.
  void ZoomIn();
  void ZoomOut();
  void ZoomToActualSize();
  // The largest zoom at which the whole picture is in sight: a whole number
  // for a picture smaller than the page. It follows the page's size and
  // holds for the next pictures until another zoom is chosen.
  void ZoomToFit();

  // What "Open BMP" does with a new picture, as chosen beside it: the
  // command line's --true-colour, --keep-alpha and --keep-jpeg. All off at
  // start.
  TReplaceOptions Options() const;
  bool KeepJPEG() const;

  // Transparent pixels over a checkerboard instead of black.
  void SetCheckerboard(bool checkerboard);

signals:
  void OpenBMPClicked();
  void ExportClicked();
  void EditClicked();
  void ExportAllClicked();
  void ShowHexClicked();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateControls();
  void CreateZoomControls();
  void CreateChoices();
  void ArrangeControls();
  void ShowImage();
  // Zooms so that the point of the picture under the point of the page's
  // picture area stays where it is.
  void SetZoom(double zoom, QPoint anchor);
  void SetZoom(double zoom);
  double FitZoom() const;
  void SetFitting(bool fitting);

  QLabel* Label8;
  QLabel* LBMPWidth;
  QLabel* Label10;
  QLabel* LBMPHeight;
  QToolButton* BOpenBMP;
  QPushButton* BShowHex;
  QToolButton* BExport;
  QToolButton* BEdit;
  QToolButton* BExportAll;
  QToolButton* BZoomOut;
  QLabel* LZoom;
  QToolButton* BZoomIn;
  QToolButton* BZoomActual;
  QToolButton* BZoomFit;
  QCheckBox* CTrueColour;
  QCheckBox* CKeepAlpha;
  QCheckBox* CKeepJPEG;
  QCheckBox* CCheckerboard;
  // Tells what became of the last "Open BMP", or why a picture cannot be
  // shown.
  QLabel* LPictureNote;
  QLabel* LUsedBy;
  // Holds Image1, so that a picture larger than the page can be scrolled.
  QScrollArea* ImageArea;
  TPictureBox* Image1;

  // The picture shown, over black and, when it has alpha, translucent.
  QImage FOverBlack;
  QImage FTranslucent;
  bool FFitting = false;
  // Left over from wheels that turn in steps finer than one notch.
  int FWheelTurn = 0;
};
