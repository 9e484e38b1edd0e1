// The library's bitmaps as Qt images.
#pragma once

#include <QImage>

class TAlphaBitmap;
class TBitmap;

// A copy of the bitmap's pixels; a null image for an empty bitmap. Raises
// std::bad_alloc when Qt cannot hold the picture.
QImage ImageOf(const TBitmap& bitmap);
// The picture with its alpha, premultiplied (Format_RGBA8888_Premultiplied),
// for drawing over something else than black; a colour stored brighter than
// its alpha allows is taken as bright as it may be. A null image for a
// picture without an alpha plane or without pixels; raises std::bad_alloc as
// above.
QImage TranslucentImageOf(const TAlphaBitmap& picture);
