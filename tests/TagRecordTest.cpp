/*
 * Tests TSWfTag records, which view a body and write a header in one of two forms. The short form
 * is one little-endian word with the code in the top ten bits and a length below 63 in the low
 * six. The long form sets those six bits to 63 and adds a four-byte little-endian length. The
 * parameterised cases check the kept form, the record size, the written bytes and the split of the
 * word back into its parts. Other tests cover the body view, the form TSWFParser::SetBody picks
 * for a new body, BodyReader errors and LeadingCharacterId.
 */
#include "base/SWFErrors.h"
#include "movie/SWFParser.h"
#include "CaseNames.h"
#include "TestSupport.h"
#include "text/TagDescription.h"

#include <gtest/gtest.h>

namespace {

// A record (code, header form asked for, body size) and what it writes.
struct HeaderCase {
  const char* name;
  uint16_t tagCode;
  THeaderForm form;
  THeaderForm written;
  int32_t bodyLength;
  int64_t recordSize;
  const char* header;
  friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.header; }
};

class HeaderForms : public testing::TestWithParam<HeaderCase> {};

constexpr THeaderForm Short = THeaderForm::Short;
constexpr THeaderForm Long = THeaderForm::Long;

TEST_P(HeaderForms, KeepTheFormTheyWereReadIn)
{
  const HeaderCase& c = GetParam();
  // Filler bytes; only the body's length shapes the header.
  const Bytes body(static_cast<size_t>(c.bodyLength), 0xAA);
  const TSWfTag tag(0, c.tagCode, body, c.form);
  EXPECT_EQ(tag.Form(), c.written);
  EXPECT_EQ(tag.BodyLength(), c.bodyLength);
  EXPECT_EQ(tag.RecordSize(), c.recordSize);

  TMemoryStream out;
  tag.SaveToStream(out);
  Bytes expected = Hex(c.header);
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(out.Bytes(), expected);
  EXPECT_EQ(static_cast<int64_t>(out.Size()), tag.RecordSize());

  // The header word comes apart into the code and the form again.
  const TRecordWord word = SplitRecordWord(static_cast<uint16_t>(expected[0] | expected[1] << 8));
  EXPECT_EQ(word.Code, c.tagCode);
  EXPECT_EQ(word.Form(), c.written);
}

// Short header is code << 6 | length: 26 << 6 | 5 = 0x0685, written 85 06, record 2 + 5 = 7 bytes;
// the long header takes 2 + 4 bytes, so 1000 bytes make 1006; 1023 << 6 | 62 = 0xFFFE.
INSTANTIATE_TEST_SUITE_P(Tag, HeaderForms, testing::Values(
    HeaderCase{"short form", 26, Short, Short, 5, 7, "85 06"},
    HeaderCase{"long form", 20, Long, Long, 1000, 1006, "3F 05 E8 03 00 00"},
    HeaderCase{"long form kept for a short body", 20, Long, Long, 10, 16, "3F 05 0A 00 00 00"},
    HeaderCase{"empty body", 0, Short, Short, 0, 2, "00 00"},
    HeaderCase{"highest code longest short body", 1023, Short, Short, 62, 64, "FE FF"},
    // The short form cannot hold 63 bytes: such a body takes the long one.
    HeaderCase{"short form asked for 63 bytes", 9, Short, Long, 63, 69, "7F 02 3F 00 00 00"}),
    NamedBy(&HeaderCase::name));

// A record views the bytes it is given, exactly those.
TEST(Tag, ViewsItsBodyWithoutACopy)
{
  const Bytes source = Hex("01 02 03 04 05");
  // A 3-byte view of the 5-byte source; the same data pointer shows the record keeps no copy of
  // it.
  const TSWfTag tag(0, 12, std::span(source).first(3));
  EXPECT_EQ(tag.Data().data(), source.data());
  EXPECT_EQ(Bytes(tag.Data().begin(), tag.Data().end()), Hex("01 02 03"));
  EXPECT_EQ(tag.Form(), THeaderForm::Short);
}

// New bodies choose the header form by their size, whatever the form of the
// body they replace.
TEST(Tag, NewBodiesChooseTheFormAtTheBorder)
{
  const struct {
    size_t size;
    THeaderForm form;
    const char* header;
  } cases[] = {{0, THeaderForm::Short, "40 05"},
               {62, THeaderForm::Short, "7E 05"},
               {63, THeaderForm::Long, "7F 05 3F 00 00 00"},
               {64, THeaderForm::Long, "7F 05 40 00 00 00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormFor(c.size), c.form) << c.size;
    TSWFParser movie;
    // The record starts in the long form, a 7-byte body written with longForm, so each case shows
    // the new form follows the new size alone: 21 << 6 | 62 is 0x057E, written 7E 05.
    movie.LoadFromBytes(Movie(Record(21, Bytes(7), true)));
    ASSERT_EQ(movie.Tags()[0].Form(), THeaderForm::Long);
    movie.SetBody(0, Bytes(c.size, 1));
    const TSWfTag& tag = movie.Tags()[0];
    EXPECT_EQ(tag.Form(), c.form) << c.size;
    EXPECT_EQ(tag.BodyLength(), static_cast<int32_t>(c.size));
    EXPECT_EQ(tag.Data().size(), c.size);
    EXPECT_EQ(tag.TagCode, 21);
    EXPECT_EQ(Saved(movie), Movie(Hex(c.header) + Bytes(c.size, 1))) << c.size;
  }
}

TEST(Tag, PlainTagsDescribeNothingAndBodyReaderNamesTheTag)
{
  const Bytes body = Hex("00");
  // Index 4, code 12: the error text names the index and the window's name for the code, and
  // reading a two-byte word from a one-byte body must throw.
  const TSWfTag tag(4, 12, body);
  EXPECT_EQ(GetDescription(tag), "");
  TSWFStreamReader reader = tag.BodyReader();
  try {
    reader.ReadWord();
    FAIL();
  } catch (const ESWFReadError& error) {
    EXPECT_STREQ(error.what(), "tag 4 (tagDoAction): cannot read 2 bytes at offset 0: "
                               "the data end at 1");
    EXPECT_EQ(error.TagIndex(), 4);
  }
}

TEST(Tag, LeadingCharacterIdNeedsTwoBytes)
{
  // The id is the first two bytes, little-endian: 34 12 gives 0x1234, and a body of one byte or
  // none gives no id.
  const Bytes bodies[] = {Hex("34 12 00"), Hex("34 12"), Hex("34"), {}};
  const std::optional<uint16_t> ids[] = {0x1234, 0x1234, std::nullopt, std::nullopt};
  for (size_t i = 0; i < std::size(bodies); ++i)
    EXPECT_EQ(LeadingCharacterId(TSWfTag(0, 2, bodies[i])), ids[i]) << i;
}

} // namespace
