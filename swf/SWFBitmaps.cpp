#include "SWFBitmaps.h"

#include "JPEGBody.h"
#include "JPEGImage.h"
#include "SWFErrors.h"

#include <algorithm>

// --- DefineBitsJPEG2 -------------------------------------------------------

ptrdiff_t FindBytePair(std::span<const uint8_t> block, uint8_t first, uint8_t second)
{
  const uint8_t pair[2] = {first, second};
  const auto found = std::search(block.begin(), block.end(), pair, pair + 2);
  return found == block.end() ? -1 : found - block.begin() + 2;
}

void TSWFTagDefineBitsJPEG2::Parse()
{
  // Until the body proves sound, the fields describe nothing.
  CharacterID = 0;
  JPEGData = ImageData = {};
  ImageOffset = ImageSize = 0;

  TSWFStreamReader reader = BodyReader();
  if (reader.Remaining() < 2)
    throw ESWFError("Invalid BitmapJPEGEncoding table");
  const uint16_t id = reader.ReadWord();
  const std::span<const uint8_t> jpegData = reader.ReadBytes(reader.Remaining());
  const ptrdiff_t offset = FindBytePair(jpegData, 0xFF, 0xD8);
  if (offset < 0)
    throw ESWFError("Invalid BitmapJPEGEncoding table");

  CharacterID = id;
  JPEGData = jpegData;
  ImageOffset = static_cast<int32_t>(offset);
  ImageData = jpegData.subspan(static_cast<size_t>(offset));
  ImageSize = static_cast<int32_t>(ImageData.size());
}

void TSWFTagDefineBitsJPEG2::DrawToBitmap(TBitmap& bitmap)
{
  Parse();
  if (ImageSize <= 0)
    throw ESWFError("No JPeg image available");
  TMemoryStream stream;
  stream.Write(WellFormedJPEGStream(ImageData));
  stream.SetPosition(0);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(stream);
  jpeg.AssignTo(bitmap);
}

void TSWFTagDefineBitsJPEG2::ReplaceFromBitmap(const TBitmap& bitmap)
{
  Parse();
  if (ImageSize <= 0)
    throw ESWFError("No JPeg image available");
  // An empty picture would leave a body without an image, which could never
  // be given a picture again.
  if (bitmap.Width() == 0 || bitmap.Height() == 0)
    throw ESWFError("Invalid image dimensions");
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  TMemoryStream stream;
  stream.WriteWord(CharacterID);
  // The end and start markers that players have always accepted in front of
  // the stream; bodies read back with ImageOffset 4.
  const uint8_t markers[4] = {0xFF, 0xD9, 0xFF, 0xD8};
  stream.Write(markers, sizeof markers);
  jpeg.SaveToStream(stream);
  SetDataFromStream(stream);
  Parse();  // the views must not point into the old body
}
