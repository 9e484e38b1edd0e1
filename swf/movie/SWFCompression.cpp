#include "movie/SWFCompression.h"

#include "base/ByteOrder.h"
#include "base/SafeFileWriter.h"
#include "base/SWFErrors.h"
#include "base/ZLib.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {

// ZWS: the header block, the compressed length (4 bytes), then the 5 bytes
// of LZMA properties: lc/lp/pb and the dictionary size.
constexpr size_t LZMALengthSize = 4;
constexpr size_t LZMAPropertiesSize = 5;
constexpr size_t LZMAHeaderSize = HeaderBlockSize + LZMALengthSize + LZMAPropertiesSize;
// liblzma's .lzma form: the properties, then the uncompressed size.
constexpr size_t LZMAAloneHeaderSize = LZMAPropertiesSize + 8;
constexpr uint64_t UnknownLZMASize = UINT64_MAX;
constexpr uint32_t MinDictionarySize = 4096;
// The LZMA decoder allocates its whole dictionary up front; larger ones are
// refused rather than allocated. Real movies use a few megabytes.
constexpr uint32_t MaxDictionarySize = uint32_t{1} << 30;
constexpr size_t ChunkSize = 1 << 16;

// LZMA's range coder spends at least 0.022 bits on a decision (its
// probabilities stop 31/2048 short of certainty), and its longest match, 273
// bytes, takes 14 decisions: no LZMA stream inflates to more than about
// 7,100 times its size.
constexpr uint64_t MaxLZMARatio = 8192;
// FileLength has 32 bits: no movie is larger.
constexpr uint64_t LargestMovie = UINT32_MAX;

unsigned long long ULL(uint64_t value)
{
  return value;
}

// The most that a compressed movie of fileSize bytes can inflate to, its
// header block included.
uint64_t PlausibleMovieSize(TSWFCompression compression, uint64_t fileSize)
{
  const bool lzma = compression == TSWFCompression::LZMA;
  const uint64_t header = lzma ? LZMAHeaderSize : HeaderBlockSize;
  const uint64_t data = std::min(fileSize - std::min(fileSize, header), LargestMovie);
  return std::min(LargestMovie,
                  HeaderBlockSize + (lzma ? data * MaxLZMARatio : MaxInflatedSize(static_cast<size_t>(data))));
}

const char* LZMAErrorText(lzma_ret code)
{
  switch (code) {
  case LZMA_MEM_ERROR: return "out of memory";
  case LZMA_FORMAT_ERROR: return "not LZMA data";
  case LZMA_OPTIONS_ERROR: return "unsupported LZMA properties";
  case LZMA_DATA_ERROR: return "the data are corrupt";
  case LZMA_BUF_ERROR: return "the data end early";
  default: return "LZMA error";
  }
}

class TLZMAStream {
public:
  TLZMAStream() = default;
  ~TLZMAStream() { lzma_end(&FStream); }
  TLZMAStream(const TLZMAStream&) = delete;
  TLZMAStream& operator=(const TLZMAStream&) = delete;
  lzma_stream* operator->() { return &FStream; }
  lzma_stream* get() { return &FStream; }

private:
  lzma_stream FStream = LZMA_STREAM_INIT;
};

// Fails a compressor or decompressor that cannot start.
void RequireStarted(lzma_ret code, const char* what)
{
  if (code != LZMA_OK)
    throw ESWFError(Format("Cannot %s LZMA data: %s", what, LZMAErrorText(code)),
                    code == LZMA_MEM_ERROR ? TSWFErrorKind::TooLarge : TSWFErrorKind::General);
}

// The dictionary that decoding needs: the one the properties give, but no
// larger than the movie can be, since references never reach back beyond
// the output's start. A hostile header cannot make us allocate more than
// the data can inflate to.
uint32_t DictionarySize(std::span<const uint8_t> properties, uint64_t movieSize)
{
  const uint32_t stated = GetLittleEndian32(properties.data() + 1);
  const auto dictionary = static_cast<uint32_t>(
      std::min<uint64_t>(stated, std::max<uint64_t>(movieSize, MinDictionarySize)));
  if (dictionary > MaxDictionarySize)
    throw ESWFError(Format("The LZMA data of the movie ask for a dictionary of %u bytes; at most "
                           "%u are allowed", dictionary, MaxDictionarySize),
                    TSWFErrorKind::TooLarge);
  return dictionary;
}

} // namespace

// --- Inflating ---------------------------------------------------------------

namespace {

// The compressed file, read in pieces.
class TCompressedInput {
public:
  explicit TCompressedInput(TByteSource& file) : FFile(file) {}

  // The bytes read and not yet used, read anew when none are left; empty at
  // the end of the file.
  std::span<const uint8_t> Next()
  {
    if (FStart == FEnd) {
      FStart = 0;
      FEnd = FFile.Read(FBuffer, sizeof FBuffer);
    }
    return {FBuffer + FStart, FEnd - FStart};
  }
  void Consume(size_t count)
  {
    FStart += count;
    FOffset += count;
  }
  // Up to count bytes into out; fewer only at the end of the file.
  size_t Read(uint8_t* out, size_t count)
  {
    size_t done = 0;
    for (std::span<const uint8_t> piece; done < count && !(piece = Next()).empty();) {
      const size_t taken = std::min(piece.size(), count - done);
      std::copy_n(piece.begin(), taken, out + done);
      Consume(taken);
      done += taken;
    }
    return done;
  }
  uint64_t Offset() const { return FOffset; }  // in the file, of the next byte to use

private:
  TByteSource& FFile;
  uint8_t FBuffer[ChunkSize];
  size_t FStart = 0;
  size_t FEnd = 0;
  uint64_t FOffset = 0;
};

// One kind of compressed data, inflated piece by piece.
class TDecoder {
public:
  explicit TDecoder(TCompressedInput& input) : FInput(input) {}
  virtual ~TDecoder() = default;
  TDecoder(const TDecoder&) = delete;
  TDecoder& operator=(const TDecoder&) = delete;

  // Up to count bytes; fewer only where the data end, properly or not.
  size_t Inflate(uint8_t* out, size_t count)
  {
    size_t produced = 0;
    while (produced < count && !FEnded) {
      const std::span<const uint8_t> input = FInput.Next();
      size_t consumed = 0;
      produced += Step(input, consumed, out + produced, count - produced);
      FInput.Consume(consumed);
    }
    return produced;
  }
  bool Ended() const { return FEnded; }
  // Why the data ended before their stream did; empty when they did not.
  const std::string& Problem() const { return FProblem; }

protected:
  // Runs the decoder once over input (empty at the end of the file); says
  // how much it consumed and returns how much it produced.
  virtual size_t Step(std::span<const uint8_t> input, size_t& consumed, uint8_t* out,
                      size_t room) = 0;
  void End(std::string problem = {})
  {
    FEnded = true;
    FProblem = std::move(problem);
  }
  TCompressedInput& FInput;

private:
  bool FEnded = false;
  std::string FProblem;
};

class TZLibDecoder : public TDecoder {
public:
  using TDecoder::TDecoder;

protected:
  size_t Step(std::span<const uint8_t> input, size_t& consumed, uint8_t* out, size_t room) override
  {
    z_stream& zs = FInflater.Stream();
    zs.next_in = const_cast<Bytef*>(input.data());
    zs.avail_in = static_cast<uInt>(input.size());
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(std::min<size_t>(room, UINT_MAX));
    const uInt space = zs.avail_out;
    const int code = inflate(&zs, Z_NO_FLUSH);
    consumed = input.size() - zs.avail_in;
    const auto offset = ULL(FInput.Offset() + consumed);
    if (code == Z_STREAM_END)
      End();
    else if (code == Z_BUF_ERROR)  // no progress with room to spare: the input is all used
      End(Format("The zlib data of the movie end at offset %llu of the file, before their "
                 "stream does", offset));
    else if (code != Z_OK)
      End(Format("The zlib data of the movie are damaged near offset %llu of the file (%s)",
                 offset, code == Z_NEED_DICT ? "they need a preset dictionary"
                         : zs.msg ? zs.msg : ZLibErrorText(code)));
    return space - zs.avail_out;
  }

private:
  TZInflateStream FInflater;
};

class TLZMADecoder : public TDecoder {
public:
  // input: just past the header block. movieSize: the most the movie can be.
  TLZMADecoder(TCompressedInput& input, uint64_t movieSize) : TDecoder(input)
  {
    uint8_t rest[LZMALengthSize + LZMAPropertiesSize];
    const size_t got = input.Read(rest, sizeof rest);
    if (got < sizeof rest)
      throw ESWFError(Format("The LZMA movie is cut off in its header: %llu bytes, but the header "
                             "alone takes %zu", ULL(input.Offset()), LZMAHeaderSize),
                      TSWFErrorKind::Damaged);
    const std::span<const uint8_t> properties(rest + LZMALengthSize, LZMAPropertiesSize);
    uint8_t header[LZMAAloneHeaderSize];
    std::copy(properties.begin(), properties.end(), header);
    PutLittleEndian(header + 1, DictionarySize(properties, movieSize), 4);
    std::fill(header + LZMAPropertiesSize, header + LZMAAloneHeaderSize, 0xFF);  // size unknown
    RequireStarted(lzma_alone_decoder(FStream.get(), UnknownLZMASize), "decompress the");
    // liblzma reads nothing while it has no room for output, though the
    // header gives none.
    uint8_t room;
    FStream->next_in = header;
    FStream->avail_in = sizeof header;
    FStream->next_out = &room;
    FStream->avail_out = 1;
    const lzma_ret code = lzma_code(FStream.get(), LZMA_RUN);
    if (code != LZMA_OK || FStream->avail_in != 0)
      throw ESWFError(Format("The LZMA properties of the movie cannot be used: %s",
                             LZMAErrorText(code)),
                      TSWFErrorKind::Damaged);
  }

protected:
  size_t Step(std::span<const uint8_t> input, size_t& consumed, uint8_t* out, size_t room) override
  {
    FStream->next_in = input.data();
    FStream->avail_in = input.size();
    FStream->next_out = out;
    FStream->avail_out = room;
    const lzma_ret code = lzma_code(FStream.get(), input.empty() ? LZMA_FINISH : LZMA_RUN);
    consumed = input.size() - FStream->avail_in;
    const auto offset = ULL(FInput.Offset() + consumed);
    if (code == LZMA_STREAM_END)
      End();
    else if (code == LZMA_BUF_ERROR)
      End(Format("The LZMA data of the movie end at offset %llu of the file, before their end "
                 "marker", offset));
    else if (code != LZMA_OK)
      End(Format("The LZMA data of the movie are damaged near offset %llu of the file (%s)",
                 offset, LZMAErrorText(code)));
    return room - FStream->avail_out;
  }

private:
  TLZMAStream FStream;
};

// A block that grows as the data come. glibc keeps large blocks in pages of
// their own and grows them by remapping those pages, never by copying, so a
// large movie is never held twice; small ones come from the thread's own
// arena, which costs no system call.
class TGrowingBlock {
public:
  static constexpr size_t FirstCapacity = 64 * 1024;

  TGrowingBlock() = default;
  ~TGrowingBlock() { std::free(FBytes); }
  TGrowingBlock(const TGrowingBlock&) = delete;
  TGrowingBlock& operator=(const TGrowingBlock&) = delete;

  size_t Size() const { return FSize; }
  const uint8_t* Bytes() const { return FBytes; }
  // Room after the bytes held, for up to `wanted` more.
  std::span<uint8_t> Room(size_t wanted)
  {
    if (FCapacity - FSize < wanted && FSize == FCapacity)
      Resize(FSize + std::min(wanted, std::max(FCapacity, FirstCapacity)));
    return {FBytes + FSize, std::min(wanted, FCapacity - FSize)};
  }
  void Added(size_t count) { FSize += count; }
  // The bytes held, as a block of their own size.
  std::shared_ptr<uint8_t> Take()
  {
    Resize(std::max<size_t>(FSize, 1));
    FCapacity = 0;
    return std::shared_ptr<uint8_t>(std::exchange(FBytes, nullptr), std::free);
  }

private:
  void Resize(size_t capacity)
  {
    auto* bytes = static_cast<uint8_t*>(std::realloc(FBytes, capacity));
    if (!bytes)
      throw std::bad_alloc();
    FBytes = bytes;
    FCapacity = capacity;
  }

  uint8_t* FBytes = nullptr;
  size_t FCapacity = 0;
  size_t FSize = 0;
};

// Inflates into the block until it holds `end` bytes or the data end.
void InflateInto(TDecoder& decoder, TGrowingBlock& block, uint64_t end)
{
  while (block.Size() < end) {
    const std::span<uint8_t> room = block.Room(static_cast<size_t>(end - block.Size()));
    const size_t got = decoder.Inflate(room.data(), room.size());
    block.Added(got);
    if (got < room.size())
      return;
  }
}

// Inflates to nowhere until the data end or `end` bytes in all; returns how
// many bytes that was.
uint64_t CountInflated(TDecoder& decoder, uint64_t start, uint64_t end)
{
  uint8_t scratch[ChunkSize];
  uint64_t count = start;
  while (count < end) {
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(sizeof scratch, end - count));
    const size_t got = decoder.Inflate(scratch, wanted);
    count += got;
    if (got < wanted)
      break;
  }
  return count;
}

// Raises when the block was stopped at the limit, `inflated` bytes, short
// of the `kept` it would hold, and the data go on: the movie needs more. A
// FileLength that counts only names the size; what decides is the bytes
// the data give.
void RequireNoMoreThanLimit(TDecoder& decoder, uint64_t inflated, uint64_t kept,
                            const TMemoryLimits& limits, uint32_t fileLength)
{
  uint8_t probe;
  if (inflated >= kept || limits.Allows(inflated + 1) || decoder.Inflate(&probe, 1) == 0)
    return;
  if (fileLength > inflated)
    RequireWithinLimit(limits, fileLength, "The uncompressed movie (by its FileLength)");
  throw ESWFError(Format("The uncompressed movie needs more than the memory limit of %s",
                         ByteSizeText(*limits.MaxBytes).c_str()),
                  TSWFErrorKind::OverMemoryLimit);
}

} // namespace

TInflatedMovie InflateMovie(TByteSource& file, uint64_t fileSize, const TMemoryLimits& limits)
{
  TCompressedInput input(file);
  uint8_t header[HeaderBlockSize];
  const size_t start = input.Read(header, sizeof header);
  TInflatedMovie movie;
  movie.Compression = CompressionOf({header, start});
  if (movie.Compression == TSWFCompression::None)
    throw ESWFError("The movie is not compressed: its signature is already FWS");
  if (start < HeaderBlockSize)
    throw ESWFError(Format("The file is too short to be an SWF movie: %zu bytes", start),
                    TSWFErrorKind::NotAMovie);
  header[0] = 'F';
  const uint32_t fileLength = GetLittleEndian32(header + 4);
  uint64_t bound = PlausibleMovieSize(movie.Compression, fileSize);
  std::unique_ptr<TDecoder> decoder;
  if (movie.Compression == TSWFCompression::LZMA) {
    // FileLength counts whatever the frame rectangle when it exceeds the
    // largest movie header; below that it may be taken for absent.
    const bool counts = fileLength >= LargestMovieHeaderSize;
    decoder = std::make_unique<TLZMADecoder>(input, counts ? std::min<uint64_t>(fileLength, bound) : bound);
  } else {
    decoder = std::make_unique<TZLibDecoder>(input);
  }

  TGrowingBlock block;
  std::copy_n(header, HeaderBlockSize, block.Room(HeaderBlockSize).data());
  block.Added(HeaderBlockSize);
  InflateInto(*decoder, block, HeaderBlockSize + 1);  // the frame rectangle's size
  movie.HeaderSize = MovieHeaderSize({block.Bytes(), block.Size()});
  const bool counts = FileLengthCounts(fileLength, movie.HeaderSize);
  const bool lzmaEnds = counts && movie.Compression == TSWFCompression::LZMA && fileLength < bound;
  if (lzmaEnds)
    bound = fileLength;
  const uint64_t kept = counts ? std::min<uint64_t>(fileLength, bound) : bound;
  InflateInto(*decoder, block, limits.MaxBytes ? std::min(kept, *limits.MaxBytes) : kept);
  RequireNoMoreThanLimit(*decoder, block.Size(), kept, limits, counts ? fileLength : 0);
  movie.InflatedSize = CountInflated(*decoder, block.Size(), bound);

  uint8_t probe;
  if (decoder->Problem().empty() && !decoder->Ended() && !lzmaEnds && decoder->Inflate(&probe, 1) > 0)
    movie.Problem = TSWFLoadWarning{movie.InflatedSize, -1, 0,
                                    Format("The compressed data of the movie inflate to more than "
                                           "%llu bytes, more than %s; the rest is ignored",
                                           ULL(bound), bound == LargestMovie
                                                           ? "an SWF movie can hold"
                                                           : "data of their size can hold"),
                                    TSWFWarningKind::CompressedData};
  else if (!decoder->Problem().empty())
    movie.Problem = TSWFLoadWarning{movie.InflatedSize, -1,
                                    counts && fileLength > movie.InflatedSize ? fileLength - movie.InflatedSize : 0,
                                    decoder->Problem() + Format("; the movie ends there, after "
                                                                "%llu bytes", ULL(movie.InflatedSize)),
                                    TSWFWarningKind::CompressedData};
  movie.Size = block.Size();
  movie.Block = block.Take();
  return movie;
}

TSWFCompression CompressionOf(std::span<const uint8_t> file)
{
  if (const std::optional<TSWFCompression> compression = SignatureCompression(file))
    return *compression;
  throw ESWFError("Invalid SWF signature", TSWFErrorKind::NotAMovie);
}

std::vector<TSWFLoadWarning> DecompressMovie(std::span<const uint8_t> file, TStream& out,
                                             const TMemoryLimits& limits)
{
  TBlockSource source(file);
  return DecompressMovie(source, file.size(), out, limits);
}

std::vector<TSWFLoadWarning> DecompressMovie(TByteSource& file, uint64_t fileSize, TStream& out,
                                             const TMemoryLimits& limits)
{
  TInflatedMovie movie = InflateMovie(file, fileSize, limits);
  RequireMovieHeader(movie.HeaderSize, movie.Size);
  uint8_t* const bytes = movie.Block.get();
  std::vector<TSWFLoadWarning> warnings;
  if (movie.Problem)
    warnings.push_back(*movie.Problem);
  if (auto warning = FileLengthWarning(GetLittleEndian32(bytes + 4), movie.HeaderSize,
                                       movie.InflatedSize, movie.Compression))
    warnings.push_back(std::move(*warning));
  PutLittleEndian(bytes + 4, static_cast<uint32_t>(movie.Size), 4);
  out.Write(bytes, movie.Size);
  return warnings;
}

// --- Compressing -------------------------------------------------------------

// One kind of compression: gets the header block once it is whole, then the
// rest of the movie piece by piece.
class TMovieCompressor::TEncoder {
public:
  explicit TEncoder(TStream& out) : FOut(out) {}
  virtual ~TEncoder() = default;
  TEncoder(const TEncoder&) = delete;
  TEncoder& operator=(const TEncoder&) = delete;

  virtual void Start(const uint8_t* headerBlock) = 0;
  virtual void Compress(std::span<const uint8_t> data) = 0;
  virtual void Finish() = 0;

protected:
  TStream& FOut;
};

namespace {

class TZLibEncoder : public TMovieCompressor::TEncoder {
public:
  using TEncoder::TEncoder;

  void Start(const uint8_t* headerBlock) override
  {
    FOut.Write(headerBlock, HeaderBlockSize);
  }
  void Compress(std::span<const uint8_t> data) override { Run(data, Z_NO_FLUSH); }
  void Finish() override { Run({}, Z_FINISH); }

private:
  void Run(std::span<const uint8_t> data, int flush)
  {
    z_stream& zs = FDeflater.Stream();
    const uint8_t* const end = data.data() + data.size();
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = 0;
    for (;;) {
      if (zs.avail_in == 0)
        zs.avail_in = static_cast<uInt>(std::min<uint64_t>(static_cast<uint64_t>(end - zs.next_in), UINT_MAX));
      zs.next_out = FChunk;
      zs.avail_out = sizeof FChunk;
      const int code = deflate(&zs, flush);
      FOut.Write(FChunk, sizeof FChunk - zs.avail_out);
      if (code == Z_STREAM_END)
        return;
      if (code != Z_OK && code != Z_BUF_ERROR)
        throw EZCompressionError(ZLibErrorText(code));
      // Room left over means that deflate has taken all it was given.
      if (flush == Z_NO_FLUSH && zs.next_in == end && zs.avail_out > 0)
        return;
    }
  }

  TZDeflateStream FDeflater{9, Z_DEFAULT_STRATEGY};
  uint8_t FChunk[ChunkSize];
};

// ZWS gives the length of the compressed data before them, so they are held
// until the end. They are smaller than the movie.
class TLZMAEncoder : public TMovieCompressor::TEncoder {
public:
  using TEncoder::TEncoder;

  void Start(const uint8_t* headerBlock) override
  {
    std::copy(headerBlock, headerBlock + HeaderBlockSize, FHeader);
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT))
      throw ESWFError("Cannot compress LZMA data: no default settings");
    // A dictionary beyond the movie's size only costs memory.
    options.dict_size = std::clamp(GetLittleEndian32(headerBlock + 4), MinDictionarySize, options.dict_size);
    RequireStarted(lzma_alone_encoder(FStream.get(), &options), "compress into");
  }
  void Compress(std::span<const uint8_t> data) override { Run(data, LZMA_RUN); }

  void Finish() override
  {
    Run({}, LZMA_FINISH);
    if (FData.size() < LZMAAloneHeaderSize)
      throw ESWFError("Cannot compress LZMA data: the encoder gave no header");
    const std::span<const uint8_t> packed = std::span(FData).subspan(LZMAAloneHeaderSize);
    if (packed.size() > UINT32_MAX)
      throw ESWFError("The compressed movie is too large for an SWF file", TSWFErrorKind::TooLarge);
    FOut.Write(FHeader, HeaderBlockSize);
    FOut.WriteDWord(static_cast<uint32_t>(packed.size()));
    FOut.Write(FData.data(), LZMAPropertiesSize);
    FOut.Write(packed);
  }

private:
  void Run(std::span<const uint8_t> data, lzma_action action)
  {
    FStream->next_in = data.data();
    FStream->avail_in = data.size();
    for (;;) {
      const size_t start = FData.size();
      FData.resize(start + ChunkSize);
      FStream->next_out = FData.data() + start;
      FStream->avail_out = ChunkSize;
      const lzma_ret code = lzma_code(FStream.get(), action);
      FData.resize(FData.size() - FStream->avail_out);
      if (code == LZMA_STREAM_END || (action == LZMA_RUN && FStream->avail_in == 0))
        return;
      if (code != LZMA_OK)
        throw ESWFError(Format("Cannot compress LZMA data: %s", LZMAErrorText(code)),
                        code == LZMA_MEM_ERROR ? TSWFErrorKind::TooLarge : TSWFErrorKind::General);
    }
  }

  uint8_t FHeader[HeaderBlockSize];
  TLZMAStream FStream;
  std::vector<uint8_t> FData;  // what the encoder gave, its own header first
};

} // namespace

TMovieCompressor::TMovieCompressor(TStream& out, TSWFCompression compression)
    : FCompression(compression)
{
  if (compression == TSWFCompression::ZLib)
    FEncoder = std::make_unique<TZLibEncoder>(out);
  else if (compression == TSWFCompression::LZMA)
    FEncoder = std::make_unique<TLZMAEncoder>(out);
  else
    throw ESWFError("A movie is compressed with zlib or LZMA, not with none");
}

TMovieCompressor::~TMovieCompressor() = default;

void TMovieCompressor::Write(const void* buffer, size_t count)
{
  std::span<const uint8_t> bytes(static_cast<const uint8_t*>(buffer), count);
  if (FHeader.size() < HeaderBlockSize) {
    const size_t taken = std::min(bytes.size(), HeaderBlockSize - FHeader.size());
    FHeader.insert(FHeader.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(taken));
    bytes = bytes.subspan(taken);
    if (FHeader.size() < HeaderBlockSize)
      return;
    std::copy_n(FCompression == TSWFCompression::ZLib ? "CWS" : "ZWS", 3, FHeader.begin());
    FEncoder->Start(FHeader.data());
  }
  if (!bytes.empty())
    FEncoder->Compress(bytes);
}

void TMovieCompressor::Finish()
{
  if (FHeader.size() < HeaderBlockSize)
    throw ESWFError(Format("A movie of %zu bytes has no header to compress", FHeader.size()),
                    TSWFErrorKind::Damaged);
  FEncoder->Finish();
}

void SaveMovieToFile(TSWFParser& movie, const std::string& fileName, TSWFCompression compression)
{
  TSafeFileWriter file(fileName, TCommitMode::Durable, movie.SourceFile());
  if (compression == TSWFCompression::None) {
    movie.SaveToStream(file);
  } else {
    TMovieCompressor compressor(file, compression);
    movie.SaveToStream(compressor);
    compressor.Finish();
  }
  // Once in place, the file on disk is this movie: saving over it again is
  // no loss, even when a step after the rename failed.
  const auto rememberSaved = [&] {
    if (file.Renamed() && file.ReplacesRead())
      movie.SetSourceFile(file.Written());
  };
  try {
    file.Commit();
  } catch (...) {
    rememberSaved();
    throw;
  }
  rememberSaved();
}
