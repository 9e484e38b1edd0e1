// Temporary files that a signal ending the program must not leave behind: a
// save interrupted by SIGINT, SIGTERM or SIGHUP would otherwise leave a
// hidden partial file, as large as the movie, beside the one it was to
// replace.
#pragma once

#include <string>

// While it is armed, the file of that name is removed when SIGINT, SIGTERM
// or SIGHUP ends the program; the program then ends as the signal would have
// ended it. The handlers are installed with the first file, for each of the
// signals that is still at its default action: a program that handles or
// ignores one itself keeps its own way. Up to 64 files at once are watched;
// beyond that (or for a name longer than a path can be), a file is not.
class TRemovedOnSignal {
public:
  explicit TRemovedOnSignal(const std::string& fileName);
  ~TRemovedOnSignal() { Disarm(); }
  TRemovedOnSignal(const TRemovedOnSignal&) = delete;
  TRemovedOnSignal& operator=(const TRemovedOnSignal&) = delete;

  // The file is the caller's again: renamed, or removed.
  void Disarm();

private:
  int FSlot = -1;
};
