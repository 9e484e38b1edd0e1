// Loads a movie in a fresh process and reports the peak memory against the
// file's size: the load must not need much more than twice the file.
#include "MovieFile.h"

#include "SWFParser.h"

#include <cstdio>
#include <filesystem>
#include <sys/resource.h>

namespace {

long PeakKilobytes()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

} // namespace

int main(int argc, char* argv[])
{
  const std::string path = argc > 1 ? argv[1] : LargeMovieFile();
  const long before = PeakKilobytes();
  TSWFParser movie;
  movie.LoadFromFile(path);
  const long after = PeakKilobytes();
  const double fileMB = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  std::printf("file %.1f MB, %zu tags; peak memory grew by %.1f MB during the load (%.2f x file)\n",
              fileMB, movie.Tags().size(), (after - before) / 1024.0,
              (after - before) / 1024.0 / fileMB);
}
