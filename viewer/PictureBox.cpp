#include "PictureBox.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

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

void TPictureBox::FitToZoom()
{
  resize(static_cast<int>(std::lround(FPicture.width() * FZoom)),
         static_cast<int>(std::lround(FPicture.height() * FZoom)));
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
  painter.drawImage(target, FPicture, source);
}
