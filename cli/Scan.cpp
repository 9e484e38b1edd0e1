// scan: an inventory of many movies, one JSON object per movie per line, made
// by worker threads that each hold one movie at a time.
#include "Commands.h"

#include "base/SWFErrors.h"
#include "MovieFacts.h"
#include "MovieList.h"
#include "PictureSurvey.h"
#include "Progress.h"
#include "text/Json.h"
#include "text/PictureRecords.h"
#include "Workers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

namespace {

// How many tags of each code: code, name, type and count, by code.
std::string TagCountsJson(const TSWFParser& movie)
{
  std::map<uint16_t, int64_t> counts;
  for (const TSWfTag& tag : movie.Tags())
    ++counts[tag.TagCode];
  std::vector<std::string> items;
  for (const auto& [code, count] : counts)
    items.push_back(TJsonObject()
                        .AddNumber("code", code)
                        .AddString("name", GetTagName(code))
                        .AddJson("type", PublishedTagJson(code))
                        .AddNumber("count", count)
                        .Text());
  return JsonArray(items);
}

std::string PicturesJson(const TSWFParser& movie)
{
  std::vector<std::string> items;
  for (const TPictureSurvey& picture : SurveyPictures(movie))
    items.push_back(PictureSurveyJson(picture));
  return JsonArray(items);
}

// What describe makes of one movie that loads; a movie or folder that
// cannot be read gives one record with its error instead.
std::string MovieLines(const TMovieItem& item, bool& failed, const TMovieLines& describe)
{
  failed = true;
  if (!item.Error.empty())
    return MovieErrorRecord(item.Path, item.Error, TSWFErrorKind::InputOutput);
  return LinesOfMovieFile(item.Path, describe, failed);
}

// scan's one record of a movie.
std::string ScanRecord(const TMovieItem& item, bool& failed)
{
  return MovieLines(item, failed, [&](const TSWFParser& movie) {
    return MovieFileJson(item.Path, FileSizeOf(item.Path), movie)
        .AddJson("tags", TagCountsJson(movie))
        .AddJson("pictures", PicturesJson(movie))
        .Text();
  });
}

// pictures' lines of a movie, one for each of its pictures.
std::string PicturesRecord(const TMovieItem& item, bool& failed)
{
  return MovieLines(item, failed, [&](const TSWFParser& movie) { return PictureLines(item.Path, movie); });
}

// One movie's lines and whether they hold an error.
struct TScanResult {
  std::string Record;
  bool Failed = false;
};

// Writes the records as the workers' results are taken, and keeps the
// progress line. Lines are gathered and written in large pieces: a write
// per line would cost a system call per movie.
class TScanOutput {
public:
  static constexpr size_t WriteSize = 256 * 1024;

  TScanOutput(TCliContext& context, size_t total) : FOut(context.Out)
  {
    if (context.ErrIsTerminal)
      FProgress = std::make_unique<TProgress>(context.Err, true, "scanning movies", total);
  }

  void Take(const TScanResult& result)
  {
    ++FDone;
    FFailed += result.Failed ? 1 : 0;
    if (!result.Record.empty()) {
      FPending += result.Record;
      FPending += '\n';
    }
    if (FPending.size() >= WriteSize)
      Write();
    if (FProgress)
      FProgress->Step(FDone);
  }

  size_t Failed() const { return FFailed; }
  void Finish()
  {
    Write();
    if (FProgress)
      FProgress->Finish();
  }

private:
  void Write()
  {
    FOut.write(FPending.data(), static_cast<std::streamsize>(FPending.size()));
    FPending.clear();
  }

  std::ostream& FOut;
  std::string FPending;  // lines not yet written
  size_t FDone = 0;
  size_t FFailed = 0;
  std::unique_ptr<TProgress> FProgress;
};

// Runs makeRecord over every movie named on the command line, on workers,
// and writes what it gives.
template <typename MakeRecord>
int RunOverMovies(const TCommandLine& line, TCliContext& context, MakeRecord makeRecord)
{
  std::vector<std::string> paths = line.Positionals();
  if (const std::optional<std::string> list = line.Value("--files-from")) {
    const std::vector<std::string> listed = ReadPathList(*list);
    paths.insert(paths.end(), listed.begin(), listed.end());
  } else if (paths.empty()) {
    throw EUsageError("missing PATH");
  }
  const unsigned workers = WorkerCount(line);
  const std::vector<TMovieItem> items = CollectMovies(paths);

  TScanOutput output(context, items.size());
  // Records are small: any number may wait for the one before them.
  const TPoolSettings settings{workers, SIZE_MAX,
                               line.Has("--sorted") ? TDelivery::InOrder : TDelivery::AsFinished};
  RunOnWorkers<TScanResult>(
      items.size(), settings,
      [&](size_t i) {
        TScanResult result;
        result.Record = makeRecord(items[i], result.Failed);
        return result;
      },
      [&](size_t, const TScanResult& result) { output.Take(result); });
  output.Finish();
  if (output.Failed() > 0)
    context.Err << "quorvin-cli: " << output.Failed() << " of " << items.size()
                << " movies could not be read; their records say why\n";
  return 0;
}

} // namespace

int RunScan(const TCommandLine& line, TCliContext& context)
{
  return RunOverMovies(line, context, ScanRecord);
}

int RunPictures(const TCommandLine& line, TCliContext& context)
{
  return RunOverMovies(line, context, PicturesRecord);
}
