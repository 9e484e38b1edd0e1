// report: the page of a movie, written as a file or to standard output.
#include "Commands.h"

#include "base/SafeFileWriter.h"
#include "MemoryOption.h"
#include "MovieReport.h"

int RunReport(const TCommandLine& line, TCliContext& context)
{
  static constexpr std::string_view Arguments[] = {"MOVIE"};
  line.RequirePositionals(Arguments);
  const std::optional<std::string> page = line.Value("-o");
  if (!page)
    throw EUsageError("missing -o PAGE");
  const std::string& path = line.Positionals()[0];
  const TMemoryLimits limits = MemoryLimitsOf(line);
  const std::string html = MovieReportPage(path, LoadMovie(path, limits), limits);
  if (*page == "-") {
    context.Out << html;
    return 0;
  }
  // A page can be made again: no flush to disk, but never seen half-written.
  TSafeFileWriter file(*page, TCommitMode::Atomic);
  file.Write(html.data(), html.size());
  file.Commit();
  return 0;
}
