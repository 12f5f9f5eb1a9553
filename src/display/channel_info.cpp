#include "display/channel_info.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/transform_length.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/readout_layout.h"
#include "display/surfaces.h"
#include "display/trace.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "platform/colors.h"
#include "platform/numbers.h"

namespace display {

namespace {

using platform::kWhite;
using platform::kBlack;

// Any step that cannot be done ends the read-out with this report.
void Failed() {
  instrument::ShowStatus("Analyse error");
  instrument::RedrawPending = false;
}

// Height of voltage v on the channel's scale; false on a zero volt span.
bool HeightOf(double v, double offset, double& y) {
  if (TraceVoltSpan == 0 || !std::isfinite(TraceVoltSpan)) return false;
  y = GridTop + (TraceVoltSpan / 2 - (v - offset)) / TraceVoltSpan * (GridBottom - GridTop);
  return std::isfinite(y);
}

// Ground marker, number and label of the channel at the left edge.
bool GroundMarker(platform::Picture& s, int16_t ch, const instrument::ChannelState& c) {
  const double gl = GridLeft;
  const std::string num = platform::FormatInt(ch);
  double y0 = 0;
  if (!HeightOf(0, c.Offset, y0)) return false;
  // The number's place is measured in the font the previous drawing left.
  const double nx = gl - 120 - s.TextWidth(num);
  const double ny = y0 - s.TextHeight(num) / 2;
  s.SetFontSize(8);
  PrintAt(s, num, nx, ny);
  s.Line(gl - 120, y0, gl - 10, y0);
  s.Line(gl - 120, y0, gl - 120, y0 + 120);
  s.Line(gl - 200, y0 + 120, gl - 40, y0 + 120);
  s.Line(gl - 160, y0 + 150, gl - 80, y0 + 150);
  s.Line(gl - 140, y0 + 180, gl - 100, y0 + 180);
  if (instrument::DisplayLabels) {
    const std::string& t = c.Label;
    s.SetFontSize(8);
    const double tw = s.TextWidth(t), th = s.TextHeight(t);
    const uint32_t colour = ChannelColor(ch);
    if (instrument::RedrawPending) {
      s.SetForeColor(kBlack);
      s.Box(gl + 30, y0 - th / 2, gl + 30 + tw, y0 + th / 2, true);
      s.SetForeColor(colour);
      s.Box(gl + 30, y0 - th / 2, gl + 30 + tw, y0 + th / 2, false);
    }
    s.SetForeColor(colour);
    PrintAt(s, t, gl + 30, y0 - th / 2);
  }
  return true;
}

// The channel whose record the panel's point count tells of: the active
// channel when it holds samples, else the first drawn one that does; 0
// when none does. Every drawn channel prints the panel at the same place,
// so only this one prints its count.
int16_t CountedChannel() {
  auto holds = [](int c) {
    return acquisition::ShownChannel(c) && acquisition::NumPoints[static_cast<size_t>(c)] > 0;
  };
  if (holds(instrument::ActiveChannel)) return instrument::ActiveChannel;
  for (int16_t c = 1; c <= 4; ++c)
    if (holds(c)) return c;
  return 0;
}

bool TriggerMarks(platform::Picture& s, int16_t ch, const instrument::ChannelState& c) {
  s.SetForeColor(ChannelColor(ch));
  double yT = 0;
  if (!HeightOf(instrument::TriggerLevel, c.Offset, yT)) return false;
  s.SetFontSize(10);
  PrintAt(s, ">", GridLeft - s.TextWidth(">"), yT - s.TextHeight(">") / 2);
  s.SetFontSize(8);
  const double th = s.TextHeight("T");
  PrintAt(s, "T", GridLeft - 1.1 * s.TextWidth("T"), yT - 0.75 * th - th / 2);
  return true;
}

std::string ScaleHeaderText(int16_t ch) {
  return platform::FormatInt(ch) + ": " + FormatVoltage(instrument::Channels[static_cast<size_t>(ch)].Scale);
}

// Channel ch's volts-per-division text along the top edge: in its column of
// the template's width, or further right where the texts of the channels
// before it are wider than their columns (1000.00mV), so that no two run
// together. Measured in the current font.
double ScaleHeaderX(const platform::Picture& s, int16_t ch) {
  const double column = s.TextWidth("x:1000mV/___");
  const double gap = s.TextWidth(" ");
  double x = GridLeft / 2;
  for (int16_t prev = 1; prev < ch; ++prev)
    x = std::max(GridLeft / 2 + prev * column, x + s.TextWidth(ScaleHeaderText(prev)) + gap);
  return x;
}

}  // namespace

void DrawChannelInfo(int16_t ch, bool timeView) {
  using namespace instrument;
  if (!timeView && MdiSpectrumOn) return;
  if (ch < 1 || ch > 4) {
    Failed();
    return;
  }
  platform::Picture& s = frmKeysight::picScreen;
  const ChannelState& c = Channels[static_cast<size_t>(ch)];
  const uint32_t colour = ChannelColor(ch);
  s.SetForeColor(colour);

  // Positions from the volt span belong to the time view only: on the
  // spectrum road the span may be stale (or zero) from an earlier drawing.
  if (timeView) {
    if (!GroundMarker(s, ch, c)) return Failed();
    s.SetFontSize(10);
    if (ch == TriggerChannel && !TriggerMarks(s, ch, c)) return Failed();
  }

  s.SetFontSize(10);
  s.SetForeColor(colour);
  const double gr = GridRight, w = s.Width();
  if (timeView) PrintAt(s, ScaleHeaderText(ch), ScaleHeaderX(s, ch), 0);

  // Acquisition panel: each line centred in the right-hand column, each
  // below the previous one by its own height.
  const double panelSize = timeView ? 10 : 9;
  s.SetFontSize(panelSize);
  s.SetForeColor(kWhite);
  const double xL = gr + 30, xR = w - 30;
  auto centred = [&](const std::string& line, double& y, bool first, bool show) {
    const double th = s.TextHeight(line);
    y = first ? AcqPanelTop + 0.1 * th : y + th;
    if (!show) return;
    ClearPanelRow(s, y, th);
    PrintAt(s, line, (xL + xR) / 2 - s.TextWidth(line) / 2, y);
  };
  double y = 0;
  const std::string line1 = AcquireType == "AVER" ? "AVER " + platform::FormatInt(AcquireCount) : AcquireType;
  centred(line1, y, true, RedrawPending);
  centred(FormatSampleRate(acquisition::SampleRateK), y, false, RedrawPending);
  acquisition::FftZeroPadded = false;
  if (timeView) {
    const int32_t np = acquisition::NumPoints[static_cast<size_t>(ch)];
    const int16_t counted = CountedChannel();
    centred("OSC: " + platform::FormatInt(np) + " pts", y, false,
            RedrawPending && (counted == 0 || counted == ch));
  } else {
    acquisition::LengthRuleTexts texts;
    if (!acquisition::RunLengthRule(ch, texts)) return Failed();
    // A record with values that are not numbers gives no spectrum: the
    // panel says so in place of its points and resolution.
    if (acquisition::RecordAnalysable(ch)) {
      centred(texts.points, y, false, true);
      centred(texts.resolution, y, false, true);
    } else {
      centred("Analyse error", y, false, true);
    }
  }

  // The channel's row of the Channels panel, in every view.
  s.SetFontSize(panelSize);
  s.SetForeColor(colour);
  const std::string coupling = c.Coupling + " " + (c.BwLimit == 1 ? "BW" : "  ");
  const double th = s.TextHeight(coupling);
  const double rowY = ChanPanelTop + 0.1 * th + (ch - 1) * th;
  ClearPanelRow(s, rowY, th);
  PrintAt(s, coupling, gr + 90, rowY);
  const std::string probe = FixedText(c.Probe, 2) + ":1";
  PrintAt(s, probe, w - 60 - s.TextWidth(probe), rowY);
}

}  // namespace display
