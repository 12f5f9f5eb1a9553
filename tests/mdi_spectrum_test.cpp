// The split display's spectrum of the shown time window: its length rule,
// which samples reach the module FFT, the state it restores, its refusals
// and its pause.
#include "acquisition/mdi_spectrum.h"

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
#include "display/layout.h"
#include "display/screen.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "support/reset.h"
#include "support/spectrum_draws.h"

using namespace acquisition;
using Calls = std::vector<std::string>;

namespace {

class MdiSpectrumTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    TwoPi = 2 * 3.14159265358979;
    FourierAuto = 1;  // the split display ignores the engine setting
    FourierAlgo = 3;
    AverageCount = 1;
    FftWindow = 6;
    FftScale = 0;
    instrument::NumChannels = 4;
    instrument::MdiSpectrumOn = true;
    instrument::ActiveChannel = 1;
    instrument::Channels[1].Displayed = true;
    instrument::Channels[1].Scale = 1;
    frmKeysight::picScreen.Resize(1200, 780);
    display::DrawScreen(true, true);  // the split layout's upper half
    ZoomMode = 2;
  }
  void TearDown() override {
    ZoomStart = ZoomEnd = 0;
    ZoomMode = 0;
    StateTest::TearDown();
  }
  static void Record(int32_t points) {
    ResizeSampleStore(points - 1);
    NumPoints[1] = points;
    SampleRateK = 1000;
    for (int32_t i = 0; i < points; ++i) Volts[1][static_cast<size_t>(i)] = std::sin(0.3 * i) + 0.001 * i;
  }
};

TEST_F(MdiSpectrumTest, TheWindowsLengthRuleAndTheSamplesItTransforms) {
  struct Case {
    int32_t points, first, last;
    int32_t n;         // transform length
    bool padded;       // read past the record's end as zeros
    double perHertz;   // resolution = SampleRateK / perHertz x 1000
  };
  const Case cases[] = {
      {1000, 0, 999, 1024, true, 999},     // the whole record
      {10000, 2000, 2999, 512, false, 512},  // 1024 does not pass 9999
      {1000, 100, 999, 1024, true, 999},   // 1024 passes 999
  };
  for (const auto& c : cases) {
    Record(c.points);
    FftZeroPadded = true;  // left over from an earlier read-out
    RecordScreen();
    frmKeysight::lblAVGCount.SetCaption("4");
    ZoomStart = c.first;
    ZoomEnd = c.last;
    MDISpectrum(c.first, c.last, true);

    const std::string why = std::to_string(c.points) + " " + std::to_string(c.first);
    EXPECT_EQ(SpectrumDraws(), 1) << why;
    EXPECT_EQ(SpectrumLevels.size(), static_cast<size_t>(c.n + 1)) << why;
    EXPECT_EQ(FftZeroPadded, c.padded) << why;
    EXPECT_EQ(FftPaddedLength, 1024) << why;
    EXPECT_DOUBLE_EQ(FftResolution, 1000 / c.perHertz * 1000) << why;
    EXPECT_EQ(FourierAlgoUsed, 2) << why;
    EXPECT_EQ(AvgPass, 1);
    EXPECT_EQ(frmKeysight::lblAVGCount.Caption(), "1");
    EXPECT_EQ(ui.yields, 1) << why;  // no DFT ran: only the pass's own yield
    ui.yields = 0;

    // Element i of the module FFT is sample first + i under window point i;
    // samples past the record's end read as 0.
    for (int32_t i : {1, 7, c.n / 2, c.n - 1}) {
      const int64_t sample = int64_t{c.first} + i;
      const double v = sample < c.points ? Volts[1][static_cast<size_t>(sample)] : 0.0;
      EXPECT_DOUBLE_EQ(FftRealIn[static_cast<size_t>(i)], v * WindowCoefficients[static_cast<size_t>(i)])
          << why << " element " << i;
    }
    EXPECT_EQ(FftRealIn[0], 0);
    if (c.padded) {
      // The window covers the real samples only; the zero tail reaches 1024.
      EXPECT_EQ(WindowCoefficients[1000], 0) << why;
      ASSERT_GE(Volts[1].size(), 1025u);
      for (size_t i = 1000; i <= 1024; ++i) EXPECT_EQ(Volts[1][i], 0) << why;
    } else {
      // A window of its own length, not of the record's.
      EXPECT_NEAR(WindowCoefficients[255], 1, 1e-4) << why;
      EXPECT_NEAR(WindowCoefficients[511], 0, 1e-12) << why;
    }

    // The time view's state again.
    EXPECT_TRUE(instrument::ScopeView);
    EXPECT_EQ(ZoomStart, c.first);
    EXPECT_EQ(ZoomEnd, c.last);
    EXPECT_EQ(FftLength, c.points - 1);
    EXPECT_EQ(ZoomMode, 0);
    EXPECT_EQ(display::GridTop, display::ScopeTop);
    EXPECT_EQ(display::GridBottom, display::ScopeBottom);
    EXPECT_FALSE(MdiBusy);
  }
}

// The zero tail grows every channel's array only as far as needed: samples
// of a channel that already reaches further are never cut.
TEST_F(MdiSpectrumTest, TheZeroTailNeverCutsAnotherChannel) {
  Record(1000);
  Volts[2].assign(5000, 7.0);
  MDISpectrum(0, 999, true);
  EXPECT_EQ(Volts[2].size(), 5000u);
  EXPECT_EQ(Volts[2][4999], 7.0);
  EXPECT_EQ(Volts[3].size(), 1025u);
}

TEST_F(MdiSpectrumTest, RefusalsDrawNothing) {
  Record(1000);
  struct Case {
    const char* why;
    bool on;
    int16_t active;
    bool displayed;
    int32_t first, last;
  };
  const Case cases[] = {
      {"split display off", false, 1, true, 0, 999},
      {"active channel hidden", true, 1, false, 0, 999},
      {"no active channel", true, 0, true, 0, 999},
      {"a window of one sample", true, 1, true, 500, 500},
      {"a reversed window", true, 1, true, 600, 500},
  };
  for (const auto& c : cases) {
    instrument::MdiSpectrumOn = c.on;
    instrument::ActiveChannel = c.active;
    instrument::Channels[1].Displayed = c.displayed;
    instrument::ScopeView = false;
    MDISpectrum(c.first, c.last, true);
    EXPECT_TRUE(SpectrumLevels.empty()) << c.why;
    EXPECT_FALSE(instrument::ScopeView) << c.why;
    EXPECT_FALSE(MdiBusy) << c.why;
  }
  // An empty window keeps its length as the transform length.
  EXPECT_EQ(FftLength, -100);
}

TEST_F(MdiSpectrumTest, WaitsAfterDrawingOnlyWhileAveragingIsSet) {
  Record(1000);
  AverageCount = 4;
  MDISpectrum(0, 999, true);
  EXPECT_EQ(ui.sleeps, std::vector<int>{1000});
  ui.sleeps.clear();
  AverageCount = 1;
  MDISpectrum(0, 999, true);
  EXPECT_TRUE(ui.sleeps.empty());
}

// A redraw from the pass's yield comes back here and is refused.
TEST_F(MdiSpectrumTest, ARedrawFromItsYieldIsRefused) {
  Record(1000);
  int inner = 0;
  ui.onYield = [&] {
    ++inner;
    display::RefreshScreen();
  };
  RecordScreen();
  MDISpectrum(0, 999, true);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(SpectrumDraws(), 1);
}

// Every full time-view redraw of the split display ends with the spectrum
// of its window.
TEST_F(MdiSpectrumTest, TheSplitDisplaysRedrawComputesTheLowerHalf) {
  Record(1000);
  instrument::Channels[1].DataValid = true;
  instrument::TriggerChannel = 1;
  instrument::TriggerSource = "CHAN1";
  ZoomStart = 0;
  ZoomEnd = 999;
  RecordScreen();
  display::RefreshScreen();
  EXPECT_EQ(SpectrumDraws(), 1);
  EXPECT_EQ(SpectrumLevels.size(), 1025u);
  EXPECT_TRUE(SpectrumReady);
  EXPECT_TRUE(instrument::ScopeView);
  EXPECT_EQ(ZoomEnd, 999);
  EXPECT_EQ(FftLength, 999);
}

}  // namespace

namespace {

// A record holding a NaN gives the split display no spectrum: the lower half
// stays empty, the status line names the channel, and the time view's state
// comes back as after any split-display spectrum.
TEST_F(MdiSpectrumTest, ARecordWithANanDrawsNoSpectrum) {
  Record(1000);
  Volts[1][500] = std::nan("");
  RecordScreen();
  MDISpectrum(0, 999, true);
  EXPECT_EQ(SpectrumDraws(), 0);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(),
            "Record of Channel 1 holds values that are not finite numbers: no spectrum");
  EXPECT_TRUE(SpectrumLevels.empty());
  EXPECT_FALSE(SpectrumReady);
  EXPECT_EQ(ZoomStart, 0);
  EXPECT_EQ(ZoomEnd, 999);
  EXPECT_TRUE(instrument::ScopeView);
}

}  // namespace
