// scan: an inventory of many movies, one JSON object per movie per line, made
// by worker threads that each hold one movie at a time.
#include "Commands.h"

#include "base/SWFErrors.h"
#include "Json.h"
#include "MovieFacts.h"
#include "PictureSurvey.h"
#include "Progress.h"
#include "Workers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

namespace {

// A file to scan, or a folder that could not be read.
struct TScanItem {
  std::string Path;
  std::string Error;  // why the folder could not be read
};

bool IsMovieName(const std::filesystem::path& path)
{
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".swf";
}

// Every .swf file below the folder, by path. Folders reached through a
// symbolic link are not entered, so that a link cannot make a loop.
void CollectFolder(const std::filesystem::path& folder, std::vector<TScanItem>& items)
{
  std::vector<TScanItem> found;
  std::vector<std::filesystem::path> folders = {folder};
  while (!folders.empty()) {
    const std::filesystem::path current = std::move(folders.back());
    folders.pop_back();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(current, error), end; !error && entry != end;
         entry.increment(error)) {
      std::error_code ignored;
      if (entry->is_directory(ignored) && !entry->is_symlink(ignored))
        folders.push_back(entry->path());
      else if (IsMovieName(entry->path()) && entry->is_regular_file(ignored))
        found.push_back({entry->path().string(), {}});
    }
    if (error)
      found.push_back({current.string(), Format("Cannot read folder %s: %s", current.c_str(),
                                                error.message().c_str())});
  }
  std::sort(found.begin(), found.end(),
            [](const TScanItem& a, const TScanItem& b) { return a.Path < b.Path; });
  items.insert(items.end(), found.begin(), found.end());
}

// Files as they are given, whatever their name; folders as the movies in them.
std::vector<TScanItem> CollectItems(const std::vector<std::string>& paths)
{
  std::vector<TScanItem> items;
  for (const std::string& path : paths) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
      CollectFolder(path, items);
    else
      items.push_back({path, {}});
  }
  return items;
}

// The paths of a list file, one a line; "-" reads standard input.
std::vector<std::string> ReadPathList(const std::string& list)
{
  std::ifstream file;
  if (list != "-") {
    file.open(list);
    if (!file)
      throw ESWFError(Format("Cannot open file %s", list.c_str()), TSWFErrorKind::InputOutput)
          .InFile(list);
  }
  std::istream& in = list == "-" ? std::cin : file;
  std::vector<std::string> paths;
  for (std::string path; std::getline(in, path);) {
    if (!path.empty() && path.back() == '\r')
      path.pop_back();
    if (!path.empty())
      paths.push_back(path);
  }
  return paths;
}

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

std::string ErrorRecord(const std::string& path, const std::string& message, TSWFErrorKind kind)
{
  return TJsonObject()
      .AddString("path", path)
      .AddJson("size", FileSizeJson(path))
      .AddString("error", message)
      .AddString("errorKind", ErrorKindName(kind))
      .Text();
}

// The record of one movie; a movie that cannot be read gives one with its
// error. The movie lives only while its record is made.
std::string ScanRecord(const TScanItem& item, bool& failed)
{
  failed = true;
  if (!item.Error.empty())
    return ErrorRecord(item.Path, item.Error, TSWFErrorKind::InputOutput);
  try {
    TSWFParser movie;
    movie.LoadFromFile(item.Path, TSWFLoadMode::AnyCompression);
    std::string record = MovieFileJson(item.Path, FileSizeOf(item.Path), movie)
                             .AddJson("tags", TagCountsJson(movie))
                             .AddJson("pictures", PicturesJson(movie))
                             .Text();
    failed = false;
    return record;
  } catch (const std::exception& error) {
    return ErrorRecord(item.Path, MessageOf(error), KindOf(error));
  }
}

// One movie's line and whether it holds an error.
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
    FPending += result.Record;
    FPending += '\n';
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

} // namespace

int RunScan(const TCommandLine& line, TCliContext& context)
{
  std::vector<std::string> paths = line.Positionals();
  if (const std::optional<std::string> list = line.Value("--files-from")) {
    const std::vector<std::string> listed = ReadPathList(*list);
    paths.insert(paths.end(), listed.begin(), listed.end());
  } else if (paths.empty()) {
    throw EUsageError("missing PATH");
  }
  const unsigned workers = WorkerCount(line);
  const std::vector<TScanItem> items = CollectItems(paths);

  TScanOutput output(context, items.size());
  // Records are small: any number may wait for the one before them.
  const TPoolSettings settings{workers, SIZE_MAX,
                               line.Has("--sorted") ? TDelivery::InOrder : TDelivery::AsFinished};
  RunOnWorkers<TScanResult>(
      items.size(), settings,
      [&](size_t i) {
        TScanResult result;
        result.Record = ScanRecord(items[i], result.Failed);
        return result;
      },
      [&](size_t, const TScanResult& result) { output.Take(result); });
  output.Finish();
  if (output.Failed() > 0)
    context.Err << "quorvin-cli: " << output.Failed() << " of " << items.size()
                << " movies could not be read; their records say why\n";
  return 0;
}
