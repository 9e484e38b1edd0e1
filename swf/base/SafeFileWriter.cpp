#include "base/SafeFileWriter.h"

#include "base/SWFErrors.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

constexpr size_t WriteBufferSize = 1 << 20;
// As the kernel allows when it follows links itself.
constexpr int MaxLinksFollowed = 40;

std::string FolderOf(const std::string& fileName)
{
  const size_t slash = fileName.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

[[noreturn]] void FailCreate(const std::string& fileName, int reason)
{
  throw ESWFError(Format("Cannot create file %s", fileName.c_str()), TSWFErrorKind::InputOutput)
      .InFile(fileName)
      .WithSystemError(reason);
}

// The name of the file that fileName leads to through symbolic links: the
// link's target, relative to the link's folder where it is relative. A
// name that leads nowhere yet is where the file will be made.
std::string FollowLinks(const std::string& fileName)
{
  std::string path = fileName;
  for (int followed = 0; followed <= MaxLinksFollowed; ++followed) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return path;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX), '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) > target.size())
      return path;
    target.resize(static_cast<size_t>(length));
    path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
  FailCreate(fileName, ELOOP);
}

// What a file the program makes gets: read and write for all, less the umask.
mode_t NewFileMode()
{
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
  }();
  return mode;
}

} // namespace

TSafeFileWriter::TSafeFileWriter(const std::string& fileName, TCommitMode mode,
                                 const std::optional<TFileIdentity>& read)
    : FFileName(fileName), FTarget(FollowLinks(fileName)), FMode(mode)
{
  CheckTarget();
  CheckRead(read);
  std::string pattern = FolderOf(FTarget) + "/.quorvin-save-XXXXXX";
  FHandle = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (FHandle < 0)
    FailCreate(fileName, errno);
  FTempName = pattern;
  FTempOnSignal.emplace(FTempName);
  try {
    KeepOwner();
  } catch (...) {
    RemoveTemporary();
    throw;
  }
  FBuffer.reserve(WriteBufferSize);
}

TSafeFileWriter::~TSafeFileWriter()
{
  if (FHandle >= 0)
    RemoveTemporary();
}

void TSafeFileWriter::CheckTarget()
{
  struct stat existing;
  if (::stat(FTarget.c_str(), &existing) != 0)
    return;
  FExisting = existing;
  // The rename of Commit would replace even a file the user may not write;
  // such a file is refused here, as creating it anew would be.
  if (::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0)
    FailCreate(FFileName, errno);
  if (S_ISREG(existing.st_mode) && existing.st_nlink > 1)
    throw ESWFError(Format("Cannot write over %s: the file has %ju names (hard links), and a new "
                           "file in its place would have this name alone, leaving the old one to "
                           "the others; write to another name",
                           FFileName.c_str(), static_cast<uintmax_t>(existing.st_nlink)),
                    TSWFErrorKind::InputOutput)
        .InFile(FFileName);
}

void TSafeFileWriter::CheckRead(const std::optional<TFileIdentity>& read)
{
  if (!read || !FExisting)
    return;
  const std::optional<TFileIdentity> now = CurrentIdentity(FTarget);
  if (!now || (!now->SameFile(*read) && !SamePlace(FTarget, read->Path)))
    return;
  if (!now->Unchanged(*read))
    FailChanged();
  FRead = read;
}

void TSafeFileWriter::FailChanged()
{
  throw ESWFError(Format("%s changed on disk since it was read: writing over it would lose that "
                         "change", FFileName.c_str()),
                  TSWFErrorKind::ChangedOnDisk)
      .InFile(FFileName);
}

// Only root may give a file away; anyone may give it a group they are in.
void TSafeFileWriter::KeepOwner()
{
  if (!FExisting)
    return;
  struct stat made;
  if (::fstat(FHandle, &made) != 0)
    FailWrite(errno);
  if (made.st_uid == FExisting->st_uid && made.st_gid == FExisting->st_gid)
    return;
  if (::fchown(FHandle, FExisting->st_uid, FExisting->st_gid) != 0)
    throw ESWFError(Format("Cannot write over %s: it belongs to user %ju and group %ju, and a new "
                           "file in its place would not; write to another name",
                           FFileName.c_str(), static_cast<uintmax_t>(FExisting->st_uid),
                           static_cast<uintmax_t>(FExisting->st_gid)),
                    TSWFErrorKind::InputOutput)
        .InFile(FFileName);
}

void TSafeFileWriter::Write(const void* buffer, size_t count)
{
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  if (FBuffer.size() + count > WriteBufferSize)
    Flush();
  if (count >= WriteBufferSize)
    WriteOut(bytes, count);
  else
    FBuffer.insert(FBuffer.end(), bytes, bytes + count);
}

void TSafeFileWriter::Flush()
{
  WriteOut(FBuffer.data(), FBuffer.size());
  FBuffer.clear();
}

void TSafeFileWriter::WriteOut(const uint8_t* bytes, size_t count)
{
  while (count > 0) {
    const ssize_t written = ::write(FHandle, bytes, count);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      FailWrite(written < 0 ? errno : ENOSPC);
    bytes += written;
    count -= static_cast<size_t>(written);
  }
}

void TSafeFileWriter::FailWrite(int error)
{
  throw ESWFError(Format("Cannot write file %s: %s", FFileName.c_str(), std::strerror(error)),
                  TSWFErrorKind::InputOutput).InFile(FFileName);
}

void TSafeFileWriter::RemoveTemporary()
{
  if (FHandle >= 0)
    ::close(std::exchange(FHandle, -1));
  ::unlink(FTempName.c_str());
  FTempOnSignal.reset();
}

void TSafeFileWriter::Commit()
{
  Flush();
  // The mode last: a change of owner clears the set-user-id bits.
  if (::fchmod(FHandle, FExisting ? FExisting->st_mode & 07777 : NewFileMode()) != 0)
    FailWrite(errno);
  if (FMode == TCommitMode::Durable && ::fsync(FHandle) != 0)
    FailWrite(errno);
  if (::fstat(FHandle, &FWritten) != 0)
    FailWrite(errno);
  const int handle = std::exchange(FHandle, -1);
  if (::close(handle) != 0) {
    const int error = errno;
    RemoveTemporary();
    FailWrite(error);
  }
  if (FRead) {
    // Saving takes a while; whatever changed the file meanwhile wins.
    const std::optional<TFileIdentity> now = CurrentIdentity(FTarget);
    if (now && !now->Unchanged(*FRead)) {
      RemoveTemporary();
      FailChanged();
    }
  }
  if (::rename(FTempName.c_str(), FTarget.c_str()) != 0) {
    const int error = errno;
    RemoveTemporary();
    FailWrite(error);
  }
  FTempOnSignal.reset();
  FRenamed = true;
  if (FMode == TCommitMode::Durable)
    SyncFolder();
}

TFileIdentity TSafeFileWriter::Written() const
{
  return IdentityOf(FWritten, FTarget);
}

// The rename is only lasting once the folder that holds it is on disk.
void TSafeFileWriter::SyncFolder()
{
  const int folder = ::open(FolderOf(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return;
  const int synced = ::fsync(folder);
  const int error = errno;
  ::close(folder);
  // Some file systems cannot flush a folder and say so; the file is in
  // place all the same.
  if (synced != 0 && error != EINVAL)
    throw ESWFError(Format("%s was written, but its folder could not be flushed to disk: %s",
                           FFileName.c_str(), std::strerror(error)),
                    TSWFErrorKind::InputOutput)
        .InFile(FFileName);
}
