#include "pictures/ImageWriters.h"
#include "pictures/PictureFiles.h"

#include "base/SWFErrors.h"
#include "base/ZLib.h"
#include "CaseNames.h"
#include "PhotoLikePicture.h"
#include "pictures/BMPReader.h"
#include "PictureTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <string_view>

namespace {

// libpng reads the file back, as an independent judge of our writer.
TBitmap ReadPNG(const Bytes& file)
{
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
    throw std::runtime_error(std::string("libpng: ") + image.message);
  image.format = PNG_FORMAT_RGB;
  TBitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    throw std::runtime_error(std::string("libpng: ") + image.message);
  for (int y = 0; y < bitmap.Height(); ++y)
    std::copy_n(pixels.data() + y * bitmap.RowBytes(), bitmap.RowBytes(), bitmap.ScanLine(y));
  return bitmap;
}

Bytes Written(void (*writer)(const TBitmap&, TStream&), const TBitmap& bitmap)
{
  TMemoryStream stream;
  writer(bitmap, stream);
  return stream.Bytes();
}

size_t Occurrences(const Bytes& bytes, std::string_view text)
{
  size_t count = 0;
  for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), text.begin(), text.end())) != bytes.end(); ++at)
    ++count;
  return count;
}

struct TSize {
  int Width;
  int Height;
};

class PictureRoundTripTest : public testing::TestWithParam<TSize> {};

// Widths 1, 3 and 5 give BMP rows that need padding; the photo's gradients,
// edges and noise make the PNG writer pick every kind of row filter.
TEST_P(PictureRoundTripTest, BMPAndPNGGiveBackEveryPixel)
{
  const TBitmap picture = PhotoLikePicture(GetParam().Width, GetParam().Height);
  EXPECT_EQ(Difference(picture, ReadBMP(Written(WriteBMP, picture))), "");
  EXPECT_EQ(Difference(picture, ReadPNG(Written(WritePNG, picture))), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureRoundTripTest,
                         testing::Values(TSize{1, 1}, TSize{3, 2}, TSize{5, 4}, TSize{64, 48},
                                         TSize{1, 300}, TSize{300, 1}),
                         NamedBy([](TSize size) {
                           return std::to_string(size.Width) + "x" + std::to_string(size.Height);
                         }));

TEST(PNGWriterTest, LargePictureSpreadsOverSeveralIDATChunks)
{
  const TBitmap picture = PhotoLikePicture(400, 300);
  const Bytes png = Written(WritePNG, picture);
  EXPECT_GT(Occurrences(png, "IDAT"), 1u);
  EXPECT_EQ(Difference(picture, ReadPNG(png)), "");
}

// Straight RGBA in, the same out; premultiplied colours are straightened
// on the way to a file, and a picture without alpha stays RGB.
TEST(PNGWriterTest, PicturesWithAlphaGiveBackEveryPixelAndAlpha)
{
  TScratchFolder folder;
  const TBitmap photo = PhotoLikePicture(67, 45);
  const TAlphaBitmap straight = WithAlpha(photo, TAlphaForm::Straight);
  SavePictureToFile(straight, (folder / "straight.png").string());
  EXPECT_EQ(Difference(straight, ReadPNGWithLibpng(folder / "straight.png")), "");

  const TAlphaBitmap premultiplied = WithAlpha(photo, TAlphaForm::Premultiplied);
  SavePictureToFile(premultiplied, (folder / "premultiplied.png").string());
  EXPECT_EQ(Difference(Straightened(premultiplied), ReadPNGWithLibpng(folder / "premultiplied.png")), "");
  TMemoryStream stream;
  EXPECT_THROW(WritePNG(premultiplied, stream), ESWFError);

  SavePictureToFile(TAlphaBitmap(photo), (folder / "opaque.png").string());
  EXPECT_EQ(Difference(TAlphaBitmap(photo), ReadPNGWithLibpng(folder / "opaque.png")), "");
}

// Row filters turn a gradient into runs of equal bytes: about 1 KB, where
// the unfiltered rows take over 180 KB.
TEST(PNGWriterTest, RowFiltersMakeGradientsSmall)
{
  TBitmap picture(256, 256);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      picture.SetPixel(x, y, RGBColor(uint8_t(x), uint8_t(y), uint8_t(x + y)));
  const Bytes png = Written(WritePNG, picture);
  EXPECT_LT(png.size(), 4000u);
  EXPECT_EQ(Difference(picture, ReadPNG(png)), "");
}

// The filter byte of each row of a PNG of 8-bit RGB, from its IDAT chunks.
std::vector<uint8_t> RowFilterBytes(const Bytes& png, int width, int height)
{
  Bytes stream;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t size = uint32_t{png[at]} << 24 | uint32_t{png[at + 1]} << 16 | uint32_t{png[at + 2]} << 8 | png[at + 3];
    if (std::string_view(reinterpret_cast<const char*>(png.data() + at + 4), 4) == "IDAT")
      stream.insert(stream.end(), png.begin() + at + 8, png.begin() + at + 8 + size);
    at += 12 + size;
  }
  const size_t rowBytes = 1 + 3 * static_cast<size_t>(width);
  const TInflated rows = ZDecompress(stream, rowBytes * static_cast<size_t>(height));
  std::vector<uint8_t> filters;
  for (int y = 0; y < height; ++y)
    filters.push_back(rows.Bytes.at(static_cast<size_t>(y) * rowBytes));
  return filters;
}

// A drawing of flat colours with smoothed edges, as sprite sheets are:
// tiles of 32 x 32 pixels, each a disc on a ground, in colours of a small
// set, the disc's edge pixels mixed by how much of them it covers.
TBitmap FlatDrawing()
{
  const TColor colors[] = {RGBColor(255, 255, 255), RGBColor(0x33, 0x66, 0xCC), RGBColor(0xFF, 0xCC, 0x00),
                           RGBColor(0xCC, 0x33, 0x33), RGBColor(0, 0, 0), RGBColor(0x22, 0x99, 0x44)};
  TBitmap picture(320, 256);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const int tile = x / 32 + 10 * (y / 32);
      const int radius = 8 + tile % 7;
      int covered = 0;  // of 4 x 4 points in the pixel
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const double dx = x % 32 + (sx + 0.5) / 4 - 16, dy = y % 32 + (sy + 0.5) / 4 - 16;
          covered += dx * dx + dy * dy < radius * radius;
        }
      const TColor disc = colors[(tile * 7 + 3) % 6], ground = colors[tile % 6];
      const auto mix = [&](int shift) {
        return static_cast<uint8_t>(((disc >> shift & 0xFF) * covered + (ground >> shift & 0xFF) * (16 - covered)) / 16);
      };
      picture.SetPixel(x, y, RGBColor(mix(0), mix(8), mix(16)));
    }
  return picture;
}

// Photographs and gradients deflate smaller with each row filtered; drawings
// of flat colours smaller unfiltered. The writer tells them apart by a
// sample of rows, and either way gives back every pixel.
TEST(PNGWriterTest, FiltersRowsOfPhotosAndGradientsButNotOfFlatDrawings)
{
  struct TCase {
    const char* Name;
    TBitmap Picture;
    bool Filtered;
  };
  TBitmap gradient(256, 200);
  for (int y = 0; y < gradient.Height(); ++y)
    for (int x = 0; x < gradient.Width(); ++x)
      gradient.SetPixel(x, y, RGBColor(uint8_t(x), uint8_t(y), uint8_t(x + y)));
  const TCase cases[] = {{"photo", PhotoLikePicture(320, 240), true},
                         {"gradient", gradient, true},
                         {"flat drawing", FlatDrawing(), false}};
  for (const TCase& c : cases) {
    const Bytes png = Written(WritePNG, c.Picture);
    const std::vector<uint8_t> filters = RowFilterBytes(png, c.Picture.Width(), c.Picture.Height());
    const auto unfiltered = std::count(filters.begin(), filters.end(), 0);
    if (c.Filtered)
      EXPECT_LT(unfiltered, c.Picture.Height() / 10) << c.Name;
    else
      EXPECT_EQ(unfiltered, c.Picture.Height()) << c.Name;
    EXPECT_EQ(Difference(c.Picture, ReadPNG(png)), "") << c.Name;
  }
}

// The same choice for pictures with alpha, whose rows are made one at a time.
TEST(PNGWriterTest, FlatDrawingsWithAlphaGiveBackEveryPixelAndAlpha)
{
  TScratchFolder folder;
  const TAlphaBitmap drawing = WithAlpha(FlatDrawing(), TAlphaForm::Straight);
  SavePictureToFile(drawing, (folder / "drawing.png").string());
  EXPECT_EQ(Difference(drawing, ReadPNGWithLibpng(folder / "drawing.png")), "");
}

TEST(BMPWriterTest, OnePixelFileByteForByte)
{
  TBitmap picture(1, 1);
  picture.SetPixel(0, 0, RGBColor(0x11, 0x22, 0x33));
  EXPECT_EQ(Written(WriteBMP, picture),
            Hex("42 4D 3A 00 00 00 00 00 00 00 36 00 00 00"
                "28 00 00 00 01 00 00 00 01 00 00 00 01 00 18 00 00 00 00 00 04 00 00 00"
                "13 0B 00 00 13 0B 00 00 00 00 00 00 00 00 00 00"
                "33 22 11 00"));
}

TEST(SaveBitmapToFileTest, FormatFollowsTheExtensionInAnyCase)
{
  TScratchFolder folder;
  const TBitmap picture = PhotoLikePicture(7, 5);
  SaveBitmapToFile(picture, (folder / "a.PNG").string());
  SaveBitmapToFile(picture, (folder / "b.Bmp").string());
  EXPECT_EQ(Difference(picture, ReadPNG(ReadFile(folder / "a.PNG"))), "");
  EXPECT_EQ(Difference(picture, LoadBMPFile((folder / "b.Bmp").string())), "");
}

TEST(SaveBitmapToFileTest, RefusesWhatItCannotWriteAndLeavesNoFile)
{
  TScratchFolder folder;
  const TBitmap picture = PhotoLikePicture(2, 2);
  const struct {
    TBitmap Picture;
    std::string Name;
    std::string Message;
  } cases[] = {
      {picture, "a.jpg", "pictures are written as .bmp or .png files"},
      {picture, "png", "pictures are written as .bmp or .png files"},
      {TBitmap(0, 3), "empty.png", "A picture of 0 x 3 pixels cannot be written as PNG"},
      {TBitmap(4, 0), "empty.bmp", "A picture of 4 x 0 pixels cannot be written as BMP"},
      {picture, "no-such-folder/a.png", "Cannot create file"},
  };
  for (const auto& c : cases) {
    const std::string path = (folder / c.Name).string();
    try {
      SaveBitmapToFile(c.Picture, path);
      ADD_FAILURE() << c.Name << " was written";
    } catch (const ESWFError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

} // namespace
