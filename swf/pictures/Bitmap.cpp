/*
 * Backs TBitmap with a zero-filled vector of width x height x 3 bytes, rows top to bottom. SetSize
 * checks the size against MaxPixels and then replaces the buffer, and the pixel and row accessors
 * range-check their coordinates before giving offsets into it.
 */
#include "pictures/Bitmap.h"

#include "base/SWFErrors.h"

#include <algorithm>

void TBitmap::SetSize(int width, int height)
{
  // The 64-bit product cannot overflow: 70000 x 70000 is about 4.9e9, above 2^28, so it raises
  // before anything is allocated.
  if (width < 0 || height < 0 || int64_t{width} * height > MaxPixels)
    throw ESWFError(Format("Image too large: %d x %d pixels", width, height), TSWFErrorKind::TooLarge);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  // The new buffer is allocated before any field changes, so a failed allocation leaves the old
  // size and pixels as they were.
  FPixels.swap(pixels);
  FWidth = width;
  FHeight = height;
}

size_t TBitmap::Offset(int x, int y) const
{
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
    throw ESWFError(Format("Pixel (%d, %d) lies outside the %d x %d image", x, y, FWidth, FHeight));
  return (static_cast<size_t>(y) * static_cast<size_t>(FWidth) + static_cast<size_t>(x)) * 3;
}

TColor TBitmap::GetPixel(int x, int y) const
{
  const uint8_t* p = FPixels.data() + Offset(x, y);
  return RGBColor(p[0], p[1], p[2]);
}

void TBitmap::SetPixel(int x, int y, TColor color)
{
  PutColor(FPixels.data() + Offset(x, y), color);
}

size_t TBitmap::RowOffset(int y) const
{
  if (y < 0 || y >= FHeight)
    throw ESWFError(Format("Row %d lies outside the %d x %d image", y, FWidth, FHeight));
  return static_cast<size_t>(y) * RowBytes();
}

uint8_t* TBitmap::ScanLine(int y)
{
  return FPixels.data() + RowOffset(y);
}

const uint8_t* TBitmap::ScanLine(int y) const
{
  return FPixels.data() + RowOffset(y);
}

int64_t PlausiblePixels(uint64_t dataBytes)
{
  constexpr int64_t FreePixels = int64_t{2048} * 2048;
  constexpr int64_t PixelsPerByte = 4096;
  // Capping the byte count keeps the product from overflowing. For example, 1000 bytes give
  // 4,194,304 + 4,096,000 = 8,290,304 pixels, and any count from 65,536 bytes up gives MaxPixels.
  const uint64_t covered = std::min<uint64_t>(dataBytes, TBitmap::MaxPixels / PixelsPerByte);
  return std::min(TBitmap::MaxPixels, FreePixels + static_cast<int64_t>(covered) * PixelsPerByte);
}
