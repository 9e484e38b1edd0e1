// The main window with a movie of 100,000 tags: opening it (load and list
// fill, painted) and sorting the list by each column.
#include "BenchMovies.h"
#include "fQuorvin.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

constexpr int TagCount = 100'000;

// Tags of random codes (named and unnamed) with bodies of 0 to 99 bytes.
const QString& ManyTagsMovie()
{
  static const QString path = [] {
    const std::string name = BenchFile("quorvin-bench-100k-tags.swf");
    std::mt19937 random(7);
    TMemoryStream records;
    for (int i = 0; i < TagCount - 1; ++i) {
      const auto length = static_cast<uint16_t>(random() % 100);
      const auto code = static_cast<uint16_t>(1 + random() % 60);
      records.Write(Record(code, Bytes(length, static_cast<uint8_t>(i))));
    }
    records.Write(Record(0, {}));
    WriteMovieFile(name, records.Bytes());
    return QString::fromStdString(name);
  }();
  return path;
}

TFormQuorvin& Window()
{
  static TFormQuorvin* form = [] {
    auto* window = new TFormQuorvin;
    window->show();
    QApplication::processEvents();
    return window;
  }();
  return *form;
}

// Until the window has painted what changed.
void Settle()
{
  QApplication::processEvents();
}

void BM_OpenMovieWithManyTags(benchmark::State& state)
{
  TFormQuorvin& form = Window();
  form.ListView1ColumnClick(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    form.OpenSWFFile(ManyTagsMovie());
    Settle();
  }
}

void BM_SortManyTagsByColumn(benchmark::State& state)
{
  TFormQuorvin& form = Window();
  form.ListView1ColumnClick(0);
  form.OpenSWFFile(ManyTagsMovie());
  const int column = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    form.ListView1ColumnClick(column == 0 ? 2 : 0);  // start from another order
    Settle();
    state.ResumeTiming();
    form.ListView1ColumnClick(column);
    Settle();
  }
}

// Argument: the sort column in effect while the list fills.
BENCHMARK(BM_OpenMovieWithManyTags)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Argument: the column clicked (0 "#", 1 "TagName", 2 "Buffer size").
BENCHMARK(BM_SortManyTagsByColumn)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
