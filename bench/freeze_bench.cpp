// The window during a read-back of the whole instrument state, and during a
// sweep of one channel, from a slow instrument (200 ms per answer): the
// longest stretch in which a widget that asks to be repainted all the time is
// not painted, from the start of the road to its end. Beside it, for scale,
// the road's own time and the number of repaints.
#include <benchmark/benchmark.h>

#include <QWidget>
#include <algorithm>
#include <chrono>

#include "acquisition/sweep.h"
#include "instrument/link.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "platform/settings_store.h"
#include "platform/ui_seams.h"
#include "platform/visa/visa.h"
#include "support/scopesim_process.h"

#include "bench_app.h"

namespace {

using Clock = std::chrono::steady_clock;

// Asks to be painted again at every chance it gets, and notes when it is.
class Probe : public QWidget {
 public:
  Clock::time_point last;
  double longestMs = 0;
  int paints = 0;
  void Note(Clock::time_point now) {
    longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    Note(Clock::now());
  }
};

template <class Road>
void LongestWithoutRepaint(benchmark::State& state, Road road) {
  EnsureApp();
  const int delayMs = static_cast<int>(state.range(0));
  ScopeSimProcess sim({"--delay-ms", std::to_string(delayMs)});
  platform::FakeUi ui;  // no box blocks; the waits below are the program's own
  platform::UseMemorySettings();
  platform::visa::SetLibraryCandidates({});
  instrument::VisaAddress = sim.Address();
  instrument::OpenInstrument();
  if (!instrument::Connected) state.SkipWithError("no link");
  instrument::NumChannels = 4;

  Probe probe;
  probe.resize(200, 100);
  probe.show();
  QCoreApplication::processEvents();
  platform::Seams().whileWaiting = [&probe] {
    probe.update();
    platform::KeepWindowPainted();
  };
  double longest = 0, seconds = 0;
  int paints = 0;
  for (auto _ : state) {
    probe.paints = 0;
    probe.longestMs = 0;
    const auto start = Clock::now();
    probe.last = start;
    road();
    const auto end = Clock::now();
    probe.Note(end);
    longest = std::max(longest, probe.longestMs);
    seconds += std::chrono::duration<double>(end - start).count();
    paints += probe.paints;
    QCoreApplication::processEvents();
  }
  instrument::CloseInstrument();
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["longest_no_repaint_ms"] = longest;
  state.counters["road_s"] = seconds / n;
  state.counters["repaints"] = paints / n;
}

void BM_ReadBackLongestWithoutRepaint(benchmark::State& state) {
  LongestWithoutRepaint(state, [] { instrument::ReadScopeState(); });
}

void BM_SweepLongestWithoutRepaint(benchmark::State& state) {
  LongestWithoutRepaint(state, [] { acquisition::ID_Sweep(true); });
}

}  // namespace

BENCHMARK(BM_ReadBackLongestWithoutRepaint)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SweepLongestWithoutRepaint)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);
