#include "pictures/BMPReader.h"
#include "AddressSpaceLimit.h"
#include "PictureTestSupport.h"
#include "base/ByteOrder.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// The decoder's message as a file of that name gives it.
std::string MessageOfRead(const Bytes& file)
{
  try {
    FromFile("test.bmp", [&] { ReadBMP(file); });
  } catch (const ESWFError& error) {
    return error.what();
  }
  return "(read)";
}

struct FixtureCase {
  const char* bmp;
  const char* ppm;
  friend void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.bmp; }
};

class BMPFixtures : public testing::TestWithParam<FixtureCase> {};

TEST_P(BMPFixtures, DecodeToTheirReferencePixels)
{
  const Bytes file = ReadFile(TestData(std::string("pictures/") + GetParam().bmp));
  const TBitmap expected = ReadPPM(TestData(std::string("pictures/") + GetParam().ppm));
  EXPECT_EQ(Difference(expected, ReadBMP(file)), "");
}

// Each prefix ends inside a header, the palette, the pixel rows or the RLE
// data before its end-of-bitmap mark.
TEST_P(BMPFixtures, EveryTruncatedPrefixRaisesNamingTheFile)
{
  const Bytes file = ReadFile(TestData(std::string("pictures/") + GetParam().bmp));
  for (size_t size = 0; size < file.size(); ++size) {
    const std::string message = MessageOfRead(Bytes(file.begin(), file.begin() + size));
    EXPECT_EQ(message.rfind("test.bmp", 0), 0u) << size << " bytes: " << message;
  }
}

INSTANTIATE_TEST_SUITE_P(BMP, BMPFixtures, testing::Values(
    // Written by ImageMagick
    FixtureCase{"info-1.bmp", "black-white.ppm"},
    FixtureCase{"info-4.bmp", "colours16.ppm"},
    FixtureCase{"info-8.bmp", "colours40.ppm"},
    FixtureCase{"info-rle8.bmp", "colours40.ppm"},
    FixtureCase{"info-24.bmp", "colours16.ppm"},
    FixtureCase{"info-32.bmp", "colours16.ppm"},
    FixtureCase{"core-4.bmp", "colours16.ppm"},
    FixtureCase{"core-24.bmp", "colours16.ppm"},
    FixtureCase{"v5-24.bmp", "colours16.ppm"},
    FixtureCase{"v5-argb8888.bmp", "colours16.ppm"},
    FixtureCase{"v5-rgb565.bmp", "corners.ppm"},
    FixtureCase{"v5-rgb555.bmp", "corners.ppm"},
    FixtureCase{"v5-argb4444.bmp", "corners.ppm"},
    FixtureCase{"v5-argb1555.bmp", "corners.ppm"},
    // Written byte by byte
    FixtureCase{"rle4.bmp", "rle4.ppm"},
    FixtureCase{"rle8-delta.bmp", "rle8-delta.ppm"},
    FixtureCase{"topdown-24.bmp", "topdown-24.ppm"},
    FixtureCase{"os2v2-8.bmp", "os2v2-8.ppm"},
    FixtureCase{"short-palette-8.bmp", "short-palette-8.ppm"},
    FixtureCase{"v4-16-ignored-masks.bmp", "v4-16-ignored-masks.ppm"},
    FixtureCase{"masks-after-header-32.bmp", "masks-after-header-32.ppm"}),
    NamedBy(&FixtureCase::bmp));

TEST(BMP, NarrowChannelsWidenToTheFullRange)
{
  // 5-6-5 masks after the header; pixels 1/1/1, 16/32/16 and 31/63/31.
  const Bytes masks = Hex("00 F8 00 00  E0 07 00 00  1F 00 00 00");
  Bytes file = InfoBMP(3, 1, 16, 3, masks, Hex("21 08  10 84  FF FF  00 00"));
  const TBitmap bitmap = ReadBMP(file);
  EXPECT_EQ(bitmap.GetPixel(0, 0), RGBColor(8, 4, 8));
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGBColor(132, 130, 132));
  EXPECT_EQ(bitmap.GetPixel(2, 0), RGBColor(255, 255, 255));
}

TEST(BMP, PaletteIsBoundedByTheDepthAndThePixelOffset)
{
  const Bytes twoColours = Hex("00 00 FF 00  FF 00 00 00");  // red, blue
  // A colour count far beyond what one bit can index.
  TBitmap bitmap = ReadBMP(InfoBMP(2, 1, 1, 0, twoColours, Hex("40 00 00 00"), 1000));
  EXPECT_EQ(bitmap.GetPixel(0, 0), RGBColor(255, 0, 0));
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGBColor(0, 0, 255));
  // No colour count, and room for two entries only: index 2 is black, not
  // a colour made of pixel bytes.
  bitmap = ReadBMP(InfoBMP(3, 1, 4, 0, twoColours, Hex("01 20 00 00")));
  EXPECT_EQ(bitmap.GetPixel(0, 0), RGBColor(255, 0, 0));
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGBColor(0, 0, 255));
  EXPECT_EQ(bitmap.GetPixel(2, 0), RGBColor(0, 0, 0));
}

TEST(BMP, RLERunsAreCutAtTheEdgesInsteadOfWrapping)
{
  const Bytes palette = Hex("00 00 00 00  00 00 FF 00  00 FF 00 00");  // black, red, green
  // A run of 5 on a 2-pixel line, end of line, a delta far above the
  // picture, a run there, end of bitmap.
  const Bytes rle = Hex("05 01  00 00  00 02 00 09  03 02  00 01");
  const TBitmap bitmap = ReadBMP(InfoBMP(2, 2, 8, 1, palette, rle, 3));
  EXPECT_EQ(bitmap.GetPixel(0, 1), RGBColor(255, 0, 0));
  EXPECT_EQ(bitmap.GetPixel(1, 1), RGBColor(255, 0, 0));
  EXPECT_EQ(bitmap.GetPixel(0, 0), RGBColor(0, 0, 0));
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGBColor(0, 0, 0));
}

// RLE data may leave the whole picture to their end-of-bitmap mark. Up to
// 2048 x 2048 pixels that is a picture like any other; beyond, two bytes
// cannot plausibly stand for the bitmap they would make us allocate.
TEST(BMP, RLEPictureMustBePlausibleForItsData)
{
  const Bytes palette = Hex("10 20 30 00");
  const TBitmap bitmap = ReadBMP(InfoBMP(2048, 2048, 8, 1, palette, Hex("00 01")));
  EXPECT_EQ(bitmap.GetPixel(2047, 0), RGBColor(0x30, 0x20, 0x10));
  EXPECT_EQ(MessageOfRead(InfoBMP(4096, 4096, 8, 1, palette, Hex("00 01"))),
            "test.bmp: 2 bytes of RLE data cannot describe a picture of 4096 x 4096 pixels");
}

struct DamageCase {
  const char* label;
  std::vector<std::pair<size_t, const char*>> patches;  // offset, hex bytes
  const char* message;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }
};

class BMPDamage : public testing::TestWithParam<DamageCase> {};

// A good 3 x 2 24-bit file with one field patched.
TEST_P(BMPDamage, IsRefusedWithAMessageSayingWhatIsWrong)
{
  Bytes file = InfoBMP(3, 2, 24, 0, {}, Bytes(24, 0x80));
  ASSERT_EQ(MessageOfRead(file), "(read)");
  for (const auto& [offset, hex] : GetParam().patches) {
    const Bytes patch = Hex(hex);
    std::copy(patch.begin(), patch.end(), file.begin() + static_cast<ptrdiff_t>(offset));
  }
  EXPECT_EQ(MessageOfRead(file), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(BMP, BMPDamage, testing::Values(
    DamageCase{"signature", {{0, "42 41"}}, "test.bmp: not a Windows bitmap file: it does not begin with \"BM\""},
    DamageCase{"header size", {{14, "14 00 00 00"}}, "test.bmp: unsupported info header size 20"},
    DamageCase{"header beyond the file", {{14, "7C 00 00 00"}},
               "test.bmp, info header: cannot skip 68 bytes from offset 70: the data end at 78"},
    DamageCase{"zero width", {{18, "00 00 00 00"}}, "test.bmp: invalid picture size 0 x 2"},
    DamageCase{"negative width", {{18, "FE FF FF FF"}}, "test.bmp: invalid picture size -2 x 2"},
    DamageCase{"zero height", {{22, "00 00 00 00"}}, "test.bmp: invalid picture size 3 x 0"},
    DamageCase{"lowest height", {{22, "00 00 00 80"}}, "test.bmp: invalid picture size 3 x -2147483648"},
    DamageCase{"huge size", {{18, "00 00 01 00  00 00 01 00"}}, "test.bmp: picture too large: 65536 x 65536 pixels"},
    DamageCase{"bit depth", {{28, "07 00"}}, "test.bmp: unsupported number of bits per pixel: 7"},
    DamageCase{"RLE8 at 24 bits", {{30, "01 00 00 00"}}, "test.bmp: RLE8 compression needs 8 bits per pixel, not 24"},
    DamageCase{"RLE4 at 8 bits", {{28, "08 00  02 00 00 00"}}, "test.bmp: RLE4 compression needs 4 bits per pixel, not 8"},
    DamageCase{"top-down RLE", {{22, "FE FF FF FF  01 00  08 00  01 00 00 00"}},
               "test.bmp: a top-down picture cannot be RLE compressed"},
    DamageCase{"masks at 24 bits", {{30, "03 00 00 00"}}, "test.bmp: colour masks need 16 or 32 bits per pixel, not 24"},
    DamageCase{"split mask", {{28, "10 00  03 00 00 00"}, {54, "0F 0F 00 00"}},
               "test.bmp: colour mask 0x00000F0F is not a single run of bits"},
    DamageCase{"embedded PNG", {{30, "05 00 00 00"}}, "test.bmp: embedded JPEG and PNG pictures are not supported"},
    DamageCase{"unknown compression", {{30, "09 00 00 00"}}, "test.bmp: unknown compression method 9"},
    DamageCase{"OS/2 Huffman", {{14, "40 00 00 00"}, {30, "03 00 00 00"}}, "test.bmp: OS/2 Huffman compression is not supported"},
    DamageCase{"pixels inside the headers", {{10, "20 00 00 00"}},
               "test.bmp: the pixel data offset 32 lies inside the headers, which end at 54"},
    DamageCase{"pixels beyond the file", {{10, "FF 00 00 00"}},
               "test.bmp, pixel data: cannot read 24 bytes at offset 255: the data end at 78"},
    DamageCase{"more rows than data", {{22, "03 00 00 00"}},
               "test.bmp, pixel data: cannot read 36 bytes at offset 54: the data end at 78"}),
    NamedBy(&DamageCase::label));

// 16384 x 16384 pixels are within the bitmap's limit, but 54 bytes cannot
// hold them: the reader must say so before it asks for 768 MB.
TEST(BMP, ShortFileOfALargePictureFailsBeforeAllocating)
{
  if (!TAddressSpaceLimit::Available())
    GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
  const Bytes file = InfoBMP(16384, 16384, 24, 0, {}, {});
  std::string message;
  {
    TAddressSpaceLimit limit(256 << 20);
    try {
      FromFile("test.bmp", [&] { ReadBMP(file); });
    } catch (const ESWFError& error) {
      message = error.what();
    } catch (const std::bad_alloc&) {
      message = "out of memory";
    }
  }
  EXPECT_EQ(message, "test.bmp, pixel data: cannot read 805306368 bytes at offset 54: the data end at 54");
}

// Pixels of 16 and 32 bits with an alpha mask keep their alpha, straight;
// without one, or with alpha 0 everywhere (what writers that do not mean it
// leave), the picture has none. The colours are always ReadBMP's.
struct AlphaCase {
  const char* Name;
  Bytes File;
  std::vector<uint8_t> Alpha;  // row by row from the top; empty: no alpha
  friend void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.Name; }
};

Bytes Words(std::initializer_list<uint32_t> values, int bytes)
{
  Bytes out;
  for (uint32_t value : values)
    AppendLittleEndian(out, value, bytes);
  return out;
}

// ImageMagick's version 5 ARGB8888 file, its bottom left pixel made
// translucent.
Bytes TranslucentV5()
{
  Bytes file = ReadFile(TestData("pictures/v5-argb8888.bmp"));
  file[GetLittleEndian32(file.data() + 10) + 3] = 0x40;
  return file;
}

std::vector<AlphaCase> AlphaCases()
{
  const Bytes masks8888 = Words({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 4);
  const Bytes masks4444 = Words({0x0F00, 0x00F0, 0x000F, 0xF000}, 4);
  std::vector<uint8_t> v5Alpha(35, 255);
  v5Alpha[28] = 0x40;
  return {
      {"alpha bitfields 32", InfoBMP(2, 1, 32, 6, masks8888, Words({0x80FF0000, 0x3300FF00}, 4)), {128, 0x33}},
      {"alpha bitfields 16", InfoBMP(2, 1, 16, 6, masks4444, Words({0x8F00, 0xF0F0}, 2)), {136, 255}},
      {"alpha 0 everywhere", InfoBMP(2, 1, 32, 6, masks8888, Words({0x00FF0000, 0x0000FF00}, 4)), {}},
      {"three masks after an info header", InfoBMP(2, 1, 32, 3, Bytes(masks8888.begin(), masks8888.begin() + 12),
                                                   Words({0x80FF0000, 0x3300FF00}, 4)), {}},
      {"version 5 ARGB8888", TranslucentV5(), v5Alpha},
  };
}

class BMPAlpha : public testing::TestWithParam<AlphaCase> {};

TEST_P(BMPAlpha, ComesFromTheAlphaMaskOnly)
{
  const AlphaCase& c = GetParam();
  const TAlphaBitmap picture = ReadBMPWithAlpha(c.File);
  EXPECT_EQ(Difference(ReadBMP(c.File), picture.Colors()), "");
  ASSERT_EQ(picture.HasAlpha(), !c.Alpha.empty());
  if (!picture.HasAlpha())
    return;
  EXPECT_EQ(picture.Form(), TAlphaForm::Straight);
  std::vector<uint8_t> alpha;
  for (int y = 0; y < picture.Height(); ++y)
    alpha.insert(alpha.end(), picture.AlphaLine(y), picture.AlphaLine(y) + picture.Width());
  EXPECT_EQ(alpha, c.Alpha);
}

INSTANTIATE_TEST_SUITE_P(BMP, BMPAlpha, testing::ValuesIn(AlphaCases()), NamedBy(&AlphaCase::Name));

}  // namespace
