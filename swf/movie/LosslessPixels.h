// The pixels of DefineBitsLossless and DefineBitsLossless2 bodies, once
// their zlib stream is inflated: format 3 (colour table and index rows),
// format 4 (15-bit colours) and format 5 (alpha, red, green, blue).
#pragma once

#include "pictures/AlphaBitmap.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The codes of the BitmapFormat field.
constexpr uint8_t ColorMappedFormat = 3;  // colour table and index rows
constexpr uint8_t RGB15Format = 4;        // 15-bit colours
constexpr uint8_t TrueColourFormat = 5;   // alpha (or unused), red, green, blue

struct TLosslessLayout {
  uint8_t Format = ColorMappedFormat;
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
// The bytes of the colour table of format 3; 0 for the others.
size_t LosslessTableBytes(const TLosslessLayout& layout);
// The inflated bytes a picture needs: colour table and rows.
size_t LosslessRequiredBytes(const TLosslessLayout& layout);

// An empty picture of the layout's size, black, with an alpha plane when
// keepAlpha is set and the layout has alpha (WithAlpha, format 3 or 5);
// its colours are premultiplied, as stored.
TAlphaBitmap NewLosslessPicture(const TLosslessLayout& layout, bool keepAlpha);

// Draws rows from firstRow on: rows holds whole rows of LosslessRowBytes
// each. table is the colour table of format 3 (TableEntries entries), unused
// otherwise. Colours are the stored values. Pixel indices beyond the colour
// table are black, and transparent where the table has alpha. 15-bit
// colours take the nearest 8-bit value of each 5-bit channel.
void DrawLosslessRows(const TLosslessLayout& layout, const uint8_t* table, std::span<const uint8_t> rows,
                      int firstRow, TAlphaBitmap& picture);
