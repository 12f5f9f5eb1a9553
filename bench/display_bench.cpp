// Redraw of the time view with four long records: the merged drawing the
// program uses beside a plain one-segment-at-a-time drawing of the same data,
// one min/max pass over the same samples as the floor (and, for scale,
// QPainter drawing each segment).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "acquisition/sample_store.h"
#include "acquisition/zoom.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/screen.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "platform/colors.h"
#include "bench_app.h"

namespace {

// Each case calls FillStore to put four synthetic waveforms and their channel, zoom and trigger
// settings into the globals that the display code draws from, and only then enters its timed loop.
// Refresh serves the four redraw cases, switching run merging and zoom; the floor reads the store
// directly, and the QPainter case draws the same samples into an image of its own. The store, the
// settings and the screen surface outlive a case, so each one fills them again.
constexpr int32_t kPoints = 524288;

void FillStore(bool zoomed) {
  using namespace acquisition;
  // Comes before the screen is resized or drawn, since drawing text needs the application; the
  // cases rely on this call and make none themselves.
  EnsureApp();
  ResizeSampleStore(kPoints - 1);
  TimebaseScale = 1e-3;
  // Ten divisions of 1 ms make a 10 ms record: 524288 / 0.01 s is 52,428,800 samples per second,
  // or 52428.8 thousand.
  SampleRateK = kPoints / (10 * TimebaseScale) / 1000;
  uint32_t noise = 12345;
  for (int ch = 1; ch <= 4; ++ch) {
    NumPoints[ch] = kPoints;
    XIncrement[ch] = 10 * TimebaseScale / kPoints;
    XOrigin[ch] = -5 * TimebaseScale;
    for (int32_t i = 0; i < kPoints; ++i) {
      const double t = XOrigin[ch] + i * XIncrement[ch];
      // A generator with a fixed seed, wrapping modulo 2^32, so every run draws the same noise. It
      // steps on for all four channels, though only channel 4 adds the result.
      noise = noise * 1664525u + 1013904223u;
      // The top 24 bits over 2^24 give 0 up to but not including 1, so n lies from -0.15 to just
      // under 0.15.
      const double n = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.3;
      double v = 0;
      switch (ch) {
        case 1: v = 1.5 * std::sin(6.283185307179586 * 3000 * t); break;
        // A 2 kHz square wave. The added second keeps the argument positive, because t starts at
        // -5 ms and fmod keeps the sign of its first argument; a negative remainder would always
        // be below 0.00025 and hold the first half of the record at 1.0.
        case 2: v = std::fmod(t + 1.0, 0.0005) < 0.00025 ? 1.0 : -1.0; break;
        case 3: v = 0.3 * std::sin(6.283185307179586 * 2000 * t) + 0.15 * std::sin(6.283185307179586 * 9000 * t); break;
        default: v = 0.8 * std::sin(6.283185307179586 * 1000 * t) + n; break;
      }
      Times[ch][i] = t;
      Volts[ch][i] = v;
    }
    auto& c = instrument::Channels[ch];
    c.Displayed = true;
    c.Scale = ch == 3 ? 0.2 : 0.5;
    c.Offset = 0;
    c.Coupling = "DC";
    c.Probe = 10;
    // Zoomed, the channel shows samples 131072 to 262144, which is -2.5 ms to 0. ZoomStart and
    // ZoomEnd below must describe the same range.
    c.FirstIndex = zoomed ? kPoints / 4 : 0;
    c.LastIndex = zoomed ? kPoints / 2 : kPoints - 1;
  }
  ZoomStart = zoomed ? kPoints / 4 : 0;
  ZoomEnd = zoomed ? kPoints / 2 : kPoints - 1;
  ZoomMode = zoomed ? 0 : 2;
  instrument::NumChannels = 4;
  instrument::ActiveChannel = instrument::TriggerChannel = 1;
  instrument::TriggerSource = "CHAN1";
  instrument::TriggerSlope = "POS";
  instrument::AcquireType = "NORM";
  display::MathColor = 0xFFC0FF;
  frmKeysight::picScreen.Resize(1600, 1000);
}

// The store is filled outside the loop, so the time covers RefreshScreen alone.
void Refresh(benchmark::State& state, bool merged, bool zoomed) {
  FillStore(zoomed);
  frmKeysight::picScreen.SetMergeRuns(merged);
  for (auto _ : state) {
    display::RefreshScreen();
    benchmark::DoNotOptimize(frmKeysight::picScreen.Image().constBits());
  }
  // The surface is shared by the whole process, so merging is switched back on for later cases;
  // BM_QPainterSegments, for one, refreshes without choosing a mode.
  frmKeysight::picScreen.SetMergeRuns(true);
  state.counters["segments"] = 4.0 * (kPoints - 1);
}

// The floor any redraw of these records stands on: one min/max pass over
// the same samples (every sample read once, nothing drawn).
void BM_RefreshMinMaxBaseline(benchmark::State& state) {
  using acquisition::Volts;
  FillStore(false);
  for (auto _ : state) {
    for (int ch = 1; ch <= 4; ++ch) {
      const double* v = Volts[ch].data();
      double lo = v[0], hi = v[0];
      for (int32_t i = 1; i < kPoints; ++i) {
        lo = std::min(lo, v[i]);
        hi = std::max(hi, v[i]);
      }
      // Without a use of lo and hi the compiler could drop the whole pass.
      benchmark::DoNotOptimize(lo);
      benchmark::DoNotOptimize(hi);
    }
  }
  state.counters["samples"] = 4.0 * kPoints;
}

void BM_RefreshMerged(benchmark::State& s) { Refresh(s, true, false); }
void BM_RefreshPlain(benchmark::State& s) { Refresh(s, false, false); }
void BM_RefreshZoomedMerged(benchmark::State& s) { Refresh(s, true, true); }
void BM_RefreshZoomedPlain(benchmark::State& s) { Refresh(s, false, true); }

// For scale: the same segments as QPainter lines, one call each.
void BM_QPainterSegments(benchmark::State& state) {
  using namespace acquisition;
  FillStore(false);
  display::RefreshScreen();  // lays the screen out
  QImage img(1600, 1000, QImage::Format_RGB32);
  // The layout values are divided by 15 to become pixel positions in the image. They are read
  // after the refresh above, which sets them.
  const double gl = display::GridLeft / 15, w = (display::GridRight - display::GridLeft) / 15;
  const double gt = display::GridTop / 15, h = (display::GridBottom - display::GridTop) / 15;
  for (auto _ : state) {
    img.fill(Qt::black);
    QPainter p(&img);
    for (int ch = 1; ch <= 4; ++ch) {
      p.setPen(platform::ToQColor(display::ChannelColor(static_cast<int16_t>(ch))));
      const double span = 8 * instrument::Channels[ch].Scale;
      // Maps sample i to a pixel: index 0 falls on the left grid edge and 524287 on the right,
      // while eight divisions fill the height with 0 V in the middle. On channel 1 the span is 4
      // V, so 1.5 V lies (2 - 1.5) / 4 = 0.125 of the way down. Voltages beyond the span are held
      // at the edge.
      auto pt = [&](int32_t i) {
        return QPointF(gl + static_cast<double>(i) / (kPoints - 1) * w,
                       gt + std::clamp((span / 2 - Volts[ch][i]) / span, 0.0, 1.0) * h);
      };
      QPointF prev = pt(0);
      for (int32_t i = 1; i < kPoints; ++i) {
        const QPointF next = pt(i);
        p.drawLine(prev, next);
        prev = next;
      }
    }
  }
}

}  // namespace

BENCHMARK(BM_RefreshMinMaxBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshMerged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshZoomedMerged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshZoomedPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterSegments)->Unit(benchmark::kMillisecond);
