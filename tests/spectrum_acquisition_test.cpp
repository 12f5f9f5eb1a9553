// The averaged spectrum acquisition: its sequence per pass (through the
// recorded calls of the operations other parts build, the spectra drawn on
// the screen and the lines the simulated instrument received), the pauses, the stop request, the
// re-entry guard, the span memory and the offline pass on a file's data.
#include "acquisition/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "acquisition/FFTOstrevan.h"
#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/spectrum_view.h"
#include "display/surfaces.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "main_window/frmKeysight.h"
#include "main_window/pending_toolbar_log.h"
#include "main_window/startup.h"
#include "main_window/toolbar_state.h"
#include "support/scopesim_fixture.h"
#include "support/spectrum_draws.h"

using namespace acquisition;
using Calls = std::vector<std::string>;

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979;

// The calls one connected pass of channel ch makes to the operations built
// elsewhere (DrawTrace's, ComputeSpectrum's and DrawSpectrum's own work is
// real; a pass that computes a spectrum draws it once, see SpectrumDraws).
Calls PassCalls(int ch) {
  const std::string c = std::to_string(ch);
  return {"DownloadWaveform(" + c + ",False,True,False)"};
}

// What the instrument receives: per pass the channel displayed and made the
// trigger source, then the instrument's own FFT for it.
Calls MathLines(int ch, int passes = 1) {
  const std::string c = std::to_string(ch);
  Calls lines;
  for (int k = 0; k < passes; ++k) {
    lines.push_back(":CHANnel" + c + ":DISPlay 1");
    lines.push_back(":TRIGger:EDGE:SOURce CHAN" + c);
  }
  for (const std::string& l : {std::string(":FUNC:DISPlay 1"), ":FUNC:SOURce1 CHAN" + c, std::string(":FUNC:OPERation FFT")})
    lines.push_back(l);
  return lines;
}

class SpectrumAcquisitionTest : public ScopeSimTest {
 protected:
  void SetUp() override {
    ScopeSimTest::SetUp();
    TwoPi = kTwoPi;
    mainwin::Form_Initialize();
    instrument::NumChannels = 4;
    instrument::MathPrefix = ":FUNC";
    instrument::FftChannel = 1;
    FourierAuto = 0;
    FourierAlgo = 2;
    AverageCount = 4;
    FftScale = 0;
    FftWindow = 6;
    frmKeysight::picScreen.Resize(1200, 780);
    // The tools the acquisition sets, each click recorded with the bracket.
    auto& bar = frmKeysight::SSActiveToolBars1;
    platform::Tool bins;
    bins.ID = "ID_Bins";
    bins.Kind = platform::ToolKind::Combo;
    for (int i = 0; i < 12; ++i) bins.ComboItems.push_back(std::to_string(256 << i));
    bar.Add(bins);
    platform::Tool mdi;
    mdi.ID = "ID_MDI";
    mdi.Kind = platform::ToolKind::Toggle;
    mdi.State = 1;
    bar.Add(mdi);
    platform::Tool sr;
    sr.ID = "ID_SR";
    sr.Kind = platform::ToolKind::Label;
    bar.Add(sr);
    bar.onToolClick = [this](platform::Tool& t) { events.push_back({t.ID, mainwin::ToolbarBusy}); };
    bar.onCtlClick = [this](platform::Tool& t) { events.push_back({t.ID, mainwin::ToolbarBusy}); };
    frmKeysight::lblAVGCount.SetView([this](const std::string& t) { counts.push_back(t); });
    counts.clear();  // the view is shown the caption at once
    ZoomStart = ZoomEnd = 0;
    ZoomMode = 0;
  }
  void TearDown() override {
    frmKeysight::lblAVGCount.SetView(nullptr);
    ZoomStart = ZoomEnd = 0;
    ZoomMode = 0;
    mainwin::FileSampleRateK.fill(0);
    mainwin::FileTimebase.fill(0);
    ScopeSimTest::TearDown();
  }
  // A record of `points` samples of a sine on channel ch at 1 MSa/s.
  static void Record(int ch, int32_t points, double amplitude = 1) {
    if (StoreBound() < points) ResizeSampleStore(points);
    NumPoints[static_cast<size_t>(ch)] = points;
    for (int32_t i = 0; i < points; ++i)
      Volts[static_cast<size_t>(ch)][static_cast<size_t>(i)] = amplitude * std::sin(kTwoPi * 0.05 * i);
    SampleRateK = 1000;
    instrument::Channels[static_cast<size_t>(ch)].DataValid = true;
    instrument::Channels[static_cast<size_t>(ch)].Scale = 1;
  }
  void ConnectNow() {
    Connect();
    ASSERT_TRUE(instrument::Connected);
    seen = Received().size();
    pending::ResetCalls();
    RecordScreen();
  }
  // Markers and cursors L and R placed: the measurement switches them off.
  static void PlaceMarkers() {
    display::Markers[0].Active = display::Markers[2].Active = true;
    display::Cursors[1].Active = display::Cursors[2].Active = true;
  }
  static bool AnyMarkerOn() {
    return display::Markers[0].Active || display::Markers[2].Active || display::Cursors[1].Active ||
           display::Cursors[2].Active;
  }
  // Lines the instrument received since the last look, without the drain.
  Calls Sent() {
    Calls out;
    const Calls all = Received();
    for (size_t i = seen; i < all.size(); ++i)
      if (all[i] != ":SYSTem:ERRor?") out.push_back(all[i]);
    seen = all.size();
    return out;
  }
  Calls Take() {
    Calls c = pending::Calls();
    pending::ResetCalls();
    return c;
  }
  struct Event {
    std::string key;
    bool busy;
  };
  std::vector<Event> events;
  Calls counts;
  size_t seen = 0;
};

TEST_F(SpectrumAcquisitionTest, FourPassesOfOneChannelThenTheInstrumentsOwnFft) {
  Record(2, 1000);
  ConnectNow();
  instrument::ScopeView = true;
  instrument::MdiSpectrumOn = true;
  FftExponent = 5;
  frmKeysight::fraVISA.SetVisible(true);
  frmKeysight::fraFFT.SetVisible(false);
  frmKeysight::fraActivity.SetVisible(false);
  for (auto* box : {&frmKeysight::txtMHz[0], &frmKeysight::txtMHz[1]}) box->SetEnabled(false);
  frmKeysight::cmdSet[1].SetEnabled(false);
  ui.pointers.clear();
  PlaceMarkers();
  std::vector<int> drawnBeforePass;  // spectra on the screen as each pass yields first
  int16_t lastPass = 0;
  ui.onYield = [&] {
    if (AvgPass != lastPass) {
      lastPass = AvgPass;
      drawnBeforePass.push_back(SpectrumDraws());
    }
  };

  AcquireSpectrum(2);

  Calls want = {"ReadScopeState()"};
  for (int k = 0; k < 4; ++k)
    for (const auto& c : PassCalls(2)) want.push_back(c);
  want.push_back("ReadScopeState()");
  EXPECT_EQ(Take(), want);
  EXPECT_FALSE(AnyMarkerOn());
  // Each pass draws its spectrum once, before the next pass starts.
  EXPECT_EQ(SpectrumDraws(), 4);
  EXPECT_EQ(drawnBeforePass, (std::vector<int>{0, 1, 2, 3}));
  // The instrument stays stopped after the last digitize: no ":RUN".
  EXPECT_EQ(Sent(), MathLines(2, 4));
  EXPECT_EQ(ui.sleeps, (std::vector<int>{1000, 1000, 1000}));
  EXPECT_EQ(counts, (Calls{"1", "2", "3", "4"}));
  EXPECT_EQ(AvgPass, 4);
  EXPECT_TRUE(SpectrumReady);
  EXPECT_EQ(instrument::FftChannel, 2);
  EXPECT_EQ(SpectrumLevels.size(), 1025u);  // 1000 samples padded to 1024

  EXPECT_FALSE(instrument::ScopeView);
  EXPECT_FALSE(instrument::MdiSpectrumOn);
  EXPECT_EQ(ZoomMode, 2);
  auto& bar = frmKeysight::SSActiveToolBars1;
  EXPECT_EQ(bar.State("ID_MDI"), 0);
  EXPECT_EQ(bar.Find("ID_Bins")->ListIndex, 5);
  EXPECT_EQ(bar.Find("ID_SR")->Caption, display::FormatSampleRate(1000));
  ASSERT_FALSE(events.empty());
  for (const auto& e : events) EXPECT_TRUE(e.busy) << e.key;
  EXPECT_TRUE(frmKeysight::fraFFT.Visible());
  EXPECT_FALSE(frmKeysight::fraVISA.Visible());
  EXPECT_TRUE(frmKeysight::fraActivity.Visible());
  EXPECT_TRUE(frmKeysight::txtMHz[0].Enabled());
  EXPECT_TRUE(frmKeysight::txtMHz[1].Enabled());
  EXPECT_TRUE(frmKeysight::cmdSet[1].Enabled());
  EXPECT_EQ(ui.pointers.front(), platform::Pointer::ArrowHourglass);
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
  EXPECT_FALSE(SpectrumBusy);
  EXPECT_FALSE(FftBusy);
}

// Each pass yields first; fresh data per pass shows as the running mean of
// the passes' dB levels.
TEST_F(SpectrumAcquisitionTest, EachPassYieldsFirstAndTheScreenShowsTheMeanSoFar) {
  Record(1, 1024);
  ConnectNow();
  const double amplitudes[] = {1, 0.5, 0.25, 0.125};
  int16_t lastPass = 0;
  ui.onYield = [&] {
    // The first yield of a pass comes before its download: new data.
    if (AvgPass != lastPass) {
      lastPass = AvgPass;
      Record(1, 1024, amplitudes[AvgPass - 1]);
    }
  };
  AcquireSpectrum(1);
  ASSERT_EQ(SpectrumLevels.size(), 1025u);
  // Bin 52 holds the sine (51.2 cycles per 1024 samples); each pass's level
  // is the first one's plus 20 log10 of its amplitude.
  double sum = 0;
  for (double a : amplitudes) sum += 20 * std::log10(a);
  EXPECT_NEAR(SpectrumLevels[52] - AvgBuffer[1][52], sum / 4, 1e-9);
  EXPECT_NEAR(AvgBuffer[4][52] - AvgBuffer[1][52], 20 * std::log10(0.125), 1e-9);
}

TEST_F(SpectrumAcquisitionTest, AChannelAboveTheCountDoesNothing) {
  Record(3, 1000);
  ConnectNow();
  instrument::NumChannels = 2;
  instrument::ScopeView = true;
  for (int16_t ch : {3, 4, 0, -1}) AcquireSpectrum(ch);
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(instrument::ScopeView);
  EXPECT_TRUE(counts.empty());
}

// "Stop averaging" during pass 2 of 8 (inside its DFT): the DFT stops at its
// next bin, pass 2 is drawn, no pass 3 starts, and the instrument's FFT is
// still switched on. The stop stays set until the next measurement.
TEST_F(SpectrumAcquisitionTest, StopDuringThePassesDftEndsTheMeasurementAfterIt) {
  Record(1, 1001);
  ConnectNow();
  FourierAlgo = 3;
  AverageCount = 8;
  int pass2Yields = 0;
  ui.onYield = [&] {
    if (AvgPass == 2 && ++pass2Yields == 20) cmdStop_Click();
  };
  AcquireSpectrum(1);
  Calls want = {"ReadScopeState()"};
  for (int k = 0; k < 2; ++k)
    for (const auto& c : PassCalls(1)) want.push_back(c);
  want.push_back("ReadScopeState()");
  EXPECT_EQ(Take(), want);
  EXPECT_EQ(SpectrumDraws(), 2);
  EXPECT_EQ(Sent(), MathLines(1, 2));
  EXPECT_EQ(AvgPass, 2);
  EXPECT_TRUE(DftAbort);
  // Bins 0..18 were computed before the stop (one yield after each bin; the
  // first yield of the pass is its own); the rest stayed 0.
  EXPECT_NE(FftRealOut[18], 0);
  EXPECT_EQ(FftRealOut[19], 0);
  EXPECT_EQ(FftRealOut[400], 0);
  EXPECT_EQ(ui.sleeps, (std::vector<int>{1000, 1000}));

  // The next measurement clears the request.
  ui.onYield = nullptr;
  AverageCount = 1;
  AcquireSpectrum(1);
  EXPECT_FALSE(DftAbort);
  EXPECT_EQ(AvgPass, 1);
}

// A second spectrum tool during a measurement is refused; so is a second pass.
TEST_F(SpectrumAcquisitionTest, ASecondMeasurementFromAYieldIsRefused) {
  Record(1, 1000);
  Record(2, 1000);
  ConnectNow();
  AverageCount = 2;
  int insidePass = 0;
  ui.onYield = [&] {
    AcquireSpectrum(2);
    if (FftBusy) {
      ++insidePass;
      ComputeSpectrum(2, 1);
    }
  };
  AcquireSpectrum(1);
  Calls want = {"ReadScopeState()"};
  for (int k = 0; k < 2; ++k)
    for (const auto& c : PassCalls(1)) want.push_back(c);
  want.push_back("ReadScopeState()");
  EXPECT_EQ(Take(), want);
  EXPECT_EQ(SpectrumDraws(), 2);  // the refused pass drew nothing
  EXPECT_EQ(instrument::FftChannel, 1);
  EXPECT_EQ(Sent(), MathLines(1, 2));
  EXPECT_EQ(insidePass, 2);
  EXPECT_FALSE(SpectrumBusy);
}

// The span survives a repeat of the same channel at the same rate and
// length; a sweep (which zeroes the remembered rate), another channel or
// another length resets it to the whole spectrum.
TEST_F(SpectrumAcquisitionTest, TheSpanSurvivesARepeatOfTheSameMeasurementOnly) {
  Record(1, 1000);
  Record(2, 1000);
  ConnectNow();
  AverageCount = 1;
  AcquireSpectrum(1);
  EXPECT_EQ(ZoomStart, 1);
  EXPECT_EQ(ZoomEnd, 513);
  EXPECT_EQ(LastFftSampleRateK, 1000);
  EXPECT_EQ(LastFftLength, 1024);
  EXPECT_EQ(LastFftChannel, 1);

  auto zoomed = [] {
    ZoomStart = 40;
    ZoomEnd = 90;
  };
  zoomed();
  AcquireSpectrum(1);
  EXPECT_EQ(ZoomStart, 40);
  EXPECT_EQ(ZoomEnd, 90);

  LastFftSampleRateK = 0;  // as after a sweep
  AcquireSpectrum(1);
  EXPECT_EQ(ZoomEnd, 513);

  zoomed();
  AcquireSpectrum(2);
  EXPECT_EQ(ZoomEnd, 513);

  zoomed();
  Record(2, 3000);
  AcquireSpectrum(2);
  EXPECT_EQ(ZoomStart, 1);
  EXPECT_EQ(ZoomEnd, 2049);
}

// An empty record: every pass still runs its read-out and its transform,
// which reports "No data"; the instrument's FFT is switched on all the same.
TEST_F(SpectrumAcquisitionTest, AFailingPassIsSkippedAndTheMeasurementGoesOn) {
  ConnectNow();
  AverageCount = 2;
  PlaceMarkers();
  AcquireSpectrum(1);
  Calls want = {"ReadScopeState()"};
  for (int k = 0; k < 2; ++k)
    for (const auto& c : PassCalls(1)) want.push_back(c);
  want.push_back("ReadScopeState()");
  EXPECT_EQ(Take(), want);
  EXPECT_EQ(SpectrumDraws(), 0);  // nothing drawn
  EXPECT_FALSE(AnyMarkerOn());
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "No data");
  EXPECT_EQ(Sent(), MathLines(1, 2));
  EXPECT_FALSE(SpectrumReady);
  EXPECT_FALSE(SpectrumBusy);
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
}

// A pass that cannot run (another still holds the transform) leaves the
// previous spectrum's channel in FftChannel; the instrument's FFT still
// gets the measured channel.
TEST_F(SpectrumAcquisitionTest, TheInstrumentsFftGetsTheMeasuredChannel) {
  Record(3, 1000);
  ConnectNow();
  AverageCount = 1;
  FftBusy = true;
  AcquireSpectrum(3);
  FftBusy = false;
  EXPECT_EQ(instrument::FftChannel, 1);
  EXPECT_EQ(Sent(), MathLines(3));
}

// Offline, a file on channel 2: one pass at the file's rate and time base.
TEST_F(SpectrumAcquisitionTest, OfflineOnePassOnTheFilesSamples) {
  Record(2, 1000);
  SampleRateK = 77;
  mainwin::FileSampleRateK[2] = 500;
  mainwin::FileTimebase[2] = 2e-4;
  instrument::TriggerChannel = 1;
  instrument::TriggerSource = "CHAN1";
  instrument::RedrawPending = false;
  pending::ResetCalls();
  AverageCount = 1;
  RecordScreen();
  PlaceMarkers();

  AcquireSpectrum(2);
  EXPECT_EQ(Take(), Calls{});
  EXPECT_FALSE(AnyMarkerOn());
  EXPECT_EQ(SpectrumDraws(), 1);
  EXPECT_EQ(instrument::FftChannel, 2);
  EXPECT_EQ(SampleRateK, 500);
  EXPECT_EQ(TimebaseScale, 2e-4);
  EXPECT_EQ(instrument::TriggerChannel, 2);
  EXPECT_EQ(instrument::TriggerSource, "CHAN2");
  EXPECT_TRUE(instrument::RedrawPending);
  EXPECT_EQ(AvgPass, 1);
  // The span comes from the last index, before the length rule pads the
  // record to 1024: 999 / 2 + 1 = 500.5, halves to even.
  EXPECT_EQ(ZoomStart, 1);
  EXPECT_EQ(ZoomEnd, 500);
  EXPECT_EQ(FftLength, 1024);
  EXPECT_DOUBLE_EQ(FreqStop, 500 / 513.0 * 500 * 1000 / 2);
  EXPECT_TRUE(SpectrumReady);
  EXPECT_FALSE(instrument::ScopeView);
  EXPECT_EQ(LastFftChannel, 0);  // the memory of the instrument's span stays
  EXPECT_TRUE(ui.sleeps.empty());
  EXPECT_TRUE(counts.empty());

  // No data on channel 1: only the empty spectrum screen.
  instrument::Channels[1].DataValid = false;
  RecordScreen();
  PlaceMarkers();
  AcquireSpectrum(1);
  EXPECT_EQ(Take(), Calls{});
  EXPECT_FALSE(AnyMarkerOn());
  EXPECT_FALSE(frmKeysight::picScreen.Calls().empty());  // the spectrum layout was drawn
  EXPECT_EQ(SpectrumDraws(), 0);
  EXPECT_EQ(instrument::TriggerChannel, 2);
}

// A known tone through the whole offline path, drawn for real: a 1 V sine of
// 25 kHz sampled at 500 kSa/s peaks at 25 kHz on the screen, at the level the
// transform computed for it. Written to
// spectrum_pipeline.png for a look.
TEST_F(SpectrumAcquisitionTest, AKnownToneIsDrawnAtItsFrequencyAndLevel) {
  Record(2, 1000);
  mainwin::FileSampleRateK[2] = 500;
  mainwin::FileTimebase[2] = 2e-4;
  AverageCount = 1;
  display::MathColor = 0xFFC0FF;  // as the program's start sets it
  AcquireSpectrum(2);
  ASSERT_TRUE(SpectrumReady);

  const QImage& img = frmKeysight::picScreen.Image();
  const auto px = [](double twips) { return static_cast<int>(twips / platform::kTwipsPerPixel); };
  const QRgb line = qRgb(static_cast<int>(display::MathColor & 0xFF), static_cast<int>((display::MathColor >> 8) & 0xFF),
                         static_cast<int>((display::MathColor >> 16) & 0xFF));
  // The highest pixel of the line inside the graticule, and its column.
  int topX = -1, topY = img.height();
  for (int x = px(display::GridLeft) + 1; x < px(display::GridRight); ++x)
    for (int y = px(display::GridTop) + 1; y < std::min(topY, px(display::GridBottom)); ++y)
      if (img.pixel(x, y) == line) {
        topX = x;
        topY = y;
        break;
      }
  ASSERT_GE(topX, 0) << "no spectrum line drawn";
  const auto f = display::SpectrumFrequencyAt(topX * platform::kTwipsPerPixel);
  const auto level = display::SpectrumLevelAt(topY * platform::kTwipsPerPixel);
  ASSERT_TRUE(f && level);
  const double pixelHz = (FreqStop - FreqStart) / (px(display::GridRight) - px(display::GridLeft));
  EXPECT_NEAR(*f, 25000, 500 + pixelHz);  // within a bin (488 Hz) and a pixel
  // The highest level among the shown bins (bin 51 here: 51.2 cycles per 1024 samples).
  const auto shown = SpectrumLevels.begin() + ZoomStart;
  const auto top = std::max_element(shown, SpectrumLevels.begin() + ZoomEnd + 1);
  EXPECT_EQ(top - SpectrumLevels.begin(), 51);
  const double peak = *top;
  EXPECT_NEAR(peak, 20 * std::log10(1 / std::sqrt(2.0)), 1);  // 1 V peak: -3 dBV RMS, less the scalloping
  EXPECT_NEAR(*level, peak, (SpectrumTop - SpectrumBottom) / px(display::GridBottom - display::GridTop) * 2);
  EXPECT_TRUE(img.save("spectrum_pipeline.png"));
}

TEST_F(SpectrumAcquisitionTest, StopOnlySetsTheRequest) {
  instrument::ScopeView = true;
  cmdStop_Click();
  EXPECT_TRUE(DftAbort);
  EXPECT_TRUE(instrument::ScopeView);
  EXPECT_TRUE(pending::Calls().empty());
}

}  // namespace
