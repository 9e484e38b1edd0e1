/*
 * Loads an SWF movie into one shared block and cuts it into tag records whose bodies are views
 * into that block, then writes it back out. Every load path (a file, bytes, a handed-over vector,
 * or compressed data inflated first) ends in Load. Load builds a fresh movie from the header
 * block, frame rectangle and records, and moves it over this one only at the end, so a throw
 * leaves the old movie intact. SetBody gives a record an owned vector kept in FOwnBodies, and
 * BodyOwner hands out whichever owner keeps a body's bytes alive. SaveToStream recomputes
 * FileLength and rewrites everything, including a cut-off record and the bytes after FileLength.
 */
#include "movie/SWFParser.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"
#include "movie/SWFCompression.h"
#include "movie/SWFHeader.h"

#include <algorithm>
#include <climits>
#include <variant>

namespace {

// The RECT record as written: fields of 16 bits unless a value needs more.
std::vector<uint8_t> EncodeRect(const TRect& rect)
{
  // Fields are never narrower than 16 bits, so a rectangle whose values all fit in 16 signed bits
  // is written with 16-bit fields.
  const int width = std::max({16, SignedBitWidth(rect.Left), SignedBitWidth(rect.Right),
                              SignedBitWidth(rect.Top), SignedBitWidth(rect.Bottom)});
  // The width is stored in 5 bits, so 31 is the widest field a rectangle can declare.
  if (width > 31)
    throw ESWFError(Format("The frame rectangle (%d, %d, %d, %d) cannot be stored in an SWF file",
                           rect.Left, rect.Top, rect.Right, rect.Bottom),
                    TSWFErrorKind::TooLarge);
  TSWFBitWriter bits;
  // The 5-bit width comes first, then Left, Right, Top and Bottom in that order, each as a signed
  // field of that width.
  bits.PutBits(static_cast<uint32_t>(width), 5);
  for (int32_t value : {rect.Left, rect.Right, rect.Top, rect.Bottom})
    bits.PutSBits(value, width);
  return bits.Bytes();
}

} // namespace

// --- TSWFParser ------------------------------------------------------------

uint32_t TSWFParser::FileLength() const
{
  // FileLength is bytes 4 to 7 of the header block, little-endian.
  return GetLittleEndian32(FHeader.data() + 4);
}

void TSWFParser::SetFileLength(uint32_t length)
{
  PutLittleEndian(FHeader.data() + 4, length, 4);
}

int32_t TSWFParser::Width() const
{
  // 20 twips make a pixel. The subtraction is done in 64 bits so extreme edges cannot overflow;
  // Right 11000 and Left 0 give 550.
  return static_cast<int32_t>((int64_t{FrameSize.Right} - FrameSize.Left) / 20);
}

int32_t TSWFParser::Height() const
{
  return static_cast<int32_t>((int64_t{FrameSize.Bottom} - FrameSize.Top) / 20);
}

namespace {

// Checks that a file of fileSize bytes that begins with start (its first
// bytes, up to the frame rectangle's first) may be an uncompressed movie.
// All of it is read: what follows FileLength is no part of the movie, but
// a save keeps it.
void RequireUncompressedFile(std::span<const uint8_t> start, uint64_t fileSize)
{
  // The signature is checked first, so a short file that is compressed or foreign gets the
  // signature error, not the length error.
  RequireUncompressedSignature(start);
  if (fileSize < HeaderBlockSize)
    throw ESWFError(Format("The file is too short to be an SWF movie: %llu bytes",
                           static_cast<unsigned long long>(fileSize)),
                    TSWFErrorKind::NotAMovie);
}

// The bytes RequireUncompressedFile looks at.
std::span<const uint8_t> StartOf(std::span<const uint8_t> file)
{
  // The header block plus one byte: the signature for the checks and the rectangle's first byte
  // for MovieHeaderSize; fewer bytes when the file is shorter.
  return file.first(std::min(file.size(), HeaderBlockSize + 1));
}

bool InflateFirst(std::span<const uint8_t> start, TSWFLoadMode mode)
{
  const std::optional<TSWFCompression> compression = SignatureCompression(start);
  // Only AnyCompression inflates. In Uncompressed mode, a CWS or ZWS file goes on to
  // RequireUncompressedFile and raises of kind Compressed.
  return mode == TSWFLoadMode::AnyCompression && compression && compression != TSWFCompression::None;
}

} // namespace

void TSWFParser::LoadFromFile(const std::string& fileName, TSWFLoadMode mode, const TMemoryLimits& limits)
{
  TInputFile file(fileName);
  uint8_t start[HeaderBlockSize + 1];
  const size_t got = file.ReadAt(0, start, sizeof start);
  if (InflateFirst({start, got}, mode)) {
    LoadCompressed(file, file.Size(), limits);
  } else {
    RequireUncompressedFile({start, got}, file.Size());
    // The limit is checked before the file is read, so an oversized uncompressed movie is refused
    // without allocating its block.
    RequireWithinLimit(limits, file.Size(), "The movie");
    TFileBlock block = ReadFileStart(file, file.Size());
    Load(std::move(block.Bytes), block.Size, file.Size(), TSWFCompression::None);
  }
  // This must follow the load, because Load's move-assignment of a fresh movie clears FSourceFile;
  // it is skipped whenever loading throws.
  FSourceFile = file.Identity();
}

void TSWFParser::LoadFromBytes(std::span<const uint8_t> file, TSWFLoadMode mode, const TMemoryLimits& limits)
{
  if (InflateFirst(StartOf(file), mode)) {
    TBlockSource source(file);
    return LoadCompressed(source, file.size(), limits);
  }
  RequireUncompressedFile(StartOf(file), file.size());
  RequireWithinLimit(limits, file.size(), "The movie");
  std::shared_ptr<uint8_t> block = NewByteBlock(file.size());
  // The bytes are copied because the caller keeps its span, while the block must outlive it.
  // FSourceFile ends up empty because Load replaces the whole movie.
  std::copy(file.begin(), file.end(), block.get());
  Load(std::move(block), file.size(), file.size(), TSWFCompression::None);
}

void TSWFParser::LoadFromBlock(std::vector<uint8_t> file)
{
  RequireUncompressedFile(StartOf(file), file.size());
  // The aliasing pointer points at the vector's data but shares ownership of the whole vector, so
  // any body view keeps the vector alive.
  const auto owner = std::make_shared<const std::vector<uint8_t>>(std::move(file));
  Load(TBlock(owner, owner->data()), owner->size(), owner->size(), TSWFCompression::None);
}

// The movie takes the inflated block as its own: the compressed file is
// never held whole, and the movie only once.
void TSWFParser::LoadCompressed(TByteSource& file, uint64_t fileSize, const TMemoryLimits& limits)
{
  TInflatedMovie inflated = InflateMovie(file, fileSize, limits);
  // Load replaces this movie, warnings included, so the inflation problem can only be added after
  // it. InflatedSize, not Size, lets FileLength warnings compare against everything the data
  // inflated to.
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
  // The input stays at offset 0 here, since LoadFrame takes the header from there, header block
  // included.
  const std::span<const uint8_t> headerBlock = input.Peek(HeaderBlockSize);
  std::copy(headerBlock.begin(), headerBlock.end(), movie.FHeader.begin());
  movie.FCompression = compression;
  // The header size comes from the block's own rectangle byte, never from FileLength.
  const uint64_t headerSize = MovieHeaderSize(StartOf({block.get(), size}));
  if (auto warning = FileLengthWarning(movie.FileLength(), headerSize, movieSize, compression))
    movie.FLoadWarnings.push_back(std::move(*warning));
  // A FileLength that counts stops the records there, so FileLength 100 in a 130-byte file leaves
  // 30 bytes for FAfterEnd.
  if (FileLengthCounts(movie.FileLength(), headerSize))
    input.LimitTo(movie.FileLength());
  movie.LoadFrame(input, headerSize);
  movie.LoadTags(input);
  // end lies past the last record, or past a cut-off record, and FAfterEnd is whatever the block
  // holds beyond it.
  const uint64_t end = input.Offset();
  movie.FAfterEnd = std::span<const uint8_t>(block.get(), size).subspan(static_cast<size_t>(end));
  // Moving the shared pointer leaves the bytes in place, so the record views and spans taken above
  // stay valid.
  movie.FBlock = std::move(block);
  *this = std::move(movie);
}

// The frame rectangle, frame rate and frame count behind the header block.
void TSWFParser::LoadFrame(TSequentialInput& input, uint64_t headerSize)
{
  // Checked before Take, so a short movie raises a Damaged error naming the needed and available
  // byte counts.
  RequireMovieHeader(headerSize, input.Remaining());
  const std::span<const uint8_t> header = input.Take(headerSize);
  // The rectangle's raw bytes: the header without its 8-byte block and without the trailing 4
  // bytes of frame rate and count.
  FRectBytes.assign(header.begin() + HeaderBlockSize, header.end() - 4);
  TSWFStreamReader reader(header, "movie");
  reader.Seek(HeaderBlockSize);
  FrameSize = reader.ReadRect();
  // Kept so that FrameRectBytes can tell whether FrameSize changed after the load.
  FRectRead = FrameSize;
  FrameRate = reader.ReadWord();
  FrameCount = reader.ReadWord();
}

// The header of the record at the input's position, taken from the input,
// with a body that the input holds; or what cuts the record off.
std::variant<TSWFParser::TRecordHeader, std::string> TSWFParser::TakeRecordHeader(
    TSequentialInput& input)
{
  // On failure the input may already have moved past part of the header, so callers that need the
  // record's start keep their own copy.
  if (input.Remaining() < 2)
    return "the record header is cut off";
  const TRecordWord word = SplitRecordWord(GetLittleEndian16(input.Take(2).data()));
  // The tag name is passed first as length and pointer, so the first conversion in every format
  // given here must be %.*s.
  const auto named = [&](const char* format, auto... values) {
    const std::string_view name = GetTagName(word.Code);
    return Format(format, static_cast<int>(name.size()), name.data(), values...);
  };
  uint64_t bodyLength = word.ShortLength;
  if (word.Form() == THeaderForm::Long) {
    if (input.Remaining() < 4)
      return named("the long header of %.*s is cut off");
    const uint32_t longLength = GetLittleEndian32(input.Take(4).data());
    // A long length above INT32_MAX counts as a cut-off, the same bound that SetBody enforces on
    // new bodies.
    if (longLength > INT32_MAX)
      return named("%.*s claims a body of %u bytes", longLength);
    bodyLength = longLength;
  }
  // A body of 50 bytes with only 20 left is reported as cut off after 20 bytes.
  if (bodyLength > input.Remaining())
    return named("the body of %.*s (%llu bytes) is cut off after %llu bytes",
                 static_cast<unsigned long long>(bodyLength),
                 static_cast<unsigned long long>(input.Remaining()));
  return TRecordHeader{word.Code, word.Form(), input.Take(bodyLength)};
}

// Cuts the rest of the data into records. A record that the end of the data
// cuts off ends the list; everything before it is kept.
void TSWFParser::LoadTags(TSequentialInput& input)
{
  // ReserveRecords takes the input by value, so counting consumes nothing here.
  ReserveRecords(input);
  while (input.Remaining() > 0) {
    const uint64_t offset = input.Offset();
    const uint64_t left = input.Remaining();
    const auto index = static_cast<int32_t>(FTags.size());
    // A copy at the record's start, so a cut-off record can be kept from its first header byte.
    TSequentialInput recordStart = input;
    const auto header = TakeRecordHeader(input);
    if (const auto* problem = std::get_if<std::string>(&header)) {
      // Everything left, header included, so a save writes the cut-off record back byte for byte.
      FCutOffRecord = recordStart.Take(static_cast<size_t>(left));
      // recordStart has already been advanced by Take, so the input ends at the data's end and
      // Load's end offset covers the cut-off record.
      input = recordStart;
      FLoadWarnings.push_back({offset, index, left,
                               Format("record %d at offset %llu: %s; %llu bytes ignored", index,
                                      static_cast<unsigned long long>(offset), problem->c_str(),
                                      static_cast<unsigned long long>(left)),
                               TSWFWarningKind::RecordCutOff});
      return;
    }
    AddRecord(std::get<TRecordHeader>(header));
  }
}

// Counts the records first, so that the list is allocated once, at its size.
void TSWFParser::ReserveRecords(TSequentialInput input)
{
  size_t records = 0;
  // Runs the same parsing as LoadTags and stops at the first failure, so the count equals the
  // number of records LoadTags will add.
  while (input.Remaining() > 0 && std::holds_alternative<TRecordHeader>(TakeRecordHeader(input)))
    ++records;
  FTags.reserve(records);
}

void TSWFParser::AddRecord(const TRecordHeader& header)
{
  const auto index = static_cast<int32_t>(FTags.size());
  FTags.emplace_back(index, header.TagCode, header.Body, header.Form);
  // Indices are appended in file order, so the list stays sorted for the lower_bound in
  // JPEGTablesBefore.
  if (header.TagCode == TagCode::JPEGTables)
    FJPEGTablesIndices.push_back(static_cast<uint32_t>(index));
}

const TSWfTag* TSWFParser::JPEGTablesBefore(size_t index) const
{
  // Finds the first table at or after index; the entry before it is the last table strictly before
  // index. With tables at 3 and 9: index 9 gives 3, index 10 gives 9, index 2 gives nullptr.
  const auto after = std::lower_bound(FJPEGTablesIndices.begin(), FJPEGTablesIndices.end(), index);
  return after == FJPEGTablesIndices.begin() ? nullptr : &FTags[*std::prev(after)];
}

void TSWFParser::SetBody(size_t index, std::vector<uint8_t> body)
{
  // Both checks come before any change, so a throw leaves the record as it was.
  if (index >= FTags.size())
    throw ESWFError(Format("the movie has no record %zu", index));
  const TSWfTag& record = FTags[index];
  if (body.size() > INT32_MAX)
    throw record.TagError(Format("a body of %zu bytes is too large", body.size()), TSWFErrorKind::TooLarge);
  auto owned = std::make_shared<const std::vector<uint8_t>>(std::move(body));
  // The vector's bytes sit behind the shared pointer, so moving that pointer into FOwnBodies
  // leaves the new record's view valid.
  FTags[index] = TSWfTag(record.Index, record.TagCode, *owned);
  // A later SetBody on the same index replaces the owner stored here; holders of an earlier
  // BodyOwner still keep the old bytes.
  FOwnBodies[index] = std::move(owned);
}

std::shared_ptr<const void> TSWFParser::BodyOwner(size_t index) const
{
  const auto own = FOwnBodies.find(index);
  if (own != FOwnBodies.end())
    return own->second;
  // Otherwise the body is a view into the loaded block, and sharing the block keeps it alive.
  return FBlock;
}

void TSWFParser::SaveToFile(const std::string& fileName)
{
  SaveMovieToFile(*this, fileName, TSWFCompression::None);
}

std::vector<uint8_t> TSWFParser::FrameRectBytes() const
{
  // The bytes as read are reused only while FrameSize still equals what was read. A rectangle read
  // with 20-bit fields is written back with 20-bit fields; once changed, it is re-encoded with
  // 16-bit fields if its values fit.
  if (!FRectBytes.empty() && FrameSize == FRectRead)
    return FRectBytes;
  return EncodeRect(FrameSize);
}

uint64_t TSWFParser::RecordOffset(size_t index) const
{
  // The header block, the rectangle as it would be saved and 4 bytes of rate and count, then each
  // earlier record's full size. An index past the last record gives the offset just after all
  // records.
  uint64_t offset = HeaderBlockSize + FrameRectBytes().size() + 4;
  for (const TSWfTag& tag : Tags().first(std::min(index, FTags.size())))
    offset += static_cast<uint64_t>(tag.RecordSize());
  return offset;
}

void TSWFParser::SaveToStream(TStream& out)
{
  const std::vector<uint8_t> rect = FrameRectBytes();
  // The length is summed first because FileLength sits in the header, which is written first.
  // FAfterEnd is left out, since those bytes follow the movie.
  uint64_t length = HeaderBlockSize + rect.size() + 4 + FCutOffRecord.size();
  for (const TSWfTag& tag : FTags)
    length += static_cast<uint64_t>(tag.RecordSize());
  if (length > UINT32_MAX)
    throw ESWFError(Format("The movie is too large to save: %llu bytes, but an SWF file holds "
                           "at most 4294967295", static_cast<unsigned long long>(length)),
                    TSWFErrorKind::TooLarge);
  // Stored in FHeader, so FileLength() then reports the length being written.
  SetFileLength(static_cast<uint32_t>(length));

  out.Write(FHeader);
  out.Write(rect);
  out.WriteWord(FrameRate);
  out.WriteWord(FrameCount);
  for (const TSWfTag& tag : FTags)
    tag.SaveToStream(out);
  // The cut-off record, then the bytes after FileLength, in the order they stood in the file.
  for (const std::span<const uint8_t> kept : {FCutOffRecord, FAfterEnd})
    if (!kept.empty())
      out.Write(kept);
}

void TSWFParser::WriteRect(TStream& out, const TRect& rect)
{
  // The same encoding the save uses, so it raises TooLarge for values that need more than 31 bits.
  out.Write(EncodeRect(rect));
}
