// quorvin-cli: the commands that read movies, decompress, and every usage error.
#include "CaseNames.h"
#include "CliTestSupport.h"
#include "Commands.h"
#include "Progress.h"
#include "TestSupport.h"
#include "text/Json.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The movie lossless-4colours.swf, as quorvin-cli tags lists it.
constexpr const char* LosslessTags =
    "0\t9\ttagSetBackgroundColor\t3\tshort\n"
    "1\t20\ttagDefineBitsLossless\t44\tshort\n"
    "2\t36\ttagDefineBitsLossless2\t44\tshort\n"
    "3\t20\ttagDefineBitsLossless\t22\tshort\n"
    "4\t1\ttagShowFrame\t0\tshort\n"
    "5\t0\ttagEnd\t0\tshort\n";

// Each header value is on its own "Name: value" line; FileSize is what the disk holds and
// FileLength what the header claims, both 1722 for this movie.
TEST(CliInfoTest, HeaderValuesAsTheWindowShowsThem)
{
  const TCliRun run = RunInProcess({"info", Data("ffmpeg-flv.swf")});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "Width: 64\nHeight: 48\nVersion: 6\nFrameRate: 5\nFrameCount: 3\nTagCount: 11\n"
                     "Compression: none\nFileSize: 1722\nFileLength: 1722\n");
  EXPECT_EQ(run.Err, "");
}

TEST(CliInfoTest, LoadWarningsFollowOneALine)
{
  TScratchFolder folder;
  // FileLength counts the whole record, but the file ends one byte early.
  Bytes movie = Movie(Record(1, {}) + Record(9, Hex("FF FF FF")));
  // Dropping the last byte cuts the body of the SetBackgroundColor record, so the header's
  // FileLength promises one byte more than the file holds.
  movie.pop_back();
  WriteFile(folder / "cut.swf", movie);

  const TCliRun run = RunInProcess({"info", (folder / "cut.swf").string()});
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("TagCount: 1\n"), std::string::npos) << run.Out;
  const std::string warnings = run.Out.substr(run.Out.find("Warning"));
  // Exactly two warning lines: one for the length and one for the cut record. The records take 2 +
  // 5 = 7 of the 28 bytes, which puts record 1 at 21 + 2 = 23, after the short two-byte header of
  // the ShowFrame record; only ShowFrame is read, hence TagCount 1.
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 2) << warnings;
  EXPECT_NE(warnings.find("Warning: FileLength is 28 bytes, but the file has only 27\n"),
            std::string::npos) << warnings;
  EXPECT_NE(warnings.find("\nWarning: record 1 at offset 23: "), std::string::npos) << warnings;
}

// Columns are index, code, name, body length and header form, separated by tabs, one line per tag
// including End.
TEST(CliTagsTest, OneTabSeparatedLinePerTag)
{
  const TCliRun run = RunInProcess({"tags", Data("lossless-4colours.swf")});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, LosslessTags);
}

// The first record is forced into the long form though 3 bytes would fit the short one; the second
// must use it, since in SWF a 6-bit length of 63 marks a long header. Code 77 has no name here and
// is shown as "unknown tag (?)".
TEST(CliTagsTest, HeaderFormIsTheOneInTheFile)
{
  TScratchFolder folder;
  WriteFile(folder / "long.swf", Movie(Record(9, Hex("01 02 03"), true) + Record(77, Bytes(63))));
  const TCliRun run = RunInProcess({"tags", (folder / "long.swf").string()});
  EXPECT_EQ(run.Out, "0\t9\ttagSetBackgroundColor\t3\tlong\n1\t77\tunknown tag (?)\t63\tlong\n");
}

// Code 77 has a type (Metadata) though no name, while code 1000 has neither and gets type null;
// --json works before or after the file, and a movie without tags gives [] on one line.
TEST(CliTagsTest, JsonHasTheSameFields)
{
  TScratchFolder folder;
  WriteFile(folder / "movie.swf",
            Movie(Record(9, Hex("01 02 03")) + Record(77, Bytes(63)) + Record(1000, {})));
  WriteFile(folder / "empty.swf", Movie({}));

  TCliRun run = RunInProcess({"tags", "--json", (folder / "movie.swf").string()});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out,
            "[\n"
            "  {\"tagIndex\": 0, \"code\": 9, \"name\": \"tagSetBackgroundColor\", \"type\": \"SetBackgroundColor\", \"length\": 3, \"header\": \"short\"},\n"
            "  {\"tagIndex\": 1, \"code\": 77, \"name\": \"unknown tag (?)\", \"type\": \"Metadata\", \"length\": 63, \"header\": \"long\"},\n"
            "  {\"tagIndex\": 2, \"code\": 1000, \"name\": \"unknown tag (?)\", \"type\": null, \"length\": 0, \"header\": \"short\"}\n"
            "]\n");
  run = RunInProcess({"tags", (folder / "empty.swf").string(), "--json"});
  EXPECT_EQ(run.Out, "[]\n");
}

TEST(JsonStringTest, EscapesWhatJsonRequires)
{
  const std::pair<std::string, std::string> cases[] = {
      {"tagEnd", "\"tagEnd\""},
      {"unknown tag (?)", "\"unknown tag (?)\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {"", "\"\""},
  };
  for (const auto& [text, json] : cases)
    EXPECT_EQ(JsonString(text), json);
}

// Tag 4 gives its type, one line per field, then the dump: a character column with dots for bytes
// that are not shown, then the five bytes in hex.
TEST(CliDescribeTest, DescriptionLinesThenDump)
{
  const TCliRun run = RunInProcess({"describe", Data("ffmpeg-flv.swf"), "4"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "PlaceObject2\nHasRatio: 1\nHasMove\n.....            11 01 00 01 00 \n");
}

// The window draws the dump through code page 437; the terminal gets the
// same glyphs in UTF-8.
TEST(CliDescribeTest, DumpShowsHighBytesAsCodePage437)
{
  // Seventeen bytes need two dump lines: the first holds sixteen, the second the last byte with
  // its character column padded before its hex. Tag 1, a ShowFrame with an empty body, gives no
  // output at all.
  TScratchFolder folder;
  WriteFile(folder / "movie.swf",
            Movie(Record(77, Hex("00 1F 20 2E 41 7E 7F 80 AB C9 CD BB E1 FE FF 30 31")) + Record(1, {})));
  TCliRun run = RunInProcess({"describe", (folder / "movie.swf").string(), "0"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "..\x20.A~⌂Ç½╔═╗ß■\u00A00 00 1F 20 2E 41 7E 7F 80 AB C9 CD BB E1 FE FF 30 \n"
                     "1                31 \n");
  run = RunInProcess({"describe", (folder / "movie.swf").string(), "1"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "");
}

class CliDecompressTest : public testing::TestWithParam<const char*> {};

// Both the zlib and the LZMA copy must decompress to exactly the bytes of the plain movie, 15 tags
// with no load warnings.
TEST_P(CliDecompressTest, WritesAMovieTheViewerOpens)
{
  TScratchFolder folder;
  const std::string out = (folder / "movie.swf").string();
  const TCliRun run = RunInProcess({"decompress", Data(GetParam()), out});
  EXPECT_EQ(run.Status, 0) << run.Err;
  TSWFParser movie = LoadedMovie(out);
  EXPECT_EQ(movie.Tags().size(), 15u);
  EXPECT_TRUE(movie.LoadWarnings().empty());
  EXPECT_EQ(ReadFile(out), ReadFile(TestData("ffmpeg-mjpeg.swf")));
}

// A cut-off movie loses what its data no longer give: it is refused, with
// the warnings and what would be lost, and written as far as it goes only
// when the loss is accepted; the copy opens without a word about its
// FileLength.
TEST_P(CliDecompressTest, CutOffMovieIsWrittenOnlyWhenTheLossIsAccepted)
{
  // Only the first 2000 bytes of the compressed file are kept. The first run must fail with status
  // 1 and create no output; the second, with --drop-damaged-tail, writes a movie whose FileLength
  // equals its real size and whose only warning is the record cut off at the end.
  TScratchFolder folder;
  const Bytes compressed = ReadFile(TestData(GetParam()));
  WriteFile(folder / "cut.swf", Bytes(compressed.begin(), compressed.begin() + 2000));
  const std::string in = (folder / "cut.swf").string();
  const std::string out = (folder / "out.swf").string();
  TCliRun run = RunInProcess({"decompress", in, out});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err.rfind("quorvin-cli: warning: " + in + ": The ", 0), 0u) << run.Err;
  EXPECT_NE(run.Err.find("end at offset 2000 of the file"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("quorvin-cli: " + in + ": saving would lose what could not be read: the "),
            std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("bytes that FileLength promises after offset"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("give --drop-damaged-tail to save without it"), std::string::npos) << run.Err;
  EXPECT_FALSE(std::filesystem::exists(out));

  run = RunInProcess({"decompress", in, out, "--drop-damaged-tail"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("not saved, as --drop-damaged-tail asks"), std::string::npos) << run.Err;
  TSWFParser movie = LoadedMovie(out);
  EXPECT_GT(movie.Tags().size(), 1u);
  EXPECT_EQ(movie.FileLength(), ReadFile(out).size());
  ASSERT_EQ(movie.LoadWarnings().size(), 1u);
  EXPECT_EQ(movie.LoadWarnings()[0].Kind, TSWFWarningKind::RecordCutOff);
}

// Without even the movie's header nothing is written.
TEST_P(CliDecompressTest, MovieWithoutAHeaderLeavesAnExistingOutputAlone)
{
  TScratchFolder folder;
  const Bytes compressed = ReadFile(TestData(GetParam()));
  // Eighteen bytes leave only ten past the 8-byte signature, version and FileLength, which the
  // test expects is too little to give the movie's header.
  WriteFile(folder / "cut.swf", Bytes(compressed.begin(), compressed.begin() + 18));
  WriteFile(folder / "out.swf", Hex("01 02 03"));
  const TCliRun run =
      RunInProcess({"decompress", (folder / "cut.swf").string(), (folder / "out.swf").string()});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("cut.swf: "), std::string::npos) << run.Err;
  EXPECT_EQ(ReadFile(folder / "out.swf"), Hex("01 02 03"));
  // The folder still holds just cut.swf and out.swf, so no other file was left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

// std::identity names each case after its file name.
INSTANTIATE_TEST_SUITE_P(ZLibAndLZMA, CliDecompressTest,
                         testing::Values("ffmpeg-mjpeg-cws.swf", "ffmpeg-mjpeg-zws.swf"),
                         NamedBy(std::identity()));

struct TErrorCase {
  std::vector<std::string> Arguments;
  // 2 for a usage error, 1 for a failure while reading or writing.
  int Status;
  std::string Message;  // part of what standard error says
};

// Named by the command and the message: some messages come from several
// commands.
std::string CommandAndMessage(const TErrorCase& c)
{
  // A case with no arguments is named by its message alone.
  return (c.Arguments.empty() ? "" : c.Arguments[0] + " ") + c.Message;
}

class CliErrorTest : public testing::TestWithParam<TErrorCase> {};

// Each failure says what is wrong on standard error, prints nothing on
// standard output, and writes no file.
TEST_P(CliErrorTest, ClearMessageAndExitStatus)
{
  // "data:" names a test file and "out:" a path in the scratch folder that the test never creates,
  // so the folder must still be empty afterwards: no output and no other file.
  TScratchFolder folder;
  std::vector<std::string> arguments;
  for (const std::string& argument : GetParam().Arguments) {
    if (argument.rfind("data:", 0) == 0)
      arguments.push_back(Data(argument.substr(5)));
    else if (argument.rfind("out:", 0) == 0)
      arguments.push_back((folder / argument.substr(4)).string());
    else
      arguments.push_back(argument);
  }
  const TCliRun run = RunInProcess(arguments);
  EXPECT_EQ(run.Status, GetParam().Status) << run.Err;
  // rfind from position 0 equal to 0 means standard error starts with the program's prefix.
  EXPECT_EQ(run.Err.rfind("quorvin-cli: ", 0), 0u) << run.Err;
  EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out, "");
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// Usage errors, all status 2. The index 6 is one past the last tag of this six-tag movie, and the
// thirty-digit index is reported as out of range rather than as not a number.
INSTANTIATE_TEST_SUITE_P(
    Usage, CliErrorTest,
    testing::Values(
        TErrorCase{{}, 2, "no command given"},
        TErrorCase{{"frob"}, 2, "unknown command 'frob'"},
        TErrorCase{{"info"}, 2, "missing FILE"},
        TErrorCase{{"info", "data:lossless-4colours.swf", "more"}, 2, "unexpected argument 'more'"},
        TErrorCase{{"tags", "data:lossless-4colours.swf", "--xml"}, 2, "unknown option '--xml'"},
        TErrorCase{{"tags", "data:lossless-4colours.swf", "--json=yes"}, 2, "'--json' takes no value"},
        TErrorCase{{"describe", "data:lossless-4colours.swf"}, 2, "missing INDEX"},
        TErrorCase{{"describe", "data:lossless-4colours.swf", "x"}, 2, "INDEX must be a tag number"},
        TErrorCase{{"describe", "data:lossless-4colours.swf", "1x"}, 2, "not '1x'"},
        TErrorCase{{"describe", "data:lossless-4colours.swf", "-1"}, 2, "not '-1'"},
        TErrorCase{{"describe", "data:lossless-4colours.swf", "6"}, 2, "has 6 tags, numbered 0 to 5"},
        TErrorCase{{"describe", "data:lossless-4colours.swf", "123456789012345678901234567890"}, 2,
                   "out of range"},
        TErrorCase{{"export", "data:lossless-4colours.swf", "1", "out:a.gif"}, 2, "OUT must end in .png or .bmp"},
        TErrorCase{{"export", "data:lossless-4colours.swf", "--all"}, 2, "'--all' needs a value"},
        TErrorCase{{"export", "data:lossless-4colours.swf", "--all", "out:d", "--format", "gif"}, 2,
                   "--format takes png or bmp"},
        TErrorCase{{"replace", "data:lossless-4colours.swf", "1", "data:colour.jpg"}, 2, "missing -o OUT"},
        TErrorCase{{"decompress", "data:ffmpeg-mjpeg-cws.swf"}, 2, "missing OUT"}),
    NamedBy(CommandAndMessage));

// Failures while reading or writing, all status 1; out:missing.swf names a file that is never
// there, and out:no/a.swf a folder that does not exist.
INSTANTIATE_TEST_SUITE_P(
    Failures, CliErrorTest,
    testing::Values(
        TErrorCase{{"info", "out:missing.swf"}, 1, "Cannot open file"},
        TErrorCase{{"info", "data:colour.jpg"}, 1, "colour.jpg: Invalid SWF signature"},
        TErrorCase{{"describe", "out:missing.swf", "0"}, 1, "Cannot open file"},
        TErrorCase{{"decompress", "data:ffmpeg-mjpeg.swf", "out:a.swf"}, 1, "is not compressed"},
        TErrorCase{{"decompress", "data:colour.jpg", "out:a.swf"}, 1, "Invalid SWF signature"},
        TErrorCase{{"decompress", "out:missing.swf", "out:a.swf"}, 1, "Cannot open file"},
        TErrorCase{{"decompress", "data:ffmpeg-mjpeg-cws.swf", "out:no/a.swf"}, 1,
                   "Cannot create file"}),
    NamedBy(CommandAndMessage));

// The top-level help must list each command on a line starting with two spaces, and "help COMMAND"
// must print exactly what "COMMAND --help" prints.
TEST(CliHelpTest, ProgramAndEveryCommandHaveHelp)
{
  TCliRun run = RunInProcess({"--help"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out.rfind("Usage: quorvin-cli COMMAND", 0), 0u);
  for (const char* command :
       {"info", "tags", "describe", "export", "replace", "decompress", "scan", "check"}) {
    EXPECT_NE(run.Out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    const TCliRun help = RunInProcess({command, "--help"});
    EXPECT_EQ(help.Status, 0) << command;
    EXPECT_EQ(help.Out.rfind(std::string("Usage: quorvin-cli ") + command, 0), 0u) << help.Out;
    EXPECT_EQ(RunInProcess({"help", command}).Out, help.Out);
  }
}

// The same checks through the built program, so the exit status and both streams are the ones a
// shell sees, standard error's line included with its newline.
TEST(CliProgramTest, ExitStatusAndStreamsOfTheRealProgram)
{
  TCliRun run = RunProgram({"tags", Data("lossless-4colours.swf")});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, LosslessTags);

  run = RunProgram({"info", "/no/such/movie.swf"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err, "quorvin-cli: Cannot open file /no/such/movie.swf\n");

  run = RunProgram({"describe", Data("lossless-4colours.swf"), "seven"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err.rfind("quorvin-cli: INDEX must be a tag number", 0), 0u) << run.Err;
}

TEST(ProgressTest, TerminalLineIsRewrittenAndNotesGetLinesOfTheirOwn)
{
  std::ostringstream err;
  {
    // A zero interval draws every step. "quorvin-cli: exporting: 1 of 3" is 13 + 11 + 6 = 30
    // characters, which is why a note first blanks the line with 30 spaces, writes itself with a
    // newline, and later steps start a fresh line with \r.
    TProgress progress(err, true, "exporting", 3, std::chrono::milliseconds(0));
    progress.Step(1);
    progress.Note("quorvin-cli: tag 2 failed");
    progress.Step(2);
    progress.Step(3);
  }
  // The last blank comes when the progress goes out of scope at the closing brace.
  const std::string blank = "\r" + std::string(30, ' ') + "\r";
  EXPECT_EQ(err.str(), "\rquorvin-cli: exporting: 1 of 3" + blank + "quorvin-cli: tag 2 failed\n"
                       "\rquorvin-cli: exporting: 2 of 3\rquorvin-cli: exporting: 3 of 3" + blank);
}

// Thousands of items a second draw the line once in each interval: here
// the first step, then none within the hour.
TEST(ProgressTest, TerminalLineIsRedrawnAtMostOnceAnInterval)
{
  std::ostringstream err;
  {
    // With an interval of an hour, only the first of 5000 steps is drawn.
    TProgress progress(err, true, "scanning movies", 5000, std::chrono::hours(1));
    for (size_t done = 1; done <= 5000; ++done)
      progress.Step(done);
  }
  const std::string first = "quorvin-cli: scanning movies: 1 of 5000";
  // The closing blank is as long as the one line drawn.
  EXPECT_EQ(err.str(), "\r" + first + "\r" + std::string(first.size(), ' ') + "\r");
}

TEST(ProgressTest, LogGetsAPlainLineEverySoManyItems)
{
  std::ostringstream err;
  {
    // Not a terminal: no \r redrawing, only plain lines.
    TProgress progress(err, false, "exporting", 120);
    for (size_t done = 1; done <= 120; ++done)
      progress.Step(done);
  }
  // Lines come at 50 and 100; 120 is not a multiple of 50 and gets no line of its own.
  EXPECT_EQ(err.str(), "quorvin-cli: exporting: 50 of 120\nquorvin-cli: exporting: 100 of 120\n");
}

} // namespace
