#include "movie/PictureBodies.h"

#include "base/SWFErrors.h"
#include "base/SWFStreams.h"
#include "movie/ImageData.h"
#include "movie/PictureTags.h"
#include "movie/SWFParser.h"
#include "movie/SWFTagCodes.h"

namespace {

// How many bytes of a format 4 or 5 stream an old layout read as a
// colour-table size.
int64_t FormerTableSizeField(uint8_t format)
{
  return format == RGB15Format ? 2 : 4;
}

bool HasImageDataSize(uint16_t tagCode)
{
  return tagCode == TagCode::DefineBitsJPEG3 || tagCode == TagCode::DefineBitsJPEG4;
}

void RequireJPEGFamily(uint16_t tagCode)
{
  if (!IsJPEGFamilyCode(tagCode))
    throw ESWFError(Format("tag code %u carries no JPEG, PNG or GIF data", unsigned{tagCode}));
}

} // namespace

TLosslessBody ParseLosslessBody(TSWFStreamReader body)
{
  TLosslessBody fields;
  fields.CharacterID = ReadCharacterId(body);
  fields.Format = body.ReadByte();
  fields.Width = body.ReadWord();
  fields.Height = body.ReadWord();
  switch (fields.Format) {
  case ColorMappedFormat:
    fields.ColorTableSize = body.ReadByte();
    break;
  case RGB15Format:
  case TrueColourFormat:
    body.PeekBytes(FormerTableSizeField(fields.Format));
    break;
  default:
    throw ESWFError("tag DefineBitsLossless: Invalid BitFormat", TSWFErrorKind::Unsupported);
  }
  fields.ZLibData = body.ReadBytes(body.Remaining());
  return fields;
}

TLosslessBody ParseLosslessBody(const TSWfTag& tag)
{
  return ParseLosslessBody(tag.BodyReader());
}

std::vector<uint8_t> EncodeLosslessBody(const TLosslessBody& body)
{
  TMemoryStream out;
  out.WriteWord(body.CharacterID);
  out.WriteByte(body.Format);
  out.WriteWord(body.Width);
  out.WriteWord(body.Height);
  if (body.Format == ColorMappedFormat)
    out.WriteByte(body.ColorTableSize);
  out.Write(body.ZLibData);
  return out.TakeBytes();
}

bool IsJPEGFamilyCode(uint16_t tagCode)
{
  const std::optional<TPictureTagKind> kind = PictureTagKindOf(tagCode);
  return kind && kind != TPictureTagKind::DefineBitsLossless && kind != TPictureTagKind::DefineBitsLossless2;
}

TJPEGFamilyBody ParseJPEGFamilyBody(uint16_t tagCode, TSWFStreamReader body)
{
  RequireJPEGFamily(tagCode);
  if (tagCode == TagCode::DefineBitsJPEG2 && body.Remaining() < 2)
    throw ESWFError(NoJPEGStartMessage, TSWFErrorKind::Damaged);
  TJPEGFamilyBody fields;
  fields.CharacterID = ReadCharacterId(body);
  if (!HasImageDataSize(tagCode)) {
    fields.ImageData = body.ReadBytes(body.Remaining());
    return fields;
  }
  const uint32_t imageDataSize = body.ReadDWord();
  if (tagCode == TagCode::DefineBitsJPEG4) {
    // Taken as a skip, then read: a body that ends in the field has always
    // been told so in the words of a skip.
    body.Skip(2);
    body.Seek(body.Position() - 2);
    fields.Deblocking = body.ReadWord();
  }
  // Some writers leave ImageDataSize 0 (a Java graphics library does) or
  // give more than the body holds: players read the image data to the end
  // of the body then, and show the picture opaque.
  if (imageDataSize == 0 || imageDataSize > body.Remaining()) {
    fields.ImageData = body.ReadBytes(body.Remaining());
    fields.ImageDataSizeIgnored = true;
    return fields;
  }
  fields.ImageData = body.ReadBytes(imageDataSize);
  fields.AlphaData = body.ReadBytes(body.Remaining());
  return fields;
}

TJPEGFamilyBody ParseJPEGFamilyBody(const TSWfTag& tag)
{
  return ParseJPEGFamilyBody(tag.TagCode, tag.BodyReader());
}

std::vector<uint8_t> EncodeJPEGFamilyBody(uint16_t tagCode, const TJPEGFamilyBody& body)
{
  RequireJPEGFamily(tagCode);
  TMemoryStream out;
  out.WriteWord(body.CharacterID);
  if (HasImageDataSize(tagCode))
    out.WriteDWord(static_cast<uint32_t>(body.ImageData.size()));
  if (tagCode == TagCode::DefineBitsJPEG4)
    out.WriteWord(body.Deblocking);
  out.Write(body.ImageData);
  if (HasImageDataSize(tagCode))
    out.Write(body.AlphaData);
  return out.TakeBytes();
}
