// One-shot zlib streams (header, deflate data, Adler-32), for the colour
// tables and pixel rows of the lossless bitmap tags: inflated by the system
// zlib, deflated by libdeflate when the data are in memory, by zlib in pieces.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// What one zlib stream inflates to.
struct TInflated {
  // The first min(limit, TotalSize) bytes of the output.
  std::vector<uint8_t> Bytes;
  // Every byte the stream inflates to, kept or not.
  uint64_t TotalSize = 0;
};

// Inflates one whole zlib stream and checks it to its Adler-32. Only the
// first `limit` bytes are kept: the rest is inflated through a small scratch
// buffer and counted, so a stream that inflates to gigabytes costs time but
// no memory. Bytes after the end of the stream are ignored.
//
// Failures raise EZDecompressionError in words (ZLibErrorText): "the zlib
// data are damaged" for a bad header, bad deflate data or a wrong Adler-32,
// "the zlib data end early" for a stream that ends early (or has no bytes at
// all), and the words of a preset dictionary for a stream that asks for one.
TInflated ZDecompress(std::span<const uint8_t> stream, size_t limit);

// The same, handing the first `limit` bytes of the output to take, in order,
// in pieces of pieceSize bytes (only the last may be shorter), so that the
// caller can use them while they are in the cache. Returns the number of
// bytes the stream inflates to. A failure may come after some pieces.
uint64_t ZInflateInPieces(std::span<const uint8_t> stream, size_t limit, size_t pieceSize,
                          const std::function<void(std::span<const uint8_t>)>& take);

// The most that a zlib stream of this size can inflate to: deflate codes at
// best 258 repeated bytes in two bits.
uint64_t MaxInflatedSize(size_t streamSize);

// Deflates the data into one zlib stream, with libdeflate at its level 6.
// Failures raise EZCompressionError.
std::vector<uint8_t> ZCompress(std::span<const uint8_t> data);
// The same through zlib (level 9) for totalSize bytes that are made piece by
// piece, so that they never need to be in memory at once: fill(offset, piece) writes the
// piece.size() bytes from offset on (pieces of pieceSize bytes, the last
// one shorter). The stream is appended to out.
void ZCompressPieces(size_t totalSize, size_t pieceSize,
                     const std::function<void(size_t, std::span<uint8_t>)>& fill, std::vector<uint8_t>& out);

// zlib streams that end themselves. A stream that cannot start raises
// EZDecompressionError or EZCompressionError with zlib's text.
class TZInflateStream {
public:
  TZInflateStream();
  ~TZInflateStream();
  TZInflateStream(const TZInflateStream&) = delete;
  TZInflateStream& operator=(const TZInflateStream&) = delete;
  z_stream& Stream() { return FStream; }

private:
  z_stream FStream{};
};

// A zlib stream (window 15 bits, memory level 8) at the given level and
// strategy.
class TZDeflateStream {
public:
  TZDeflateStream(int level, int strategy);
  ~TZDeflateStream();
  TZDeflateStream(const TZDeflateStream&) = delete;
  TZDeflateStream& operator=(const TZDeflateStream&) = delete;
  z_stream& Stream() { return FStream; }

private:
  z_stream FStream{};
};

// Our words for one of zlib's negative return codes.
const char* ZLibErrorText(int code);
