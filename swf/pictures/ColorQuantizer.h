// Colour reduction to at most 256 colours: the palette is chosen by splitting
// the picture's colours (exact, or in small cells when there are very many)
// where the squared error falls most, and refined by passes of k-means;
// Floyd–Steinberg error diffusion maps every pixel to it, in full where the
// picture is smooth, so that gradients do not fall into bands, and less where
// it is busy, where dithering would only add noise.
#pragma once

#include "pictures/Bitmap.h"

#include <cstdint>
#include <span>
#include <vector>

// A picture as palette indices.
struct TIndexedImage {
  int Width = 0;
  int Height = 0;
  // At most 256 colours, no two alike.
  std::vector<TColor> Palette;
  // Width x Height palette indices, row by row, the top row first.
  std::vector<uint8_t> Indices;

  TColor ColorAt(int x, int y) const
  {
    return Palette[Indices[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]];
  }
};

inline constexpr int MaxPaletteColors = 256;

// Reduces the picture to at most 256 colours. A picture of 256 colours or
// fewer comes out unchanged. Width or height 0 raises "Invalid image
// dimensions".
TIndexedImage QuantizeToPalette(const TBitmap& bitmap);
// The same with at most maxColors colours (1 to 256), for the pixels that
// shown marks (Width x Height bytes, top row first, non-zero for a pixel
// that is shown; empty: every pixel): the others take no part in choosing
// the palette or in the dithering, and get index 0.
TIndexedImage QuantizeToPalette(const TBitmap& bitmap, std::span<const uint8_t> shown, int maxColors);

// The same reduction as a new bitmap of the same size.
TBitmap QuantizeTo256(const TBitmap& bitmap);
