#include "PictureBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// Squares of 8 pixels on the screen, whatever the zoom, as picture editors
// draw them.
constexpr int SquareSide = 8;

void PaintBackground(QPainter& painter, const QRect& area, bool checkerboard)
{
  if (!checkerboard) {
    painter.fillRect(area, Qt::black);
    return;
  }
  static const QPixmap squares = [] {
    QPixmap tile(2 * SquareSide, 2 * SquareSide);
    tile.fill(QColor(0xCC, 0xCC, 0xCC));
    QPainter tilePainter(&tile);
    tilePainter.fillRect(0, 0, SquareSide, SquareSide, QColor(0x99, 0x99, 0x99));
    tilePainter.fillRect(SquareSide, SquareSide, SquareSide, SquareSide, QColor(0x99, 0x99, 0x99));
    return tile;
  }();
  painter.drawTiledPixmap(area, squares, area.topLeft());
}

} // namespace

TPictureBox::TPictureBox(QWidget* parent) : QWidget(parent)
{
  resize(0, 0);
}

void TPictureBox::SetPicture(QImage picture)
{
  FPicture = std::move(picture);
  FitToZoom();
  update();
}

void TPictureBox::SetZoom(double zoom)
{
  FZoom = zoom;
  FitToZoom();
  update();
}

void TPictureBox::SetCheckerboard(bool checkerboard)
{
  FCheckerboard = checkerboard;
  update();
}

// A picture is never drawn smaller than one pixel each way, so that it
// always shows.
void TPictureBox::FitToZoom()
{
  const auto side = [this](int pixels) {
    return pixels == 0 ? 0 : std::max(1, static_cast<int>(std::lround(pixels * FZoom)));
  };
  resize(side(FPicture.width()), side(FPicture.height()));
}

void TPictureBox::paintEvent(QPaintEvent* event)
{
  if (FPicture.isNull())
    return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, FZoom < 1);
  // The pixels of the picture that reach into the part to paint.
  const QRectF exposed = event->rect();
  const QRectF source =
      QRectF(std::floor(exposed.left() / FZoom), std::floor(exposed.top() / FZoom),
             std::ceil(exposed.width() / FZoom) + 2, std::ceil(exposed.height() / FZoom) + 2)
          .intersected(QRectF(FPicture.rect()));
  const QRectF target(source.left() * FZoom, source.top() * FZoom, source.width() * FZoom,
                      source.height() * FZoom);
  if (FPicture.hasAlphaChannel())
    PaintBackground(painter, target.toAlignedRect(), FCheckerboard);
  painter.drawImage(target, FPicture, source);
}
