#include "movie/SWFCompression.h"

#include "base/ByteOrder.h"
#include "base/SWFErrors.h"
#include "base/ZLib.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// ZWS: the header block, the compressed length (4 bytes), then the 5 bytes
// of LZMA properties: lc/lp/pb and the dictionary size.
constexpr size_t LZMALengthSize = 4;
constexpr size_t LZMAPropertiesSize = 5;
constexpr size_t LZMAHeaderSize = HeaderBlockSize + LZMALengthSize + LZMAPropertiesSize;
constexpr uint32_t MinDictionarySize = 4096;
// The LZMA decoder allocates its whole dictionary up front; larger ones are
// refused rather than allocated. Real movies use a few megabytes.
constexpr uint32_t MaxDictionarySize = uint32_t{1} << 30;
constexpr size_t ChunkSize = 1 << 16;

unsigned long long ULL(uint64_t value)
{
  return value;
}

// Counts what an inflater produces against what FileLength promises and
// passes it on.
class TBoundedOutput {
public:
  TBoundedOutput(TStream& out, uint64_t expected) : FOut(out), FExpected(expected) {}

  void Write(const uint8_t* bytes, size_t count)
  {
    if (count > FExpected - FWritten)
      throw ESWFError(Format("The compressed movie inflates to more than the %llu bytes that its "
                             "FileLength gives", ULL(FExpected + HeaderBlockSize)),
                      TSWFErrorKind::Damaged);
    FOut.Write(bytes, count);
    FWritten += count;
  }
  uint64_t Written() const { return FWritten; }
  uint64_t Expected() const { return FExpected; }

  void CheckComplete() const
  {
    if (FWritten != FExpected)
      throw ESWFError(Format("The compressed movie inflates to %llu bytes, but its FileLength "
                             "gives %llu bytes", ULL(FWritten + HeaderBlockSize),
                             ULL(FExpected + HeaderBlockSize)),
                      TSWFErrorKind::Damaged);
  }

private:
  TStream& FOut;
  uint64_t FExpected;
  uint64_t FWritten = 0;
};

void InflateZLib(std::span<const uint8_t> data, TBoundedOutput& out)
{
  TZInflateStream inflater;
  z_stream* const zs = &inflater.Stream();
  std::vector<uint8_t> chunk(ChunkSize);
  const uint8_t* const end = data.data() + data.size();
  zs->next_in = const_cast<Bytef*>(data.data());
  for (;;) {
    if (zs->avail_in == 0)
      zs->avail_in = static_cast<uInt>(std::min<uint64_t>(static_cast<uint64_t>(end - zs->next_in), UINT_MAX));
    zs->next_out = chunk.data();
    zs->avail_out = static_cast<uInt>(chunk.size());
    const int code = inflate(zs, Z_NO_FLUSH);
    out.Write(chunk.data(), chunk.size() - zs->avail_out);
    if (code == Z_STREAM_END)
      return;
    const auto offset = ULL(HeaderBlockSize + static_cast<uint64_t>(zs->next_in - data.data()));
    if (code == Z_BUF_ERROR || (code == Z_OK && zs->next_in == end && zs->avail_out > 0))
      throw EZDecompressionError(Format("The zlib data of the movie end at offset %llu, after "
                                        "%llu of the %llu bytes that its FileLength gives",
                                        offset, ULL(out.Written() + HeaderBlockSize),
                                        ULL(out.Expected() + HeaderBlockSize)));
    if (code != Z_OK)
      throw EZDecompressionError(Format("The zlib data of the movie are damaged near offset %llu: %s",
                                        offset, zs->msg ? zs->msg : ZLibErrorText(code)));
  }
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
  TLZMAStream()
  {
    if (const lzma_ret code = lzma_alone_decoder(&FStream, UINT64_MAX); code != LZMA_OK)
      throw ESWFError(Format("Cannot decompress the LZMA data: %s", LZMAErrorText(code)),
                      code == LZMA_MEM_ERROR ? TSWFErrorKind::TooLarge : TSWFErrorKind::General);
  }
  ~TLZMAStream() { lzma_end(&FStream); }
  TLZMAStream(const TLZMAStream&) = delete;
  TLZMAStream& operator=(const TLZMAStream&) = delete;
  lzma_stream* operator->() { return &FStream; }
  lzma_stream* get() { return &FStream; }

private:
  lzma_stream FStream = LZMA_STREAM_INIT;
};

// The dictionary that decoding needs: the one the properties give, but no
// larger than the movie itself, since references never reach back beyond the
// output's start. A hostile header thus cannot make us allocate more than
// its FileLength claims.
uint32_t DictionarySize(std::span<const uint8_t> properties, uint64_t size)
{
  const uint32_t stated = GetLittleEndian32(properties.data() + 1);
  const auto dictionary = static_cast<uint32_t>(
      std::min<uint64_t>(stated, std::max<uint64_t>(size, MinDictionarySize)));
  if (dictionary > MaxDictionarySize)
    throw ESWFError(Format("The LZMA data of the movie ask for a dictionary of %u bytes; at most "
                           "%u are allowed", dictionary, MaxDictionarySize),
                    TSWFErrorKind::TooLarge);
  return dictionary;
}

// The header that liblzma's .lzma decoder expects: the movie's properties
// with the dictionary it needs, then the uncompressed size.
std::vector<uint8_t> LZMAAloneHeader(std::span<const uint8_t> properties, uint64_t size)
{
  std::vector<uint8_t> header(properties.begin(), properties.end());
  const uint32_t dictionary = DictionarySize(properties, size);
  PutLittleEndian(header.data() + 1, dictionary, 4);
  for (int i = 0; i < 8; ++i)
    header.push_back(static_cast<uint8_t>(size >> (8 * i)));
  return header;
}

void DecodeLZMA(TLZMAStream& lz, std::span<const uint8_t> input, lzma_action action,
                TBoundedOutput& out, std::vector<uint8_t>& chunk, uint64_t inputOffset)
{
  lz->next_in = input.data();
  lz->avail_in = input.size();
  for (;;) {
    lz->next_out = chunk.data();
    lz->avail_out = chunk.size();
    const lzma_ret code = lzma_code(lz.get(), action);
    const size_t produced = chunk.size() - lz->avail_out;
    out.Write(chunk.data(), produced);
    if (code == LZMA_STREAM_END)
      return;
    if (code != LZMA_OK) {
      const uint64_t offset = inputOffset + (input.size() - lz->avail_in);
      const uint64_t written = out.Written() + HeaderBlockSize;
      const uint64_t expected = out.Expected() + HeaderBlockSize;
      if (code == LZMA_BUF_ERROR)
        throw ESWFError(Format("The LZMA data of the movie end at offset %llu, after %llu of the "
                               "%llu bytes that its FileLength gives", ULL(offset), ULL(written),
                               ULL(expected)),
                        TSWFErrorKind::Damaged);
      throw ESWFError(Format("The LZMA data of the movie are damaged near offset %llu, after %llu "
                             "of the %llu bytes that its FileLength gives: %s", ULL(offset),
                             ULL(written), ULL(expected), LZMAErrorText(code)),
                      code == LZMA_MEM_ERROR ? TSWFErrorKind::TooLarge : TSWFErrorKind::Damaged);
    }
    if (lz->avail_in == 0 && lz->avail_out > 0 && action == LZMA_RUN)
      return;
  }
}

void InflateLZMA(std::span<const uint8_t> file, TBoundedOutput& out)
{
  if (file.size() < LZMAHeaderSize)
    throw ESWFError(Format("The LZMA movie is cut off in its header: %zu bytes, but the header "
                           "alone takes %zu", file.size(), LZMAHeaderSize),
                    TSWFErrorKind::Damaged);
  TLZMAStream lz;
  std::vector<uint8_t> chunk(ChunkSize);
  const std::vector<uint8_t> header = LZMAAloneHeader(
      file.subspan(HeaderBlockSize + LZMALengthSize, LZMAPropertiesSize), out.Expected());
  DecodeLZMA(lz, header, LZMA_RUN, out, chunk, HeaderBlockSize + LZMALengthSize);
  DecodeLZMA(lz, file.subspan(LZMAHeaderSize), LZMA_FINISH, out, chunk, LZMAHeaderSize);
}

} // namespace

TSWFCompression CompressionOf(std::span<const uint8_t> file)
{
  if (const std::optional<TSWFCompression> compression = SignatureCompression(file))
    return *compression;
  throw ESWFError("Invalid SWF signature", TSWFErrorKind::NotAMovie);
}

void DecompressMovie(std::span<const uint8_t> file, TStream& out)
{
  const TSWFCompression compression = CompressionOf(file);
  if (compression == TSWFCompression::None)
    throw ESWFError("The movie is not compressed: its signature is already FWS");
  if (file.size() < HeaderBlockSize)
    throw ESWFError(Format("The file is too short to be an SWF movie: %zu bytes", file.size()),
                    TSWFErrorKind::NotAMovie);
  const uint32_t fileLength = GetLittleEndian32(file.data() + 4);
  if (fileLength < HeaderBlockSize)
    throw ESWFError(Format("The FileLength of %u bytes cannot even hold the movie's header",
                           fileLength),
                    TSWFErrorKind::Damaged);

  const uint8_t header[HeaderBlockSize] = {'F', 'W', 'S', file[3], file[4], file[5], file[6], file[7]};
  out.Write(header, sizeof header);
  TBoundedOutput body(out, fileLength - HeaderBlockSize);
  if (compression == TSWFCompression::ZLib)
    InflateZLib(file.subspan(HeaderBlockSize), body);
  else
    InflateLZMA(file, body);
  body.CheckComplete();
}
