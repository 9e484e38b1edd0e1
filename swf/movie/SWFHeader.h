// The 8-byte block that begins every SWF file: the signature (F, W, S for an
// uncompressed movie; C, W, S for zlib and Z, W, S for LZMA), the version
// byte and FileLength, the length of the uncompressed movie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

constexpr size_t HeaderBlockSize = 8;

enum class TSWFCompression { None, ZLib, LZMA };

// The compression that the file's signature names; none when the file does
// not begin with an SWF signature.
std::optional<TSWFCompression> SignatureCompression(std::span<const uint8_t> file);

// Raises "Invalid SWF signature" unless the file begins with F, W, S: of kind
// Compressed for a compressed movie, NotAMovie for anything else.
void RequireUncompressedSignature(std::span<const uint8_t> file);

// What to do about a compressed movie where an uncompressed one is needed.
extern const char* const CompressedMovieAdvice;
