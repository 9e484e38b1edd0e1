// The body layouts of the picture tags: bytes in, fields out, and the same
// bytes back from the fields.
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "JPEGTestSupport.h"
#include "movie/PictureBodies.h"
#include "movie/PictureTags.h"
#include "movie/SWFTagCodes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Context string for every reader built here, with tag code 3; each truncation message expected
// below begins with it.
const char* const Where = "tag 3 (tagDefineBitsLossless)";

// Every body in this file is parsed through a reader made here, so all reader errors carry the
// same prefix.
TSWFStreamReader ReaderOf(const Bytes& body)
{
  return TSWFStreamReader(body, Where, 3);
}

// Where a view lies in the body: its offset and size.
std::pair<ptrdiff_t, size_t> PlaceIn(const Bytes& body, std::span<const uint8_t> view)
{
  // Gives a view's offset from the body's first byte and its size; an empty view always gives
  // offset 0, so absent data is written as {0, 0} in the cases.
  return {view.empty() ? 0 : view.data() - body.data(), view.size()};
}

// --- Lossless ----------------------------------------------------------------

struct TLosslessCase {
  const char* Name;
  const char* Body;
  uint8_t Format;
  uint8_t ColorTableSize;
  // Start of the zlib stream; the stream is expected to run to the end of the body.
  ptrdiff_t DataOffset;
};

class LosslessBodies : public testing::TestWithParam<TLosslessCase> {};

TEST_P(LosslessBodies, ReadTheFieldsAndWriteTheSameBytes)
{
  // All three bodies share id 34 12 (0x1234, little-endian), width 05 01 (0x0105) and height FF
  // FF; only format, table size and stream start differ.
  const TLosslessCase& c = GetParam();
  const Bytes body = Hex(c.Body);
  const TLosslessBody fields = ParseLosslessBody(ReaderOf(body));
  EXPECT_EQ(fields.CharacterID, 0x1234);
  EXPECT_EQ(fields.Format, c.Format);
  EXPECT_EQ(fields.Width, 0x0105);
  EXPECT_EQ(fields.Height, 0xFFFF);
  EXPECT_EQ(fields.ColorTableSize, c.ColorTableSize);
  // The stream is a view into the body itself, so its place is checked: for format 3, the
  // table-size byte FE sits at 7 and the stream 78 DA at 8 with size 10 - 8 = 2.
  EXPECT_EQ(PlaceIn(body, fields.ZLibData),
            std::make_pair(c.DataOffset, body.size() - static_cast<size_t>(c.DataOffset)));
  // Encoding the parsed fields must give back the exact input bytes.
  EXPECT_EQ(EncodeLosslessBody(fields), body);
}

// Formats 4 and 5 have no colour-table size: their stream follows the height.
INSTANTIATE_TEST_SUITE_P(PictureBodies, LosslessBodies, testing::Values(
    TLosslessCase{"format 3", "34 12 03 05 01 FF FF FE 78 DA", 3, 0xFE, 8},
    TLosslessCase{"format 4", "34 12 04 05 01 FF FF FE 01 78", 4, 0, 7},
    TLosslessCase{"format 5", "34 12 05 05 01 FF FF 04 03 02 01", 5, 0, 7}),
    NamedBy(&TLosslessCase::Name));

TEST(PictureBodies, LosslessBodiesThatCannotBeReadSayWhy)
{
  // An unknown format (7) fails with a message that has no reader prefix. The truncated bodies
  // show what each format needs after the 7 header bytes: format 3 one table-size byte, format 4
  // at least 2 stream bytes, format 5 at least 4.
  const struct {
    const char* Body;
    std::string Message;
  } cases[] = {
      {"01 00 07 03 00 02 00 00 78 9C", "tag DefineBitsLossless: Invalid BitFormat"},
      {"01 00 03 03 00 02", std::string(Where) + ": cannot read 2 bytes at offset 5: the data end at 6"},
      {"01 00 03 03 00 02 00", std::string(Where) + ": cannot read 1 byte at offset 7: the data end at 7"},
      {"01 00 04 03 00 02 00 78", std::string(Where) + ": cannot read 2 bytes at offset 7: the data end at 8"},
      {"01 00 05 03 00 02 00 FF FF", std::string(Where) + ": cannot read 4 bytes at offset 7: the data end at 9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { ParseLosslessBody(ReaderOf(Hex(c.Body))); }), c.Message) << c.Body;
    // The non-throwing reader must fail on the same bodies with the same message.
    const TOrError<TLosslessBody> read = TryParseLosslessBody(ReaderOf(Hex(c.Body)));
    ASSERT_FALSE(read.Ok()) << c.Body;
    EXPECT_EQ(read.Error().what(), c.Message);
  }
}

TEST(PictureBodies, OnlyFormat3WritesAColourTableSize)
{
  const Bytes stream = Hex("78 9C");
  // Fields in order: id 1, format, width 2, height 3, table size 9, stream; with format 5 the 9 is
  // left out of the output.
  TLosslessBody fields{1, TrueColourFormat, 2, 3, 9, stream};
  EXPECT_EQ(EncodeLosslessBody(fields), Hex("01 00 05 02 00 03 00 78 9C"));
  fields.Format = ColorMappedFormat;
  EXPECT_EQ(EncodeLosslessBody(fields), Hex("01 00 03 02 00 03 00 09 78 9C"));
}

// --- The JPEG family ------------------------------------------------------------

struct TJPEGCase {
  const char* Name;
  uint16_t Code;
  const char* Body;
  uint16_t Deblocking;
  // Offset and size of the image data; {0, 0} when absent.
  std::pair<ptrdiff_t, size_t> Image;
  std::pair<ptrdiff_t, size_t> Alpha;
};

class JPEGFamilyBodies : public testing::TestWithParam<TJPEGCase> {};

TEST_P(JPEGFamilyBodies, ReadTheFieldsAndWriteTheSameBytes)
{
  const TJPEGCase& c = GetParam();
  const Bytes body = Hex(c.Body);
  const TJPEGFamilyBody fields = ParseJPEGFamilyBody(c.Code, ReaderOf(body));
  EXPECT_EQ(fields.CharacterID, 0x0105);
  EXPECT_EQ(fields.Deblocking, c.Deblocking);
  EXPECT_EQ(PlaceIn(body, fields.ImageData), c.Image);
  EXPECT_EQ(PlaceIn(body, fields.AlphaData), c.Alpha);
  EXPECT_EQ(EncodeJPEGFamilyBody(c.Code, fields), body);
}

// Codes 6 and 21 hold an id and then image data to the end. Code 35 puts a 4-byte image length
// after the id, and alpha follows the image. Code 90 adds a 2-byte deblocking value after the
// length: 00 01 reads as 0x0100, so the image AA BB starts at 8.
INSTANTIATE_TEST_SUITE_P(PictureBodies, JPEGFamilyBodies, testing::Values(
    TJPEGCase{"DefineBits", 6, "05 01 FF D8 AA", 0, {2, 3}, {0, 0}},
    TJPEGCase{"DefineBitsJPEG2", 21, "05 01 89 50 4E", 0, {2, 3}, {0, 0}},
    TJPEGCase{"DefineBitsJPEG2 without data", 21, "05 01", 0, {0, 0}, {0, 0}},
    TJPEGCase{"DefineBitsJPEG3", 35, "05 01 03 00 00 00 AA BB CC 78 9C", 0, {6, 3}, {9, 2}},
    TJPEGCase{"DefineBitsJPEG3 without alpha", 35, "05 01 01 00 00 00 AA", 0, {6, 1}, {0, 0}},
    TJPEGCase{"DefineBitsJPEG4", 90, "05 01 02 00 00 00 00 01 AA BB 78", 0x0100, {8, 2}, {10, 1}}),
    NamedBy(&TJPEGCase::Name));

TEST(PictureBodies, JPEGFamilyBodiesThatCannotBeReadSayWhy)
{
  // Code 21 with one byte fails on its encoding table instead of a truncation. The code 35 length
  // 10 00 00 00 claims 16 image bytes where one is left. For code 90 the deblocking field is
  // skipped, not read. Code 20 is refused as not carrying picture data.
  const std::string where = std::string(Where) + ": ";
  const struct {
    uint16_t Code;
    const char* Body;
    std::string Message;
  } cases[] = {
      {21, "01", "Invalid BitmapJPEGEncoding table"},
      {6, "01", where + "cannot read 2 bytes at offset 0: the data end at 1"},
      {35, "01 00 10 00 00", where + "cannot read 4 bytes at offset 2: the data end at 5"},
      {35, "01 00 10 00 00 00 AA", where + "cannot read 16 bytes at offset 6: the data end at 7"},
      {90, "01 00 00 00 00 00 01", where + "cannot skip 2 bytes from offset 6: the data end at 7"},
      {20, "01 00", "tag code 20 carries no JPEG, PNG or GIF data"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf([&] { ParseJPEGFamilyBody(c.Code, ReaderOf(Hex(c.Body))); }), c.Message) << c.Body;
    const TOrError<TJPEGFamilyBody> read = TryParseJPEGFamilyBody(c.Code, ReaderOf(Hex(c.Body)));
    ASSERT_FALSE(read.Ok()) << c.Body;
    EXPECT_EQ(read.Error().what(), c.Message);
  }
  EXPECT_FALSE(IsJPEGFamilyCode(TagCode::DefineBitsLossless2));
}

// Every picture body of two movies, one of them written by the Haxe
// compiler, comes back byte for byte from its fields.
TEST(PictureBodies, EveryBodyOfRealMoviesIsWrittenBackAsItWas)
{
  // Counts the bodies checked, so the final check fails if the movies' tags stop being recognised.
  size_t pictures = 0;
  for (const char* name : {"picture-kinds.swf", "haxe-pictures.swf"}) {
    const TSWFParser movie = LoadedMovie(TestData(name));
    for (const TSWfTag& tag : movie.Tags()) {
      const Bytes body(tag.Data().begin(), tag.Data().end());
      if (IsJPEGFamilyCode(tag.TagCode)) {
        EXPECT_EQ(EncodeJPEGFamilyBody(tag.TagCode, ParseJPEGFamilyBody(tag)), body) << tag.Where();
        ++pictures;
      } else if (PictureTagKindOf(tag)) {
        EXPECT_EQ(EncodeLosslessBody(ParseLosslessBody(tag)), body) << tag.Where();
        ++pictures;
      }
    }
  }
  EXPECT_GE(pictures, 15u);
}

} // namespace
