// A file the user may not write is never replaced: every writer refuses it
// with the message a plain create-and-truncate would give, and leaves it and
// its folder as they were.
#include "CaseNames.h"
#include "PlainFilePermissions.h"
#include "TestSupport.h"
#include "base/SafeFileWriter.h"
#include "base/SWFErrors.h"
#include "base/SWFStreams.h"
#include "pictures/Bitmap.h"
#include "pictures/PictureFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <ostream>

namespace {

// One writer under test: its name labels the test case, and Write writes some content to the file
// name it is given.
struct TWriter {
  const char* Name;
  std::function<void(const std::string& fileName)> Write;
};

void PrintTo(const TWriter& writer, std::ostream* out)
{
  *out << writer.Name;
}

// Each writer runs through both tests below, so each must refuse a read-only target and still
// replace a writable one.
const TWriter Writers[] = {
    {"SafeFileWriter",
     [](const std::string& fileName) {
       TSafeFileWriter file(fileName);
       file.Write(Hex("01 02 03"));
       file.Commit();
     }},
    {"MovieSave",
     [](const std::string& fileName) {
       TSWFParser movie;
       // The movie is built from bytes in memory, so the save has no loaded file to compare with
       // the target.
       movie.LoadFromBytes(Movie(Record(0, {})));
       movie.SaveToFile(fileName);
     }},
    {"PictureExport",
     [](const std::string& fileName) {
       SaveBitmapToFile(TBitmap(2, 2), fileName, TCommitMode::Atomic);
     }},
};

class ReadOnlyTarget : public testing::TestWithParam<TWriter> {
protected:
  // The picture writer wants a picture's name.
  std::string Target() const { return (Folder / "target.png").string(); }

  TScratchFolder Folder;
};

TEST_P(ReadOnlyTarget, IsRefusedAndLeftAsItWas)
{
  const Bytes existing = Hex("AA BB");
  WriteFile(Target(), existing);
  ASSERT_EQ(::chmod(Target().c_str(), 0444), 0);
  TPlainFilePermissions plain;
  // The open probe confirms that the mode bits really stop this process from writing; if it
  // succeeds, the handle is closed before the test aborts, since the refusal under test could not
  // happen.
  const int handle = ::open(Target().c_str(), O_WRONLY);
  if (handle >= 0)
    ::close(handle);
  ASSERT_LT(handle, 0) << "the file is writable after all";

  try {
    GetParam().Write(Target());
    ADD_FAILURE() << "the file was written";
  } catch (const ESWFError& error) {
    EXPECT_EQ(error.what(), "Cannot create file " + Target());
    EXPECT_EQ(error.Kind(), TSWFErrorKind::InputOutput);
    EXPECT_EQ(error.FileName(), Target());
  }
  EXPECT_EQ(ReadFile(Target()), existing);
  // Exactly one entry in the folder means the writer left no temporary file beside the untouched
  // target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder.Path()), {}), 1);
}

TEST_P(ReadOnlyTarget, WritableFileIsStillReplaced)
{
  WriteFile(Target(), Hex("AA BB"));
  ASSERT_EQ(::chmod(Target().c_str(), 0644), 0);
  TPlainFilePermissions plain;

  GetParam().Write(Target());
  // Any content other than the old bytes shows that the writer replaced the file.
  EXPECT_NE(ReadFile(Target()), Hex("AA BB"));
  struct stat info {};
  ASSERT_EQ(::stat(Target().c_str(), &info), 0);
  // Replacing the file keeps the target's 0644 permission bits rather than leaving the new file
  // with some other mode.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

INSTANTIATE_TEST_SUITE_P(Writers, ReadOnlyTarget, testing::ValuesIn(Writers),
                         NamedBy(&TWriter::Name));

} // namespace
