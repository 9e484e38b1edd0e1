// quorvin-cli scan: one JSON line per movie, the same with one worker or many.
#include "CliTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Takes the text between the quote that opens the value of "path" and the next quote; the 9 is the
// length of the key with its colon, space and opening quote, so a path that holds a quote would be
// cut short there.
std::string PathOf(const std::string& record)
{
  const size_t start = record.find("\"path\": \"") + 9;
  return record.substr(start, record.find('"', start) - start);
}

// A small collection: movies of every compression, a damaged one, files
// that are no movies, in nested folders; one file is not named .swf.
class CliScanTest : public testing::Test {
protected:
  // Seven files go in: six named .swf in any letter case, among them a JPEG under a movie's name
  // and a damaged compressed movie, and one JPEG named .jpg, which a scan of the folder leaves
  // out, as the six records expected below show.
  void SetUp() override
  {
    // create_directories makes a and a/b in one call; copy_file cannot create the folders its
    // targets need.
    std::filesystem::create_directories(FFolder / "a" / "b");
    std::filesystem::copy_file(TestData("ffmpeg-mjpeg.swf"), FFolder / "plain.swf");
    std::filesystem::copy_file(TestData("ffmpeg-mjpeg-cws.swf"), FFolder / "a" / "zlib.swf");
    std::filesystem::copy_file(TestData("ffmpeg-mjpeg-zws.swf"), FFolder / "a" / "b" / "LZMA.SWF");
    std::filesystem::copy_file(TestData("compressed/cws-damaged.swf"), FFolder / "a" / "damaged.swf");
    std::filesystem::copy_file(TestData("lossless-4colours.swf"), FFolder / "a" / "b" / "lossless.swf");
    std::filesystem::copy_file(TestData("colour.jpg"), FFolder / "a" / "picture.swf");
    std::filesystem::copy_file(TestData("colour.jpg"), FFolder / "a" / "picture.jpg");  // not taken
  }

  // The tests expect records to carry paths spelled exactly as this join of the folder and a
  // relative name, so they compare them as strings.
  std::string Path(const std::string& name) const { return (FFolder / name).string(); }

  // gtest builds a new fixture for each test, so each test gets its own folder and its own copies.
  TScratchFolder FFolder;
};

// The run with one worker is the reference: with --sorted, four workers must give the same text
// byte for byte, while without it the test allows any order and compares only the sorted lines;
// -j4 checks the joined form of the option.
TEST_F(CliScanTest, OneWorkerAndManyGiveTheSameRecords)
{
  const TCliRun one = RunInProcess({"scan", "-j", "1", FFolder.Path().string()});
  EXPECT_EQ(one.Status, 0) << one.Err;
  const TCliRun sorted = RunInProcess({"scan", "-j", "4", "--sorted", FFolder.Path().string()});
  const TCliRun unsorted = RunInProcess({"scan", "-j4", FFolder.Path().string()});
  EXPECT_EQ(sorted.Out, one.Out);
  std::vector<std::string> lines = Lines(unsorted.Out);
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> expected = Lines(one.Out);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);

  // In input order: a folder gives its movies by path.
  std::vector<std::string> paths;
  for (const std::string& record : Lines(one.Out))
    paths.push_back(PathOf(record));
  // Byte order of the paths: a/b comes before a/damaged because 'b' < 'd', LZMA.SWF before
  // lossless.swf because 'L' (0x4C) < 'l' (0x6C), and plain.swf last because 'p' follows 'a'.
  EXPECT_EQ(paths, (std::vector<std::string>{Path("a/b/LZMA.SWF"), Path("a/b/lossless.swf"),
                                             Path("a/damaged.swf"), Path("a/picture.swf"),
                                             Path("a/zlib.swf"), Path("plain.swf")}));
  // picture.swf, a JPEG under a movie's name, is the one that fails; the damaged movie still gives
  // a record without this count rising, and the summary counts movies, not folders.
  EXPECT_EQ(one.Err, "quorvin-cli: 1 of 6 movies could not be read; their records say why\n");
}

TEST_F(CliScanTest, CompressedMoviesGiveTheRecordOfTheMovieTheyHold)
{
  const std::vector<std::string> lines = Lines(RunInProcess({"scan", "--sorted", Path("plain.swf"),
                                                             Path("a/zlib.swf"), Path("a/b/LZMA.SWF")}).Out);
  ASSERT_EQ(lines.size(), 3u);
  // A record without a "tags" key would make find return npos, and substr would then throw
  // std::out_of_range, failing the test.
  const auto rest = [](const std::string& record) { return record.substr(record.find("\"tags\"")); };
  EXPECT_EQ(rest(lines[1]), rest(lines[0]));
  EXPECT_EQ(rest(lines[2]), rest(lines[0]));
  EXPECT_NE(lines[1].find("\"compression\": \"zlib\", \"header\": {\"signature\": \"CWS\""),
            std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("\"compression\": \"lzma\", \"header\": {\"signature\": \"ZWS\""),
            std::string::npos) << lines[2];
}

// The expected record shows that tags are grouped by code in rising order with a count (code 20
// appears at indices 1 and 3, so 2), while pictures are listed one by one; the picture of tag 3
// has damaged zlib data yet only gets draws false and an error, with status 0 and nothing on
// standard error.
TEST_F(CliScanTest, RecordOfAMovieWithPictures)
{
  const std::string path = Path("a/b/lossless.swf");
  const TCliRun run = RunInProcess({"scan", path});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(run.Out,
            "{\"schema\": 2, \"path\": \"" + path + "\", \"size\": 146, \"compression\": \"none\", \"header\": "
            "{\"signature\": \"FWS\", \"version\": 8, \"fileLength\": 146, \"width\": 550, "
            "\"height\": 400, \"frameRate\": 12, \"frameCount\": 1, \"tagCount\": 6}, "
            "\"warnings\": [], \"tags\": ["
            "{\"code\": 0, \"name\": \"tagEnd\", \"type\": \"End\", \"count\": 1}, "
            "{\"code\": 1, \"name\": \"tagShowFrame\", \"type\": \"ShowFrame\", \"count\": 1}, "
            "{\"code\": 9, \"name\": \"tagSetBackgroundColor\", \"type\": \"SetBackgroundColor\", \"count\": 1}, "
            "{\"code\": 20, \"name\": \"tagDefineBitsLossless\", \"type\": \"DefineBitsLossless\", \"count\": 2}, "
            "{\"code\": 36, \"name\": \"tagDefineBitsLossless2\", \"type\": \"DefineBitsLossless2\", \"count\": 1}], "
            "\"pictures\": ["
            "{\"tagIndex\": 1, \"code\": 20, \"name\": \"tagDefineBitsLossless\", \"type\": \"DefineBitsLossless\", "
            "\"characterId\": 1, \"kind\": \"DefineBitsLossless\", \"format\": \"lossless3\", \"width\": 5, "
            "\"height\": 3, \"alpha\": false, \"draws\": true}, "
            "{\"tagIndex\": 2, \"code\": 36, \"name\": \"tagDefineBitsLossless2\", \"type\": \"DefineBitsLossless2\", "
            "\"characterId\": 2, \"kind\": \"DefineBitsLossless2\", \"format\": \"lossless3\", \"width\": 5, "
            "\"height\": 3, \"alpha\": true, \"draws\": true}, "
            "{\"tagIndex\": 3, \"code\": 20, \"name\": \"tagDefineBitsLossless\", \"type\": \"DefineBitsLossless\", "
            "\"characterId\": 3, \"kind\": \"DefineBitsLossless\", \"format\": \"lossless5\", \"width\": 2, "
            "\"height\": 2, \"alpha\": false, \"draws\": false, \"error\": \"tag 3 (tagDefineBitsLossless): "
            "the zlib data are damaged\"}]}\n");
}

// A movie that cannot be read is a record, never the end of the run.
TEST_F(CliScanTest, UnreadableMoviesGiveRecordsWithTheirError)
{
  // missing.swf is never created; its record has size null and kind input-output, while the JPEG
  // gets its real size of 333 bytes and kind not-a-movie. Status stays 0 however many fail; only
  // the summary line reports them.
  const std::string missing = Path("missing.swf");
  const TCliRun run = RunInProcess({"scan", "--sorted", missing, Path("a/picture.jpg"), Path("plain.swf")});
  EXPECT_EQ(run.Status, 0);
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "{\"schema\": 2, \"path\": \"" + missing + "\", \"size\": null, \"error\": \"Cannot open file " +
                          missing + "\", \"errorKind\": \"input-output\"}");
  EXPECT_EQ(lines[1], "{\"schema\": 2, \"path\": \"" + Path("a/picture.jpg") + "\", \"size\": 333, \"error\": "
                      "\"Invalid SWF signature\", \"errorKind\": \"not-a-movie\"}");
  // The good movie's record carries no "error" key at all.
  EXPECT_EQ(lines[2].find("\"error\""), std::string::npos);
  EXPECT_EQ(run.Err, "quorvin-cli: 2 of 3 movies could not be read; their records say why\n");
}

TEST_F(CliScanTest, PathsFromAListFile)
{
  // The list has a blank line and a CRLF ending; the three records expected show that the blank
  // line gives nothing and the \r is not taken as part of the path, and the folder a/b expands to
  // its two movies in byte order.
  const std::string list = Path("plain.swf") + "\n\n" + Path("a/b") + "\r\n";
  WriteFile(FFolder / "list", Bytes(list.begin(), list.end()));
  const TCliRun run = RunInProcess({"scan", "--sorted", "--files-from", Path("list")});
  EXPECT_EQ(run.Status, 0) << run.Err;
  std::vector<std::string> paths;
  for (const std::string& record : Lines(run.Out))
    paths.push_back(PathOf(record));
  EXPECT_EQ(paths, (std::vector<std::string>{Path("plain.swf"), Path("a/b/LZMA.SWF"),
                                             Path("a/b/lossless.swf")}));
}

// Runs the built program through the shell rather than RunCli in process; each of the six lines
// must be a whole JSON object, so records of the two workers must not be mixed within a line.
TEST_F(CliScanTest, TheProgramWritesJsonLinesWithWorkers)
{
  const TCliRun run = RunProgram({"scan", "-j", "2", FFolder.Path().string()});
  EXPECT_EQ(run.Status, 0);
  const std::vector<std::string> lines = Lines(run.Out);
  EXPECT_EQ(lines.size(), 6u);
  for (const std::string& line : lines)
    EXPECT_TRUE(line.starts_with("{\"schema\": 2, \"path\": ") && line.ends_with("}")) << line;
}

// Usage errors end with status 2 and are matched by a part of the message; -j is tried both
// separate and joined, and 0 lies outside 1 to 1024. A list file that cannot be opened is not a
// usage error: it gives status 1 and the full message.
TEST(CliScanUsageTest, WrongArgumentsAreUsageErrors)
{
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"scan"}, "missing PATH"},
      {{"scan", "-j", "0", "x.swf"}, "-j takes a number of workers from 1 to 1024, not '0'"},
      {{"scan", "-j", "two", "x.swf"}, "not 'two'"},
      {{"scan", "-jx", "x.swf"}, "not 'x'"},
      {{"scan", "--files-from"}, "'--files-from' needs a value"},
  };
  for (const auto& [arguments, message] : cases) {
    const TCliRun run = RunInProcess(arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
  }
  const TCliRun run = RunInProcess({"scan", "--files-from", "/no/such/list"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "quorvin-cli: Cannot open file /no/such/list\n");
}

} // namespace
