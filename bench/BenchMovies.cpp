/*
 * Generates benchmark movies in the temporary folder and deletes them at exit. BenchFile records
 * each path it hands out in the function-local TBenchFiles, and that object's destructor removes
 * every recorded path. WriteLargeMovie builds a seeded record stream in memory and wraps it with
 * WriteMovieFile. LargeMovieFile does that only on its first call and returns the cached path
 * afterwards.
 */
#include "BenchMovies.h"

#include <filesystem>
#include <random>
#include <vector>

namespace {

// Removes the generated files when the program ends.
struct TBenchFiles {
  std::vector<std::string> Paths;
  ~TBenchFiles()
  {
    std::error_code ignored;
    for (const std::string& path : Paths)
      std::filesystem::remove(path, ignored);
  }
};

TBenchFiles& Files()
{
  static TBenchFiles files;
  return files;
}

} // namespace

void WriteMovieFile(const std::string& path, const Bytes& records, uint16_t frameCount)
{
  WriteFile(path, Movie(records, {.Version = 10, .FrameRate = 24, .FrameCount = frameCount}));
}

std::string BenchFile(const std::string& name)
{
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  Files().Paths.push_back(path);
  return path;
}

void WriteLargeMovie(const std::string& path)
{
  std::mt19937 random(42);
  TMemoryStream records;
  for (int i = 0; i < 1'000'000; ++i) {
    Bytes body(random() % 120);
    for (auto& b : body)
      b = static_cast<uint8_t>(random());
    records.Write(Record(static_cast<uint16_t>(random() % 50), body));
    // Fires at i = 0, 200000, 400000, 600000 and 800000, giving five 25 MiB records.
    if (i % 200'000 == 0)
      records.Write(Record(20, Bytes(25 << 20, static_cast<uint8_t>(i))));
  }
  records.Write(Record(0, {}));
  WriteMovieFile(path, records.Bytes(), 1000);
}

const std::string& LargeMovieFile()
{
  static const std::string path = [] {
    const std::string name = BenchFile("quorvin-bench-large.swf");
    WriteLargeMovie(name);
    return name;
  }();
  return path;
}
