// Helpers for the picture-file tests: reference pixels from PPM files, and
// a readable account of where two bitmaps differ.
#pragma once

#include "pictures/Bitmap.h"

#include <filesystem>
#include <string>

// A binary PPM (P6, maxval 255) as written by ImageMagick or python.
TBitmap ReadPPM(const std::filesystem::path& path);

// Empty when the bitmaps are equal; otherwise their sizes or the first pixel
// that differs.
std::string Difference(const TBitmap& expected, const TBitmap& actual);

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
