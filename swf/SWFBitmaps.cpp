#include "SWFBitmaps.h"

#include "BMPReader.h"
#include "GIFImage.h"
#include "JPEGBody.h"
#include "JPEGImage.h"
#include "SWFErrors.h"

#include <algorithm>
#include <exception>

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

// --- Picture files ---------------------------------------------------------

namespace {

// The extension starts at the last of '.', '\' and ':' when that is a dot, so
// that "C:\my.pics\photo" has none; only ASCII letters are lowered.
std::string PictureExtension(const std::string& fileName)
{
  const size_t delimiter = fileName.find_last_of(".\\:");
  if (delimiter == std::string::npos || fileName[delimiter] != '.')
    return {};
  std::string extension = fileName.substr(delimiter);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// Loading reads and checks the file; a failure there means "no picture" and
// is not reported. Decoding into the bitmap happens outside the guard, so its
// failures reach the caller.
template <class TImage>
std::unique_ptr<TBitmap> LoadGuarded(const std::string& fileName)
{
  TImage image;
  try {
    image.LoadFromFile(fileName);
  } catch (const std::exception&) {
    return nullptr;
  }
  auto bitmap = std::make_unique<TBitmap>();
  image.AssignTo(*bitmap);
  return bitmap;
}

}  // namespace

std::unique_ptr<TBitmap> LoadBitmapFromFile(const std::string& fileName)
{
  const std::string extension = PictureExtension(fileName);
  if (extension == ".jpg" || extension == ".jpeg")
    return LoadGuarded<TJPEGImage>(fileName);
  if (extension == ".gif")
    return LoadGuarded<TGIFImage>(fileName);
  if (extension == ".bmp")
    return std::make_unique<TBitmap>(LoadBMPFile(fileName));
  return std::make_unique<TBitmap>();
}
