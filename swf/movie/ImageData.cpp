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

namespace {

// The data as their reader takes them: JPEG data mended into one stream,
// PNG and GIF data as they are.
struct TReadableData {
  TImageKind Kind;
  TJPEGStream Bytes;
};

TReadableData ReadableData(std::span<const uint8_t> data)
{
  const TImageKind kind = KindOfImageData(data);
  if (kind != TImageKind::JPEG)
    return {kind, {data, {}}};
  return {kind, JPEGStreamOf(data)};
}

} // namespace

TImageHeader ReadImageDataHeader(std::span<const uint8_t> data)
{
  const TReadableData readable = ReadableData(data);
  return ImageCodec(readable.Kind).ReadHeader(readable.Bytes.Bytes());
}

TAlphaBitmap DecodeImageData(std::span<const uint8_t> data)
{
  const TReadableData readable = ReadableData(data);
  return DecodeImage(readable.Kind, readable.Bytes.Bytes());
}
