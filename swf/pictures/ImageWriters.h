// Encoders of picture files: 24-bit Windows bitmaps (BMP) and PNG.
#pragma once

#include "base/SWFStreams.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"

// Raises unless the bitmap has pixels: neither format holds an empty
// picture. formatName names the format in the message.
void RequireWritablePicture(const TBitmap& bitmap, const char* formatName);

// A bottom-up 24-bit BMP with a Windows info header, as every reader takes it.
void WriteBMP(const TBitmap& bitmap, TStream& out);

// An 8-bit RGB PNG, not interlaced. Each row gets the filter (Sub, Up or
// Paeth) that suits it best, unless a sample of the rows deflates smaller
// unfiltered, as drawn pictures of flat colours do; then no row is filtered.
// libdeflate compresses the rows at a low level, since a picture export is
// mostly spent compressing. The filtered rows are held whole while they are
// compressed.
void WritePNG(const TBitmap& bitmap, TStream& out);
// An 8-bit RGBA PNG of a picture with straight alpha (premultiplied colours
// raise); an opaque picture is written as RGB.
void WritePNG(const TAlphaBitmap& picture, TStream& out);
