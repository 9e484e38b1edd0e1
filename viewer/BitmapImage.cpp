#include "BitmapImage.h"

#include "pictures/Bitmap.h"

#include <algorithm>
#include <new>

QImage ImageOf(const TBitmap& bitmap)
{
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
    return {};
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
  if (image.isNull())
    throw std::bad_alloc();
  // Both hold rows of red, green and blue bytes; Qt pads its rows.
  for (int y = 0; y < bitmap.Height(); ++y)
    std::copy_n(bitmap.ScanLine(y), bitmap.RowBytes(), image.scanLine(y));
  return image;
}
