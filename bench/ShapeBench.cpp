// The shape reader and writer over a movie of 70,000 shapes (the seven of
// tests/data/shapes.swf, 10,000 times each), beside loading that movie from
// memory: what finding the users of every picture and scaling every bitmap
// fill cost compared with the load that any command does first.
#include "movie/PictureScale.h"
#include "movie/PictureUses.h"
#include "movie/SWFParser.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const Bytes& ShapeMovie()
{
  static const Bytes movie = [] {
    TSWFParser fixture = LoadedMovie(TestData("shapes.swf"));
    Bytes pictures, shapes;
    for (const TSWfTag& tag : fixture.Tags()) {
      const Bytes body(tag.Data().begin(), tag.Data().end());
      if (ShapeTagOf(tag.TagCode))
        shapes = shapes + Record(tag.TagCode, body, true);
      else if (tag.TagCode == TagCode::DefineBitsLossless || tag.TagCode == TagCode::DefineBitsLossless2)
        pictures = pictures + Record(tag.TagCode, body, true);
    }
    Bytes records = pictures;
    for (int i = 0; i < 10000; ++i)
      records.insert(records.end(), shapes.begin(), shapes.end());
    return Movie(records + Record(0, {}));
  }();
  return movie;
}

std::vector<TRecordView> Views(const TSWFParser& movie)
{
  std::vector<TRecordView> records;
  for (const TSWfTag& tag : movie.Tags())
    records.push_back({tag.TagCode, tag.Data()});
  return records;
}

void BM_LoadShapeMovie(benchmark::State& state)
{
  for (auto _ : state) {
    TSWFParser movie;
    movie.LoadFromBytes(ShapeMovie());
    benchmark::DoNotOptimize(movie.Tags().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ShapeMovie().size()));
}

void BM_FindPictureUses(benchmark::State& state)
{
  TSWFParser movie;
  movie.LoadFromBytes(ShapeMovie());
  const std::vector<TRecordView> records = Views(movie);
  for (auto _ : state)
    benchmark::DoNotOptimize(FindPictureUses(records).Pictures.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ShapeMovie().size()));
}

// Picture 1 made three times as large in every shape that draws it; the
// bodies of the others come back as they were.
void BM_RescaleEveryShape(benchmark::State& state)
{
  TSWFParser movie;
  movie.LoadFromBytes(ShapeMovie());
  const std::vector<TRecordView> records = Views(movie);
  for (auto _ : state)
    for (const TRecordView& record : records)
      if (ShapeTagOf(record.Code))
        benchmark::DoNotOptimize(
            RescaleBitmapFills(record.Code, record.Body, 1, {1.0 / 3, 1.0 / 3}).size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ShapeMovie().size()));
}

BENCHMARK(BM_LoadShapeMovie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindPictureUses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescaleEveryShape)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
