/*
 * Writes a seeded movie to the temporary folder on the first call of LargeMovieFile and returns
 * the cached path afterwards; the seed makes it identical on every run. The movie holds 1,000,000
 * random small records, five 25 MiB records and an end record. Generate lays the records out in
 * memory first so the header can carry their exact length.
 */
#include "MovieFile.h"

#include "SWFStreams.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

namespace {

void WriteRecord(TStream& out, uint16_t code, const std::vector<uint8_t>& body)
{
  // Under 63 bytes, the length sits in the low six bits of the code word. Otherwise those bits
  // hold 63 and a 32-bit length follows: a 25 MiB body writes 20 << 6 | 63 = 1343, then 26214400.
  if (body.size() < 63) {
    out.WriteWord(static_cast<uint16_t>(code << 6 | body.size()));
  } else {
    out.WriteWord(static_cast<uint16_t>(code << 6 | 63));
    out.WriteDWord(static_cast<uint32_t>(body.size()));
  }
  out.Write(body);
}

std::string Generate()
{
  const std::string path =
      (std::filesystem::temp_directory_path() / "quorvin-bench-large.swf").string();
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

  TSafeFileWriter file(path);
  // 21 is the number of bytes written before the records: 4 + 4 + 9 + 2 + 2.
  const uint32_t length = static_cast<uint32_t>(21 + records.Size());
  const uint8_t header[] = {'F', 'W', 'S', 10};
  file.Write(header, 4);
  file.WriteDWord(length);
  const uint8_t frame[] = {0x80, 0, 1, 0x57, 0xC0, 0, 0, 0xFA, 0};
  file.Write(frame, 9);
  file.WriteWord(24 << 8);
  file.WriteWord(1000);
  file.Write(records.Bytes());
  file.Commit();
  return path;
}

} // namespace

const std::string& LargeMovieFile()
{
  static const std::string path = Generate();
  return path;
}
