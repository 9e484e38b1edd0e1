#include "movie/SWFParser.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFCompression.h"
#include "movie/SWFDisplayList.h"
#include "movie/SWFHeader.h"

#include <algorithm>
#include <climits>
#include <new>
#include <variant>

namespace {

constexpr uint16_t LongFormMark = 63;
constexpr uint16_t JPEGTablesCode = 8;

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

size_t TSWfTag::CheckedLength(uint16_t shortLength, uint32_t longLength,
                              std::span<const uint8_t> source) const
{
  if (shortLength == LongFormMark && longLength > INT32_MAX)
    throw TagError(Format("a body of %u bytes is too large", longLength), TSWFErrorKind::TooLarge);
  const size_t length = shortLength == LongFormMark ? longLength : shortLength;
  if (source.size() < length) {
    ESWFReadError error(Format("the body of %zu bytes is cut off after %zu bytes", length,
                               source.size()));
    error.AtTag(Index, Where());
    throw error;  // as itself: AtTag's reference is the base class
  }
  return length;
}

void TSWfTag::CopyData(uint16_t shortLength, uint32_t longLength, std::span<const uint8_t> source)
{
  shortLength &= LongFormMark;
  OwnCopyOf(source.first(CheckedLength(shortLength, longLength, source)));
  FShortLength = shortLength;
  FLongLength = longLength;
}

void TSWfTag::ViewData(uint16_t shortLength, uint32_t longLength, std::span<const uint8_t> source)
{
  shortLength &= LongFormMark;
  CheckedLength(shortLength, longLength, source);
  FreeBody();
  FBody = source.data();
  FShortLength = shortLength;
  FLongLength = longLength;
}

void TSWfTag::SetBody(const std::vector<uint8_t>& body)
{
  if (body.size() > INT32_MAX)
    throw TagError(Format("a body of %zu bytes is too large", body.size()), TSWFErrorKind::TooLarge);
  OwnCopyOf(body);
  if (body.size() >= LongFormMark) {
    FShortLength = LongFormMark;
    FLongLength = static_cast<uint32_t>(body.size());
  } else {
    FShortLength = static_cast<uint16_t>(body.size());
  }
}

// An empty body takes no memory.
void TSWfTag::OwnCopyOf(std::span<const uint8_t> bytes)
{
  uint8_t* copy = bytes.empty() ? nullptr : new uint8_t[bytes.size()];
  std::copy(bytes.begin(), bytes.end(), copy);
  FreeBody();
  FBody = copy;
  FOwnsBody = copy != nullptr;
}

void TSWfTag::FreeBody()
{
  if (FOwnsBody)
    delete[] FBody;
  FBody = nullptr;
  FOwnsBody = false;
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
  out.Write(Data());
}

std::string TSWfTag::Where() const
{
  return Format("tag %d (%.*s)", Index, static_cast<int>(GetTagName().size()),
                GetTagName().data());
}

ESWFError TSWfTag::TagError(const std::string& what, TSWFErrorKind kind) const
{
  return ESWFError(what, kind).AtTag(Index, Where());
}

TSWFStreamReader TSWfTag::BodyReader() const
{
  return TSWFStreamReader(Data(), Where(), Index);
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

namespace {

template <class TTag>
std::unique_ptr<TSWfTag> Make()
{
  return std::make_unique<TTag>();
}

// The codes that have a class of their own; every other code is a TSWfTag.
constexpr std::pair<uint16_t, std::unique_ptr<TSWfTag> (*)()> OwnClasses[] = {
    {TSWFTagPlaceObject2::Code, Make<TSWFTagPlaceObject2>},
    {TSWFTagDefineBitsJPEG2::Code, Make<TSWFTagDefineBitsJPEG2>},
    {TSWFTagDefineBitsLossless::Code, Make<TSWFTagDefineBitsLossless>},
    {TSWFTagDefineBitsLossless2::Code, Make<TSWFTagDefineBitsLossless2>},
};

auto FindOwnClass(uint16_t tagCode)
{
  return std::find_if(std::begin(OwnClasses), std::end(OwnClasses),
                      [&](const auto& entry) { return entry.first == tagCode; });
}

} // namespace

bool TSWFParser::HasOwnClass(uint16_t tagCode)
{
  return FindOwnClass(tagCode) != std::end(OwnClasses);
}

std::unique_ptr<TSWfTag> TSWFParser::CreateTag(uint16_t tagCode)
{
  const auto ownClass = FindOwnClass(tagCode);
  std::unique_ptr<TSWfTag> tag =
      ownClass != std::end(OwnClasses) ? ownClass->second() : std::make_unique<TSWfTag>();
  tag->TagCode = tagCode;
  return tag;
}

namespace {

// How much of a file of fileSize bytes that begins with start (its first
// bytes, up to the frame rectangle's first) is read: no further than
// FileLength, nor than the file really has (some writers leave a
// placeholder length far beyond the file's end); the whole file when
// FileLength is too small to count.
uint64_t BytesToRead(std::span<const uint8_t> start, uint64_t fileSize)
{
  RequireUncompressedSignature(start);
  if (fileSize < HeaderBlockSize)
    throw ESWFError(Format("The file is too short to be an SWF movie: %llu bytes",
                           static_cast<unsigned long long>(fileSize)),
                    TSWFErrorKind::NotAMovie);
  const uint32_t fileLength = GetLittleEndian32(start.data() + 4);
  if (!FileLengthCounts(fileLength, MovieHeaderSize(start)))
    return fileSize;
  return std::min<uint64_t>(fileSize, fileLength);
}

// The bytes BytesToRead looks at.
std::span<const uint8_t> StartOf(std::span<const uint8_t> file)
{
  return file.first(std::min(file.size(), HeaderBlockSize + 1));
}

bool InflateFirst(std::span<const uint8_t> start, TSWFLoadMode mode)
{
  const std::optional<TSWFCompression> compression = SignatureCompression(start);
  return mode == TSWFLoadMode::AnyCompression && compression && compression != TSWFCompression::None;
}

} // namespace

void TSWFParser::LoadFromFile(const std::string& fileName, TSWFLoadMode mode)
{
  TInputFile file(fileName);
  uint8_t start[HeaderBlockSize + 1];
  const size_t got = file.ReadAt(0, start, sizeof start);
  if (InflateFirst({start, got}, mode))
    return LoadCompressed(file, file.Size());
  const uint64_t size = BytesToRead({start, got}, file.Size());
  TFileBlock block = ReadFileStart(file, size);
  Load(std::move(block.Bytes), block.Size, file.Size(), TSWFCompression::None);
}

void TSWFParser::LoadFromBytes(std::span<const uint8_t> file, TSWFLoadMode mode)
{
  if (InflateFirst(StartOf(file), mode)) {
    TBlockSource source(file);
    return LoadCompressed(source, file.size());
  }
  const auto size = static_cast<size_t>(BytesToRead(StartOf(file), file.size()));
  std::shared_ptr<uint8_t> block = NewByteBlock(size);
  std::copy_n(file.begin(), size, block.get());
  Load(std::move(block), size, file.size(), TSWFCompression::None);
}

void TSWFParser::LoadFromBlock(std::vector<uint8_t> file)
{
  BytesToRead(StartOf(file), file.size());
  const auto owner = std::make_shared<const std::vector<uint8_t>>(std::move(file));
  Load(TBlock(owner, owner->data()), owner->size(), owner->size(), TSWFCompression::None);
}

// The movie takes the inflated block as its own: the compressed file is
// never held whole, and the movie only once.
void TSWFParser::LoadCompressed(TByteSource& file, uint64_t fileSize)
{
  TInflatedMovie inflated = InflateMovie(file, fileSize);
  Load(std::move(inflated.Block), inflated.Size, inflated.InflatedSize, inflated.Compression);
  // The damage first: what follows from it comes after.
  if (inflated.Problem)
    FLoadWarnings.insert(FLoadWarnings.begin(), std::move(*inflated.Problem));
}

// Builds the new movie apart and takes it over only when nothing failed.
void TSWFParser::Load(TBlock block, size_t size, uint64_t movieSize, TSWFCompression compression)
{
  TSequentialInput input({block.get(), size});
  TSWFParser movie;
  const std::span<const uint8_t> headerBlock = input.Peek(HeaderBlockSize);
  std::copy(headerBlock.begin(), headerBlock.end(), movie.FHeader.begin());
  movie.FCompression = compression;
  const uint64_t headerSize = MovieHeaderSize(StartOf({block.get(), size}));
  if (auto warning = FileLengthWarning(movie.FileLength(), headerSize, movieSize, compression))
    movie.FLoadWarnings.push_back(std::move(*warning));
  if (FileLengthCounts(movie.FileLength(), headerSize))
    input.LimitTo(movie.FileLength());
  movie.LoadFrame(input, headerSize);
  movie.FBlock = std::move(block);
  movie.LoadTags(input);
  *this = std::move(movie);
}

// The frame rectangle, frame rate and frame count behind the header block.
void TSWFParser::LoadFrame(TSequentialInput& input, uint64_t headerSize)
{
  RequireMovieHeader(headerSize, input.Remaining());
  TSWFStreamReader reader(input.Take(headerSize), "movie");
  reader.Position = HeaderBlockSize;
  FrameSize = reader.ReadRect();
  FrameRate = reader.ReadWord();
  FrameCount = reader.ReadWord();
}

// The header of the record at the input's position, taken from the input,
// with a body that the input holds; or what cuts the record off.
std::variant<TSWFParser::TRecordHeader, std::string> TSWFParser::TakeRecordHeader(
    TSequentialInput& input)
{
  if (input.Remaining() < 2)
    return "the record header is cut off";
  const uint16_t word = GetLittleEndian16(input.Take(2).data());
  TRecordHeader header;
  header.TagCode = static_cast<uint16_t>(word >> 6);
  header.ShortLength = static_cast<uint16_t>(word & LongFormMark);
  const auto named = [&](const char* format, auto... values) {
    const std::string_view name = GetTagName(header.TagCode);
    return Format(format, static_cast<int>(name.size()), name.data(), values...);
  };
  if (header.ShortLength == LongFormMark) {
    if (input.Remaining() < 4)
      return named("the long header of %.*s is cut off");
    header.LongLength = GetLittleEndian32(input.Take(4).data());
    if (header.LongLength > INT32_MAX)
      return named("%.*s claims a body of %u bytes", header.LongLength);
  }
  const uint64_t bodyLength =
      header.ShortLength == LongFormMark ? header.LongLength : header.ShortLength;
  if (bodyLength > input.Remaining())
    return named("the body of %.*s (%llu bytes) is cut off after %llu bytes",
                 static_cast<unsigned long long>(bodyLength),
                 static_cast<unsigned long long>(input.Remaining()));
  header.Body = input.Take(bodyLength);
  return header;
}

// Cuts the rest of the data into records. A record that the end of the data
// cuts off ends the list; everything before it is kept.
void TSWFParser::LoadTags(TSequentialInput& input)
{
  ReservePlainTags(input);
  while (input.Remaining() > 0) {
    const uint64_t offset = input.Offset();
    const uint64_t left = input.Remaining();
    const auto index = static_cast<int32_t>(FTags.size());
    const auto header = TakeRecordHeader(input);
    if (const auto* problem = std::get_if<std::string>(&header)) {
      FLoadWarnings.push_back({offset, index, left,
                               Format("record %d at offset %llu: %s; %llu bytes ignored", index,
                                      static_cast<unsigned long long>(offset), problem->c_str(),
                                      static_cast<unsigned long long>(left)),
                               TSWFWarningKind::RecordCutOff});
      return;
    }
    AddTag(std::get<TRecordHeader>(header));
  }
}

// Counts the records first, so that the tags of the plain class are made in
// one block and the list of tags is allocated once.
void TSWFParser::ReservePlainTags(TSequentialInput input)
{
  size_t records = 0;
  size_t plain = 0;
  while (input.Remaining() > 0) {
    const auto header = TakeRecordHeader(input);
    if (!std::holds_alternative<TRecordHeader>(header))
      break;
    ++records;
    plain += HasOwnClass(std::get<TRecordHeader>(header).TagCode) ? 0 : 1;
  }
  FTags.reserve(records);
  FPlainTags = std::make_unique<TPlainTags>(plain);
}

void TSWFParser::AddTag(const TRecordHeader& header)
{
  TSWfTag* tag = HasOwnClass(header.TagCode) || !FPlainTags ? nullptr : FPlainTags->Add();
  if (!tag)
    tag = FOwnClassTags.emplace_back(CreateTag(header.TagCode)).get();
  tag->TagCode = header.TagCode;
  tag->Index = static_cast<int32_t>(FTags.size());
  tag->ViewData(header.ShortLength, header.LongLength, header.Body);
  if (tag->TagCode == JPEGTablesCode)
    FJPEGTablesIndices.push_back(static_cast<uint32_t>(tag->Index));
  FTags.push_back(tag);
}

const TSWfTag* TSWFParser::JPEGTablesBefore(size_t index) const
{
  const auto after = std::lower_bound(FJPEGTablesIndices.begin(), FJPEGTablesIndices.end(), index);
  return after == FJPEGTablesIndices.begin() ? nullptr : FTags[*std::prev(after)];
}

void TSWFParser::ClearTags()
{
  FTags.clear();
  FJPEGTablesIndices.clear();
  FOwnClassTags.clear();
  FPlainTags.reset();
}

TSWFParser::TPlainTags::TPlainTags(size_t capacity)
    : FStorage(NewByteBlock(capacity * sizeof(TSWfTag))), FCapacity(capacity)
{
}

TSWFParser::TPlainTags::~TPlainTags()
{
  auto* tags = reinterpret_cast<TSWfTag*>(FStorage.get());
  for (size_t i = 0; i < FUsed; ++i)
    tags[i].~TSWfTag();
}

TSWfTag* TSWFParser::TPlainTags::Add()
{
  if (FUsed == FCapacity)
    return nullptr;
  return new (FStorage.get() + FUsed++ * sizeof(TSWfTag)) TSWfTag;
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
