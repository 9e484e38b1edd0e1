// Pictures for the tests, fuzz targets and benchmarks: reference pixels
// from PPM files, BMP files and JPEG streams made in memory, a small picture
// for replacing, and a readable account of where two bitmaps differ.
#pragma once

#include "movie/SWFBitmaps.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"
#include "TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// One picture record in a movie of its own (MovieWithRecord), seen as the
// window sees it: tag->DrawToBitmap(...), tag->ReplaceFromBitmap(...).
class TPictureRecord {
public:
  // Raises for a code that the window does not show as a picture.
  TPictureRecord(uint16_t tagCode, const Bytes& body, int32_t index = 3);
  TPictureRecord(const TPictureRecord&) = delete;
  TPictureRecord& operator=(const TPictureRecord&) = delete;

  TSWFAbstractBitmapTag* operator->() const { return FView.get(); }
  const TSWfTag& Tag() const { return FView->Tag(); }
  Bytes Body() const { return Bytes(Tag().Data().begin(), Tag().Data().end()); }
  TSWFParser& Movie() { return FMovie; }

private:
  TSWFParser FMovie;
  std::unique_ptr<TSWFAbstractBitmapTag> FView;
};

// A binary PPM (P6, maxval 255) as written by ImageMagick or python.
TBitmap ReadPPM(const std::filesystem::path& path);

// A BMP file with a 40-byte info header; palette holds 4-byte entries.
Bytes InfoBMP(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& palette,
              const Bytes& pixels, uint32_t colorsUsed = 0);

// A JPEG stream through TJPEGImage, both ways.
TBitmap DecodeJPEG(const Bytes& stream);
Bytes EncodeJPEG(const TBitmap& bitmap);

// Seven colours on 5 x 3 pixels: few enough that the lossless tags must give
// them back exactly.
TBitmap SmallPicture();

// A PAM file (P7, maxval 255) of tuple type RGB or RGB_ALPHA, as the
// fixture scripts write the pictures that tags must give: straight colours.
TAlphaBitmap ReadPAM(const std::filesystem::path& path);

// A PNG file read by libpng's own simplified reader, as an independent judge
// of what we write: RGBA with straight colours when the file has alpha,
// otherwise RGB.
TAlphaBitmap ReadPNGWithLibpng(const std::filesystem::path& path);

// The colours with an alpha plane of every value from 0 to 255 in turn
// (37 apart from pixel to pixel), the colours taken as being of that form.
TAlphaBitmap WithAlpha(const TBitmap& colors, TAlphaForm form);

// Empty when the bitmaps are equal; otherwise their sizes or the first pixel
// that differs.
std::string Difference(const TBitmap& expected, const TBitmap& actual);
// The same for pictures with alpha: whether they have alpha, their alpha
// planes, their colours where alpha is not 0 (a fully transparent pixel has
// no colour to compare) and the form of their colours.
std::string Difference(const TAlphaBitmap& expected, const TAlphaBitmap& actual);

