// An error's context is data; its text is made from the message and that
// context in one place. Each case attaches context as the code that knows
// it does, in the order it does, and shows the text users read.
#include "base/SWFErrors.h"
#include "CaseNames.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

struct TTextCase {
  const char* Name;
  std::function<void(ESWFError&)> Attach;
  const char* Text;
  const char* WithoutTag;
};

const TTextCase TextCases[] = {
    {"message alone", [](ESWFError&) {}, "bad data", "bad data"},
    {"tag", [](ESWFError& e) { e.AtTag(5, "tag 5 (tagPlaceObject2)"); },
     "tag 5 (tagPlaceObject2): bad data", "bad data"},
    {"file that leads", [](ESWFError& e) { e.FromFile("a.png"); }, "a.png: bad data", "a.png: bad data"},
    {"file the message names", [](ESWFError& e) { e.InFile("a.png"); }, "bad data", "bad data"},
    {"part alone", [](ESWFError& e) { e.InPart("JPEG data"); }, "JPEG data: bad data", "JPEG data: bad data"},
    {"part of a file", [](ESWFError& e) { e.InPart("pixel data").DataFrom("a.bmp"); },
     "a.bmp, pixel data: bad data", "a.bmp, pixel data: bad data"},
    {"offset and note", [](ESWFError& e) { e.AtOffset(41).WithNote("no tables"); },
     "bad data (at offset 41) (no tables)", "bad data (at offset 41) (no tables)"},
    // The tag leads wherever it was attached: a picture file given to a tag
    // is named inside the tag's place.
    {"file, then the tag", [](ESWFError& e) { e.FromFile("a.jpg").AtTag(3, "tag 3 (tagDefineBitsJPEG2)"); },
     "tag 3 (tagDefineBitsJPEG2): a.jpg: bad data", "a.jpg: bad data"},
    {"everything", [](ESWFError& e) { e.AtTag(1, "tag 1 (tagDefineBits)").AtOffset(8).WithNote("no tables").InPart("PNG data"); },
     "tag 1 (tagDefineBits): PNG data: bad data (at offset 8) (no tables)",
     "PNG data: bad data (at offset 8) (no tables)"},
    // A message about a tag's body names the tag once: by its published
    // name where nothing else does, by its place once that is known.
    {"tag's name", [](ESWFError& e) { e.OfTagNamed("DefineBitsLossless"); },
     "tag DefineBitsLossless: bad data", "tag DefineBitsLossless: bad data"},
    {"tag's name, then its place",
     [](ESWFError& e) { e.OfTagNamed("DefineBitsLossless").AtTag(2, "tag 2 (tagDefineBitsLossless)"); },
     "tag 2 (tagDefineBitsLossless): bad data", "bad data"},
    {"tag's name and an index alone", [](ESWFError& e) { e.OfTagNamed("DefineBits").AtTag(4); },
     "tag DefineBits: bad data", "tag DefineBits: bad data"},
    // Seen again from further out, an error keeps the context it has.
    {"second tag", [](ESWFError& e) { e.AtTag(1, "tag 1 (tagDefineSprite)").AtTag(2, "tag 2 (tagEnd)"); },
     "tag 1 (tagDefineSprite): bad data", "bad data"},
    {"second file", [](ESWFError& e) { e.FromFile("inner.gif").FromFile("outer.swf"); },
     "inner.gif: bad data", "inner.gif: bad data"},
    {"named file, then one that would lead", [](ESWFError& e) { e.InFile("a.swf").FromFile("a.swf"); },
     "bad data", "bad data"},
    // Only a reader's own messages about its data take the data's name.
    {"data from a file, not about them", [](ESWFError& e) { e.DataFrom("a.gif"); }, "bad data", "bad data"},
    {"data from a file, about them", [](ESWFError& e) { e.AboutData().DataFrom("a.gif"); },
     "a.gif: bad data", "a.gif: bad data"},
};

class ErrorText : public testing::TestWithParam<TTextCase> {};

TEST_P(ErrorText, IsComposedFromTheMessageAndItsContext)
{
  ESWFError error("bad data", TSWFErrorKind::Damaged);
  GetParam().Attach(error);
  EXPECT_STREQ(error.what(), GetParam().Text);
  EXPECT_EQ(error.TextWithoutTag(), GetParam().WithoutTag);
  EXPECT_EQ(error.Message(), "bad data");
  EXPECT_EQ(error.Kind(), TSWFErrorKind::Damaged);
}

INSTANTIATE_TEST_SUITE_P(Contexts, ErrorText, testing::ValuesIn(TextCases), NamedBy(&TTextCase::Name));

TEST(ErrorText, ContextIsKeptAsData)
{
  ESWFError error("bad data");
  error.InFile("a.swf").AtTag(4, "tag 4 (tagShowFrame)").AtOffset(12);
  EXPECT_EQ(error.FileName(), "a.swf");
  EXPECT_EQ(error.TagIndex(), 4);
  EXPECT_EQ(error.TagPlace(), "tag 4 (tagShowFrame)");
  EXPECT_EQ(error.Offset(), 12u);
  EXPECT_TRUE(error.Part().empty());
  EXPECT_FALSE(error.IsAboutData());
}

// A context attached while the error passes keeps its class: a read error
// is still one when a caller further out catches it.
TEST(ErrorText, AttachingOnTheWayKeepsTheErrorsClass)
{
  try {
    FromFile("a.bmp", [] { throw ESWFReadError("cannot read"); });
    FAIL() << "no error";
  } catch (const ESWFReadError& error) {
    EXPECT_STREQ(error.what(), "a.bmp: cannot read");
  }
}

TEST(ErrorText, OtherExceptionsBecomeOursWithTheirText)
{
  ESWFError memory = ErrorOf(std::bad_alloc());
  EXPECT_EQ(memory.Kind(), TSWFErrorKind::TooLarge);
  EXPECT_STREQ(memory.FromFile("a.swf").what(), "a.swf: Out of memory");
  EXPECT_STREQ(ErrorOf(std::runtime_error("x")).what(), "x");
  ESWFError ours("bad data", TSWFErrorKind::Unsupported);
  ours.AtTag(2, "tag 2 (tagEnd)");
  EXPECT_STREQ(ErrorOf(ours).what(), "tag 2 (tagEnd): bad data");
  EXPECT_EQ(ErrorOf(ours).Kind(), TSWFErrorKind::Unsupported);
}

} // namespace
