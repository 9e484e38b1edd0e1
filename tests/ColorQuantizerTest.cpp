#include "pictures/ColorQuantizer.h"
#include "PhotoLikePicture.h"
#include "base/SWFErrors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace {

std::set<TColor> ColorsOf(const TBitmap& bitmap)
{
  std::set<TColor> colors;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      colors.insert(bitmap.GetPixel(x, y));
  return colors;
}

TBitmap Picture(int width, int height, const std::function<TColor(int x, int y)>& colorAt)
{
  TBitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.SetPixel(x, y, colorAt(x, y));
  return picture;
}

uint8_t Byte(int value)
{
  return static_cast<uint8_t>(value);
}

// How far the reduced picture is from the source: the largest difference of
// one channel of one pixel, the mean of those differences, the same mean for
// the averages of 8 x 8 blocks (dithering may move single pixels far but
// must keep the tone of every small area), and the share of pixels with a
// channel more than 24 off: the stray pixels of the wrong hue that dithering
// scatters when it carries a large error on.
struct TError {
  int Largest = 0;
  double PerPixel = 0;
  double PerBlock = 0;
  double Stray = 0;
};

TError Difference(const TBitmap& a, const TBitmap& b)
{
  constexpr int Block = 8;
  constexpr int StrayBeyond = 24;
  TError error;
  double blocks = 0;
  for (int by = 0; by + Block <= a.Height(); by += Block)
    for (int bx = 0; bx + Block <= a.Width(); bx += Block) {
      double sum[3] = {};
      for (int y = by; y < by + Block; ++y)
        for (int x = bx; x < bx + Block; ++x) {
          const TColor p = a.GetPixel(x, y);
          const TColor q = b.GetPixel(x, y);
          const int d[3] = {RedOf(p) - RedOf(q), GreenOf(p) - GreenOf(q), BlueOf(p) - BlueOf(q)};
          int largest = 0;
          for (int c = 0; c < 3; ++c) {
            sum[c] += d[c];
            error.PerPixel += std::abs(d[c]);
            largest = std::max(largest, std::abs(d[c]));
          }
          error.Largest = std::max(error.Largest, largest);
          error.Stray += largest > StrayBeyond;
        }
      for (double s : sum)
        error.PerBlock += std::abs(s) / (Block * Block);
      blocks += 3;
    }
  error.PerPixel /= blocks * Block * Block;
  error.PerBlock /= blocks;
  error.Stray /= blocks / 3 * Block * Block;
  return error;
}

TEST(QuantizeTo256, RefusesAnEmptyPicture)
{
  for (auto [width, height] : {std::pair{0, 0}, {0, 4}, {4, 0}}) {
    try {
      QuantizeTo256(TBitmap(width, height));
      ADD_FAILURE() << width << " x " << height << " was accepted";
    } catch (const ESWFError& error) {
      EXPECT_STREQ(error.what(), "Invalid image dimensions");
    }
  }
}

// Pictures whose best reduction is known: those of 256 colours or fewer come
// out unchanged (Largest 0); the others may differ from the source by at
// most Largest in any channel of any pixel, and by PerBlock in the tone of
// a block.
struct TKnownCase {
  const char* Name;
  std::function<TBitmap()> Make;
  int Largest;
  double PerBlock;
};

class QuantizeKnown : public testing::TestWithParam<TKnownCase> {};

TEST_P(QuantizeKnown, ComesOutAsClose)
{
  const TBitmap source = GetParam().Make();
  const TIndexedImage indexed = QuantizeToPalette(source);
  EXPECT_LE(indexed.Palette.size(), 256u);
  EXPECT_EQ(std::set<TColor>(indexed.Palette.begin(), indexed.Palette.end()).size(), indexed.Palette.size())
      << "a colour is listed twice";
  const TBitmap reduced = QuantizeTo256(source);
  if (GetParam().Largest == 0) {
    EXPECT_EQ(reduced, source);
    EXPECT_EQ(indexed.Palette.size(), ColorsOf(source).size());
    return;
  }
  const TError error = Difference(source, reduced);
  EXPECT_LE(error.Largest, GetParam().Largest);
  EXPECT_LE(error.PerBlock, GetParam().PerBlock);
}

// 256 colours far apart (8 reds x 8 greens x 4 blues), each on a block of
// 4 x 4 pixels.
TColor Spread256(int x, int y)
{
  const int n = (y / 4) * 16 + x / 4;
  return RGBColor(Byte(n % 8 * 36), Byte(n / 8 % 8 * 36), Byte(n / 64 * 85));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, QuantizeKnown,
    testing::Values(
        TKnownCase{"OneColour", [] { return Picture(7, 3, [](int, int) { return RGBColor(12, 200, 7); }); }, 0, 0},
        TKnownCase{"Checkerboard",
                   [] {
                     return Picture(9, 9, [](int x, int y) {
                       return (x + y) % 2 ? RGBColor(0, 0, 0) : RGBColor(255, 255, 255);
                     });
                   },
                   0, 0},
        TKnownCase{"GreyRamp",
                   [] {
                     return Picture(256, 4, [](int x, int) { return RGBColor(Byte(x), Byte(x), Byte(x)); });
                   },
                   0, 0},
        // Neighbours that differ in one unit of one channel.
        TKnownCase{"Exactly256ColoursCloseTogether",
                   [] {
                     return Picture(40, 33, [](int x, int y) {
                       const int n = (x * 7 + y * 13) % 256;
                       return RGBColor(Byte(n % 2 + 100), Byte(n), Byte(255 - n / 2));
                     });
                   },
                   0, 0},
        TKnownCase{"Exactly256ColoursFarApart", [] { return Picture(64, 64, Spread256); }, 0, 0},
        // One pixel one unit off its block: the only merge that costs nothing
        // to speak of.
        TKnownCase{"OneColourTooMany",
                   [] {
                     TBitmap picture = Picture(64, 64, Spread256);
                     picture.SetPixel(5, 9, Spread256(5, 9) + 1);
                     return picture;
                   },
                   1, 0.1},
        // Four colours with noise of up to 3 units in each channel: about
        // 1,400 colours in four tight clusters of 64 entries each.
        TKnownCase{"FourNoisyColours",
                   [] {
                     uint32_t state = 7;
                     return Picture(128, 128, [&](int x, int y) {
                       const int base = (x / 64 + 2 * (y / 64)) * 60 + 20;
                       int c[3];
                       for (int& v : c) {
                         state = state * 1664525u + 1013904223u;
                         v = base + static_cast<int>(state >> 16) % 7 - 3;
                       }
                       return RGBColor(Byte(c[0]), Byte(c[1]), Byte(c[2]));
                     });
                   },
                   3, 0.5},
        // 32,768 colours in a smooth gradient, over which 256 entries lie
        // about 16 units apart: dithered in full, without bands.
        TKnownCase{"WideGradient",
                   [] {
                     return Picture(512, 128, [](int x, int y) {
                       return RGBColor(Byte(x / 2), Byte(y * 2), Byte(255 - x / 2));
                     });
                   },
                   20, 0.75}),
    [](const testing::TestParamInfo<TKnownCase>& info) { return std::string(info.param.Name); });

// Smooth gradients of many more colours than the palette holds, whose
// entries lie several units apart along the ramp. Reduced without
// dithering, each falls into bands, whose tone is up to half that spacing
// off the source's (4 to 6.5 units in these); dithered, the tone of every
// 8 x 8 block stays within a unit or so. Blocks at the picture's border are
// left out: the palette's outermost entries lie inside the gradient's
// range, and no dithering can reach beyond them.
struct TGradientCase {
  const char* Name;
  std::function<TColor(int x, int y)> ColorAt;
  int Top;  // the first row of the gradient
};

class QuantizeGradient : public testing::TestWithParam<TGradientCase> {};

TEST_P(QuantizeGradient, KeepsTheToneOfEveryBlockWithoutBands)
{
  constexpr int Width = 512, Height = 128, Block = 8, Border = 32;
  const TBitmap source = Picture(Width, Height, GetParam().ColorAt);
  ASSERT_GT(ColorsOf(source).size(), 1024u);
  const TBitmap reduced = QuantizeTo256(source);

  double worst = 0;
  for (int by = GetParam().Top + Border / 2; by + Block <= Height - Border / 2; by += Block)
    for (int bx = Border; bx + Block <= Width - Border; bx += Block) {
      int sum[3] = {};
      for (int y = by; y < by + Block; ++y)
        for (int x = bx; x < bx + Block; ++x) {
          const TColor a = source.GetPixel(x, y), b = reduced.GetPixel(x, y);
          sum[0] += RedOf(a) - RedOf(b);
          sum[1] += GreenOf(a) - GreenOf(b);
          sum[2] += BlueOf(a) - BlueOf(b);
        }
      for (int s : sum)
        worst = std::max(worst, std::abs(s) / double(Block * Block));
    }
  EXPECT_LE(worst, 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    Ramps, QuantizeGradient,
    testing::Values(
        // Red across in steps of one every two pixels, green down in steps of two.
        TGradientCase{"RedAcrossGreenDown",
                      [](int x, int y) { return RGBColor(Byte(x / 2), Byte(y * 2), 128); }, 0},
        TGradientCase{"GreyAcrossBlueDown",
                      [](int x, int y) { return RGBColor(Byte(x / 2), Byte(x / 2), Byte(y * 2)); }, 0},
        // A pale sky under random colours that take most of the palette, as
        // in a photo: the sky gets only a few entries, far apart.
        TGradientCase{"SkyUnderNoise",
                      [](int x, int y) {
                        if (y < 64) {
                          const uint32_t hash = (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) * 2654435761u;
                          return RGBColor(Byte(hash >> 8), Byte(hash >> 16), Byte(hash >> 24));
                        }
                        return RGBColor(Byte(60 + x * 60 / 512), Byte(90 + x * 70 / 512), Byte(140 + x * 80 / 512));
                      },
                      64}),
    [](const testing::TestParamInfo<TGradientCase>& info) { return std::string(info.param.Name); });

TEST(QuantizeTo256, ReducesAPhotoToAtMost256ColoursCloseToIt)
{
  const TBitmap photo = PhotoLikePicture(320, 240);
  ASSERT_GT(ColorsOf(photo).size(), 20000u);

  const TIndexedImage indexed = QuantizeToPalette(photo);
  EXPECT_LE(indexed.Palette.size(), 256u);
  EXPECT_EQ(std::set<TColor>(indexed.Palette.begin(), indexed.Palette.end()).size(), indexed.Palette.size());
  for (uint8_t index : indexed.Indices)
    ASSERT_LT(index, indexed.Palette.size());

  const TBitmap reduced = QuantizeTo256(photo);
  ASSERT_EQ(reduced.Width(), 320);
  ASSERT_EQ(reduced.Height(), 240);
  EXPECT_LE(ColorsOf(reduced).size(), 256u);
  EXPECT_GT(ColorsOf(reduced).size(), 128u);  // the palette is put to use
  for (int y = 0; y < 240; y += 17)
    for (int x = 0; x < 320; x += 13)
      ASSERT_EQ(reduced.GetPixel(x, y), indexed.ColorAt(x, y));

  const TError error = Difference(photo, reduced);
  EXPECT_LT(error.PerPixel, 4.5);
  EXPECT_LT(error.PerBlock, 0.8);
  EXPECT_LT(error.Stray, 0.001);
}

TEST(QuantizeTo256, GivesTheSameResultEveryTime)
{
  const TBitmap photo = PhotoLikePicture(200, 150, 3);
  const TIndexedImage first = QuantizeToPalette(photo);
  const TIndexedImage second = QuantizeToPalette(photo);
  EXPECT_EQ(first.Palette, second.Palette);
  EXPECT_EQ(first.Indices, second.Indices);
}

} // namespace
