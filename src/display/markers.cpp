#include "display/markers.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/zoom.h"
#include "display/channel_info.h"
#include "display/cursors.h"
#include "display/layout.h"
#include "display/screen.h"
#include "display/spectrum_view.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "platform/numbers.h"

namespace display {

std::array<MarkerState, 4> Markers{};
float MarkerSize = 0;
int32_t PeakIndex = 0;

void ResetMarkers() {
  Markers.fill(MarkerState{});
  MarkerSize = 0;
  PeakIndex = 0;
}

namespace {

bool IsChannel(int n) { return n >= 1 && n <= 4; }

bool DataValid(int n) { return IsChannel(n) && instrument::Channels[static_cast<size_t>(n)].DataValid; }

int32_t PointsOf(int n) { return IsChannel(n) ? acquisition::NumPoints[static_cast<size_t>(n)] : 0; }

// The channel the markers of the current view belong to: cursor L's source in
// the time view, the analysed channel in the spectrum view.
int16_t ViewChannel() { return instrument::ScopeView ? Cursors[1].Source : instrument::FftChannel; }

// The guards shared by the marker tools: without a link the view's data must
// be valid (validChannel names whose), and the view's channel must hold
// samples; in the time view samples of the latest acquisition, the trace
// drawn.
bool HaveData(int16_t validChannel) {
  if (!instrument::Connected && !DataValid(validChannel)) return false;
  const int16_t ch = ViewChannel();
  if (instrument::ScopeView && IsChannel(ch) && acquisition::StaleRecord[static_cast<size_t>(ch)]) return false;
  return PointsOf(ch) > 0;
}

// The first marker not shown, if any.
std::optional<size_t> FreeMarker() {
  for (size_t k = 0; k < Markers.size(); ++k)
    if (!Markers[k].Active) return k;
  return std::nullopt;
}

// The spectrum view's search: the highest shown bin right of cursor L's
// frequency, the last shown bin excluded, the lowest frequency on ties.
void SpectrumPeak() {
  using acquisition::FreqAxis;
  using acquisition::SpectrumLevels;
  using acquisition::ZoomEnd;
  using acquisition::ZoomStart;
  const auto fCursor = SpectrumFrequencyAt(Cursors[1].X);
  if (!fCursor) return;
  double best = -5000;
  bool found = false;
  const int64_t bins = static_cast<int64_t>(std::min(FreqAxis.size(), SpectrumLevels.size()));
  const int64_t lo = std::max<int64_t>(ZoomStart, 0);
  const int64_t hi = std::min<int64_t>(static_cast<int64_t>(ZoomEnd) - 1, bins - 1);
  for (int64_t i = lo; i <= hi; ++i) {
    const double level = SpectrumLevels[static_cast<size_t>(i)];
    if (FreqAxis[static_cast<size_t>(i)] > *fCursor && level > best) {
      best = level;
      PeakIndex = static_cast<int32_t>(i);
      found = true;
    }
  }
  // Nothing right of the cursor: no marker (the kept index may belong to
  // another spectrum or record).
  if (!found) return;
  const auto k = FreeMarker();
  if (!k) return;
  const auto y = SpectrumHeightOf(SpectrumLevels[static_cast<size_t>(PeakIndex)]);
  if (!y) return;
  MarkerState& m = Markers[*k];
  m.Active = true;
  m.Frequency = FreqAxis[static_cast<size_t>(PeakIndex)];
  m.Value = best;
  // A bin was found, so ZoomEnd > ZoomStart.
  m.X = static_cast<float>(GridLeft + (GridRight - GridLeft) * (static_cast<double>(PeakIndex) - ZoomStart) /
                                          (static_cast<double>(ZoomEnd) - ZoomStart));
  m.Y = static_cast<float>(*y);
  RedrawSpectrum();
}

// The time view's search from the sample under cursor L: maxima when the
// trace is at or above 0 V there, minima below; it ends when a twentieth of
// the record has passed without a new extreme.
void TracePeak() {
  using acquisition::Times;
  using acquisition::Volts;
  const CursorState& L = Cursors[1];
  const int16_t src = L.Source;
  if (!IsChannel(src) || GridRight == GridLeft) return;
  const auto& ch = instrument::Channels[static_cast<size_t>(src)];
  const int64_t first = ch.FirstIndex, last = ch.LastIndex;
  if (last < first) return;
  const double t0 = L.XValue;
  const auto rounded =
      platform::ToInt64((L.X - GridLeft) / (GridRight - GridLeft) * static_cast<double>(last - first) + first);
  if (!rounded) return;
  // A cursor off the trace (or never placed) starts the search at the shown
  // window's nearer end; only samples of the record itself are read.
  const int64_t start = std::max<int64_t>(std::clamp(*rounded, first, last), 0);
  const int64_t end = std::min<int64_t>(last, acquisition::ReadableCount(src) - 1);
  if (start > end) return;
  const double sign = acquisition::SampleAt(Volts, src, start) >= 0 ? 1 : -1;
  double best = 0;
  bool found = false;
  int64_t count = 0;
  const double patience = (static_cast<double>(PointsOf(src)) - 1) / 20;
  for (int64_t i = start; i <= end; ++i) {
    if (!(acquisition::SampleAt(Times, src, i) > t0)) continue;
    const double v = acquisition::SampleAt(Volts, src, i) * sign;
    if (v > best) {
      best = v;
      count = 0;
      PeakIndex = static_cast<int32_t>(i);
      found = true;
    } else if (++count > patience) {
      break;
    }
  }
  best *= sign;
  // No sample after t0 beyond 0 V in the search's direction: no marker.
  if (!found) return;
  const auto k = FreeMarker();
  if (!k) return;
  MarkerState& m = Markers[*k];
  m.Active = true;
  m.Time = acquisition::SampleAt(Times, src, PeakIndex);
  m.Value = best;
  m.SampleIndex = PeakIndex;
  const double along = last > first ? (static_cast<double>(PeakIndex) - first) / static_cast<double>(last - first) : 0;
  m.X = static_cast<float>(TraceStartX + along * (TraceEndX - TraceStartX));
  m.Y = static_cast<float>(acquisition::PlotAt(acquisition::PlotY, src, PeakIndex));
  DrawScreen(true, instrument::ScopeView);
  RefreshScreen();
}

}  // namespace

void ClearMarkers() {
  for (MarkerState& m : Markers) m.Active = false;
  Cursors[1].Active = false;
  Cursors[2].Active = false;
}

void ClearPeaks() {
  ClearMarkers();
  const bool timeView = instrument::ScopeView;
  DrawScreen(true, timeView);
  DrawChannelInfo(ViewChannel(), timeView);
  if (timeView)
    RefreshScreen();
  else
    DrawSpectrum(instrument::FftChannel, 0);
}

void PlaceMarker(int16_t k) {
  instrument::ShowStatus("");
  if (k < 0 || k > 3) return;
  const bool timeView = instrument::ScopeView;
  if (!HaveData(timeView ? instrument::ActiveChannel : instrument::FftChannel)) return;
  const CursorState& L = Cursors[1];
  // The cursor's last position counts, shown or not.
  if (!(TraceStartX <= L.X && L.X <= TraceEndX && GridTop <= L.Y && L.Y <= GridBottom)) return;
  MarkerState& m = Markers[static_cast<size_t>(k)];
  if (timeView) {
    m.Active = true;
    m.X = static_cast<float>(L.X);
    m.Y = static_cast<float>(L.Y);
    m.Time = L.XValue;
    m.Value = L.YValue;
    m.SampleIndex = L.SampleIndex;
    DrawScreen(true, true);
    DrawChannelInfo(L.Source, true);
    RefreshScreen();
    return;
  }
  // The level at the cursor's height, not the trace's level there.
  const auto f = SpectrumFrequencyAt(L.X);
  const auto level = SpectrumLevelAt(L.Y);
  if (!f || !level) return;
  m.Active = true;
  m.X = static_cast<float>(L.X);
  m.Y = static_cast<float>(L.Y);
  m.Frequency = *f;
  m.Value = *level;
  RedrawSpectrum();
}

void AutoPeak() {
  const bool timeView = instrument::ScopeView;
  if (!HaveData(timeView ? Cursors[1].Source : instrument::FftChannel)) return;
  if (timeView)
    TracePeak();
  else
    SpectrumPeak();
}

}  // namespace display
