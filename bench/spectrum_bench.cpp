// One whole spectrum pass (window, transform, levels, running mean of 16
// passes, vertical range) on the largest download, per engine. The last of
// 16 passes is timed: it averages over the full pass buffer and does not
// pause. The seams are faked, so nothing yields to a real event loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "main_window/startup.h"
#include "platform/ui_seams.h"

using namespace acquisition;

namespace {

void BM_SpectrumPass(benchmark::State& state) {
  const int16_t engine = static_cast<int16_t>(state.range(0));
  const int32_t n = static_cast<int32_t>(state.range(1));
  platform::FakeUi ui;
  TwoPi = 2 * 3.14159265358979;
  if (!mainwin::FourierEngine) mainwin::Form_Initialize();
  ResizeSampleStore(n + 1);
  NumPoints[1] = n + 1;
  for (int32_t i = 0; i <= n; ++i) Volts[1][static_cast<size_t>(i)] = std::sin(0.01 * i) + 0.001 * (i % 7);
  SampleRateK = 1000;
  FftWindow = 6;
  FftScale = 0;
  AverageCount = 16;
  FftLength = n;
  FftZeroPadded = false;
  FourierAlgoUsed = engine;
  ZoomStart = 1;
  ZoomEnd = n / 2 + 1;
  AvgPass = 1;
  ComputeSpectrum(1, 1);  // shapes the window table and the pass buffer
  AvgPass = 16;
  for (auto _ : state) {
    ComputeSpectrum(1, 1);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_SpectrumPass)
    ->Args({1, 1 << 19})
    ->Args({2, 1 << 19})
    ->Args({2, 1 << 14})
    ->Args({3, 3952})
    ->ArgNames({"engine", "n"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
