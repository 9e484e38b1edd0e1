/*
 * Tests for the lossless picture records, codes 20 and 36. They draw bodies built by hand:
 * Header's fixed fields followed by a zlib stream that holds a colour table and then padded rows
 * of indices. They check that each refused body raises its own message and is left unchanged. They
 * then re-encode bitmaps with ReplaceFromBitmap and read the result back through
 * ParseLosslessBody, the inflated stream and a fresh draw. A last test carries replaced pictures
 * through a movie's save and load.
 */
#include "pictures/ColorQuantizer.h"
#include "PhotoLikePicture.h"
#include "PictureTestSupport.h"
#include "movie/PictureBodies.h"
#include "movie/SWFBitmaps.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "TestSupport.h"
#include "base/ZLib.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t Lossless = 20;
constexpr uint16_t Lossless2 = 36;

// The fixed fields, the colour-table-size field as wide as the format says.
Bytes Header(uint16_t id, uint8_t format, uint16_t width, uint16_t height, uint32_t tableSize)
{
  Bytes bytes = {uint8_t(id), uint8_t(id >> 8), format, uint8_t(width), uint8_t(width >> 8),
                 uint8_t(height), uint8_t(height >> 8)};
  // Format 4 writes the size in 2 bytes, format 5 in 4, and every other format in 1. So Header(1,
  // 3, 3, 2, 1) is 7 fixed bytes plus one size byte.
  const int fieldSize = format == 4 ? 2 : format == 5 ? 4 : 1;
  for (int i = 0; i < fieldSize; ++i)
    bytes.push_back(uint8_t(tableSize >> (8 * i)));
  return bytes;
}

Bytes Compressed(const Bytes& raw)
{
  return ZCompress(raw);
}

Bytes BodyOf(const TSWfTag& tag)
{
  return Bytes(tag.Data().begin(), tag.Data().end());
}

// What a re-encoded body's stream inflates to.
Bytes Inflated(const TPictureRecord& tag)
{
  const TInflated inflated = ZDecompress(ParseLosslessBody(tag.Tag()).ZLibData, size_t{1} << 30);
  return inflated.Bytes;
}

// The colour-table size the body stores: its entries minus one.
uint8_t ColorTableSize(const TPictureRecord& tag)
{
  return ParseLosslessBody(tag.Tag()).ColorTableSize;
}

// --- Drawing ---------------------------------------------------------------

// A 5 x 2 picture: rows padded to 8 bytes, the padding filled with bytes
// that would show if they were read, and index 7 beyond the 3-entry table.
TEST(LosslessTag, DrawsPaddedRowsThroughTheColourTable)
{
  // Five one-byte indices, padded to 8 so each row is a multiple of 4 bytes. The EE padding bytes
  // would appear as wrong colours if the drawing read them.
  const Bytes rows = Hex("00 01 02 01 00 EE EE EE"
                         "02 07 00 00 01 EE EE EE");
  struct {
    uint16_t code;
    Bytes table;
  } kinds[] = {
      {Lossless, Hex("FF 00 00  00 80 00  01 02 03")},
      {Lossless2, Hex("FF 00 00 10  00 80 00 20  01 02 03 FF")},
  };
  const TColor r = RGBColor(255, 0, 0), g = RGBColor(0, 128, 0), c = RGBColor(1, 2, 3), black = 0;
  // Row 0 holds indices 00 01 02 01 00, which give r g c g r. In row 1, index 07 lies past the
  // three entries and is expected to draw as 0, so the row gives c black r r g.
  const TColor expected[2][5] = {{r, g, c, g, r}, {c, black, r, r, g}};

  for (const auto& kind : kinds) {
    // Bytes after the required ones are ignored.
    for (const Bytes& extra : {Bytes{}, Hex("05 06 07")}) {
      // A table size of 2 stands for 3 entries, which is 9 bytes for code 20 and 12 bytes for code
      // 36, followed by the 16 row bytes.
      const TPictureRecord tag(kind.code, Header(9, 3, 5, 2, 2) + Compressed(kind.table + rows + extra));
      TBitmap bitmap;
      tag->DrawToBitmap(bitmap);
      ASSERT_EQ(bitmap.Width(), 5);
      ASSERT_EQ(bitmap.Height(), 2);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
          EXPECT_EQ(bitmap.GetPixel(x, y), expected[y][x]) << kind.code << " at " << x << ", " << y;
    }
  }
}

TEST(LosslessTag, EmptyPictureNeedsOnlyTheColourTable)
{
  // A zero width or a zero height needs no row bytes. A size of 1 means two 3-byte entries, so the
  // 6 bytes are exactly the table.
  for (auto [width, height] : {std::pair<uint16_t, uint16_t>{0, 3}, {4, 0}}) {
    const TPictureRecord tag(Lossless, Header(1, 3, width, height, 1) + Compressed(Hex("01 02 03 04 05 06")));
    // The bitmap starts at 2 x 2 so the test shows the drawing resizes it down to the empty
    // picture.
    TBitmap bitmap(2, 2);
    tag->DrawToBitmap(bitmap);
    EXPECT_EQ(bitmap.Width(), width);
    EXPECT_EQ(bitmap.Height(), height);
  }
}

struct DrawFailure {
  const char* name;
  uint16_t code;
  Bytes body;
  const char* message;
  friend void PrintTo(const DrawFailure& c, std::ostream* os) { *os << c.name; }
};

class DrawFailures : public testing::TestWithParam<DrawFailure> {};

TEST_P(DrawFailures, NameTheFaultAndLeaveTheTagAsItWas)
{
  const DrawFailure& c = GetParam();
  const TPictureRecord tag(c.code, c.body);
  TBitmap bitmap;
  try {
    tag->DrawToBitmap(bitmap);
    ADD_FAILURE() << "drawn without error";
  } catch (const ESWFError& error) {
    EXPECT_STREQ(error.what(), c.message);
  }
  // Whether or not the draw threw, the record's body must still equal the bytes it was built from.
  EXPECT_EQ(tag.Body(), c.body);
  // The picture is judged before the bitmap is sized.
  EXPECT_EQ(bitmap.Width(), 0);
}

// Table of 2 entries and a 3 x 2 picture: 6 + 2 * 4 = 14 bytes required.
const Bytes Required = Hex("10 20 30 40 50 60  00 01 00 00  01 01 00 00");
// The 14 required bytes for code 20. Code 36 uses 4-byte entries, so it needs 8 + 8 = 16 bytes and
// this stream is two bytes short.
const Bytes Picture = Compressed(Required);
Bytes Changed(Bytes bytes)
{
  // The last four bytes of a zlib stream are its Adler-32 checksum, so flipping the lowest bit of
  // the last byte breaks only the checksum.
  bytes.back() ^= 0x01;
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(LosslessTag, DrawFailures, testing::Values(
    DrawFailure{"one byte short", Lossless, Header(1, 3, 3, 2, 1) + Compressed(Bytes(Required.begin(), Required.end() - 1)),
                "tag DefineBitsLossless: Bad ZLibBitmapData"},
    DrawFailure{"one byte short (alpha)", Lossless2, Header(1, 3, 3, 2, 1) + Picture,  // 4-byte entries need 16
                "tag DefineBitsLossless2: Bad ZLibBitmapData"},
    // Formats 4 and 5 are drawn by the published layout, which has no
    // colour-table size: here its bytes stand where the stream begins.
    DrawFailure{"format 4 with a colour-table size", Lossless, Header(1, 4, 3, 2, 1) + Picture, "the zlib data are damaged"},
    DrawFailure{"format 5 with a colour-table size", Lossless2, Header(1, 5, 3, 2, 1) + Picture, "the zlib data are damaged"},
    DrawFailure{"format 7", Lossless2, Header(1, 7, 3, 2, 1) + Picture,
                "tag DefineBitsLossless: Invalid BitFormat"},
    DrawFailure{"wrong Adler-32", Lossless, Header(1, 3, 3, 2, 1) + Changed(Picture), "the zlib data are damaged"},
    DrawFailure{"cut off stream", Lossless, Header(1, 3, 3, 2, 1) + Bytes(Picture.begin(), Picture.end() - 3),
                "the zlib data end early"},
    DrawFailure{"no stream", Lossless, Header(1, 3, 3, 2, 1), "the zlib data end early"},
    DrawFailure{"preset dictionary", Lossless, Header(1, 3, 3, 2, 1) + Hex("78 20 00 00 00 01 03 00"),
                "the zlib data ask for a preset dictionary, or zlib was called wrongly"},
    DrawFailure{"body cut in the fixed fields", Lossless, Hex("01 00 03 03 00 02"),
                "tag 3 (tagDefineBitsLossless): cannot read 2 bytes at offset 5: the data end at 6"},
    DrawFailure{"no colour-table size", Lossless2, Hex("01 00 05 03 00 02 00 FF FF"),
                "tag 3 (tagDefineBitsLossless2): cannot read 4 bytes at offset 7: the data end at 9"},
    // 30 bytes claiming 65535 x 65535 pixels, about 12 GB to draw.
    DrawFailure{"huge size", Lossless, Header(1, 3, 0xFFFF, 0xFFFF, 0) + Compressed(Bytes(5000, 0)),
                "tag 3 (tagDefineBitsLossless): a picture of 65535 x 65535 pixels is too large to draw"}),
    NamedBy(&DrawFailure::name));

// Large enough to draw, but the stream holds far fewer bytes than claimed.
TEST(LosslessTag, ShortStreamForALargePictureIsBadData)
{
  // 16000 x 16000 passes the size check. Rows of 16000 need no padding, so the stream should hold
  // 3 + 256,000,000 bytes, but it inflates to only 5000.
  const TPictureRecord tag(Lossless, Header(1, 3, 16000, 16000, 0) + Compressed(Bytes(5000, 0)));
  TBitmap bitmap;
  try {
    tag->DrawToBitmap(bitmap);
    ADD_FAILURE() << "drawn without error";
  } catch (const ESWFError& error) {
    EXPECT_STREQ(error.what(), "tag DefineBitsLossless: Bad ZLibBitmapData");
  }
}

// --- Re-encoding -----------------------------------------------------------

TBitmap Filled(int width, int height, TColor color)
{
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, color);
  return bitmap;
}

TBitmap Drawn(const TPictureRecord& tag)
{
  TBitmap bitmap;
  tag->DrawToBitmap(bitmap);
  return bitmap;
}

// A 3 x 2 picture with character id 0xBEEF. The replacement tests start from it and check that the
// id survives.
const Bytes OldBody = Header(0xBEEF, 3, 3, 2, 1) + Picture;

TEST(LosslessReplace, OneColourGivesAOneEntryTableAndZeroPaddedRows)
{
  const TBitmap picture = Filled(5, 3, RGBColor(1, 2, 3));
  struct {
    uint16_t code;
    Bytes entry;
  } kinds[] = {{Lossless, Hex("01 02 03")}, {Lossless2, Hex("01 02 03 FF")}};
  for (const auto& kind : kinds) {
    const TPictureRecord tag(kind.code, OldBody);
    tag->ReplaceFromBitmap(picture);
    const Bytes body = tag.Body();
    // The bytes are id EF BE, format 3, width 5, height 3, then a table size of 0 for the single
    // entry.
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), Hex("EF BE 03 05 00 03 00 00"));
    EXPECT_EQ(tag.Tag().BodyLength(), static_cast<int32_t>(body.size()));
    // The one entry comes first. Then come 3 rows of 5 pixels, each padded to 8 bytes and all
    // holding index 0.
    EXPECT_EQ(Inflated(tag), kind.entry + Bytes(3 * 8, 0));
    EXPECT_EQ(Drawn(tag), picture);
  }
}

// The table lists colours as a scan column by column first meets them.
TEST(LosslessReplace, ColourTableFollowsTheColumnScan)
{
  // The colours differ only in red, so each table entry can be read from its first byte.
  const TColor a = RGBColor(10, 0, 0), b = RGBColor(20, 0, 0), c = RGBColor(30, 0, 0),
               d = RGBColor(40, 0, 0), e = RGBColor(50, 0, 0);
  TBitmap picture(3, 2);
  const TColor rows[2][3] = {{a, b, c}, {d, a, e}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      picture.SetPixel(x, y, rows[y][x]);

  const TPictureRecord tag(Lossless, OldBody);
  tag->ReplaceFromBitmap(picture);
  const Bytes data = Inflated(tag);
  EXPECT_EQ(ColorTableSize(tag), 4u);
  // Scanning column by column meets a, d, b, a, c, e, so the table is a d b c e and a size of 4
  // means 5 entries. Row a b c becomes 00 02 03, padded to 4 bytes, and row d a e becomes 01 00
  // 04, also padded.
  EXPECT_EQ(data, Hex("0A 00 00  28 00 00  14 00 00  1E 00 00  32 00 00"
                                "00 02 03 00  01 00 04 00"));
}

TEST(LosslessReplace, Stores256Colours)
{
  TBitmap picture(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      picture.SetPixel(x, y, RGBColor(static_cast<uint8_t>(x * 16 + y), static_cast<uint8_t>(255 - y), 7));
  const TPictureRecord tag(Lossless2, OldBody);
  tag->ReplaceFromBitmap(picture);
  const Bytes data = Inflated(tag);
  EXPECT_EQ(ColorTableSize(tag), 255u);
  // 256 four-byte entries, followed by 16 rows of 16 indices that need no padding.
  ASSERT_EQ(data.size(), 256u * 4 + 16 * 16);
  EXPECT_EQ(data.back(), 255);  // the last pixel of the column scan is the last colour met
  EXPECT_EQ(Drawn(tag), picture);
}

// Formats 4 and 5 are read, and their pictures written back as format 3.
TEST(LosslessReplace, KeepsTheCharacterIdAndWritesFormat3)
{
  const TBitmap photo = PhotoLikePicture(37, 21);
  // All three formats are replaced with the same 37 x 21 picture, 0x25 x 0x15, and each must come
  // out as format 3.
  for (uint8_t format : {3, 4, 5}) {
    const TPictureRecord tag(Lossless2, Header(0x0102, format, 3, 2, 1) + Picture);
    tag->ReplaceFromBitmap(photo);
    const Bytes body = tag.Body();
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 7), Hex("02 01 03 25 00 15 00"));
    const size_t inflated = Inflated(tag).size();
    // Each row of 37 pixels is padded to 40 bytes. Code 36 uses 4-byte entries, and the stream
    // must inflate to exactly this total.
    EXPECT_EQ(inflated, (ColorTableSize(tag) + 1u) * 4 + 21 * 40);  // exactly, nothing more
    // The drawn result is compared with QuantizeTo256's version of the photo, not with the photo
    // itself.
    EXPECT_EQ(Drawn(tag), QuantizeTo256(photo));
  }
}

struct ReplaceFailure {
  const char* name;
  Bytes body;
  TBitmap picture;
  const char* message;
  friend void PrintTo(const ReplaceFailure& c, std::ostream* os) { *os << c.name; }
};

class ReplaceFailures : public testing::TestWithParam<ReplaceFailure> {};

TEST_P(ReplaceFailures, LeaveTheOldBody)
{
  const ReplaceFailure& c = GetParam();
  // Each case is built as code 20. Its body must survive the failed replacement unchanged.
  const TPictureRecord tag(Lossless, c.body);
  try {
    tag->ReplaceFromBitmap(c.picture);
    ADD_FAILURE() << "replaced without error";
  } catch (const ESWFError& error) {
    EXPECT_STREQ(error.what(), c.message);
  }
  EXPECT_EQ(tag.Body(), c.body);
}

INSTANTIATE_TEST_SUITE_P(LosslessReplace, ReplaceFailures, testing::Values(
    ReplaceFailure{"empty picture", OldBody, TBitmap(), "Invalid image dimensions"},
    ReplaceFailure{"no rows", OldBody, TBitmap(5, 0), "Invalid image dimensions"},
    ReplaceFailure{"format 7", Header(1, 7, 3, 2, 1) + Picture, Filled(2, 2, 0), "tag DefineBitsLossless: Invalid BitFormat"},
    ReplaceFailure{"too wide", OldBody, TBitmap(65536, 1),
                   "tag 3 (tagDefineBitsLossless): a picture of 65536 x 1 pixels is too large: width and "
                   "height are stored in 16 bits (at most 65535)"}),
    NamedBy(&ReplaceFailure::name));

// --- Through a movie -------------------------------------------------------

TEST(LosslessReplace, ReplacedPicturesSurviveSaveAndLoad)
{
  const Bytes end = Record(0, {});
  const Bytes other = Record(9, Hex("11 22 33"));
  // Record 0 is a code 20 picture with a short header, record 1 is unrelated, and record 2 is a
  // code 36 picture with a long header. The End record comes last.
  const Bytes file = Movie(Record(Lossless, OldBody) + other + Record(Lossless2, OldBody, true) + end);
  TSWFParser movie;
  movie.LoadFromBytes(file);
  ASSERT_EQ(movie.Tags().size(), 4u);

  const TBitmap photo = PhotoLikePicture(70, 50);
  const TBitmap small = Filled(3, 1, RGBColor(9, 8, 7));
  BitmapTagAt(movie, 0)->ReplaceFromBitmap(photo);
  // Records 0 and 2 are the pictures. Record 1 is left alone so the test can check it keeps its
  // body.
  BitmapTagAt(movie, 2)->ReplaceFromBitmap(small);

  TScratchFolder folder;
  movie.SaveToFile((folder / "replaced.swf").string());
  TSWFParser reloaded = LoadedMovie(folder / "replaced.swf");
  ASSERT_EQ(reloaded.Tags().size(), 4u);

  TBitmap first, second;
  BitmapTagAt(reloaded, 0)->DrawToBitmap(first);
  BitmapTagAt(reloaded, 2)->DrawToBitmap(second);
  EXPECT_EQ(first, QuantizeTo256(photo));
  EXPECT_EQ(second, small);
  EXPECT_EQ(BodyOf(reloaded.Tags()[1]), Hex("11 22 33"));
  // Saving the reloaded movie must give the same bytes as saving the edited one, so the file was
  // written exactly as it was read back.
  EXPECT_EQ(Saved(reloaded), Saved(movie));
}

} // namespace
