// The tags that carry a picture: their common base, picture-file import and
// body replacement.
#pragma once

#include "Bitmap.h"
#include "SWFParser.h"
#include "SWFStreams.h"

#include <memory>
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
