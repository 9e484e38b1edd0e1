// The body layouts of the six picture tags, each in one place: a plain value,
// one function that reads it from a body and one that writes a body from it.
// Drawing, the header facts, new pictures, check and the fuzz targets all go
// through these; nothing else knows where a field of a picture body stands.
//
// Parsed values are views into the body they were read from: they are valid
// while it is. Integers are little-endian.
#pragma once

#include "base/SWFBasicTypes.h"
#include "base/SWFErrors.h"
#include "movie/LosslessPixels.h"

#include <cstdint>
#include <span>
#include <vector>

class TSWfTag;

// DefineBitsLossless (20) and DefineBitsLossless2 (36):
//
//   CharacterID     2
//   BitmapFormat    1   3, 4 or 5 (LosslessPixels.h)
//   BitmapWidth     2
//   BitmapHeight    2
//   ColorTableSize  1   format 3 only: the colour table's entries minus one
//   ZLibData        the rest: one zlib stream of the colour table and the
//                   index rows (format 3) or of the pixel rows (4 and 5)
struct TLosslessBody {
  uint16_t CharacterID = 0;
  uint8_t Format = ColorMappedFormat;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t ColorTableSize = 0;  // 0 unless Format is 3
  std::span<const uint8_t> ZLibData;
};

// Reads the body. A format other than 3, 4 and 5 raises "tag
// DefineBitsLossless: Invalid BitFormat" (the same words for both codes, as
// they have always read); a body that ends within its fixed fields raises
// the reader's error. A stream of formats 4 and 5 shorter than 2 and 4
// bytes, where an old layout had a colour-table size, is refused too: no
// zlib stream is that short.
TLosslessBody ParseLosslessBody(TSWFStreamReader body);
TLosslessBody ParseLosslessBody(const TSWfTag& tag);
// The same with the failure as a value, for surveys of many tags.
TOrError<TLosslessBody> TryParseLosslessBody(TSWFStreamReader body);
TOrError<TLosslessBody> TryParseLosslessBody(const TSWfTag& tag);
std::vector<uint8_t> EncodeLosslessBody(const TLosslessBody& body);

// DefineBits (6), DefineBitsJPEG2 (21), DefineBitsJPEG3 (35) and
// DefineBitsJPEG4 (90):
//
//   CharacterID     2
//   ImageDataSize   4   JPEG3 and JPEG4 only (the format's AlphaDataOffset)
//   Deblocking      2   JPEG4 only: the deblocking filter, 8.8 fixed point
//   ImageData       ImageDataSize bytes, or the rest of the body for
//                   DefineBits and DefineBitsJPEG2: JPEG data (for
//                   DefineBits without their encoding tables, which stand in
//                   the movie's JPEGTables record), or PNG or GIF data
//   AlphaData       JPEG3 and JPEG4 only, the rest of the body: a zlib
//                   stream of one alpha byte per pixel, for JPEG data
struct TJPEGFamilyBody {
  uint16_t CharacterID = 0;
  uint16_t Deblocking = 0;
  std::span<const uint8_t> ImageData;
  std::span<const uint8_t> AlphaData;
};

// Whether the code is one of the four above.
bool IsJPEGFamilyCode(uint16_t tagCode);

// Reads the body of a tag of the code. A DefineBitsJPEG2 body too short for
// its character id raises "Invalid BitmapJPEGEncoding table", as it always
// has; every other short body raises the reader's error.
TJPEGFamilyBody ParseJPEGFamilyBody(uint16_t tagCode, TSWFStreamReader body);
TJPEGFamilyBody ParseJPEGFamilyBody(const TSWfTag& tag);
// The same with the failure as a value.
TOrError<TJPEGFamilyBody> TryParseJPEGFamilyBody(uint16_t tagCode, TSWFStreamReader body);
TOrError<TJPEGFamilyBody> TryParseJPEGFamilyBody(const TSWfTag& tag);
std::vector<uint8_t> EncodeJPEGFamilyBody(uint16_t tagCode, const TJPEGFamilyBody& body);
