// The picture of a bitmap tag, drawn at a zoom. Enlargements by whole
// numbers keep every pixel a sharp square (no smoothing), so that tiny
// pictures can be looked at pixel by pixel; reductions are smoothed. Only the
// part in sight is drawn, so that a large zoom costs no memory. A picture
// with alpha is drawn over black, or over a checkerboard of light and dark
// grey squares, which shows what is transparent.
#pragma once

#include <QImage>
#include <QWidget>

class TPictureBox : public QWidget {
  Q_OBJECT

public:
  explicit TPictureBox(QWidget* parent = nullptr);

  // The widget takes the picture's size times the zoom.
  void SetPicture(QImage picture);
  void Clear() { SetPicture({}); }
  const QImage& Picture() const { return FPicture; }

  double Zoom() const { return FZoom; }
  void SetCheckerboard(bool checkerboard);
  bool Checkerboard() const { return FCheckerboard; }
  void SetZoom(double zoom);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void FitToZoom();

  QImage FPicture;
  double FZoom = 1;
  bool FCheckerboard = false;
};
