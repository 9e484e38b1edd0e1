// quorvin-cli export --all over a movie of 200 pictures (100 lossless, 100
// JPEG, 320 x 240 each), against its parts: drawing alone, and drawing plus
// encoding in memory. The end-to-end figures add loading the movie and
// writing the files (each written safely: temporary file, flush to disk,
// rename).
#include "BenchMovies.h"
#include "Cli.h"
#include "movie/SWFBitmaps.h"
#include "PhotoLikePicture.h"
#include "pictures/ImageWriters.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

namespace {

constexpr int PicturesPerKind = 100;
constexpr int Width = 320;
constexpr int Height = 240;

// The movie, written once per process: lossless and JPEG tags by turns,
// character 1 and up, each given a photo as the window gives it.
const std::string& PictureMovie()
{
  static const std::string path = [] {
    const std::string name = BenchFile("quorvin-bench-pictures.swf");
    Bytes placeholders;
    for (int i = 0; i < 2 * PicturesPerKind; ++i) {
      const auto character = static_cast<uint16_t>(i + 1);
      const Bytes body = {uint8_t(character), uint8_t(character >> 8), 3, 1, 0, 1, 0, 0, 0xFF, 0xD8, 0xFF};
      placeholders = std::move(placeholders) +
                     Record(i % 2 == 0 ? TagCode::DefineBitsLossless : TagCode::DefineBitsJPEG2, body);
    }
    TSWFParser movie;
    movie.LoadFromBytes(Movie(placeholders));
    TMemoryStream records;
    for (const TSWfTag& tag : movie.Tags()) {
      const auto index = static_cast<size_t>(tag.Index);
      BitmapTagAt(movie, index)->ReplaceFromBitmap(PhotoLikePicture(Width, Height, static_cast<uint32_t>(index + 1)));
      movie.Tags()[index].SaveToStream(records);
    }
    WriteMovieFile(name, records.Bytes());
    return name;
  }();
  return path;
}

std::vector<std::unique_ptr<TSWFAbstractBitmapTag>> PictureTags(TSWFParser& movie)
{
  std::vector<std::unique_ptr<TSWFAbstractBitmapTag>> tags;
  for (size_t i = 0; i < movie.Tags().size(); ++i)
    if (auto picture = BitmapTagAt(movie, i))
      tags.push_back(std::move(picture));
  return tags;
}

void BM_DrawAll(benchmark::State& state)
{
  TSWFParser movie;
  movie.LoadFromFile(PictureMovie());
  const auto tags = PictureTags(movie);
  for (auto _ : state)
    for (const auto& tag : tags) {
      TBitmap bitmap;
      tag->DrawToBitmap(bitmap);
      benchmark::DoNotOptimize(bitmap.ScanLine(0));
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tags.size()));
}

void BM_DrawAndEncodeAll(benchmark::State& state)
{
  TSWFParser movie;
  movie.LoadFromFile(PictureMovie());
  const auto tags = PictureTags(movie);
  const bool png = state.range(0) == 1;
  size_t written = 0;
  for (auto _ : state) {
    written = 0;
    for (const auto& tag : tags) {
      TBitmap bitmap;
      tag->DrawToBitmap(bitmap);
      TMemoryStream out;
      png ? WritePNG(bitmap, out) : WriteBMP(bitmap, out);
      written += out.Size();
    }
  }
  state.counters["file bytes"] = static_cast<double>(written);
  state.SetLabel(png ? "png" : "bmp");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tags.size()));
}

void BM_ExportAll(benchmark::State& state)
{
  const std::string folder =
      (std::filesystem::temp_directory_path() / "quorvin-bench-export").string();
  const std::vector<std::string> arguments = {"export", PictureMovie(), "--all", folder,
                                              "--format", state.range(0) == 1 ? "png" : "bmp"};
  for (auto _ : state) {
    std::ostringstream out, err;
    if (RunCli(arguments, out, err) != 0) {
      state.SkipWithError(err.str().c_str());
      break;
    }
  }
  std::filesystem::remove_all(folder);
  state.SetLabel(arguments.back());
  state.SetItemsProcessed(state.iterations() * 2 * PicturesPerKind);
}

// The PNG writer alone on a picture of the size of a video frame: rows
// filtered, deflated and wrapped in chunks.
void BM_WritePNG(benchmark::State& state)
{
  const TBitmap picture = PhotoLikePicture(640, 480, 7);
  size_t written = 0;
  for (auto _ : state) {
    TMemoryStream out;
    WritePNG(picture, out);
    written = out.Size();
  }
  state.counters["file bytes"] = static_cast<double>(written);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(picture.RowBytes()) * picture.Height());
}

BENCHMARK(BM_WritePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawAndEncodeAll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
