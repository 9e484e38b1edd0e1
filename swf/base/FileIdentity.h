// Which file a name leads to, and what it was like when it was read: a file
// written over later must still be what was read, or someone else's change
// would be lost without a word. And a lock that lets programs which take it
// edit one file one after the other.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>

struct TFileIdentity {
  std::string Path;  // the name it was found by, made absolute
  uint64_t Device = 0;
  uint64_t Inode = 0;
  uint64_t Size = 0;
  int64_t Modified = 0;  // nanoseconds since the epoch

  // One file, by device and inode: both names lead to it.
  bool SameFile(const TFileIdentity& other) const
  {
    return Device == other.Device && Inode == other.Inode;
  }
  // The same file, not written since: a file replaced by a rename has
  // another inode, one written in place another time or size.
  bool Unchanged(const TFileIdentity& other) const
  {
    return SameFile(other) && Size == other.Size && Modified == other.Modified;
  }
};

// The identity of the file found by that name, from what stat said of it.
TFileIdentity IdentityOf(const struct stat& info, const std::string& fileName);
// The identity of the file the name leads to now; none when there is none.
std::optional<TFileIdentity> CurrentIdentity(const std::string& fileName);
// Whether both names lead to one place once every symbolic link is
// followed, whether or not a file is there now. Costs a few system calls a
// name, so it is asked only when saving, not when loading.
bool SamePlace(const std::string& a, const std::string& b);

// An advisory lock (flock) on the file a name leads to, held for a whole
// read, change and save: programs that take it edit the file one after the
// other, each reading what the one before saved. Since a save puts a new
// file in the old one's place, the lock is taken again whenever the name
// leads to another file once it is held. It waits for another holder and
// calls waiting once first. Where the file cannot be opened or locked
// (missing, or on a file system without locks), nothing is held: reading
// the file then says what is wrong, and saving still refuses to write over
// a file that changed.
class TFileEditLock {
public:
  explicit TFileEditLock(const std::string& fileName, const std::function<void()>& waiting = {});
  ~TFileEditLock();
  TFileEditLock(TFileEditLock&& other) noexcept : FHandle(std::exchange(other.FHandle, -1)) {}
  TFileEditLock& operator=(const TFileEditLock&) = delete;

private:
  int FHandle = -1;
};
