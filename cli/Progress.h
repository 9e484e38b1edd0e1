// A progress line on standard error for work over many items, led by
// "quorvin-cli: " as every message. In a terminal one line is rewritten in
// place, at most every so often (a redraw per item of thousands costs a
// terminal more than the work), and erased at the end; elsewhere (a log, a
// pipe) a plain line is written every so many items, so that logs stay short.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

class TProgress {
public:
  static constexpr size_t PlainEvery = 50;
  static constexpr std::chrono::milliseconds RedrawEvery{100};

  TProgress(std::ostream& err, bool terminal, std::string what, size_t total,
            std::chrono::milliseconds redrawEvery = RedrawEvery);
  ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // done of total items are through.
  void Step(size_t done);
  // A line of its own (a failure, say) that the progress line must not mix with.
  void Note(const std::string& line);
  // Erases the rewritten line, so that what follows starts on a clean line.
  void Finish();

private:
  std::string Text(size_t done) const;

  std::ostream& FErr;
  bool FTerminal;
  std::string FWhat;
  size_t FTotal;
  size_t FShownLength = 0;  // of the rewritten line on screen, 0 for none
  std::chrono::milliseconds FRedrawEvery;
  std::chrono::steady_clock::time_point FLastDrawn;
  bool FDrawn = false;  // ever, so that the first step shows at once
};
