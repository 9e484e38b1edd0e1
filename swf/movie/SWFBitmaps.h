// The tags that carry a picture: their common base, picture-file import and
// body replacement.
#pragma once

#include "base/SWFErrors.h"
#include "base/SWFStreams.h"
#include "movie/SWFParser.h"
#include "pictures/AlphaBitmap.h"
#include "pictures/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct TLosslessLayout;

// Base of DefineBitsLossless, DefineBitsLossless2 and DefineBitsJPEG2. The
// viewer tells picture tags from all others by this class alone.
class TSWFAbstractBitmapTag : public TSWfTag {
public:
  // Decodes the body and gives the bitmap the picture's size and pixels.
  virtual void DrawToBitmap(TBitmap& bitmap) = 0;
  // Encodes the bitmap into a new body; the tag keeps its character id. The
  // body changes only when encoding has succeeded.
  virtual void ReplaceFromBitmap(const TBitmap& bitmap) = 0;

  // The whole content of the stream, whatever its position, becomes the body.
  void SetDataFromStream(const TMemoryStream& stream) { SetBody(stream.Bytes()); }
};

// DefineBitsLossless (code 20): a picture whose pixels are one zlib stream.
// Body: CharacterID (2), BitmapFormat (1), BitmapWidth (2), BitmapHeight
// (2), then by format: 3, colour-mapped: the colour-table size minus one (1),
// and a stream of the colour table (red, green, blue entries) and index rows;
// 4 (15-bit colours) and 5 (32-bit: an unused byte, red, green, blue): the
// stream of the pixel rows. Rows are padded to a multiple of 4 bytes.
class TSWFTagDefineBitsLossless : public TSWFAbstractBitmapTag {
public:
  static constexpr uint16_t Code = 20;
  TSWFTagDefineBitsLossless() { TagCode = Code; }

  uint16_t CharacterID = 0;
  uint8_t BitmapFormat = 0;  // 3, 4 or 5
  uint16_t BitmapWidth = 0;
  uint16_t BitmapHeight = 0;
  // Entries minus one, as stored. Parse reads it for formats 4 and 5 too,
  // with 2 and 4 bytes, as the first bytes of their stream: it is not used
  // for drawing them.
  uint32_t BitmapColorTableSize = 0;
  // The bytes after the colour-table size, a view into the body: valid
  // until the body changes. The zlib stream of format 3.
  std::span<const uint8_t> ZLibBitmapData;
  int32_t ZLibBitmapDataSize = 0;

  // Decodes the fixed fields; raises on a format other than 3, 4 and 5 and
  // on a body too short for them.
  void Parse() override;
  // The stored colours: the picture over black where it is translucent.
  void DrawToBitmap(TBitmap& bitmap) override;
  // Reduces the picture to at most 256 colours and stores it colour-mapped.
  // A body of format 4 or 5 is rewritten as format 3, the only colour-mapped
  // layout other readers know.
  void ReplaceFromBitmap(const TBitmap& bitmap) override;

  // The picture with its alpha plane in DefineBitsLossless2 (formats 3 and
  // 5; colours premultiplied, as stored), opaque otherwise.
  TAlphaBitmap DrawWithAlpha();

protected:
  TAlphaBitmap Decode(bool keepAlpha);
  TAlphaBitmap DecodeRows(const TLosslessLayout& layout, bool keepAlpha, const ESWFError& badData);
  // entrySize: bytes per colour-table entry.
  void Replace(const TBitmap& bitmap, int entrySize);
};

// DefineBitsLossless2 (code 36): the same with alpha: colour-table entries
// of red, green, blue, alpha, and format 5 pixels whose first byte is alpha.
// Colours are premultiplied. A new picture is written with alpha 255.
class TSWFTagDefineBitsLossless2 : public TSWFTagDefineBitsLossless {
public:
  static constexpr uint16_t Code = 36;
  TSWFTagDefineBitsLossless2() { TagCode = Code; }

  void DrawToBitmap(TBitmap& bitmap) override;
  void ReplaceFromBitmap(const TBitmap& bitmap) override;
};

// Raises, naming the tag, for a picture wider or higher than the 16-bit
// fields of the lossless tags can hold.
void RequireLosslessSides(const TSWfTag& tag, int width, int height);

// Offset just past the first place where first and second stand side by side
// in block, or -1 when they never do.
ptrdiff_t FindBytePair(std::span<const uint8_t> block, uint8_t first, uint8_t second);

// DefineBitsJPEG2 (tag code 21): a picture whose body carries its own JPEG
// data, encoding tables included, or, since SWF 8, PNG or GIF data. Every
// operation parses the current body first; the views stay valid until the
// body is replaced.
class TSWFTagDefineBitsJPEG2 : public TSWFAbstractBitmapTag {
public:
  static constexpr uint16_t Code = 21;
  TSWFTagDefineBitsJPEG2() { TagCode = Code; }

  uint16_t CharacterID = 0;
  std::span<const uint8_t> JPEGData;   // the body after the character id
  // In JPEGData: just past its first FF D8; 0 for PNG and GIF data.
  int32_t ImageOffset = 0;
  std::span<const uint8_t> ImageData;  // JPEGData from ImageOffset on
  int32_t ImageSize = 0;

  void Parse() override;
  // PNG and GIF pictures with alpha are drawn over black.
  void DrawToBitmap(TBitmap& bitmap) override;
  // Writes the character id, FF D9 FF D8 and the bitmap as one JPEG stream.
  void ReplaceFromBitmap(const TBitmap& bitmap) override;
  // The picture, with straight alpha where PNG or GIF data have it.
  TAlphaBitmap DrawWithAlpha();
};

// Reads a picture file into a new bitmap, by the file name's extension, as
// ReadNewPicture with TNoPicture::Quiet: .jpg/.jpeg and .gif files that
// cannot be loaded give no bitmap (nullptr) and no message; .bmp and .png
// files that cannot be read raise; any other extension gives an empty 0 x 0
// bitmap. Alpha is dropped: the bitmap has the picture's colours as the
// file stores them.
std::unique_ptr<TBitmap> LoadBitmapFromFile(const std::string& fileName);
