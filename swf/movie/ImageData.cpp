#include "movie/ImageData.h"

#include "base/SWFErrors.h"
#include "movie/SWFBitmaps.h"

namespace {

// The kinds that movies hold beside JPEG, told by their signatures. JPEG
// data need not begin as a JPEG stream does (JPEGStream.h): they are what is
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

namespace {

// Why JPEG data hold no picture, given where their first FF D8 ends (-1
// for none): no start marker, or nothing after it.
std::optional<ESWFError> MissingJPEGImage(std::span<const uint8_t> data, ptrdiff_t afterStart)
{
  if (afterStart < 0)
    return ESWFError(NoJPEGStartMessage, TSWFErrorKind::Damaged);
  if (static_cast<size_t>(afterStart) == data.size())
    return ESWFError(NoJPEGImageMessage, TSWFErrorKind::Damaged);
  return std::nullopt;
}

} // namespace

TJPEGStream JPEGStreamOf(std::span<const uint8_t> data)
{
  const ptrdiff_t offset = FindBytePair(data, 0xFF, 0xD8);
  if (std::optional<ESWFError> missing = MissingJPEGImage(data, offset))
    throw *missing;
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

TOrError<TImageHeader> TryReadImageDataHeader(std::span<const uint8_t> data)
{
  // The failure of most damaged data, told without raising it.
  if (KindOfImageData(data) == TImageKind::JPEG)
    if (std::optional<ESWFError> missing = MissingJPEGImage(data, FindBytePair(data, 0xFF, 0xD8)))
      return *missing;
  try {
    return ReadImageDataHeader(data);
  } catch (const ESWFError& error) {
    return error;
  }
}

TAlphaBitmap DecodeImageData(std::span<const uint8_t> data)
{
  const TReadableData readable = ReadableData(data);
  return DecodeImage(readable.Kind, readable.Bytes.Bytes());
}
