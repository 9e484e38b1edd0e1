/*
 * Tests how a DefineBitsJPEG2 body, which is a two-byte character id followed by JPEG data, is
 * parsed, drawn and replaced. ParseJPEGFamilyBody splits off the id, and FindBytePair finds where
 * the image starts after its first FF D8 pair. The drawing and replacing steps go through
 * TPictureRecord and the bitmap view it gives. The last tests load a movie written by ffmpeg, draw
 * and replace its pictures, then save and reload it to check that the new bodies round-trip.
 */
#include "JPEGTestSupport.h"
#include "movie/ImageData.h"
#include "pictures/JPEGStream.h"
#include "movie/PictureBodies.h"
#include "movie/SWFBitmaps.h"
#include "base/SWFErrors.h"
#include "PictureTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace {

const Bytes Id = Hex("07 01");  // character id 0x0107

constexpr uint16_t JPEG2 = 21;

// Copies the tag's bytes so that bodies from two different movies can be compared by value.
Bytes BodyOf(const TSWfTag& tag)
{
  return Bytes(tag.Data().begin(), tag.Data().end());
}

Bytes ColourJPEG()
{
  return ReadFile(TestData("colour.jpg"));
}

// The stream split into its quantisation and Huffman tables and a stream of
// everything else, as an encoder that writes tables apart would give them.
std::pair<Bytes, Bytes> SplitTables(const Bytes& stream)
{
  Bytes tables, image = Hex("FF D8");
  size_t at = 2;
  while (stream[at + 1] != 0xDA) {
    const size_t end = at + 2 + (stream[at + 2] << 8 | stream[at + 3]);
    Bytes& to = stream[at + 1] == 0xDB || stream[at + 1] == 0xC4 ? tables : image;
    to.insert(to.end(), stream.begin() + at, stream.begin() + end);
    at = end;
  }
  image.insert(image.end(), stream.begin() + at, stream.end());
  return {tables, image};
}

// --- Finding the image stream ---------------------------------------------------

TEST(FindBytePair, GivesTheOffsetPastTheFirstWholePair)
{
  // FindBytePair gives the offset just past the first FF directly followed by D8, or -1 if there
  // is none. So in FF FF D8 the pair starts at 1 and the result is 3.
  const struct {
    Bytes Block;
    ptrdiff_t Expected;
  } cases[] = {
      {{}, -1},
      {Hex("FF"), -1},
      {Hex("FF D8"), 2},
      {Hex("00 FF D8 00"), 3},
      {Hex("FF FF D8"), 3},
      {Hex("FF D8 FF D8"), 2},
      {Hex("D8 FF"), -1},
      {Hex("00 D8 FF 00"), -1},
      {Hex("00 00 FF"), -1},
      {Hex("FF D9 FF D8"), 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindBytePair(c.Block, 0xFF, 0xD8), c.Expected) << testing::PrintToString(c.Block);
}

// The JPEG data follow the character id; their image follows their first
// start marker.
TEST(DefineBitsJPEG2, TheImageFollowsTheFirstStartMarker)
{
  const struct {
    Bytes Body;
    uint16_t CharacterID;
    int32_t ImageOffset;
  } cases[] = {
      {Hex("34 12 FF D8 AA BB"), 0x1234, 2},
      {Hex("01 00 FF D8"), 1, 2},
      {Hex("01 00 FF D9 FF D8 FF D8 00"), 1, 4},
      {Hex("01 00 FF D8 FF D9 FF D8 00"), 1, 2},
      {Hex("01 00 00 FF FF D8 01"), 1, 4},
  };
  // ImageData is a view into the tag's own bytes that starts right after the id. Offsets are
  // counted from there, so in 01 00 FF D9 FF D8 FF D8 00 the first pair ends at 4 and the image is
  // FF D8 00.
  for (const auto& c : cases) {
    const TSWfTag tag(4, JPEG2, c.Body);
    const TJPEGFamilyBody body = ParseJPEGFamilyBody(tag);
    const Bytes after(c.Body.begin() + 2 + c.ImageOffset, c.Body.end());
    EXPECT_EQ(body.CharacterID, c.CharacterID);
    EXPECT_EQ(body.ImageData.data(), tag.Data().data() + 2);
    EXPECT_EQ(body.ImageData.size(), c.Body.size() - 2);
    const ptrdiff_t offset = FindBytePair(body.ImageData, 0xFF, 0xD8);
    EXPECT_EQ(offset, c.ImageOffset);
    const std::span<const uint8_t> image = body.ImageData.subspan(static_cast<size_t>(offset));
    EXPECT_EQ(image.size(), after.size());
    EXPECT_EQ(Bytes(image.begin(), image.end()), after);
  }
}

TEST(DefineBitsJPEG2, BodiesWithoutAStartMarkerAreRefused)
{
  // The id's own bytes are never taken for the marker.
  for (const Bytes& body : {Bytes{}, Hex("01"), Hex("01 00"), Hex("01 00 FF"), Hex("01 00 00 FF"),
                            Hex("01 00 D8 FF 00"), Hex("FF D8 00")}) {
    // Every body here lacks an FF D8 after its first two bytes, so both drawing and replacing
    // refuse it with the same message before any JPEG work is done.
    const TPictureRecord tag(JPEG2, body, 4);
    TBitmap bitmap;
    EXPECT_EQ(ErrorOf([&] { tag->DrawToBitmap(bitmap); }), "Invalid BitmapJPEGEncoding table")
        << testing::PrintToString(body);
    EXPECT_EQ(ErrorOf([&] { tag->ReplaceFromBitmap(Gradient(8, 8)); }), "Invalid BitmapJPEGEncoding table")
        << testing::PrintToString(body);
  }
}

// --- Drawing --------------------------------------------------------------------

// Every form but the two streams holds the stream as it is: the decoder
// reads it where it stands, without a copy.
TEST(DefineBitsJPEG2, EveryFormOfBodyThatMoviesHoldDraws)
{
  const Bytes stream = ColourJPEG();
  const auto [tables, image] = SplitTables(stream);
  const struct {
    const char* Form;
    Bytes JPEGData;
    bool Viewed;
  } forms[] = {
      {"stream behind FF D9 FF D8", Hex("FF D9 FF D8") + stream, true},
      {"plain stream", stream, true},
      {"stream behind FF D8 FF D9 (ffmpeg)", Hex("FF D8 FF D9") + stream, true},
      {"tables, then image", Hex("FF D8") + tables + Hex("FF D9") + image, false},
      {"tables, then image behind FF D9 FF D8", Hex("FF D9 FF D8 FF D8") + tables + Hex("FF D9") + image, false},
  };
  const TBitmap expected = DecodeJPEG(stream);
  // The split forms must be rewritten into one stream before decoding, so Rewritten is filled. The
  // other forms are decoded from a View that starts where the whole stream starts in the body,
  // skipping the pairs in front of it.
  for (const auto& f : forms) {
    TBitmap bitmap;
    TPictureRecord(JPEG2, Id + f.JPEGData, 4)->DrawToBitmap(bitmap);
    EXPECT_EQ(bitmap, expected) << f.Form;

    const TJPEGStream found = JPEGStreamOf(f.JPEGData);
    EXPECT_EQ(found.Rewritten.empty(), f.Viewed) << f.Form;
    if (f.Viewed) {
      EXPECT_EQ(found.View.data(), f.JPEGData.data() + (f.JPEGData.size() - stream.size())) << f.Form;
      EXPECT_EQ(Bytes(found.View.begin(), found.View.end()), stream) << f.Form;
    }
  }
}

TEST(DefineBitsJPEG2, DrawingFailuresLeaveTheBitmapAlone)
{
  const Bytes stream = ColourJPEG();
  const struct {
    Bytes Body;
    std::string Message;
  } cases[] = {
      {Hex("01 00 FF"), "Invalid BitmapJPEGEncoding table"},
      {Hex("01 00 FF D8"), "No JPeg image available"},
      {Hex("01 00 FF D8 00 11 22"), std::string("JPEG error: Premature end of JPEG file")},
      {Id + Bytes(stream.begin(), stream.begin() + 200), std::string("JPEG error: Premature end of JPEG file")},
  };
  // The bitmap starts as a known gradient. Any failure, whether a missing marker, an empty image
  // or a stream that libjpeg finds cut short, must leave it equal to that gradient.
  for (const auto& c : cases) {
    TBitmap bitmap = Gradient(3, 2);
    EXPECT_EQ(ErrorOf([&] { TPictureRecord(JPEG2, c.Body, 4)->DrawToBitmap(bitmap); }), c.Message)
        << testing::PrintToString(c.Body);
    EXPECT_EQ(bitmap, Gradient(3, 2));
  }
}

// --- Replacing ------------------------------------------------------------------

TEST(DefineBitsJPEG2, AReplacedBodyReadsBackAndDrawsTheNewPicture)
{
  const TPictureRecord tag(JPEG2, Id + ColourJPEG(), 4);
  const TBitmap picture = Gradient(50, 30);
  tag->ReplaceFromBitmap(picture);

  // A replaced body is the id, then FF D9 FF D8, then a new stream that starts with FF D8 and ends
  // with FF D9. It is written with a long header whose length matches the body.
  const Bytes body = tag.Body();
  EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), Id + Hex("FF D9 FF D8 FF D8"));
  EXPECT_EQ(Bytes(body.end() - 2, body.end()), Hex("FF D9"));
  EXPECT_EQ(tag.Tag().Form(), THeaderForm::Long);
  EXPECT_EQ(static_cast<size_t>(tag.Tag().BodyLength()), body.size());
  const TJPEGFamilyBody fields = ParseJPEGFamilyBody(tag.Tag());
  EXPECT_EQ(fields.CharacterID, 0x0107);
  const ptrdiff_t offset = FindBytePair(fields.ImageData, 0xFF, 0xD8);
  EXPECT_EQ(offset, 4);
  // The six bytes outside the image are the two id bytes and the four bytes of the FF D9 FF D8
  // prefix.
  EXPECT_EQ(static_cast<ptrdiff_t>(fields.ImageData.size()) - offset, tag.Tag().BodyLength() - 6);

  TBitmap drawn;
  tag->DrawToBitmap(drawn);
  ASSERT_EQ(drawn.Width(), 50);
  ASSERT_EQ(drawn.Height(), 30);
  // JPEG is lossy, so the drawn picture is only required to lie within a distance of 8 of the
  // source.
  EXPECT_LE(PictureDistance(drawn, picture), 8);
}

TEST(DefineBitsJPEG2, RefusedReplacementsLeaveTheTagUnchanged)
{
  const Bytes colour = Id + ColourJPEG();
  const struct {
    Bytes Body;
    TBitmap Picture;
    std::string Message;
  } cases[] = {
      {colour, TBitmap(0, 0), "Invalid image dimensions"},
      {colour, TBitmap(7, 0), "Invalid image dimensions"},
      {colour, TBitmap(0, 7), "Invalid image dimensions"},
      {colour, TBitmap(65501, 1), std::string("JPEG error: Maximum supported image dimension is 65500 pixels")},
      {Hex("01 00 FF D8"), Gradient(8, 8), "No JPeg image available"},
      {Hex("01 00 FF"), Gradient(8, 8), "Invalid BitmapJPEGEncoding table"},
  };
  for (const auto& c : cases) {
    const TPictureRecord tag(JPEG2, c.Body, 4);
    EXPECT_EQ(ErrorOf([&] { tag->ReplaceFromBitmap(c.Picture); }), c.Message)
        << c.Picture.Width() << " x " << c.Picture.Height();
    EXPECT_EQ(tag.Body(), c.Body);
    EXPECT_EQ(tag.Tag().BodyLength(), static_cast<int32_t>(c.Body.size()));
  }
}

// --- A real movie ---------------------------------------------------------------

// The window's views of the movie's DefineBitsJPEG2 records.
std::vector<std::unique_ptr<TSWFAbstractBitmapTag>> JPEGTagsOf(TSWFParser& movie)
{
  // Each tag with code 21 gets the window's bitmap view. The test expects that view to be the
  // DefineBitsJPEG2 class, not some other bitmap class.
  std::vector<std::unique_ptr<TSWFAbstractBitmapTag>> tags;
  for (const TSWfTag& tag : movie.Tags())
    if (tag.TagCode == JPEG2) {
      tags.push_back(BitmapTagAt(movie, static_cast<size_t>(tag.Index)));
      EXPECT_NE(dynamic_cast<TSWFTagDefineBitsJPEG2*>(tags.back().get()), nullptr) << tag.Where();
    }
  return tags;
}

TEST(DefineBitsJPEG2, EveryPictureOfAMovieWrittenByFFmpegDraws)
{
  TSWFParser movie = LoadedMovie(TestData("ffmpeg-mjpeg.swf"));
  const auto tags = JPEGTagsOf(movie);
  // The ffmpeg movie holds exactly three DefineBitsJPEG2 tags, and each draws at 64 x 48.
  ASSERT_EQ(tags.size(), 3u);
  for (const auto& tag : tags) {
    TBitmap bitmap;
    tag->DrawToBitmap(bitmap);
    EXPECT_EQ(bitmap.Width(), 64) << tag->Tag().Where();
    EXPECT_EQ(bitmap.Height(), 48) << tag->Tag().Where();
  }
}

TEST(DefineBitsJPEG2, ReplacedPicturesSurviveSaveAndLoad)
{
  TSWFParser movie = LoadedMovie(TestData("ffmpeg-mjpeg.swf"));
  std::vector<TBitmap> pictures;
  std::vector<uint16_t> ids;
  for (const auto& tag : JPEGTagsOf(movie)) {
    ids.push_back(ParseJPEGFamilyBody(tag->Tag()).CharacterID);
    // Each tag gets a gradient with its own third argument (0, 60, 120), so that pictures swapped
    // between tags would not pass the distance check.
    pictures.push_back(Gradient(40, 30, static_cast<uint8_t>(60 * pictures.size())));
    tag->ReplaceFromBitmap(pictures.back());
  }
  const Bytes saved = Saved(movie);

  TSWFParser reloaded;
  reloaded.LoadFromBytes(saved);
  ASSERT_EQ(reloaded.Tags().size(), movie.Tags().size());
  // Every tag, not only the replaced ones, must come back byte for byte after saving and
  // reloading.
  for (size_t i = 0; i < movie.Tags().size(); ++i)
    EXPECT_EQ(BodyOf(reloaded.Tags()[i]), BodyOf(movie.Tags()[i])) << i;
  const auto tags = JPEGTagsOf(reloaded);
  ASSERT_EQ(tags.size(), pictures.size());
  for (size_t i = 0; i < tags.size(); ++i) {
    TBitmap drawn;
    tags[i]->DrawToBitmap(drawn);
    ASSERT_EQ(drawn.Width(), 40);
    ASSERT_EQ(drawn.Height(), 30);
    EXPECT_LE(PictureDistance(drawn, pictures[i]), 8) << tags[i]->Tag().Where();
    EXPECT_EQ(ParseJPEGFamilyBody(tags[i]->Tag()).CharacterID, ids[i]) << tags[i]->Tag().Where();
  }
}

} // namespace
