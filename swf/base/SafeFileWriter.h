// How every file is written: complete before it replaces anything, in the
// place of the file a name leads to, with that file's owner and mode.
#pragma once

#include "base/FileIdentity.h"
#include "base/SignalCleanup.h"
#include "base/SWFStreams.h"

#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

// How far Commit goes to make a written file last.
enum class TCommitMode {
  Durable,  // flushed to disk before the rename, the folder after it: survives a power cut too
  Atomic,   // renamed at once: never seen half-written, but the disk may lag
};

// Writes a file so that the target is replaced only once every byte is on
// disk: the data go to a temporary file beside the target, which Commit
// flushes and renames over it. Anything short of Commit leaves an existing
// target untouched and removes the temporary file, and so do SIGINT,
// SIGTERM and SIGHUP. Files that can be made again, such as pictures
// exported in bulk, may skip the flushes, which cost more than writing them.
//
// The target is the file the name leads to: through a symbolic link, the
// file it points to is replaced and the link stays a link. The new file gets
// the old one's owner, group and mode (a new file the usual ones for the
// user's umask). Refused at once, before anything is written:
// - a target the user may not write, with "Cannot create file %s";
// - a target with more than one name (hard links), since a rename would
//   give the new file to this name alone and leave the old one to the
//   others, and writing into the file itself would not be complete-or-nothing;
// - a target whose owner or group cannot be kept (only root may give a file
//   to another user), since the file would become the writer's;
// - a target that is the file the data were read from (read) and that
//   changed since (checked again just before the rename), since that
//   change would be lost; kind ChangedOnDisk.
class TSafeFileWriter : public TStream {
public:
  explicit TSafeFileWriter(const std::string& fileName, TCommitMode mode = TCommitMode::Durable,
                           const std::optional<TFileIdentity>& read = std::nullopt);
  ~TSafeFileWriter() override;
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  using TStream::Write;
  void Write(const void* buffer, size_t count) override;
  // Puts the file in place.
  void Commit();
  // Whether the file replaced is the one given as read.
  bool ReplacesRead() const { return FRead.has_value(); }
  // Whether Commit put the file in place (it may fail after that, when the
  // folder cannot be flushed).
  bool Renamed() const { return FRenamed; }
  // The file Commit put in place, as it left it.
  TFileIdentity Written() const;

private:
  void CheckTarget();
  void CheckRead(const std::optional<TFileIdentity>& read);
  [[noreturn]] void FailChanged();
  void KeepOwner();
  void Flush();
  void WriteOut(const uint8_t* bytes, size_t count);
  void RemoveTemporary();
  void SyncFolder();
  [[noreturn]] void FailWrite(int error);

  std::string FFileName;  // as given, for messages
  std::string FTarget;    // the file replaced: FFileName with its links followed
  std::optional<struct stat> FExisting;  // the target as it was found
  std::optional<TFileIdentity> FRead;    // the target as it was read, when it was
  struct stat FWritten {};               // the file Commit put in place
  bool FRenamed = false;
  TCommitMode FMode;
  std::string FTempName;
  int FHandle = -1;
  std::optional<TRemovedOnSignal> FTempOnSignal;
  std::vector<uint8_t> FBuffer;
};
