// The marker tools: placing a marker at cursor L, the peak search in the
// spectrum and the time view, and clearing, with their guards.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "display/cursors.h"
#include "display/trace.h"
#include "instrument/link.h"
#include "main_window/frmKeysight.h"
#include "support/spectrum_fixture.h"

namespace {

using Kind = platform::PictureCall::Kind;
using namespace display;
using acquisition::SpectrumLevels;

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kMath = 0xFFC0FF;
constexpr uint32_t kYellow = 0x00FFFF;  // channel 1

class MarkerTest : public SpectrumTest {
 protected:
  // A 130-point spectrum shown from bin 1 to 65, its Nyquist bin (1 kHz
  // apart) at -80 dBV, with the levels of `peaks` set; cursor L over bin
  // `cursorBin`, half way down the graticule.
  void Spectrum(const std::vector<std::pair<int, double>>& peaks, double cursorBin) {
    FillSpectrum(130, 1000, [](int) { return -80.0; }, 0, -80);
    for (const auto& [bin, level] : peaks) SpectrumLevels[static_cast<size_t>(bin)] = level;
    CursorAt(GridLeft + (GridRight - GridLeft) * (cursorBin - 1) / 64, (GridTop + GridBottom) / 2);
  }
  static void CursorAt(double x, double y) {
    Cursors[1].X = x;
    Cursors[1].Y = y;
  }
  // The time view of channel 1: n samples of v(i) over ten divisions at
  // 0.5 V/div, drawn once so that the trace's heights are known.
  void Trace(int32_t n, const std::function<double(int)>& v) {
    FillChannels(n, 1);
    for (int i = 0; i < n; ++i) acquisition::Volts[1][i] = v(i);
    Cursors[1].Source = 1;
    RefreshScreen();
  }
  // Cursor L over sample i of channel 1, at the time of that sample.
  static void CursorOnSample(int i) {
    const auto& ch = instrument::Channels[1];
    Cursors[1].X = GridLeft + (GridRight - GridLeft) * (i - ch.FirstIndex) / (ch.LastIndex - ch.FirstIndex);
    Cursors[1].Y = (GridTop + GridBottom) / 2;
    Cursors[1].XValue = acquisition::Times[1][static_cast<size_t>(i)];
  }
  static int ActiveCount() {
    int n = 0;
    for (const auto& m : Markers) n += m.Active;
    return n;
  }
};

// ---- Spectrum view: peak search -------------------------------------------

TEST_F(MarkerTest, SpectrumSearchFindsTheHighestBinRightOfTheCursor) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, double>> peaks;
    double cursorBin;
    int found;
  };
  const Case cases[] = {
      {"the highest of the bins to the right", {{10, -20}, {30, -10}, {50, -30}}, 5, 30},
      {"bins left of the cursor do not count", {{10, -5}, {30, -20}}, 15, 30},
      {"equal levels: the lower frequency", {{20, -10}, {40, -10}}, 5, 20},
      {"the last shown bin is not searched", {{65, 0}, {25, -30}}, 5, 25},
      {"the bin under the cursor is not right of it", {{15, -5}, {30, -20}}, 15, 30},
      {"cursor left of the shown range: every bin but the last", {{1, -50}, {64, -40}}, -10, 64},
      {"first shown bin", {{1, -10}, {30, -40}}, -10, 1},
  };
  for (const auto& c : cases) {
    Markers.fill(MarkerState{});
    Spectrum(c.peaks, c.cursorBin);
    AutoPeak();
    ASSERT_TRUE(Markers[0].Active) << c.what;
    EXPECT_EQ(PeakIndex, c.found) << c.what;
    const auto& m = Markers[0];
    EXPECT_DOUBLE_EQ(m.Frequency, c.found * 1000.0) << c.what;
    EXPECT_DOUBLE_EQ(m.Value, SpectrumLevels[static_cast<size_t>(c.found)]) << c.what;
    EXPECT_FLOAT_EQ(m.X, static_cast<float>(XOfBin(c.found))) << c.what;
    EXPECT_FLOAT_EQ(m.Y, static_cast<float>(YOf(m.Value))) << c.what;
    EXPECT_EQ(ActiveCount(), 1) << c.what;
  }
}

TEST_F(MarkerTest, SpectrumSearchInAZoomedRangeAndAboveTheTop) {
  Spectrum({{10, 0}, {35, 12}, {45, 20}}, 0);
  // Bins 20..40 shown: bin 10 and bin 45 lie outside.
  acquisition::ZoomStart = 20;
  acquisition::ZoomEnd = 40;
  acquisition::FreqStart = 20000;
  acquisition::FreqStop = 40000;
  CursorAt(GridLeft, GridTop);
  AutoPeak();
  ASSERT_TRUE(Markers[0].Active);
  EXPECT_EQ(PeakIndex, 35);
  EXPECT_FLOAT_EQ(Markers[0].X, static_cast<float>(GridLeft + (GridRight - GridLeft) * 15 / 20));
  // A level above the top keeps its height above the graticule.
  EXPECT_FLOAT_EQ(Markers[0].Y, static_cast<float>(YOf(12)));
  EXPECT_LT(Markers[0].Y, GridTop);
}

TEST_F(MarkerTest, SpectrumSearchFillsTheNextFreeMarkerAndRedraws) {
  Spectrum({{30, -10}}, 5);
  Markers[0].Active = Markers[1].Active = Markers[3].Active = true;
  Record();
  AutoPeak();
  EXPECT_TRUE(Markers[2].Active);
  EXPECT_EQ(Markers[2].Frequency, 30000);
  // The spectrum view is drawn again, the new marker on it.
  EXPECT_FALSE(CallsOf(Kind::Line, kMath).empty());
  EXPECT_FALSE(PrintsOf("[3]").empty());
  EXPECT_EQ(frmKeysight::picTemp.Image(), Screen().Image());
}

TEST_F(MarkerTest, SpectrumSearchWithFourMarkersChangesAndDrawsNothing) {
  Spectrum({{30, -10}}, 5);
  for (auto& m : Markers) {
    m.Active = true;
    m.Value = -33;
  }
  PeakIndex = 0;
  Record();
  AutoPeak();
  EXPECT_TRUE(Screen().Calls().empty());
  for (const auto& m : Markers) EXPECT_EQ(m.Value, -33);
  EXPECT_EQ(PeakIndex, 30);  // the search itself ran
  // A marker tool still moves its marker.
  CursorAt(XOfBin(40), YOf(-50));
  PlaceMarker(2);
  EXPECT_FLOAT_EQ(Markers[2].X, static_cast<float>(XOfBin(40)));
  EXPECT_NEAR(Markers[2].Value, -50, 1e-9);
}

TEST_F(MarkerTest, SpectrumSearchThatFindsNothingPlacesNoMarker) {
  struct Case {
    const char* what;
    std::function<void()> set;
  };
  const Case cases[] = {
      {"cursor at the right edge", [] { CursorAt(GridRight, GridTop); }},
      {"cursor right of the graticule", [] { CursorAt(GridRight + 2000, GridTop); }},
      {"every level at the seed", [] { SpectrumLevels.assign(SpectrumLevels.size(), -5000); }},
      {"no levels yet", [] { SpectrumLevels.clear(); acquisition::FreqAxis.clear(); }},
      {"one bin shown", [] { acquisition::ZoomEnd = acquisition::ZoomStart; }},
      {"flat vertical range", [] { acquisition::SpectrumBottom = acquisition::SpectrumTop; }},
      {"no graticule", [] { GridRight = GridLeft; }},
  };
  for (const auto& c : cases) {
    Markers.fill(MarkerState{});
    Spectrum({{30, -10}}, 5);
    c.set();
    PeakIndex = 7;  // from an earlier search
    Record();
    AutoPeak();
    EXPECT_EQ(ActiveCount(), 0) << c.what;
    EXPECT_TRUE(Screen().Calls().empty()) << c.what;
    if (std::string(c.what) != "flat vertical range") {
      EXPECT_EQ(PeakIndex, 7) << c.what;
    }
  }
}

TEST_F(MarkerTest, SpectrumSearchStaysInsideShortArrays) {
  // Shown range past the computed bins: only existing bins are searched.
  Spectrum({{100, -10}, {128, -5}}, 5);
  acquisition::ZoomEnd = 5000;
  acquisition::FreqStop = 5000 * 1000.0;
  CursorAt(GridLeft, GridTop);
  AutoPeak();
  ASSERT_TRUE(Markers[0].Active);
  EXPECT_EQ(PeakIndex, 128);
  // Frequencies shorter than the levels.
  Markers.fill(MarkerState{});
  acquisition::FreqAxis.resize(50);
  AutoPeak();
  EXPECT_LT(PeakIndex, 50);
}

// ---- Time view: peak search -----------------------------------------------

TEST_F(MarkerTest, TraceSearchFollowsMaximaOrMinimaFromTheCursor) {
  constexpr double kTwoPi = 6.283185307179586;
  struct Case {
    const char* what;
    std::function<double(int)> v;
    int cursor;
    int found;
    double value;
  };
  auto sine = [](int i) { return std::sin(kTwoPi * i / 200); };
  auto plateau = [](int peakAt, int higherAt) {
    return [=](int i) { return i == peakAt ? 1.0 : i == higherAt ? 1.9 : 0.5; };
  };
  const Case cases[] = {
      {"positive: the next crest", sine, 10, 50, 1},
      {"negative: the next trough, with its sign", sine, 110, 150, -1},
      {"positive after the trough: the crest after it", sine, 210, 250, 1},
      // 1000 samples: the search gives up after 50 samples (50 > 49.95).
      {"a higher point 50 samples on ends the wait", plateau(100, 150), 90, 150, 1.9},
      {"a higher point 51 samples on is not reached", plateau(100, 151), 90, 100, 1},
  };
  for (const auto& c : cases) {
    Markers.fill(MarkerState{});
    Trace(1000, c.v);
    CursorOnSample(c.cursor);
    const int32_t y = acquisition::PlotY[1][static_cast<size_t>(c.found)];
    const double sx = TraceStartX, ex = TraceEndX;
    AutoPeak();
    ASSERT_TRUE(Markers[0].Active) << c.what;
    const auto& m = Markers[0];
    EXPECT_EQ(PeakIndex, c.found) << c.what;
    EXPECT_EQ(m.SampleIndex, c.found) << c.what;
    EXPECT_NEAR(m.Value, c.value, 1e-12) << c.what;
    EXPECT_DOUBLE_EQ(m.Time, acquisition::Times[1][static_cast<size_t>(c.found)]) << c.what;
    EXPECT_FLOAT_EQ(m.Y, static_cast<float>(y)) << c.what;
    EXPECT_FLOAT_EQ(m.X, static_cast<float>(sx + (c.found - 0.0) / 999 * (ex - sx))) << c.what;
  }
}

TEST_F(MarkerTest, TraceSearchRedrawsTheTimeView) {
  Trace(1000, [](int i) { return std::sin(6.283185307179586 * i / 200); });
  CursorOnSample(10);
  DrawScreen(true, true);
  Record();
  AutoPeak();
  ASSERT_TRUE(Markers[0].Active);
  EXPECT_EQ(CallsOf(Kind::Clear).size(), 2u);  // its own background, then the full redraw
  EXPECT_FALSE(CallsOf(Kind::Line, kYellow).empty());
}

TEST_F(MarkerTest, TraceSearchFromACursorOffTheTraceReadsOnlyTheRecord) {
  // Rising above 0 V at the record's start and again at its middle (t = 0).
  auto sine = [](int i) { return std::sin(6.283185307179586 * i / 250 + 0.3); };
  struct Case {
    const char* what;
    double x;      // cursor L's x
    double t0;     // cursor L's time
    bool placed;
  };
  Trace(1000, sine);
  const double tEnd = acquisition::Times[1][999];
  const Case cases[] = {
      // Never placed: x 0, time 0 (the record's middle): from its start, after t0.
      {"never placed", 0, 0, true},
      {"far left of the graticule", GridLeft - 5000, acquisition::Times[1][0], true},
      {"right of the graticule, time past the record", GridRight + 5000, tEnd + 1, false},
      {"right of the graticule, time inside", GridRight + 5000, acquisition::Times[1][300], true},
  };
  for (const auto& c : cases) {
    Markers.fill(MarkerState{});
    Trace(1000, sine);
    Cursors[1].X = c.x;
    Cursors[1].Y = GridTop;
    Cursors[1].XValue = c.t0;
    AutoPeak();
    EXPECT_EQ(Markers[0].Active, c.placed) << c.what;
    if (c.placed) {
      EXPECT_GT(Markers[0].Time, c.t0) << c.what;
    }
  }
}

TEST_F(MarkerTest, TraceSearchWithAShownRangePastTheRecord) {
  // A stale window longer than the record that was loaded since.
  Trace(1000, [](int i) { return i == 930 ? 1.5 : 0.2; });
  instrument::Channels[1].LastIndex = 4999;
  CursorOnSample(0);
  Cursors[1].X = GridLeft + (GridRight - GridLeft) * 900 / 4999;
  Cursors[1].XValue = acquisition::Times[1][899];
  const double sx = TraceStartX, ex = TraceEndX;  // the redraw moves them
  AutoPeak();
  ASSERT_TRUE(Markers[0].Active);
  EXPECT_EQ(PeakIndex, 930);
  EXPECT_FLOAT_EQ(Markers[0].X, static_cast<float>(sx + 930.0 / 4999 * (ex - sx)));
}

TEST_F(MarkerTest, TraceSearchOfAOneSampleWindowAndOfAFlatTrace) {
  Trace(1000, [](int i) { return i == 500 ? 1.0 : 0.0; });
  // A window of the single sample 500, cursor before it in time.
  instrument::Channels[1].FirstIndex = instrument::Channels[1].LastIndex = 500;
  Cursors[1].X = GridLeft;
  Cursors[1].XValue = acquisition::Times[1][499];
  const double sx = TraceStartX;
  AutoPeak();
  ASSERT_TRUE(Markers[0].Active);
  EXPECT_EQ(PeakIndex, 500);
  EXPECT_FLOAT_EQ(Markers[0].X, static_cast<float>(sx));

  // All 0 V after the cursor: nothing beyond 0 V, no marker, the index kept.
  Markers.fill(MarkerState{});
  Trace(1000, [](int) { return 0.0; });
  CursorOnSample(100);
  PeakIndex = 3;
  AutoPeak();
  EXPECT_EQ(ActiveCount(), 0);
  EXPECT_EQ(PeakIndex, 3);
}

TEST_F(MarkerTest, TraceSearchWithFourMarkersChangesNothing) {
  Trace(1000, [](int i) { return std::sin(6.283185307179586 * i / 200); });
  CursorOnSample(10);
  for (auto& m : Markers) {
    m.Active = true;
    m.SampleIndex = 1;
  }
  Record();
  AutoPeak();
  EXPECT_TRUE(Screen().Calls().empty());
  for (const auto& m : Markers) EXPECT_EQ(m.SampleIndex, 1);
}

// ---- Guards shared by the tools -------------------------------------------

TEST_F(MarkerTest, ToolsNeedValidDataWithoutALinkAndSamples) {
  struct Case {
    const char* what;
    bool timeView;
    bool connected;
    bool valid;     // DataValid of the channel the guard looks at
    bool samples;   // NumPoints of the view's channel above 0
    bool placed;
  };
  const Case cases[] = {
      {"spectrum, offline, valid", false, false, true, true, true},
      {"spectrum, offline, not valid", false, false, false, true, false},
      {"spectrum, connected, not valid", false, true, false, true, true},
      {"spectrum, no samples", false, true, true, false, false},
      {"time, offline, valid", true, false, true, true, true},
      {"time, offline, not valid", true, false, false, true, false},
      {"time, connected, not valid", true, true, false, true, true},
      {"time, no samples", true, true, true, false, false},
  };
  for (const auto& c : cases) {
    for (bool peak : {false, true}) {
      Markers.fill(MarkerState{});
      if (c.timeView) {
        Trace(1000, [](int i) { return std::sin(6.283185307179586 * i / 200); });
        CursorOnSample(10);
      } else {
        Spectrum({{30, -10}}, 5);
      }
      instrument::Connected = c.connected;
      instrument::Channels[1].DataValid = c.valid;
      if (!c.samples) acquisition::NumPoints[1] = 0;
      frmKeysight::lblScreen.SetCaption("old");
      if (peak)
        AutoPeak();
      else
        PlaceMarker(0);
      EXPECT_EQ(Markers[0].Active, c.placed) << c.what << (peak ? " (search)" : " (marker 1)");
      // The marker tool clears the status line first; the search leaves it.
      if (!c.placed) {
        EXPECT_EQ(frmKeysight::lblScreen.Caption(), peak ? "old" : "") << c.what;
      }
      instrument::Connected = false;
    }
  }
}

TEST_F(MarkerTest, TimeViewGuardsLookAtTheirOwnChannels) {
  // The marker tool checks the active channel's data, the search cursor L's
  // source; both need samples of cursor L's source.
  Trace(1000, [](int i) { return std::sin(6.283185307179586 * i / 200); });
  CursorOnSample(10);
  instrument::ActiveChannel = 2;  // its data not valid
  PlaceMarker(0);
  EXPECT_FALSE(Markers[0].Active);
  AutoPeak();
  EXPECT_TRUE(Markers[0].Active);
  instrument::Channels[2].DataValid = true;
  PlaceMarker(1);
  EXPECT_TRUE(Markers[1].Active);
}

// ---- Placing a marker at cursor L -------------------------------------------

TEST_F(MarkerTest, MarkerGoesToCursorLOnlyWhileItLiesOnThePlot) {
  struct Case {
    const char* what;
    double dx, dy;  // from the graticule's top-left corner; the far edges as 1e9
    bool placed;
  };
  const Case cases[] = {
      {"inside", 1000, 1000, true},
      {"on the left and top edges", 0, 0, true},
      {"on the right and bottom edges", 1e9, 1e9, true},
      {"left of the trace", -1, 1000, false},
      {"right of the trace", 1e9 + 1, 1000, false},
      {"above the graticule", 1000, -1, false},
      {"below the graticule", 1000, 1e9 + 1, false},
  };
  for (const auto& c : cases) {
    Markers.fill(MarkerState{});
    Spectrum({{30, -10}}, 5);
    auto along = [](double d, double lo, double hi) { return d >= 1e9 ? hi + (d - 1e9) : lo + d; };
    CursorAt(along(c.dx, TraceStartX, TraceEndX), along(c.dy, GridTop, GridBottom));
    Cursors[1].Active = false;  // its last position counts, shown or not
    frmKeysight::lblScreen.SetCaption("old");
    Record();
    PlaceMarker(1);
    EXPECT_EQ(Markers[1].Active, c.placed) << c.what;
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "") << c.what;
    EXPECT_EQ(Screen().Calls().empty(), !c.placed) << c.what;
  }
  // Never placed: at the surface's corner.
  Markers.fill(MarkerState{});
  CursorAt(0, 0);
  PlaceMarker(0);
  EXPECT_EQ(ActiveCount(), 0);
}

TEST_F(MarkerTest, SpectrumMarkerTakesTheLevelAtTheCursorsHeight) {
  Spectrum({{30, -10}}, 30);  // the trace's level at the cursor is -10 dBV
  CursorAt(XOfBin(30), YOf(-50));
  Record();
  PlaceMarker(3);
  const auto& m = Markers[3];
  ASSERT_TRUE(m.Active);
  EXPECT_NEAR(m.Frequency, 30000, 1e-6);
  EXPECT_NEAR(m.Value, -50, 1e-9);
  EXPECT_FLOAT_EQ(m.X, static_cast<float>(XOfBin(30)));
  EXPECT_FLOAT_EQ(m.Y, static_cast<float>(YOf(-50)));
  // Redrawn with the marker's read-out.
  EXPECT_EQ(CallsOf(Kind::Line, kRed).size(), 2u);
  EXPECT_EQ(PrintsOf("[4] 30.000kHz -50.00dBV").size(), 1u);
}

TEST_F(MarkerTest, TimeMarkerTakesCursorLsValues) {
  Trace(1000, [](int i) { return std::sin(6.283185307179586 * i / 200); });
  CursorOnSample(10);
  Cursors[1].YValue = 0.75;
  Cursors[1].SampleIndex = 10;
  Record();
  PlaceMarker(0);
  const auto& m = Markers[0];
  ASSERT_TRUE(m.Active);
  EXPECT_EQ(m.Time, acquisition::Times[1][10]);
  EXPECT_EQ(m.Value, 0.75);
  EXPECT_EQ(m.SampleIndex, 10);
  EXPECT_FLOAT_EQ(m.X, static_cast<float>(Cursors[1].X));
  EXPECT_FALSE(CallsOf(Kind::Line, kYellow).empty());  // the time view redrawn
}

TEST_F(MarkerTest, MarkerNumbersOutsideOneToFourAreRefused) {
  Spectrum({{30, -10}}, 5);
  for (int16_t k : {int16_t{-1}, int16_t{4}, int16_t{200}}) {
    frmKeysight::lblScreen.SetCaption("old");
    PlaceMarker(k);
    EXPECT_EQ(ActiveCount(), 0) << k;
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "") << k;
  }
}

// ---- Clearing ------------------------------------------------------------

TEST_F(MarkerTest, ClearMarkersSwitchesMarkersAndCursorsOffAndDrawsNothing) {
  Spectrum({{30, -10}}, 5);
  for (auto& m : Markers) {
    m.Active = true;
    m.X = 123;
  }
  Cursors[0].Active = Cursors[1].Active = Cursors[2].Active = true;
  Record();
  ClearMarkers();
  EXPECT_EQ(ActiveCount(), 0);
  EXPECT_FALSE(Cursors[1].Active || Cursors[2].Active);
  EXPECT_TRUE(Cursors[0].Active);  // never shown, left alone
  EXPECT_EQ(Markers[2].X, 123);
  EXPECT_TRUE(Screen().Calls().empty());
}

TEST_F(MarkerTest, ClearPeaksRedrawsTheCurrentView) {
  // Spectrum view: the spectrum again, without markers.
  Spectrum({{30, -10}}, 5);
  AutoPeak();
  ASSERT_TRUE(Markers[0].Active);
  Cursors[1].Active = Cursors[2].Active = true;
  Record();
  ClearPeaks();
  EXPECT_EQ(ActiveCount(), 0);
  EXPECT_FALSE(Cursors[1].Active || Cursors[2].Active);
  EXPECT_EQ(CallsOf(Kind::Line, kMath).size(), 64u);
  EXPECT_TRUE(CallsOf(Kind::Line, kRed).empty());
  EXPECT_EQ(frmKeysight::picTemp.Image(), Screen().Image());

  // Time view, even without a link and with data no longer valid.
  Trace(1000, [](int i) { return std::sin(6.283185307179586 * i / 200); });
  CursorOnSample(10);
  AutoPeak();
  ASSERT_TRUE(Markers[0].Active);
  instrument::Channels[1].DataValid = false;
  Record();
  ClearPeaks();
  EXPECT_EQ(ActiveCount(), 0);
  EXPECT_FALSE(CallsOf(Kind::Line, kYellow).empty());
}

}  // namespace
