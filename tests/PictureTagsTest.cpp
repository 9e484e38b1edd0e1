// Every kind of picture tag through PictureTags: header facts without
// decoding, the picture with its alpha, and what the window draws. The
// fixtures are made by data/make-picture-kinds.py (expected pixels beside
// them, from Pillow for JPEG data) and data/make-haxe-movie.sh (a movie that
// the Haxe compiler wrote).
#include "base/SWFErrors.h"
#include "base/ZLib.h"
#include "CaseNames.h"
#include "JPEGTestSupport.h"
#include "movie/PictureTags.h"
#include "movie/SWFBitmaps.h"
#include "PictureTestSupport.h"
#include "pictures/PNGImage.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using K = TPictureTagKind;
using Fmt = TPictureFormat;

const TSWFParser& PictureKinds()
{
  static const TSWFParser movie = LoadedMovie(TestData("picture-kinds.swf"));
  return movie;
}

struct TKindCase {
  int Index;
  TPictureTagKind Kind;
  Fmt Format;
  uint16_t CharacterID;
  int Width;
  int Height;
  bool HasAlpha;
  std::string Name() const
  {
    return "tag " + std::to_string(Index) + " " + std::string(PictureTagKindName(Kind)) + " " +
           std::string(PictureFormatName(Format));
  }
};

class EveryKind : public testing::TestWithParam<TKindCase> {
protected:
  const TSWfTag& Tag() const { return PictureKinds().Tags()[static_cast<size_t>(GetParam().Index)]; }
};

TEST_P(EveryKind, HeaderTellsKindFormatAndSize)
{
  const TKindCase& c = GetParam();
  const TPictureHeader header = ReadPictureHeader(Tag(), PictureKinds());
  EXPECT_EQ(header.Kind, c.Kind);
  EXPECT_EQ(header.Format, c.Format);
  EXPECT_EQ(header.CharacterID, c.CharacterID);
  EXPECT_EQ(header.Width, c.Width);
  EXPECT_EQ(header.Height, c.Height);
  EXPECT_EQ(header.HasAlpha, c.HasAlpha);
}

TEST_P(EveryKind, DrawsTheKnownPixelsWithStraightAlpha)
{
  const TAlphaBitmap picture = DrawPicture(Tag(), PictureKinds());
  EXPECT_EQ(picture.HasAlpha(), GetParam().HasAlpha);
  const TAlphaBitmap expected = ReadPAM(TestData(Format("picture-kinds/tag%02d.pam", GetParam().Index)));
  EXPECT_EQ(Difference(expected, Straightened(picture)), "");
}

// The window draws every kind through its view: the picture over black,
// which for the movie's premultiplied colours are the stored values, and
// with its alpha as the tag holds it.
TEST_P(EveryKind, WindowDrawsThePictureOverBlackAndWithAlpha)
{
  const auto bitmapTag = BitmapTagAt(PictureKinds(), static_cast<size_t>(GetParam().Index));
  ASSERT_NE(bitmapTag, nullptr);
  TBitmap drawn;
  bitmapTag->DrawToBitmap(drawn);
  const TAlphaBitmap picture = DrawPicture(Tag(), PictureKinds());
  EXPECT_EQ(Difference(OverBlack(picture), drawn), "");
  EXPECT_EQ(Difference(Straightened(picture), Straightened(bitmapTag->DrawAlphaPicture())), "");
}

INSTANTIATE_TEST_SUITE_P(PictureTags, EveryKind, testing::Values(
    TKindCase{2, K::DefineBits, Fmt::JPEG, 1, 24, 16, false},
    TKindCase{3, K::DefineBitsJPEG2, Fmt::PNG, 2, 8, 6, true},
    TKindCase{4, K::DefineBitsJPEG2, Fmt::GIF, 3, 7, 5, true},
    TKindCase{5, K::DefineBitsJPEG3, Fmt::JPEG, 4, 20, 12, true},
    TKindCase{6, K::DefineBitsJPEG4, Fmt::JPEG, 5, 20, 12, true},
    TKindCase{7, K::DefineBitsJPEG3, Fmt::PNG, 6, 6, 4, true},
    TKindCase{8, K::DefineBitsLossless, Fmt::Lossless4, 7, 5, 3, false},
    TKindCase{9, K::DefineBitsLossless, Fmt::Lossless5, 8, 6, 4, false},
    TKindCase{10, K::DefineBitsLossless2, Fmt::Lossless5, 9, 6, 4, true},
    TKindCase{11, K::DefineBitsLossless2, Fmt::Lossless3, 10, 5, 3, true},
    TKindCase{12, K::DefineBitsLossless2, Fmt::Lossless4, 11, 5, 3, false},
    TKindCase{13, K::DefineBitsJPEG2, Fmt::PNG, 12, 9, 3, false}),
    NamedBy(&TKindCase::Name));

TEST(PictureTags, OtherRecordsCarryNoPicture)
{
  const TSWFParser& movie = PictureKinds();
  for (int index : {0, 1, 14, 15})
    EXPECT_FALSE(PictureTagKindOf(movie.Tags()[static_cast<size_t>(index)])) << index;
  try {
    ReadPictureHeader(movie.Tags()[1], movie);
    ADD_FAILURE() << "a JPEGTables record read as a picture";
  } catch (const ESWFError& error) {
    EXPECT_STREQ(error.what(), "tag 1 (tagJPEGTables): the record carries no picture");
    EXPECT_EQ(error.TagIndex(), 1);
  }
}

// A DefineBits tag takes the tables of the last JPEGTables record before
// it, not those of one after it.
TEST(PictureTags, DefineBitsTakesTheTablesBeforeIt)
{
  const TSWFParser& kinds = PictureKinds();
  const auto record = [&](size_t index) {
    const TSWfTag& tag = kinds.Tags()[index];
    return Record(tag.TagCode, Bytes(tag.Data().begin(), tag.Data().end()), true);
  };
  const Bytes lateTables = Record(8, Hex("FF D8 FF DB 00 03 00 FF D9"));
  TSWFParser movie;
  movie.LoadFromBytes(Movie(record(2) + record(1) + record(2) + lateTables + Record(0, {})));
  try {
    DrawPicture(movie.Tags()[0], movie);
    ADD_FAILURE() << "drawn without tables";
  } catch (const ESWFError& error) {
    EXPECT_NE(std::string(error.what()).find("no JPEGTables record before this tag"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(Difference(ReadPAM(TestData("picture-kinds/tag02.pam")), DrawPicture(movie.Tags()[2], movie)), "");
}

// Two pixels of format 5 in DefineBitsLossless2, premultiplied as stored:
// the window shows those values, the picture divides them by alpha.
TEST(PictureTags, Format5KeepsStoredColoursForTheWindowAndStraightensForFiles)
{
  const Bytes pixels = Hex("80 40 20 10  00 00 00 00  FF 01 02 03  01 01 00 00");
  const Bytes body = Hex("05 00 05 02 00 02 00") + ZCompress(pixels);
  TSWFParser movie;
  movie.LoadFromBytes(Movie(Record(36, body, true)));
  const TSWfTag& tag = movie.Tags()[0];

  TBitmap drawn;
  BitmapTagAt(movie, 0)->DrawToBitmap(drawn);
  EXPECT_EQ(drawn.GetPixel(0, 0), RGBColor(0x40, 0x20, 0x10));
  EXPECT_EQ(drawn.GetPixel(1, 1), RGBColor(1, 0, 0));

  const TAlphaBitmap straight = Straightened(DrawPicture(tag, movie));
  EXPECT_EQ(straight.Colors().GetPixel(0, 0), RGBColor(128, 64, 32));
  EXPECT_EQ(straight.Colors().GetPixel(1, 0), RGBColor(0, 0, 0));
  EXPECT_EQ(straight.Colors().GetPixel(0, 1), RGBColor(1, 2, 3));
  EXPECT_EQ(straight.Colors().GetPixel(1, 1), RGBColor(255, 0, 0));  // 1 over alpha 1
  EXPECT_EQ(Bytes(straight.AlphaLine(0), straight.AlphaLine(0) + 2), Hex("80 00"));
  EXPECT_EQ(Bytes(straight.AlphaLine(1), straight.AlphaLine(1) + 2), Hex("FF 01"));
}

// --- A movie written by the Haxe compiler -----------------------------------

TAlphaBitmap PNGFile(const std::string& name)
{
  return DecodePNG(ReadFile(TestData(name)));
}

TEST(HaxeMovie, PicturesAreThePicturesItWasMadeFrom)
{
  const TSWFParser movie = LoadedMovie(TestData("haxe-pictures.swf"));
  const auto tag = [&](size_t index) -> const TSWfTag& { return movie.Tags()[index]; };

  // landscape.png, an RGB file, became a format 5 DefineBitsLossless2.
  TPictureHeader header = ReadPictureHeader(tag(6), movie);
  EXPECT_EQ(header.Kind, K::DefineBitsLossless2);
  EXPECT_EQ(header.Format, Fmt::Lossless5);
  TAlphaBitmap landscape = DrawPicture(tag(6), movie);
  EXPECT_EQ(Difference(PNGFile("haxe/landscape.png").Colors(), landscape.Colors()), "");
  EXPECT_EQ(landscape.AlphaLine(60)[80], 255);

  // sprite.png, with alpha, went in as it is.
  EXPECT_EQ(ReadPictureHeader(tag(5), movie).Format, Fmt::PNG);
  EXPECT_EQ(Difference(PNGFile("haxe/sprite.png"), DrawPicture(tag(5), movie)), "");

  // photo.jpg with the alpha channel of mask.png.
  header = ReadPictureHeader(tag(3), movie);
  EXPECT_EQ(header.Kind, K::DefineBitsJPEG3);
  EXPECT_TRUE(header.HasAlpha);
  const TAlphaBitmap masked = DrawPicture(tag(3), movie);
  const TAlphaBitmap mask = PNGFile("haxe/mask.png");
  ASSERT_TRUE(masked.HasAlpha());
  for (int y = 0; y < mask.Height(); ++y)
    EXPECT_EQ(Bytes(masked.AlphaLine(y), masked.AlphaLine(y) + mask.Width()),
              Bytes(mask.AlphaLine(y), mask.AlphaLine(y) + mask.Width()));
}

// --- Damaged pictures ---------------------------------------------------------

struct TDamageCase {
  const char* File;  // in data/damaged
  int Index;
  const char* Message;
  std::string Name() const { return std::string(File) + " tag " + std::to_string(Index); }
};

class DamagedPicture : public testing::TestWithParam<TDamageCase> {};

TEST_P(DamagedPicture, FailsWithAMessageNamingTheTag)
{
  const TDamageCase& c = GetParam();
  const TSWFParser movie = LoadedMovie(TestData(std::string("damaged/") + c.File));
  const TSWfTag& tag = movie.Tags()[static_cast<size_t>(c.Index)];
  try {
    DrawPicture(tag, movie);
    ADD_FAILURE() << "drawn without error";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.what(), tag.Where() + ": " + c.Message);
    EXPECT_EQ(error.TagIndex(), c.Index);
  }
}

INSTANTIATE_TEST_SUITE_P(PictureTags, DamagedPicture, testing::Values(
    // The tag's place names it: the message does not name it again.
    TDamageCase{"movie-lossless5-short-stream.swf", 0, "Bad ZLibBitmapData"},
    TDamageCase{"movie-lossless5-short-stream.swf", 1, "Bad ZLibBitmapData"},
    TDamageCase{"movie-lossless4-16384-short-stream.swf", 0, "Bad ZLibBitmapData"},
    TDamageCase{"movie-jpeg3-alpha-short.swf", 0, "the alpha data give 511 of the 512 bytes that 32 x 16 pixels need"},
    TDamageCase{"movie-jpeg3-alpha-short.swf", 1, "the zlib data are damaged"},
    TDamageCase{"movie-jpeg3-offset-beyond-body.swf", 0, "JPEG error: Premature end of JPEG file"},
    TDamageCase{"movie-definebits-no-tables.swf", 0,
                "JPEG error: Quantization table 0x00 was not defined (no JPEGTables record before this tag gives the encoding tables it needs)"},
    TDamageCase{"movie-jpeg2-png-cut.swf", 0, "not a readable PNG image: the data end early (at offset 41)"},
    TDamageCase{"movie-jpeg2-png-16384-header.swf", 0, "45 bytes of PNG data cannot describe 16384 x 16384 pixels"},
    TDamageCase{"movie-jpeg2-gif-cut.swf", 0, "not a readable GIF image: Failed to read from given file (at offset 27)"}),
    NamedBy(&TDamageCase::Name));

// The header read that hands its failure on as a value says what the
// raising one says, in the words these damages have always been told in:
// the fixed fields, JPEG data without a picture, and data that only their
// reader finds damaged.
TEST(PictureTags, DamagedHeadersSayTheSameAsValuesAndRaised)
{
  const struct {
    uint16_t Code;
    const char* Body;
    const char* Message;
  } cases[] = {
      {20, "01 00", "cannot read 1 byte at offset 2: the data end at 2"},
      {36, "01 00 07 03 00 02 00 00 78 9C", "Invalid BitFormat"},  // the tag named once
      {20, "01 00 04 03 00 02 00 78", "cannot read 2 bytes at offset 7: the data end at 8"},
      {20, "01 00 05 03 00 02 00 FF FF", "cannot read 4 bytes at offset 7: the data end at 9"},
      {21, "01", "Invalid BitmapJPEGEncoding table"},
      {21, "01 00 AA BB CC", "Invalid BitmapJPEGEncoding table"},
      {21, "01 00 AA FF D8", "No JPeg image available"},
      // ImageDataSize beyond the body: the one byte there is read as the image.
      {35, "01 00 10 00 00 00 AA", "Invalid BitmapJPEGEncoding table"},
      {35, "01 00 03 00 00", "cannot read 4 bytes at offset 2: the data end at 5"},
      {90, "01 00 00 00 00 00 01", "cannot skip 2 bytes from offset 6: the data end at 7"},
      {90, "01 00 01 00 00 00 01 00 AA", "Invalid BitmapJPEGEncoding table"},
      {6, "01", "cannot read 2 bytes at offset 0: the data end at 1"},
      {6, "01 00 AA BB",
       "Invalid BitmapJPEGEncoding table (no JPEGTables record before this tag gives the encoding tables it "
       "needs)"},
      {6, "01 00 FF D8 FF C0 00 01",
       "JPEG error: Premature end of JPEG file (no JPEGTables record before this tag gives the encoding tables "
       "it needs)"},
      {21, "01 00 FF D8 FF C0 00 11 08 00", "JPEG error: Premature end of JPEG file"},
      {21, "01 00 89 50 4E 47 0D 0A 1A 0A 00 00", "not a readable PNG image: the data end early (at offset 8)"},
      {21, "01 00 47 49 46 38 39 61 01",
       "not a readable GIF image: No screen descriptor detected (at offset 7)"},
      {8, "AA BB", "the record carries no picture"},
  };
  for (const auto& c : cases) {
    TSWFParser movie;
    movie.LoadFromBytes(Movie(Record(c.Code, Hex(c.Body)) + Record(0, {})));
    const TSWfTag& tag = movie.Tags()[0];
    const std::string expected = tag.Where() + ": " + c.Message;
    const TOrError<TPictureHeader> read = TryReadPictureHeader(tag, movie);
    ASSERT_FALSE(read.Ok()) << c.Body;
    EXPECT_EQ(read.Error().what(), expected);
    EXPECT_EQ(read.Error().TagIndex(), 0) << c.Body;
    EXPECT_EQ(ErrorOf([&] { ReadPictureHeader(tag, movie); }), expected);
  }
}

// With tables before it, a DefineBits tag's data are read behind them, and
// a failure says nothing of missing tables.
TEST(PictureTags, DamagedDefineBitsBehindTablesSaysSoAsAValue)
{
  TSWFParser movie;
  movie.LoadFromBytes(Movie(Record(8, Hex("AA BB")) + Record(6, Hex("01 00 CC DD")) +
                            Record(6, Hex("01 00 FF D8")) + Record(0, {})));
  EXPECT_STREQ(TryReadPictureHeader(movie.Tags()[1], movie).Error().what(),
               "tag 1 (tagDefineBits): Invalid BitmapJPEGEncoding table");
  EXPECT_STREQ(TryReadPictureHeader(movie.Tags()[2], movie).Error().what(),
               "tag 2 (tagDefineBits): No JPeg image available");
}

} // namespace
