// The one re-acquire-and-redraw entry: read the instrument back, download
// every displayed channel with the trigger channel last, redraw, and let the
// instrument run again when it ran. Offline it replays the opened file.
#include "acquisition/sweep.h"

#include <array>
#include <string>

#include "acquisition/download.h"
#include "acquisition/mdi_spectrum.h"
#include "acquisition/sample_store.h"
#include "acquisition/spectrum.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/format.h"
#include "display/markers.h"
#include "display/screen.h"
#include "display/surfaces.h"
#include "instrument/commands.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"
#include "platform/colors.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace acquisition {

bool SweepBusy = false;

namespace {

using platform::kLampGreen;

class SweepGuard {
 public:
  SweepGuard() { SweepBusy = true; }
  ~SweepGuard() { SweepBusy = false; }
  SweepGuard(const SweepGuard&) = delete;
  SweepGuard& operator=(const SweepGuard&) = delete;
};

void SetCursorSources(int16_t channel) {
  display::Cursors[1].Source = channel;
  display::Cursors[2].Source = channel;
}

// The split display keeps its centre and span for the spectrum half; only
// the stop box follows the bandwidth-limit ribbon.
// The time view shows the command panel; the split display keeps the FFT
// panel with only its bandwidth limit to edit.
void ShowPanels() {
  using namespace frmKeysight;
  if (instrument::MdiSpectrumOn) {
    fraFFT.SetVisible(true);
    fraVISA.SetVisible(false);
    txtMHz[0].SetEnabled(false);
    txtMHz[1].SetEnabled(false);
    cmdSet[1].SetEnabled(false);
    txtMHz[2].SetEnabled(!ssrBW.Value());
  } else {
    fraFFT.SetVisible(false);
    fraVISA.SetVisible(true);
  }
  fraActivity.SetVisible(true);
}

// Every channel this acquisition found no record of, in one line: "No data
// on Channel 2, 3, 4" (each download names only its own channel).
void ShowNoData(const std::array<bool, kChannelSlots>& noData) {
  std::string list;
  for (int c = 1; c < kChannelSlots; ++c)
    if (noData[static_cast<size_t>(c)]) list += (list.empty() ? "" : ", ") + platform::FormatInt(c);
  if (!list.empty()) instrument::ShowStatus("No data on Channel " + list);
}

// Downloads the channels in order; false when the instrument stopped
// answering, which ends the sweep.
bool DownloadChannels(bool digitize) {
  using namespace instrument;
  bool dvmOff = false;
  if (DvmOption && Dvm.Enabled && Dvm.Source != TriggerChannel) {
    SetDvmEnable(0, false);
    dvmOff = true;
  }
  bool first = true;
  std::array<bool, kChannelSlots> noData{};
  auto fetch = [&](int16_t ch) {
    if (ch < 1 || ch >= kChannelSlots || !Channels[static_cast<size_t>(ch)].Displayed) return true;
    if (!AcquireBusy && DownloadWaveform(ch, true, digitize && first, first) == DownloadResult::NoData)
      noData[static_cast<size_t>(ch)] = true;
    if (VisaTimedOut) return false;
    // The cursors measure a drawn trace, never samples left from before.
    if (!StaleRecord[static_cast<size_t>(ch)]) SetCursorSources(ch);
    first = false;
    return true;
  };
  for (int16_t ch = 1; ch <= NumChannels; ++ch)
    if (ch != TriggerChannel && !fetch(ch)) return false;
  if (!fetch(TriggerChannel)) return false;
  if (dvmOff && DvmOption) SetDvmEnable(1, false);
  ShowNoData(noData);
  return true;
}

void FinishConnected() {
  using namespace instrument;
  ActiveChannel = TriggerChannel;
  ZoomStart = 0;
  const int16_t a = ActiveChannel;
  ZoomEnd = (a >= 0 && a < kChannelSlots ? NumPoints[static_cast<size_t>(a)] : 0) - 1;
  PickedSample = (static_cast<double>(ZoomEnd) + ZoomStart) / 2;
  display::RefreshScreen();
  // Given back as found: a sweep runs inside tool handlers and timer ticks
  // that hold the flag themselves.
  mainwin::ToolbarBusyScope busy;
  auto& bar = frmKeysight::SSActiveToolBars1;
  if (RunState == 1) {
    SendCommand(":RUN");
    bar.SetState("ID_Run", 1);
  }
  bar.SetState("ID_CSR" + platform::FormatInt(display::Cursors[1].Source), 1);
  bar.SetCaption("ID_SR", display::FormatSampleRate(SampleRateK));
}

void ReplayOffline() {
  using namespace instrument;
  RedrawPending = true;
  const int16_t ch = OfflineTriggerChannel;
  ActiveChannel = TriggerChannel = ch;
  TriggerSource = "CHAN" + platform::FormatInt(ch);
  const bool inTable = ch >= 0 && ch < kChannelSlots;
  const auto c = static_cast<size_t>(inTable ? ch : 0);
  TimebaseScale = inTable ? mainwin::FileTimebase[c] : 0;
  SampleRateK = inTable ? mainwin::FileSampleRateK[c] : 0;
  SetCursorSources(ch);
  ZoomStart = 0;
  ZoomEnd = (inTable ? NumPoints[c] : 0) - 1;
  display::RefreshScreen();
  if (MdiSpectrumOn && inTable && Channels[c].Displayed) MDISpectrum(ZoomStart, ZoomEnd, true);
  PickedSample = (static_cast<double>(ZoomEnd) + ZoomStart) / 2;
  // Only a channel that holds samples has valid data to analyse.
  if (inTable && ch >= 1) Channels[c].DataValid = ReadableCount(ch) > 0;
}

}  // namespace

bool AcquisitionRunning() { return SweepBusy || AcquireBusy || SpectrumBusy || MdiBusy || FftBusy; }

bool RefuseDuringAcquisition() {
  if (!AcquisitionRunning()) return false;
  instrument::ShowStatus("Busy: wait until the acquisition in progress has ended");
  return true;
}

void ID_Sweep(bool digitize) {
  using namespace instrument;
  if (RefuseDuringAcquisition()) return;
  SweepGuard busy;
  platform::BusyPointer pointer(platform::Pointer::ArrowHourglass);

  ScopeView = true;
  ShowPanels();
  frmKeysight::picScreen.SetPicture(frmKeysight::nullImg.Image());
  display::ClearMarkers();

  if (Connected) ReadScopeState();
  LastFftSampleRateK = 0;
  ZoomMode = 2;
  display::DrawScreen(true, ScopeView);
  SetCursorSources(1);
  if (VisaTimedOut) return;

  if (Connected) {
    if (!DownloadChannels(digitize)) return;
    FinishConnected();
  } else {
    ReplayOffline();
  }
  frmKeysight::shaActivity.SetFillColor(kLampGreen);
}

void ResetDataBuffers() {
  for (int c = 1; c <= 4; ++c) instrument::Channels[static_cast<size_t>(c)].DataValid = false;
  mainwin::BufferPoints = 0;
  AllocatedPoints = 0;
}

void ResetSweep() { SweepBusy = false; }

}  // namespace acquisition
