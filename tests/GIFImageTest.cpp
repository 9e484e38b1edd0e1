#include "pictures/GIFImage.h"
#include "AddressSpaceLimit.h"
#include "PictureTestSupport.h"
#include "base/SWFErrors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <new>

namespace {

constexpr TColor Black = RGBColor(0, 0, 0);
constexpr TColor Red = RGBColor(255, 0, 0);
constexpr TColor Green = RGBColor(0, 255, 0);
constexpr TColor Blue = RGBColor(0, 0, 255);
constexpr TColor White = RGBColor(255, 255, 255);

// What a GIF built for a test holds: one screen and at most one frame.
struct TGIFSpec {
  int ScreenWidth = 0;
  int ScreenHeight = 0;
  std::vector<TColor> GlobalColors;  // a power of two entries, or none
  int Background = 0;
  bool HasFrame = true;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::vector<TColor> LocalColors;
  bool Interlaced = false;
  int Transparent = -1;
  std::vector<uint8_t> Pixels;  // rows from the top
};

void PutWord(Bytes& out, int value)
{
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// The colour-table size field, and the entries.
uint8_t TableSizeField(const std::vector<TColor>& colors)
{
  return static_cast<uint8_t>(std::countr_zero(colors.size()) - 1);
}

void PutColors(Bytes& out, const std::vector<TColor>& colors)
{
  for (TColor c : colors)
    out.insert(out.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
}

// The indices as 9-bit LZW codes that never grow: a clear code every 128
// pixels keeps the table from reaching 512 entries.
Bytes LZWData(const std::vector<uint8_t>& indices)
{
  std::vector<int> codes{256};
  for (size_t i = 0; i < indices.size(); ++i) {
    if (i > 0 && i % 128 == 0)
      codes.push_back(256);
    codes.push_back(indices[i]);
  }
  codes.push_back(257);
  Bytes packed;
  uint32_t buffer = 0;
  int bits = 0;
  for (int code : codes) {
    buffer |= static_cast<uint32_t>(code) << bits;
    for (bits += 9; bits >= 8; bits -= 8, buffer >>= 8)
      packed.push_back(static_cast<uint8_t>(buffer));
  }
  if (bits > 0)
    packed.push_back(static_cast<uint8_t>(buffer));
  Bytes out{8};  // minimum code size
  for (size_t at = 0; at < packed.size(); at += 255) {
    const size_t size = std::min<size_t>(255, packed.size() - at);
    out.push_back(static_cast<uint8_t>(size));
    out.insert(out.end(), packed.begin() + static_cast<ptrdiff_t>(at),
               packed.begin() + static_cast<ptrdiff_t>(at + size));
  }
  out.push_back(0);
  return out;
}

// Rows in the order an interlaced frame stores them.
std::vector<int> StoredRows(int height, bool interlaced)
{
  std::vector<int> rows;
  for (auto [start, step] : interlaced ? std::vector<std::pair<int, int>>{{0, 8}, {4, 8}, {2, 4}, {1, 2}}
                                       : std::vector<std::pair<int, int>>{{0, 1}})
    for (int row = start; row < height; row += step)
      rows.push_back(row);
  return rows;
}

Bytes GIF(const TGIFSpec& spec)
{
  Bytes out{'G', 'I', 'F', '8', '9', 'a'};
  PutWord(out, spec.ScreenWidth);
  PutWord(out, spec.ScreenHeight);
  out.push_back(spec.GlobalColors.empty() ? 0 : 0x80 | 0x70 | TableSizeField(spec.GlobalColors));
  out.push_back(static_cast<uint8_t>(spec.Background));
  out.push_back(0);
  PutColors(out, spec.GlobalColors);
  if (spec.HasFrame) {
    if (spec.Transparent >= 0)
      out = out + Bytes{0x21, 0xF9, 4, 0x01, 0, 0, static_cast<uint8_t>(spec.Transparent), 0};
    out.push_back(0x2C);
    PutWord(out, spec.Left);
    PutWord(out, spec.Top);
    PutWord(out, spec.Width);
    PutWord(out, spec.Height);
    out.push_back(static_cast<uint8_t>((spec.LocalColors.empty() ? 0 : 0x80 | TableSizeField(spec.LocalColors)) |
                                       (spec.Interlaced ? 0x40 : 0)));
    PutColors(out, spec.LocalColors);
    // Fewer pixels than the frame holds are stored as they are: short data.
    std::vector<uint8_t> stored = spec.Pixels;
    if (spec.Pixels.size() == static_cast<size_t>(spec.Width) * spec.Height) {
      stored.clear();
      for (int row : StoredRows(spec.Height, spec.Interlaced))
        stored.insert(stored.end(), spec.Pixels.begin() + row * spec.Width,
                      spec.Pixels.begin() + (row + 1) * spec.Width);
    }
    out = out + LZWData(stored);
  }
  out.push_back(0x3B);
  return out;
}

TGIFSpec Screen(int width, int height, std::vector<TColor> colors, int background = 0)
{
  TGIFSpec spec;
  spec.ScreenWidth = width;
  spec.ScreenHeight = height;
  spec.GlobalColors = std::move(colors);
  spec.Background = background;
  return spec;
}

TBitmap Decode(const Bytes& file)
{
  TGIFImage image;
  image.LoadFromBytes(file);
  TBitmap bitmap;
  image.AssignTo(bitmap);
  return bitmap;
}

// Expected pixels from rows of colours.
TBitmap Picture(const std::vector<std::vector<TColor>>& rows)
{
  TBitmap bitmap(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      bitmap.SetPixel(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
  return bitmap;
}

TEST(GIF, FilesWrittenByImageMagickDecodeToTheirSourcePictures)
{
  for (auto [gif, ppm] : {std::pair{"gif-plain.gif", "colours16.ppm"}, {"gif-interlaced.gif", "colours40.ppm"}}) {
    const Bytes file = ReadFile(TestData(std::string("pictures/") + gif));
    EXPECT_EQ(Difference(ReadPPM(TestData(std::string("pictures/") + ppm)), Decode(file)), "") << gif;
  }
}

TEST(GIF, OffsetFrameWithTransparencyFromImageMagick)
{
  // A 7 x 5 frame at (3, 2) on a 12 x 8 screen whose background is blue;
  // its red pixels are transparent.
  const TBitmap source = ReadPPM(TestData("pictures/colours16.ppm"));
  TBitmap expected(12, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      expected.SetPixel(x, y, Blue);
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x)
      if (source.GetPixel(x, y) != Red)
        expected.SetPixel(x + 3, y + 2, source.GetPixel(x, y));
  const Bytes file = ReadFile(TestData("pictures/gif-transparent-offset.gif"));
  EXPECT_EQ(Difference(expected, Decode(file)), "");
}

TEST(GIF, FrameIsClippedToTheScreenAndTransparentPixelsShowTheBackground)
{
  TGIFSpec spec = Screen(4, 3, {Black, Red, Green, Blue}, 3);
  spec.Left = 2;
  spec.Top = 1;
  spec.Width = 3;
  spec.Height = 3;
  spec.Transparent = 1;
  spec.Pixels = {2, 1, 2,
                 0, 2, 0,
                 2, 2, 2};
  EXPECT_EQ(Difference(Picture({{Blue, Blue, Blue, Blue},
                                {Blue, Blue, Green, Blue},
                                {Blue, Blue, Black, Green}}),
                       Decode(GIF(spec))),
            "");
}

TEST(GIF, InterlacedRowsReturnToTheirPlaces)
{
  std::vector<TColor> colors(16);
  for (int i = 0; i < 16; ++i)
    colors[i] = RGBColor(static_cast<uint8_t>(i * 16), 0, 0);
  TGIFSpec spec = Screen(1, 10, colors);
  spec.Width = 1;
  spec.Height = 10;
  spec.Interlaced = true;
  spec.Pixels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const TBitmap bitmap = Decode(GIF(spec));
  ASSERT_EQ(bitmap.Height(), 10);
  for (int y = 0; y < 10; ++y)
    EXPECT_EQ(bitmap.GetPixel(0, y), colors[y]) << "row " << y;
}

TEST(GIF, LocalTableWinsAndIndicesBeyondItAreBlack)
{
  TGIFSpec spec = Screen(4, 1, {White, White, White, White});
  spec.Width = 4;
  spec.Height = 1;
  spec.LocalColors = {Red, Green};
  spec.Pixels = {0, 1, 2, 200};
  EXPECT_EQ(Difference(Picture({{Red, Green, Black, Black}}), Decode(GIF(spec))), "");
}

TEST(GIF, ImageWithoutFramesGivesAnEmptyBitmap)
{
  // Not even a screen of 65535 x 65535 pixels is made for it.
  TGIFSpec spec = Screen(65535, 65535, {Red, Green});
  spec.HasFrame = false;
  TBitmap bitmap(2, 2);
  TGIFImage image;
  image.LoadFromBytes(GIF(spec));
  image.AssignTo(bitmap);
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
}

// The messages as a file of that name gives them.
std::string MessageOfAssign(const TGIFSpec& spec)
{
  TGIFImage image;
  image.LoadFromBytes(GIF(spec));
  TBitmap bitmap;
  try {
    DataFromFile("test.gif", [&] { image.AssignTo(bitmap); });
  } catch (const ESWFError& error) {
    return error.what();
  }
  return "(assigned)";
}

TEST(GIF, PicturesThatCannotBeDrawnRaiseOnAssignment)
{
  TGIFSpec spec = Screen(2, 1, {});
  spec.Width = 2;
  spec.Height = 1;
  spec.Pixels = {0, 1};
  EXPECT_EQ(MessageOfAssign(spec), "test.gif: the first frame has no colour table");

  spec.GlobalColors = {Red, Green};
  spec.ScreenWidth = 65535;
  spec.ScreenHeight = 65535;
  EXPECT_EQ(MessageOfAssign(spec), "Image too large: 65535 x 65535 pixels");
}

// The screen around the first frame costs no data. Up to 2048 x 2048 pixels
// that is a picture like any other; beyond, a few bytes cannot plausibly
// stand for the bitmap they would make us allocate.
TEST(GIF, ScreenMustBePlausibleForTheFileSize)
{
  TGIFSpec spec = Screen(2048, 2048, {Red, Green}, 1);
  spec.Width = 1;
  spec.Height = 1;
  spec.Pixels = {0};
  const TBitmap bitmap = Decode(GIF(spec));
  EXPECT_EQ(bitmap.GetPixel(0, 0), Red);
  EXPECT_EQ(bitmap.GetPixel(2047, 2047), Green);

  spec.ScreenWidth = spec.ScreenHeight = 4096;
  EXPECT_EQ(MessageOfAssign(spec), "test.gif: a file of 37 bytes cannot describe a screen of 4096 x 4096 pixels");
}

std::string MessageOfLoad(const Bytes& file)
{
  TGIFImage image;
  try {
    DataFromFile("test.gif", [&] { image.LoadFromBytes(file); });
  } catch (const ESWFError& error) {
    return error.what();
  }
  return "(loaded)";
}

TEST(GIF, FilesThatAreNoReadableGIFRaiseOnLoad)
{
  EXPECT_EQ(MessageOfLoad({}), "test.gif: not a readable GIF image: Failed to read from given file (at offset 0)");
  EXPECT_EQ(MessageOfLoad(Hex("42 4D 00 00 00 00 00 00 00 00 00 00 00 00")),
            "test.gif: not a readable GIF image: Data is not in GIF format (at offset 6)");

  TGIFSpec spec = Screen(65535, 65535, {Red, Green});
  spec.Width = 65535;
  spec.Height = 65535;
  EXPECT_EQ(MessageOfLoad(GIF(spec)), "test.gif: the first frame is too large: 65535 x 65535 pixels");
}

// Everything before the trailer belongs to the first frame, which must be
// read whole; the trailer itself is never read.
TEST(GIF, EveryPrefixThatCutsTheFirstFrameRaises)
{
  const Bytes file = ReadFile(TestData("pictures/gif-plain.gif"));
  ASSERT_EQ(file.back(), 0x3B);
  for (size_t size = 0; size + 1 < file.size(); ++size)
    EXPECT_EQ(MessageOfLoad(Bytes(file.begin(), file.begin() + size)).rfind("test.gif: not a readable GIF image", 0), 0u)
        << size << " bytes";
}

// A frame of 16384 x 16384 pixels is within the limits, but a few bytes of
// data cannot fill it: memory follows the data actually decoded.
TEST(GIF, ShortDataOfALargeFrameFailsWithoutALargeAllocation)
{
  if (!TAddressSpaceLimit::Available())
    GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
  TGIFSpec spec = Screen(16384, 16384, {Red, Green});
  spec.Width = 16384;
  spec.Height = 16384;
  const Bytes file = GIF(spec);  // no pixels: the data end at once
  std::string message;
  {
    TAddressSpaceLimit limit(64 << 20);
    try {
      message = MessageOfLoad(file);
    } catch (const std::bad_alloc&) {
      message = "out of memory";
    }
  }
  EXPECT_EQ(message.rfind("test.gif: not a readable GIF image", 0), 0u) << message;
}

}  // namespace
