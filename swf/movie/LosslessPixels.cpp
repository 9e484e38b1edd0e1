/*
 * Turns the inflated pixel data of lossless picture bodies into a TAlphaBitmap. The layout
 * functions give the row, table and total byte counts that a caller checks its inflated data
 * against. NewLosslessPicture makes the target at the right size, with an alpha plane or without.
 * DrawLosslessRows then fills whole rows from any first row, so one picture can be drawn over
 * several calls. Each format has its own routine, and each writes three colour bytes per pixel,
 * plus one alpha byte only when the picture has an alpha plane.
 */
#include "movie/LosslessPixels.h"

#include <algorithm>
#include <array>

namespace {

size_t BytesPerPixel(uint8_t format)
{
  return format == ColorMappedFormat ? 1 : format == RGB15Format ? 2 : 4;
}

bool KeepsAlpha(const TLosslessLayout& layout, bool keepAlpha)
{
  // Format 4 has no alpha bits, so its pictures never get a plane, even in DefineBitsLossless2.
  return keepAlpha && layout.WithAlpha && layout.Format != RGB15Format;
}

void DrawColorMapped(const TLosslessLayout& layout, const uint8_t* table, const uint8_t* rows, int firstRow,
                     int rowCount, TAlphaBitmap& picture)
{
  const size_t entrySize = layout.WithAlpha ? 4 : 3;
  // Every byte value has an entry: indices beyond the table find zeros.
  std::array<std::array<uint8_t, 4>, 256> entries{};
  // Tables longer than 256 entries are cut, since an 8-bit index cannot reach further; with 3-byte
  // entries the alpha slot of each entry stays 0.
  for (size_t i = 0; i < std::min<size_t>(layout.TableEntries, 256); ++i)
    std::copy_n(table + i * entrySize, entrySize, entries[i].begin());
  const size_t rowBytes = LosslessRowBytes(layout);
  for (int y = firstRow; y < firstRow + rowCount; ++y) {
    // Each row starts at a multiple of rowBytes, and the padding bytes after the Width indices are
    // never read.
    const uint8_t* index = rows + static_cast<size_t>(y - firstRow) * rowBytes;
    uint8_t* out = picture.ScanLine(y);
    for (int x = 0; x < layout.Width; ++x, out += 3)
      std::copy_n(entries[index[x]].begin(), 3, out);
    if (picture.HasAlpha()) {
      uint8_t* alpha = picture.AlphaLine(y);
      for (int x = 0; x < layout.Width; ++x)
        alpha[x] = entries[index[x]][3];
    }
  }
}

// Nearest 8-bit value of a 5-bit one.
constexpr std::array<uint8_t, 32> Expand5 = [] {
  std::array<uint8_t, 32> values{};
  for (int i = 0; i < 32; ++i)
    values[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 255 + 15) / 31);
  return values;
}();

// One unused bit, then 5 bits each of red, green and blue, high byte first.
void DrawRGB15(const TLosslessLayout& layout, const uint8_t* rows, int firstRow, int rowCount,
               TAlphaBitmap& picture)
{
  const size_t rowBytes = LosslessRowBytes(layout);
  for (int y = firstRow; y < firstRow + rowCount; ++y) {
    const uint8_t* in = rows + static_cast<size_t>(y - firstRow) * rowBytes;
    uint8_t* out = picture.ScanLine(y);
    for (int x = 0; x < layout.Width; ++x, in += 2, out += 3) {
      // Each pixel is read high byte first: bytes 7C 00 give 0x7C00, which is all red.
      const unsigned pixel = unsigned{in[0]} << 8 | in[1];
      out[0] = Expand5[pixel >> 10 & 0x1F];
      out[1] = Expand5[pixel >> 5 & 0x1F];
      out[2] = Expand5[pixel & 0x1F];
    }
  }
}

// Alpha (unused in DefineBitsLossless), red, green, blue.
void DrawARGB(const TLosslessLayout& layout, const uint8_t* rows, int firstRow, int rowCount,
              TAlphaBitmap& picture)
{
  const size_t rowBytes = LosslessRowBytes(layout);
  for (int y = firstRow; y < firstRow + rowCount; ++y) {
    const uint8_t* in = rows + static_cast<size_t>(y - firstRow) * rowBytes;
    uint8_t* out = picture.ScanLine(y);
    for (int x = 0; x < layout.Width; ++x)
      std::copy_n(in + 4 * x + 1, 3, out + 3 * x);
    if (picture.HasAlpha()) {
      uint8_t* alpha = picture.AlphaLine(y);
      for (int x = 0; x < layout.Width; ++x)
        alpha[x] = in[4 * x];
    }
  }
}

} // namespace

size_t LosslessRowBytes(const TLosslessLayout& layout)
{
  // Adds 3 and then clears the two low bits to round up to a multiple of 4. Width 5 in format 4
  // gives 10 bytes, rounded to 12; width 3 in format 3 gives 4.
  return (static_cast<size_t>(layout.Width) * BytesPerPixel(layout.Format) + 3) & ~size_t{3};
}

size_t LosslessTableBytes(const TLosslessLayout& layout)
{
  // The entry count comes from the caller's TableEntries, which is ColorTableSize + 1 for a parsed
  // body.
  return layout.Format == ColorMappedFormat ? layout.TableEntries * (layout.WithAlpha ? 4 : 3) : 0;
}

size_t LosslessRequiredBytes(const TLosslessLayout& layout)
{
  return LosslessTableBytes(layout) + LosslessRowBytes(layout) * static_cast<size_t>(layout.Height);
}

TAlphaBitmap NewLosslessPicture(const TLosslessLayout& layout, bool keepAlpha)
{
  TAlphaBitmap picture;
  picture.SetSize(layout.Width, layout.Height, KeepsAlpha(layout, keepAlpha), TAlphaForm::Premultiplied);
  return picture;
}

void DrawLosslessRows(const TLosslessLayout& layout, const uint8_t* table, std::span<const uint8_t> rows,
                      int firstRow, TAlphaBitmap& picture)
{
  const size_t rowBytes = LosslessRowBytes(layout);
  // Only whole rows are drawn, and never past Height. For example, 25 bytes of 12-byte rows draw 2
  // rows, but with Height 10 and firstRow 9 only 1. A width of 0 makes rowBytes 0, which draws
  // nothing instead of dividing by zero.
  const int count = rowBytes == 0 ? 0 : static_cast<int>(std::min<size_t>(
      rows.size() / rowBytes, static_cast<size_t>(std::max(0, layout.Height - firstRow))));
  if (layout.Format == ColorMappedFormat)
    DrawColorMapped(layout, table, rows.data(), firstRow, count, picture);
  else if (layout.Format == RGB15Format)
    DrawRGB15(layout, rows.data(), firstRow, count, picture);
  else
    DrawARGB(layout, rows.data(), firstRow, count, picture);
}
