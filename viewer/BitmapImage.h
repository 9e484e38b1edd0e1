// The library's bitmaps as Qt images.
#pragma once

#include <QImage>

class TBitmap;

// A copy of the bitmap's pixels; a null image for an empty bitmap. Raises
// std::bad_alloc when Qt cannot hold the picture.
QImage ImageOf(const TBitmap& bitmap);
