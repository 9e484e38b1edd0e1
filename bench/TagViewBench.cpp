// The text page with a tag of 50 MB: selecting the row until its dump is
// painted, scrolling to the end of the dump, and copying all of it. The counter "peakGrowthMB"
// is how far the process's peak memory rose beyond the movie itself.
#include "BenchMovies.h"
#include "fQuorvin.h"
#include "TagTextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStackedWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr uint32_t BodySize = 50'000'000;

// One unnamed tag with a body of BodySize bytes of every value, then End.
const QString& LargeTagMovie()
{
  static const QString path = [] {
    const std::string name = BenchFile("quorvin-bench-50mb-tag.swf");
    std::vector<uint8_t> body(BodySize);
    for (size_t i = 0; i < body.size(); ++i)
      body[i] = static_cast<uint8_t>(i * 7);
    TMemoryStream records;
    records.Write(Record(99, body));
    records.Write(Record(0, {}));
    WriteMovieFile(name, records.Bytes());
    return QString::fromStdString(name);
  }();
  return path;
}

// Peak resident memory of the process so far, in MB.
double PeakMB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

TTagTextView& MemoBuffer(TFormQuorvin& form)
{
  return *form.findChild<TTagTextView*>(QStringLiteral("MemoBuffer"));
}

TFormQuorvin& Window()
{
  static TFormQuorvin* form = [] {
    auto* window = new TFormQuorvin;
    window->show();
    window->OpenSWFFile(LargeTagMovie());
    QApplication::processEvents();
    return window;
  }();
  return *form;
}

void BM_SelectTagOf50MB(benchmark::State& state)
{
  TFormQuorvin& form = Window();
  TTagTextView& memo = MemoBuffer(form);
  const double before = PeakMB();
  for (auto _ : state) {
    state.PauseTiming();
    memo.clear();
    memo.viewport()->repaint();
    state.ResumeTiming();
    form.ListView1SelectItem(0, true);
    memo.viewport()->repaint();
  }
  state.counters["peakGrowthMB"] = PeakMB() - before;
  state.counters["lines"] = static_cast<double>(memo.Text().LineCount());
}

void BM_ScrollTo50MBDumpEnd(benchmark::State& state)
{
  TFormQuorvin& form = Window();
  TTagTextView& memo = MemoBuffer(form);
  form.ListView1SelectItem(0, true);
  for (auto _ : state) {
    for (const int key : {Qt::Key_End, Qt::Key_Home}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
      QApplication::sendEvent(&memo, &press);
      memo.viewport()->repaint();
    }
  }
}

// Select all and copy: the one action that does build the whole text.
void BM_CopyAllOf50MBDump(benchmark::State& state)
{
  TFormQuorvin& form = Window();
  TTagTextView& memo = MemoBuffer(form);
  form.ListView1SelectItem(0, true);
  const double before = PeakMB();
  for (auto _ : state) {
    memo.selectAll();
    memo.copy();
  }
  state.counters["peakGrowthMB"] = PeakMB() - before;
}

BENCHMARK(BM_SelectTagOf50MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollTo50MBDumpEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyAllOf50MBDump)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
