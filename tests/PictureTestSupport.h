// Helpers for the picture-file tests: reference pixels from PPM files, and
// a readable account of where two bitmaps differ.
#pragma once

#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"

#include <filesystem>
#include <string>

// A binary PPM (P6, maxval 255) as written by ImageMagick or python.
TBitmap ReadPPM(const std::filesystem::path& path);

// A PAM file (P7, maxval 255) of tuple type RGB or RGB_ALPHA, as the
// fixture scripts write the pictures that tags must give: straight colours.
TAlphaBitmap ReadPAM(const std::filesystem::path& path);

// A PNG file read by libpng's own simplified reader, as an independent judge
// of what we write: RGBA with straight colours when the file has alpha,
// otherwise RGB.
TAlphaBitmap ReadPNGWithLibpng(const std::filesystem::path& path);

// Empty when the bitmaps are equal; otherwise their sizes or the first pixel
// that differs.
std::string Difference(const TBitmap& expected, const TBitmap& actual);
// The same for pictures with alpha: whether they have alpha, their alpha
// planes, their colours where alpha is not 0 (a fully transparent pixel has
// no colour to compare) and the form of their colours.
std::string Difference(const TAlphaBitmap& expected, const TAlphaBitmap& actual);

// Limits the address space of the process while it lives, so that a test can
// show that a small file cannot make a reader allocate a large block. Not
// usable under AddressSanitizer, which reserves terabytes up front.
class TAddressSpaceLimit {
public:
  explicit TAddressSpaceLimit(size_t extraBytes);
  ~TAddressSpaceLimit();
  TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
  TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;

  static bool Available();

private:
  unsigned long long FOldLimit = 0;
};
