#include "base/SWFErrors.h"
#include "movie/SWFParser.h"
#include "CaseNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A record as read (code, length fields, body size) and what it writes.
struct HeaderCase {
  const char* name;
  uint16_t tagCode;
  uint16_t shortLength;
  uint32_t longLength;
  int32_t bodyLength;
  int64_t recordSize;
  const char* header;
  friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.header; }
};

class HeaderForms : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderForms, KeepTheFormTheyWereReadIn)
{
  const HeaderCase& c = GetParam();
  TSWfTag tag;
  tag.TagCode = c.tagCode;
  const Bytes body(static_cast<size_t>(c.bodyLength), 0xAA);
  tag.CopyData(c.shortLength, c.longLength, body);
  EXPECT_EQ(tag.BodyLength(), c.bodyLength);
  EXPECT_EQ(tag.RecordSize(), c.recordSize);

  TMemoryStream out;
  tag.SaveToStream(out);
  Bytes expected = Hex(c.header);
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(out.Bytes(), expected);
  EXPECT_EQ(static_cast<int64_t>(out.Size()), tag.RecordSize());
}

INSTANTIATE_TEST_SUITE_P(Tag, HeaderForms, testing::Values(
    HeaderCase{"short form", 26, 5, 0, 5, 7, "85 06"},
    HeaderCase{"long form", 20, 63, 1000, 1000, 1006, "3F 05 E8 03 00 00"},
    HeaderCase{"long form kept for a short body", 20, 63, 10, 10, 16, "3F 05 0A 00 00 00"},
    HeaderCase{"empty body", 0, 0, 0, 0, 2, "00 00"},
    HeaderCase{"highest code longest short body", 1023, 62, 0, 62, 64, "FE FF"}),
    NamedBy(&HeaderCase::name));

TEST(Tag, CopyDataTakesOnlyTheBodyAndRefusesAShortSource)
{
  const Bytes source = Hex("01 02 03 04 05");
  TSWfTag tag;
  tag.CopyData(3, 0, source);
  EXPECT_EQ(Bytes(tag.Data().begin(), tag.Data().end()), Hex("01 02 03"));
  EXPECT_THROW(tag.CopyData(6, 0, source), ESWFReadError);
  EXPECT_THROW(tag.CopyData(63, 0x80000000u, source), ESWFError);
  EXPECT_EQ(tag.BodyLength(), 3);  // a refused copy changes nothing
}

// Bodies installed later choose the header form by their size.
TEST(Tag, SetBodyChoosesTheFormAtTheBorder)
{
  const struct {
    size_t size;
    uint16_t shortLength;
    uint32_t longLength;
  } cases[] = {{0, 0, 7}, {62, 62, 7}, {63, 63, 63}, {64, 63, 64}};
  for (const auto& c : cases) {
    TSWfTag tag;
    tag.CopyData(63, 7, Bytes(7));
    tag.SetBody(Bytes(c.size, 1));
    EXPECT_EQ(tag.ShortLength(), c.shortLength) << c.size;
    EXPECT_EQ(tag.LongLength(), c.longLength) << c.size;
    EXPECT_EQ(tag.BodyLength(), static_cast<int32_t>(c.size));
    EXPECT_EQ(tag.Data().size(), c.size);
  }
}

TEST(Tag, Names)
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

TEST(Tag, BaseDescribesNothingAndBodyReaderNamesTheTag)
{
  TSWfTag tag;
  tag.TagCode = 12;
  tag.Index = 4;
  tag.CopyData(1, 0, Hex("00"));
  tag.Parse();
  EXPECT_EQ(tag.GetDescription(), "");
  TSWFStreamReader reader = tag.BodyReader();
  try {
    reader.ReadWord();
    FAIL();
  } catch (const ESWFReadError& error) {
    EXPECT_STREQ(error.what(), "tag 4 (tagDoAction): cannot read 2 bytes at offset 0: "
                               "the data end at 1");
  }
}

} // namespace
