// The command line against what a hostile tester tries: file names that are
// no UTF-8, files that are no regular files, and the like.
#include "CliTestSupport.h"
#include "TestSupport.h"
#include "text/Json.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(JsonTest, StringsAreValidUtf8WithOtherBytesEscapedReversibly)
{
  // Text holds the raw bytes passed in; Json is the exact expected result, surrounding quotes
  // included.
  const struct {
    std::string Text;
    std::string Json;
  } cases[] = {
      {"plain/path.swf", "\"plain/path.swf\""},
      {"quote \" back \\ tab \t nl \n \x01", "\"quote \\\" back \\\\ tab \\t nl \\n \\u0001\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},  // é € 😀
      {"latin1 caf\xE9.swf", "\"latin1 caf\\udce9.swf\""},
      {"\xFF\xFE", "\"\\udcff\\udcfe\""},
      {"overlong \xC0\xAF", "\"overlong \\udcc0\\udcaf\""},
      {"surrogate \xED\xA0\x80", "\"surrogate \\udced\\udca0\\udc80\""},
      {"cut \xE2\x82", "\"cut \\udce2\\udc82\""},
      {"beyond \xF4\x90\x80\x80", "\"beyond \\udcf4\\udc90\\udc80\\udc80\""},
      {"lone continuation \x80", "\"lone continuation \\udc80\""},
  };
  // Streaming the input into the failure report names the case that went wrong.
  for (const auto& c : cases)
    EXPECT_EQ(JsonString(c.Text), c.Json) << c.Text;
}

TEST(CliRoughEdgesTest, ScanOfANameThatIsNoUtf8GivesValidJson)
{
  const TScratchFolder folder;
  const std::string name = (folder / "caf\xE9.swf").string();
  std::filesystem::copy_file(TestData("lossless-4colours.swf"), name);
  const TCliRun run = RunInProcess({"scan", folder.Path().string()});
  EXPECT_EQ(run.Status, 0);
  // Only the start of the output is checked: the schema number, then the path with the folder part
  // verbatim and the file name escaped.
  EXPECT_TRUE(run.Out.starts_with("{\"schema\": 2, \"path\": \"" + folder.Path().string() + "/caf\\udce9.swf\", ")) << run.Out;
}

// Named directly, anything but a regular file is refused at once, with what
// it is; a FIFO is never opened to wait for a writer.
TEST(CliRoughEdgesTest, OnlyRegularFilesAreRead)
{
  const TScratchFolder folder;
  const std::string fifo = (folder / "picture.png").string();
  // Mode 0600 gives only the owner read and write; the test stops if the FIFO cannot be made,
  // since every case below needs it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The same message is expected wherever the FIFO stands: as movie, second movie, picture or list
  // of files.
  const std::string isFifo = "Cannot open file " + fifo + ": it is a FIFO (named pipe), not a regular file";
  const std::string movie = Data("lossless-4colours.swf");
  const std::string out = (folder / "out.swf").string();
  const struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } cases[] = {
      {{"info", fifo}, isFifo},
      {{"check", fifo}, isFifo},
      {{"diff", movie, fifo}, isFifo},
      {{"report", fifo, "-o", out}, isFifo},
      {{"replace", movie, "1", fifo, "-o", out}, isFifo},
      {{"scan", "--files-from", fifo}, isFifo},
      {{"info", "/dev/null"}, "Cannot open file /dev/null: it is a device, not a regular file"},
      {{"info", folder.Path().string()},
       "Cannot open file " + folder.Path().string() + ": it is a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    const TCliRun run = RunProgram(c.Arguments);
    // Any nonzero status passes, and the message may appear anywhere in standard error.
    EXPECT_NE(run.Status, 0) << c.Arguments[0];
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.Arguments[0] << ": " << run.Err;
  }
  // No writing command may leave an output file behind after refusing.
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Arguments that cannot do what they seem to ask are refused with status 2.
TEST(CliRoughEdgesTest, DashAndNothingToDoAreRefused)
{
  const TScratchFolder folder;
  const std::string movie = Data("lossless-4colours.swf");
  const std::string out = (folder / "out.swf").string();
  const std::string list = (folder / "empty.txt").string();
  WriteFile(list, Hex("23 0A"));  // "#" and a line break: no pairs
  const struct {
    std::vector<std::string> Arguments;
    std::string Message;
  } cases[] = {
      {{"decompress", movie, "-"}, "OUT '-': standard input and output cannot stand for it here; name a file"},
      {{"decompress", "-", out}, "IN '-': standard input"},
      {{"info", "-"}, "movie '-': standard input"},
      {{"export", movie, "1", "-"}, "OUT '-': standard input"},
      {{"replace", movie, "1", Data("colour.jpg"), "-o", "-"}, "OUT '-': standard input"},
      {{"replace", movie, "-o", out}, "nothing to replace: give INDEX PICTURE pairs, or a --list that holds some"},
      {{"replace", movie, "--list", list, "-o", out}, "nothing to replace"},
  };
  for (const auto& c : cases) {
    const TCliRun run = RunInProcess(c.Arguments);
    // Each case must exit with exactly 2, and standard error must begin with the program name and
    // the message, which several cases give only in part.
    EXPECT_EQ(run.Status, 2) << c.Arguments[0];
    EXPECT_TRUE(run.Err.starts_with("quorvin-cli: " + c.Message)) << run.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  // A dash taken as a file name would leave a file called "-" in the working directory.
  EXPECT_FALSE(std::filesystem::exists("-"));
  // After all the refusals, --version must still succeed and print the program name first.
  const TCliRun version = RunInProcess({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_TRUE(version.Out.starts_with("quorvin-cli ")) << version.Out;
}

} // namespace
