// The 8-byte block that begins every SWF file: the signature (F, W, S for an
// uncompressed movie; C, W, S for zlib and Z, W, S for LZMA), the version
// byte and FileLength, the length of the uncompressed movie. Also the rule
// by which both loaders take FileLength, and what they say when it is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

constexpr size_t HeaderBlockSize = 8;
// Header block, a frame rectangle of 31-bit fields, frame rate and count.
constexpr uint64_t LargestMovieHeaderSize = HeaderBlockSize + 17 + 4;

enum class TSWFCompression { None, ZLib, LZMA };

// "none", "zlib", "lzma": for messages and machine-readable output.
std::string_view CompressionName(TSWFCompression compression);

// The compression that the file's signature names; none when the file does
// not begin with an SWF signature.
std::optional<TSWFCompression> SignatureCompression(std::span<const uint8_t> file);

// Raises "Invalid SWF signature" unless the file begins with F, W, S: of kind
// Compressed for a compressed movie, NotAMovie for anything else.
void RequireUncompressedSignature(std::span<const uint8_t> file);

// What to do about a compressed movie where an uncompressed one is needed.
extern const char* const CompressedMovieAdvice;

// What a warning is about, for callers that sort them.
enum class TSWFWarningKind {
  FileLength,      // FileLength disagrees with the data, or is too small to count
  RecordCutOff,    // a record that the end of the data cuts off
  CompressedData,  // compressed data that are damaged, end early or are too large
};

// Something the loader found wrong with a file that it nevertheless opened.
struct TSWFLoadWarning {
  uint64_t Offset = 0;       // where in the (inflated) movie
  int32_t TagIndex = -1;     // the record concerned, -1 for the file as a whole
  uint64_t BytesIgnored = 0; // bytes of the movie that were not loaded (for damaged
                             // compressed data: those FileLength promises beyond)
  std::string Text;          // the whole story, for people
  TSWFWarningKind Kind = TSWFWarningKind::FileLength;
};

// Everything before the first record: the header block, the frame rectangle
// (whose size its first byte gives), the frame rate and the frame count.
uint64_t MovieHeaderSize(uint8_t firstRectangleByte);
// The same for the movie that begins with these bytes; a rectangle of 0-bit
// fields when they end before it.
uint64_t MovieHeaderSize(std::span<const uint8_t> movieStart);

// Raises "Not a complete SWF movie: ..." when the data, `available` bytes,
// cannot hold a movie header of headerSize bytes.
void RequireMovieHeader(uint64_t headerSize, uint64_t available);

// Whether a FileLength counts. One too small to hold the movie's header (0
// included) is taken as absent: the size of the data counts instead.
bool FileLengthCounts(uint32_t fileLength, uint64_t headerSize);

// What the loaders say about FileLength against `size`, the bytes the movie
// really has (in the file, or inflated from compressed data); none when
// they agree.
std::optional<TSWFLoadWarning> FileLengthWarning(uint32_t fileLength, uint64_t headerSize,
                                                 uint64_t size, TSWFCompression compression);
