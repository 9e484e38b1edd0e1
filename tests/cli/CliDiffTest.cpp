// quorvin-cli diff: the tag-level difference of two movies.
#include "CliTestSupport.h"
#include "MovieDiff.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Two movies, the status diff must exit with, and its whole standard output.
struct TDiffCase {
  std::string A;
  std::string B;
  int Status;
  std::string Out;
};

TEST(CliDiffTest, NamesWhatDiffersAndExitsAsDiffDoes)
{
  const TScratchFolder folder;
  const std::string edited = (folder / "edited.swf").string();
  // The edited movie every later case compares against, so the test stops if it cannot be made.
  ASSERT_EQ(RunInProcess({"replace", Data("lossless-4colours.swf"), "1", Data("colour.jpg"), "-o", edited}).Status, 0);
  const std::string sound = Data("check/sound.swf");
  const std::string afterEnd = Data("check/after-end.swf");
  // Equal movies give status 0 and no output. Any difference gives 1 and one line per difference:
  // header fields, then added, removed or changed tags, or warnings of one side. A file that
  // cannot be opened gives 2 with nothing on standard output.
  const TDiffCase cases[] = {
      {Data("ffmpeg-mjpeg.swf"), Data("ffmpeg-mjpeg.swf"), 0, ""},
      {Data("ffmpeg-mjpeg.swf"), Data("ffmpeg-mjpeg-zws.swf"), 1, "header compression: FWS -> ZWS\n"},
      {Data("lossless-4colours.swf"), edited, 1,
       "changed tag 1 (tagDefineBitsLossless): 44 -> 47 bytes; picture lossless3 5 x 3 -> lossless3 32 x 32\n"},
      {sound, afterEnd, 1, "added tag 9 (tagShowFrame), 0 bytes (in the second)\n"},
      {afterEnd, sound, 1, "removed tag 9 (tagShowFrame), 0 bytes\n"},
      {sound, Data("check/cut-off.swf"), 1,
       "warning of the second: record 9 at offset 439: the body of tagSetBackgroundColor (20 bytes) is cut off "
       "after 5 bytes; 7 bytes ignored\n"},
      {sound, Data("no-such.swf"), 2, ""},
  };
  for (const TDiffCase& c : cases) {
    const TCliRun run = RunInProcess({"diff", c.A, c.B});
    EXPECT_EQ(run.Status, c.Status) << c.A << ' ' << c.B << '\n' << run.Err;
    EXPECT_EQ(run.Out, c.Out) << c.A << ' ' << c.B;
  }
  // The error for the missing file goes to standard error.
  EXPECT_EQ(RunInProcess({"diff", sound, Data("no-such.swf")}).Err,
            "quorvin-cli: Cannot open file " + Data("no-such.swf") + "\n");

  // JSON gives one object with the header differences (here none) and, for a changed tag, its
  // description before and after.
  const TCliRun json = RunInProcess({"diff", "--json", Data("lossless-4colours.swf"), edited});
  EXPECT_EQ(json.Status, 1);
  EXPECT_EQ(json.Out, "{\"schema\": 2, \"before\": \"" + Data("lossless-4colours.swf") + "\", \"after\": \"" + edited +
                          "\", \"same\": false, \"header\": [], \"tags\": [{\"change\": \"changed\", \"before\": "
                          "{\"tagIndex\": 1, \"code\": 20, \"name\": \"tagDefineBitsLossless\", \"length\": 44, "
                          "\"picture\": {\"kind\": \"DefineBitsLossless\", \"format\": \"lossless3\", \"characterId\": 1, "
                          "\"width\": 5, \"height\": 3, \"alpha\": false}}, \"after\": {\"tagIndex\": 1, \"code\": 20, "
                          "\"name\": \"tagDefineBitsLossless\", \"length\": 47, \"picture\": {\"kind\": "
                          "\"DefineBitsLossless\", \"format\": \"lossless3\", \"characterId\": 1, \"width\": 32, "
                          "\"height\": 32, \"alpha\": false}}}]}\n");
}

// Records inserted, removed and changed amid alike ones are told apart,
// and the alike ones stay matched however far they move.
TEST(MovieDiffTest, AlikeRecordsStayMatched)
{
  // b inserts a code-26 record at index 1, changes the second code-2 record from 02 00 to 02 01,
  // and drops the code-12 record.
  const Bytes a = Record(9, Hex("FF FF FF")) + Record(2, Hex("01 00")) + Record(2, Hex("02 00")) +
                  Record(12, Hex("00")) + Record(1, {}) + Record(0, {});
  const Bytes b = Record(9, Hex("FF FF FF")) + Record(26, Hex("07")) + Record(2, Hex("01 00")) +
                  Record(2, Hex("02 01")) + Record(1, {}) + Record(0, {});
  TSWFParser before;
  before.LoadFromBytes(Movie(a));
  TSWFParser after;
  after.LoadFromBytes(Movie(b));
  const TMovieDiff diff = DiffMovies(before, after);
  EXPECT_TRUE(diff.Header.empty());
  std::vector<std::tuple<TTagChangeKind, int32_t, int32_t>> changes;
  for (const TTagChange& change : diff.Tags)
    changes.emplace_back(change.Kind, change.Before, change.After);
  // Each change holds the index in before and in after, with -1 for the side that lacks the
  // record. The alike 01 00 record moves from index 1 to 2 and is not reported.
  EXPECT_EQ(changes, (std::vector<std::tuple<TTagChangeKind, int32_t, int32_t>>{
                         {TTagChangeKind::Added, -1, 1},
                         {TTagChangeKind::Changed, 2, 3},
                         {TTagChangeKind::Removed, 3, -1}}));
  // A movie compared with itself has no change at all.
  EXPECT_TRUE(DiffMovies(before, before).Same());
}

} // namespace
