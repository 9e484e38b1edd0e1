// Decoding large BMP files: 4096 x 4096 pixels at 24 and 8 bits, and RLE8.
#include "pictures/BMPReader.h"
#include "PictureTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr int Side = 4096;

// Pixel bytes that vary like a photograph's, not one repeated value.
std::vector<uint8_t> NoiseBytes(size_t count)
{
  // A linear congruential generator with a fixed seed, so every run decodes the same bytes. The
  // top byte is kept because the low bits of such a generator repeat with short periods.
  std::vector<uint8_t> bytes(count);
  uint32_t state = 12345;
  for (uint8_t& b : bytes) {
    state = state * 1664525 + 1013904223;
    b = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

std::vector<uint8_t> GreyPalette()
{
  std::vector<uint8_t> palette;
  // Four bytes per entry: grey level i three times, then a zero fourth byte, 1024 bytes for 256
  // entries.
  for (int i = 0; i < 256; ++i)
    palette.insert(palette.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0});
  return palette;
}

// Runs of 16 pixels, as in a drawing with flat areas.
std::vector<uint8_t> RLE8Data()
{
  std::vector<uint8_t> data;
  for (int line = 0; line < Side; ++line) {
    // Each line is 256 runs of (count 16, index), 4096 pixels, then 0,0 ending the line, and 0,1
    // after the last line ends the bitmap. The index wraps modulo 256.
    for (int run = 0; run < Side / 16; ++run)
      data.insert(data.end(), {16, static_cast<uint8_t>(line + run)});
    data.insert(data.end(), {0, 0});
  }
  data.insert(data.end(), {0, 1});
  return data;
}

void Decode(benchmark::State& state, const std::vector<uint8_t>& file)
{
  for (auto _ : state) {
    const TBitmap bitmap = ReadBMP(file);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  // Items are pixels, 16,777,216 per iteration, and file_MB uses decimal megabytes.
  state.SetItemsProcessed(state.iterations() * int64_t{Side} * Side);
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}

void BM_DecodeBMP24(benchmark::State& state)
{
  Decode(state, InfoBMP(Side, Side, 24, 0, {}, NoiseBytes(size_t{Side} * Side * 3)));
}

void BM_DecodeBMP8(benchmark::State& state)
{
  Decode(state, InfoBMP(Side, Side, 8, 0, GreyPalette(), NoiseBytes(size_t{Side} * Side)));
}

void BM_DecodeBMPRLE8(benchmark::State& state)
{
  Decode(state, InfoBMP(Side, Side, 8, 1, GreyPalette(), RLE8Data()));
}

// From the page cache: reading the file adds to the decoding.
void BM_LoadBMP24File(benchmark::State& state)
{
  const std::string path = (std::filesystem::temp_directory_path() / "quorvin-bench-24.bmp").string();
  const std::vector<uint8_t> file = InfoBMP(Side, Side, 24, 0, {}, NoiseBytes(size_t{Side} * Side * 3));
  // The file is written before the loop and removed after it, so only LoadBMPFile is timed, and
  // after the first read it comes from the page cache.
  WriteFile(path, file);
  for (auto _ : state) {
    const TBitmap bitmap = LoadBMPFile(path);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * int64_t{Side} * Side);
}

}  // namespace

BENCHMARK(BM_DecodeBMP24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBMP8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBMPRLE8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBMP24File)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
