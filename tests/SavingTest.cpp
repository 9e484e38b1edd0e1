// What saving keeps: the link a movie was opened through, its other names,
// its owner, group and mode, and a change someone else made since it was
// loaded; and a save cut short by a signal leaves nothing behind.
#include "base/SafeFileWriter.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "movie/SWFCompression.h"
#include "movie/SWFParser.h"
#include "PlainFilePermissions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A movie of one frame, told apart from others by its frame count.
Bytes MovieOfFrames(uint16_t frames)
{
  return Movie(Record(1, {}) + Record(0, {}), {6, 12, frames});
}

uint16_t FramesIn(const fs::path& file)
{
  TSWFParser movie;
  movie.LoadFromFile(file.string(), TSWFLoadMode::AnyCompression);
  return movie.FrameCount;
}

struct stat StatOf(const fs::path& file)
{
  struct stat info {};
  EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
  return info;
}

// Loads the movie by that name, gives it another frame count and saves it
// by the same name.
void EditFrames(const fs::path& file, uint16_t frames)
{
  TSWFParser movie;
  movie.LoadFromFile(file.string());
  movie.FrameCount = frames;
  movie.SaveToFile(file.string());
}

struct TLinkCase {
  const char* Name;
  // Makes the link (or links) to movies/movie.swf; returns the name opened.
  std::function<fs::path(const TScratchFolder& folder)> Link;
};

const TLinkCase LinkCases[] = {
    {"absolute link",
     [](const TScratchFolder& folder) {
       fs::create_symlink(folder / "movies/movie.swf", folder / "links/movie.swf");
       return folder / "links/movie.swf";
     }},
    {"relative link",
     [](const TScratchFolder& folder) {
       fs::create_symlink("../movies/movie.swf", folder / "links/movie.swf");
       return folder / "links/movie.swf";
     }},
    {"link to a link",
     [](const TScratchFolder& folder) {
       fs::create_symlink("../movies/movie.swf", folder / "links/last.swf");
       fs::create_symlink("last.swf", folder / "links/first.swf");
       return folder / "links/first.swf";
     }},
};

class SaveThroughLinks : public testing::TestWithParam<TLinkCase> {};

// The movie the link points to is written; the link stays as it was.
TEST_P(SaveThroughLinks, WritesTheTargetAndKeepsTheLink)
{
  TScratchFolder folder;
  fs::create_directories(folder / "movies");
  fs::create_directories(folder / "links");
  WriteFile(folder / "movies/movie.swf", MovieOfFrames(1));
  const fs::path opened = GetParam().Link(folder);
  const std::vector<std::string> links = NamesIn(folder / "links");

  EditFrames(opened, 7);
  EXPECT_EQ(FramesIn(folder / "movies/movie.swf"), 7);
  EXPECT_EQ(NamesIn(folder / "movies"), std::vector<std::string>{"movie.swf"});
  EXPECT_EQ(NamesIn(folder / "links"), links);
  for (const std::string& link : links)
    EXPECT_TRUE(fs::is_symlink(folder / "links" / link)) << link;

  EditFrames(opened, 8);  // the link's target is the file loaded, saved again
  EXPECT_EQ(FramesIn(folder / "movies/movie.swf"), 8);
}

INSTANTIATE_TEST_SUITE_P(Links, SaveThroughLinks, testing::ValuesIn(LinkCases),
                         NamedBy(&TLinkCase::Name));

// A rename would give the new movie to one name and leave the old one to
// the other: refused, and both names keep the one file.
TEST(Saving, FileWithSeveralNamesIsRefused)
{
  TScratchFolder folder;
  const Bytes before = MovieOfFrames(1);
  WriteFile(folder / "movie.swf", before);
  fs::create_hard_link(folder / "movie.swf", folder / "other.swf");
  const std::string name = (folder / "movie.swf").string();
  try {
    EditFrames(name, 7);
    FAIL() << "saved";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.what(), "Cannot write over " + name + ": the file has 2 names (hard links), and a new "
                            "file in its place would have this name alone, leaving the old one to the "
                            "others; write to another name");
    EXPECT_EQ(error.FileName(), name);
  }
  EXPECT_EQ(ReadFile(folder / "movie.swf"), before);
  EXPECT_EQ(StatOf(folder / "movie.swf").st_ino, StatOf(folder / "other.swf").st_ino);
  EXPECT_EQ(NamesIn(folder.Path()), (std::vector<std::string>{"movie.swf", "other.swf"}));
}

constexpr uid_t OtherUser = 4242;
constexpr gid_t OtherGroup = 4343;

// Only root can give a file to another user, so only root can set this up.
class SavingAsRoot : public testing::Test {
protected:
  void SetUp() override
  {
    if (::geteuid() != 0)
      GTEST_SKIP() << "only root can give a file to another user";
    WriteFile(File(), MovieOfFrames(1));
    ASSERT_EQ(::chown(File().c_str(), OtherUser, OtherGroup), 0);
    ASSERT_EQ(::chmod(File().c_str(), 0604), 0);
  }
  fs::path File() const { return Folder / "movie.swf"; }

  TScratchFolder Folder;
};

TEST_F(SavingAsRoot, KeepsOwnerGroupAndMode)
{
  for (const TSWFCompression compression : {TSWFCompression::None, TSWFCompression::ZLib}) {
    TSWFParser movie = LoadedMovie(File());
    SaveMovieToFile(movie, File().string(), compression);
    const struct stat saved = StatOf(File());
    EXPECT_EQ(saved.st_uid, OtherUser);
    EXPECT_EQ(saved.st_gid, OtherGroup);
    EXPECT_EQ(saved.st_mode & 07777, 0604u);
  }
  EXPECT_EQ(NamesIn(Folder.Path()), std::vector<std::string>{"movie.swf"});
}

// A writer that could not give the new file the old one's owner (any user
// but root) is refused before it writes anything.
TEST_F(SavingAsRoot, OwnerThatCannotBeKeptIsRefused)
{
  const Bytes before = ReadFile(File());
  TWithoutCapability plainUser(CAP_CHOWN);
  try {
    EditFrames(File(), 7);
    FAIL() << "saved";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.what(), "Cannot write over " + File().string() + ": it belongs to user 4242 and group "
                            "4343, and a new file in its place would not; write to another name");
  }
  EXPECT_EQ(ReadFile(File()), before);
  EXPECT_EQ(StatOf(File()).st_uid, OtherUser);
  EXPECT_EQ(NamesIn(Folder.Path()), std::vector<std::string>{"movie.swf"});
}

struct TChangeCase {
  const char* Name;
  // Another program's change to the file; returns what it leaves there.
  std::function<Bytes(const fs::path& file)> Change;
};

const TChangeCase ChangeCases[] = {
    {"written in place",
     [](const fs::path& file) {
       WriteFile(file, MovieOfFrames(2) + Hex("00"));
       return ReadFile(file);
     }},
    {"replaced by another file",
     [](const fs::path& file) {
       WriteFile(file.string() + ".new", MovieOfFrames(1));
       fs::rename(file.string() + ".new", file);
       return ReadFile(file);
     }},
    {"touched",
     [](const fs::path& file) {
       const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
       EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       return ReadFile(file);
     }},
};

class SavingOverAChangedFile : public testing::TestWithParam<TChangeCase> {};

// Whatever changed the file since the movie was loaded wins: saving over it
// is refused, compressed or not, with an error the window can tell apart.
TEST_P(SavingOverAChangedFile, IsRefusedAndKeepsTheChange)
{
  TScratchFolder folder;
  const fs::path file = folder / "movie.swf";
  WriteFile(file, MovieOfFrames(1));
  TSWFParser movie = LoadedMovie(file);
  const Bytes changed = GetParam().Change(file);
  for (const TSWFCompression compression : {TSWFCompression::None, TSWFCompression::ZLib}) {
    try {
      SaveMovieToFile(movie, file.string(), compression);
      ADD_FAILURE() << "saved";
    } catch (const ESWFError& error) {
      EXPECT_EQ(error.what(), file.string() + " changed on disk since it was read: writing over it would "
                                              "lose that change");
      EXPECT_EQ(error.Kind(), TSWFErrorKind::ChangedOnDisk);
      EXPECT_EQ(error.FileName(), file.string());
    }
  }
  EXPECT_EQ(ReadFile(file), changed);
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"movie.swf"});
}

INSTANTIATE_TEST_SUITE_P(Changes, SavingOverAChangedFile, testing::ValuesIn(ChangeCases),
                         NamedBy(&TChangeCase::Name));

// A movie saved over its own file may be saved there again; other files
// are no concern of the check, nor is a file that is gone.
TEST(Saving, OnlyAChangeByOthersIsRefused)
{
  TScratchFolder folder;
  const fs::path file = folder / "movie.swf";
  WriteFile(file, MovieOfFrames(1));
  WriteFile(folder / "other.swf", MovieOfFrames(1));
  TSWFParser movie = LoadedMovie(file);
  movie.SaveToFile(file.string());
  movie.FrameCount = 5;
  SaveMovieToFile(movie, file.string(), TSWFCompression::LZMA);
  EXPECT_EQ(FramesIn(file), 5);

  WriteFile(folder / "other.swf", MovieOfFrames(2));  // never loaded: nothing to keep
  movie.SaveToFile((folder / "other.swf").string());
  EXPECT_EQ(FramesIn(folder / "other.swf"), 5);

  fs::remove(file);
  movie.SaveToFile(file.string());
  EXPECT_EQ(FramesIn(file), 5);

  TSWFParser fromMemory;
  fromMemory.LoadFromBytes(MovieOfFrames(3));
  fromMemory.SaveToFile(file.string());
  EXPECT_EQ(FramesIn(file), 3);
}

// A change while the new file is being written is found just before the
// rename, which would otherwise undo it.
TEST(Saving, ChangeDuringTheWriteIsFoundBeforeTheRename)
{
  TScratchFolder folder;
  const fs::path file = folder / "movie.swf";
  WriteFile(file, MovieOfFrames(1));
  const std::optional<TFileIdentity> read = CurrentIdentity(file.string());
  TSafeFileWriter writer(file.string(), TCommitMode::Durable, read);
  writer.Write(MovieOfFrames(9));
  WriteFile(file, MovieOfFrames(2) + Hex("00"));
  try {
    writer.Commit();
    FAIL() << "committed";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.Kind(), TSWFErrorKind::ChangedOnDisk);
  }
  EXPECT_EQ(ReadFile(file), MovieOfFrames(2) + Hex("00"));
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"movie.swf"});
}

// A small file system of its own, where root may make one.
class TSmallFileSystem {
public:
  TSmallFileSystem(const fs::path& folder, const char* size) : FFolder(folder)
  {
    fs::create_directory(folder);
    FMounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size) == 0;
  }
  ~TSmallFileSystem()
  {
    if (FMounted)
      ::umount2(FFolder.c_str(), MNT_DETACH);
  }
  TSmallFileSystem(const TSmallFileSystem&) = delete;
  TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;
  bool Mounted() const { return FMounted; }

private:
  fs::path FFolder;
  bool FMounted = false;
};

// A disk that fills up during the save: the save fails with the system's
// reason, and the old movie stays whole, with nothing beside it.
TEST(Saving, FullDiskLeavesTheOldMovieWhole)
{
  TScratchFolder folder;
  const TSmallFileSystem disk(folder / "disk", "size=1m");
  if (!disk.Mounted())
    GTEST_SKIP() << "cannot make a file system here (only root can)";
  const fs::path file = folder / "disk/movie.swf";
  std::mt19937 random(7);
  Bytes noise(600 << 10);  // that does not deflate: compressed, the save is as large
  for (uint8_t& byte : noise)
    byte = static_cast<uint8_t>(random());
  WriteFile(file, Movie(Record(1000, noise) + Record(0, {})));
  const Bytes before = ReadFile(file);
  TSWFParser movie = LoadedMovie(file);
  for (const TSWFCompression compression : {TSWFCompression::None, TSWFCompression::ZLib}) {
    try {
      SaveMovieToFile(movie, file.string(), compression);
      ADD_FAILURE() << "saved";
    } catch (const ESWFError& error) {
      EXPECT_EQ(error.what(), "Cannot write file " + file.string() + ": No space left on device");
    }
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(NamesIn(folder / "disk"), std::vector<std::string>{"movie.swf"});
  }
}

class SaveCutShortBySignal : public testing::TestWithParam<int> {};

// The program ends as the signal would end it, without the temporary file
// and with the old movie whole.
TEST_P(SaveCutShortBySignal, LeavesNoTemporaryFile)
{
  const int signal = GetParam();
  struct sigaction current {};
  ::sigaction(signal, nullptr, &current);
  if (current.sa_handler == SIG_IGN)
    GTEST_SKIP() << "the signal is ignored here (as under nohup), and so it ends nothing";
  TScratchFolder folder;
  const fs::path file = folder / "movie.swf";
  WriteFile(file, MovieOfFrames(1));
  EXPECT_EXIT(
      {
        TSafeFileWriter writer(file.string());
        writer.Write(MovieOfFrames(2));
        writer.Write(Bytes(2 << 20, 0));  // beyond the buffer: on disk
        std::raise(signal);
      },
      testing::KilledBySignal(signal), "");
  EXPECT_EQ(ReadFile(file), MovieOfFrames(1));
  EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{"movie.swf"});
}

INSTANTIATE_TEST_SUITE_P(Signals, SaveCutShortBySignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

} // namespace
