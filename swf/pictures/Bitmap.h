// The raster bitmap that pictures are drawn into and read from: 24-bit
// colour, rows of red, green and blue bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A colour value: red in bits 0-7, green in bits 8-15, blue in bits 16-23.
using TColor = uint32_t;

constexpr TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue)
{
  return red | green << 8 | static_cast<TColor>(blue) << 16;
}
constexpr uint8_t RedOf(TColor color) { return color & 0xFF; }
constexpr uint8_t GreenOf(TColor color) { return (color >> 8) & 0xFF; }
constexpr uint8_t BlueOf(TColor color) { return (color >> 16) & 0xFF; }

// Stores the colour as the red, green and blue bytes of a bitmap row.
inline void PutColor(uint8_t* pixel, TColor color)
{
  pixel[0] = RedOf(color);
  pixel[1] = GreenOf(color);
  pixel[2] = BlueOf(color);
}

class TBitmap {
public:
  // Sizes beyond this many pixels are refused before anything is allocated.
  static constexpr int64_t MaxPixels = int64_t{1} << 28;

  TBitmap() = default;
  TBitmap(int width, int height) { SetSize(width, height); }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Resizing keeps no content: every pixel is black afterwards.
  void SetWidth(int width) { SetSize(width, FHeight); }
  void SetHeight(int height) { SetSize(FWidth, height); }
  void SetSize(int width, int height);

  // Checked per-pixel access; coordinates outside the bitmap raise.
  TColor GetPixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // Row y (checked) as Width() triples of red, green, blue: for codecs.
  uint8_t* ScanLine(int y);
  const uint8_t* ScanLine(int y) const;
  size_t RowBytes() const { return static_cast<size_t>(FWidth) * 3; }

  friend bool operator==(const TBitmap&, const TBitmap&) = default;

private:
  size_t Offset(int x, int y) const;
  size_t RowOffset(int y) const;

  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint8_t> FPixels;
};

// How many pixels a picture coded in dataBytes bytes can plausibly have.
// Pictures up to 2048 x 2048 pixels pass whatever the size of their data;
// beyond that a byte may stand for at most 4096 pixels, more than any encoder
// reaches (deflate at most 1032, GIF's LZW about 2560, Huffman-coded JPEG 512,
// RLE 128). Readers check this before they size a bitmap whose content the
// data may never fill, so that a file of a few bytes cannot make us allocate
// hundreds of megabytes. Never more than TBitmap::MaxPixels.
int64_t PlausiblePixels(uint64_t dataBytes);
