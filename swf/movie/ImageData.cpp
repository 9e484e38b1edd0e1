#include "movie/ImageData.h"

#include "base/SWFErrors.h"
#include "movie/SWFBitmaps.h"
#include "pictures/GIFImage.h"
#include "pictures/JPEGImage.h"
#include "pictures/PNGImage.h"

#include <algorithm>
#include <string_view>

namespace {

bool StartsWith(std::span<const uint8_t> data, std::string_view signature)
{
  return data.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), data.begin(),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

} // namespace

TImageDataFormat FormatOfImageData(std::span<const uint8_t> data)
{
  if (IsPNGData(data))
    return TImageDataFormat::PNG;
  if (StartsWith(data, "GIF89a") || StartsWith(data, "GIF87a"))
    return TImageDataFormat::GIF;
  return TImageDataFormat::JPEG;
}

TJPEGStream JPEGStreamOf(std::span<const uint8_t> data)
{
  const ptrdiff_t offset = FindBytePair(data, 0xFF, 0xD8);
  if (offset < 0)
    throw ESWFError(NoJPEGStartMessage, TSWFErrorKind::Damaged);
  if (static_cast<size_t>(offset) == data.size())
    throw ESWFError(NoJPEGImageMessage, TSWFErrorKind::Damaged);
  return WellFormedJPEGStream(data.subspan(static_cast<size_t>(offset) - 2));
}

TImageDataHeader ReadImageDataHeader(std::span<const uint8_t> data, const std::string& where)
{
  switch (FormatOfImageData(data)) {
  case TImageDataFormat::PNG: {
    const TPNGHeader png = ReadPNGHeader(data, where);
    return {TImageDataFormat::PNG, png.Width, png.Height, png.HasAlpha};
  }
  case TImageDataFormat::GIF: {
    const TGIFHeader gif = ReadGIFHeader(data, where);
    return {TImageDataFormat::GIF, gif.Width, gif.Height, gif.HasTransparency};
  }
  case TImageDataFormat::JPEG:
    break;
  }
  const TJPEGSize size = JPEGStreamSize(JPEGStreamOf(data).Bytes());
  return {TImageDataFormat::JPEG, size.Width, size.Height, false};
}

TAlphaBitmap DecodeImageData(std::span<const uint8_t> data, const std::string& where)
{
  switch (FormatOfImageData(data)) {
  case TImageDataFormat::PNG:
    return DecodePNG(data, where);
  case TImageDataFormat::GIF: {
    TGIFImage gif;
    gif.LoadFromBytes(data, where);
    TAlphaBitmap picture;
    gif.AssignTo(picture);
    return picture;
  }
  case TImageDataFormat::JPEG:
    break;
  }
  return TAlphaBitmap(DecodeJPEGStream(JPEGStreamOf(data).Bytes()));
}
