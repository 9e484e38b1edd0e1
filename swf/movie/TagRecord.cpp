/*
 * Builds tag records, writes them back, and takes record header words apart. Each constructor
 * settles the header form once; SaveToStream then writes that header and the body through
 * WriteRecordHeader. Where, TagError and BodyReader share one name for a record, so errors raised
 * while reading its body point to it. LeadingCharacterId reads the first word of a body without
 * building names.
 */
#include "movie/TagRecord.h"

static_assert(sizeof(TSWfTag) <= 24, "a movie may hold millions of records");

namespace {

constexpr size_t ShortHeaderSize = 2;
constexpr size_t LongHeaderSize = 6;
// The tag code sits above the six length bits of the header word.
constexpr int CodeShift = 6;

} // namespace

THeaderForm FormFor(size_t bodyLength)
{
  // 63 is the mark itself, so a 63-byte body cannot be short: 62 gives Short, 63 gives Long.
  return bodyLength >= LongFormMark ? THeaderForm::Long : THeaderForm::Short;
}

size_t HeaderSize(THeaderForm form)
{
  return form == THeaderForm::Long ? LongHeaderSize : ShortHeaderSize;
}

TRecordWord SplitRecordWord(uint16_t word)
{
  // LongFormMark has the six low bits set, so it masks out the length. For example, word 0x0443
  // gives code 17 and length 3.
  return {static_cast<uint16_t>(word >> CodeShift), static_cast<uint16_t>(word & LongFormMark)};
}

void WriteRecordHeader(TStream& out, uint16_t tagCode, THeaderForm form, uint32_t bodyLength)
{
  // In the long form the six bits hold the mark, and the real length follows as a 32-bit word.
  const uint16_t length = form == THeaderForm::Long ? LongFormMark : static_cast<uint16_t>(bodyLength);
  out.WriteWord(static_cast<uint16_t>(tagCode << CodeShift | length));
  if (form == THeaderForm::Long)
    out.WriteDWord(bodyLength);
}

// Only a body of 63 bytes or more overrides the form given. A shorter body keeps it, so a long
// header read from a file is written back long.
TSWfTag::TSWfTag(int32_t index, uint16_t tagCode, std::span<const uint8_t> body, THeaderForm form)
    : Index(index), TagCode(tagCode),
      FForm(FormFor(body.size()) == THeaderForm::Long ? THeaderForm::Long : form),
      FLength(static_cast<uint32_t>(body.size())), FBody(body.data())
{
}

TSWfTag::TSWfTag(int32_t index, uint16_t tagCode, std::span<const uint8_t> body)
    : TSWfTag(index, tagCode, body, FormFor(body.size()))
{
}

void TSWfTag::SaveToStream(TStream& out) const
{
  WriteRecordHeader(out, TagCode, FForm, FLength);
  out.Write(Data());
}

std::string TSWfTag::Where() const
{
  const std::string_view name = GetTagName();
  return Format("tag %d (%.*s)", Index, static_cast<int>(name.size()), name.data());
}

ESWFError TSWfTag::TagError(const std::string& what, TSWFErrorKind kind) const
{
  return ESWFError(what, kind).AtTag(Index, Where());
}

TSWFStreamReader TSWfTag::BodyReader() const
{
  return TSWFStreamReader(Data(), Where(), Index);
}

uint16_t ReadCharacterId(TSWFStreamReader& body)
{
  return body.ReadWord();
}

std::optional<uint16_t> LeadingCharacterId(std::span<const uint8_t> body)
{
  if (body.size() < 2)
    return std::nullopt;
  // No names for errors: there can be none, and a check of millions of
  // records should not make them.
  TSWFStreamReader reader(body);
  return ReadCharacterId(reader);
}

std::optional<uint16_t> LeadingCharacterId(const TSWfTag& tag)
{
  return LeadingCharacterId(tag.Data());
}
