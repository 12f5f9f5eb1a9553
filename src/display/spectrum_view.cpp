#include "display/spectrum_view.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/zoom.h"
#include "display/annotation.h"
#include "display/channel_info.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/readout_layout.h"
#include "display/screen.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "platform/colors.h"
#include "platform/numbers.h"

namespace display {

namespace {

using platform::kWhite;
using platform::kRed;
constexpr uint32_t kOrange = 0x0080FF;
using platform::kHeaderGrey;
using platform::kPanelGrey;

using acquisition::SpectrumBottom;
using acquisition::SpectrumLevels;
using acquisition::SpectrumTop;

// The height of a level on the graticule, kept inside it. A level that is
// not a number has no height of its own and lies on the bottom line.
double ClampedHeight(double level) {
  const double y = GridTop + (SpectrumTop - level) / (SpectrumTop - SpectrumBottom) * (GridBottom - GridTop);
  if (std::isnan(y)) return GridBottom;
  return std::clamp(y, GridTop, GridBottom);
}

// A number in its shortest form (up to 15 significant digits), with the
// user's decimal separator: the level step of the title ("10", "12.5").
std::string PlainNumber(double v) {
  if (!std::isfinite(v)) return std::string();
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string s(buf);
  if (s == "-0") s = "0";
  const size_t dot = s.find('.');
  if (dot != std::string::npos) s.replace(dot, 1, QLocale().decimalPoint().toStdString());
  return s;
}

// The spectrum line over the shown bins ZoomStart .. ZoomEnd, x linear in
// the bin index. False when a bin lies outside the levels (what was drawn
// up to it stays).
bool DrawLevels(platform::Picture& s, double startY) {
  const int64_t zs = acquisition::ZoomStart;
  const int64_t ze = acquisition::ZoomEnd;  // read once
  if (ze <= zs) return true;
  const int64_t size = static_cast<int64_t>(SpectrumLevels.size());
  const int64_t last = std::min(ze, size - 1);
  const double gl = GridLeft, width = GridRight - GridLeft;
  const double span = static_cast<double>(ze - zs);
  s.SetForeColor(MathColor);
  {
    platform::Picture::LineBatch batch(s);
    constexpr int64_t kChunk = 4096;
    double xs[kChunk + 1], ys[kChunk + 1];
    xs[0] = gl;
    ys[0] = startY;
    // Points zs .. last, a chunk of segments at a time; each chunk starts at
    // the previous chunk's last point.
    for (int64_t base = zs; base < last; base += kChunk) {
      const int64_t m = std::min(kChunk, last - base);
      for (int64_t j = 1; j <= m; ++j) {
        const int64_t i = base + j;
        xs[j] = gl + width * static_cast<double>(i - zs) / span;
        ys[j] = ClampedHeight(SpectrumLevels[static_cast<size_t>(i)]);
      }
      batch.AddJoined(xs, ys, static_cast<size_t>(m + 1));
      xs[0] = xs[m];
      ys[0] = ys[m];
    }
  }
  return last == ze;
}

void FrequencyLabels(platform::Picture& s) {
  using acquisition::FreqStart;
  using acquisition::FreqStop;
  s.SetForeColor(kWhite);
  s.SetFontSize(8);
  auto put = [&](const std::string& text, double x) { PrintAt(s, text, x, GridBottom + 0.1 * s.TextHeight(text)); };
  const std::string l = FormatFrequency(FreqStart, true);
  const std::string r = FormatFrequency(FreqStop, true);
  const std::string c = FormatFrequency((FreqStart + FreqStop) / 2, true);
  put(l, GridLeft);
  put(r, GridRight - s.TextWidth(r));
  put(c, (GridLeft + GridRight) / 2 - s.TextWidth(c) / 2);
}

// The scale title; false when the analysed channel has no record.
bool Title(platform::Picture& s, int16_t ch) {
  s.SetFontSize(10);
  s.SetForeColor(MathColor);
  std::string text;
  const double perDivision = (SpectrumTop - SpectrumBottom) / 8;
  switch (acquisition::FftScale) {
    case 0: text = PlainNumber(perDivision) + "dBV/"; break;
    case 1: text = PlainNumber(perDivision) + "dBm/"; break;
    case 2: {
      if (ch < 0 || ch >= static_cast<int>(instrument::Channels.size())) return false;
      const double v = instrument::Channels[static_cast<size_t>(ch)].Scale / 2;
      text = v < 1 ? FixedText(v * 1000, 1) + "mV RMS/" : FixedText(v, 1) + "V RMS/";
      break;
    }
    default: break;
  }
  PrintAt(s, text, GridLeft + (GridRight - GridLeft) / 2.4, 0);
  return true;
}

void LevelLabels(platform::Picture& s) {
  const double range = SpectrumTop - SpectrumBottom;
  const bool millivolts = SpectrumTop / 8 < 1;
  for (int i = 0; i <= 8; ++i) {
    double v = 0;
    if (acquisition::FftScale == 2) {
      v = range * (8 - i) / 8;
      if (millivolts) v *= 1000;
    } else {
      v = SpectrumTop - range * i / 8;
    }
    const std::string label = FixedText(v, 1);
    s.SetFontSize(8);
    s.SetForeColor(MathColor);
    PrintAt(s, label, GridLeft - 1.1 * s.TextWidth(label),
            GridTop + (GridBottom - GridTop) * i / 8 - 0.5 * s.TextHeight(label));
  }
}

// The active markers with their read-outs and the Markers panel; false when
// a read-out cannot be computed (no graticule).
bool MarkerDrawing(platform::Picture& s) {
  // The split display's markers are placed on its time traces and drawn
  // there with their panel; the spectrum half has none of its own.
  if (instrument::MdiSpectrumOn) return true;
  s.SetForeColor(kRed);
  const double w = s.Width();
  for (int k = 0; k <= 3; ++k) {
    const MarkerState& m = Markers[static_cast<size_t>(k)];
    if (!m.Active) continue;
    s.SetFontSize(8);
    s.SetForeColor(kRed);
    const double x = m.X, y = m.Y;
    if (!SpectrumFrequencyAt(x) || !SpectrumLevelAt(y)) return false;
    // What the marker holds, not its cross read back: the cross is kept in
    // single precision, which at full span is worth a hertz or more (a peak
    // on a 953.674 Hz bin read "954.110Hz").
    const std::string freqText = FormatFrequency(m.Frequency, true);
    const std::string levelText = FormatLevel(m.Value);
    const double tw = std::max(s.TextWidth(freqText), s.TextWidth(levelText));
    const double gap = s.TextHeight(" ");
    const bool flip = x + gap + tw > GridRight;

    s.Line(x, y - MarkerSize, x, y + MarkerSize);
    s.Line(x - MarkerSize, y, x + MarkerSize, y);
    const std::string number = "[" + platform::FormatInt(k + 1) + "]";
    const double under = s.TextHeight("_");
    PlaceNumberLabel(s, number, x, y);
    // Level over frequency, astride the cross's centre where no other
    // read-out is.
    const TextBox b = PlaceReadout(x + gap, x - gap - tw, !flip, y - 1.1 * under, y + 0.1 * under, tw, 2.2 * under,
                                   GraticuleTexts);
    GraticuleTexts.push_back(b);
    PrintAt(s, levelText, b.left, b.top);
    PrintAt(s, freqText, b.left, b.top + 1.2 * under);

    // The panel in the lower half of the right-hand column.
    const double x1 = GridRight + 30, x2 = w - 30;
    const double y1 = (GridBottom - GridTop) / 2, y2 = GridBottom;
    s.SetForeColor(kPanelGrey);
    s.Box(x1, y1, x2, y2, false);
    s.SetFontSize(8);
    const double h = s.TextHeight("Markers");
    const double hb = y1 + 1.5 * h;
    s.SetForeColor(kHeaderGrey);
    s.Box(x1, y1, x2, hb, true);
    s.SetForeColor(kWhite);
    s.Box(x1, y1, x2, hb, false);
    PrintAt(s, "Markers", (x1 + x2) / 2 - s.TextWidth("Markers") / 2, y1 + 0.375 * h);

    const std::string row = number + " " + freqText + " " + levelText;
    const double rh = s.TextHeight(row);
    s.SetForeColor(kRed);
    PrintPanelRow(s, row, GridRight + 90, hb + 0.5 * rh + 1.25 * rh * k);
    if (k > 0 && Markers[0].Active) {
      const double d = m.Value - Markers[0].Value;
      const std::string diff = number + "-[1]=" + FormatLevel(d);
      const double dh = s.TextHeight(diff);
      s.SetForeColor(kOrange);
      PrintPanelRow(s, diff, GridRight + 90, hb + 0.5 * dh + 1.25 * dh * (k + 4));
    }
    s.SetFontSize(10);
  }
  return true;
}

}  // namespace

std::optional<double> SpectrumFrequencyAt(double x) {
  using acquisition::FreqStart;
  using acquisition::FreqStop;
  if (GridRight == GridLeft) return std::nullopt;
  return FreqStart + (x - GridLeft) / (GridRight - GridLeft) * (FreqStop - FreqStart);
}

std::optional<double> SpectrumLevelAt(double y) {
  if (GridBottom == GridTop) return std::nullopt;
  return SpectrumTop - (y - GridTop) / (GridBottom - GridTop) * (SpectrumTop - SpectrumBottom);
}

std::optional<double> SpectrumHeightOf(double level) {
  if (SpectrumTop == SpectrumBottom) return std::nullopt;
  return GridTop + (SpectrumTop - level) / (SpectrumTop - SpectrumBottom) * (GridBottom - GridTop);
}

void DrawSpectrum(int16_t channel, int16_t mode) {
  using namespace frmKeysight;
  platform::Picture& s = picScreen;
  s.SetForeColor(MathColor);
  // The line's start is computed before the mode is looked at: without a
  // drawable spectrum even the restore does nothing.
  const int64_t zs = acquisition::ZoomStart;
  if (zs < 0 || zs >= static_cast<int64_t>(SpectrumLevels.size()) || SpectrumTop == SpectrumBottom) return;
  const double startY = ClampedHeight(SpectrumLevels[static_cast<size_t>(zs)]);
  if (mode == -1) {
    s.SetPicture(picTemp.Image());
    return;
  }
  if (mode == 0 && !DrawLevels(s, startY)) return;
  FrequencyLabels(s);
  if (!Title(s, channel)) return;
  LevelLabels(s);
  if (!MarkerDrawing(s)) return;
  if (!instrument::MdiSpectrumOn) DrawAnnotation(s);
  if (mode == 0) {
    picTemp.Resize(s.PixelWidth(), s.PixelHeight());
    picTemp.SetPicture(s.Image());
  }
}

void RedrawSpectrum() {
  const int16_t ch = instrument::FftChannel;
  DrawScreen(true, false);
  DrawChannelInfo(ch, false);
  DrawSpectrum(ch, 0);
}

}  // namespace display
