#include "base/FileIdentity.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name with every link followed; where that fails (nothing is there),
// the name made absolute.
std::string ResolvedPath(const std::string& fileName)
{
  if (char* resolved = ::realpath(fileName.c_str(), nullptr)) {
    std::string path(resolved);
    std::free(resolved);
    return path;
  }
  std::error_code ignored;
  return std::filesystem::absolute(fileName, ignored).lexically_normal().string();
}

bool LeadsTo(const std::string& fileName, int handle)
{
  struct stat named;
  struct stat held;
  return ::stat(fileName.c_str(), &named) == 0 && ::fstat(handle, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

int LockOrWait(int handle, const std::function<void()>& waiting)
{
  if (::flock(handle, LOCK_EX | LOCK_NB) == 0)
    return 0;
  if (errno != EWOULDBLOCK)
    return -1;
  if (waiting)
    waiting();
  int result;
  while ((result = ::flock(handle, LOCK_EX)) != 0 && errno == EINTR) {
  }
  return result;
}

} // namespace

TFileIdentity IdentityOf(const struct stat& info, const std::string& fileName)
{
  TFileIdentity identity;
  std::error_code ignored;  // then the name as it is
  identity.Path = std::filesystem::absolute(fileName, ignored).string();
  if (identity.Path.empty())
    identity.Path = fileName;
  identity.Device = info.st_dev;
  identity.Inode = info.st_ino;
  identity.Size = static_cast<uint64_t>(info.st_size);
  identity.Modified = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
  return identity;
}

std::optional<TFileIdentity> CurrentIdentity(const std::string& fileName)
{
  struct stat info;
  if (::stat(fileName.c_str(), &info) != 0)
    return std::nullopt;
  return IdentityOf(info, fileName);
}

bool SamePlace(const std::string& a, const std::string& b)
{
  return ResolvedPath(a) == ResolvedPath(b);
}

TFileEditLock::TFileEditLock(const std::string& fileName, const std::function<void()>& waiting)
{
  bool waited = false;
  const auto onWait = [&] {
    if (!waited && waiting)
      waiting();
    waited = true;
  };
  for (;;) {
    // Without waiting for a writer, should the name be a FIFO; reading it
    // fails later, with a message.
    const int handle = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
      return;
    if (LockOrWait(handle, onWait) != 0) {
      ::close(handle);
      return;
    }
    // Whoever held the lock may have put a new file in the place of the one
    // locked; that one is the file to edit now.
    if (LeadsTo(fileName, handle)) {
      FHandle = handle;
      return;
    }
    ::close(handle);
  }
}

TFileEditLock::~TFileEditLock()
{
  if (FHandle >= 0)
    ::close(FHandle);  // which releases the lock
}
