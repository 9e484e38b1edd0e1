#include "pictures/ImageWriters.h"
#include "pictures/PictureFiles.h"

#include "base/SWFErrors.h"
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
