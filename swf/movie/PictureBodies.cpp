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

ESWFError NotJPEGFamily(uint16_t tagCode)
{
  return ESWFError(Format("tag code %u carries no JPEG, PNG or GIF data", unsigned{tagCode}));
}

void RequireJPEGFamily(uint16_t tagCode)
{
  if (!IsJPEGFamilyCode(tagCode))
    throw NotJPEGFamily(tagCode);
}

// Reads the fixed fields of a body and keeps the first failure instead of
// raising it: after one, every read gives zero or nothing, and Outcome
// gives the failure.
class TFieldReader {
public:
  explicit TFieldReader(TSWFStreamReader& body) : FBody(body) {}

  bool Failed() const { return FFailure.has_value(); }
  uint8_t Byte() { return CanRead(1) ? FBody.ReadByte() : 0; }
  uint16_t Word() { return CanRead(2) ? FBody.ReadWord() : 0; }
  uint32_t DWord() { return CanRead(4) ? FBody.ReadDWord() : 0; }
  std::span<const uint8_t> Bytes(int64_t count)
  {
    return CanRead(count) ? FBody.ReadBytes(count) : std::span<const uint8_t>();
  }
  void Peek(int64_t count) { CanRead(count); }
  std::span<const uint8_t> Rest() { return Bytes(FBody.Remaining()); }
  int64_t Remaining() const { return Failed() ? 0 : FBody.Remaining(); }
  // A word whose absence is told as a failed skip.
  uint16_t WordOrSkipFailure()
  {
    if (!Failed() && !FBody.CanSkip(2))
      FFailure = FBody.SkipFailure(2);
    return Word();
  }

  template <typename T>
  TOrError<T> Outcome(T fields)
  {
    if (FFailure)
      return std::move(*FFailure);
    return fields;
  }

private:
  bool CanRead(int64_t count)
  {
    if (Failed())
      return false;
    if (FBody.CanRead(count))
      return true;
    FFailure = FBody.ReadFailure(count);
    return false;
  }

  TSWFStreamReader& FBody;
  std::optional<ESWFError> FFailure;
};

} // namespace

TOrError<TLosslessBody> TryParseLosslessBody(TSWFStreamReader reader)
{
  TFieldReader body(reader);
  TLosslessBody fields;
  fields.CharacterID = body.Word();
  fields.Format = body.Byte();
  fields.Width = body.Word();
  fields.Height = body.Word();
  if (!body.Failed()) {
    switch (fields.Format) {
    case ColorMappedFormat:
      fields.ColorTableSize = body.Byte();
      break;
    case RGB15Format:
    case TrueColourFormat:
      body.Peek(FormerTableSizeField(fields.Format));
      break;
    default:
      return ESWFError("Invalid BitFormat", TSWFErrorKind::Unsupported).OfTagNamed("DefineBitsLossless");
    }
  }
  fields.ZLibData = body.Rest();
  return body.Outcome(fields);
}

TOrError<TLosslessBody> TryParseLosslessBody(const TSWfTag& tag)
{
  return TryParseLosslessBody(tag.BodyReader());
}

TLosslessBody ParseLosslessBody(TSWFStreamReader body)
{
  return TryParseLosslessBody(std::move(body)).ValueOrRaise();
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

TOrError<TJPEGFamilyBody> TryParseJPEGFamilyBody(uint16_t tagCode, TSWFStreamReader reader)
{
  if (!IsJPEGFamilyCode(tagCode))
    return NotJPEGFamily(tagCode);
  if (tagCode == TagCode::DefineBitsJPEG2 && reader.Remaining() < 2)
    return ESWFError(NoJPEGStartMessage, TSWFErrorKind::Damaged);
  TFieldReader body(reader);
  TJPEGFamilyBody fields;
  fields.CharacterID = body.Word();
  if (!HasImageDataSize(tagCode)) {
    fields.ImageData = body.Rest();
    return body.Outcome(fields);
  }
  const uint32_t imageDataSize = body.DWord();
  // A body that ends in the deblocking value has always been told so in
  // the words of a skip.
  if (tagCode == TagCode::DefineBitsJPEG4)
    fields.Deblocking = body.WordOrSkipFailure();
  // Some writers leave ImageDataSize 0 (a Java graphics library does) or
  // give more than the body holds: players read the image data to the end
  // of the body then, and show the picture opaque.
  if (!body.Failed() && (imageDataSize == 0 || imageDataSize > body.Remaining())) {
    fields.ImageData = body.Rest();
    fields.ImageDataSizeIgnored = true;
    return body.Outcome(fields);
  }
  fields.ImageData = body.Bytes(imageDataSize);
  fields.AlphaData = body.Rest();
  return body.Outcome(fields);
}

TOrError<TJPEGFamilyBody> TryParseJPEGFamilyBody(const TSWfTag& tag)
{
  return TryParseJPEGFamilyBody(tag.TagCode, tag.BodyReader());
}

TJPEGFamilyBody ParseJPEGFamilyBody(uint16_t tagCode, TSWFStreamReader body)
{
  return TryParseJPEGFamilyBody(tagCode, std::move(body)).ValueOrRaise();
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
