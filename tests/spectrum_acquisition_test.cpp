// The averaged spectrum acquisition: its sequence per pass (through the
// spectra drawn on the screen and the lines the simulated instrument
// received, each pass a real download of the simulator's known signal), the
// pauses, the stop request, the re-entry guard, the span memory and the
// offline pass on a file's data.
#include "acquisition/spectrum.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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
#include "main_window/dispatcher.h"
#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "main_window/toolbar_state.h"
#include "platform/numbers.h"
#include "support/picture_folder.h"
#include "support/scopesim_fixture.h"
#include "support/spectrum_draws.h"
#include "scopesim/signals.h"

using namespace acquisition;
using Calls = std::vector<std::string>;

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979;

// The records the simulator makes in these tests: 1000 points at 20 kSa/s,
// so channel 1's 1 kHz sine makes 0.05 cycles per sample.
constexpr double kRate = 20000;
constexpr int kPoints = 1000;

// The lines one pass's download of channel ch sends: stopped, a fresh
// digitize of that channel alone, then the whole record of `points`. A
// channel the instrument holds no record of ends at the points query.
Calls PassLines(int ch, int points = kPoints, bool holdsRecord = true) {
  const std::string c = std::to_string(ch);
  // The channel displayed and made the trigger source, then its download.
  Calls lines = {":CHANnel" + c + ":DISPlay 1", ":TRIGger:EDGE:SOURce CHAN" + c, ":ACQuire:TYPE NORM",
                 ":WAVeform:SOURce CHANnel" + c, ":WAVeform:POINts:MODE RAW", ":STOP", ":TIMEBASE:MODE MAIN",
                 ":TRIGger:SWEep AUTO", ":DIGitize CHANnel" + c, ":ACQuire:SRATe?", ":ACQuire:POINts?",
                 ":WAVeform:POINts? MAX"};
  if (holdsRecord)
    for (const std::string& l : {":WAVEFORM:POINTS " + std::to_string(points), std::string(":WAVeform:FORMat BYTE"),
                                 std::string(":WAVeform:PREamble?"), std::string(":WAVeform:DATA?")})
      lines.push_back(l);
  return lines;
}

Calls MathLines(int ch) {
  return {":FUNC:DISPlay 1", ":FUNC:SOURce1 CHAN" + std::to_string(ch), ":FUNC:OPERation FFT"};
}

// What a measurement of `passes` passes of channel ch sends: the state read
// around it, each pass's download and the instrument's own FFT.
Calls MeasurementLines(int ch, int passes, int points = kPoints, bool holdsRecord = true) {
  Calls want = {"ReadScopeState()"};
  for (int k = 0; k < passes; ++k)
    for (const auto& l : PassLines(ch, points, holdsRecord)) want.push_back(l);
  for (const auto& l : MathLines(ch)) want.push_back(l);
  want.push_back("ReadScopeState()");
  return want;
}

// The text was printed on the screen since it was last recorded.
bool PrintedOnScreen(const std::string& text) {
  const auto& calls = frmKeysight::picScreen.Calls();
  return std::any_of(calls.begin(), calls.end(), [&](const platform::PictureCall& c) {
    return c.kind == platform::PictureCall::Kind::Print && c.text == text;
  });
}

// The index of the highest level among the shown bins.
size_t PeakBin() {
  const auto end = static_cast<size_t>(std::max(ZoomEnd, 0)) + 1;
  const auto start = static_cast<size_t>(std::max(ZoomStart, 0));
  if (end > SpectrumLevels.size() || start >= end) return 0;
  return static_cast<size_t>(std::max_element(SpectrumLevels.begin() + static_cast<std::ptrdiff_t>(start),
                                              SpectrumLevels.begin() + static_cast<std::ptrdiff_t>(end)) -
                             SpectrumLevels.begin());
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
    AddBinsTool();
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
  static void Record(int ch, int32_t points) {
    if (StoreBound() < points) ResizeSampleStore(points);
    NumPoints[static_cast<size_t>(ch)] = points;
    for (int32_t i = 0; i < points; ++i)
      Volts[static_cast<size_t>(ch)][static_cast<size_t>(i)] = std::sin(kTwoPi * 0.05 * i);
    SampleRateK = 1000;
    instrument::Channels[static_cast<size_t>(ch)].DataValid = true;
    instrument::Channels[static_cast<size_t>(ch)].Scale = 1;
  }
  // Connected to the simulator, which records `points` at 20 kSa/s of the
  // displayed channels (channel 1 and those given).
  void ConnectNow(std::vector<int> displayed = {}, int points = kPoints) {
    Connect();
    ASSERT_TRUE(instrument::Connected);
    instrument::SendCommand(":SIMulator:ACQuire:SRATe " + platform::FormatNumber(kRate));
    instrument::SendCommand(":SIMulator:ACQuire:POINts " + std::to_string(points));
    for (int ch : displayed) instrument::SendCommand(":CHANnel" + std::to_string(ch) + ":DISPlay 1");
    seen = Received().size();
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
  // Lines the instrument received since the last look, without the drain;
  // each state read-back (its "*IDN?" probe and the queries that follow it)
  // shows as one "ReadScopeState()".
  Calls Sent() {
    Calls out;
    const Calls all = Received();
    bool inReadBack = false;
    for (size_t i = seen; i < all.size(); ++i) {
      const std::string& l = all[i];
      if (l == ":SYSTem:ERRor?") continue;
      if (l == "*IDN?") {
        out.push_back("ReadScopeState()");
        inReadBack = true;
        continue;
      }
      if (inReadBack && l.find('?') != std::string::npos) continue;
      inReadBack = false;
      out.push_back(l);
    }
    seen = all.size();
    return out;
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
  ConnectNow({2});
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

  EXPECT_FALSE(AnyMarkerOn());
  // Each pass draws its spectrum once, before the next pass starts.
  EXPECT_EQ(SpectrumDraws(), 4);
  EXPECT_EQ(drawnBeforePass, (std::vector<int>{0, 1, 2, 3}));
  // The instrument stays stopped after the last digitize: no ":RUN".
  EXPECT_EQ(Sent(), MeasurementLines(2, 4));
  // Each download settles before its digitize; a second between passes.
  EXPECT_EQ(ui.sleeps, (std::vector<int>{250, 1000, 250, 1000, 250, 1000, 250}));
  EXPECT_EQ(counts, (Calls{"1", "2", "3", "4"}));
  EXPECT_EQ(AvgPass, 4);
  EXPECT_TRUE(SpectrumReady);
  EXPECT_EQ(instrument::FftChannel, 2);
  EXPECT_EQ(NumPoints[2], kPoints);
  EXPECT_EQ(SpectrumLevels.size(), 1025u);  // 1000 samples padded to 1024
  // Channel 2's square wave: its fundamental is the spectrum's peak.
  ASSERT_LT(PeakBin(), FreqAxis.size());
  EXPECT_NEAR(FreqAxis[PeakBin()], scopesim::Signal(2).frequency, kRate / 1024);

  EXPECT_FALSE(instrument::ScopeView);
  EXPECT_FALSE(instrument::MdiSpectrumOn);
  EXPECT_EQ(ZoomMode, 2);
  auto& bar = frmKeysight::SSActiveToolBars1;
  EXPECT_EQ(bar.State("ID_MDI"), 0);
  EXPECT_EQ(bar.Find("ID_Bins")->ListIndex, 5);
  EXPECT_EQ(bar.Find("ID_SR")->Caption, display::FormatSampleRate(kRate / 1000));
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

// Each pass downloads a fresh record; the screen shows the running mean of
// the passes' dB levels. Channel 1's 1 V sine of 1 kHz peaks at its
// frequency and level; channel 4's noise (about a code of the byte record)
// differs from pass to pass.
TEST_F(SpectrumAcquisitionTest, EachPassYieldsFirstAndTheScreenShowsTheMeanSoFar) {
  ConnectNow({4});
  AcquireSpectrum(1);
  ASSERT_EQ(SpectrumLevels.size(), 1025u);
  // Bin 51 holds the sine (51.2 cycles per 1024 samples).
  size_t peak = PeakBin();
  EXPECT_EQ(peak, 51u);
  ASSERT_LT(peak, FreqAxis.size());
  EXPECT_NEAR(FreqAxis[peak], scopesim::Signal(1).frequency, kRate / 1024);
  EXPECT_NEAR(SpectrumLevels[peak], 20 * std::log10(1 / std::sqrt(2.0)), 1);  // -3 dBV RMS, less the scalloping

  AcquireSpectrum(4);
  ASSERT_GE(AvgBuffer.size(), 5u);
  peak = PeakBin();
  ASSERT_LT(peak, FreqAxis.size());
  EXPECT_NEAR(FreqAxis[peak], scopesim::Signal(4).frequency, kRate / 1024);
  // Every shown bin shows the mean of the four passes.
  int differ = 0;
  for (size_t j = static_cast<size_t>(ZoomStart); j <= static_cast<size_t>(ZoomEnd); ++j) {
    double sum = 0;
    for (size_t p = 1; p <= 4; ++p) sum += AvgBuffer[p][j];
    EXPECT_NEAR(SpectrumLevels[j], sum / 4, 1e-9) << j;
    if (AvgBuffer[1][j] != AvgBuffer[4][j]) ++differ;
  }
  EXPECT_GT(differ, (ZoomEnd - ZoomStart) / 2);
}

TEST_F(SpectrumAcquisitionTest, AChannelAboveTheCountDoesNothing) {
  Record(3, 1000);
  ConnectNow();
  instrument::NumChannels = 2;
  instrument::ScopeView = true;
  for (int16_t ch : {3, 4, 0, -1}) AcquireSpectrum(ch);
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(instrument::ScopeView);
  EXPECT_TRUE(counts.empty());
}

// "Stop averaging" during pass 2 of 8 (inside its DFT): the DFT stops at its
// next bin, pass 2 is drawn, no pass 3 starts, and the instrument's FFT is
// still switched on. The stop stays set until the next measurement.
TEST_F(SpectrumAcquisitionTest, StopDuringThePassesDftEndsTheMeasurementAfterIt) {
  ConnectNow({}, 1001);
  FourierAlgo = 3;
  AverageCount = 8;
  int pass2Yields = 0;
  ui.onYield = [&] {
    if (AvgPass == 2 && ++pass2Yields == 20) cmdStop_Click();
  };
  AcquireSpectrum(1);
  EXPECT_EQ(SpectrumDraws(), 2);
  EXPECT_EQ(Sent(), MeasurementLines(1, 2, 1001));
  EXPECT_EQ(AvgPass, 2);
  EXPECT_TRUE(DftAbort);
  // Bins 0..17 were computed before the stop (one yield after each bin; the
  // pass's first yield is its own, the second its download's); the rest
  // stayed 0.
  EXPECT_NE(FftRealOut[17], 0);
  EXPECT_EQ(FftRealOut[18], 0);
  EXPECT_EQ(FftRealOut[400], 0);
  EXPECT_EQ(ui.sleeps, (std::vector<int>{250, 1000, 250, 1000}));

  // The next measurement clears the request.
  ui.onYield = nullptr;
  AverageCount = 1;
  AcquireSpectrum(1);
  EXPECT_FALSE(DftAbort);
  EXPECT_EQ(AvgPass, 1);
}

// A second spectrum tool during a measurement is refused; so is a second pass.
TEST_F(SpectrumAcquisitionTest, ASecondMeasurementFromAYieldIsRefused) {
  ConnectNow({2});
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
  EXPECT_EQ(SpectrumDraws(), 2);  // the refused pass drew nothing
  EXPECT_EQ(instrument::FftChannel, 1);
  EXPECT_EQ(Sent(), MeasurementLines(1, 2));
  EXPECT_EQ(insidePass, 2);
  EXPECT_FALSE(SpectrumBusy);
}

// The span survives a repeat of the same channel at the same rate and
// length; a sweep (which zeroes the remembered rate), another channel or
// another length resets it to the whole spectrum.
TEST_F(SpectrumAcquisitionTest, TheSpanSurvivesARepeatOfTheSameMeasurementOnly) {
  ConnectNow({2});
  AverageCount = 1;
  AcquireSpectrum(1);
  // The download's read-out pads the 1000 samples to 1024 before the span
  // is taken; the whole spectrum ends at fs / 2, bin 512.
  EXPECT_EQ(ZoomStart, 1);
  EXPECT_EQ(ZoomEnd, 512);
  EXPECT_EQ(LastFftSampleRateK, kRate / 1000);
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
  EXPECT_EQ(ZoomEnd, 512);

  zoomed();
  AcquireSpectrum(2);
  EXPECT_EQ(ZoomEnd, 512);

  zoomed();
  instrument::SendCommand(":SIMulator:ACQuire:POINts 2000");
  AcquireSpectrum(2);
  EXPECT_EQ(NumPoints[2], 2000);
  EXPECT_EQ(ZoomStart, 1);
  EXPECT_EQ(ZoomEnd, 1024);  // padded to 2048
}

// A channel the instrument holds no record of (it answers no points): every
// pass still runs its read-out, which finds no points, and its
// transform, which reports "No data"; the instrument's FFT is switched on all
// the same.
TEST_F(SpectrumAcquisitionTest, AFailingPassIsSkippedAndTheMeasurementGoesOn) {
  ConnectNow();
  AverageCount = 2;
  PlaceMarkers();
  instrument::SendCommand(":SIMulator:ANSWer :WAVeform:POINts? +0");
  Sent();
  AcquireSpectrum(3);
  EXPECT_EQ(SpectrumDraws(), 0);  // nothing drawn
  EXPECT_FALSE(AnyMarkerOn());
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "No data");
  EXPECT_EQ(NumPoints[3], 0);
  EXPECT_EQ(Sent(), MeasurementLines(3, 2, kPoints, false));
  EXPECT_FALSE(SpectrumReady);
  EXPECT_FALSE(SpectrumBusy);
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
}

// A spectrum tool pressed while another transform is still running (inside
// its yield) starts nothing: no download, no instrument FFT, and the
// previous spectrum's channel stays in FftChannel.
TEST_F(SpectrumAcquisitionTest, ASpectrumInsideARunningTransformIsRefused) {
  ConnectNow({3});
  AverageCount = 1;
  FftBusy = true;
  AcquireSpectrum(3);
  FftBusy = false;
  EXPECT_EQ(instrument::FftChannel, 1);
  EXPECT_EQ(NumPoints[3], 0);
  EXPECT_EQ(Sent(), Calls{});
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Busy: wait until the acquisition in progress has ended");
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
  AverageCount = 1;
  RecordScreen();
  PlaceMarkers();

  AcquireSpectrum(2);
  EXPECT_FALSE(AnyMarkerOn());
  EXPECT_EQ(SpectrumDraws(), 1);
  EXPECT_EQ(instrument::FftChannel, 2);
  EXPECT_EQ(SampleRateK, 500);
  EXPECT_EQ(TimebaseScale, 2e-4);
  EXPECT_EQ(instrument::TriggerChannel, 2);
  EXPECT_EQ(instrument::TriggerSource, "CHAN2");
  EXPECT_TRUE(instrument::RedrawPending);
  EXPECT_EQ(AvgPass, 1);
  // The whole spectrum of the transform that runs: the length rule pads the
  // record to 1024 points, whose bins reach fs / 2 = 250 kHz at bin 512.
  EXPECT_EQ(ZoomStart, 1);
  EXPECT_EQ(ZoomEnd, 512);
  EXPECT_EQ(FftLength, 1024);
  EXPECT_DOUBLE_EQ(FreqStop, 250e3);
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
  EXPECT_TRUE(img.save(PicturePath("spectrum_pipeline.png")));
}

// A record holding a NaN or an infinity (or whose time increment is not
// finite) gives no spectrum: the read-out shows "Analyse error" in place of
// its points, the status line names the channel, nothing is drawn from it
// and no spectrum is left for the span or the markers. The next sound record
// is analysed afresh.
TEST_F(SpectrumAcquisitionTest, ARecordWithValuesThatAreNotNumbersIsRefused) {
  struct Case {
    const char* what;
    int32_t sample;  // index of the bad sample, -1: none
    double value;
    double increment;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {{"NaN sample", 417, std::nan(""), 2e-6},
                        {"infinite sample", 0, inf, 2e-6},
                        {"minus infinite last sample", 999, -inf, 2e-6},
                        {"NaN increment", -1, 0, std::nan("")},
                        {"infinite increment", -1, 0, inf}};
  mainwin::FileSampleRateK[2] = 500;
  mainwin::FileTimebase[2] = 2e-4;
  AverageCount = 1;
  for (const Case& c : cases) {
    Record(2, 1000);
    XIncrement[2] = c.increment;
    if (c.sample >= 0) Volts[2][static_cast<size_t>(c.sample)] = c.value;
    frmKeysight::lblScreen.SetCaption("");
    RecordScreen();
    AcquireSpectrum(2);
    EXPECT_EQ(frmKeysight::lblScreen.Caption(),
              "Record of Channel 2 holds values that are not finite numbers: no spectrum")
        << c.what;
    const auto& calls = frmKeysight::picScreen.Calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const platform::PictureCall& p) {
      return p.kind == platform::PictureCall::Kind::Print && p.text == "Analyse error";
    })) << c.what;
    EXPECT_EQ(SpectrumDraws(), 0) << c.what;
    EXPECT_FALSE(SpectrumReady) << c.what;
    EXPECT_TRUE(SpectrumLevels.empty()) << c.what;
    EXPECT_EQ(FreqStop, 0) << c.what;  // no spectrum for the span to show
    EXPECT_FALSE(SpectrumBusy);
    EXPECT_FALSE(FftBusy);
  }
  // A sound record again: analysed and drawn, its read-out without the error.
  Record(2, 1000);
  XIncrement[2] = 2e-6;
  RecordScreen();
  AcquireSpectrum(2);
  EXPECT_EQ(SpectrumDraws(), 1);
  EXPECT_TRUE(SpectrumReady);
  const auto& calls = frmKeysight::picScreen.Calls();
  EXPECT_TRUE(std::none_of(calls.begin(), calls.end(),
                           [](const platform::PictureCall& p) { return p.text == "Analyse error"; }));
  EXPECT_NEAR(FreqAxis[PeakBin()], 25000, 500);  // 0.05 cycles per sample at 500 kSa/s
}

// A 1 V tone of 1 kHz with a -60 dBV spur at 100 kHz, 524,288 samples at
// 1 MSa/s, shown at full span with the flat-top window: the peak search puts
// a marker on each, reading the signal's levels, and the line rises to each
// marker in its pixel column. Written to spectrum-flattop.png in the
// picture folder for a look.
TEST_F(SpectrumAcquisitionTest, AToneAndASpurAtFullSpanAreDrawnToTheirMarkers) {
  constexpr int32_t points = 524288;
  const double spur = std::sqrt(2.0) * 1e-3;  // -60 dBV RMS
  Record(2, points);
  for (int32_t i = 0; i < points; ++i)
    Volts[2][static_cast<size_t>(i)] = std::sin(kTwoPi * 1e3 * i / 1e6) + spur * std::sin(kTwoPi * 1e5 * i / 1e6);
  mainwin::FileSampleRateK[2] = 1000;
  mainwin::FileTimebase[2] = 0.05;
  AverageCount = 1;
  FftWindow = 5;
  display::MathColor = 0xFFC0FF;
  display::MarkerSize = 100;
  AcquireSpectrum(2);
  ASSERT_TRUE(SpectrumReady);
  // The whole band of the transform, padded to 2^19 points: bins 1 ..
  // 262,144 (fs / 2).
  ASSERT_EQ(ZoomEnd - ZoomStart, points / 2 - 1);

  auto& L = display::Cursors[1];
  L.X = display::GridLeft;
  L.Y = display::GridTop;
  display::AutoPeak();
  L.X = static_cast<float>(display::GridLeft + (display::GridRight - display::GridLeft) * 0.1);  // 50 kHz
  display::AutoPeak();
  const display::MarkerState tone = display::Markers[0], spurMarker = display::Markers[1];
  ASSERT_TRUE(tone.Active && spurMarker.Active);
  const double bin = 1e6 / points;
  EXPECT_NEAR(tone.Frequency, 1e3, bin);
  EXPECT_NEAR(spurMarker.Frequency, 1e5, bin);
  const double dbv = 20 * std::log10(1 / std::sqrt(2.0));
  EXPECT_NEAR(tone.Value, dbv, 0.1);
  EXPECT_NEAR(spurMarker.Value, -60, 0.1);
  EXPECT_TRUE(frmKeysight::picScreen.Image().save(PicturePath("spectrum-flattop.png")));

  // Without the crosses over it, the line's highest pixel in each marker's
  // column is the marker's own height.
  display::ClearPeaks();
  const QImage& img = frmKeysight::picScreen.Image();
  const QRgb line = qRgb(0xFF, 0xC0, 0xFF);
  for (const display::MarkerState& m : {tone, spurMarker}) {
    const int x = static_cast<int>(m.X / platform::kTwipsPerPixel);
    int top = -1;
    for (int y = static_cast<int>(display::GridTop / platform::kTwipsPerPixel); y < img.height(); ++y)
      if (img.pixel(x, y) == line) {
        top = y;
        break;
      }
    EXPECT_EQ(top, static_cast<int>(m.Y / platform::kTwipsPerPixel)) << m.Frequency;
  }
}

// Bin j lies at j x fs / N: a DFT of a 1,001-sample record at 1 MSa/s has
// bins 1 kHz apart, so the first shown bin's label reads the resolution the
// read-out gives, and the edges and centre of the band follow.
TEST_F(SpectrumAcquisitionTest, TheFrequencyLabelsAgreeWithTheResolution) {
  Record(2, 1001);
  mainwin::FileSampleRateK[2] = 1000;
  mainwin::FileTimebase[2] = 1e-4;
  AverageCount = 1;
  FourierAuto = 1;  // a short record: the DFT
  const QLocale saved;
  QLocale::setDefault(QLocale::c());
  RecordScreen();
  AcquireSpectrum(2);
  QLocale::setDefault(saved);
  ASSERT_EQ(FourierAlgoUsed, 3);
  ASSERT_EQ(FftLength, 1000);
  const auto printed = PrintedOnScreen;
  EXPECT_TRUE(printed("RES 1kHz"));
  EXPECT_TRUE(printed("1.000kHz"));    // bin 1, the left edge
  EXPECT_TRUE(printed("500.000kHz"));  // bin 500, fs / 2, the right edge
  EXPECT_TRUE(printed("250.500kHz"));  // the centre
  EXPECT_DOUBLE_EQ(FreqAxis[50], 50e3);  // 0.05 cycles per sample
  EXPECT_EQ(PeakBin(), 50u);
}

// Sampled at fs, nothing above fs / 2 exists: the whole spectrum ends
// there. A 1 V tone two bins below it is found at its own frequency by the
// peak search, no bin above fs / 2 gets a level or a frequency, a cursor at
// the right edge reads at most fs / 2, and the right label of a transform of
// even length reads fs / 2 itself (an odd length has no bin there; its last
// one lies less than a bin below). Written to spectrum-nyquist-N.png in the
// picture folder for a look.
TEST_F(SpectrumAcquisitionTest, TheWholeSpectrumEndsAtTheNyquistFrequency) {
  struct Case {
    const char* what;
    int32_t points;  // record length
    int16_t engine;  // expected engine
    int32_t n;       // expected transform length
  };
  const Case cases[] = {
      // 524,289 samples: 2^19 points unpadded, 500 MSa/s.
      {"module FFT of 2^19 points", 524289, 2, 524288},
      {"DFT of an odd length", 1000, 3, 999},
  };
  constexpr double fs = 500e6;
  const QLocale saved;
  QLocale::setDefault(QLocale::c());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const double binWidth = fs / c.n;
    const double nyquist = fs / 2;
    // Two bins below the highest one at or below fs / 2.
    const double tone = std::floor(nyquist / binWidth - 2) * binWidth;
    Record(2, c.points);
    for (int32_t i = 0; i < c.points; ++i)
      Volts[2][static_cast<size_t>(i)] = std::sin(kTwoPi * tone * i / fs);
    mainwin::FileSampleRateK[2] = fs / 1000;
    mainwin::FileTimebase[2] = 1e-4;
    AverageCount = 1;
    FourierAuto = 1;  // the DFT for the short record, the module FFT for the long one
    FftWindow = 6;    // Hanning
    display::MathColor = 0xFFC0FF;
    display::MarkerSize = 100;
    display::ClearPeaks();
    RecordScreen();
    AcquireSpectrum(2);
    ASSERT_TRUE(SpectrumReady);
    ASSERT_EQ(FourierAlgoUsed, c.engine);
    ASSERT_EQ(FftLength, c.n);

    // The band's right edge: fs / 2, or less than a bin below it.
    EXPECT_LE(FreqStop, nyquist);
    EXPECT_GT(FreqStop, nyquist - binWidth);
    if (c.n % 2 == 0) {
      EXPECT_DOUBLE_EQ(FreqStop, nyquist);
      EXPECT_TRUE(PrintedOnScreen(display::FormatFrequency(nyquist, true)));
      EXPECT_FALSE(PrintedOnScreen("250.001MHz"));
    }
    // Nothing is computed for a bin above fs / 2.
    for (size_t j = 0; j < FreqAxis.size(); ++j) {
      if (j * binWidth <= nyquist) continue;
      ASSERT_EQ(FreqAxis[j], 0) << "bin " << j;
      ASSERT_EQ(SpectrumLevels[j], 0) << "bin " << j;
    }
    EXPECT_LE(*std::max_element(FreqAxis.begin(), FreqAxis.end()), nyquist);

    // The peak search from the left edge finds the tone at its frequency
    // and at its level (a 1 V sine is -3.01 dBV).
    auto& L = display::Cursors[1];
    L.X = display::GridLeft;
    L.Y = display::GridTop;
    display::AutoPeak();
    ASSERT_TRUE(display::Markers[0].Active);
    EXPECT_NEAR(display::Markers[0].Frequency, tone, binWidth / 2);
    EXPECT_LE(display::Markers[0].Frequency, nyquist);
    EXPECT_NEAR(display::Markers[0].Value, 20 * std::log10(1 / std::sqrt(2.0)), 0.1);
    EXPECT_TRUE(
        frmKeysight::picScreen.Image().save(PicturePath("spectrum-nyquist-" + std::to_string(c.n) + ".png")));

    // A cursor at the right edge reads the band's end, never above fs / 2.
    L.Source = 2;
    instrument::Channels[2].Displayed = true;
    float right = static_cast<float>(display::GridRight);
    if (right > display::GridRight) right = std::nextafter(right, 0.0f);  // still on the grid
    display::PlaceCursor(right, static_cast<float>((display::GridTop + display::GridBottom) / 2), true, 1);
    EXPECT_NEAR(L.XValue, FreqStop, binWidth / 10);
    EXPECT_LE(L.XValue, nyquist);
  }
  QLocale::setDefault(saved);
}

// The instrument's record doubles in length between the first and second
// pass of four: the second pass lies on another frequency grid and starts
// the average again, and the passes after it average with it. Channel 1's
// 1 V sine of 1 kHz then reads -3.01 dBV with the flat-top window at the
// bin nearest 1 kHz of the 2048-point grid.
TEST_F(SpectrumAcquisitionTest, ARecordOfAnotherLengthStartsTheAverageAgain) {
  ConnectNow();
  AverageCount = 4;
  FftWindow = 5;
  bool longer = false;
  ui.onYield = [&] {
    if (AvgPass == 2 && !longer) {
      longer = true;
      instrument::SendCommand(":SIMulator:ACQuire:POINts 2000");
    }
  };
  AcquireSpectrum(1);
  ASSERT_TRUE(longer);
  EXPECT_EQ(NumPoints[1], 2000);
  EXPECT_EQ(FftLength, 2048);
  EXPECT_EQ(AvgPass, 4);
  const size_t bin = 102;  // 1 kHz / (20 kSa/s / 2048) = 102.4
  EXPECT_DOUBLE_EQ(FreqAxis[bin], bin * kRate / 2048);
  EXPECT_EQ(PeakBin(), bin);
  EXPECT_NEAR(SpectrumLevels[bin], 20 * std::log10(1 / std::sqrt(2.0)), 0.1);
}

// The unit changed in the FFT scale combo during a measurement of four
// passes: the passes held so far go over to the new unit with the levels on
// the screen, so the mean of all four reads channel 1's 1 V sine in that
// unit (+10.00 dBm into 50 ohm, with the flat-top window). Changed while the
// last pass's drawing yields, the screen ends in the new unit as well.
TEST_F(SpectrumAcquisitionTest, AUnitChosenDuringTheAverageHoldsForAllItsPasses) {
  struct Case {
    const char* when;
    int16_t pass;  // the pass whose yield changes the unit
    bool inPass;   // the yield after the pass's drawing, else the one before the pass
  };
  const Case cases[] = {{"before pass 3", 3, false}, {"after the last pass is drawn", 4, true}};
  ConnectNow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    AverageCount = 4;
    FftWindow = 5;
    FftScale = 0;
    bool changed = false;
    ui.onYield = [&] {
      if (changed || AvgPass != c.pass || FftBusy != c.inPass) return;
      changed = true;
      platform::Tool scale;
      scale.ID = "ID_Scale";
      scale.ListIndex = 1;  // dBm
      frmKeysight::SSActiveToolBars1_CtlClick(scale);
    };
    RecordScreen();
    AcquireSpectrum(1);
    ui.onYield = nullptr;
    ASSERT_TRUE(changed);
    EXPECT_EQ(FftScale, 1);
    EXPECT_EQ(AvgPass, 4);
    EXPECT_NEAR(SpectrumLevels[PeakBin()], 10, 0.1);
    // The last title drawn names the new unit.
    std::string title;
    for (const auto& call : frmKeysight::picScreen.Calls())
      if (call.kind == platform::PictureCall::Kind::Print && !call.text.empty() && call.text.back() == '/')
        title = call.text;
    EXPECT_TRUE(title.size() > 4 && title.compare(title.size() - 4, 4, "dBm/") == 0) << title;
  }
}

TEST_F(SpectrumAcquisitionTest, StopOnlySetsTheRequest) {
  instrument::ScopeView = true;
  RecordScreen();
  cmdStop_Click();
  EXPECT_TRUE(DftAbort);
  EXPECT_TRUE(instrument::ScopeView);
  EXPECT_TRUE(frmKeysight::picScreen.Calls().empty());
}

}  // namespace
