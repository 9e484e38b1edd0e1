/*
 * Computes the zoom steps, the fitting zoom and the percentage text of the picture page, each from
 * its arguments alone.
 */
#include "ZoomSteps.h"

#include <algorithm>
#include <cmath>

double NextZoom(double zoom, bool larger)
{
  // Slack lets an exact step count as that step. From 1/3, 1/zoom is 3 and ceil gives 3, so
  // zooming larger goes to 1/2 rather than back to 1/3.
  constexpr double slack = 1e-9;
  if (larger) {
    const double next = zoom >= 1 - slack ? std::floor(zoom + slack) + 1
                                          : 1 / std::max(1.0, std::ceil(1 / zoom - slack) - 1);
    return std::max(zoom, std::min(LargestZoom, next));
  }
  const double next = zoom > 1 + slack ? std::ceil(zoom - slack) - 1
                                       : 1 / (std::floor(1 / zoom + slack) + 1);
  return std::min(zoom, std::max(SmallestZoom, next));
}

double FitZoom(QSize picture, QSize room)
{
  if (picture.isEmpty() || room.isEmpty())
    return 0;
  const double scale = std::min(static_cast<double>(room.width()) / picture.width(),
                                static_cast<double>(room.height()) / picture.height());
  // For example, a 100x50 picture in a 450x300 room has a scale of 4.5, floored to 4.
  if (scale >= 1)
    return std::min(LargestZoom, std::floor(scale));
  return std::max(scale, 1.0 / std::min(picture.width(), picture.height()));
}

QString ZoomText(double zoom)
{
  const double percent = zoom * 100;
  if (percent >= 0.995)
    return QStringLiteral("%1 %").arg(std::lround(percent));
  return QStringLiteral("%1 %").arg(QString::number(percent, 'g', 2));
}
