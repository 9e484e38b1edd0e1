/*
 * Keeps a colour bitmap and an optional alpha plane of one byte per pixel in step, and converts
 * colours between straight and premultiplied forms. SetSize and SetAlpha keep the plane at exactly
 * Width() x Height() bytes or empty, and AlphaOffset checks every row access. OverBlack and
 * Straightened take the picture by value, convert its channels in place through ConvertChannels,
 * then return it or take its colours out.
 */
#include "pictures/AlphaBitmap.h"

#include "base/SWFErrors.h"

#include <algorithm>

void TAlphaBitmap::SetSize(int width, int height, bool withAlpha, TAlphaForm form)
{
  // Both parts are built before any member is assigned, so if either raises, the picture keeps its
  // old size and contents.
  TBitmap colors(width, height);  // checks the size before the plane is made
  // The zero-filled plane is fully transparent; without alpha it stays empty, which means opaque.
  std::vector<uint8_t> alpha(withAlpha ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0);
  FColors = std::move(colors);
  FAlpha = std::move(alpha);
  FForm = form;
}

size_t TAlphaBitmap::AlphaOffset(int y) const
{
  // One check serves both AlphaLine overloads; a picture without a plane raises for every row.
  if (FAlpha.empty() || y < 0 || y >= Height())
    throw ESWFError(Format("Row %d lies outside the alpha plane of the %d x %d image%s", y, Width(),
                           Height(), FAlpha.empty() ? ", which has none" : ""));
  // Row y starts y x Width() bytes in: row 3 of a 10-pixel-wide picture starts at 30.
  return static_cast<size_t>(y) * static_cast<size_t>(Width());
}

uint8_t* TAlphaBitmap::AlphaLine(int y)
{
  return FAlpha.data() + AlphaOffset(y);
}

const uint8_t* TAlphaBitmap::AlphaLine(int y) const
{
  return FAlpha.data() + AlphaOffset(y);
}

void TAlphaBitmap::SetAlpha(std::vector<uint8_t> alpha, TAlphaForm form)
{
  const size_t size = static_cast<size_t>(Width()) * static_cast<size_t>(Height());
  // An empty plane fits only a picture with no pixels, so this cannot make a picture opaque again.
  if (alpha.size() != size)
    throw ESWFError(Format("An alpha plane of %zu bytes does not fit a %d x %d image", alpha.size(),
                           Width(), Height()));
  FAlpha = std::move(alpha);
  FForm = form;
}

TBitmap TAlphaBitmap::TakeColors()
{
  TBitmap colors = std::move(FColors);
  *this = TAlphaBitmap();
  return colors;
}

namespace {

// Applies channelOf(colour channel, alpha) to every colour of the picture.
template <typename Convert>
void ConvertChannels(TAlphaBitmap& picture, Convert channelOf)
{
  for (int y = 0; y < picture.Height(); ++y) {
    uint8_t* color = picture.ScanLine(y);
    const uint8_t* alpha = picture.AlphaLine(y);
    // The colour pointer steps three bytes per pixel, while the alpha pointer steps one byte per
    // pixel.
    for (int x = 0; x < picture.Width(); ++x, color += 3)
      for (int i = 0; i < 3; ++i)
        color[i] = channelOf(color[i], alpha[x]);
  }
}

} // namespace

bool HasTranslucentPixels(const TAlphaBitmap& picture)
{
  if (!picture.HasAlpha())
    return false;
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* alpha = picture.AlphaLine(y);
    if (std::any_of(alpha, alpha + picture.Width(), [](uint8_t a) { return a != 255; }))
      return true;
  }
  return false;
}

TBitmap OverBlack(TAlphaBitmap picture)
{
  // Only straight colours with a plane are multiplied: channel 200 at alpha 128 gives
  // (25600+127)/255 = 100. TakeColors then drops the plane.
  if (picture.HasAlpha() && picture.Form() == TAlphaForm::Straight)
    ConvertChannels(picture, Premultiply);
  return picture.TakeColors();
}

TAlphaBitmap Straightened(TAlphaBitmap picture)
{
  if (!picture.HasAlpha() || picture.Form() == TAlphaForm::Straight)
    return picture;
  // Channel 100 at alpha 128 gives (25500+64)/128 = 199; any channel at alpha 0 becomes 0.
  ConvertChannels(picture, Unpremultiply);
  // The form is set after the conversion, so it always describes the colours as they now are.
  picture.SetForm(TAlphaForm::Straight);
  return picture;
}
