/*
 * Tests TTagText, which turns a tag's description and body into indexed lines. The description
 * comes first, split at CR LF, CR or LF. Then comes one hex dump line per 16 body bytes: a
 * 16-character column of characters, a space, and upper-case pairs each followed by a space. Lines
 * can be fetched whole or as a window of columns, and the text can hold a shared owner of the body
 * it shows. OemGlyph maps bytes to code page 437 glyphs, and OemToUtf8 and Utf8Text give UTF-8.
 */
#include "text/TagText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

namespace {

// Collects every line by index, from 0 to LineCount() - 1.
std::vector<std::string> AllLines(const TTagText& text)
{
  std::vector<std::string> lines;
  for (int64_t i = 0; i < text.LineCount(); ++i)
    lines.push_back(text.Line(i));
  return lines;
}

TEST(HexDump, LinesHaveACharacterColumnOf16ThenUpperCasePairs)
{
  const struct {
    const char* name;
    Bytes body;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty body", {}, {}},
      {"3 bytes", Hex("41 42 00"), {"AB.              41 42 00 "}},
      {"16 bytes",
       Hex("30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F"),
       {"0123456789:;<=>? 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F "}},
      {"17 bytes",
       Hex("AB 05 2E 20 1F 7E 00 00 00 00 00 00 00 00 00 00 FF"),
       {"\xAB..\x20.~.......... AB 05 2E 20 1F 7E 00 00 00 00 00 00 00 00 00 00 ",
        "\xFF                FF "}},
  };
  // In the character column, bytes below 0x20 become '.' and the rest stand for themselves, padded
  // to 16. So 3 bytes make 3 + 13 blanks, a separator and 9 hex characters, 26 in all; a 17th byte
  // starts a second line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TTagText text("", c.body);
    EXPECT_EQ(AllLines(text), c.lines);
    for (int64_t i = 0; i < text.LineCount(); ++i)
      EXPECT_EQ(text.LineLength(i), text.Line(i).size());
  }
}

TEST(HexDump, EveryByteValue)
{
  Bytes body(256);
  std::iota(body.begin(), body.end(), 0);
  const TTagText text("", body);
  // 256 bytes fill exactly 16 lines, each of the full 16 + 1 + 16 × 3 = 65 characters.
  ASSERT_EQ(text.LineCount(), 16);
  for (int64_t i = 0; i < 16; ++i)
    EXPECT_EQ(text.Line(i).size(), TTagText::FullDumpLineLength) << "line " << i;

  EXPECT_EQ(text.Line(0), "................ 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ");
  EXPECT_EQ(text.Line(1), "................ 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F ");
  EXPECT_EQ(text.Line(2), " !\"#$%&'()*+,-./ 20 21 22 23 24 25 26 27 28 29 2A 2B 2C 2D 2E 2F ");
  EXPECT_EQ(text.Line(7), "pqrstuvwxyz{|}~\x7F 70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F ");
  // 0x80 and above stand for themselves; the page draws them through
  // code page 437.
  for (int64_t i = 8; i < 16; ++i) {
    const std::string line = text.Line(i);
    for (int j = 0; j < 16; ++j)
      EXPECT_EQ(static_cast<uint8_t>(line[static_cast<size_t>(j)]), i * 16 + j);
  }
  EXPECT_EQ(text.Line(15).substr(16), " F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF ");
}

TEST(TagText, DescriptionLinesComeFirstSplitAtEveryKindOfLineEnd)
{
  const struct {
    const char* description;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"PlaceObject2\r\nHasMove\r\n", {"PlaceObject2", "HasMove"}},
      {"a\rb\nc", {"a", "b", "c"}},
      {"a\n\r\nb", {"a", "", "b"}},   // LF, then CR LF: one empty line
      {"a\r\r\n", {"a", ""}},         // CR, then CR LF
      {"\r\n", {""}},
      {"no break", {"no break"}},
  };
  // CR LF counts as one break and a lone CR or LF as one each, while a break at the very end adds
  // no empty line: "a\r\r\n" is "a", then an empty line closed by CR LF.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.description)));
    EXPECT_EQ(AllLines(TTagText(c.description, {})), c.lines);
  }

  // The dump follows at once, without an empty line.
  const Bytes body = Hex("06 01 00");
  const TTagText text("PlaceObject2\r\nHasMove\r\n", body);
  EXPECT_EQ(AllLines(text), (std::vector<std::string>{"PlaceObject2", "HasMove",
                                                      "...              06 01 00 "}));
  EXPECT_EQ(text.DescriptionLineCount(), 2);
  // The longest line is the dump line, 3 + 13 + 1 + 9 = 26 characters.
  EXPECT_EQ(text.MaxLineLength(), 26u);
}

TEST(TagText, GivesPartsOfLinesForWhatIsInSight)
{
  const std::string longLine(100'000, 'x');
  const Bytes body = Hex("41 42 43");
  const TTagText text(longLine + "\r\nshort", body);
  EXPECT_EQ(text.MaxLineLength(), 100'000u);
  // Line(index, start, count) gives at most count characters from start: 100000 - 99998 leaves 2,
  // and a start past the end gives an empty string.
  EXPECT_EQ(text.Line(0, 99'998, 10), "xx");
  EXPECT_EQ(text.Line(0, 200'000, 10), "");
  EXPECT_EQ(text.Line(1, 2, 2), "or");
  // The dump line is ABC, 13 blanks, then the separator at column 16, so columns 14 to 18 are
  // three blanks and 41.
  EXPECT_EQ(text.Line(2, 14, 5), "   41");
  EXPECT_EQ(text.Line(2, 30, 5), "");
  EXPECT_EQ(text.Line(3), "");  // beyond the last line
}

// The text and its copies hold the block that its owner gave up.
TEST(TagText, KeepsTheBlockItShowsWhenItsOwnerLetsGo)
{
  auto block = std::make_shared<const Bytes>(Hex("41 42 43 44"));
  const std::weak_ptr<const Bytes> watch = block;
  // The text gets the bytes and a shared pointer to their block. After the block is released, the
  // text copied and the original released, the copy is the only owner and still views the same
  // bytes.
  auto text = std::make_unique<TTagText>("", *block, block);
  block.reset();
  const TTagText copy = *text;
  text.reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(copy.Body().data(), watch.lock()->data());
  EXPECT_EQ(copy.Line(0), "ABCD             41 42 43 44 ");
}

TEST(OemGlyph, IsCodePage437WithVisibleControlCodes)
{
  const struct {
    uint8_t byte;
    char16_t glyph;
  } cases[] = {
      {0x01, u'\u263A'}, {0x1F, u'\u25BC'}, {0x20, u' '},      {0x41, u'A'},
      {0x7E, u'~'},      {0x7F, u'\u2302'}, {0x80, u'\u00C7'}, {0x9E, u'\u20A7'},
      {0xB0, u'\u2591'}, {0xC5, u'\u253C'}, {0xDB, u'\u2588'}, {0xE1, u'\u00DF'},
      {0xEA, u'\u03A9'}, {0xFE, u'\u25A0'}, {0xFF, u'\u00A0'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OemGlyph(c.byte), c.glyph) << std::hex << int(c.byte);

  // One glyph per byte, none a control character; the printable ASCII range
  // stands for itself.
  std::vector<char16_t> glyphs;
  // Byte 0 is left out. Every other byte must map to a glyph at or above 0x20 and outside 0x7F to
  // 0x9F, with 0x20 to 0x7E unchanged; the sort and adjacent_find show that no two bytes share a
  // glyph.
  for (int byte = 1; byte < 256; ++byte) {
    const char16_t glyph = OemGlyph(static_cast<uint8_t>(byte));
    EXPECT_TRUE(glyph >= 0x20 && (glyph < 0x7F || glyph >= 0xA0)) << std::hex << byte;
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(glyph, byte);
    }
    glyphs.push_back(glyph);
  }
  std::sort(glyphs.begin(), glyphs.end());
  EXPECT_EQ(std::adjacent_find(glyphs.begin(), glyphs.end()), glyphs.end());
}

// One, two and three bytes of UTF-8 per glyph; every line ends in '\n'.
TEST(OemToUtf8, EncodesEachGlyphAsUtf8)
{
  // A takes one byte of UTF-8, U+00C7 two, and U+263A and U+2591 three each.
  EXPECT_EQ(OemToUtf8("A\x01\x80\xB0"), "A\u263A\u00C7\u2591");
  EXPECT_EQ(OemToUtf8(""), "");
  const Bytes body = Hex("41 DB");
  const TTagText text("one\r\ntwo", body);
  // The description's CR LF becomes a plain LF and the last line gets one too; the dump line is A,
  // U+2588, 14 blanks of padding to 16 columns, then the separator and the pairs.
  EXPECT_EQ(text.Utf8Text(), "one\ntwo\nA\u2588               41 DB \n");
}

} // namespace
