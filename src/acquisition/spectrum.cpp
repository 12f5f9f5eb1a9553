#include "acquisition/spectrum.h"

#include <exception>
#include <optional>
#include <string>

#include "acquisition/download.h"
#include "acquisition/mdi_spectrum.h"
#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/sweep.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "display/format.h"
#include "display/markers.h"
#include "display/screen.h"
#include "display/spectrum_view.h"
#include "display/surfaces.h"
#include "display/trace.h"
#include "instrument/commands.h"
#include "instrument/link.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace acquisition {

bool SpectrumBusy = false;
int16_t LastFftChannel = 0;
double LastFftSampleRateK = 0;
int32_t LastFftLength = 0;

void ResetSpectrumAcquisition() {
  SpectrumBusy = false;
  LastFftChannel = 0;
  LastFftSampleRateK = 0;
  LastFftLength = 0;
  MdiBusy = false;
}

namespace {

// The acquisition skips a step that fails and goes on with the next one.
template <class F>
void Step(F&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

// The whole spectrum of an n-point transform: bins 1 .. the Nyquist bin.
void ShowWholeSpectrum(int32_t n) {
  ZoomStart = 1;
  ZoomEnd = NyquistBin(n);
}

void ClearScreenPicture() { frmKeysight::picScreen.SetPicture(frmKeysight::nullImg.Image()); }

// One averaging pass on the instrument: a fresh single-channel acquisition,
// its read-out (which fixes the length and engine) and the transform. False
// when the link went down on the way: the link's own message has told the
// user, and there is nothing to analyse.
bool MeasurePass(int16_t ch, int32_t k, bool& analysed) {
  AvgPass = static_cast<int16_t>(k);
  frmKeysight::lblAVGCount.SetCaption(platform::FormatInt(k));
  platform::DoEvents();
  Step([ch] { instrument::SetChannelDisplay(ch, true, false); });
  Step([ch] { instrument::SetTriggerSource(ch, false); });
  Step([] { display::DrawScreen(true, false); });
  Step([ch] { DownloadWaveform(ch, false, true, false); });
  if (!instrument::Connected) return false;
  // No record of this pass: the store still holds an earlier acquisition's,
  // which must not be analysed as this one. The pass says so as a pass
  // without samples does; the average of the passes that had their record
  // stays on the screen, and with none nothing is held.
  if (StaleRecord[static_cast<size_t>(ch)]) {
    platform::MsgBox("No data", platform::MsgButtons::OK, platform::MsgIcon::Critical, "Veltrane");
    if (analysed && SpectrumReady)
      Step([] { display::RedrawSpectrum(); });
    else
      DropHeldSpectrum();
    return true;
  }
  Step([ch] { display::DrawTrace(ch, false, false); });
  // The span survives a repeat of the same channel, rate and length.
  if (ch != LastFftChannel || SampleRateK != LastFftSampleRateK || FftLength != LastFftLength) {
    ShowWholeSpectrum(FftLength);
    LastFftSampleRateK = SampleRateK;
  }
  LastFftLength = FftLength;
  LastFftChannel = ch;
  Step([ch] { ComputeSpectrum(ch, 1); });
  analysed = true;
  return true;
}

void MeasureOnInstrument(int16_t ch) {
  Step(ClearScreenPicture);
  bool analysed = false;
  for (int32_t k = 1; k <= AverageCount; ++k) {
    if (DftAbort || !MeasurePass(ch, k, analysed)) break;
  }
  // The instrument's own FFT on the analysed channel, so its screen shows
  // the same analysis.
  const std::string& math = instrument::MathPrefix;
  Step([&] { instrument::SendCommand(math + ":DISPlay 1"); });
  Step([&] { instrument::SendCommand(math + ":SOURce1 CHAN" + platform::FormatInt(ch)); });
  Step([&] { instrument::SendCommand(math + ":OPERation FFT"); });
  Step([] { instrument::ReadScopeState(); });
  Step([] {
    mainwin::ToolbarBusyScope busy;
    frmKeysight::SSActiveToolBars1.SetCaption("ID_SR", display::FormatSampleRate(SampleRateK));
  });
}

// One pass over the channel's samples of an opened data file.
void MeasureOffline(int16_t ch) {
  instrument::RedrawPending = true;
  const size_t slot = static_cast<size_t>(ch);
  if (!instrument::Channels[slot].DataValid) {
    Step([] { display::DrawScreen(true, false); });
    return;
  }
  Step(ClearScreenPicture);
  SampleRateK = mainwin::FileSampleRateK[slot];
  FftLength = NumPoints[slot] - 1;
  AvgPass = 1;
  TimebaseScale = mainwin::FileTimebase[slot];
  instrument::TriggerChannel = ch;
  instrument::TriggerSource = "CHAN" + platform::FormatInt(ch);
  Step([] { display::DrawScreen(true, false); });
  Step([ch] { display::DrawTrace(ch, false, false); });
  // The read-out has fixed the transform that runs (a file's record may be
  // longer than the largest one, or padded to a power of two): the whole
  // spectrum is that transform's.
  ShowWholeSpectrum(FftLength);
  Step([ch] { ComputeSpectrum(ch, 1); });
}

}  // namespace

void AcquireSpectrum(int16_t ch) {
  if (ch > instrument::NumChannels || ch < 1 || ch > 4) return;
  if (RefuseDuringAcquisition()) return;
  SpectrumBusy = true;
  struct Done {
    ~Done() { SpectrumBusy = false; }
  } done;

  instrument::ScopeView = false;
  instrument::MdiSpectrumOn = false;
  Step([] {
    mainwin::ToolbarBusyScope busy;
    auto& bar = frmKeysight::SSActiveToolBars1;
    bar.SetListIndex("ID_Bins", FftExponent);
    bar.SetState("ID_MDI", 0);
  });
  frmKeysight::fraFFT.SetVisible(true);
  frmKeysight::fraVISA.SetVisible(false);
  frmKeysight::fraActivity.SetVisible(true);
  frmKeysight::txtMHz[0].SetEnabled(true);
  frmKeysight::txtMHz[1].SetEnabled(true);
  frmKeysight::cmdSet[1].SetEnabled(true);
  if (instrument::Connected) Step([] { instrument::ReadScopeState(); });

  DftAbort = false;
  platform::BusyPointer pointer(platform::Pointer::ArrowHourglass);
  Step([] { display::ClearMarkers(); });
  ZoomMode = 2;

  if (instrument::Connected)
    MeasureOnInstrument(ch);
  else
    MeasureOffline(ch);
}

void cmdStop_Click() { DftAbort = true; }

}  // namespace acquisition
