// The one table of tag codes: the window's names, the published ones, which
// tags define characters, and the codes the program names.
#include "CaseNames.h"
#include "movie/SWFTagCodes.h"

#include <gtest/gtest.h>

namespace {

struct TCodeCase {
  uint16_t Code;
  const char* Published;  // empty: the format gives none
  bool DefinesCharacter;
  friend void PrintTo(const TCodeCase& c, std::ostream* os) { *os << c.Code; }
};

class TagCodeTest : public testing::TestWithParam<TCodeCase> {};

TEST_P(TagCodeTest, PublishedNameAndCharacterDefinition)
{
  EXPECT_EQ(PublishedTagName(GetParam().Code), GetParam().Published);
  EXPECT_EQ(DefinesCharacter(GetParam().Code), GetParam().DefinesCharacter);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TagCodeTest,
    testing::Values(TCodeCase{0, "End", false}, TCodeCase{2, "DefineShape", true},
                    TCodeCase{6, "DefineBits", true}, TCodeCase{13, "DefineFontInfo", false},
                    TCodeCase{23, "DefineButtonCxform", false}, TCodeCase{39, "DefineSprite", true},
                    TCodeCase{41, "ProductInfo", false}, TCodeCase{60, "DefineVideoStream", true},
                    TCodeCase{63, "DebugID", false}, TCodeCase{69, "FileAttributes", false},
                    TCodeCase{76, "SymbolClass", false}, TCodeCase{78, "DefineScalingGrid", false},
                    TCodeCase{82, "DoABC", false}, TCodeCase{84, "DefineMorphShape2", true},
                    TCodeCase{87, "DefineBinaryData", true}, TCodeCase{90, "DefineBitsJPEG4", true},
                    TCodeCase{91, "DefineFont4", true}, TCodeCase{93, "EnableTelemetry", false},
                    TCodeCase{94, "PlaceObject4", false},
                    // Codes the format does not define, among them two that the window names.
                    TCodeCase{3, "", false}, TCodeCase{16, "", false}, TCodeCase{40, "", false},
                    TCodeCase{72, "", false}, TCodeCase{95, "", false}, TCodeCase{1023, "", false}),
    NamedBy([](const TCodeCase& c) { return "Code" + std::to_string(c.Code); }));

// Where the window names a code, the format's name is the same without the
// "tag" in front; only FreeCharacter and NameCharacter are the window's alone.
TEST(TagNames, WindowNamesAgreeWithThePublishedOnes)
{
  for (uint16_t code = 0; code < 1024; ++code) {
    const std::string_view window = GetTagName(code);
    if (window == "unknown tag (?)" || code == 3 || code == 40)
      continue;
    EXPECT_EQ("tag" + std::string(PublishedTagName(code)), window) << code;
  }
  EXPECT_EQ(GetTagName(69), "unknown tag (?)");
  EXPECT_EQ(GetTagName(3), "tagFreeCharacter");
}

TEST(TagNames, WindowNames)
{
  const std::pair<uint16_t, const char*> names[] = {
      {0, "tagEnd"},           {1, "tagShowFrame"},          {6, "tagDefineBits"},
      {8, "tagJPEGTables"},    {20, "tagDefineBitsLossless"}, {21, "tagDefineBitsJPEG2"},
      {26, "tagPlaceObject2"}, {35, "tagDefineBitsJPEG3"},    {36, "tagDefineBitsLossless2"},
      {39, "tagDefineSprite"}, {43, "tagFrameLabel"},         {48, "tagDefineFont2"},
      {16, "unknown tag (?)"}, {25, "unknown tag (?)"},       {47, "unknown tag (?)"},
      {49, "unknown tag (?)"}, {1023, "unknown tag (?)"},     {65535, "unknown tag (?)"}};
  for (const auto& [code, name] : names)
    EXPECT_EQ(GetTagName(code), name) << code;
}

// The codes the program names are looked up by name in the table; each must
// come out as the number the format gives it.
TEST(TagNames, NamedCodesAreTheFormatsNumbers)
{
  const std::pair<uint16_t, uint16_t> codes[] = {
      {TagCode::End, 0},
      {TagCode::FreeCharacter, 3},
      {TagCode::DefineBits, 6},
      {TagCode::JPEGTables, 8},
      {TagCode::DefineBitsLossless, 20},
      {TagCode::DefineBitsJPEG2, 21},
      {TagCode::PlaceObject2, 26},
      {TagCode::DefineBitsJPEG3, 35},
      {TagCode::DefineBitsLossless2, 36},
      {TagCode::DefineSprite, 39},
      {TagCode::ImportAssets, 57},
      {TagCode::ImportAssets2, 71},
      {TagCode::DefineBitsJPEG4, 90},
      {TagCode::DefineShape, 2},
      {TagCode::DefineShape2, 22},
      {TagCode::DefineShape3, 32},
      {TagCode::DefineShape4, 83},
      {TagCode::DefineMorphShape, 46},
      {TagCode::DefineMorphShape2, 84},
      {TagCode::ExportAssets, 56},
      {TagCode::SymbolClass, 76}};
  for (const auto& [named, number] : codes)
    EXPECT_EQ(named, number);
  EXPECT_EQ(FindTagCode(25), nullptr);
  ASSERT_NE(FindTagCode(90), nullptr);
  EXPECT_EQ(FindTagCode(90)->PublishedName, "DefineBitsJPEG4");
}

} // namespace
