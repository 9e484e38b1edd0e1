#include "base/ZLib.h"

#include "base/SWFErrors.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace {

// Deflate codes at best 258 repeated bytes in two bits, so no stream
// inflates to more than 1032 times its own size. Sizing the output by this
// bound keeps a short stream from making us allocate what its tag claims.
constexpr uint64_t MaxInflateRatio = 1032;
constexpr size_t ScratchSize = 64 * 1024;

template <typename Error>
[[noreturn]] void Fail(int code)
{
  throw Error(ZLibErrorText(code));
}

// Feeds a span that may exceed zlib's 32-bit counters, a piece at a time.
void Refill(Bytef*& next, uInt& avail, const uint8_t* end)
{
  if (avail == 0 && next < end)
    avail = static_cast<uInt>(std::min<uint64_t>(static_cast<uint64_t>(end - next), UINT_MAX));
}

} // namespace

TZInflateStream::TZInflateStream()
{
  if (const int code = inflateInit(&FStream); code != Z_OK)
    Fail<EZDecompressionError>(code);
}

TZInflateStream::~TZInflateStream()
{
  inflateEnd(&FStream);
}

TZDeflateStream::TZDeflateStream(int level, int strategy)
{
  if (const int code = deflateInit2(&FStream, level, Z_DEFLATED, 15, 8, strategy); code != Z_OK)
    Fail<EZCompressionError>(code);
}

TZDeflateStream::~TZDeflateStream()
{
  deflateEnd(&FStream);
}

const char* ZLibErrorText(int code)
{
  switch (code) {
  case Z_STREAM_ERROR: return "stream error";
  case Z_DATA_ERROR: return "data error";
  case Z_MEM_ERROR: return "insufficient memory";
  case Z_BUF_ERROR: return "buffer error";
  case Z_VERSION_ERROR: return "incompatible version";
  default: return "zlib error";
  }
}

TInflated ZDecompress(std::span<const uint8_t> stream, size_t limit)
{
  TInflated result;
  const uint64_t possible = stream.size() * MaxInflateRatio;
  result.Bytes.resize(static_cast<size_t>(std::min<uint64_t>(limit, possible)));

  TZInflateStream inflater;
  z_stream& zs = inflater.Stream();
  const uint8_t* const inputEnd = stream.data() + stream.size();
  zs.next_in = const_cast<Bytef*>(stream.data());
  std::array<uint8_t, ScratchSize> scratch;
  uint64_t kept = 0;

  for (;;) {
    Refill(zs.next_in, zs.avail_in, inputEnd);
    if (kept < result.Bytes.size()) {
      zs.next_out = result.Bytes.data() + kept;
      zs.avail_out = static_cast<uInt>(std::min<uint64_t>(result.Bytes.size() - kept, UINT_MAX));
    } else {
      zs.next_out = scratch.data();
      zs.avail_out = scratch.size();
    }
    const uInt room = zs.avail_out;
    const int code = inflate(&zs, Z_NO_FLUSH);
    const uInt produced = room - zs.avail_out;
    result.TotalSize += produced;
    if (kept < result.Bytes.size())
      kept += produced;
    if (code == Z_STREAM_END)
      break;
    // A stream that needs a preset dictionary cannot be inflated on its own.
    if (code == Z_NEED_DICT)
      Fail<EZDecompressionError>(Z_STREAM_ERROR);
    if (code != Z_OK)
      Fail<EZDecompressionError>(code);
  }
  result.Bytes.resize(static_cast<size_t>(kept));
  return result;
}

std::vector<uint8_t> ZCompress(std::span<const uint8_t> data)
{
  TZDeflateStream deflater(9, Z_DEFAULT_STRATEGY);
  z_stream& zs = deflater.Stream();
  std::vector<uint8_t> out(deflateBound(&zs, data.size()));
  const uint8_t* const inputEnd = data.data() + data.size();
  zs.next_in = const_cast<Bytef*>(data.data());
  size_t written = 0;

  for (;;) {
    Refill(zs.next_in, zs.avail_in, inputEnd);
    if (written == out.size())
      out.resize(out.size() + out.size() / 2 + 256);
    zs.next_out = out.data() + written;
    zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - written, UINT_MAX));
    const uInt room = zs.avail_out;
    const bool lastPiece = zs.next_in + zs.avail_in == inputEnd;
    const int code = deflate(&zs, lastPiece ? Z_FINISH : Z_NO_FLUSH);
    written += room - zs.avail_out;
    if (code == Z_STREAM_END)
      break;
    if (code != Z_OK && code != Z_BUF_ERROR)
      Fail<EZCompressionError>(code);
  }
  out.resize(written);
  return out;
}
