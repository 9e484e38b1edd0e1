// Compressed movies: signature C, W, S (the file after its first 8 bytes is
// one zlib stream) and Z, W, S (LZMA). Both keep the uncompressed movie's
// version and FileLength in their first 8 bytes.
#pragma once

#include "base/SWFStreams.h"
#include "movie/SWFHeader.h"

#include <cstdint>
#include <span>

// The compression that a movie's signature names: FWS, CWS or ZWS. Any other
// start raises "Invalid SWF signature".
TSWFCompression CompressionOf(std::span<const uint8_t> file);

// Writes the uncompressed movie (signature F, W, S) that a CWS or ZWS file
// holds: its first 8 bytes with the signature changed, then the inflated
// rest. FileLength decides how much output there must be: data that inflate
// to fewer or more bytes raise, and nothing beyond FileLength is ever
// produced. Output goes to out piece by piece, so memory stays small
// whatever FileLength claims. A movie that is not compressed raises too.
void DecompressMovie(std::span<const uint8_t> file, TStream& out);
