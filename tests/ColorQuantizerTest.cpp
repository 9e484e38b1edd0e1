#include "pictures/ColorQuantizer.h"
#include "PhotoLikePicture.h"
#include "base/SWFErrors.h"

#include <gtest/gtest.h>

#include <cmath>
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

// Mean of |a - b| over every channel of every pixel, and the same for the
// averages of 8 x 8 blocks: dithering may move single pixels far but must
// keep the tone of every small area.
struct TError {
  double PerPixel = 0;
  double PerBlock = 0;
};

TError Difference(const TBitmap& a, const TBitmap& b)
{
  constexpr int Block = 8;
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
          for (int c = 0; c < 3; ++c) {
            sum[c] += d[c];
            error.PerPixel += std::abs(d[c]);
          }
        }
      for (double s : sum)
        error.PerBlock += std::abs(s) / (Block * Block);
      blocks += 3;
    }
  error.PerPixel /= blocks * Block * Block;
  error.PerBlock /= blocks;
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

// Pictures that fit the palette come out unchanged, neighbouring colours
// that differ in one unit included.
TEST(QuantizeTo256, KeepsPicturesOfAtMost256ColoursExactly)
{
  TBitmap single(7, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      single.SetPixel(x, y, RGBColor(12, 200, 7));
  EXPECT_EQ(QuantizeTo256(single), single);

  TBitmap full(40, 33);
  for (int y = 0; y < full.Height(); ++y)
    for (int x = 0; x < full.Width(); ++x) {
      const int n = (x * 7 + y * 13) % 256;
      full.SetPixel(x, y, RGBColor(static_cast<uint8_t>(n % 2 + 100), static_cast<uint8_t>(n), static_cast<uint8_t>(255 - n / 2)));
    }
  ASSERT_EQ(ColorsOf(full).size(), 256u);
  EXPECT_EQ(QuantizeTo256(full), full);
}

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
  EXPECT_LT(error.PerPixel, 6.5);
  EXPECT_LT(error.PerBlock, 1.0);
}

} // namespace
