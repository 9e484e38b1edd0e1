#include "movie/PictureTags.h"

#include "base/SWFErrors.h"
#include "base/ZLib.h"
#include "movie/ImageData.h"
#include "movie/LosslessPixels.h"
#include "movie/PictureBodies.h"

#include <algorithm>
#include <vector>

namespace {

// --- Lossless pictures -----------------------------------------------------------

// How many bytes of rows are drawn at once: they stay in the cache.
constexpr size_t RowPieceSize = 128 * 1024;

TLosslessLayout LayoutOf(const TLosslessBody& body, bool withAlpha)
{
  TLosslessLayout layout;
  layout.Format = body.Format;
  layout.Width = body.Width;
  layout.Height = body.Height;
  layout.WithAlpha = withAlpha;
  if (body.Format == ColorMappedFormat)
    layout.TableEntries = size_t{body.ColorTableSize} + 1;
  return layout;
}

// The colour table and the index rows of format 3, inflated at once.
TAlphaBitmap DrawColorMapped(const TLosslessBody& body, const TLosslessLayout& layout, bool keepAlpha,
                             const ESWFError& badData)
{
  const size_t required = LosslessRequiredBytes(layout);
  const TInflated data = ZDecompress(body.ZLibData, required);
  if (data.Bytes.size() < required)
    throw badData;
  TAlphaBitmap picture = NewLosslessPicture(layout, keepAlpha);
  const size_t tableBytes = LosslessTableBytes(layout);
  DrawLosslessRows(layout, data.Bytes.data(), std::span(data.Bytes).subspan(tableBytes), 0, picture);
  return picture;
}

// Pixel rows of formats 4 and 5 are drawn as they are inflated, some rows
// at a time, while they are in the cache.
TAlphaBitmap DrawPixelRows(const TLosslessBody& body, const TLosslessLayout& layout, bool keepAlpha,
                           const ESWFError& badData)
{
  const size_t required = LosslessRequiredBytes(layout);
  // No stream of this size can fill the picture: known before the picture
  // is sized, so that a few bytes cannot make us allocate what they claim.
  if (required > MaxInflatedSize(body.ZLibData.size()))
    throw badData;
  TAlphaBitmap picture = NewLosslessPicture(layout, keepAlpha);
  const size_t rowBytes = LosslessRowBytes(layout);
  const size_t rowsAtOnce = std::max<size_t>(1, RowPieceSize / std::max<size_t>(rowBytes, 1));
  int row = 0;
  const auto drawRows = [&](std::span<const uint8_t> rows) {
    DrawLosslessRows(layout, nullptr, rows, row, picture);
    row += static_cast<int>(rows.size() / rowBytes);
  };
  const uint64_t total = ZInflateInPieces(body.ZLibData, required, rowsAtOnce * rowBytes, drawRows);
  if (total < required)
    throw badData;
  return picture;
}

TAlphaBitmap DrawLossless(const TSWfTag& tag, bool keepAlpha)
{
  const TLosslessBody body = ParseLosslessBody(tag);
  // Refused before anything is inflated: a few bytes must not be able to
  // claim a picture of gigabytes.
  if (int64_t{body.Width} * body.Height > TBitmap::MaxPixels)
    throw tag.TagError(Format("a picture of %u x %u pixels is too large to draw", unsigned{body.Width},
                              unsigned{body.Height}),
                       TSWFErrorKind::TooLarge);
  const bool withAlpha = tag.TagCode == TagCode::DefineBitsLossless2;
  // The same words as they have always read, with the tag's published name.
  ESWFError badData("Bad ZLibBitmapData", TSWFErrorKind::Damaged);
  badData.OfTagNamed(withAlpha ? "DefineBitsLossless2" : "DefineBitsLossless");
  const TLosslessLayout layout = LayoutOf(body, withAlpha);
  if (body.Format == ColorMappedFormat)
    return DrawColorMapped(body, layout, keepAlpha, badData);
  return DrawPixelRows(body, layout, keepAlpha, badData);
}

TOrError<TPictureHeader> LosslessHeader(const TSWfTag& tag, TPictureTagKind kind)
{
  TOrError<TLosslessBody> parsed = TryParseLosslessBody(tag);
  if (!parsed.Ok())
    return std::move(parsed.Error());
  const TLosslessBody& body = parsed.Value();
  const auto format =
      static_cast<TPictureFormat>(static_cast<int>(TPictureFormat::Lossless3) + body.Format - ColorMappedFormat);
  return TPictureHeader{kind, format, body.CharacterID, body.Width, body.Height,
                        kind == TPictureTagKind::DefineBitsLossless2 && format != TPictureFormat::Lossless4};
}

// --- The JPEG family ---------------------------------------------------------------

// The encoding tables of a DefineBits tag: the body of the last JPEGTables
// record before it; empty when there is none.
std::span<const uint8_t> JPEGTablesBefore(const TSWfTag& tag, const TSWFParser& movie)
{
  const TSWfTag* tables = movie.JPEGTablesBefore(static_cast<size_t>(tag.Index));
  return tables ? tables->Data() : std::span<const uint8_t>();
}

// What a failure to read the data of a DefineBits tag without tables adds.
constexpr const char* NoTablesNote = "no JPEGTables record before this tag gives the encoding tables it needs";

std::vector<uint8_t> Joined(std::span<const uint8_t> first, std::span<const uint8_t> second)
{
  std::vector<uint8_t> joined(first.begin(), first.end());
  joined.insert(joined.end(), second.begin(), second.end());
  return joined;
}

// Runs step over the JPEG data of a DefineBits tag: its tables joined to
// its image data. Without tables the image data go alone, and a failure
// says what was missing.
template <typename Step>
auto WithDefineBitsData(const TSWfTag& tag, const TSWFParser& movie, std::span<const uint8_t> image,
                        Step step)
{
  const std::span<const uint8_t> tables = JPEGTablesBefore(tag, movie);
  if (!tables.empty())
    return step(std::span<const uint8_t>(Joined(tables, image)));
  try {
    return step(image);
  } catch (ESWFError& error) {
    error.WithNote(NoTablesNote);
    throw;
  }
}

// The header of the JPEG data of a DefineBits tag, read as WithDefineBitsData
// reads them, with the failure as a value.
TOrError<TImageHeader> DefineBitsDataHeader(const TSWfTag& tag, const TSWFParser& movie,
                                            std::span<const uint8_t> image)
{
  const std::span<const uint8_t> tables = JPEGTablesBefore(tag, movie);
  if (!tables.empty())
    return TryReadImageDataHeader(Joined(tables, image));
  TOrError<TImageHeader> header = TryReadImageDataHeader(image);
  if (!header.Ok())
    header.Error().WithNote(NoTablesNote);
  return header;
}

TPictureFormat PictureFormatOf(TImageKind kind)
{
  switch (kind) {
  case TImageKind::PNG: return TPictureFormat::PNG;
  case TImageKind::GIF: return TPictureFormat::GIF;
  case TImageKind::JPEG:
  case TImageKind::BMP: break;  // movies hold no BMP data: KindOfImageData never says so
  }
  return TPictureFormat::JPEG;
}

TPictureHeader ImageDataHeader(TPictureTagKind kind, uint16_t id, const TImageHeader& data)
{
  return {kind, PictureFormatOf(data.Kind), id, data.Width, data.Height, data.HasAlpha};
}

TOrError<TPictureHeader> JPEGFamilyHeader(const TSWfTag& tag, const TSWFParser& movie, TPictureTagKind kind)
{
  TOrError<TJPEGFamilyBody> parsed = TryParseJPEGFamilyBody(tag);
  if (!parsed.Ok())
    return std::move(parsed.Error());
  const TJPEGFamilyBody& body = parsed.Value();
  TOrError<TImageHeader> data = kind == TPictureTagKind::DefineBits
                                    ? DefineBitsDataHeader(tag, movie, body.ImageData)
                                    : TryReadImageDataHeader(body.ImageData);
  if (!data.Ok())
    return std::move(data.Error());
  TPictureHeader header = ImageDataHeader(kind, body.CharacterID, data.Value());
  // PNG and GIF data carry their own alpha; JPEG data take the alpha plane
  // where the tag has one.
  if (kind != TPictureTagKind::DefineBits && header.Format == TPictureFormat::JPEG)
    header.HasAlpha = !body.AlphaData.empty();
  return header;
}

// Applies the zlib-compressed alpha plane of a JPEG3 or JPEG4 tag to the
// colours, which the movie stores premultiplied by it.
void ApplyAlphaPlane(TAlphaBitmap& picture, std::span<const uint8_t> stream)
{
  const size_t required = static_cast<size_t>(picture.Width()) * static_cast<size_t>(picture.Height());
  TInflated alpha = ZDecompress(stream, required);
  if (alpha.Bytes.size() < required)
    throw ESWFError(Format("the alpha data give %zu of the %zu bytes that %d x %d pixels need",
                           alpha.Bytes.size(), required, picture.Width(), picture.Height()),
                    TSWFErrorKind::Damaged);
  picture.SetAlpha(std::move(alpha.Bytes), TAlphaForm::Premultiplied);
}

TAlphaBitmap DrawJPEGFamily(const TSWfTag& tag, const TSWFParser& movie, TPictureTagKind kind)
{
  const TJPEGFamilyBody body = ParseJPEGFamilyBody(tag);
  const auto decode = [](std::span<const uint8_t> data) { return DecodeImageData(data); };
  switch (kind) {
  case TPictureTagKind::DefineBits:
    return WithDefineBitsData(tag, movie, body.ImageData, decode);
  case TPictureTagKind::DefineBitsJPEG2:
    // PNG and GIF data have always been named in the window too.
    if (KindOfImageData(body.ImageData) != TImageKind::JPEG)
      return NamingTheTag(tag, [&] { return decode(body.ImageData); });
    return decode(body.ImageData);
  default:
    break;
  }
  TAlphaBitmap picture = decode(body.ImageData);
  if (KindOfImageData(body.ImageData) == TImageKind::JPEG && !body.AlphaData.empty())
    ApplyAlphaPlane(picture, body.AlphaData);
  return picture;
}

// --- Every kind ----------------------------------------------------------------------

bool IsLossless(TPictureTagKind kind)
{
  return kind == TPictureTagKind::DefineBitsLossless || kind == TPictureTagKind::DefineBitsLossless2;
}

ESWFError NoPicture(const TSWfTag& tag)
{
  return tag.TagError("the record carries no picture", TSWFErrorKind::General);
}

TPictureTagKind RequireKind(const TSWfTag& tag)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  if (!kind)
    throw NoPicture(tag);
  return *kind;
}

TOrError<TPictureHeader> HeaderOf(const TSWfTag& tag, const TSWFParser& movie)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  if (!kind)
    return NoPicture(tag);
  return IsLossless(*kind) ? LosslessHeader(tag, *kind) : JPEGFamilyHeader(tag, movie, *kind);
}

// The drawn picture is refused before anything is decoded when its pixels
// alone would take more than the limit. A header that cannot be read, and a
// picture beyond the most pixels any picture may have, are left to the
// draw, which refuses them whatever the limit: their error must not depend
// on it.
void RequireWithinLimit(const TSWfTag& tag, const TSWFParser& movie, const TMemoryLimits& limits)
{
  if (!limits.MaxBytes)
    return;
  const TOrError<TPictureHeader> header = HeaderOf(tag, movie);
  if (!header.Ok())
    return;
  const TPictureHeader& picture = header.Value();
  const uint64_t pixels = static_cast<uint64_t>(picture.Width) * static_cast<uint64_t>(picture.Height);
  if (pixels > static_cast<uint64_t>(TBitmap::MaxPixels))
    return;
  RequireWithinLimit(limits, pixels * 4, Format("a picture of %d x %d pixels", picture.Width, picture.Height));
}

} // namespace

std::string_view PictureTagKindName(TPictureTagKind kind)
{
  switch (kind) {
  case TPictureTagKind::DefineBits: return "DefineBits";
  case TPictureTagKind::DefineBitsJPEG2: return "DefineBitsJPEG2";
  case TPictureTagKind::DefineBitsJPEG3: return "DefineBitsJPEG3";
  case TPictureTagKind::DefineBitsJPEG4: return "DefineBitsJPEG4";
  case TPictureTagKind::DefineBitsLossless: return "DefineBitsLossless";
  case TPictureTagKind::DefineBitsLossless2: return "DefineBitsLossless2";
  }
  return "?";
}

std::string_view PictureFormatName(TPictureFormat format)
{
  switch (format) {
  case TPictureFormat::Lossless3: return "lossless3";
  case TPictureFormat::Lossless4: return "lossless4";
  case TPictureFormat::Lossless5: return "lossless5";
  case TPictureFormat::JPEG: return "jpeg";
  case TPictureFormat::PNG: return "png";
  case TPictureFormat::GIF: return "gif";
  }
  return "?";
}

std::optional<TPictureTagKind> PictureTagKindOf(uint16_t tagCode)
{
  switch (tagCode) {
  case TagCode::DefineBits: return TPictureTagKind::DefineBits;
  case TagCode::DefineBitsJPEG2: return TPictureTagKind::DefineBitsJPEG2;
  case TagCode::DefineBitsJPEG3: return TPictureTagKind::DefineBitsJPEG3;
  case TagCode::DefineBitsJPEG4: return TPictureTagKind::DefineBitsJPEG4;
  case TagCode::DefineBitsLossless: return TPictureTagKind::DefineBitsLossless;
  case TagCode::DefineBitsLossless2: return TPictureTagKind::DefineBitsLossless2;
  default: return std::nullopt;
  }
}

std::optional<TPictureTagKind> PictureTagKindOf(const TSWfTag& tag)
{
  return PictureTagKindOf(tag.TagCode);
}

TOrError<TPictureHeader> TryReadPictureHeader(const TSWfTag& tag, const TSWFParser& movie)
{
  TOrError<TPictureHeader> header = HeaderOf(tag, movie);
  // Most failures come from the body's reader, which names the tag already:
  // its place is not made again for them.
  if (!header.Ok() && header.Error().TagIndex() < 0)
    header.Error().AtTag(tag.Index, tag.Where());
  return header;
}

std::optional<TPictureHeader> PictureHeaderOrNone(const TSWfTag& tag, const TSWFParser& movie)
{
  const TOrError<TPictureHeader> header = TryReadPictureHeader(tag, movie);
  return header.Ok() ? std::optional(header.Value()) : std::nullopt;
}

TPictureHeader ReadPictureHeader(const TSWfTag& tag, const TSWFParser& movie)
{
  return TryReadPictureHeader(tag, movie).ValueOrRaise();
}

TAlphaBitmap DrawPictureUnnamed(const TSWfTag& tag, const TSWFParser& movie, bool keepAlpha,
                                const TMemoryLimits& limits)
{
  const TPictureTagKind kind = RequireKind(tag);
  RequireWithinLimit(tag, movie, limits);
  return IsLossless(kind) ? DrawLossless(tag, keepAlpha) : DrawJPEGFamily(tag, movie, kind);
}

TAlphaBitmap DrawPicture(const TSWfTag& tag, const TSWFParser& movie, const TMemoryLimits& limits)
{
  return NamingTheTag(tag, [&] { return DrawPictureUnnamed(tag, movie, true, limits); });
}
