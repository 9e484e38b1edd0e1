#include "movie/SWFParser.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFDisplayList.h"
#include "movie/SWFHeader.h"

#include <algorithm>
#include <climits>

namespace {

constexpr uint16_t LongFormMark = 63;

// Indexed by tag code; codes without a name hold nullptr.
constexpr const char* TagNames[] = {
    "tagEnd",                // 0
    "tagShowFrame",          // 1
    "tagDefineShape",        // 2
    "tagFreeCharacter",      // 3
    "tagPlaceObject",        // 4
    "tagRemoveObject",       // 5
    "tagDefineBits",         // 6
    "tagDefineButton",       // 7
    "tagJPEGTables",         // 8
    "tagSetBackgroundColor", // 9
    "tagDefineFont",         // 10
    "tagDefineText",         // 11
    "tagDoAction",           // 12
    "tagDefineFontInfo",     // 13
    "tagDefineSound",        // 14
    "tagStartSound",         // 15
    nullptr,                 // 16
    "tagDefineButtonSound",  // 17
    "tagSoundStreamHead",    // 18
    "tagSoundStreamBlock",   // 19
    "tagDefineBitsLossless", // 20
    "tagDefineBitsJPEG2",    // 21
    "tagDefineShape2",       // 22
    "tagDefineButtonCxform", // 23
    "tagProtect",            // 24
    nullptr,                 // 25
    "tagPlaceObject2",       // 26
    nullptr,                 // 27
    "tagRemoveObject2",      // 28
    nullptr,                 // 29
    nullptr,                 // 30
    nullptr,                 // 31
    "tagDefineShape3",       // 32
    "tagDefineText2",        // 33
    "tagDefineButton2",      // 34
    "tagDefineBitsJPEG3",    // 35
    "tagDefineBitsLossless2",// 36
    "tagDefineEditText",     // 37
    nullptr,                 // 38
    "tagDefineSprite",       // 39
    "tagNameCharacter",      // 40
    nullptr,                 // 41
    nullptr,                 // 42
    "tagFrameLabel",         // 43
    nullptr,                 // 44
    "tagSoundStreamHead2",   // 45
    "tagDefineMorphShape",   // 46
    nullptr,                 // 47
    "tagDefineFont2",        // 48
};

// The RECT record as written: fields of 16 bits unless a value needs more.
std::vector<uint8_t> EncodeRect(const TRect& rect)
{
  const int width = std::max({16, SignedBitWidth(rect.Left), SignedBitWidth(rect.Right),
                              SignedBitWidth(rect.Top), SignedBitWidth(rect.Bottom)});
  if (width > 31)
    throw ESWFError(Format("The frame rectangle (%d, %d, %d, %d) cannot be stored in an SWF file",
                           rect.Left, rect.Top, rect.Right, rect.Bottom),
                    TSWFErrorKind::TooLarge);
  TSWFBitWriter bits;
  bits.PutBits(static_cast<uint32_t>(width), 5);
  for (int32_t value : {rect.Left, rect.Right, rect.Top, rect.Bottom})
    bits.PutSBits(value, width);
  return bits.Bytes();
}

} // namespace

std::string_view GetTagName(uint16_t tagCode)
{
  if (tagCode < std::size(TagNames) && TagNames[tagCode])
    return TagNames[tagCode];
  return "unknown tag (?)";
}

// --- TSWfTag ---------------------------------------------------------------

int32_t TSWfTag::BodyLength() const
{
  return FShortLength == LongFormMark ? static_cast<int32_t>(FLongLength) : FShortLength;
}

int64_t TSWfTag::RecordSize() const
{
  return FShortLength == LongFormMark ? int64_t{FLongLength} + 6 : int64_t{FShortLength} + 2;
}

void TSWfTag::CopyData(uint16_t shortLength, uint32_t longLength, std::span<const uint8_t> source)
{
  shortLength &= LongFormMark;
  if (shortLength == LongFormMark && longLength > INT32_MAX)
    throw TagError(Format("a body of %u bytes is too large", longLength), TSWFErrorKind::TooLarge);
  const size_t length = shortLength == LongFormMark ? longLength : shortLength;
  if (source.size() < length) {
    ESWFReadError error(Format("%s: the body of %zu bytes is cut off after %zu bytes",
                               Where().c_str(), length, source.size()));
    error.AtTag(Index);
    throw error;  // as itself: AtTag's reference is the base class
  }
  FData.assign(source.begin(), source.begin() + static_cast<ptrdiff_t>(length));
  FShortLength = shortLength;
  FLongLength = longLength;
}

void TSWfTag::SetBody(std::vector<uint8_t> body)
{
  if (body.size() > INT32_MAX)
    throw TagError(Format("a body of %zu bytes is too large", body.size()), TSWFErrorKind::TooLarge);
  if (body.size() >= LongFormMark) {
    FShortLength = LongFormMark;
    FLongLength = static_cast<uint32_t>(body.size());
  } else {
    FShortLength = static_cast<uint16_t>(body.size());
  }
  FData = std::move(body);
}

void TSWfTag::WriteHeader(TStream& out) const
{
  out.WriteWord(static_cast<uint16_t>((TagCode << 6) + (FShortLength & LongFormMark)));
  if (FShortLength == LongFormMark)
    out.WriteDWord(FLongLength);
}

void TSWfTag::SaveToStream(TStream& out) const
{
  WriteHeader(out);
  out.Write(FData);
}

std::string TSWfTag::Where() const
{
  return Format("tag %d (%.*s)", Index, static_cast<int>(GetTagName().size()),
                GetTagName().data());
}

ESWFError TSWfTag::TagError(const std::string& what, TSWFErrorKind kind) const
{
  return ESWFError(Where() + ": " + what, kind).AtTag(Index);
}

TSWFStreamReader TSWfTag::BodyReader() const
{
  return TSWFStreamReader(FData, Where(), Index);
}

// --- TSWFParser ------------------------------------------------------------

uint32_t TSWFParser::FileLength() const
{
  return GetLittleEndian32(FHeader.data() + 4);
}

void TSWFParser::SetFileLength(uint32_t length)
{
  PutLittleEndian(FHeader.data() + 4, length, 4);
}

int32_t TSWFParser::Width() const
{
  return static_cast<int32_t>((int64_t{FrameSize.Right} - FrameSize.Left) / 20);
}

int32_t TSWFParser::Height() const
{
  return static_cast<int32_t>((int64_t{FrameSize.Bottom} - FrameSize.Top) / 20);
}

std::unique_ptr<TSWfTag> TSWFParser::CreateTag(uint16_t tagCode)
{
  std::unique_ptr<TSWfTag> tag;
  switch (tagCode) {
  case TSWFTagPlaceObject2::Code:
    tag = std::make_unique<TSWFTagPlaceObject2>();
    break;
  case TSWFTagDefineBitsJPEG2::Code:
    tag = std::make_unique<TSWFTagDefineBitsJPEG2>();
    break;
  case TSWFTagDefineBitsLossless::Code:
    tag = std::make_unique<TSWFTagDefineBitsLossless>();
    break;
  case TSWFTagDefineBitsLossless2::Code:
    tag = std::make_unique<TSWFTagDefineBitsLossless2>();
    break;
  default:
    tag = std::make_unique<TSWfTag>();
  }
  tag->TagCode = tagCode;
  return tag;
}

void TSWFParser::LoadFromFile(const std::string& fileName)
{
  TInputFile file(fileName);
  TSequentialInput input(file);
  Load(input);
}

void TSWFParser::LoadFromBytes(std::span<const uint8_t> file)
{
  TSequentialInput input(file);
  Load(input);
}

// Builds the new movie apart and takes it over only when nothing failed.
void TSWFParser::Load(TSequentialInput& input)
{
  RequireUncompressedSignature(input.Peek(std::min<uint64_t>(3, input.Size())));
  if (input.Size() < HeaderBlockSize)
    throw ESWFError(Format("The file is too short to be an SWF movie: %llu bytes",
                           static_cast<unsigned long long>(input.Size())),
                    TSWFErrorKind::NotAMovie);
  TSWFParser movie;
  const std::span<const uint8_t> headerBlock = input.Peek(HeaderBlockSize);
  std::copy(headerBlock.begin(), headerBlock.end(), movie.FHeader.begin());
  movie.CheckFileLength(input.Size());
  // Read no further than FileLength, nor than the file really has: some
  // writers leave a placeholder length far beyond the file's end.
  input.LimitTo(movie.FileLength());
  movie.LoadFrame(input);
  movie.LoadTags(input);
  *this = std::move(movie);
}

void TSWFParser::CheckFileLength(uint64_t fileSize)
{
  const uint32_t declared = FileLength();
  if (declared > fileSize)
    Warn(4, -1, 0, Format("FileLength is %u bytes, but the file has only %llu", declared,
                          static_cast<unsigned long long>(fileSize)));
  else if (declared < fileSize)
    Warn(declared, -1, fileSize - declared,
         Format("%llu bytes after the FileLength of %u bytes are ignored",
                static_cast<unsigned long long>(fileSize - declared), declared));
}

// The frame rectangle, frame rate and frame count behind the header block.
void TSWFParser::LoadFrame(TSequentialInput& input)
{
  const uint64_t end = input.Remaining();
  const int rectBits = end > HeaderBlockSize ? input.Peek(HeaderBlockSize + 1).back() >> 3 : 0;
  const uint64_t headerSize = HeaderBlockSize + (5 + 4 * rectBits + 7) / 8 + 4;
  if (end < headerSize)
    throw ESWFError(Format("Not a complete SWF movie: its header, frame rectangle, frame rate "
                           "and frame count need %llu bytes, but only %llu are there",
                           static_cast<unsigned long long>(headerSize),
                           static_cast<unsigned long long>(end)),
                    TSWFErrorKind::Damaged);
  TSWFStreamReader reader(input.Take(headerSize), "movie");
  reader.Position = HeaderBlockSize;
  FrameSize = reader.ReadRect();
  FrameRate = reader.ReadWord();
  FrameCount = reader.ReadWord();
}

// Cuts the rest of the data into records. A record that the end of the data
// cuts off ends the list; everything before it is kept.
void TSWFParser::LoadTags(TSequentialInput& input)
{
  while (input.Remaining() > 0) {
    const uint64_t offset = input.Offset();
    const uint64_t left = input.Remaining();
    const auto index = static_cast<int32_t>(FTags.size());
    const std::string problem = LoadRecord(input);
    if (!problem.empty()) {
      Warn(offset, index, left, Format("record %d at offset %llu: %s; %llu bytes ignored", index,
                                       static_cast<unsigned long long>(offset), problem.c_str(),
                                       static_cast<unsigned long long>(left)));
      return;
    }
  }
}

// Loads the record at the input's position, or says what cuts it off.
std::string TSWFParser::LoadRecord(TSequentialInput& input)
{
  if (input.Remaining() < 2)
    return "the record header is cut off";
  const uint16_t header = GetLittleEndian16(input.Take(2).data());
  const auto tagCode = static_cast<uint16_t>(header >> 6);
  const auto shortLength = static_cast<uint16_t>(header & LongFormMark);
  const std::string_view name = GetTagName(tagCode);
  uint32_t longLength = 0;
  if (shortLength == LongFormMark) {
    if (input.Remaining() < 4)
      return Format("the long header of %.*s is cut off", static_cast<int>(name.size()),
                    name.data());
    longLength = GetLittleEndian32(input.Take(4).data());
    if (longLength > INT32_MAX)
      return Format("%.*s claims a body of %u bytes", static_cast<int>(name.size()), name.data(),
                    longLength);
  }
  const uint64_t bodyLength = shortLength == LongFormMark ? longLength : shortLength;
  if (bodyLength > input.Remaining())
    return Format("the body of %.*s (%llu bytes) is cut off after %llu bytes",
                  static_cast<int>(name.size()), name.data(),
                  static_cast<unsigned long long>(bodyLength),
                  static_cast<unsigned long long>(input.Remaining()));
  std::unique_ptr<TSWfTag> tag = CreateTag(tagCode);
  tag->Index = static_cast<int32_t>(FTags.size());
  tag->CopyData(shortLength, longLength, input.Take(bodyLength));
  FTags.push_back(std::move(tag));
  return {};
}

void TSWFParser::Warn(uint64_t offset, int32_t tagIndex, uint64_t ignored, std::string text)
{
  FLoadWarnings.push_back({offset, tagIndex, ignored, std::move(text)});
}

void TSWFParser::SaveToFile(const std::string& fileName)
{
  TSafeFileWriter file(fileName);
  SaveToStream(file);
  file.Commit();
}

void TSWFParser::SaveToStream(TStream& out)
{
  const std::vector<uint8_t> rect = EncodeRect(FrameSize);
  uint64_t length = HeaderBlockSize + rect.size() + 4;
  for (const auto& tag : FTags)
    length += static_cast<uint64_t>(tag->RecordSize());
  if (length > UINT32_MAX)
    throw ESWFError(Format("The movie is too large to save: %llu bytes, but an SWF file holds "
                           "at most 4294967295", static_cast<unsigned long long>(length)),
                    TSWFErrorKind::TooLarge);
  SetFileLength(static_cast<uint32_t>(length));

  out.Write(FHeader);
  out.Write(rect);
  out.WriteWord(FrameRate);
  out.WriteWord(FrameCount);
  for (const auto& tag : FTags)
    tag->SaveToStream(out);
}

void TSWFParser::WriteRect(TStream& out, const TRect& rect)
{
  out.Write(EncodeRect(rect));
}
