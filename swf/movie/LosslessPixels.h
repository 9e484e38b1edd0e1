// The pixels of DefineBitsLossless and DefineBitsLossless2 bodies, once
// their zlib stream is inflated: format 3 (colour table and index rows),
// format 4 (15-bit colours) and format 5 (alpha, red, green, blue).
#pragma once

#include "pictures/AlphaBitmap.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct TLosslessLayout {
  uint8_t Format = 3;
  int Width = 0;
  int Height = 0;
  size_t TableEntries = 0;  // format 3 only
  // DefineBitsLossless2: colour-table entries of red, green, blue, alpha
  // (otherwise red, green, blue) and format 5 pixels whose first byte is
  // alpha (otherwise unused). Its colours are premultiplied.
  bool WithAlpha = false;
};

// Bytes per row: rows are padded to a multiple of 4 bytes.
size_t LosslessRowBytes(const TLosslessLayout& layout);
// The inflated bytes a picture needs: colour table and rows.
size_t LosslessRequiredBytes(const TLosslessLayout& layout);

// The picture of inflated data at least LosslessRequiredBytes long. The
// alpha plane is made only when keepAlpha is set and the layout has alpha
// (WithAlpha, format 3 or 5); its colours are premultiplied. Colours are
// always the stored values. Pixel indices beyond the colour table are
// black, and transparent where the table has alpha. 15-bit colours take
// the nearest 8-bit value of each 5-bit channel.
TAlphaBitmap DecodeLosslessPixels(const TLosslessLayout& layout, std::span<const uint8_t> inflated,
                                  bool keepAlpha);
