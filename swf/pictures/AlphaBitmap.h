// A picture that may be translucent: the 24-bit bitmap of its colours and,
// when it has one, an alpha plane beside it.
#pragma once

#include "pictures/Bitmap.h"

#include <cstdint>
#include <vector>

// How the colours of a translucent picture relate to its alpha.
enum class TAlphaForm {
  // Colours as they are, alpha apart: what picture files hold.
  Straight,
  // Colours already multiplied by alpha, so that they are the picture over
  // black: what SWF movies hold.
  Premultiplied,
};

class TAlphaBitmap {
public:
  TAlphaBitmap() = default;
  // An opaque picture of these colours.
  explicit TAlphaBitmap(TBitmap colors) : FColors(std::move(colors)) {}

  // Black everywhere; fully transparent too when it has an alpha plane.
  void SetSize(int width, int height, bool withAlpha, TAlphaForm form);

  int Width() const { return FColors.Width(); }
  int Height() const { return FColors.Height(); }
  bool HasAlpha() const { return !FAlpha.empty(); }
  TAlphaForm Form() const { return FForm; }
  // Says how the colours relate to alpha; changes no colour.
  void SetForm(TAlphaForm form) { FForm = form; }

  const TBitmap& Colors() const { return FColors; }
  // Row y of the colours (checked), as TBitmap::ScanLine.
  uint8_t* ScanLine(int y) { return FColors.ScanLine(y); }
  const uint8_t* ScanLine(int y) const { return FColors.ScanLine(y); }
  // Row y of the alpha plane, Width() bytes from 0 (transparent) to 255
  // (opaque); raises for a picture without one or a row outside it.
  uint8_t* AlphaLine(int y);
  const uint8_t* AlphaLine(int y) const;

  // Gives the picture this alpha plane, Width() x Height() bytes, top row
  // first (other sizes raise), and says how the colours relate to it.
  void SetAlpha(std::vector<uint8_t> alpha, TAlphaForm form);

  // The colours, leaving this picture empty.
  TBitmap TakeColors();

  friend bool operator==(const TAlphaBitmap&, const TAlphaBitmap&) = default;

private:
  size_t AlphaOffset(int y) const;

  TBitmap FColors;
  std::vector<uint8_t> FAlpha;  // Width() x Height() bytes, top row first; empty: opaque
  TAlphaForm FForm = TAlphaForm::Straight;
};

// A colour channel multiplied by alpha, and divided by it again: rounded,
// so that dividing and multiplying again gives back every premultiplied
// value that does not exceed its alpha. Dividing by alpha 0 gives 0, and
// the quotient is at most 255.
constexpr uint8_t Premultiply(uint8_t channel, uint8_t alpha)
{
  return static_cast<uint8_t>((channel * alpha + 127) / 255);
}
constexpr uint8_t Unpremultiply(uint8_t channel, uint8_t alpha)
{
  if (alpha == 0)
    return 0;
  const int straight = (channel * 255 + alpha / 2) / alpha;
  return static_cast<uint8_t>(straight < 255 ? straight : 255);
}

// Whether any pixel is less than opaque.
bool HasTranslucentPixels(const TAlphaBitmap& picture);

// The picture over black, as the window shows every picture: premultiplied
// colours are that already and come back as they are.
TBitmap OverBlack(TAlphaBitmap picture);

// The picture with straight colours, as picture files want them.
TAlphaBitmap Straightened(TAlphaBitmap picture);
