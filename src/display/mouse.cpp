// The mouse on picScreen: cursors L (left button) and R (right button) with
// their read-outs, and the drag of the zoom window in the overview strip.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/readout_layout.h"
#include "display/screen.h"
#include "display/spectrum_view.h"
#include "display/surfaces.h"
#include "display/trace.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "platform/colors.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform/ui_seams.h"

namespace display {

namespace {

constexpr uint32_t kColourL = 0x80C0FF;
constexpr uint32_t kColourR = 0x0080FF;
using platform::kRed;
using platform::kWhite;
using platform::kBlack;
constexpr uint32_t kWindowOrange = 0x0080FF;

bool Held(int16_t button) { return button == 1 || button == 2; }

// The placement of a button release: it redraws the cursors over the
// redrawn screen and must not move the zoom window away from what that
// redraw shows.
bool Releasing = false;
bool ValidChannel(int ch) { return ch >= 1 && ch <= 4; }

// The cached frame back on the screen: everything drawn after it goes.
void RestoreFrame() {
  if (instrument::ScopeView)
    DrawTrace(instrument::ActiveChannel, true, true);
  else
    DrawSpectrum(instrument::FftChannel, -1);
}

double LevelOf(int64_t bin) {
  const auto& s = acquisition::SpectrumLevels;
  return bin >= 0 && bin < static_cast<int64_t>(s.size()) ? s[static_cast<size_t>(bin)] : 0.0;
}

// Spectrum view: the cursor's frequency, the level at the mouse height and
// the highest bin within 15 twips of the mouse.
void PlaceOnSpectrum(CursorState& c, double x, double y, bool held) {
  using namespace acquisition;
  const double fx = (x - GridLeft) / (GridRight - GridLeft);
  const double bins = static_cast<double>(ZoomEnd) - ZoomStart;
  const auto binAt = [&](double at) {
    return platform::ToInt64((at - GridLeft) / (GridRight - GridLeft) * bins + ZoomStart);
  };
  const double top = SpectrumTop, bottom = SpectrumBottom;
  const double height = GridBottom - GridTop;
  // A flat view (top and bottom equal) has no trace point and one level.
  int64_t peak = c.SampleIndex;
  double level = top;
  double traceY = y;
  if (top != bottom && height != 0) {
    const auto lo0 = binAt(x - 15), hi0 = binAt(x + 15);
    if (lo0 && hi0) {
      // Only bins of the shown band that hold a level: bin 0 and the bins
      // past fs / 2 are filled by no pass, and a bin outside the band is
      // not drawn.
      int64_t hi = std::min<int64_t>({*hi0 + 1, ZoomEnd, LastHeldBin(SpectrumLevels)});
      const int64_t lo = std::max<int64_t>({*lo0 - 1, ZoomStart, 1});
      hi = std::max(hi, lo);
      double best = -5000;
      const int64_t last = std::min<int64_t>(hi, static_cast<int64_t>(SpectrumLevels.size()) - 1);
      for (int64_t j = lo; j <= last; ++j) {
        if (SpectrumLevels[static_cast<size_t>(j)] > best) {
          best = SpectrumLevels[static_cast<size_t>(j)];
          peak = j;
        }
      }
    }
    traceY = GridTop + (top - LevelOf(peak)) / (top - bottom) * height;
    level = top + (y - GridTop) / height * (bottom - top);
  }
  if (held) {
    c.YText = FormatLevel(level);
    c.TraceText = FormatLevel(top != bottom ? LevelOf(peak) : top);
    c.Active = true;
    const double f = fx * (FreqStop - FreqStart) + FreqStart;
    c.XText = FormatFrequency(f, true);
    c.XValue = f;
    c.YValue = level;
    c.TraceY = traceY;
    Cursors[1].SpanCentre = f;
    c.SampleIndex = platform::ClampToInt32(std::floor(fx * bins) + ZoomStart);
  }
  CursorMoved = true;
}

// Time view, below the graticule: moves the zoom window to the mouse while
// a button is held in the overview strip of a zoomed record.
void DragZoomWindow(double x, double y, bool held) {
  using namespace acquisition;
  const int16_t a = instrument::ActiveChannel;
  if (!ValidChannel(a)) return;
  const int32_t n = NumPoints[static_cast<size_t>(a)];
  const bool zoomed = !(ZoomEnd >= n - 1 && ZoomStart <= 0);
  if (!zoomed || !(y >= OverviewTop && y <= OverviewBottom) || !held || n < 2 || Releasing) return;
  const double width = GridRight - GridLeft;
  const double centre = (x - GridLeft) / width * n;
  const double w = static_cast<double>(ZoomEnd) - ZoomStart;
  const double p = w / (n - 1) * width;
  const auto s0 = platform::ToInt64(centre - w / 2), e0 = platform::ToInt64(centre + w / 2);
  if (!s0 || !e0) return;
  // The window narrows where it meets the record's ends, but it always
  // stays inside the record and keeps at least the two samples a zoom-in
  // leaves, so that it can still be dragged back.
  const int64_t lastIndex = n - 1;
  int64_t s = std::clamp<int64_t>(*s0, 0, lastIndex);
  int64_t e = std::clamp<int64_t>(*e0, 0, lastIndex);
  if (e - s < 2) {
    if (s + 2 <= lastIndex) {
      e = s + 2;
    } else {
      e = lastIndex;
      s = std::max<int64_t>(0, e - 2);
    }
  }
  ZoomStart = static_cast<int32_t>(s);
  ZoomEnd = static_cast<int32_t>(e);
  for (int ch = 1; ch <= std::min<int>(instrument::NumChannels, 4); ++ch) {
    instrument::Channels[static_cast<size_t>(ch)].FirstIndex = ZoomStart;
    instrument::Channels[static_cast<size_t>(ch)].LastIndex = ZoomEnd;
  }

  RestoreFrame();
  platform::Picture& pic = frmKeysight::picScreen;
  pic.SetForeColor(kWindowOrange);
  pic.Box(x - p / 2, OverviewTop + 30, x + p / 2, OverviewBottom - 30, false);
  pic.SetFontSize(8);
  const std::string text =
      FormatTime((SampleAt(Times, a, ZoomStart) + SampleAt(Times, a, ZoomEnd) + XIncrement[static_cast<size_t>(a)]) / 2);
  const double tw = pic.TextWidth(text), th = pic.TextHeight(text);
  const double left = x + p / 2 + 30;
  const double top = (OverviewTop + OverviewBottom) / 2 - th / 2;
  pic.SetForeColor(kBlack);
  pic.Box(left, top, left + tw, top + th, true);
  pic.SetForeColor(kWhite);
  pic.CurrentX = left;
  pic.CurrentY = top;
  pic.Print(text);
  Dragged = CursorMoved = true;
}

// Time view: the cursor's time, the voltage at the mouse height and the
// sample of largest magnitude within one twip of the mouse.
void PlaceOnTime(CursorState& c, double x, double y, bool held) {
  using namespace acquisition;
  const int16_t src = Cursors[1].Source;
  const auto& ch = instrument::Channels[static_cast<size_t>(src)];
  const double first = ch.FirstIndex, last = ch.LastIndex;
  const auto tx = [&](double at) {
    return (at - TraceStartX) / (TraceEndX - TraceStartX) * (last - first) + first;
  };
  std::optional<int64_t> under;
  if (y >= GridTop && y <= GridBottom && TraceEndX != TraceStartX) {
    under = platform::ToInt64(tx(x));
    if (under && (*under < ch.FirstIndex || *under > ch.LastIndex)) under.reset();
  }
  if (!under) {
    DragZoomWindow(x, y, held);
    c.Active = false;
    return;
  }
  const int64_t i = *under;
  const double t = SampleAt(Times, src, i);
  if (held) c.SampleIndex = static_cast<int32_t>(i);

  int64_t peak = c.SampleIndex;
  const auto lo0 = platform::ToInt64(tx(x - 1)), hi0 = platform::ToInt64(tx(x + 1));
  if (lo0 && hi0) {
    int64_t hi = std::min<int64_t>(*hi0, ch.LastIndex);
    const int64_t lo = std::max<int64_t>(*lo0, 0);
    hi = std::max(hi, lo);
    // Past the readable samples every voltage reads 0 and cannot win.
    hi = std::min<int64_t>(hi, static_cast<int64_t>(ReadableCount(src)) - 1);
    double best = 0;
    for (int64_t j = lo; j <= hi; ++j) {
      const double v = std::abs(SampleAt(Volts, src, j));
      if (v > best) {
        best = v;
        peak = j;
      }
    }
  }
  const double traceY = PlotAt(PlotY, src, peak);
  const double half = (GridBottom - GridTop) / 2;
  const double atMouse =
      half != 0 ? ((GridTop + GridBottom) / 2 - y) / half * 4 * ch.Scale + ch.Offset : ch.Offset;
  if (held) {
    c.XText = FormatTime(t);
    c.Active = true;
    c.YText = FormatVoltage(atMouse);
    c.TraceText = FormatVoltage(SampleAt(Volts, src, peak));
    c.XValue = t;
    c.YValue = atMouse;
    c.TraceY = traceY;
    c.YDivisions = half != 0 ? (y - GridTop) / (half / 4) - 4 : 0;
    PickedSample = tx(x);
  }
  CursorMoved = true;
}

void DrawCursors(bool held) {
  platform::Picture& pic = frmKeysight::picScreen;
  pic.SetFontSize(8);
  std::string readout;
  const double blankW = pic.TextWidth(" "), blankH = pic.TextHeight(" ");
  const double lineH = pic.TextHeight("_");
  std::vector<TextBox> taken = GraticuleTexts;
  for (int k = 1; k <= 2; ++k) {
    CursorState& c = Cursors[static_cast<size_t>(k)];
    if (!c.Active) continue;
    readout = platform::TrimSpaces(readout + " " + (k == 1 ? "[L:" : "[R:") + c.XText + " " + c.YText + "]");
    const uint32_t colour = k == 1 ? kColourL : kColourR;
    const double w = std::max(pic.TextWidth(c.XText), pic.TextWidth(c.YText));
    c.FlipLabel = c.X + blankH + w > GridRight;

    pic.SetForeColor(colour);
    pic.Line(c.X, GridTop, c.X, GridBottom);
    pic.Line(GridLeft, c.Y, GridRight, c.Y);

    pic.SetForeColor(kRed);
    pic.Line(std::max(c.X - MarkerSize, GridLeft), c.TraceY, std::min(c.X + MarkerSize, GridRight), c.TraceY);
    pic.Circle(c.X, c.TraceY, 50);

    // The read-out beside the line, the trace's value on the other side, each
    // where no marker's or the other cursor's text is.
    pic.SetForeColor(colour);
    const TextBox b = PlaceReadout(c.X + blankW, c.X - blankW - w, !c.FlipLabel, c.Y - 2.1 * lineH,
                                   c.Y + 0.1 * lineH, w, 2 * lineH, taken);
    c.FlipLabel = b.left < c.X;
    taken.push_back(b);
    PrintAt(pic, c.XText, b.left, b.top);
    PrintAt(pic, c.YText, b.left, b.top + lineH);

    pic.SetForeColor(kRed);
    const double tw = pic.TextWidth(c.TraceText), th = pic.TextHeight(c.TraceText);
    const TextBox t = PlaceReadout(c.X + 0.1 * tw, c.X - 1.1 * tw, false, c.Y - 1.1 * th, c.Y + 0.1 * th, tw, th, taken);
    taken.push_back(t);
    PrintAt(pic, c.TraceText, t.left, t.top);

    if (k == 2 && Cursors[1].Active) {
      const CursorState& l = Cursors[1];
      std::string dx, dy;
      if (!instrument::ScopeView) {
        dx = FormatFrequency(c.XValue - l.XValue, true);
        dy = FormatLevel(c.YValue - l.YValue);
      } else {
        const double dt = c.XValue - l.XValue;
        dx = FormatTime(dt);
        if (dt != 0) dx += " " + FormatFrequency(1 / dt, true);
        dy = FormatVoltage(c.YValue - l.YValue);
      }
      readout = platform::TrimSpaces(readout + " [D:" + dx + " " + dy + "]");
    }
  }
  if (held) instrument::ShowStatus(readout);
  platform::DoEvents();
}

}  // namespace

void PlaceCursor(float xIn, float yIn, bool draw, int16_t button) {
  using namespace acquisition;
  const double x = xIn, y = yIn;
  if (button < 0 || button > 2 || GridRight == GridLeft) return;
  const int16_t src = Cursors[1].Source;
  if (!ValidChannel(src) || !instrument::Channels[static_cast<size_t>(src)].Displayed) return;
  if (ZoomEnd == ZoomStart) return;
  CursorState& c = Cursors[static_cast<size_t>(button)];
  const bool held = Held(button);
  const bool timeView = instrument::ScopeView;
  if (!(x >= GridLeft && x <= GridRight)) {
    c.Active = false;
  } else {
    if (!timeView) {
      const int16_t f = instrument::FftChannel;
      if (!ValidChannel(f) || NumPoints[static_cast<size_t>(f)] == 0 || !SpectrumReady) return;
    } else if (NumPoints[static_cast<size_t>(src)] == 0 || StaleRecord[static_cast<size_t>(src)]) {
      return;  // no trace of the latest acquisition to measure
    }
    const bool inHeight = y >= GridTop && y <= GridBottom;
    if (!timeView && !inHeight) {
      c.Active = false;
    } else {
      if (held) {
        const auto index = platform::ToInt32((x - GridLeft) / (GridRight - GridLeft) *
                                                 (static_cast<double>(ZoomEnd) - ZoomStart) +
                                             ZoomStart);
        c.SampleIndex = index.value_or(c.SampleIndex);
        c.X = x;
        c.Y = y;
      }
      if (!timeView)
        PlaceOnSpectrum(c, x, y, held);
      else
        PlaceOnTime(c, x, y, held);
    }
  }
  if (draw) DrawCursors(held);
}

void FollowShownWindow() {
  if (!instrument::ScopeView) return;
  const int16_t src = Cursors[1].Source;
  if (!ValidChannel(src)) return;
  const auto& ch = instrument::Channels[static_cast<size_t>(src)];
  const double first = ch.FirstIndex, last = ch.LastIndex;
  for (int k = 1; k <= 2; ++k) {
    CursorState& c = Cursors[static_cast<size_t>(k)];
    if (!c.Active) continue;
    // The inverse of the placement's sample under the mouse.
    if (c.SampleIndex < first || c.SampleIndex > last || last <= first) {
      c.Active = false;
      continue;
    }
    c.X = TraceStartX + (c.SampleIndex - first) / (last - first) * (TraceEndX - TraceStartX);
  }
}

// A failure inside a handler ends that mouse event; the next one starts
// afresh.
void picScreen_MouseDown(int16_t button, int16_t, float x, float y) {
  try {
    MouseDown = true;
    Dragged = CursorMoved = false;
    RestoreFrame();
    PlaceCursor(x, y, true, button);
  } catch (...) {
  }
}

void picScreen_MouseMove(int16_t button, int16_t, float x, float y) {
  try {
    if (MouseDown) RestoreFrame();
    PlaceCursor(x, y, MouseDown, button);
  } catch (...) {
  }
}

void picScreen_MouseUp(int16_t button, int16_t, float x, float y) {
  try {
    MouseDown = false;
    if (!CursorMoved) return;
    // Either way the cursors are drawn again on a clean frame, never over
    // their own drawing of the last move.
    if (instrument::ScopeView && Dragged)
      RefreshScreen();
    else
      RestoreFrame();
    Releasing = true;
    PlaceCursor(x, y, true, button);
    Releasing = false;
  } catch (...) {
    Releasing = false;
  }
}

}  // namespace display
