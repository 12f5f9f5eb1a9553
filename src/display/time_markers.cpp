// Markers on the time trace with the "Markers" panel in the lower half of
// the right-hand column, and the DVM box below the plotting band.
#include "display/time_markers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "acquisition/sample_store.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/readout_layout.h"
#include "display/surfaces.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "platform/colors.h"
#include "platform/numbers.h"

namespace display {

namespace {

using platform::kRed;
constexpr uint32_t kOrange = 0x0080FF;
using platform::kPanelGrey;
using platform::kHeaderGrey;
using platform::kWhite;

void Report(int16_t n) { instrument::ShowStatus("DATA ERROR CH" + platform::FormatInt(n)); }

// A grey header band with a white outline and its title centred in white.
void HeaderBand(platform::Picture& s, double x1, double x2, double y1, const std::string& title, double& bottom) {
  const double th = s.TextHeight(title);
  bottom = y1 + 1.5 * th;
  s.SetForeColor(kHeaderGrey);
  s.Box(x1, y1, x2, bottom, true);
  s.SetForeColor(kWhite);
  s.Box(x1, y1, x2, bottom, false);
  PrintAt(s, title, (x1 + x2) / 2 - s.TextWidth(title) / 2, y1 + 0.75 * th / 2);
}

// Marker k's x on the trace from its sample, so that markers follow the
// zoom; false (x unchanged) when the sample lies outside the record or the
// shown range has no width.
bool MarkerX(int16_t n, MarkerState& m) {
  using namespace acquisition;
  const auto& ch = instrument::Channels[static_cast<size_t>(n)];
  const int32_t count = ReadableCount(n);
  if (m.SampleIndex < 0 || m.SampleIndex >= count || ZoomStart < 0 || ZoomStart >= count) return false;
  const double span = (static_cast<double>(ch.LastIndex) - ch.FirstIndex) * XIncrement[static_cast<size_t>(n)];
  if (span == 0 || !std::isfinite(span)) return false;
  const double x = (SampleAt(Times, n, m.SampleIndex) - SampleAt(Times, n, ZoomStart)) / span *
                       (TraceEndX - TraceStartX) +
                   TraceStartX;
  if (!std::isfinite(x)) return false;
  m.X = static_cast<float>(x);
  return true;
}

void DrawMarker(int16_t n, int k) {
  platform::Picture& s = frmKeysight::picScreen;
  MarkerState& m = Markers[static_cast<size_t>(k)];
  if (!MarkerX(n, m)) Report(n);
  s.SetFontSize(8);
  s.SetForeColor(kRed);
  const std::string timeText = FormatTime(m.Time), voltText = FormatVoltage(m.Value);
  const double w = std::max(s.TextWidth(timeText), s.TextWidth(voltText));
  const double gap = s.TextHeight(" ");
  const double x = m.X, y = m.Y, size = MarkerSize;
  const bool flip = x + gap + w > GridRight;
  const std::string number = "[" + platform::FormatInt(k + 1) + "]";
  // A marker whose sample lies outside the shown window keeps its row in
  // the panel; its cross stays off the screen until the window shows it.
  if (x >= GridLeft - 1 && x <= GridRight + 1) {  // a twip for the single-precision X
    s.Line(x, y + size, x, y - size);
    s.Line(std::max(x - size, GridLeft), y, std::min(x + size, GridRight), y);  // kept on the graticule
    const double lineH = s.TextHeight("_");
    PlaceNumberLabel(s, number, x, y);
    // Time over voltage, beside the cross where no other read-out is.
    const TextBox b = PlaceReadout(x + gap, x - gap - w, !flip, y - 2.1 * lineH, y + 0.1 * lineH, w, 2 * lineH,
                                   GraticuleTexts);
    PrintAt(s, timeText, b.left, b.top);
    PrintAt(s, voltText, b.left, b.top + lineH);
    GraticuleTexts.push_back(b);
  }

  // The panel, drawn again with every active marker.
  const double x1 = GridRight + 30, x2 = s.Width() - 30;
  const double y1 = (ScreenBottom - ScreenTop) / 2;
  s.SetForeColor(kPanelGrey);
  s.Box(x1, y1, x2, ScreenBottom, false);
  s.SetFontSize(8);
  double hb = 0;
  HeaderBand(s, x1, x2, y1, "Markers", hb);
  const double textX = GridRight + 90;
  auto row = [&](const std::string& text, int r) {
    const double th = s.TextHeight(text), top = hb + (1.25 * r + 0.5) * th;
    ClearPanelRow(s, top, th);
    PrintPanelRow(s, text, textX, top);
  };
  s.SetForeColor(kRed);
  row(number + " " + timeText + " " + voltText, k);
  const MarkerState& first = Markers[0];
  if (k > 0 && first.Active) {
    s.SetForeColor(kOrange);
    const std::string diff = number + "-[" + platform::FormatInt(1) + "]=";
    row(diff + FormatVoltage(m.Value - first.Value), k + 4);
    const double dt = m.Time - first.Time;
    if (dt != 0) row(diff + FormatTime(dt) + " " + FormatFrequency(1 / dt, true), k + 7);
  }
  s.SetFontSize(10);
}

}  // namespace

void DrawTimeMarkers(int16_t n) {
  if (n < 1 || n > 4 || Cursors[1].Source != n) return;
  for (int k = 0; k <= 3; ++k) {
    if (Markers[static_cast<size_t>(k)].Active) DrawMarker(n, k);
  }
}

void DrawDvmBox(int16_t n) {
  using instrument::Dvm;
  if (Dvm.Source != n || !instrument::DvmOption || !Dvm.Enabled || !instrument::Connected) return;
  platform::Picture& s = frmKeysight::picScreen;
  const double w = s.Width(), h = s.Height();
  const double x1 = GridRight + 30, x2 = w - 30;
  const double y1 = ScreenBottom + 30, y2 = h - 30;
  s.SetFontSize(8);
  s.SetForeColor(kWhite);
  s.Box(x1, y1, x2, y2, false);
  double hb = 0;
  HeaderBand(s, x1, x2, y1, "DVM CH" + platform::FormatInt(Dvm.Source), hb);
  s.SetFontSize(12);
  s.SetForeColor(ChannelColor(Dvm.Source));
  const std::string reading = FormatVoltage(Dvm.Reading);
  const double rh = s.TextHeight(reading);
  const double ry = ScreenBottom + 0.5 * rh + (OverviewBottom - 30 - ScreenBottom - 30) / 4;
  PrintAt(s, reading, (GridRight + w) / 2 - s.TextWidth(reading) / 2, ry);
  const std::string frequency = FormatFrequency(Dvm.Frequency, true);
  PrintAt(s, frequency, (GridRight + w) / 2 - s.TextWidth(frequency) / 2, ry + s.TextHeight(frequency));
  s.SetFontSize(8);
  s.SetFontName("MS Sans Serif");
}

}  // namespace display
