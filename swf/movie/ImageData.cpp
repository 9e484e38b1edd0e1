#include "movie/ImageData.h"

#include "base/SWFErrors.h"
#include "movie/SWFBitmaps.h"

namespace {

// The kinds that movies hold beside JPEG, told by their signatures. JPEG
// data need not begin as a JPEG stream does (JPEGBody.h): they are what is
// left.
constexpr TImageKind SignedKinds[] = {TImageKind::PNG, TImageKind::GIF};

} // namespace

TImageKind KindOfImageData(std::span<const uint8_t> data)
{
  for (const TImageKind kind : SignedKinds)
    if (ImageCodec(kind).Sniff(data))
      return kind;
  return TImageKind::JPEG;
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

TImageHeader ReadImageDataHeader(std::span<const uint8_t> data)
{
  const TImageKind kind = KindOfImageData(data);
  if (kind != TImageKind::JPEG)
    return ImageCodec(kind).ReadHeader(data);
  const TJPEGStream stream = JPEGStreamOf(data);
  return ImageCodec(kind).ReadHeader(stream.Bytes());
}

TAlphaBitmap DecodeImageData(std::span<const uint8_t> data)
{
  const TImageKind kind = KindOfImageData(data);
  if (kind != TImageKind::JPEG)
    return DecodeImage(kind, data);
  const TJPEGStream stream = JPEGStreamOf(data);
  return DecodeImage(kind, stream.Bytes());
}
