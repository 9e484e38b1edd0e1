/*
 * Tests the text view of a tag. SplitLines breaks a description into lines, and DumpGlyph maps
 * each byte to one visible character. HexDumpLine renders up to 16 bytes as a character column
 * followed by a hex column. TTagTextLayout places the description lines first and then one dump
 * line for each 16 body bytes. Empty or overlong dump input, and lines or offsets out of range,
 * must throw ESWFError.
 */
#include "HexDump.h"

#include "SWFErrors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Characters as a reader sees them: UTF-8 continuation bytes are not counted.
size_t CodePoints(std::string_view text)
{
  // A byte is counted unless its top two bits are 10, so a two-byte character such as ½ counts
  // once.
  size_t count = 0;
  for (unsigned char c : text)
    count += (c & 0xC0) != 0x80;
  return count;
}

struct TSplitCase {
  std::string_view Text;
  std::vector<std::string> Lines;
};

class SplitLinesTest : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitLinesTest, EndsLinesAtCRLFLoneCRAndLoneLF)
{
  EXPECT_EQ(SplitLines(GetParam().Text), GetParam().Lines);
}

// A final line ending adds no empty line, so "a\r\nb\r\n" gives two lines. In "a\r\r\nb" a lone CR
// is followed by a CRLF, which leaves an empty line between a and b.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitLinesTest,
    testing::Values(TSplitCase{"", {}}, TSplitCase{"one", {"one"}},
                    TSplitCase{"a\r\nb\r\n", {"a", "b"}}, TSplitCase{"a\rb\nc", {"a", "b", "c"}},
                    TSplitCase{"a\n\nb", {"a", "", "b"}}, TSplitCase{"a\r\r\nb", {"a", "", "b"}},
                    TSplitCase{"a\n\r", {"a", ""}}, TSplitCase{"\r\n", {""}}));

TEST(DumpGlyphTest, ControlBytesAreFullStopsAndHighBytesCodePage437)
{
  const std::pair<uint8_t, std::string_view> cases[] = {
      {0x00, "."}, {0x1F, "."}, {0x20, " "}, {0x2E, "."}, {0x41, "A"}, {0x7E, "~"},
      {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0xAB, "½"}, {0xB0, "░"}, {0xC5, "┼"},
      {0xDB, "█"}, {0xE1, "ß"}, {0xFE, "■"}, {0xFF, "\u00A0"}};
  for (const auto& [byte, glyph] : cases)
    EXPECT_EQ(DumpGlyph(byte), glyph) << "byte " << int(byte);
}

TEST(DumpGlyphTest, EveryPrintableByteHasAGlyphOfItsOwn)
{
  std::set<std::string_view> seen;
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    const std::string_view glyph = DumpGlyph(static_cast<uint8_t>(byte));
    EXPECT_EQ(CodePoints(glyph), 1u) << "byte " << byte;
    // A failed insert means two bytes would look alike in the dump.
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << byte << " repeats " << glyph;
  }
}

TEST(HexDumpLineTest, ShortLinePadsOnlyTheCharacterColumn)
{
  // The character column is padded to 16 cells, then one separating space, and each hex byte
  // carries its own trailing space.
  EXPECT_EQ(HexDumpLine(Hex("41 42 00")), "AB.              41 42 00 ");
  EXPECT_EQ(HexDumpLine(Hex("AB 05")), "½.               AB 05 ");
}

TEST(HexDumpLineTest, FullLineHas65Characters)
{
  const Bytes bytes = Hex("00 20 7F 80 FF 41 61 2E 09 0A 0D 7E C9 CD BB 30");
  const std::string line = HexDumpLine(bytes);
  EXPECT_EQ(line, ". ⌂Ç\u00A0Aa....~╔═╗0 00 20 7F 80 FF 41 61 2E 09 0A 0D 7E C9 CD BB 30 ");
  // 16 glyphs, 1 separator and 16 × 3 hex cells give 65.
  EXPECT_EQ(CodePoints(line), 65u);
}

TEST(HexDumpLineTest, RefusesEmptyAndOverlongLines)
{
  EXPECT_THROW(HexDumpLine({}), ESWFError);
  EXPECT_THROW(HexDumpLine(Bytes(17)), ESWFError);
}

TEST(TagTextLayoutTest, DescriptionLinesThenDumpLines)
{
  Bytes body(17);
  for (size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<uint8_t>(0x30 + i);
  const TTagTextLayout layout("Depth: 1\r\nCharacter: 2\r\n", body);

  ASSERT_EQ(layout.LineCount(), 4u);
  EXPECT_EQ(layout.DescriptionLineCount(), 2u);
  EXPECT_EQ(layout.Line(0), "Depth: 1");
  EXPECT_EQ(layout.Line(1), "Character: 2");
  EXPECT_EQ(layout.Line(2), "0123456789:;<=>? 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F ");
  EXPECT_EQ(layout.Line(3), "@                40 ");
  EXPECT_EQ(layout.LineOfOffset(15), 2u);
  EXPECT_EQ(layout.LineOfOffset(16), 3u);
  EXPECT_THROW(layout.Line(4), ESWFError);
  EXPECT_THROW(layout.LineOfOffset(17), ESWFError);
}

TEST(TagTextLayoutTest, EmptyBodyGivesNoDumpLine)
{
  EXPECT_EQ(TTagTextLayout("", {}).LineCount(), 0u);
  const Bytes sixteen(16, 0x41);
  const TTagTextLayout layout("", sixteen);
  ASSERT_EQ(layout.LineCount(), 1u);
  // All bytes are ASCII 'A', so the byte size equals the 65 characters.
  EXPECT_EQ(layout.Line(0).size(), 65u);
}

} // namespace
