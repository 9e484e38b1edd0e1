#include "movie/SWFDisplayList.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "TestSupport.h"
#include "text/TagDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A PlaceObject2 record at index 3 with the given body, decoded.
TSWFTagPlaceObject2 Decoded(const Bytes& body)
{
  return DecodePlaceObject2(TSWfTag(3, TSWFTagPlaceObject2::Code, body));
}

// The same described.
std::string Described(const Bytes& body)
{
  return GetDescription(TSWfTag(3, TSWFTagPlaceObject2::Code, body));
}

// Every optional field but the clip depth, then clip actions that are not
// decoded: move, character 5 at depth 2, the matrix (2, 0.5, 10, -2), an
// add-only colour transform that leaves bits pending, ratio 3, name "n".
const char* const FullBody =
    "BF 02 00 05 00 CD 00 00 08 00 02 C6 47 D8 9A 07 C1 FC 03 00 6E 00 AA BB";
const size_t FullBodyDecoded = 22;  // bytes up to and with the name's NUL

const char* const FullDescription =
    "PlaceObject2\r\n"
    "HasCharacter - Character ID=5\r\n"
    "HasMatrix - \r\n"
    "[  ScaleX     =     2.00  RotateSkew0=     0.00 ]\r\n"
    "[  RotateSkew1=     0.00  ScaleY     =     0.50 ]\r\n"
    "[  TranslateX=     10.00  TranslateY =    -2.00 ]\r\n"
    "\r\n"
    "HasColorTransform - \r\n"
    "RedAddTerm:   -32  GreenAddTerm: 31  BlueAddTerm:  1  AlphaAddTerm: -1\r\n"
    "\r\n"
    "HasClipActions\r\n"
    "HasHasName: n\r\n"
    "HasRatio: 3\r\n"
    "HasMove\r\n";

struct DescriptionCase {
  const char* name;
  const char* body;
  std::string description;
  friend void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.body; }
};

class Descriptions : public testing::TestWithParam<DescriptionCase> {};

TEST_P(Descriptions, ListPresentFieldsInTheirOwnOrder)
{
  EXPECT_EQ(Described(Hex(GetParam().body)), GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(PlaceObject2, Descriptions, testing::Values(
    DescriptionCase{"no fields", "00 01 00", "PlaceObject2\r\n"},
    // Neither the clip depth nor the clip actions are read.
    DescriptionCase{"clip depth", "40 01 00 05 00", "PlaceObject2\r\n"},
    DescriptionCase{"clip actions", "80 01 00", "PlaceObject2\r\nHasClipActions\r\n"},
    DescriptionCase{"character and name", "22 01 00 07 00 62 6F 78 00",
                    "PlaceObject2\r\nHasCharacter - Character ID=7\r\nHasHasName: box\r\n"},
    // Numbers are unsigned; an empty name still gets its line.
    DescriptionCase{"highest character and empty name", "22 01 00 FF FF 00",
                    "PlaceObject2\r\nHasCharacter - Character ID=65535\r\nHasHasName: \r\n"},
    DescriptionCase{"name, highest ratio and move", "31 01 00 FF FF 61 00",
                    "PlaceObject2\r\nHasHasName: a\r\nHasRatio: 65535\r\nHasMove\r\n"},
    // A transform without terms has no text: only the blank line follows.
    DescriptionCase{"transform without terms", "08 01 00 00", "PlaceObject2\r\nHasColorTransform - \r\n\r\n"},
    DescriptionCase{"every field", FullBody, FullDescription}),
    NamedBy(&DescriptionCase::name));

TEST(PlaceObject2, DecodesEveryFieldInBodyOrder)
{
  const TSWFTagPlaceObject2 tag = Decoded(Hex(FullBody));
  EXPECT_EQ(tag.Flags, 0xBF);
  EXPECT_EQ(tag.Depth, 2);
  EXPECT_EQ(tag.CharacterId, 5);
  ASSERT_TRUE(tag.Matrix);
  EXPECT_EQ(*tag.Matrix, (TSWFMatrix{2.0, 0.5, 0, 0, 10.0, -2.0}));
  ASSERT_TRUE(tag.ColorTransform);
  EXPECT_EQ(tag.ColorTransform->AlphaAddTerm, -1);  // read with alpha
  EXPECT_EQ(tag.Ratio, 3);
  EXPECT_EQ(tag.Name, "n");
  EXPECT_TRUE(tag.HasFlag(0x81));
  EXPECT_FALSE(tag.HasFlag(0x40));
}

// A description is the same every time, and a body without the optional
// fields leaves them at a new value's.
TEST(PlaceObject2, EveryDecodeStartsAfresh)
{
  EXPECT_EQ(Described(Hex(FullBody)), FullDescription);
  EXPECT_EQ(Described(Hex(FullBody)), FullDescription);

  EXPECT_EQ(Described(Hex("00 07 00")), "PlaceObject2\r\n");
  const TSWFTagPlaceObject2 tag = Decoded(Hex("00 07 00"));
  EXPECT_EQ(tag.Depth, 7);
  EXPECT_FALSE(tag.Matrix);
  EXPECT_FALSE(tag.ColorTransform);
  EXPECT_EQ(tag.CharacterId, 0);
  EXPECT_EQ(tag.Ratio, 0);
  EXPECT_EQ(tag.Name, "");
}

// A body that ends before its flags say it should fails with an error naming
// the tag, wherever it is cut, and never reads past its end.
TEST(PlaceObject2, CutBodiesFailNamingTheTag)
{
  const Bytes full = Hex(FullBody);
  for (size_t size = 0; size < FullBodyDecoded; ++size) {
    const Bytes cut(full.begin(), full.begin() + static_cast<ptrdiff_t>(size));
    try {
      Described(cut);
      ADD_FAILURE() << "a body of " << size << " bytes was described";
    } catch (const ESWFReadError& error) {
      EXPECT_NE(std::string(error.what()).find("tag 3 (tagPlaceObject2): "), std::string::npos)
          << error.what();
    }
  }
  const Bytes decoded(full.begin(), full.begin() + FullBodyDecoded);
  EXPECT_EQ(Described(decoded), FullDescription);
}

TEST(PlaceObject2, NameWithoutNulIsReported)
{
  try {
    Decoded(Hex("20 01 00 61 62"));
    FAIL() << "the name was read";
  } catch (const ESWFReadError& error) {
    EXPECT_EQ(std::string(error.what()),
              "tag 3 (tagPlaceObject2): the string at offset 3 has no terminating NUL before "
              "the data end at 5");
  }
}

// ffmpeg places its video stream once with character, matrix, ratio and name,
// then moves it on each later frame with only a new ratio.
TEST(PlaceObject2, RealMovieIsDescribed)
{
  const std::string identity =
      "[  ScaleX     =     1.00  RotateSkew0=     0.00 ]\r\n"
      "[  RotateSkew1=     0.00  ScaleY     =     1.00 ]\r\n"
      "[  TranslateX=      0.00  TranslateY =     0.00 ]\r\n";
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {1, "PlaceObject2\r\nHasCharacter - Character ID=0\r\nHasMatrix - \r\n" + identity +
              "\r\nHasHasName: video\r\nHasRatio: 0\r\n"},
      {4, "PlaceObject2\r\nHasRatio: 1\r\nHasMove\r\n"},
      {7, "PlaceObject2\r\nHasRatio: 2\r\nHasMove\r\n"},
  };

  TSWFParser movie = LoadedMovie(TestData("ffmpeg-flv.swf"));
  std::vector<std::pair<int32_t, std::string>> described;
  for (const TSWfTag& tag : movie.Tags()) {
    if (tag.TagCode != TSWFTagPlaceObject2::Code)
      continue;
    EXPECT_NO_THROW(DecodePlaceObject2(tag)) << tag.Where();
    described.emplace_back(tag.Index, GetDescription(tag));
  }
  EXPECT_EQ(described, expected);
}

} // namespace
