// What quorvin-cli keeps when it writes a file: the symbolic link written
// through, every edit of two runs at once on one movie, and the old movie
// whole when a signal ends a save.
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "CliTestSupport.h"
#include "movie/SWFParser.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

Bytes RecordOf(const TSWfTag& tag)
{
  TMemoryStream out;
  tag.SaveToStream(out);
  return out.TakeBytes();
}

Bytes BodyOf(const fs::path& movieFile, size_t index)
{
  const TSWFParser movie = LoadedMovie(movieFile);
  const auto data = movie.Tags()[index].Data();
  return Bytes(data.begin(), data.end());
}

// The two good pictures of lossless-4colours.swf (tags 1 and 2), then a
// record of extra bytes that makes every load and save take a while.
Bytes TwoPicturesAnd(const Bytes& extra)
{
  const TSWFParser source = LoadedMovie(TestData("lossless-4colours.swf"));
  Bytes records = RecordOf(source.Tags()[0]) + RecordOf(source.Tags()[1]) + RecordOf(source.Tags()[2]);
  return Movie(records + Record(1000, extra, true) + Record(0, {}));
}

// The movie as a CWS file, its data stored in deflate's blocks as they are.
Bytes Deflated(const Bytes& movie)
{
  uLongf size = compressBound(static_cast<uLong>(movie.size() - 8));
  Bytes file(8 + size);
  std::copy_n(movie.begin(), 8, file.begin());
  file[0] = 'C';
  EXPECT_EQ(compress2(file.data() + 8, &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8), 0), Z_OK);
  file.resize(8 + size);
  return file;
}

struct TWriteCase {
  const char* Name;
  const char* Target;   // in the folder "files", written through the link "link" + extension
  const char* Content;  // the test file it holds first
  // The command line, given the name of the link.
  std::function<std::vector<std::string>(const std::string& link)> Arguments;
};

const TWriteCase WriteCases[] = {
    {"replace in place", "movie.swf", "lossless-4colours.swf",
     [](const std::string& link) {
       return std::vector<std::string>{"replace", link, "1", Data("png/rgba8.png"), "--in-place"};
     }},
    {"replace to OUT", "movie.swf", "lossless-4colours.swf",
     [](const std::string& link) {
       return std::vector<std::string>{"replace", Data("lossless-4colours.swf"), "1", Data("png/rgba8.png"), "-o",
                                       link};
     }},
    {"decompress in place", "movie.swf", "ffmpeg-mjpeg-cws.swf",
     [](const std::string& link) { return std::vector<std::string>{"decompress", link, link, "--in-place"}; }},
    {"export", "picture.png", "png/rgba8.png",
     [](const std::string& link) {
       return std::vector<std::string>{"export", Data("lossless-4colours.swf"), "1", link};
     }},
};

class CliWriteThroughLink : public testing::TestWithParam<TWriteCase> {};

// Every file the program writes goes to the file the link points to; the
// link stays a link, and nothing else is left in either folder.
TEST_P(CliWriteThroughLink, WritesTheTargetAndKeepsTheLink)
{
  TScratchFolder folder;
  fs::create_directory(folder / "files");
  const fs::path target = folder / "files" / GetParam().Target;
  WriteFile(target, ReadFile(TestData(GetParam().Content)));
  const Bytes before = ReadFile(target);
  const fs::path link = folder / ("link" + target.extension().string());
  fs::create_symlink(fs::path("files") / GetParam().Target, link);

  const TCliRun run = RunProgram(GetParam().Arguments(link.string()));
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), fs::path("files") / GetParam().Target);
  EXPECT_NE(ReadFile(target), before);
  EXPECT_EQ(NamesIn(folder / "files"), std::vector<std::string>{GetParam().Target});
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"files", link.filename().string()}));
}

INSTANTIATE_TEST_SUITE_P(Commands, CliWriteThroughLink, testing::ValuesIn(WriteCases), NamedBy(&TWriteCase::Name));

// Two runs at once, each giving one tag a new picture in place: both edits
// are in the movie, or a run that lost the race says so and changed
// nothing. Never do both succeed with one edit lost.
TEST(CliConcurrentEdits, NoEditIsLost)
{
  TScratchFolder folder;
  const fs::path movie = folder / "movie.swf";
  const Bytes original = TwoPicturesAnd(Bytes(16 << 20, 0x5A));
  for (int round = 0; round < 5; ++round) {
    WriteFile(movie, original);
    const Bytes tag1 = BodyOf(movie, 1);
    const Bytes tag2 = BodyOf(movie, 2);
    TRunningProgram first({"replace", movie.string(), "1", Data("png/rgba8.png"), "--in-place"});
    TRunningProgram second({"replace", movie.string(), "2", Data("colour.jpg"), "--in-place"});
    const TCliRun runs[] = {first.Finish(), second.Finish()};
    const bool changed[] = {BodyOf(movie, 1) != tag1, BodyOf(movie, 2) != tag2};
    for (int i = 0; i < 2; ++i) {
      if (runs[i].Status == 0) {
        EXPECT_TRUE(changed[i]) << "round " << round << ": the edit of run " << i << " is lost";
      } else {
        EXPECT_EQ(runs[i].Status, 1) << runs[i].Err;
        EXPECT_NE(runs[i].Err.find(movie.string() + " changed on disk since it was read"), std::string::npos)
            << runs[i].Err;
      }
    }
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"movie.swf"});
  }
}

// A run that finds the movie locked waits, says so, and then edits what the
// holder of the lock left: a new file in the place of the one it locked.
TEST(CliConcurrentEdits, WaitForTheLockAndEditWhatItsHolderSaved)
{
  TScratchFolder folder;
  const fs::path movie = folder / "movie.swf";
  WriteFile(movie, TwoPicturesAnd({}));
  const Bytes tag2 = BodyOf(movie, 2);
  ASSERT_EQ(RunProgram({"replace", movie.string(), "1", Data("png/rgba8.png"), "-o", (folder / "held.swf").string()})
                .Status, 0);
  const Bytes heldTag1 = BodyOf(folder / "held.swf", 1);
  ASSERT_NE(heldTag1, BodyOf(movie, 1));
  const int held = ::open(movie.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  TRunningProgram run({"replace", movie.string(), "2", Data("colour.jpg"), "--in-place"});
  const std::string waiting = "quorvin-cli: waiting while another program edits " + movie.string() + "\n";
  for (int tries = 0; run.ErrSoFar() != waiting && tries < 10000; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(run.ErrSoFar(), waiting);
  fs::rename(folder / "held.swf", movie);  // the holder's save
  ::close(held);
  const TCliRun finished = run.Finish();
  EXPECT_EQ(finished.Status, 0) << finished.Err;
  EXPECT_EQ(BodyOf(movie, 1), heldTag1);
  EXPECT_NE(BodyOf(movie, 2), tag2);
}

// Bytes that do not deflate: the save writes about as much as it reads.
Bytes Noise(size_t size)
{
  std::mt19937_64 random(7);
  Bytes bytes(size);
  for (size_t i = 0; i + 8 <= size; i += 8) {
    const uint64_t word = random();
    std::memcpy(bytes.data() + i, &word, 8);
  }
  return bytes;
}

// The name of a temporary file of a save in the folder, once it holds
// something; empty when the program ended first.
std::string TemporaryFileOnceWritten(const fs::path& folder, pid_t program)
{
  for (;;) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::error_code gone;
      if (entry.path().filename().string().rfind(".quorvin-save-", 0) == 0 &&
          fs::file_size(entry.path(), gone) > 0 && !gone)
        return entry.path().string();
    }
    siginfo_t ended {};
    if (::waitid(P_PID, static_cast<id_t>(program), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
      return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A compressed movie of 16 MB is saved compressed again, which takes half a
// second or so; SIGTERM comes once the new file is being written.
TEST(CliSignals, TerminatedSaveLeavesTheOldMovieAndNoTemporaryFile)
{
  TScratchFolder folder;
  const fs::path movie = folder / "movie.swf";
  WriteFile(movie, Deflated(TwoPicturesAnd(Noise(16 << 20))));
  const Bytes before = ReadFile(movie);
  TRunningProgram save({"replace", movie.string(), "1", Data("png/rgba8.png"), "--in-place"});
  ASSERT_NE(TemporaryFileOnceWritten(folder.Path(), save.Pid()), "") << "the save ended before it could be cut short";
  ::kill(save.Pid(), SIGTERM);
  const TCliRun run = save.Finish();
  EXPECT_EQ(run.Signal, SIGTERM) << run.Err;
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"movie.swf"});
  EXPECT_EQ(ReadFile(movie), before);
}

} // namespace
