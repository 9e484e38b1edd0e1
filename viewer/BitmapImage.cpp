/*
 * Converts the library's bitmaps into Qt images by copying their rows: plain colour into a
 * three-byte image, and colour with alpha into a four-byte premultiplied one. Both functions
 * return early for a picture without pixels.
 */
#include "BitmapImage.h"

#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"

#include <algorithm>
#include <new>

QImage ImageOf(const TBitmap& bitmap)
{
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
    return {};
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
  // QImage gives a null image when it cannot allocate the pixels, so this turns that into an
  // exception before any scan line is written.
  if (image.isNull())
    throw std::bad_alloc();
  // Both hold rows of red, green and blue bytes; Qt pads its rows.
  for (int y = 0; y < bitmap.Height(); ++y)
    std::copy_n(bitmap.ScanLine(y), bitmap.RowBytes(), image.scanLine(y));
  return image;
}

QImage TranslucentImageOf(const TAlphaBitmap& picture)
{
  if (!picture.HasAlpha() || picture.Width() <= 0 || picture.Height() <= 0)
    return {};
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGBA8888_Premultiplied);
  if (image.isNull())
    throw std::bad_alloc();
  const bool straight = picture.Form() == TAlphaForm::Straight;
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* colours = picture.ScanLine(y);
    const uint8_t* alpha = picture.AlphaLine(y);
    uint8_t* out = image.scanLine(y);
    for (int x = 0; x < picture.Width(); ++x, colours += 3, out += 4) {
      const uint8_t a = alpha[x];
      for (int c = 0; c < 3; ++c)
        out[c] = straight ? Premultiply(colours[c], a) : std::min(colours[c], a);
      out[3] = a;
    }
  }
  return image;
}
