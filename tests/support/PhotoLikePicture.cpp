/*
 * Paints a deterministic photo-like RGB picture. Each pixel mixes a gradient background with four
 * soft blobs and adds a sine texture. It then adds per-channel noise from one seeded generator,
 * drawn in pixel order.
 */
#include "PhotoLikePicture.h"

#include <algorithm>
#include <cmath>

namespace {

struct TBlob {
  double X, Y, Radius;  // in units of the picture's size
  double Red, Green, Blue;
};

constexpr TBlob Blobs[] = {
    {0.30, 0.60, 0.22, 200, 60, 40},
    {0.70, 0.35, 0.18, 40, 150, 70},
    {0.55, 0.75, 0.12, 230, 210, 80},
    {0.15, 0.20, 0.10, 90, 60, 160},
};

// A small linear congruential generator: the same picture on every system.
class TNoise {
public:
  explicit TNoise(uint32_t seed) : FState(seed) {}
  int Next(int spread)
  {
    FState = FState * 1664525u + 1013904223u;
    // FState >> 16 lies in 0 to 65535; taking it modulo 2*spread+1 and subtracting spread gives
    // -spread to spread, for example -6 to 6 for a spread of 6.
    return static_cast<int>(FState >> 16) % (2 * spread + 1) - spread;
  }

private:
  uint32_t FState;
};

uint8_t Channel(double value)
{
  // Rounds, then clamps to 0..255, so 260.4 becomes 255 and -3 becomes 0.
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

TBitmap PhotoLikePicture(int width, int height, uint32_t seed)
{
  TBitmap picture(width, height);
  TNoise noise(seed);
  for (int y = 0; y < height; ++y) {
    uint8_t* out = picture.ScanLine(y);
    const double v = (y + 0.5) / height;
    for (int x = 0; x < width; ++x, out += 3) {
      const double u = (x + 0.5) / width;
      // Sky-like background that darkens toward the bottom.
      double red = 70 + 90 * v + 20 * std::sin(3 * u);
      double green = 110 + 60 * v + 15 * std::cos(5 * v + u);
      double blue = 210 - 120 * v;
      for (const TBlob& blob : Blobs) {
        const double d = std::hypot(u - blob.X, v - blob.Y) / blob.Radius;
        // The weight falls with d. At d=0 it is 1.1, which overshoots the blob colour slightly. At
        // d=1 it is 0.5*0.8=0.4, and from d=1.5 on it is 0, which leaves the pixel untouched.
        const double weight = std::clamp(1.5 - d, 0.0, 1.0) * (1.1 - 0.3 * d);
        red += weight * (blob.Red - red);
        green += weight * (blob.Green - green);
        blue += weight * (blob.Blue - blue);
      }
      // Fine texture, like foliage or fabric.
      const double texture = 12 * std::sin(40 * u) * std::sin(37 * v);
      out[0] = Channel(red + texture + noise.Next(6));
      out[1] = Channel(green + texture + noise.Next(6));
      out[2] = Channel(blue + texture + noise.Next(6));
    }
  }
  return picture;
}
