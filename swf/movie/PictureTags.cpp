#include "movie/PictureTags.h"

#include "base/SWFErrors.h"
#include "base/ZLib.h"
#include "movie/ImageData.h"
#include "movie/SWFBitmaps.h"

#include <vector>

namespace {

constexpr uint16_t DefineBitsCode = 6;
constexpr uint16_t DefineBitsJPEG3Code = 35;
constexpr uint16_t DefineBitsJPEG4Code = 90;

// The body of DefineBits, DefineBitsJPEG3 and DefineBitsJPEG4: views into it.
struct TJPEGFamilyBody {
  uint16_t CharacterID = 0;
  std::span<const uint8_t> Image;  // JPEG, PNG or GIF data
  std::span<const uint8_t> Alpha;  // the zlib stream of the alpha plane
};

// CharacterID (2); for JPEG3 and JPEG4 AlphaDataOffset (4), the size of the
// image data; for JPEG4 the deblocking value (2); the image data; for JPEG3
// and JPEG4 the alpha data, to the end of the body.
TJPEGFamilyBody ReadJPEGFamilyBody(const TSWfTag& tag)
{
  TSWFStreamReader reader = tag.BodyReader();
  TJPEGFamilyBody body;
  body.CharacterID = reader.ReadWord();
  if (tag.TagCode == DefineBitsCode) {
    body.Image = reader.ReadBytes(reader.Remaining());
    return body;
  }
  const uint32_t imageSize = reader.ReadDWord();
  if (tag.TagCode == DefineBitsJPEG4Code)
    reader.Skip(2);
  body.Image = reader.ReadBytes(imageSize);
  body.Alpha = reader.ReadBytes(reader.Remaining());
  return body;
}

// The encoding tables of a DefineBits tag: the body of the last JPEGTables
// record before it; empty when there is none.
std::span<const uint8_t> JPEGTablesBefore(const TSWfTag& tag, const TSWFParser& movie)
{
  const TSWfTag* tables = movie.JPEGTablesBefore(static_cast<size_t>(tag.Index));
  return tables ? tables->Data() : std::span<const uint8_t>();
}

// Runs step over the JPEG data of a DefineBits tag: its tables joined to
// its image data. Without tables the image data go alone, and a failure
// says what was missing.
template <typename Step>
auto WithDefineBitsData(const TSWfTag& tag, const TSWFParser& movie, std::span<const uint8_t> image,
                        Step step)
{
  const std::span<const uint8_t> tables = JPEGTablesBefore(tag, movie);
  if (!tables.empty()) {
    std::vector<uint8_t> joined(tables.begin(), tables.end());
    joined.insert(joined.end(), image.begin(), image.end());
    return step(std::span<const uint8_t>(joined));
  }
  try {
    return step(image);
  } catch (ESWFError& error) {
    error.WithNote("no JPEGTables record before this tag gives the encoding tables it needs");
    throw;
  }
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

template <typename TClass>
TClass& ClassOf(TSWfTag& tag)
{
  auto* object = dynamic_cast<TClass*>(&tag);
  if (!object)
    throw tag.TagError("the record was not made by the movie's tag factory", TSWFErrorKind::General);
  return *object;
}

TPictureHeader LosslessHeader(TSWfTag& tag, TPictureTagKind kind)
{
  auto& lossless = ClassOf<TSWFTagDefineBitsLossless>(tag);
  lossless.Parse();
  const auto format = static_cast<TPictureFormat>(
      static_cast<int>(TPictureFormat::Lossless3) + lossless.BitmapFormat - 3);
  return {kind, format, lossless.CharacterID, lossless.BitmapWidth, lossless.BitmapHeight,
          kind == TPictureTagKind::DefineBitsLossless2 && format != TPictureFormat::Lossless4};
}

TPictureHeader ImageDataHeader(TPictureTagKind kind, uint16_t id, const TImageHeader& data)
{
  return {kind, PictureFormatOf(data.Kind), id, data.Width, data.Height, data.HasAlpha};
}

TPictureHeader ReadHeader(TSWfTag& tag, const TSWFParser& movie, TPictureTagKind kind)
{
  switch (kind) {
  case TPictureTagKind::DefineBitsLossless:
  case TPictureTagKind::DefineBitsLossless2:
    return LosslessHeader(tag, kind);
  case TPictureTagKind::DefineBitsJPEG2: {
    auto& jpeg = ClassOf<TSWFTagDefineBitsJPEG2>(tag);
    jpeg.Parse();
    return ImageDataHeader(kind, jpeg.CharacterID, ReadImageDataHeader(jpeg.JPEGData));
  }
  case TPictureTagKind::DefineBits: {
    const TJPEGFamilyBody body = ReadJPEGFamilyBody(tag);
    const auto readHeader = [](std::span<const uint8_t> data) { return ReadImageDataHeader(data); };
    return ImageDataHeader(kind, body.CharacterID, WithDefineBitsData(tag, movie, body.Image, readHeader));
  }
  case TPictureTagKind::DefineBitsJPEG3:
  case TPictureTagKind::DefineBitsJPEG4:
    break;
  }
  const TJPEGFamilyBody body = ReadJPEGFamilyBody(tag);
  TPictureHeader header =
      ImageDataHeader(kind, body.CharacterID, ReadImageDataHeader(body.Image));
  // PNG and GIF data carry their own alpha; JPEG data take the alpha plane.
  if (header.Format == TPictureFormat::JPEG)
    header.HasAlpha = !body.Alpha.empty();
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

TAlphaBitmap Draw(TSWfTag& tag, const TSWFParser& movie, TPictureTagKind kind)
{
  switch (kind) {
  case TPictureTagKind::DefineBitsLossless:
  case TPictureTagKind::DefineBitsLossless2:
    return ClassOf<TSWFTagDefineBitsLossless>(tag).DrawWithAlpha();
  case TPictureTagKind::DefineBitsJPEG2:
    return ClassOf<TSWFTagDefineBitsJPEG2>(tag).DrawWithAlpha();
  case TPictureTagKind::DefineBits: {
    const TJPEGFamilyBody body = ReadJPEGFamilyBody(tag);
    return WithDefineBitsData(tag, movie, body.Image, [](auto data) { return DecodeImageData(data); });
  }
  case TPictureTagKind::DefineBitsJPEG3:
  case TPictureTagKind::DefineBitsJPEG4:
    break;
  }
  const TJPEGFamilyBody body = ReadJPEGFamilyBody(tag);
  TAlphaBitmap picture = DecodeImageData(body.Image);
  if (KindOfImageData(body.Image) == TImageKind::JPEG && !body.Alpha.empty())
    ApplyAlphaPlane(picture, body.Alpha);
  return picture;
}

TPictureTagKind RequireKind(const TSWfTag& tag)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag);
  if (!kind)
    throw tag.TagError("the record carries no picture", TSWFErrorKind::General);
  return *kind;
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

std::optional<TPictureTagKind> PictureTagKindOf(const TSWfTag& tag)
{
  switch (tag.TagCode) {
  case DefineBitsCode: return TPictureTagKind::DefineBits;
  case TSWFTagDefineBitsJPEG2::Code: return TPictureTagKind::DefineBitsJPEG2;
  case DefineBitsJPEG3Code: return TPictureTagKind::DefineBitsJPEG3;
  case DefineBitsJPEG4Code: return TPictureTagKind::DefineBitsJPEG4;
  case TSWFTagDefineBitsLossless::Code: return TPictureTagKind::DefineBitsLossless;
  case TSWFTagDefineBitsLossless2::Code: return TPictureTagKind::DefineBitsLossless2;
  default: return std::nullopt;
  }
}

TPictureHeader ReadPictureHeader(TSWfTag& tag, const TSWFParser& movie)
{
  return NamingTheTag(tag, [&] { return ReadHeader(tag, movie, RequireKind(tag)); });
}

TAlphaBitmap DrawPicture(TSWfTag& tag, const TSWFParser& movie)
{
  return NamingTheTag(tag, [&] { return Draw(tag, movie, RequireKind(tag)); });
}
