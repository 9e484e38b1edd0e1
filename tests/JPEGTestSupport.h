// Helpers of the JPEG tests: pictures that JPEG keeps well, how far two
// pictures lie apart, and the message of a failure.
#pragma once

#include "base/SWFErrors.h"
#include "pictures/Bitmap.h"
#include "PictureTestSupport.h"

#include <algorithm>
#include <cstdlib>

// Rising and falling ramps of red and green, 3 levels a pixel, over a blue
// level: every part of the picture differs, yet nothing is sharp.
inline TBitmap Gradient(int width, int height, uint8_t blue = 96)
{
  const auto ramp = [](int at) {
    const int level = at * 3 % 510;
    return static_cast<uint8_t>(level > 255 ? 510 - level : level);
  };
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, RGBColor(ramp(x), ramp(y), blue));
  return bitmap;
}

// The largest difference of one channel between two colours.
inline int ColourDistance(TColor a, TColor b)
{
  return std::max({std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)),
                   std::abs(BlueOf(a) - BlueOf(b))});
}

// The largest channel difference over two pictures of the same size.
inline int PictureDistance(const TBitmap& a, const TBitmap& b)
{
  int distance = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      distance = std::max(distance, ColourDistance(a.GetPixel(x, y), b.GetPixel(x, y)));
  return distance;
}

// The message of the ESWFError that action raises, "(no error)" if none.
template <typename Action>
std::string ErrorOf(Action&& action)
{
  try {
    action();
  } catch (const ESWFError& error) {
    return error.what();
  }
  return "(no error)";
}
