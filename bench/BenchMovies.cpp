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

void WriteRecord(TStream& out, uint16_t tagCode, std::span<const uint8_t> body)
{
  if (body.size() < 63) {
    out.WriteWord(static_cast<uint16_t>(tagCode << 6 | body.size()));
  } else {
    out.WriteWord(static_cast<uint16_t>(tagCode << 6 | 63));
    out.WriteDWord(static_cast<uint32_t>(body.size()));
  }
  out.Write(body);
}

void WriteMovieFile(const std::string& path, std::span<const uint8_t> records, uint16_t frameCount)
{
  TSafeFileWriter file(path);
  const uint8_t header[] = {'F', 'W', 'S', 10};
  file.Write(header, 4);
  file.WriteDWord(static_cast<uint32_t>(21 + records.size()));
  const uint8_t frame[] = {0x80, 0, 1, 0x57, 0xC0, 0, 0, 0xFA, 0};
  file.Write(frame, 9);
  file.WriteWord(24 << 8);
  file.WriteWord(frameCount);
  file.Write(records);
  file.Commit();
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
    std::vector<uint8_t> body(random() % 120);
    for (auto& b : body)
      b = static_cast<uint8_t>(random());
    WriteRecord(records, static_cast<uint16_t>(random() % 50), body);
    if (i % 200'000 == 0)
      WriteRecord(records, 20, std::vector<uint8_t>(25 << 20, static_cast<uint8_t>(i)));
  }
  WriteRecord(records, 0, {});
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
