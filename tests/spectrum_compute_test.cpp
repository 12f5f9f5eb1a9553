// One spectrum pass against known signals and against FFTW: the windows,
// the three engines with their input alignments, the scaling to V RMS, dBV
// and dBm, averaging in the stored domain, the frequency axis, the
// bandwidth limit and the vertical range.
#include "acquisition/spectrum_compute.h"

#include <fftw3.h>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "acquisition/FFTOstrevan.h"
#include "acquisition/sample_store.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "support/fftw_reference.h"
#include "support/reset.h"
#include "support/spectrum_draws.h"

using namespace acquisition;
using cd = std::complex<double>;

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979;
constexpr int16_t kObject = 1, kModule = 2, kDft = 3;
constexpr int16_t kDbv = 0, kDbm = 1, kVrms = 2;

// The window as the pass defines it, written out independently.
double Window(int w, double i, double period) {
  auto c = [&](int k) { return std::cos(k * kTwoPi * i / period); };
  switch (w) {
    case 1: return 0.54 - 0.46 * c(1);
    case 2: return 0.42 - 0.5 * c(1) + 0.08 * c(2);
    case 3: return 0.35875 - 0.48829 * c(1) + 0.14128 * c(2) - 0.01168 * c(3);
    case 4: return 0.3635819 - 0.4891775 * c(1) + 0.1365995 * c(2) - 0.0106144 * c(3);
    case 5: return 1 - 1.93 * c(1) + 1.29 * c(2) - 0.388 * c(3) + 0.032 * c(4);
    case 6: return 0.5 * (1 - c(1));
    default: return 1;
  }
}

class SpectrumPassTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    TwoPi = kTwoPi;
    mainwin::Form_Initialize();
    SampleRateK = 1000;  // 1 MSa/s
    AverageCount = 1;
    AvgPass = 1;
    FftWindow = 6;
    FftScale = kVrms;
    instrument::Channels[1].Scale = 1;
    ZoomStart = ZoomEnd = 0;
  }
  void TearDown() override {
    ZoomStart = ZoomEnd = 0;
    ZoomMode = 0;
    StateTest::TearDown();
  }
  // A record of `points` samples on channel 1 from f(i).
  template <class F>
  static void Record(int32_t points, F f) {
    if (StoreBound() < points) ResizeSampleStore(points);
    NumPoints[1] = points;
    for (int32_t i = 0; i < points; ++i) Volts[1][static_cast<size_t>(i)] = f(i);
  }
  // A sine of amplitude a at `cycles` periods per n samples.
  static void Sine(int32_t points, int32_t n, double a, double cycles) {
    Record(points, [=](int32_t i) { return a * std::sin(kTwoPi * cycles * i / n); });
  }
  static void Pass(int32_t n, int16_t engine, int32_t offset = 1) {
    FftLength = n;
    FourierAlgoUsed = engine;
    ZoomStart = 1;
    ZoomEnd = n / 2;  // the whole spectrum, up to fs / 2
    ComputeSpectrum(1, offset);
  }
  static size_t PeakBin() {
    size_t best = 1;
    for (size_t j = 2; j < SpectrumLevels.size(); ++j)
      if (SpectrumLevels[j] > SpectrumLevels[best]) best = j;
    return best;
  }
};

// A Hanning-windowed sine on a bin reads A/sqrt(2) V RMS on every engine,
// 20 log10 of that in dBV and 13.01 dB more in dBm, and every engine puts
// it on the same bin: the sine's 100 cycles per N samples.
TEST_F(SpectrumPassTest, ASineOnABinReadsItsRmsLevelOnEveryEngine) {
  struct Case {
    int16_t engine;
    int32_t n;
    size_t peak;  // bin of the sine's 100 cycles
  };
  const Case cases[] = {{kObject, 1024, 100}, {kModule, 1024, 100}, {kDft, 1024, 100}, {kDft, 1000, 100}};
  const double a = 2.5;
  for (const auto& c : cases) {
    for (int16_t scale : {kVrms, kDbv, kDbm}) {
      Sine(c.n + 50, c.n, a, 100);
      FftScale = scale;
      Pass(c.n, c.engine);
      const double rms = a / std::sqrt(2.0);
      const double want = scale == kVrms ? rms : scale == kDbv ? 20 * std::log10(rms) : 20 * std::log10(rms) + 13.0103;
      const double tol = scale == kVrms ? 0.03 * rms : 0.25;
      EXPECT_EQ(PeakBin(), c.peak) << c.engine << " scale " << scale;
      EXPECT_NEAR(SpectrumLevels[c.peak], want, tol) << c.engine << " N " << c.n << " scale " << scale;
      EXPECT_TRUE(SpectrumReady);
    }
  }
}

// Every bin of every engine against FFTW on the same windowed input, with
// each engine's own alignment: the object takes samples 1..N into its
// elements 0..N-1; the module FFT element 0 = 0 and elements i = sample
// offset + i (i < N); the DFT the same over elements 0..N, where element N
// lies on whole turns and adds to every bin. Bin j is element j on every
// engine; a tone's amplitude is 2 |X| over the sum of the window points
// that shaped the input.
TEST_F(SpectrumPassTest, EveryBinMatchesTheReferenceTransformOnEachEngine) {
  std::mt19937_64 gen(4242);
  std::normal_distribution<double> noise(0, 0.05);
  const int32_t offset = 37;
  for (int16_t engine : {kObject, kModule, kDft}) {
    const int32_t n = engine == kDft ? 1200 : 2048;
    Record(n + offset + 10, [&](int32_t i) {
      return 0.7 * std::sin(kTwoPi * 0.0731 * i) + 0.2 * std::cos(kTwoPi * 0.31 * i) + 0.1 + noise(gen);
    });
    FftWindow = 3;  // Blackman-Harris
    FftScale = kVrms;
    Pass(n, engine, offset);

    std::vector<double> x(static_cast<size_t>(n), 0.0);
    double last = 0;  // the DFT's element N
    double shaped = 0;
    auto w = [&](int32_t i) { return Window(3, i, n - 1); };
    if (engine == kObject) {
      for (int32_t i = 1; i <= n; ++i) x[static_cast<size_t>(i - 1)] = Volts[1][static_cast<size_t>(i)] * w(i);
      for (int32_t i = 1; i <= n; ++i) shaped += w(i);
    } else {
      for (int32_t i = 1; i < n; ++i) x[static_cast<size_t>(i)] = Volts[1][static_cast<size_t>(offset + i)] * w(i);
      for (int32_t i = 1; i < n; ++i) shaped += w(i);
      if (engine == kDft) {
        last = Volts[1][static_cast<size_t>(offset + n)] * w(n);
        shaped += w(n);
      }
    }
    const std::vector<cd> ref = Fftw(x);
    const int32_t bins = n / 2;  // up to fs / 2
    double worst = 0, top = 0;
    for (int32_t j = 1; j <= bins; ++j) {
      const size_t element = static_cast<size_t>(j);
      const double m = std::abs(ref[element % static_cast<size_t>(n)] + last);
      const double want = 2 * m / shaped / std::sqrt(2.0);
      worst = std::max(worst, std::abs(SpectrumLevels[static_cast<size_t>(j)] - want));
      top = std::max(top, want);
    }
    // The DFT's angles are quantised to 1/10000 of a turn.
    EXPECT_LT(worst / top, engine == kDft ? 2e-3 : 1e-9) << "engine " << engine;
  }
}

TEST_F(SpectrumPassTest, WindowsFollowTheirFormulasOverThePeriodOfTheRecord) {
  const int32_t n = 64;
  Sine(n + 2, n, 1, 3);
  for (int16_t w = 0; w <= 6; ++w) {
    FftWindow = w;
    Pass(n, kModule);
    ASSERT_EQ(WindowCoefficients.size(), static_cast<size_t>(n + 1));
    for (int32_t i = 0; i <= n; ++i)
      EXPECT_NEAR(WindowCoefficients[static_cast<size_t>(i)], Window(w, i, n - 1), 1e-12) << w << " at " << i;
  }
  // The two ends of the period, and the flat-top's unnormalised lead.
  FftWindow = 6;
  Pass(n, kModule);
  EXPECT_NEAR(WindowCoefficients[0], 0, 1e-15);
  EXPECT_NEAR(WindowCoefficients[n - 1], 0, 1e-15);
  FftWindow = 5;
  Pass(n, kModule);
  EXPECT_NEAR(WindowCoefficients[0], 0.004, 1e-12);

  // A zero tail: the window covers the real samples 0..NumPoints-1 only.
  Sine(1000, 1024, 1, 3);
  FftZeroPadded = true;
  FftWindow = 6;
  Pass(1024, kModule);
  EXPECT_NEAR(WindowCoefficients[998], 0, 1e-15);  // the period ends at M - 1 = 998
  EXPECT_GT(WindowCoefficients[999], 0);           // W(M) continues the cosine
  for (int32_t i = 1000; i <= 1024; ++i) EXPECT_EQ(WindowCoefficients[static_cast<size_t>(i)], 0) << i;
}

// The window table and the pass buffer belong to the first pass; later
// passes reuse them, and the mean is over the stored levels: dB values are
// averaged as dB. A pause follows every pass but the last.
TEST_F(SpectrumPassTest, PassesAverageTheStoredLevelsAndPauseBetweenThemOnly) {
  const int32_t n = 1024;
  const double amplitudes[] = {1, 0.1, 0.01, 2};
  AverageCount = 4;
  FftScale = kDbv;
  std::vector<double> single;  // the peak's level of each pass on its own
  for (double a : amplitudes) {
    Sine(n + 2, n, a, 50);
    AvgPass = 1;
    Pass(n, kModule);
    single.push_back(SpectrumLevels[50]);
  }
  ui.sleeps.clear();
  double sum = 0;
  for (int16_t p = 1; p <= 4; ++p) {
    Sine(n + 2, n, amplitudes[p - 1], 50);
    AvgPass = p;
    if (p == 2) FftWindow = 0;  // read only when a measurement starts
    Pass(n, kModule);
    sum += single[static_cast<size_t>(p - 1)];
    EXPECT_NEAR(SpectrumLevels[50], sum / p, 1e-9) << "pass " << p;
    EXPECT_NEAR(AvgBuffer[static_cast<size_t>(p)][50], single[static_cast<size_t>(p - 1)], 1e-9);
    EXPECT_EQ(ui.sleeps, std::vector<int>(static_cast<size_t>(p < 4 ? p : 3), 1000)) << "pass " << p;
  }
  // Not the level of the mean voltage.
  const double meanVolts = (1 + 0.1 + 0.01 + 2) / 4;
  EXPECT_GT(std::abs(SpectrumLevels[50] - 20 * std::log10(meanVolts / std::sqrt(2.0))), 3);

  // One pass: the levels are the pass's own and nothing pauses.
  AverageCount = 1;
  AvgPass = 1;
  ui.sleeps.clear();
  Pass(n, kModule);
  EXPECT_EQ(SpectrumLevels[50], AvgBuffer[1][50]);
  EXPECT_TRUE(ui.sleeps.empty());
}

// More passes than the buffer was shaped for: they are not stored, the level
// shows the mean of the passes it holds, and nothing reads outside it.
TEST_F(SpectrumPassTest, PassesOutsideTheBufferAreNotStored) {
  const int32_t n = 64;
  Sine(n + 2, n, 1, 10);
  AverageCount = 2;
  AvgPass = 1;
  Pass(n, kModule);
  AvgPass = 2;
  Pass(n, kModule);
  const double held = SpectrumLevels[10];
  AvgPass = 5;
  Sine(n + 2, n, 0.001, 10);
  Pass(n, kModule);
  EXPECT_EQ(AvgBuffer.size(), 3u);
  EXPECT_NEAR(SpectrumLevels[10], held, 1e-12);
  // A longer transform than the first pass's: its bins lie on another grid,
  // so the average starts again at this pass with a window of the new
  // length (all samples count).
  AvgPass = 2;
  Sine(514, 512, 1, 200);
  Pass(512, kModule);
  EXPECT_EQ(SpectrumLevels.size(), 513u);
  EXPECT_NEAR(SpectrumLevels[200], 1 / std::sqrt(2.0), 0.03);
}

// Code run from the DFT's yields (a split-display redraw, a read-out) may
// change the shared length and pass number; the pass keeps its own.
TEST_F(SpectrumPassTest, APassKeepsItsLengthAndNumberAcrossTheDftsYields) {
  const int32_t n = 1000;
  Sine(n + 2, n, 1, 100);
  FftScale = kDbv;
  AverageCount = 2;
  AvgPass = 1;
  Pass(n, kDft);
  const double first = AvgBuffer[1][100];
  Sine(n + 2, n, 0.5, 100);
  AvgPass = 2;
  ui.onYield = [] {
    AvgPass = 1;
    FftLength = 7;
  };
  ui.sleeps.clear();
  Pass(n, kDft);
  EXPECT_EQ(AvgBuffer[1][100], first);
  EXPECT_NEAR(AvgBuffer[2][100], first + 20 * std::log10(0.5), 1e-6);
  EXPECT_EQ(SpectrumLevels.size(), static_cast<size_t>(n + 1));
  EXPECT_TRUE(ui.sleeps.empty());  // the last pass of two
}

// The passes of one measurement whose records change length or rate: a
// pass on another frequency grid than the running average's starts the
// average again, and the passes after it average with it. A 1 V flat-top
// tone on a bin reads -3.01 dBV, a 0.5 V one -9.03 dBV.
TEST_F(SpectrumPassTest, APassOnAnotherGridStartsTheAverageAgain) {
  struct Step {
    int32_t points;  // record length: the transform is the next power of two
    double rateK;
    double amplitude;
    double want;  // dBV at the tone's bin after this pass
  };
  const double f = 100 * 1e6 / 1024;  // bin 100 of 1024 points at 1 MSa/s
  const double one = 20 * std::log10(1 / std::sqrt(2.0)), half = one + 20 * std::log10(0.5);
  const Step steps[] = {
      {1024, 1000, 1, one},                  // starts the average
      {2048, 1000, 1, one},                  // twice the length: bin 200, again from here
      {2048, 1000, 0.5, (one + half) / 2},   // same grid: the mean of the two
      {2048, 2000, 0.5, half},               // twice the rate: bin 100, again from here
  };
  FftScale = kDbv;
  FftWindow = 5;
  AverageCount = 4;
  FourierAuto = 0;
  FourierAlgo = kModule;
  for (int16_t p = 1; p <= 4; ++p) {
    const Step& s = steps[p - 1];
    SampleRateK = s.rateK;
    Record(s.points, [&](int32_t i) { return s.amplitude * std::sin(kTwoPi * f * i / (s.rateK * 1000)); });
    LengthRuleTexts texts;
    ASSERT_TRUE(RunLengthRule(1, texts));
    AvgPass = p;
    ZoomStart = 1;
    ZoomEnd = FftLength / 2;
    ComputeSpectrum(1, 1);
    const auto bin = static_cast<size_t>(std::lround(f / (s.rateK * 1000) * FftLength));
    EXPECT_DOUBLE_EQ(FreqAxis[bin], f) << "pass " << p;
    EXPECT_NEAR(SpectrumLevels[bin], s.want, 0.05) << "pass " << p;
  }
}

TEST_F(SpectrumPassTest, VerticalRangeStepsByTheHighestLevelBinOneExcluded) {
  struct Case {
    int16_t scale;
    double level;  // highest level of the record, in the unit
    double top, bottom;
    double dc = 0;  // volts
  };
  const Case cases[] = {
      {kDbv, -100, -40, -120},  // d = 2.5: step 10
      {kDbv, -20, 0, -120},     // d = 12.5: step 15
      {kDbv, 20, 40, -120},     // d = 17.5: step 20
      {kDbv, 60, 80, -120},     // d = 22.5: step 25
      {kDbv, 100, 120, -120},   // d = 27.5: step 30
      {kDbv, 128, 160, -120},   // d = 31: step round(248 / 7) = 35
      {kDbm, 0, 10, -110},      // d = 13.75: step 15
      {kDbm, 20, 50, -110},     // d = 16.25: step 20
      // An offset puts 57 dBV into bin 1, which never counts in the search.
      {kDbv, 20, 40, -120, 1000},
  };
  const int32_t n = 1024;
  for (const auto& c : cases) {
    FftScale = c.scale;
    const double rms = std::pow(10.0, (c.scale == kDbm ? c.level - 13.0103 : c.level) / 20);
    Record(n + 2, [&](int32_t i) { return c.dc + rms * std::sqrt(2.0) * std::sin(kTwoPi * 200 * i / n); });
    Pass(n, kModule);
    if (c.dc != 0) {
      EXPECT_GT(SpectrumLevels[1], 50);
    }
    EXPECT_EQ(SpectrumTop, c.top) << c.level;
    EXPECT_EQ(SpectrumBottom, c.bottom) << c.level;
  }
  // V RMS: four divisions of the channel's V/div, whatever the levels.
  FftScale = kVrms;
  instrument::Channels[1].Scale = 0.5;
  Pass(n, kModule);
  EXPECT_EQ(SpectrumTop, 2);
  EXPECT_EQ(SpectrumBottom, 0);
}

// Bins without a logarithm (an all-zero record) sit at the bottom of the dB
// scale; a bin above fs / 2 gets no level at all.
TEST_F(SpectrumPassTest, EmptyBinsReadAsTheBottomOfTheScale) {
  Record(1100, [](int32_t) { return 0.0; });
  FftScale = kDbv;
  Pass(1024, kModule);
  EXPECT_EQ(SpectrumLevels[100], -120);
  EXPECT_EQ(SpectrumTop, -40);
  FftScale = kDbm;
  Pass(1024, kModule);
  EXPECT_EQ(SpectrumLevels[512], -110);
  EXPECT_EQ(SpectrumLevels[513], 0);
  EXPECT_EQ(SpectrumTop, -30);

  Sine(1100, 1000, 1, 100);
  FftScale = kDbv;
  Pass(1000, kDft);  // bins 1..500, the last at fs / 2
  EXPECT_EQ(SpectrumLevels[501], 0);
  EXPECT_NE(SpectrumLevels[500], -120);  // a computed bin keeps its own level
  FftScale = kVrms;
  Pass(1000, kDft);
  EXPECT_EQ(SpectrumLevels[501], 0);
}

TEST_F(SpectrumPassTest, FrequencyAxisAndBandwidthLimit) {
  const QLocale saved;
  QLocale::setDefault(QLocale::c());
  const int32_t n = 1024;
  SampleRateK = 200000;  // 200 MSa/s: Nyquist 100 MHz
  Sine(n + 2, n, 1, 30);
  Pass(n, kModule);
  // Bin j lies at j x fs / N: 195.3125 kHz per bin.
  const double bin = 2e8 / n;
  EXPECT_DOUBLE_EQ(FreqAxis[1], bin);
  EXPECT_DOUBLE_EQ(FreqAxis[512], 1e8);  // the Nyquist frequency
  EXPECT_EQ(FreqAxis[513], 0);          // above it: not on the axis
  EXPECT_DOUBLE_EQ(FreqStart, bin);
  EXPECT_DOUBLE_EQ(FreqStop, 1e8);

  struct Case {
    bool on;
    const char* stop;  // MHz
    int32_t zoomEnd;
    double freqStop;
  };
  const Case cases[] = {
      {true, "20", 102, 2e7},          // 20 MHz / 195.3125 kHz = 102.4
      {true, "0.5", 11, 11 * bin},     // fewer than 10 bins: widened
      {true, "150", 512, 1e8},         // at or above the stop: unchanged
      {true, "abc", 512, 1e8},         // no number: no limit
      {true, "", 512, 1e8},
      {false, "20", 512, 1e8},
  };
  for (const auto& c : cases) {
    frmKeysight::ssrBW.SetValue(c.on);
    frmKeysight::txtMHz[2].SetText(c.stop);
    Pass(n, kModule);
    EXPECT_EQ(ZoomEnd, c.zoomEnd) << c.stop << " on " << c.on;
    EXPECT_DOUBLE_EQ(FreqStop, c.freqStop) << c.stop << " on " << c.on;
  }
  // A zoomed range: the grid edges follow it.
  frmKeysight::ssrBW.SetValue(false);
  FftLength = n;
  ZoomStart = 100;
  ZoomEnd = 200;
  ComputeSpectrum(1, 1);
  EXPECT_DOUBLE_EQ(FreqStart, 100 * bin);
  EXPECT_DOUBLE_EQ(FreqStop, 200 * bin);
  // A limit in a narrow range just below fs / 2 widens it, but not past it.
  frmKeysight::ssrBW.SetValue(true);
  frmKeysight::txtMHz[2].SetText("99.5");
  ZoomStart = 505;
  ZoomEnd = 512;
  ComputeSpectrum(1, 1);
  EXPECT_EQ(ZoomEnd, 512);
  EXPECT_DOUBLE_EQ(FreqStop, 1e8);
  frmKeysight::ssrBW.SetValue(false);
  // No sample rate: the limit cannot be placed on a bin and nothing divides by 0.
  SampleRateK = 0;
  frmKeysight::ssrBW.SetValue(true);
  frmKeysight::txtMHz[2].SetText("20");
  Pass(n, kModule);
  EXPECT_EQ(FreqStop, 0);
  EXPECT_EQ(ZoomEnd, 512);
  QLocale::setDefault(saved);
}

TEST_F(SpectrumPassTest, NoDataGivesItsMessageAndLeavesNoSpectrum) {
  for (int32_t n : {0, -1}) {
    ui.boxes.clear();
    ui.pointers.clear();
    RecordScreen();
    SpectrumReady = true;
    frmKeysight::pgbFFT.SetValue(7);
    FftLength = n;
    ComputeSpectrum(2, 1);
    ASSERT_EQ(ui.boxes.size(), 1u) << n;
    EXPECT_EQ(ui.boxes[0].text, "No data");
    EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(ui.boxes[0].title, "Veltrane");
    EXPECT_FALSE(SpectrumReady);
    EXPECT_FALSE(FftBusy);
    EXPECT_EQ(frmKeysight::pgbFFT.Value(), 0);
    EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
    EXPECT_EQ(instrument::FftChannel, 2);
    EXPECT_TRUE(frmKeysight::picScreen.Calls().empty()) << n;  // nothing drawn
  }
}

// A pass draws, yields, and refuses a second entry from that yield.
TEST_F(SpectrumPassTest, APassDrawsOnceAndRefusesReentryFromItsYield) {
  Sine(1100, 1024, 1, 20);
  int inner = 0;
  ui.onYield = [&] {
    if (inner++ == 0) ComputeSpectrum(1, 1);
  };
  ui.pointers.clear();
  frmKeysight::picTemp.SetRecording(true);
  frmKeysight::picTemp.ClearCalls();
  Pass(1024, kModule);
  // One full spectrum draw: the frame it keeps is put into the cache once.
  const auto& kept = frmKeysight::picTemp.Calls();
  EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                          [](const platform::PictureCall& c) { return c.kind == platform::PictureCall::Kind::SetPicture; }),
            1);
  EXPECT_EQ(ui.yields, 1);
  EXPECT_EQ(ui.pointers.front(), platform::Pointer::ArrowHourglass);
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
  EXPECT_FALSE(FftBusy);
}

// The DFT's per-bin progress moves the bar; the pass leaves it at 0.
TEST_F(SpectrumPassTest, TheDftMovesTheProgressBarAndThePassResetsIt) {
  std::vector<int32_t> values;
  frmKeysight::pgbFFT.SetView([&](int32_t, int32_t, int32_t v) { values.push_back(v); });
  Sine(1100, 1000, 1, 20);
  Pass(1000, kDft);
  EXPECT_EQ(*std::max_element(values.begin(), values.end()), 32766);
  EXPECT_EQ(values.back(), 0);
  frmKeysight::pgbFFT.SetView(nullptr);
}

// A failing engine leaves an empty spectrum, drawn, never an earlier pass's
// outputs: no FFT object, a length the object refuses, no such engine.
TEST_F(SpectrumPassTest, AFailingEngineGivesAnEmptySpectrumAndThePassGoesOn) {
  Sine(1100, 1024, 1, 20);
  FftScale = kVrms;
  Pass(1024, kModule);  // leaves real outputs in the module arrays
  ASSERT_GT(SpectrumLevels[20], 0.5);
  struct Case {
    int16_t engine;
    int32_t n;
    bool object;
  };
  const Case cases[] = {{kObject, 1024, false}, {kObject, 1000, true}, {0, 1024, true}, {7, 1024, true}};
  for (const auto& c : cases) {
    if (!c.object) mainwin::FourierEngine.reset();
    if (c.object && !mainwin::FourierEngine) mainwin::Form_Initialize();
    frmKeysight::picScreen.SetRecording(true);
    frmKeysight::picScreen.ClearCalls();
    Pass(c.n, c.engine);
    EXPECT_EQ(*std::max_element(SpectrumLevels.begin(), SpectrumLevels.end()), 0) << c.engine << " " << c.n;
    EXPECT_FALSE(frmKeysight::picScreen.Calls().empty()) << "the empty spectrum is drawn";
    EXPECT_TRUE(SpectrumReady);
    EXPECT_FALSE(FftBusy);
  }
}

TEST_F(SpectrumPassTest, AMinimizedWindowComputesNothing) {
  frmKeysight::Window window;
  window.showMinimized();
  ASSERT_TRUE(window.isMinimized());
  Sine(1100, 1024, 1, 20);
  SpectrumReady = true;
  RecordScreen();
  Pass(1024, kModule);
  EXPECT_TRUE(SpectrumLevels.empty());
  EXPECT_TRUE(frmKeysight::picScreen.Calls().empty());
  EXPECT_TRUE(SpectrumReady);
  EXPECT_TRUE(ui.pointers.empty());
}

TEST(Log10, IsTheNaturalLogarithmOverThatOfTen) {
  EXPECT_NEAR(Log10(1000), 3, 1e-15);
  EXPECT_NEAR(Log10(0.01), -2, 1e-15);
  EXPECT_FALSE(std::isfinite(Log10(0)));
  EXPECT_TRUE(std::isnan(Log10(-1)));
}

}  // namespace

namespace {

// Readings of a 1 V sine (0.7071 V RMS, -3.01 dBV, +10.00 dBm into 50 ohm)
// through the length rule a downloaded record takes, for every window and
// engine: the FFT engines at 1,024 and 524,288 samples (each padded with one
// zero to N = the same power of two), the DFT at record sizes it is chosen
// for (N = the last index). On a bin, the highest bin is the tone's, at its
// frequency, at -3.01 dBV within 0.05 dB. Half-way between two bins the
// highest bin is one of the two neighbours; the frequency is the centroid of
// the power around them; the level, for every window, is the one the power
// of all bins gives over the window's noise bandwidth (N sum w^2 / (sum
// w)^2, from the window written out here), and flat-top's highest bin reads
// it directly within 0.1 dB.
class SpectrumReadingTest : public SpectrumPassTest {
 protected:
  static constexpr double kFs = 1e6;
  static double Db(double vrms) { return 20 * std::log10(vrms); }
};

TEST_F(SpectrumReadingTest, EveryWindowAndEngineReadsTheTonesLevelAtItsFrequency) {
  const double rms = 1 / std::sqrt(2.0);
  const double wantDbv = Db(rms);  // -3.0103
  struct Size {
    int16_t engine;
    int32_t points;  // samples in the record
  };
  const Size sizes[] = {{kObject, 1024}, {kModule, 1024}, {kObject, 524288},
                        {kModule, 524288}, {kDft, 1001},  {kDft, 4001}};
  FourierAuto = 0;
  FftScale = kDbv;
  SampleRateK = kFs / 1000;
  for (const Size& size : sizes) {
    FourierAlgo = size.engine;
    for (int16_t window = 0; window <= 6; ++window) {
      for (bool between : {false, true}) {
        // The transform length the record gets, and a tone on (or half-way
        // past) the bin a tenth of the way up the band.
        const int32_t n = size.engine == kDft ? size.points - 1 : size.points;
        const double binWidth = kFs / n;
        const double bin = std::floor(n / 10.0) + (between ? 0.5 : 0);
        const double f = bin * binWidth;
        Record(size.points, [&](int32_t i) { return std::sin(kTwoPi * f * i / kFs); });
        LengthRuleTexts texts;
        ASSERT_TRUE(RunLengthRule(1, texts));
        ASSERT_EQ(FftLength, n);
        ASSERT_EQ(FourierAlgoUsed, size.engine);
        FftWindow = window;
        AvgPass = 1;
        ZoomStart = 1;
        ZoomEnd = n / 2;
        ComputeSpectrum(1, 1);
        const std::string what = "engine " + std::to_string(size.engine) + " N " + std::to_string(n) + " window " +
                                 std::to_string(window) + (between ? " half-way" : " on a bin");

        // The highest bin below the Nyquist frequency.
        size_t peak = 1;
        for (size_t j = 2; j <= static_cast<size_t>(n / 2); ++j)
          if (SpectrumLevels[j] > SpectrumLevels[peak]) peak = j;
        auto vrms = [&](size_t j) { return std::pow(10.0, SpectrumLevels[j] / 20); };
        if (!between) {
          EXPECT_NEAR(FreqAxis[peak], f, 0.1 * binWidth) << what;
          EXPECT_NEAR(SpectrumLevels[peak], wantDbv, 0.05) << what;
          continue;
        }
        const size_t below = static_cast<size_t>(std::floor(bin));
        EXPECT_TRUE(peak == below || peak == below + 1) << what << " peak " << peak;
        double power = 0, moment = 0;
        for (size_t j = below - 3; j <= below + 4; ++j) {
          const double p = vrms(j) * vrms(j);
          power += p;
          moment += p * FreqAxis[j];
        }
        EXPECT_NEAR(moment / power, f, 0.1 * binWidth) << what;

        double all = 0;
        for (size_t j = 1; j <= static_cast<size_t>(n / 2); ++j) all += vrms(j) * vrms(j);
        double sum = 0, squares = 0;  // the window over the recorded samples 1..points-1
        for (int32_t i = 1; i < size.points; ++i) {
          const double w = Window(window, i, size.points - 2);
          sum += w;
          squares += w * w;
        }
        const double bandwidth = n * squares / (sum * sum);
        EXPECT_NEAR(10 * std::log10(all / bandwidth), wantDbv, 0.05) << what;
        if (window == 5) {
          EXPECT_NEAR(SpectrumLevels[peak], wantDbv, 0.1) << what;
        }
      }
    }
  }
}

// One scaling for the three units: the flat-top reading of the tone on a bin
// is 0.7071 V RMS and +10.00 dBm into 50 ohm as well.
TEST_F(SpectrumReadingTest, TheSameScalingServesVoltsAndDbm) {
  const int32_t n = 1024;
  FftWindow = 5;
  for (int16_t engine : {kObject, kModule, kDft}) {
    Record(n + 1, [&](int32_t i) { return std::sin(kTwoPi * 100 * i / n); });
    FftScale = kVrms;
    Pass(n, engine);
    EXPECT_NEAR(SpectrumLevels[100], 1 / std::sqrt(2.0), 0.0041) << engine;  // 0.05 dB
    FftScale = kDbm;
    Pass(n, engine);
    EXPECT_NEAR(SpectrumLevels[100], 10.0, 0.05) << engine;
  }
}

}  // namespace
