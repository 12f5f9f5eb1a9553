// Zoom of the time window about the picked sample, the span of the shown
// spectrum and the bandwidth-limit ribbon.
#include "acquisition/zoom.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/sweep.h"
#include "acquisition/transform_length.h"
#include "dialogs/number_boxes.h"
#include "display/channel_info.h"
#include "display/cursors.h"
#include "display/markers.h"
#include "display/screen.h"
#include "display/spectrum_view.h"
#include "display/surfaces.h"
#include "instrument/commands.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "platform/numbers.h"

namespace acquisition {

int32_t ZoomStart = 0;
int32_t ZoomEnd = 0;
double ZoomMode = 0;
double PickedSample = 0;
int32_t CenterBin = 0;
bool ZoomBusy = false;

void ResetZoom() {
  ZoomStart = ZoomEnd = 0;
  ZoomMode = 0;
  PickedSample = 0;
  CenterBin = 0;
  ZoomBusy = false;
}

namespace {

bool ValidChannel(int ch) { return ch >= 1 && ch <= 4; }

// Clears ZoomBusy on every way out.
struct ZoomBusyScope {
  ZoomBusyScope() { ZoomBusy = true; }
  ~ZoomBusyScope() { ZoomBusy = false; }
  ZoomBusyScope(const ZoomBusyScope&) = delete;
  ZoomBusyScope& operator=(const ZoomBusyScope&) = delete;
};

// The number in a text box in the user's locale; 0 when it holds none.
}  // namespace

void Zoom(int16_t mode) {
  if (instrument::ScopeView)
    ZoomTimeWindow(mode);
  else
    ZoomSpectrum(mode);
}

void ZoomTimeWindow(int16_t mode) {
  if (ZoomBusy) return;
  ZoomBusyScope busy;
  const int16_t a = instrument::ActiveChannel;
  const int32_t n = ValidChannel(a) ? NumPoints[static_cast<size_t>(a)] : 0;
  if (mode == 2) {
    ZoomStart = 0;
    ZoomEnd = n - 1;
  } else if (mode == 0 || mode == 1) {
    if (!ShownChannel(a) || n <= 0) return;
    const double w = static_cast<double>(ZoomEnd) - ZoomStart;
    const double next = mode == 0 ? platform::RoundHalfEven(w / 2) : 2 * w;
    if (next < 2) return;
    // The picked sample may come from a longer record of another channel:
    // the window is placed about the nearest sample of this record, so it
    // never starts past the record's end.
    const double picked = std::clamp(PickedSample, 0.0, std::max(0.0, static_cast<double>(n) - 1));
    const double end = std::floor(picked + next / 2), start = std::floor(picked - next / 2);
    ZoomEnd = static_cast<int32_t>(std::min(end, static_cast<double>(n) - 1));
    ZoomStart = static_cast<int32_t>(std::max(start, 0.0));
  } else {
    return;
  }
  for (int ch = 1; ch <= std::min<int>(instrument::NumChannels, 4); ++ch) {
    instrument::Channels[static_cast<size_t>(ch)].FirstIndex = ZoomStart;
    instrument::Channels[static_cast<size_t>(ch)].LastIndex = ZoomEnd;
  }
  ZoomMode = mode;
  frmKeysight::picScreen.SetPicture(frmKeysight::nullImg.Image());
  display::RefreshScreen();
}

void ZoomSpectrum(int16_t mode) {
  if (instrument::ScopeView) return;
  const int16_t f = instrument::FftChannel;
  if (!ValidChannel(f)) return;
  if (!instrument::Connected && !instrument::Channels[static_cast<size_t>(f)].DataValid) return;
  if (NumPoints[static_cast<size_t>(f)] == 0) return;
  instrument::ShowStatus("");
  // The markers go with a new range (SetSpectrumSpan clears and redraws
  // them); a zoom that changes nothing (no cursor placed yet, a span too
  // small) leaves them as they are on the screen, never drawn but gone.
  const double shown = FreqStop - FreqStart;
  switch (mode) {
    case 0: SetSpectrumSpan(display::Cursors[1].SpanCentre / 1000, shown / 2 / 1000); break;
    case 1: SetSpectrumSpan(display::Cursors[1].SpanCentre / 1000, shown * 2 / 1000); break;
    case 2:
      display::ClearMarkers();
      ssrBW_Click();
      break;
    default: break;
  }
}

void SetSpectrumSpan(double c, double s) {
  const double y = SampleRateK / 2;
  if (instrument::ScopeView || FreqStop == 0 || !(c > 0 && c < y)) return;
  const double N = FftLength;
  if (N <= 0 || !std::isfinite(s)) return;
  const auto centre = platform::ToInt32(c / y * N / 2);
  if (!centre) return;
  CenterBin = *centre;
  const int32_t oldStart = ZoomStart, oldEnd = ZoomEnd;
  const auto start = platform::ToInt32(s == 0 ? CenterBin - N / 4 : (c - s / 2) / y * N / 2);
  auto end = platform::ToInt32(s == 0 ? CenterBin + N / 4 : (c + s / 2) / y * N / 2);
  const int32_t top = NyquistBin(FftLength);
  // A span too wide for 32 bits reaches past either edge of the band.
  ZoomStart = start ? std::max(*start, 1) : 1;
  ZoomEnd = end ? std::min(*end, top) : top;
  if (ZoomStart >= ZoomEnd) {
    instrument::ShowStatus("Span too small!");
    ZoomStart = oldStart;
    ZoomEnd = oldEnd;
    return;
  }
  display::ClearMarkers();
  display::DrawScreen(true, false);
  display::DrawChannelInfo(instrument::FftChannel, false);
  FreqStart = BinFrequency(ZoomStart, FftLength);
  FreqStop = BinFrequency(ZoomEnd, FftLength);
  display::DrawSpectrum(instrument::FftChannel, 0);
  instrument::SetScopeFftSpan(c * 1000, s * 1000);
}

void ssrBW_Click() {
  using frmKeysight::ssrBW;
  using frmKeysight::txtMHz;
  if (mainwin::Loading) return;
  // A stop box without a number leaves the limit as it was (it would
  // otherwise be lost, and stored so at shut-down); while the ribbon asks
  // for the limit, the box is named in the status line.
  dialogs::BoxNumbers box("FFT");
  if (auto v = box.Read(txtMHz[2].Text(), "BW")) BwLimitMHz = *v;
  if (ssrBW.Value() || !box.AnySkipped()) box.Report();
  if (instrument::MdiSpectrumOn) {
    txtMHz[2].SetEnabled(!ssrBW.Value());
    ID_Sweep(true);
    return;
  }
  double limit = 0;
  if (ssrBW.Value()) {
    limit = std::min(BwLimitMHz * 1000, SampleRateK / 2);
    txtMHz[2].SetEnabled(false);
  } else {
    limit = SampleRateK / 2;
    txtMHz[2].SetEnabled(true);
  }
  SetSpectrumSpan(limit / 2, limit);
}

}  // namespace acquisition
