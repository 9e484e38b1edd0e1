// Decoding large BMP files: 4096 x 4096 pixels at 24 and 8 bits, and RLE8.
#include "pictures/BMPReader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int Side = 4096;

void PutLE(std::vector<uint8_t>& out, uint32_t value, int size)
{
  for (int i = 0; i < size; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A bottom-up file with a 40-byte header around the given palette and data.
std::vector<uint8_t> BMPFile(int bits, uint32_t compression, const std::vector<uint8_t>& palette,
                             const std::vector<uint8_t>& data)
{
  std::vector<uint8_t> file{'B', 'M'};
  PutLE(file, static_cast<uint32_t>(54 + palette.size() + data.size()), 4);
  PutLE(file, 0, 4);
  PutLE(file, static_cast<uint32_t>(54 + palette.size()), 4);
  for (uint32_t field : {40u, uint32_t{Side}, uint32_t{Side}})
    PutLE(file, field, 4);
  PutLE(file, 1, 2);
  PutLE(file, static_cast<uint32_t>(bits), 2);
  for (uint32_t field : {compression, static_cast<uint32_t>(data.size()), 2835u, 2835u, 0u, 0u})
    PutLE(file, field, 4);
  file.insert(file.end(), palette.begin(), palette.end());
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// Pixel bytes that vary like a photograph's, not one repeated value.
std::vector<uint8_t> NoiseBytes(size_t count)
{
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
  for (int i = 0; i < 256; ++i)
    palette.insert(palette.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0});
  return palette;
}

// Runs of 16 pixels, as in a drawing with flat areas.
std::vector<uint8_t> RLE8Data()
{
  std::vector<uint8_t> data;
  for (int line = 0; line < Side; ++line) {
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
    const TBitmap bitmap = ReadBMP(file, "bench.bmp");
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{Side} * Side);
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}

void BM_DecodeBMP24(benchmark::State& state)
{
  Decode(state, BMPFile(24, 0, {}, NoiseBytes(size_t{Side} * Side * 3)));
}

void BM_DecodeBMP8(benchmark::State& state)
{
  Decode(state, BMPFile(8, 0, GreyPalette(), NoiseBytes(size_t{Side} * Side)));
}

void BM_DecodeBMPRLE8(benchmark::State& state)
{
  Decode(state, BMPFile(8, 1, GreyPalette(), RLE8Data()));
}

// From the page cache: reading the file adds to the decoding.
void BM_LoadBMP24File(benchmark::State& state)
{
  const std::string path = (std::filesystem::temp_directory_path() / "quorvin-bench-24.bmp").string();
  const std::vector<uint8_t> file = BMPFile(24, 0, {}, NoiseBytes(size_t{Side} * Side * 3));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));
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
