// Callers decide by an error's kind and context, never by its text: each
// failure must say what kind it is and, where its message names them, the
// file and the tag.
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "movie/SWFBitmaps.h"
#include "movie/SWFCompression.h"
#include "movie/SWFParser.h"
#include "TestSupport.h"
#include "text/TagDescription.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Run receives a fresh scratch folder for any files it needs. TagIndex is the index the error must
// report, or -1 for none. When it is 0 or more, the error text must also begin with that tag's
// place.
struct TFailureCase {
  const char* Name;
  std::function<void(const TScratchFolder&)> Run;
  TSWFErrorKind Kind;
  const char* FileName;  // relative to the scratch folder; nullptr: none named
  int32_t TagIndex;
};

// The movie is thrown away; only the error that loading raises matters.
void LoadBytes(const Bytes& file)
{
  TSWFParser movie;
  movie.LoadFromBytes(file);
}

// A movie whose record 1 is the given tag, behind a ShowFrame.
const TSWfTag& SecondTag(TSWFParser& movie, uint16_t code, const Bytes& body)
{
  // Code 1 with an empty body comes first, so the tag under test sits at index 1.
  movie.LoadFromBytes(Movie(Record(1, {}) + Record(code, body)));
  return movie.Tags()[1];
}

void DrawSecond(uint16_t code, const Bytes& body)
{
  TSWFParser movie;
  SecondTag(movie, code, body);
  TBitmap bitmap;
  // The picture is decoded only on drawing, so failures in its data show up here and not on load.
  BitmapTagAt(movie, 1)->DrawToBitmap(bitmap);
}

const TFailureCase FailureCases[] = {
    {"CompressedMovie", [](auto&) { LoadBytes(Hex("43 57 53 08 20 00 00 00 78 9C")); },
     TSWFErrorKind::Compressed, nullptr, -1},
    {"LZMAMovie", [](auto&) { LoadBytes(Hex("5A 57 53 0D 20 00 00 00 00 00 00 00")); },
     TSWFErrorKind::Compressed, nullptr, -1},
    {"PictureFileAsMovie", [](auto&) { LoadBytes(Hex("47 49 46 38 39 61 01 00")); },
     TSWFErrorKind::NotAMovie, nullptr, -1},
    {"TooShortForAHeader", [](auto&) { LoadBytes(Hex("46 57 53 08")); },
     TSWFErrorKind::NotAMovie, nullptr, -1},
    {"MissingFile",
     [](auto& folder) { TSWFParser().LoadFromFile((folder / "missing.swf").string()); },
     TSWFErrorKind::InputOutput, "missing.swf", -1},
    {"SaveIntoMissingFolder",
     [](auto& folder) { TSWFParser().SaveToFile((folder / "no/such.swf").string()); },
     TSWFErrorKind::InputOutput, "no/such.swf", -1},
    {"SaveOverAFileChangedSinceItWasLoaded",
     [](auto& folder) {
       // The file is loaded and then overwritten with different contents before saving, so the
       // save must notice that the file on disk no longer matches what was loaded.
       WriteFile(folder / "changed.swf", Movie(Record(0, {})));
       TSWFParser movie = LoadedMovie(folder / "changed.swf");
       WriteFile(folder / "changed.swf", Movie(Record(1, {}) + Record(0, {})));
       movie.SaveToFile((folder / "changed.swf").string());
     },
     TSWFErrorKind::ChangedOnDisk, "changed.swf", -1},
    {"PlaceObject2CutShort",
     [](auto&) {
       TSWFParser movie;
       GetDescription(SecondTag(movie, 26, Hex("20 01 00 61 62")));  // name without NUL
     },
     TSWFErrorKind::Damaged, nullptr, 1},
    {"LosslessFormatUnknown", [](auto&) { DrawSecond(20, Hex("01 00 07 01 00 01 00 00")); },
     TSWFErrorKind::Unsupported, nullptr, -1},
    {"LosslessPictureTooLarge", [](auto&) { DrawSecond(20, Hex("01 00 03 FF FF FF FF 00 78 9C")); },
     TSWFErrorKind::TooLarge, nullptr, 1},
    {"LosslessDataDamaged", [](auto&) { DrawSecond(36, Hex("01 00 03 01 00 01 00 00 12 34")); },
     TSWFErrorKind::Damaged, nullptr, -1},
    {"JPEGWithoutStartMarker", [](auto&) { DrawSecond(21, Hex("01 00 12 34")); },
     TSWFErrorKind::Damaged, nullptr, -1},
    {"CompressedMovieCutOff",
     [](auto&) {
       // Decompressing on its own, apart from loading, must report cut-off data as damage.
       TMemoryStream out;
       DecompressMovie(Hex("43 57 53 08 20 00 00 00 78 9C"), out);
     },
     TSWFErrorKind::Damaged, nullptr, -1},
};

class ErrorKindTest : public testing::TestWithParam<TFailureCase> {};

TEST_P(ErrorKindTest, SaysItsKindAndWhatItsMessageNames)
{
  const TFailureCase& failure = GetParam();
  TScratchFolder folder;
  try {
    failure.Run(folder);
    // Reached only if Run returns normally. An exception that is not an ESWFError leaves this
    // function and fails the test through gtest.
    FAIL() << "no error";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.Kind(), failure.Kind) << error.what();
    // The expected name is the full path inside the scratch folder, and the message must contain
    // that same path.
    const std::string fileName = failure.FileName ? (folder / failure.FileName).string() : "";
    EXPECT_EQ(error.FileName(), fileName) << error.what();
    if (!fileName.empty()) {
      EXPECT_NE(std::string(error.what()).find(fileName), std::string::npos) << error.what();
    }
    EXPECT_EQ(error.TagIndex(), failure.TagIndex) << error.what();
    if (failure.TagIndex >= 0) {
      // Taking rfind at position 0 checks a prefix: the text must start with the place of tag 1.
      EXPECT_EQ(std::string(error.what()).rfind("tag 1 (", 0), 0u) << error.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, ErrorKindTest, testing::ValuesIn(FailureCases),
                         NamedBy(&TFailureCase::Name));

TEST(ErrorKind, OutOfMemoryCountsAsTooLarge)
{
  // Running out of memory is reported as TooLarge, while any other standard exception is reported
  // as General.
  EXPECT_EQ(KindOf(std::bad_alloc()), TSWFErrorKind::TooLarge);
  EXPECT_EQ(KindOf(std::runtime_error("x")), TSWFErrorKind::General);
}

} // namespace
