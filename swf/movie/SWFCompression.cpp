#include "movie/SWFCompression.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"
#include "base/ZLib.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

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

// Deflate codes at best 258 repeated bytes in two bits: no zlib stream
// inflates to more than 1032 times its size.
constexpr uint64_t MaxZLibRatio = 1032;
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
  return std::min(LargestMovie, HeaderBlockSize + data * (lzma ? MaxLZMARatio : MaxZLibRatio));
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

// One kind of compressed data, inflated piece by piece from the file.
class TMovieInflater::TDecoder {
public:
  explicit TDecoder(TSequentialInput& file) : FFile(file) {}
  virtual ~TDecoder() = default;
  TDecoder(const TDecoder&) = delete;
  TDecoder& operator=(const TDecoder&) = delete;

  // Up to count bytes; fewer only where the data end, properly or not.
  size_t Inflate(uint8_t* out, size_t count)
  {
    size_t produced = 0;
    while (produced < count && !FEnded) {
      const std::span<const uint8_t> input = FFile.Peek(FFile.Available(ChunkSize));
      size_t consumed = 0;
      produced += Step(input, consumed, out + produced, count - produced);
      FFile.Take(consumed);
    }
    return produced;
  }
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
  TSequentialInput& FFile;

private:
  bool FEnded = false;
  std::string FProblem;
};

namespace {

class TZLibDecoder : public TMovieInflater::TDecoder {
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
    const auto offset = ULL(FFile.Offset() + consumed);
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

class TLZMADecoder : public TMovieInflater::TDecoder {
public:
  // file: just past the header block. movieSize: the most the movie can be.
  TLZMADecoder(TSequentialInput& file, uint64_t movieSize) : TDecoder(file)
  {
    const uint64_t rest = LZMALengthSize + LZMAPropertiesSize;
    if (file.Available(rest) < rest)
      throw ESWFError(Format("The LZMA movie is cut off in its header: %llu bytes, but the header "
                             "alone takes %zu", ULL(file.Offset() + file.Available(rest)),
                             LZMAHeaderSize),
                      TSWFErrorKind::Damaged);
    const std::span<const uint8_t> properties = file.Take(rest).subspan(LZMALengthSize);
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
    const auto offset = ULL(FFile.Offset() + consumed);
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

} // namespace

TMovieInflater::TMovieInflater(TSequentialInput& file, TSWFCompression compression)
    : FCompression(compression)
{
  const uint64_t start = file.Available(HeaderBlockSize);
  if (start < HeaderBlockSize)
    throw ESWFError(Format("The file is too short to be an SWF movie: %llu bytes", ULL(start)),
                    TSWFErrorKind::NotAMovie);
  const std::span<const uint8_t> block = file.Take(HeaderBlockSize);
  std::copy(block.begin(), block.end(), FHeader);
  FHeader[0] = 'F';
  FFileLength = GetLittleEndian32(FHeader + 4);
  FBound = PlausibleMovieSize(compression, file.Size().value_or(LargestMovie));
  if (compression == TSWFCompression::LZMA) {
    // FileLength counts whatever the frame rectangle when it exceeds the
    // largest movie header; below that it may be taken for absent.
    const bool counts = FFileLength >= LargestMovieHeaderSize;
    FDecoder = std::make_unique<TLZMADecoder>(file, counts ? std::min<uint64_t>(FFileLength, FBound) : FBound);
  } else {
    FDecoder = std::make_unique<TZLibDecoder>(file);
  }
}

TMovieInflater::~TMovieInflater() = default;

size_t TMovieInflater::Read(void* buffer, size_t count)
{
  auto* out = static_cast<uint8_t*>(buffer);
  size_t given = 0;
  for (; given < count && FProduced < HeaderBlockSize; ++given)
    out[given] = FHeader[FProduced++];
  if (given < count && FProduced == HeaderBlockSize) {
    const size_t got = Inflate(out + given, 1);
    if (got == 1)
      NoteFirstRectangleByte(out[given]);
    given += got;
  }
  if (given < count && FProduced > HeaderBlockSize)
    given += Inflate(out + given, count - given);
  return given;
}

size_t TMovieInflater::Inflate(uint8_t* out, size_t count)
{
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, FBound - FProduced));
  const size_t got = wanted == 0 ? 0 : FDecoder->Inflate(out, wanted);
  FProduced += got;
  if (got < wanted && !FDecoder->Problem().empty() && !FProblem)
    FProblem = TSWFLoadWarning{FProduced, -1, 0,
                               FDecoder->Problem() + Format("; the movie ends there, after %llu "
                                                            "bytes", ULL(FProduced)),
                               TSWFWarningKind::CompressedData};
  if (FProduced == FBound && FBoundIsPlausibility)
    CheckNothingBeyondBound();
  return got;
}

// An LZMA movie ends at its FileLength when that counts: the data need not
// mark their end, and what a decoder makes of the bytes after it is noise.
void TMovieInflater::NoteFirstRectangleByte(uint8_t byte)
{
  if (FCompression != TSWFCompression::LZMA || !FileLengthCounts(FFileLength, MovieHeaderSize(byte)))
    return;
  if (FFileLength < FBound) {
    FBound = FFileLength;
    FBoundIsPlausibility = false;
  }
}

void TMovieInflater::CheckNothingBeyondBound()
{
  FBoundIsPlausibility = false;  // asked once
  uint8_t probe;
  if (FProblem || FDecoder->Inflate(&probe, 1) == 0)
    return;
  FProblem = TSWFLoadWarning{FProduced, -1, 0,
                             Format("The compressed data of the movie inflate to more than %llu "
                                    "bytes, more than %s; the rest is ignored", ULL(FBound),
                                    FBound == LargestMovie ? "an SWF movie can hold"
                                                           : "data of their size can hold"),
                             TSWFWarningKind::CompressedData};
}

TSWFCompression CompressionOf(std::span<const uint8_t> file)
{
  if (const std::optional<TSWFCompression> compression = SignatureCompression(file))
    return *compression;
  throw ESWFError("Invalid SWF signature", TSWFErrorKind::NotAMovie);
}

// --- Decompressing to a file -------------------------------------------------

namespace {

struct TInflatedExtent {
  uint64_t Length = 0;  // what the loader would take, header block included
  std::vector<TSWFLoadWarning> Warnings;
};

// How much of what the file inflates to a loader takes, and what it would
// say about it: a first pass, which keeps nothing.
TInflatedExtent MeasureInflated(std::span<const uint8_t> file, TSWFCompression compression)
{
  TSequentialInput compressed(file);
  TMovieInflater inflater(compressed, compression);
  TSequentialInput movie(inflater);
  const uint32_t fileLength = GetLittleEndian32(file.data() + 4);
  const uint64_t headerSize = MovieHeaderSize(movie);
  const uint64_t size = movie.SkipRest();
  TInflatedExtent extent;
  if (inflater.Problem())
    extent.Warnings.push_back(*inflater.Problem());
  if (auto warning = FileLengthWarning(fileLength, headerSize, size, compression))
    extent.Warnings.push_back(std::move(*warning));
  extent.Length = FileLengthCounts(fileLength, headerSize) ? std::min<uint64_t>(fileLength, size) : size;
  RequireMovieHeader(headerSize, extent.Length);
  return extent;
}

} // namespace

std::vector<TSWFLoadWarning> DecompressMovie(std::span<const uint8_t> file, TStream& out)
{
  const TSWFCompression compression = CompressionOf(file);
  if (compression == TSWFCompression::None)
    throw ESWFError("The movie is not compressed: its signature is already FWS");
  TInflatedExtent extent = MeasureInflated(file, compression);

  // The same data once more, now written: inflating twice keeps memory
  // small whatever the movie's size.
  TSequentialInput compressed(file);
  TMovieInflater inflater(compressed, compression);
  TSequentialInput movie(inflater);
  uint8_t header[HeaderBlockSize];
  const std::span<const uint8_t> block = movie.Take(HeaderBlockSize);
  std::copy(block.begin(), block.end(), header);
  PutLittleEndian(header + 4, static_cast<uint32_t>(extent.Length), 4);
  out.Write(header, sizeof header);
  for (uint64_t left = extent.Length - HeaderBlockSize; left > 0;) {
    const std::span<const uint8_t> piece = movie.Take(static_cast<size_t>(std::min<uint64_t>(left, ChunkSize)));
    out.Write(piece);
    left -= piece.size();
  }
  return std::move(extent.Warnings);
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
    : FOut(out), FCompression(compression)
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
  if (compression == TSWFCompression::None) {
    movie.SaveToFile(fileName);
    return;
  }
  TSafeFileWriter file(fileName);
  TMovieCompressor compressor(file, compression);
  movie.SaveToStream(compressor);
  compressor.Finish();
  file.Commit();
}
