#include "display/trace.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "acquisition/sample_store.h"
#include "acquisition/zoom.h"
#include "display/annotation.h"
#include "display/channel_info.h"
#include "display/cursors.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/surfaces.h"
#include "display/time_markers.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "platform/colors.h"
#include "platform/numbers.h"

namespace display {

double TraceTimeSpan = 0;
double TraceVoltSpan = 0;

void ResetTrace() { TraceTimeSpan = TraceVoltSpan = 0; }

namespace {

using acquisition::ChannelArrays;
using acquisition::NumPoints;
using acquisition::XIncrement;

using platform::kWhite;
constexpr uint32_t kOutsideGrey = 0x808080;
constexpr uint32_t kWindowOrange = 0x0080FF;

// Rounded to the nearest integer, halves to even, as platform::RoundHalfEven,
// for the bounded values of the graticule (|v| far below 2^51): adding and
// removing 1.5 * 2^52 leaves the value rounded in the default rounding mode.
// The per-sample call costs too much on long records.
inline int32_t RoundOnScreen(double v) {
  constexpr double kShift = 6755399441055744.0;
  const double shifted = v + kShift;
  return static_cast<int32_t>(shifted - kShift);
}

bool ValidChannel(int n) { return n >= 1 && n <= 4; }

// Sample i of channel n, only from inside its own record.
bool Sample(const ChannelArrays& arr, int n, int64_t i, double& out) {
  if (!ValidChannel(n) || i < 0 || i >= acquisition::ReadableCount(n)) return false;
  out = arr[static_cast<size_t>(n)][static_cast<size_t>(i)];
  return true;
}

struct Shown {
  double k = 0;
  bool kValid = false;
  int64_t first = 0, last = 0;
  bool zoomed = false;
};

// Time-scale factor and shown range; false when a value cannot be computed.
bool Scaling(int16_t n, Shown& v) {
  using namespace acquisition;
  const auto& ch = instrument::Channels[static_cast<size_t>(n)];
  bool ok = true;
  const double denom = 10 * TimebaseScale;
  if (denom != 0 && std::isfinite(denom)) {
    v.k = XIncrement[n] * NumPoints[n] / denom;
    v.kValid = std::isfinite(v.k);
  }
  ok = v.kValid;
  v.first = ch.FirstIndex;
  v.last = ch.LastIndex;
  TraceTimeSpan = ch.LastIndex * XIncrement[n];
  const int16_t a = instrument::ActiveChannel;
  if (ShownChannel(a)) {
    if (ZoomEnd < NumPoints[a] - 1 || ZoomStart > 0) {
      v.k = 1;
      v.kValid = true;
      v.zoomed = true;
      v.first = ZoomStart;
      v.last = ZoomEnd;
    }
    TraceTimeSpan = (static_cast<double>(ZoomEnd) - ZoomStart) * XIncrement[a];
  }
  TraceVoltSpan = 8 * ch.Scale;
  return ok;
}

// Draws the segments from point i to point i + 1, i = lo .. hi - 1, that
// drawn(i, x1, y1, x2, y2) accepts, in the batch's colour. point(i, x, y)
// gives the points, a chunk at a time; each unbroken stretch of accepted
// segments goes to the batch as one joined line.
template <class Point, class Drawn>
void DrawStretches(platform::Picture::LineBatch& batch, int64_t lo, int64_t hi, Point point, Drawn drawn) {
  constexpr int64_t kChunk = 4096;
  double xs[kChunk + 1], ys[kChunk + 1];
  for (int64_t base = lo; base < hi; base += kChunk) {
    const int64_t m = std::min(kChunk, hi - base);  // segments base .. base + m - 1
    for (int64_t j = 0; j <= m; ++j) point(base + j, xs[j], ys[j]);
    int64_t runStart = -1;
    auto endRun = [&](int64_t j) {
      if (runStart >= 0) batch.AddJoined(xs + runStart, ys + runStart, static_cast<size_t>(j - runStart + 1));
      runStart = -1;
    };
    for (int64_t j = 0; j < m; ++j) {
      if (!drawn(base + j, xs[j], ys[j], xs[j + 1], ys[j + 1])) {
        endRun(j);
        continue;
      }
      if (runStart < 0) runStart = j;
    }
    endRun(m);
  }
}

bool DrawWave(int16_t n, const Shown& v) {
  using namespace acquisition;
  if (!v.kValid || TraceTimeSpan == 0 || TraceVoltSpan == 0 || !std::isfinite(TraceTimeSpan) ||
      !std::isfinite(TraceVoltSpan) || v.first < 0)
    return false;
  // Each channel is drawn over its own record only, whatever window the
  // active channel set.
  const int64_t lo = v.first;
  const int64_t hi = std::min<int64_t>(v.last, ReadableCount(n) - 1);
  if (lo >= hi) return true;
  const double* times = Times[n].data();
  const double* volts = Volts[n].data();
  const double offset = instrument::Channels[static_cast<size_t>(n)].Offset;
  const double k = v.zoomed ? 1.0 : v.k;
  const double tFirst = times[lo];
  const double xScale = (GridRight - GridLeft) / TraceTimeSpan;
  const double yScale = (GridBottom - GridTop) / TraceVoltSpan;
  const double halfSpan = TraceVoltSpan / 2;
  const double gl = GridLeft, gr = GridRight, gt = GridTop, gb = GridBottom;
  int32_t* plotX = PlotX[n].data();
  int32_t* plotY = PlotY[n].data();
  const int64_t plotSize = static_cast<int64_t>(std::min(PlotX[n].size(), PlotY[n].size()));

  platform::Picture& s = frmKeysight::picScreen;
  s.SetForeColor(ChannelColor(n));
  platform::Picture::LineBatch batch(s);
  auto point = [=](int64_t i, double& x, double& y) {
    x = (times[i] * k - tFirst) * xScale + gl;
    y = std::clamp((halfSpan - (volts[i] - offset)) * yScale + gt, gt, gb);
  };
  double startX = TraceStartX, endX = TraceEndX;
  auto drawn = [=, &startX, &endX](int64_t i, double x1, double y1, double x2, double y2) {
    if (!(x1 >= gl && x1 <= gr)) return false;
    if (i == lo) startX = x1;
    if (!(x2 >= gl && x2 <= gr)) return false;
    if (i == hi - 1) endX = x2;
    if (std::isnan(y1) || std::isnan(y2)) return false;
    if (i < plotSize) {
      plotX[i] = RoundOnScreen(x1);
      plotY[i] = RoundOnScreen(y1);
    }
    return true;
  };
  DrawStretches(batch, lo, hi, point, drawn);
  TraceStartX = startX;
  TraceEndX = endX;
  return true;
}

bool TimeLabels(int16_t n, const Shown& v) {
  using acquisition::Times;
  using acquisition::ZoomEnd;
  using acquisition::ZoomStart;
  const double xi = XIncrement[n];
  double t0 = 0, t1 = 0;
  double left = 0, right = 0, centre = 0;
  if (v.zoomed) {
    if (!Sample(Times, n, ZoomStart, t0) || !Sample(Times, n, ZoomEnd, t1)) return false;
    left = t0 * v.k;
    right = (t1 + xi) * v.k;
    centre = (t0 + t1 + xi) / 2 * v.k;
  } else {
    // The labelling channel is the active one, or a stand-in for it while it
    // is hidden: its own record either way.
    const int32_t np = NumPoints[static_cast<size_t>(n)];
    double tLast = 0;
    if (!v.kValid || v.k == 0 || !Sample(Times, n, 0, t0) || !Sample(Times, n, np - 2, t1) ||
        !Sample(Times, n, np - 1, tLast))
      return false;
    left = t0 / v.k;
    right = (t1 + xi) / v.k;
    centre = (t0 + tLast + xi) / 2 / v.k;
  }
  platform::Picture& s = frmKeysight::picScreen;
  s.SetFontSize(8);
  s.SetForeColor(kWhite);
  auto put = [&](const std::string& text, double x) {
    s.CurrentX = x;
    s.CurrentY = GridBottom + 0.1 * s.TextHeight(text);
    s.Print(text);
  };
  // The sample times are sums of a rounded origin and increment, so a label
  // that is 0 (the centre of a centred record) comes out a few parts in 1e10
  // of the record off ("-0.01ns"): within a millionth of the shown times it
  // reads 0.
  const double extent = std::max(std::abs(left), std::abs(right));
  const auto snapped = [extent](double t) { return std::abs(t) < 1e-6 * extent ? 0.0 : t; };
  const std::string l = FormatTime(snapped(left)), r = FormatTime(snapped(right)),
                    c = FormatTime(snapped(centre));
  put(l, GridLeft);
  put(r, GridRight - s.TextWidth(r));
  put(c, (GridLeft + GridRight) / 2 - s.TextWidth(c) / 2);
  return true;
}

bool Overview(int16_t n) {
  using namespace acquisition;
  const int64_t count = std::min<int64_t>(NumPoints[n], ReadableCount(n));
  TraceTimeSpan = (static_cast<double>(NumPoints[n]) - 1) * XIncrement[n];
  if (TraceTimeSpan == 0 || TraceVoltSpan == 0 || !std::isfinite(TraceTimeSpan) ||
      !std::isfinite(TraceVoltSpan))
    return false;
  platform::Picture& s = frmKeysight::picScreen;
  const double gl = GridLeft, gr = GridRight, ot = OverviewTop, ob = OverviewBottom;
  const double xScale = (gr - gl) / TraceTimeSpan;
  const double yScale = (ob - ot) / TraceVoltSpan;
  const double halfSpan = TraceVoltSpan / 2;
  const double xi = XIncrement[n], xo = XOrigin[n];
  const double* volts = Volts[n].data();
  double wl = gl, wr = gr;
  // The whole record, centred on 0 V; segments starting within 10 twips of
  // the strip's edges are left out.
  auto point = [&](int64_t i, double& x, double& y) {
    x = ((i * xi + xo) - xo) * xScale + gl;
    y = std::clamp((halfSpan - volts[i]) * yScale + ot, ot, ob);
  };
  auto drawn = [&](int64_t i, double x1, double y1, double x2, double y2) {
    if (!(x1 <= gr - 10 && x1 >= gl + 10)) return false;
    if (!(x2 <= gr && x2 >= gl)) return false;
    if (i == ZoomStart) wl = x1;
    if (i == static_cast<int64_t>(ZoomEnd) - 1) wr = x2;
    return !std::isnan(y1) && !std::isnan(y2);
  };
  {
    // In the channel colour inside the shown window, grey outside, drawn in
    // index order.
    platform::Picture::LineBatch batch(s);
    const int64_t last = count - 1;  // segments 0 .. last - 1
    const int64_t inFrom = std::clamp<int64_t>(ZoomStart, 0, std::max<int64_t>(last, 0));
    const int64_t inTo = std::clamp<int64_t>(static_cast<int64_t>(ZoomEnd) + 1, inFrom, std::max<int64_t>(last, 0));
    s.SetForeColor(kOutsideGrey);
    DrawStretches(batch, 0, inFrom, point, drawn);
    s.SetForeColor(ChannelColor(n));
    DrawStretches(batch, inFrom, inTo, point, drawn);
    s.SetForeColor(kOutsideGrey);
    DrawStretches(batch, inTo, last, point, drawn);
  }
  s.SetForeColor(kWindowOrange);
  s.Box(wl, ot + 30, wr, ob - 30, false);
  return true;
}

bool TimebaseReadout(const Shown& v) {
  using namespace acquisition;
  std::string text;
  if (v.zoomed) {
    const int16_t a = instrument::ActiveChannel;
    double t0 = 0, t1 = 0;
    if (!Sample(Times, a, ZoomStart, t0) || !Sample(Times, a, ZoomEnd, t1)) return false;
    const double shown = (t1 + XIncrement[a] - t0) / 10;
    text = FormatTime(shown);
    if (0.95 * TimebaseScale > shown) text += "?";
  } else {
    text = FormatTime(TimebaseScale);
  }
  if (instrument::TriggerHoldoff > 4e-8) text += "  [Ho:" + FormatTime(instrument::TriggerHoldoff) + "]";
  platform::Picture& s = frmKeysight::picScreen;
  s.SetFontSize(10);
  // Every channel drawn prints it again: over a cleared place, so that it
  // does not turn bold.
  const double x = GridLeft + 0.5 * (GridRight - GridLeft);
  s.SetForeColor(platform::kBlack);
  s.Box(x, 0, x + s.TextWidth(text), s.TextHeight(text), true);
  s.SetForeColor(kWhite);
  s.CurrentX = x;
  s.CurrentY = 0;
  s.Print(text);
  return true;
}

// The channel that labels the time axis and carries the annotation: the
// active channel, or, while it is not drawn, the lowest drawn channel with
// a record, so that the axis is labelled whenever any channel is shown.
int16_t AxisChannel() {
  const int16_t a = instrument::ActiveChannel;
  if (acquisition::ShownChannel(a)) return a;
  auto shown = [](int16_t ch) { return acquisition::ShownChannel(ch) && acquisition::ReadableCount(ch) >= 2; };
  for (int16_t ch = 1; ch <= std::min<int16_t>(instrument::NumChannels, 4); ++ch)
    if (shown(ch)) return ch;
  return shown(instrument::TriggerChannel) ? instrument::TriggerChannel : a;
}

}  // namespace

void DrawTrace(int16_t n, bool timeView, bool restoreOnly) {
  using namespace frmKeysight;
  if (restoreOnly) {
    picScreen.SetPicture(picTemp.Image());
    return;
  }
  auto report = [n] { instrument::ShowStatus("DATA ERROR CH" + platform::FormatInt(n)); };
  Shown v;
  if (timeView) {
    const bool valid = ValidChannel(n);
    if (!valid || !Scaling(n, v)) report();
    if (!valid || !DrawWave(n, v)) report();
    if (n == AxisChannel() && (!valid || !TimeLabels(n, v))) report();
    const bool wholeRecord =
        !valid || (acquisition::ZoomEnd >= NumPoints[static_cast<size_t>(n)] - 1 && acquisition::ZoomStart <= 0);
    if (!wholeRecord && acquisition::ZoomMode != 2 && !MouseDown && n == instrument::ActiveChannel &&
        !Overview(n))
      report();
  }
  DrawChannelInfo(n, timeView);
  if (!TimebaseReadout(v)) report();
  // Markers placed in the spectrum view are the spectrum's to draw.
  if (timeView) DrawTimeMarkers(n);
  DrawDvmBox(n);
  if (timeView && n == AxisChannel()) display::DrawAnnotation(picScreen);
  picTemp.Resize(picScreen.PixelWidth(), picScreen.PixelHeight());
  picTemp.SetPicture(picScreen.Image());
}

}  // namespace display
