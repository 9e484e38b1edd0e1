// quorvin-cli check: each fault on a movie that has exactly that fault, as
// tests/data/make-check-movies.py makes them, and sound movies that pass.
#include "CaseNames.h"
#include "CliTestSupport.h"
#include "MovieCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Resolves a fixture name under the check/ folder of the test data to a path string. The same
// string goes to both the library and the command, so the expected command output can be built
// from it.
std::string CheckData(const std::string& name)
{
  return TestData("check/" + name).string();
}

// One fixture and the single finding it must give besides the short-header notes. Check is the
// finding's check name, TagIndex the record it names, and Text a part of its message.
struct TFaultCase {
  const char* File;
  const char* Check;
  // -1 when the finding is about the whole file rather than one record, as in the file-length,
  // compressed-data and missing-end cases.
  int32_t TagIndex;
  const char* Text;  // part of it
  // gtest prints the parameter through this in failure messages, so a failing case shows its file
  // name instead of the bytes of the struct.
  friend void PrintTo(const TFaultCase& c, std::ostream* os) { *os << c.File; }
};

class CliCheckFaultTest : public testing::TestWithParam<TFaultCase> {};

// The fixtures' lossless tags are written with short headers, a note each
// that every movie here shares; the rest is the finding of the case.
std::vector<TFinding> WithoutShortHeaders(std::vector<TFinding> findings)
{
  // Removes every short-header note, however many there are. The vector is taken by value, so the
  // caller's full list stays whole for building the expected command output.
  std::erase_if(findings, [](const TFinding& finding) { return finding.Check == "short-header"; });
  return findings;
}

// The one finding, and nothing else; exit status 1 for a fault, 0 for a note.
TEST_P(CliCheckFaultTest, FindsExactlyThatFault)
{
  TSWFParser movie;
  // AnyCompression lets the loader read compressed fixtures; the compressed-data case holds zlib
  // data.
  movie.LoadFromFile(CheckData(GetParam().File), TSWFLoadMode::AnyCompression);
  const std::vector<TFinding> all = CheckMovie(movie);
  // `all` keeps the short-header notes because the command prints them too; `findings` is what the
  // case asserts on.
  const std::vector<TFinding> findings = WithoutShortHeaders(all);
  // ASSERT rather than EXPECT, so findings[0] below is never read from an empty vector.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].Check, GetParam().Check);
  EXPECT_EQ(findings[0].TagIndex, GetParam().TagIndex);
  // Text is only a part of the message, so it is searched for; the whole message is printed on
  // failure.
  EXPECT_NE(findings[0].Text.find(GetParam().Text), std::string::npos) << findings[0].Text;

  const std::string path = CheckData(GetParam().File);
  const TCliRun run = RunInProcess({"check", path});
  // The status follows the case's one finding. jpeg-ffmpeg.swf has only a note and must exit 0,
  // while cut-off.swf has a fault and must exit 1.
  EXPECT_EQ(run.Status, findings[0].Note ? 0 : 1);
  std::string expected;
  for (const TFinding& finding : all)
    expected += path + (finding.Note ? ": note: " : ": ") + finding.Text + "\n";
  // The "sound" line follows only when the case's finding is a note. A movie with a fault gets no
  // verdict line; its status tells it.
  EXPECT_EQ(run.Out, expected + (findings[0].Note ? path + ": sound\n" : ""));
  EXPECT_EQ(run.Err, "");
}

// Each Text is a part of the message, matched by find above. The cases are named by their file
// through NamedBy, and the last two are notes.
INSTANTIATE_TEST_SUITE_P(
    Faults, CliCheckFaultTest,
    testing::Values(
        TFaultCase{"file-length.swf", "file-length", -1, "FileLength is 449 bytes, but the file has only 439"},
        TFaultCase{"compressed-data.swf", "compressed-data", -1,
                   "The zlib data of the movie end at offset 280 of the file, before their stream does"},
        TFaultCase{"cut-off.swf", "record-cut-off", 9, "record 9 at offset 439: the body of "
                   "tagSetBackgroundColor (20 bytes) is cut off after 5 bytes"},
        TFaultCase{"after-end.swf", "after-end", 9, "1 record comes after the End record (tag 8)"},
        TFaultCase{"missing-end.swf", "missing-end", -1, "No End record closes the movie"},
        TFaultCase{"picture.swf", "picture", 2, "tag 2 (tagDefineBitsLossless) does not draw: "},
        TFaultCase{"placeobject2.swf", "placeobject2", 7,
                   "tag 7 (tagPlaceObject2): the string at offset 3 has no terminating NUL"},
        TFaultCase{"defined-twice.swf", "defined-twice", 2,
                   "tag 2 (tagDefineShape) defines character 1 again; tag 1 (tagDefineShape) "
                   "defined it first"},
        TFaultCase{"undefined-character.swf", "undefined-character", 7,
                   "tag 7 (tagPlaceObject2) places character 9, which no tag defines"},
        TFaultCase{"sprite-undefined-character.swf", "undefined-character", 4,
                   "tag 4 (tagDefineSprite), record 0 (tagPlaceObject2) places character 9"},
        // Notes: players mend these, and the movie is sound.
        TFaultCase{"jpeg-erroneous-header.swf", "jpeg-erroneous-header", 3,
                   "the JPEG data begin with FF D9 FF D8, the erroneous header of old writers"},
        TFaultCase{"jpeg-ffmpeg.swf", "jpeg-ffmpeg-header", 3,
                   "the JPEG data begin with FF D8 FF D9, as ffmpeg writes them"}),
    NamedBy(&TFaultCase::File));

// Three check fixtures (uncompressed, CWS and ZWS) and ffmpeg-flv.swf go through one run of the
// command. Status 0 means none of the four has a fault.
TEST(CliCheckTest, SoundMoviesPassCompressedOrNot)
{
  std::vector<std::string> arguments = {"check"};
  for (const char* name : {"sound.swf", "sound-cws.swf", "sound-zws.swf"})
    arguments.push_back(CheckData(name));
  arguments.push_back(TestData("ffmpeg-flv.swf").string());
  const TCliRun run = RunInProcess(arguments);
  EXPECT_EQ(run.Status, 0) << run.Out;
  std::string expected;
  // i runs over arguments[1] to arguments[3], the three check fixtures, since arguments[0] is
  // "check". Each gives its short-header note on tag 2, then "sound". arguments[4] gives only
  // "sound".
  for (size_t i = 1; i < 4; ++i)
    expected += arguments[i] + ": note: tag 2 (tagDefineBitsLossless): the record is written with a short "
                               "header, where writers of the format's own tools always use the long one for "
                               "pictures\n" + arguments[i] + ": sound\n";
  EXPECT_EQ(run.Out, expected + arguments[4] + ": sound\n");
}

// A movie that frees a character may define its id again, as ffmpeg does
// for each frame; its JPEG data still need mending, which is a note.
TEST(CliCheckTest, FreedCharactersMayBeDefinedAgain)
{
  // Every finding must be the JPEG note, so no defined-twice fault may come from the ids defined
  // again after being freed; an empty list passes as well.
  TSWFParser movie = LoadedMovie(TestData("ffmpeg-mjpeg.swf"));
  for (const TFinding& finding : CheckMovie(movie))
    EXPECT_EQ(finding.Check, "jpeg-ffmpeg-header") << finding.Text;
}

// Faults of every kind are all reported, the damage to the data first.
TEST(CliCheckTest, DamagedCompressedMovieGivesEveryFaultInOrder)
{
  TSWFParser movie;
  // AnyCompression lets the damaged CWS movie load as far as its data go, so the later checks
  // still run on what was inflated.
  movie.LoadFromFile(TestData("compressed/cws-damaged.swf").string(), TSWFLoadMode::AnyCompression);
  std::vector<std::string> checks;
  for (const TFinding& finding : CheckMovie(movie))
    checks.push_back(finding.Check);
  // The findings must come in this order: the compressed-data damage first, then the lengths and
  // records it leaves wrong, then the JPEG note.
  EXPECT_EQ(checks, (std::vector<std::string>{"compressed-data", "file-length", "record-cut-off",
                                              "missing-end", "jpeg-ffmpeg-header"}));
}

TEST(CliCheckTest, JsonGivesOneObjectPerFile)
{
  // The note that both movie fixtures carry on tag 2, as one JSON finding object; it is shared by
  // both expected lines below.
  const std::string ShortHeaderNote =
      "{\"check\": \"short-header\", \"tagIndex\": 2, \"level\": \"note\", \"text\": \"tag 2 "
      "(tagDefineBitsLossless): the record is written with a short header, where writers of the format's "
      "own tools always use the long one for pictures\"}";
  const std::string sound = CheckData("sound.swf");
  const std::string faulty = CheckData("undefined-character.swf");
  // A JPEG file, not a movie: it gets an error object instead of findings.
  const std::string picture = TestData("colour.jpg").string();
  const TCliRun run = RunInProcess({"check", "--json", sound, faulty, picture});
  // Status 1: the files include one with a fault and one that is not a movie.
  EXPECT_EQ(run.Status, 1);
  // One line per file, in argument order, each with schema 2. The faulty file lists its fault
  // before the note. The JPEG's object has error and errorKind in place of findings, with sound
  // false.
  EXPECT_EQ(run.Out,
            "{\"schema\": 2, \"path\": \"" + sound + "\", \"sound\": true, \"findings\": [" + ShortHeaderNote + "]}\n"
            "{\"schema\": 2, \"path\": \"" + faulty + "\", \"sound\": false, \"findings\": [{\"check\": "
            "\"undefined-character\", \"tagIndex\": 7, \"level\": \"fault\", \"text\": \"tag 7 "
            "(tagPlaceObject2) places character 9, which no tag defines\"}, " + ShortHeaderNote + "]}\n"
            "{\"schema\": 2, \"path\": \"" + picture + "\", \"sound\": false, \"error\": \"Invalid SWF signature\", "
            "\"errorKind\": \"not-a-movie\"}\n");
  // In JSON mode even the file that cannot be read as a movie is reported on standard output, so
  // standard error stays empty.
  EXPECT_EQ(run.Err, "");
}

TEST(CliCheckTest, UnreadableFileIsReportedAndTheOthersChecked)
{
  const std::string sound = CheckData("sound.swf");
  const TCliRun run = RunInProcess({"check", "/no/such.swf", sound});
  EXPECT_EQ(run.Status, 1);
  // Takes the last line of Out. rfind starts at size()-2, which skips the final newline, so it
  // finds the newline before the last line; +1 starts just after it. For "x\ny: sound\n" (size
  // 11), rfind('\n', 9) is 1 and substr(2) is "y: sound\n".
  EXPECT_EQ(run.Out.substr(run.Out.rfind('\n', run.Out.size() - 2) + 1), sound + ": sound\n");
  // The unreadable file is named on standard error with the program prefix, and the sound file
  // after it is still checked.
  EXPECT_EQ(run.Err, "quorvin-cli: Cannot open file /no/such.swf\n");
  // check with no file at all is a usage error, status 2, unlike the status 1 of a file that
  // cannot be read.
  EXPECT_EQ(RunInProcess({"check"}).Status, 2);
}

} // namespace
