// Loads a movie once in a fresh process and reports the time and the peak
// memory against the file's size. A fresh process shows the cost a user
// meets when opening a movie, without the allocator's state from earlier loads.
#include "BenchMovies.h"

#include "SWFParser.h"

#include <chrono>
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
  const auto start = std::chrono::steady_clock::now();
  TSWFParser movie;
  movie.LoadFromFile(path);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  const long after = PeakKilobytes();
  const double fileMB = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  std::printf("file %.1f MB, %zu tags: loaded in %.0f ms (%.0f MB/s); peak memory grew by "
              "%.1f MB (%.2f x file)\n",
              fileMB, movie.Tags().size(), seconds.count() * 1000, fileMB / seconds.count(),
              (after - before) / 1024.0, (after - before) / 1024.0 / fileMB);
}
