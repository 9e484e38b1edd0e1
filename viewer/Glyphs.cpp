#include "Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {

using TDrawing = std::function<void(QPainter&)>;

// Renders a drawing made on a 16 x 16 grid at the usual screen scales.
QIcon RenderGlyph(const TDrawing& draw)
{
  QIcon icon;
  for (const int scale : {1, 2}) {
    QPixmap pixmap(16 * scale, 16 * scale);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(scale);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

void DrawFolder(QPainter& painter)
{
  const QColor outline(0x8A, 0x5A, 0x00);
  painter.setPen(QPen(outline, 1));

  // The back of the folder with its tab.
  QPainterPath back;
  back.moveTo(1.5, 13.5);
  back.lineTo(1.5, 3.5);
  back.lineTo(5.5, 3.5);
  back.lineTo(7, 5);
  back.lineTo(12.5, 5);
  back.lineTo(12.5, 7.5);
  painter.setBrush(QColor(0xE0, 0xA8, 0x30));
  painter.drawPath(back);

  // The front flap, tilted open.
  QPainterPath front;
  front.moveTo(1.5, 13.5);
  front.lineTo(4.5, 7.5);
  front.lineTo(15, 7.5);
  front.lineTo(12, 13.5);
  front.closeSubpath();
  painter.setBrush(QColor(0xFF, 0xD2, 0x5C));
  painter.drawPath(front);
}

void DrawFloppy(QPainter& painter)
{
  const QColor outline(0x1F, 0x3A, 0x70);
  painter.setPen(QPen(outline, 1));

  // The body with its cut corner.
  QPainterPath body;
  body.moveTo(1.5, 1.5);
  body.lineTo(12.5, 1.5);
  body.lineTo(14.5, 3.5);
  body.lineTo(14.5, 14.5);
  body.lineTo(1.5, 14.5);
  body.closeSubpath();
  painter.setBrush(QColor(0x3A, 0x6E, 0xC8));
  painter.drawPath(body);

  // The metal shutter with its window, and the paper label.
  painter.setBrush(QColor(0xD8, 0xDC, 0xE4));
  painter.drawRect(QRectF(4.5, 1.5, 7, 4));
  painter.setBrush(outline);
  painter.setPen(Qt::NoPen);
  painter.drawRect(QRectF(8.5, 2.5, 2, 2));
  painter.setPen(QPen(outline, 1));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(3.5, 8.5, 9, 6));
  painter.setPen(QPen(QColor(0xA0, 0xA8, 0xB8), 1));
  painter.drawLine(QPointF(5, 10.5), QPointF(11, 10.5));
  painter.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
}

} // namespace

QIcon OpenGlyph()
{
  return RenderGlyph(DrawFolder);
}

QIcon SaveGlyph()
{
  return RenderGlyph(DrawFloppy);
}
