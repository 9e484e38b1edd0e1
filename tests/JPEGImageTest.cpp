#include "pictures/JPEGImage.h"
#include "JPEGTestSupport.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace {

struct TSegment {
  uint8_t Code;
  Bytes Body;  // after the length field
};

// The marker segments from the start marker up to the first scan header.
std::vector<TSegment> HeaderSegments(const Bytes& jpeg)
{
  std::vector<TSegment> segments;
  size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const uint8_t code = jpeg[at + 1];
    const size_t length = jpeg[at + 2] << 8 | jpeg[at + 3];
    if (at + 2 + length > jpeg.size())
      break;
    segments.push_back({code, Bytes(jpeg.begin() + at + 4, jpeg.begin() + at + 2 + length)});
    if (code == 0xDA)
      break;
    at += 2 + length;
  }
  return segments;
}

size_t OffsetOfMarker(const Bytes& jpeg, uint8_t code)
{
  for (size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code)
      return i;
  throw std::runtime_error("marker not found");
}

Bytes Word(uint16_t value)
{
  return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// Start marker, frame header with three components and scan header: all that
// a decoder reads before it needs tables and image data.
Bytes HeaderOnly(uint8_t frameCode, uint16_t width, uint16_t height)
{
  const bool progressive = frameCode == 0xC2;
  return Hex("FF D8 FF") + Bytes{frameCode} + Hex("00 11 08") + Word(height) + Word(width) +
         Hex("03 01 11 00 02 11 00 03 11 00") + Hex("FF DA 00 0C 03 01 00 02 00 03 00 00") +
         Bytes{static_cast<uint8_t>(progressive ? 0 : 63), 0};
}

// An 8 x 8 grey progressive image in which every scan codes the DC
// coefficient once more, in two bytes of data.
Bytes ManyScans(int scans)
{
  Bytes jpeg = Hex("FF D8 FF DB 00 43 00") + Bytes(64, 1) +
               Hex("FF C2 00 0B 08 00 08 00 08 01 01 11 00") +
               Hex("FF C4 00 14 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  for (int i = 0; i < scans; ++i)
    jpeg = jpeg + Hex("FF DA 00 08 01 01 00 00 00 00 7F");
  return jpeg + Hex("FF D9");
}

// An 8192 x 8192 progressive YCbCr picture whose luma has 4 x 4 times the
// resolution of its chroma, and whose scans all cover the blue chroma alone:
// one DC scan, then acScans scans of the AC coefficients, each passing over
// all 65536 chroma blocks in four end-of-band runs. Each scan is cheap, but
// the picture has 1179648 blocks in all.
Bytes ChromaScans(int acScans)
{
  Bytes jpeg = Hex("FF D8 FF DB 00 43 00") + Bytes(64, 1) +
               Hex("FF C2 00 11 08 20 00 20 00 03  01 44 00  02 11 00  03 11 00") +
               // DC table 0: symbol 0 (no difference), AC table 0: symbol E0 (a run
               // of 2^14 blocks or more), each coded as a single 0 bit.
               Hex("FF C4 00 14 00 01") + Bytes(15, 0) + Hex("00") +
               Hex("FF C4 00 14 10 01") + Bytes(15, 0) + Hex("E0") +
               Hex("FF DA 00 08 01 02 00 00 00 00") + Bytes(65536 / 8, 0);
  for (int i = 0; i < acScans; ++i)
    jpeg = jpeg + Hex("FF DA 00 08 01 02 00 01 3F 00") + Hex("00 00 00 00 00 00 00 0F");
  return jpeg + Hex("FF D9");
}

// libjpeg's words for one of its message codes that take no value, as
// failures give them.
std::string CodecError(int code)
{
  jpeg_error_mgr manager;
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&manager);
  manager.msg_code = code;
  char text[JMSG_LENGTH_MAX];
  manager.format_message(reinterpret_cast<j_common_ptr>(&info), text);
  return std::string("JPEG error: ") + text;
}

// --- Decoding pictures written by another program ----------------------------

struct TSample {
  int X, Y;
  TColor Colour;
};

struct TFixtureCase {
  const char* File;
  int Width, Height;
  std::vector<TSample> Samples;
};

const TColor Red = RGBColor(255, 0, 0), Lime = RGBColor(0, 255, 0), Blue = RGBColor(0, 0, 255),
             White = RGBColor(255, 255, 255);
const std::vector<TSample> Quadrants = {{4, 4, Red}, {27, 4, Lime}, {4, 27, Blue}, {27, 27, White}};

class DecodesFixture : public testing::TestWithParam<TFixtureCase> {};

TEST_P(DecodesFixture, AtFullSizeIntoRGB)
{
  const TFixtureCase& c = GetParam();
  TJPEGImage jpeg;
  jpeg.LoadFromFile(TestData(c.File).string());
  EXPECT_EQ(jpeg.Width(), c.Width);
  EXPECT_EQ(jpeg.Height(), c.Height);
  TBitmap bitmap;
  jpeg.AssignTo(bitmap);
  ASSERT_EQ(bitmap.Width(), c.Width);
  ASSERT_EQ(bitmap.Height(), c.Height);
  for (const TSample& s : c.Samples)
    EXPECT_LE(ColourDistance(bitmap.GetPixel(s.X, s.Y), s.Colour), 10)
        << std::hex << "pixel (" << s.X << ", " << s.Y << ") is " << bitmap.GetPixel(s.X, s.Y)
        << ", expected " << s.Colour;
}

INSTANTIATE_TEST_SUITE_P(
    JPEGImage, DecodesFixture,
    testing::Values(TFixtureCase{"colour.jpg", 32, 32, Quadrants},
                    TFixtureCase{"colour-prog.jpg", 32, 32, Quadrants},
                    TFixtureCase{"colour-cmyk.jpg", 32, 32, Quadrants},
                    TFixtureCase{"gray.jpg", 32, 16,
                                 {{4, 4, RGBColor(64, 64, 64)}, {27, 11, RGBColor(191, 191, 191)}}}),
    NamedBy(&TFixtureCase::File));

TEST(JPEGImage, LoadsFromTheStreamPositionToItsEnd)
{
  TMemoryStream stream;
  stream.Write(Hex("01 02 03"));
  stream.Write(ReadFile(TestData("colour.jpg")));
  stream.SetPosition(3);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  TBitmap bitmap;
  jpeg.AssignTo(bitmap);
  EXPECT_EQ(bitmap, DecodeJPEG(ReadFile(TestData("colour.jpg"))));
}

// --- Damaged, truncated and hostile streams ---------------------------------

TEST(JPEGImage, RefusesDataWithoutAHeaderAtLoad)
{
  for (const Bytes& data : {Bytes{}, Hex("47 49 46 38 39 61 01 00 01 00"), Hex("FF D8"),
                            Hex("FF D8 FF D9"), Hex("00 FF D8 FF E0")}) {
    TMemoryStream stream;
    stream.Write(data);
    stream.SetPosition(0);
    TJPEGImage jpeg;
    EXPECT_EQ(ErrorOf([&] { jpeg.LoadFromStream(stream); }).rfind("JPEG error: ", 0), 0u)
        << testing::PrintToString(data);
  }
}

TEST(JPEGImage, EveryTruncatedStreamFailsWithACodecError)
{
  for (const char* file : {"colour.jpg", "colour-prog.jpg", "gray.jpg"}) {
    const Bytes whole = ReadFile(TestData(file));
    for (size_t length = 0; length < whole.size(); ++length) {
      const Bytes prefix(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(length));
      EXPECT_EQ(ErrorOf([&] { DecodeJPEG(prefix); }).rfind("JPEG error: ", 0), 0u)
          << file << " cut to " << length << " bytes";
    }
  }
}

TEST(JPEGImage, DamagedStreamsFailWithTheCodecsWords)
{
  const Bytes good = ReadFile(TestData("colour.jpg"));
  const size_t frame = OffsetOfMarker(good, 0xC0);
  const size_t scan = OffsetOfMarker(good, 0xDA);
  struct TDamage {
    const char* What;
    size_t Offset;
    Bytes Replacement;
    std::string Message;
  } damages[] = {
      {"zero width", frame + 7, Hex("00 00"), CodecError(JERR_EMPTY_IMAGE)},
      {"12-bit samples", frame + 4, Hex("0C"), "JPEG error: Unsupported JPEG data precision 12"},
      {"a scan over a missing component", scan + 5, Hex("09"), "JPEG error: Invalid component ID 9 in SOS"},
      {"an end marker in the image data", scan + 16, Hex("FF D9"), CodecError(JWRN_HIT_MARKER)},
  };
  for (const TDamage& d : damages) {
    Bytes damaged = good;
    std::copy(d.Replacement.begin(), d.Replacement.end(), damaged.begin() + d.Offset);
    EXPECT_EQ(ErrorOf([&] { DecodeJPEG(damaged); }), d.Message) << d.What;
  }
}

TEST(JPEGImage, HarmlessWarningsNeitherFailNorPrint)
{
  // Stray bytes between two segments: libjpeg warns, and by default prints.
  const Bytes good = ReadFile(TestData("colour.jpg"));
  Bytes padded = good;
  padded.insert(padded.begin() + static_cast<ptrdiff_t>(OffsetOfMarker(good, 0xC0)), 3, 0x00);
  testing::internal::CaptureStderr();
  const std::string error = ErrorOf([&] { EXPECT_EQ(DecodeJPEG(padded), DecodeJPEG(good)); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(error, "(no error)");
}

TEST(JPEGImage, NoDamagedByteMakesItCrash)
{
  const Bytes good = ReadFile(TestData("colour-prog.jpg"));
  for (size_t i = 0; i < good.size(); ++i)
    for (uint8_t mask : {0x01, 0x80, 0xFF}) {
      Bytes damaged = good;
      damaged[i] ^= mask;
      try {
        const TBitmap bitmap = DecodeJPEG(damaged);
        EXPECT_GT(bitmap.Width(), 0);
      } catch (const ESWFError& error) {
        EXPECT_NE(std::string(error.what()), "") << i;
      }
    }
}

TEST(JPEGImage, HostileHeadersFailBeforeAnythingLargeIsAllocated)
{
  // 16000 x 16000 is a size a bitmap may have, and 80 kB of data may claim
  // it, but the progressive decoder would want 1.5 GB of coefficients for
  // it: the memory cap refuses that before the missing tables are noticed.
  EXPECT_EQ(ErrorOf([] { DecodeJPEG(HeaderOnly(0xC2, 16000, 16000) + Bytes(80000, 0)); }),
            CodecError(JERR_NO_BACKING_STORE));
  // A few bytes claiming a large picture are refused before the decoder or
  // the bitmap asks for memory.
  EXPECT_EQ(ErrorOf([] { DecodeJPEG(HeaderOnly(0xC0, 4096, 4096)); }),
            "Image too large for its data: 4096 x 4096 pixels in 35 bytes");
  EXPECT_EQ(ErrorOf([] { DecodeJPEG(HeaderOnly(0xC0, 65000, 65000)); }),
            "Image too large: 65000 x 65000 pixels");
}

// Flat colour is what encoders code most densely: even so, a large flat
// picture has far more data than the plausibility rule asks for.
TEST(JPEGImage, LargeFlatPicturesDecode)
{
  TBitmap flat(2100, 2100);
  for (int y = 0; y < flat.Height(); ++y)
    std::fill_n(flat.ScanLine(y), flat.RowBytes(), 0x80);
  TJPEGImage jpeg;
  jpeg.Assign(flat);
  TMemoryStream stream;
  jpeg.SaveToStream(stream);
  const TBitmap decoded = DecodeJPEG(stream.Bytes());
  EXPECT_EQ(decoded.Width(), 2100);
  EXPECT_EQ(decoded.Height(), 2100);
}

TEST(JPEGImage, StopsAtTooManyScans)
{
  EXPECT_EQ(DecodeJPEG(ManyScans(3)).GetPixel(7, 7), RGBColor(128, 128, 128));
  EXPECT_EQ(ErrorOf([] { DecodeJPEG(ManyScans(501)); }),
            "JPEG error: the image has more than 500 scans");
  // 2^28 block visits in all: 227 scans of this picture.
  EXPECT_EQ(ErrorOf([] { DecodeJPEG(ChromaScans(500)); }),
            "JPEG error: the image has more than 227 scans");
}

// --- Encoding -----------------------------------------------------------------

// The example tables of the JPEG standard, Annex K, in row order.
constexpr int LuminanceBase[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int ChrominanceBase[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Row-order index of each coefficient in the zigzag order a stream uses.
constexpr int ZigzagToRow[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The table a stream carries at quality 90: the example table scaled by 20 %.
Bytes Quality90Table(const int (&base)[64])
{
  Bytes table;
  for (int i : ZigzagToRow)
    table.push_back(static_cast<uint8_t>(std::max(1, (base[i] * 20 + 50) / 100)));
  return table;
}

TEST(JPEGImage, EncodesOneBaselineStreamAtQuality90)
{
  const Bytes stream = EncodeJPEG(Gradient(40, 24));
  ASSERT_GT(stream.size(), 4u);
  EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 2), Hex("FF D8"));
  EXPECT_EQ(Bytes(stream.end() - 2, stream.end()), Hex("FF D9"));

  std::vector<uint8_t> frames;
  std::vector<Bytes> tables;
  for (const TSegment& s : HeaderSegments(stream)) {
    if (s.Code >= 0xC0 && s.Code <= 0xCF && s.Code != 0xC4 && s.Code != 0xC8 && s.Code != 0xCC) {
      frames.push_back(s.Code);
      ASSERT_GE(s.Body.size(), 6u);
      EXPECT_EQ(s.Body[5], 3) << "components";
    }
    if (s.Code == 0xDB)
      tables.push_back(s.Body);
  }
  EXPECT_EQ(frames, std::vector<uint8_t>{0xC0}) << "one baseline frame, SOF0";
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0], Bytes{0x00} + Quality90Table(LuminanceBase));
  EXPECT_EQ(tables[1], Bytes{0x01} + Quality90Table(ChrominanceBase));
}

TEST(JPEGImage, EncodedPicturesDecodeBackClose)
{
  for (const auto& [width, height] : {std::pair{40, 24}, {1, 1}, {17, 3}, {300, 200}}) {
    const TBitmap picture = Gradient(width, height);
    const TBitmap decoded = DecodeJPEG(EncodeJPEG(picture));
    ASSERT_EQ(decoded.Width(), width);
    ASSERT_EQ(decoded.Height(), height);
    EXPECT_LE(PictureDistance(picture, decoded), 8) << width << " x " << height;
  }
}

TEST(JPEGImage, EmptyPicturesEncodeToNoBytes)
{
  for (const auto& [width, height] : {std::pair{0, 0}, {0, 5}, {5, 0}})
    EXPECT_EQ(EncodeJPEG(TBitmap(width, height)), Bytes{}) << width << " x " << height;
}

TEST(JPEGImage, PicturesTooWideForJPEGFailWithACodecError)
{
  EXPECT_EQ(ErrorOf([] { EncodeJPEG(TBitmap(65501, 1)); }),
            "JPEG error: Maximum supported image dimension is 65500 pixels");
}

} // namespace
