// One tag record as plain data (TSWfTag): its code, the form of its header
// and its body; and the rule of the record header, which decides between
// the short and the long form.
//
// A record header is 16 bits: the tag code in the upper 10, the body's
// length in the lower 6. A length of 63 there marks the long form: a 32-bit
// length follows, and any length may stand in it.
#pragma once

#include "base/SWFBasicTypes.h"
#include "base/SWFErrors.h"
#include "base/SWFStreams.h"
#include "movie/SWFTagCodes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

inline constexpr uint16_t LongFormMark = 63;

enum class THeaderForm : uint8_t {
  Short,  // 2 bytes; bodies of 0 to 62 bytes
  Long,   // 6 bytes; bodies of any length
};

// The form a body of this length takes when it is written anew: short up to
// 62 bytes, long from 63 on. Records read from a file keep the form they
// were read in: writers may use the long form for a short body too.
THeaderForm FormFor(size_t bodyLength);
size_t HeaderSize(THeaderForm form);

// The 16 bits that begin a record header, taken apart.
struct TRecordWord {
  uint16_t Code = 0;
  uint16_t ShortLength = 0;  // the body's length, or LongFormMark
  THeaderForm Form() const { return ShortLength == LongFormMark ? THeaderForm::Long : THeaderForm::Short; }
};
TRecordWord SplitRecordWord(uint16_t word);

// Writes the header of a record; the short form only holds lengths below 63.
void WriteRecordHeader(TStream& out, uint16_t tagCode, THeaderForm form, uint32_t bodyLength);

// One tag record. Its body is a view: of the block a movie read its file
// into, or of a body the movie holds for it (TSWFParser::SetBody). A record
// never changes its body itself; a movie hands its records out read-only.
// (The lower-case f in the class name is kept as is on purpose.)
class TSWfTag {
public:
  // The body must stay in place while the record is used. A body of 63
  // bytes or more always takes the long form.
  TSWfTag(int32_t index, uint16_t tagCode, std::span<const uint8_t> body, THeaderForm form);
  // The same in the form that FormFor gives.
  TSWfTag(int32_t index, uint16_t tagCode, std::span<const uint8_t> body);

  int32_t Index = 0;     // position among all records of the file, from 0
  uint16_t TagCode = 0;  // 10 bits

  THeaderForm Form() const { return FForm; }
  int32_t BodyLength() const { return static_cast<int32_t>(FLength); }
  // Bytes that SaveToStream writes: header and body.
  int64_t RecordSize() const { return static_cast<int64_t>(HeaderSize(FForm)) + FLength; }
  std::span<const uint8_t> Data() const { return {FBody, FLength}; }
  std::string_view GetTagName() const { return ::GetTagName(TagCode); }

  // Header and body, as read.
  void SaveToStream(TStream& out) const;

  // "tag 5 (tagPlaceObject2)": where this record is, for error messages.
  std::string Where() const;
  // A reader over the body whose errors name this record.
  TSWFStreamReader BodyReader() const;
  // An error whose message begins with Where() and which carries Index.
  ESWFError TagError(const std::string& what, TSWFErrorKind kind) const;

private:
  // Kept to 24 bytes: a movie may hold millions of records.
  THeaderForm FForm;
  uint32_t FLength;
  const uint8_t* FBody;
};

// The id of the character that the body of a tag that defines one
// (DefinesCharacter), or of FreeCharacter, begins with. Raises the reader's
// error for a body too short to hold one.
uint16_t ReadCharacterId(TSWFStreamReader& body);
// The same for a body or a record; none when the body is too short.
std::optional<uint16_t> LeadingCharacterId(std::span<const uint8_t> body);
std::optional<uint16_t> LeadingCharacterId(const TSWfTag& tag);
