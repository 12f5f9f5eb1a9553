// One mode-0 draw of the spectrum view of a 1,048,576-point transform
// unzoomed (524,288 segments, a few hundred per pixel column), with the
// merged drawing the program uses, with one segment at a time, and beside
// them one min/max pass over the same levels as the floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/zoom.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/screen.h"
#include "display/spectrum_view.h"
#include "display/surfaces.h"
#include "instrument/state.h"

namespace {

constexpr int32_t kLength = 1048576;

void Prepare() {
  using namespace acquisition;
  if (!QCoreApplication::instance()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "veltrane_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  SpectrumLevels.assign(kLength + 1, 0.0);
  FreqAxis.assign(kLength + 1, 0.0);
  uint32_t noise = 12345;
  for (int32_t j = 1; j <= kLength / 2 + 1; ++j) {
    noise = noise * 1664525u + 1013904223u;
    const double n = static_cast<double>(noise >> 8) / (1 << 24);
    SpectrumLevels[j] = -100 + 10 * n + 80 * std::exp(-std::pow((j - 100000) / 50.0, 2));
    FreqAxis[j] = j * 100.0;
  }
  SpectrumTop = 0;
  SpectrumBottom = -120;
  FftScale = 0;
  ZoomStart = 1;
  ZoomEnd = kLength / 2 + 1;
  FreqStart = 100;
  FreqStop = ZoomEnd * 100.0;
  instrument::ScopeView = false;
  instrument::Channels[1].Scale = 0.5;
  display::MathColor = 0xFFC0FF;
  display::MarkerSize = 100;
  frmKeysight::picScreen.Resize(1600, 1000);
  display::DrawScreen(true, false);
}

void Draw(benchmark::State& state, bool merged) {
  Prepare();
  frmKeysight::picScreen.SetMergeRuns(merged);
  for (auto _ : state) {
    display::DrawSpectrum(1, 0);
    benchmark::DoNotOptimize(frmKeysight::picScreen.Image().constBits());
  }
  frmKeysight::picScreen.SetMergeRuns(true);
  state.counters["segments"] = kLength / 2;
}

// The floor the drawing stands on: one min/max pass over the same shown
// levels (every level read once, nothing drawn).
void BM_SpectrumMinMaxBaseline(benchmark::State& state) {
  using acquisition::SpectrumLevels;
  Prepare();
  const double* v = SpectrumLevels.data();
  const int32_t first = acquisition::ZoomStart, last = acquisition::ZoomEnd;
  for (auto _ : state) {
    double lo = v[first], hi = v[first];
    for (int32_t j = first + 1; j <= last; ++j) {
      lo = std::min(lo, v[j]);
      hi = std::max(hi, v[j]);
    }
    benchmark::DoNotOptimize(lo);
    benchmark::DoNotOptimize(hi);
  }
  state.counters["levels"] = last - first + 1;
}

void BM_SpectrumMerged(benchmark::State& s) { Draw(s, true); }
void BM_SpectrumPlain(benchmark::State& s) { Draw(s, false); }

}  // namespace

BENCHMARK(BM_SpectrumMinMaxBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumMerged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumPlain)->Unit(benchmark::kMillisecond);
