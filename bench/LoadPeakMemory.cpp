// Loads a movie once in a fresh process and reports the time and the peak
// memory against the file's size. A fresh process shows the cost a user
// meets when opening a movie, without the allocator's state from earlier loads.
// Without an argument it generates the large benchmark movie and measures it
// in a child process, since generating it raised this process's peak.
#include "BenchMovies.h"

#include "movie/SWFParser.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long PeakKilobytes()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int MeasureInChild(const char* self, const std::string& path)
{
  const pid_t child = fork();
  if (child == 0) {
    execl(self, self, path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc < 2)
    return MeasureInChild("/proc/self/exe", LargeMovieFile());
  const std::string path = argv[1];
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
