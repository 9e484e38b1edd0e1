// Load and save of a large movie, from and to the page cache.
#include "BenchMovies.h"

#include "movie/SWFParser.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// Counts bytes and throws them away: the cost of serialising alone.
class TNullStream : public TStream {
public:
  using TStream::Write;
  void Write(const void*, size_t count) override { Bytes += count; }
  size_t Bytes = 0;
};

void SetBytesProcessed(benchmark::State& state, uint64_t bytes)
{
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Loading alone: freeing the movie is timed apart below.
void BM_LoadLargeMovie(benchmark::State& state)
{
  const std::string& path = LargeMovieFile();
  for (auto _ : state) {
    auto movie = std::make_unique<TSWFParser>();
    movie->LoadFromFile(path);
    benchmark::DoNotOptimize(movie->Tags().size());
    state.PauseTiming();
    movie.reset();
    state.ResumeTiming();
  }
  SetBytesProcessed(state, std::filesystem::file_size(path));
}

void BM_FreeLargeMovie(benchmark::State& state)
{
  const std::string& path = LargeMovieFile();
  for (auto _ : state) {
    state.PauseTiming();
    auto movie = std::make_unique<TSWFParser>();
    movie->LoadFromFile(path);
    state.ResumeTiming();
    movie.reset();
  }
}

void BM_SaveLargeMovieToStream(benchmark::State& state)
{
  TSWFParser movie;
  movie.LoadFromFile(LargeMovieFile());
  for (auto _ : state) {
    TNullStream out;
    movie.SaveToStream(out);
    benchmark::DoNotOptimize(out.Bytes);
  }
  SetBytesProcessed(state, movie.FileLength());
}

// Includes writing a temporary file and flushing it to disk before the
// rename that replaces the target.
void BM_SaveLargeMovieToFile(benchmark::State& state)
{
  TSWFParser movie;
  movie.LoadFromFile(LargeMovieFile());
  const std::string target = BenchFile("quorvin-bench-large-saved.swf");
  for (auto _ : state)
    movie.SaveToFile(target);
  SetBytesProcessed(state, movie.FileLength());
}

BENCHMARK(BM_LoadLargeMovie)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_FreeLargeMovie)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SaveLargeMovieToStream)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SaveLargeMovieToFile)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
