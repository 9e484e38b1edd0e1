// A progress line on standard error for work over many items. In a terminal
// one line is rewritten in place; elsewhere (a log, a pipe) a plain line is
// written every so many items, so that logs stay short.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

class TProgress {
public:
  static constexpr size_t PlainEvery = 50;

  TProgress(std::ostream& err, bool terminal, std::string what, size_t total);
  ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // done of total items are through.
  void Step(size_t done);
  // A line of its own (a failure, say) that the progress line must not mix with.
  void Note(const std::string& line);
  // Ends the rewritten line, so that what follows starts on a line of its own.
  void Finish();

private:
  std::string Text(size_t done) const;

  std::ostream& FErr;
  bool FTerminal;
  std::string FWhat;
  size_t FTotal;
  size_t FShownLength = 0;  // of the rewritten line on screen, 0 for none
};
