// Saving and opening a CSV data file of the longest record the instrument
// delivers (524,288 samples).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>

#include "acquisition/sample_store.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "platform/ui_seams.h"
#include "bench_app.h"

namespace {

// Both cases fill channel 1 of the global sample store with a synthetic record and work on a file
// in a temporary directory, which goes away with its QTemporaryDir. The save case writes the same
// file over and over; the open case writes it once untimed, then times the opens alone, with the
// fake UI naming the file.
constexpr int32_t kPoints = 524288;

void FillChannel() {
  using namespace acquisition;
  ResizeSampleStore(kPoints);
  NumPoints[1] = kPoints;
  XIncrement[1] = 2e-9;
  // Puts time zero on sample 262144: -262144 * 2 ns starts the record at -524.288 us.
  XOrigin[1] = -kPoints / 2 * 2e-9;
  // In thousands per second, and tied to the 2 ns step above: 1 / 2e-9 is 500,000,000 samples per
  // second.
  SampleRateK = 500000;
  for (int32_t i = 0; i < kPoints; ++i) Volts[1][static_cast<size_t>(i)] = 0.8 * std::sin(i / 300.0) + (i % 7) * 0.0039;
  instrument::Channels[1].Scale = .2;
}

void BM_CsvSave(benchmark::State& state) {
  FillChannel();
  QTemporaryDir dir;
  const std::string file = dir.filePath("bench.csv").toStdString();
  for (auto _ : state) benchmark::DoNotOptimize(mainwin::WriteCsv(1, file));
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["bytes"] = static_cast<double>(QFile(QString::fromStdString(file)).size());
}
BENCHMARK(BM_CsvSave)->Unit(benchmark::kMillisecond);

void BM_CsvOpen(benchmark::State& state) {
  EnsureApp();
  FillChannel();
  QTemporaryDir dir;
  const std::string file = dir.filePath("bench.csv").toStdString();
  mainwin::WriteCsv(1, file);
  platform::FakeUi ui;
  instrument::NumChannels = 4;
  for (auto _ : state) {
    ui.fileAnswers = {file};
    mainwin::OpenCsv();
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  if (acquisition::NumPoints[1] != kPoints) state.SkipWithError("the file did not open");
}
BENCHMARK(BM_CsvOpen)->Unit(benchmark::kMillisecond);

}  // namespace
