#include "Progress.h"

#include <utility>

TProgress::TProgress(std::ostream& err, bool terminal, std::string what, size_t total)
    : FErr(err), FTerminal(terminal), FWhat(std::move(what)), FTotal(total)
{
}

TProgress::~TProgress()
{
  Finish();
}

std::string TProgress::Text(size_t done) const
{
  return FWhat + ": " + std::to_string(done) + " of " + std::to_string(FTotal);
}

void TProgress::Step(size_t done)
{
  if (FTerminal) {
    const std::string text = Text(done);
    FErr << '\r' << text;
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
    FErr << '\n';
    FShownLength = 0;
  }
  FErr.flush();
}
