#include <cmath>
#include <optional>
#include <string>

#include "acquisition/mdi_spectrum.h"
#include "acquisition/sample_store.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/readout_layout.h"
#include "display/screen.h"
#include "display/surfaces.h"
#include "display/trace.h"
#include "instrument/state.h"
#include "platform/colors.h"
#include "platform/numbers.h"

namespace display {

double GridLeft = 0, GridRight = 0;
double ScreenTop = 0, ScreenBottom = 0;
double GridTop = 0, GridBottom = 0;
double ScopeTop = 0, ScopeBottom = 0;
double OverviewTop = 0, OverviewBottom = 0;
double AcqPanelTop = 0, ChanPanelTop = 0;
double TraceStartX = 0, TraceEndX = 0;
std::optional<bool> EmptyGraticuleView;

void ResetLayout() {
  GridLeft = GridRight = ScreenTop = ScreenBottom = GridTop = GridBottom = 0;
  ScopeTop = ScopeBottom = OverviewTop = OverviewBottom = 0;
  AcqPanelTop = ChanPanelTop = TraceStartX = TraceEndX = 0;
  EmptyGraticuleView.reset();
}

namespace {

using platform::kWhite;
constexpr uint32_t kGridGrey = 0x404040;
constexpr uint32_t kTitleBlue = 0xC00000;
using platform::kHeaderGrey;
using platform::kPanelGrey;

// Grid lines of a strip from top to bottom: horizontal lines at `rows`
// intervals and the nine vertical division lines.
void GridLines(platform::Picture& s, double top, double bottom, int rows) {
  s.SetForeColor(kGridGrey);
  // Only the inner lines are drawn, rows - 1 of them; the strip's edges belong to the box
  // DrawScreen puts round it.
  for (int i = 1; i < rows; ++i) {
    const double y = top + i * (bottom - top) / rows;
    s.Line(GridLeft, y, GridRight, y);
  }
  for (int i = 1; i <= 9; ++i) {
    const double x = GridLeft + i * (GridRight - GridLeft) / 10;
    s.Line(x, top, x, bottom);
  }
}

// Ticks on the vertical centre line (ticks intervals) and on the horizontal
// centre line (four per division).
void CentreTicks(platform::Picture& s, double top, double bottom, int intervals) {
  // Tick lengths come from the whole surface and not from the strip, so the overview's ticks are
  // as long as the graticule's.
  const double w = s.Width(), h = s.Height();
  const double cx = (GridLeft + GridRight) / 2;
  for (int i = 1; i < intervals; ++i) {
    const double y = top + i * (bottom - top) / intervals;
    s.Line(cx + 10 - w / 300, y, cx + 10 + w / 300, y);
  }
  const double cy = (top + bottom) / 2;
  for (int i = 1; i <= 39; ++i) {
    const double x = GridLeft + i * (GridRight - GridLeft) / 40;
    s.Line(x, cy + 12 - h / 250, x, cy + 12 + h / 250);
  }
}

// A panel header band with its title centred in the right-hand column.
void PanelHeader(platform::Picture& s, double x1, double x2, double y1, const std::string& title,
                 double& y2) {
  s.SetFontSize(8);
  const double th = s.TextHeight(title);
  // The band is 1.5 text heights tall, and its lower edge goes back to the caller as the place
  // where the panel's rows begin.
  y2 = y1 + 1.5 * th;
  s.SetForeColor(kHeaderGrey);
  s.Box(x1, y1, x2, y2, true);
  s.SetForeColor(kPanelGrey);
  s.Box(x1, y1, x2, y2, false);
  s.SetForeColor(kWhite);
  s.CurrentX = (x1 + x2) / 2 - s.TextWidth(title) / 2;
  s.CurrentY = y1 + 0.75 * th / 2;
  s.Print(title);
}

// The channel digit of "CHAN1".."CHAN4" (the fifth character); empty for
// sources that are not channels.
std::string TriggerDigit() {
  const std::string& src = instrument::TriggerSource;
  // The length is tested first because substr(4) throws on a text of fewer than four characters,
  // such as "EXT".
  return src.size() >= 5 ? src.substr(4, 1) : std::string();
}

std::string TriggerReadout() {
  const double level = instrument::TriggerLevel;
  // Differs from FormatVoltage: exactly 1 V reads 1.00V here, and millivolts have one decimal, so
  // 0.25 gives 250.0mV.
  const std::string levelText =
      std::abs(level) >= 1 ? FixedText(level, 2) + "V" : FixedText(level * 1000, 1) + "mV";
  return "TRG " + TriggerDigit() + " " + instrument::TriggerSlope + " " + levelText;
}

}  // namespace

void ClearPanelRow(platform::Picture& s, double top, double height) {
  // One pixel inside the frame lines at GridRight + 30 and width - 30, so that the black fill does
  // not erase them.
  const double left = GridRight + 30 + platform::kTwipsPerPixel, right = s.Width() - 30 - platform::kTwipsPerPixel;
  if (right <= left) return;  // no column inside its frame
  // Callers set their text colour before clearing the row, so it is put back after the fill.
  const uint32_t colour = s.ForeColor();
  s.SetForeColor(platform::kBlack);
  s.Box(left, top, right, top + height, true);
  s.SetForeColor(colour);
}

void PrintPanelRow(platform::Picture& s, const std::string& text, double x, double top) {
  constexpr double kSmallestPoints = 5;
  const double right = s.Width() - 30 - platform::kTwipsPerPixel;
  const double points = s.FontSize();
  // The width is measured again after each half-point step. From 8 points the size can fall to 5;
  // a text still too wide then is printed past the frame.
  for (double p = points; x + s.TextWidth(text) > right && p - 0.5 >= kSmallestPoints;) {
    p -= 0.5;
    s.SetFontSize(p);
  }
  s.CurrentX = x;
  s.CurrentY = top;
  s.Print(text);
  s.SetFontSize(points);
}

void DrawScreen(bool withPanels, bool timeView) {
  using instrument::MdiSpectrumOn;
  platform::Picture& s = frmKeysight::picScreen;
  // The cache follows the screen's size at every redraw.
  frmKeysight::picTemp.Resize(s.PixelWidth(), s.PixelHeight());

  if (timeView || !MdiSpectrumOn) {
    s.SetPicture(frmKeysight::nullImg.Image());
    s.SetBackColor(0);
    s.Cls();
    GraticuleTexts.clear();
  }
  const double w = s.Width(), h = s.Height();
  const double f = (timeView && !MdiSpectrumOn) ? 0.45 : 0.8;
  GridLeft = (w / 19) * f;
  GridRight = GridLeft + w * 15.5 / 19;
  ScreenTop = (h / 11.5) * 0.45;
  ScreenBottom = ScreenTop + h * 9.2 / 11.5;
  if (!MdiSpectrumOn) {
    GridTop = ScreenTop;
    GridBottom = ScreenBottom;
  } else if (timeView) {
    GridTop = ScopeTop = ScreenTop;
    GridBottom = ScopeBottom = ScreenTop + h * 4.6 / 11.5;
  } else {
    GridTop = ScreenTop + h * 4.6 / 11.5 + 300;
    GridBottom = (h / 11.5) * 0.45 + h * 9.2 / 11.5;
  }

  s.SetFontSize(8);
  OverviewTop = ScreenBottom + 1.2 * s.TextHeight("XXX");
  OverviewBottom = h - 30;

  s.SetForeColor(kWhite);
  s.Box(GridLeft, GridTop, GridRight, GridBottom, false);
  TraceStartX = GridLeft;
  TraceEndX = GridRight;

  GridLines(s, GridTop, GridBottom, 8);
  CentreTicks(s, GridTop, GridBottom, 35);

  if (!withPanels) {
    EmptyGraticuleView = timeView;
    return;
  }
  EmptyGraticuleView.reset();

  const int16_t active = instrument::ActiveChannel;
  const int32_t activePoints =
      (active >= 0 && active < acquisition::kChannelSlots) ? acquisition::NumPoints[active] : 0;
  const bool wholeRecord = acquisition::ZoomEnd >= activePoints - 1 && acquisition::ZoomStart <= 0;
  if (!wholeRecord && acquisition::ZoomMode != 2) {
    GridLines(s, OverviewTop, OverviewBottom, 8);
    CentreTicks(s, OverviewTop, OverviewBottom, 16);
    s.SetForeColor(kWhite);
    s.Box(GridLeft, OverviewTop, GridRight, OverviewBottom, false);
  }

  if (timeView || !MdiSpectrumOn) {
    const double x1 = GridRight + 30, x2 = w - 30;
    s.SetForeColor(kTitleBlue);
    s.Box(x1, 30, x2, ScreenTop - 30, true);
    s.SetForeColor(kWhite);
    s.Box(x1, 30, x2, ScreenTop - 30, false);
    s.SetFontSize(8);
    const std::string title = "Veltrane";
    s.CurrentX = (x1 + x2) / 2 - s.TextWidth(title) / 2;
    s.CurrentY = ScreenTop / 2 - s.TextHeight(title) / 2;
    s.Print(title);

    s.SetForeColor(kPanelGrey);
    s.Box(x1, ScreenTop, x2, (ScreenBottom - ScreenTop) / 2, false);
    PanelHeader(s, x1, x2, ScreenTop, "Acquisition", AcqPanelTop);
    PanelHeader(s, x1, x2, (ScreenBottom - ScreenTop) / 4, "Channels", ChanPanelTop);

    s.SetFontSize(10);
    const std::string trg = TriggerReadout();
    // A channel source in its colour; EXT, LINE, DIG and WGEN have none of
    // their own and read in white on the black screen.
    const std::string digit = TriggerDigit();
    const auto ch = digit.empty() ? std::nullopt : platform::ToInt16(platform::LeadingNumber(digit));
    const uint32_t colour = ch ? ChannelColor(*ch) : 0;
    s.SetForeColor(colour != 0 ? colour : kWhite);
    s.CurrentX = GridRight - 1.1 * s.TextWidth(trg);
    s.CurrentY = 0;
    s.Print(trg);
  }

  s.SetForeColor(kWhite);
  s.Box(GridLeft, GridTop, GridRight, GridBottom, false);
}

void RefreshScreen() {
  using namespace instrument;
  using acquisition::NumPoints;
  RedrawPending = true;
  auto points = [](int16_t ch) {
    return (ch >= 0 && ch < acquisition::kChannelSlots) ? NumPoints[ch] : 0;
  };
  const bool zoomed =
      !(acquisition::ZoomEnd == points(ActiveChannel) - 1 && acquisition::ZoomStart == 0);
  DrawScreen(true, true);
  const int16_t trigger = TriggerChannel;
  const bool triggerValid = trigger >= 1 && trigger <= 4;
  for (int16_t i = 1; i <= NumChannels && i <= 4; ++i) {
    // The trigger channel is drawn last, below; every other displayed channel
    // once here (also the active one when a read-back moved the trigger). A
    // channel whose latest download found no record is not drawn: its old
    // samples are not this acquisition.
    if (triggerValid && i == trigger) continue;
    if ((points(i) == points(trigger) || !zoomed) && acquisition::ShownChannel(i)) DrawTrace(i, true, false);
  }
  if (triggerValid && acquisition::ShownChannel(trigger)) DrawTrace(trigger, true, false);
  if (MdiSpectrumOn) acquisition::MDISpectrum(acquisition::ZoomStart, acquisition::ZoomEnd, true);
  // The cursors stay on their samples whatever window the redraw shows.
  FollowShownWindow();
}

}  // namespace display
