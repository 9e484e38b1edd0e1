// The tags that carry a picture: their common base, picture-file import and
// body replacement.
#pragma once

#include "Bitmap.h"
#include "SWFParser.h"
#include "SWFStreams.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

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

// Reads a picture file into a new bitmap, by the file name's extension:
// .jpg/.jpeg and .gif files that cannot be loaded give no bitmap (nullptr)
// and no message; .bmp files that cannot be read raise; any other extension
// gives an empty 0 x 0 bitmap.
std::unique_ptr<TBitmap> LoadBitmapFromFile(const std::string& fileName);

// Offset just past the first place where first and second stand side by side
// in block, or -1 when they never do.
ptrdiff_t FindBytePair(std::span<const uint8_t> block, uint8_t first, uint8_t second);

// DefineBitsJPEG2 (tag code 21): a picture whose body carries its own JPEG
// data, encoding tables included. Every operation parses the current body
// first; the views stay valid until the body is replaced.
class TSWFTagDefineBitsJPEG2 : public TSWFAbstractBitmapTag {
public:
  uint16_t CharacterID = 0;
  std::span<const uint8_t> JPEGData;   // the body after the character id
  int32_t ImageOffset = 0;             // in JPEGData, just past its first FF D8
  std::span<const uint8_t> ImageData;  // JPEGData from ImageOffset on
  int32_t ImageSize = 0;

  void Parse() override;
  void DrawToBitmap(TBitmap& bitmap) override;
  // Writes the character id, FF D9 FF D8 and the bitmap as one JPEG stream.
  void ReplaceFromBitmap(const TBitmap& bitmap) override;
};
