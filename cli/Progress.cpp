/*
 * Step, Note and Finish share FShownLength, the length of the line drawn in place. Note and Finish
 * blank it with spaces between carriage returns before anything else is written. The destructor
 * calls Finish, so the line is erased even on an early exit.
 */
#include "Progress.h"

#include <utility>

TProgress::TProgress(std::ostream& err, bool terminal, std::string what, size_t total,
                     std::chrono::milliseconds redrawEvery)
    : FErr(err), FTerminal(terminal), FWhat(std::move(what)), FTotal(total), FRedrawEvery(redrawEvery)
{
}

TProgress::~TProgress()
{
  Finish();
}

std::string TProgress::Text(size_t done) const
{
  return "quorvin-cli: " + FWhat + ": " + std::to_string(done) + " of " + std::to_string(FTotal);
}

void TProgress::Step(size_t done)
{
  if (FTerminal) {
    const auto now = std::chrono::steady_clock::now();
    // Redraws closer together than FRedrawEvery are skipped; FDrawn makes the first step always
    // show.
    if (FDrawn && now - FLastDrawn < FRedrawEvery)
      return;
    FDrawn = true;
    FLastDrawn = now;
    const std::string text = Text(done);
    FErr << '\r' << text;
    // Spaces cover the tail of a longer earlier line that the new text would not overwrite.
    if (text.size() < FShownLength)
      FErr << std::string(FShownLength - text.size(), ' ');
    FShownLength = text.size();
    FErr.flush();
  } else if (done % PlainEvery == 0 && done < FTotal) {
    FErr << Text(done) << '\n';
  }
}

void TProgress::Note(const std::string& line)
{
  if (FShownLength > 0) {
    FErr << '\r' << std::string(FShownLength, ' ') << '\r';
    FShownLength = 0;
  }
  FErr << line << '\n';
}

void TProgress::Finish()
{
  if (FShownLength > 0) {
    FErr << '\r' << std::string(FShownLength, ' ') << '\r';
    FShownLength = 0;
  }
  FErr.flush();
}
