#include "base/ZLib.h"

#include "base/SWFErrors.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <new>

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
  case Z_STREAM_ERROR: return "the zlib data ask for a preset dictionary, or zlib was called wrongly";
  case Z_DATA_ERROR: return "the zlib data are damaged";
  case Z_MEM_ERROR: return "zlib ran out of memory";
  case Z_BUF_ERROR: return "the zlib data end early";
  case Z_VERSION_ERROR: return "the zlib library is of another version than the program was built for";
  default: return "zlib failed";
  }
}

uint64_t MaxInflatedSize(size_t streamSize)
{
  return streamSize * MaxInflateRatio;
}

uint64_t ZInflateInPieces(std::span<const uint8_t> stream, size_t limit, size_t pieceSize,
                          const std::function<void(std::span<const uint8_t>)>& take)
{
  // Never larger than the stream can fill. Past the limit it is scratch.
  std::vector<uint8_t> piece(static_cast<size_t>(
      std::max<uint64_t>(1, std::min<uint64_t>(std::max(pieceSize, ScratchSize), MaxInflatedSize(stream.size())))));
  TZInflateStream inflater;
  z_stream& zs = inflater.Stream();
  const uint8_t* const inputEnd = stream.data() + stream.size();
  zs.next_in = const_cast<Bytef*>(stream.data());
  uint64_t total = 0;
  size_t filled = 0;  // of the piece

  for (;;) {
    Refill(zs.next_in, zs.avail_in, inputEnd);
    // Past the limit the piece is scratch: bytes are counted, not handed on.
    const bool handingOn = total - filled < limit;
    const size_t room = static_cast<size_t>(
        handingOn ? std::min<uint64_t>({pieceSize, piece.size(), limit - (total - filled)}) : piece.size());
    zs.next_out = piece.data() + filled;
    zs.avail_out = static_cast<uInt>(room - filled);
    const int code = inflate(&zs, Z_NO_FLUSH);
    const size_t produced = room - filled - zs.avail_out;
    total += produced;
    filled += produced;
    if (filled == room || code == Z_STREAM_END) {
      if (handingOn && filled > 0)
        take(std::span<const uint8_t>(piece.data(), filled));
      filled = 0;
    }
    if (code == Z_STREAM_END)
      return total;
    // A stream that needs a preset dictionary cannot be inflated on its own.
    if (code == Z_NEED_DICT)
      Fail<EZDecompressionError>(Z_STREAM_ERROR);
    if (code != Z_OK)
      Fail<EZDecompressionError>(code);
  }
}

TInflated ZDecompress(std::span<const uint8_t> stream, size_t limit)
{
  TInflated result;
  result.Bytes.reserve(static_cast<size_t>(std::min<uint64_t>(limit, MaxInflatedSize(stream.size()))));
  result.TotalSize = ZInflateInPieces(stream, limit, ScratchSize, [&](std::span<const uint8_t> piece) {
    result.Bytes.insert(result.Bytes.end(), piece.begin(), piece.end());
  });
  return result;
}

void ZCompressPieces(size_t totalSize, size_t pieceSize,
                     const std::function<void(size_t, std::span<uint8_t>)>& fill, std::vector<uint8_t>& out)
{
  // The output grows in steps within a reservation for the worst case, so
  // that no more memory is touched than the stream needs.
  constexpr size_t OutputStep = size_t{1} << 20;
  pieceSize = std::clamp<size_t>(pieceSize, 1, UINT_MAX);
  TZDeflateStream deflater(9, Z_DEFAULT_STRATEGY);
  z_stream& zs = deflater.Stream();
  out.reserve(out.size() + deflateBound(&zs, totalSize));
  std::vector<uint8_t> piece(std::min(pieceSize, totalSize));
  size_t offset = 0;
  size_t written = out.size();
  for (;;) {
    if (zs.avail_in == 0 && offset < totalSize) {
      const size_t size = std::min(pieceSize, totalSize - offset);
      fill(offset, {piece.data(), size});
      offset += size;
      zs.next_in = piece.data();
      zs.avail_in = static_cast<uInt>(size);
    }
    if (written == out.size())
      out.resize(out.size() + OutputStep);
    zs.next_out = out.data() + written;
    zs.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - written, UINT_MAX));
    const uInt room = zs.avail_out;
    const int code = deflate(&zs, offset == totalSize ? Z_FINISH : Z_NO_FLUSH);
    written += room - zs.avail_out;
    if (code == Z_STREAM_END)
      break;
    if (code != Z_OK && code != Z_BUF_ERROR)
      Fail<EZCompressionError>(code);
  }
  out.resize(written);
}

// libdeflate, which deflates a whole buffer at once: at its level 6 the
// dithered indices of a photo come out within 1% of the size of zlib's
// level 8 in a third of the time, and deflating them took half of a
// replacement's time. Its higher levels cost more than they save here.
constexpr int CompressLevel = 6;

std::vector<uint8_t> ZCompress(std::span<const uint8_t> data)
{
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(CompressLevel), libdeflate_free_compressor);
  if (!compressor)
    throw std::bad_alloc();
  std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
  const size_t size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
  if (size == 0)
    throw EZCompressionError("libdeflate found no room for the compressed data");
  out.resize(size);
  return out;
}
