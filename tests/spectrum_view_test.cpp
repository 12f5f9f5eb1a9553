// The spectrum view: the level line, its scales and labels, the markers with
// the Markers panel, the frame cache and the failures that end the drawing.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "acquisition/FFTOstrevan.h"
#include "acquisition/transform_length.h"
#include "display/annotation.h"
#include "support/picture_folder.h"
#include "support/spectrum_fixture.h"

namespace {

using Kind = platform::PictureCall::Kind;
using namespace display;
using acquisition::SpectrumLevels;

constexpr uint32_t kMath = 0xFFC0FF;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kOrange = 0x0080FF;
constexpr uint32_t kWhite = 0xFFFFFF;

class SpectrumViewTest : public SpectrumTest {
 protected:
  // Draws in mode 0 over a fresh background, recording the calls.
  void Draw(int16_t mode = 0) {
    Record();
    DrawSpectrum(1, mode);
  }
  std::vector<platform::PictureCall> Polyline() { return CallsOf(Kind::Line, kMath); }
  // The single recorded print of a text.
  platform::PictureCall PrintOf(const std::string& text) {
    const auto p = PrintsOf(text);
    EXPECT_EQ(p.size(), 1u) << text;
    return p.empty() ? platform::PictureCall{} : p.front();
  }
  void PlaceSpectrumMarker(int k, double x, double y, double value) {
    auto& m = Markers[static_cast<size_t>(k)];
    m.Active = true;
    m.X = static_cast<float>(x);
    m.Y = static_cast<float>(y);
    m.Value = value;
    m.Frequency = SpectrumFrequencyAt(x).value_or(0);
  }
};

TEST_F(SpectrumViewTest, EveryShownBinIsOneSegmentFromLeftToRightEdge) {
  // A 1024-point transform unzoomed: bins 1..512 (up to fs / 2), 511 segments.
  FillSpectrum(1024, 100, [](int j) { return -40 - 30 * std::sin(j / 20.0); });
  Draw();
  const auto line = Polyline();
  ASSERT_EQ(line.size(), 511u);
  EXPECT_DOUBLE_EQ(line.front().x1, GridLeft);
  EXPECT_DOUBLE_EQ(line.back().x2, GridRight);
  for (size_t s = 0; s < line.size(); ++s) {
    const int64_t i = static_cast<int64_t>(s) + 2;  // the segment ends at bin i
    ASSERT_NEAR(line[s].x2, XOfBin(i), 1e-9) << s;
    ASSERT_NEAR(line[s].y2, YOf(SpectrumLevels[static_cast<size_t>(i)]), 1e-9) << s;
    if (s > 0) {
      ASSERT_EQ(line[s].x1, line[s - 1].x2) << "joined at " << s;
    }
  }
  EXPECT_NEAR(line.front().y1, YOf(SpectrumLevels[1]), 1e-9);

  // More bins than pixel columns: every bin is still drawn.
  FillSpectrum(65536, 1, [](int j) { return -60 + (j % 7); });
  Draw();
  EXPECT_EQ(Polyline().size(), 32767u);
}

// A full-span spectrum of 262,144 bins over about a thousand pixel columns:
// a one-bin spike in a noisy floor is drawn up to its own level in its
// column, in the first column, inside and in the last one, and the merged
// drawing leaves exactly the pixels of drawing one segment at a time.
TEST_F(SpectrumViewTest, AOneBinSpikeInADenseRangeIsDrawnToItsLevel) {
  constexpr int32_t n = 524288;
  const int32_t last = n / 2;
  const QRgb line = qRgb(0xFF, 0xC0, 0xFF);
  std::vector<double> floor(static_cast<size_t>(n) + 1);
  uint32_t noise = 2024;
  for (double& v : floor) {
    noise = noise * 1664525u + 1013904223u;
    v = -100 + 10.0 * (noise >> 8) / (1 << 24);
  }
  for (int32_t spike : {1, 2, 300, 131072, 200001, last - 1, last}) {
    auto level = [&](int j) { return j == spike ? -3.0 : floor[static_cast<size_t>(j)]; };
    Screen().SetMergeRuns(false);
    FillSpectrum(n, 1.9, level, 0, -120);
    DrawSpectrum(1, 0);
    const QImage plain = Screen().Image().copy();
    Screen().SetMergeRuns(true);
    FillSpectrum(n, 1.9, level, 0, -120);
    DrawSpectrum(1, 0);
    const QImage& merged = Screen().Image();
    EXPECT_TRUE(merged == plain) << "spike at " << spike;

    // The spike's column: its highest line pixel is the spike's height.
    const int x = static_cast<int>(std::floor(XOfBin(spike) / 15));
    int top = -1;
    for (int y = static_cast<int>(GridTop / 15); y <= static_cast<int>(GridBottom / 15); ++y)
      if (merged.pixel(x, y) == line) {
        top = y;
        break;
      }
    EXPECT_EQ(top, static_cast<int>(std::floor(YOf(-3) / 15))) << "spike at " << spike << " column " << x;
  }
}

TEST_F(SpectrumViewTest, LevelsOutsideTheRangeLieOnTheGridEdges) {
  // Bin 3 above the top, bin 5 below the bottom, bin 7 without a level.
  FillSpectrum(16, 1000, [](int j) { return j == 3 ? 25.0 : j == 5 ? -300.0 : j == 7 ? NAN : -40.0; });
  Draw();
  const auto line = Polyline();
  ASSERT_EQ(line.size(), 7u);  // bins 1..8
  EXPECT_DOUBLE_EQ(line[1].y2, GridTop);     // bin 3
  EXPECT_DOUBLE_EQ(line[3].y2, GridBottom);  // bin 5
  EXPECT_DOUBLE_EQ(line[5].y2, GridBottom);  // bin 7
  EXPECT_DOUBLE_EQ(line[0].y2, YOf(-40));
  // The pixels: the line runs on the top grid line at bin 3.
  EXPECT_EQ(PixelAt(XOfBin(3), GridTop), kMath);
  EXPECT_EQ(PixelAt(XOfBin(5), GridBottom), kMath);
}

TEST_F(SpectrumViewTest, FrequencyLabelsAtBothEdgesAndTheCentre) {
  FillSpectrum(1024, 100, [](int) { return -50.0; });  // 100 Hz .. 51.2 kHz
  Draw();
  Screen().SetFontSize(8);
  const auto l = PrintOf("100.000Hz"), r = PrintOf("51.200kHz"), c = PrintOf("25.650kHz");
  EXPECT_DOUBLE_EQ(l.x1, GridLeft);
  EXPECT_DOUBLE_EQ(r.x1, GridRight - Screen().TextWidth("51.200kHz"));
  EXPECT_DOUBLE_EQ(c.x1, (GridLeft + GridRight) / 2 - Screen().TextWidth("25.650kHz") / 2);
  for (const auto& p : {l, r, c}) {
    EXPECT_DOUBLE_EQ(p.y1, GridBottom + 0.1 * Screen().TextHeight(p.text)) << p.text;
    EXPECT_EQ(p.color, kWhite) << p.text;
    EXPECT_EQ(p.fontSize, 8) << p.text;
  }
}

TEST_F(SpectrumViewTest, TitleAndLevelLabelsFollowTheUnit) {
  struct Case {
    int16_t scale;
    double volts;  // V/div of the analysed channel
    double top, bottom;
    const char* title;
    std::vector<std::string> labels;  // top to bottom
  };
  const Case cases[] = {
      {0, 0.5, 0, -80, "10dBV/", {"0.0", "-10.0", "-20.0", "-30.0", "-40.0", "-50.0", "-60.0", "-70.0", "-80.0"}},
      {1, 0.5, 10, -110, "15dBm/", {"10.0", "-5.0", "-20.0", "-35.0", "-50.0", "-65.0", "-80.0", "-95.0", "-110.0"}},
      {0, 0.5, -10, -110, "12.5dBV/",
       {"-10.0", "-22.5", "-35.0", "-47.5", "-60.0", "-72.5", "-85.0", "-97.5", "-110.0"}},
      // V RMS: four divisions of the channel's V/div at the top.
      {2, 0.5, 2, 0, "250.0mV RMS/",
       {"2000.0", "1750.0", "1500.0", "1250.0", "1000.0", "750.0", "500.0", "250.0", "0.0"}},
      {2, 4, 16, 0, "2.0V RMS/", {"16.0", "14.0", "12.0", "10.0", "8.0", "6.0", "4.0", "2.0", "0.0"}},
      {2, 2, 8, 0, "1.0V RMS/", {"8.0", "7.0", "6.0", "5.0", "4.0", "3.0", "2.0", "1.0", "0.0"}},
  };
  for (const auto& c : cases) {
    FillSpectrum(64, 10, [](int) { return 0.5; }, c.top, c.bottom);
    acquisition::FftScale = c.scale;
    instrument::Channels[1].Scale = c.volts;
    Draw();
    const auto t = PrintOf(c.title);
    EXPECT_DOUBLE_EQ(t.x1, GridLeft + (GridRight - GridLeft) / 2.4) << c.title;
    EXPECT_EQ(t.y1, 0) << c.title;
    EXPECT_EQ(t.color, kMath) << c.title;
    EXPECT_EQ(t.fontSize, 10) << c.title;
    Screen().SetFontSize(8);
    for (int i = 0; i <= 8; ++i) {
      const std::string& text = c.labels[static_cast<size_t>(i)];
      const auto all = PrintsOf(text);
      ASSERT_FALSE(all.empty()) << c.title << " label " << i << " " << text;
      const auto& p = all.back();  // a label may repeat a frequency's digits
      EXPECT_DOUBLE_EQ(p.x1, GridLeft - 1.1 * Screen().TextWidth(text)) << c.title << " " << text;
      EXPECT_DOUBLE_EQ(p.y1, GridTop + (GridBottom - GridTop) * i / 8 - 0.5 * Screen().TextHeight(text))
          << c.title << " " << text;
      EXPECT_EQ(p.color, kMath) << c.title << " " << text;
      EXPECT_EQ(p.fontSize, 8);
    }
  }
}

TEST_F(SpectrumViewTest, ScaleTextsUseTheUsersDecimalSeparator) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  if (QLocale().decimalPoint() != ",") GTEST_SKIP() << "no decimal-comma locale";
  FillSpectrum(64, 1000, [](int) { return -50.0; }, -10, -110);
  Draw();
  EXPECT_EQ(PrintsOf("12,5dBV/").size(), 1u);
  EXPECT_EQ(PrintsOf("-22,5").size(), 1u);
  EXPECT_EQ(PrintsOf("1,000kHz").size(), 1u);
}

TEST_F(SpectrumViewTest, MarkerCrossNumberAndReadOut) {
  FillSpectrum(1024, 100, [](int) { return -70.0; });
  // At 10 kHz and -20 dBV on the graticule.
  const double x = XOfFrequency(10000), y = YOf(-20);
  PlaceSpectrumMarker(0, x, y, -20);
  Draw();
  EXPECT_EQ(Screen().FontSize(), 10);  // left at 10 after the markers
  const auto red = CallsOf(Kind::Line, kRed);
  ASSERT_EQ(red.size(), 2u);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  EXPECT_DOUBLE_EQ(red[0].x1, fx);
  EXPECT_DOUBLE_EQ(red[0].y1, fy - 100);
  EXPECT_DOUBLE_EQ(red[0].y2, fy + 100);
  EXPECT_DOUBLE_EQ(red[1].x1, fx - 100);
  EXPECT_DOUBLE_EQ(red[1].x2, fx + 100);
  EXPECT_DOUBLE_EQ(red[1].y1, fy);

  Screen().SetFontSize(8);
  const auto number = PrintOf("[1]");
  EXPECT_DOUBLE_EQ(number.x1, fx - Screen().TextWidth("[1]") / 2);
  EXPECT_DOUBLE_EQ(number.y1, fy - 100 - Screen().TextWidth("[1]"));
  EXPECT_EQ(number.color, kRed);
  // Frequency below the centre, level above it, both right of the cross.
  const auto freq = PrintOf("10.000kHz"), level = PrintOf("-20.00dBV");
  const double gap = Screen().TextHeight(" "), under = Screen().TextHeight("_");
  EXPECT_NEAR(freq.x1, fx + gap, 1e-9);
  EXPECT_NEAR(freq.y1, fy + 0.1 * under, 1e-9);
  EXPECT_NEAR(level.x1, fx + gap, 1e-9);
  EXPECT_NEAR(level.y1, fy - 1.1 * under, 1e-9);
  EXPECT_EQ(freq.color, kRed);
}

TEST_F(SpectrumViewTest, ReadOutNearTheRightEdgeFlipsToTheLeft) {
  FillSpectrum(1024, 100, [](int) { return -70.0; });
  struct Case {
    double fromRight;  // twips left of the graticule's right edge
    bool flipped;
  };
  for (const Case c : {Case{3000, false}, Case{100, true}, Case{0, true}}) {
    Markers.fill(MarkerState{});
    const double x = GridRight - c.fromRight;
    PlaceSpectrumMarker(0, x, YOf(-30), -30);
    Draw();
      const std::string f = FormatFrequency(SpectrumFrequencyAt(static_cast<float>(x)).value(), true);
    const auto freq = PrintsOf(f), level = PrintsOf("-30.00dBV");
    ASSERT_FALSE(freq.empty()) << f;
    ASSERT_FALSE(level.empty());
    const auto& readout = freq.back();  // on the edge the stop label has the same text
    Screen().SetFontSize(8);
    const double gap = Screen().TextHeight(" ");
    const double tw = std::max(Screen().TextWidth(f), Screen().TextWidth("-30.00dBV"));
    const double fx = static_cast<float>(x);
    EXPECT_NEAR(readout.x1, c.flipped ? fx - gap - tw : fx + gap, 1e-9) << c.fromRight;
    EXPECT_NEAR(level.front().x1, readout.x1, 1e-9) << c.fromRight;
    if (c.flipped) {
      EXPECT_LE(readout.x1 + tw, GridRight);
    }
  }
}

// At full span of a 2^19-point transform a bin is a fraction of a twip: the
// peak marker's read-out and panel row give its bin's frequency and level
// (100 MSa/s / 2^19 = 190.735 Hz per bin), as the frequency labels do.
TEST_F(SpectrumViewTest, APeakMarkerAtFullSpanReadsItsBinsFrequency) {
  const int32_t n = 524288;
  const double df = 1e8 / n;
  FillSpectrum(n, df, [](int j) { return j == 3 ? -3.01 : -100.0; }, 0, -120);
  Cursors[1].X = GridLeft;  // the search starts right of the first shown bin
  Cursors[1].Active = false;
  AutoPeak();
  ASSERT_TRUE(Markers[0].Active);
  Draw();
  EXPECT_EQ(PrintsOf("572.205Hz").size(), 1u);  // 3 x 190.735 Hz
  EXPECT_EQ(PrintsOf("-3.01dBV").size(), 1u);
  EXPECT_EQ(PrintsOf("[1] 572.205Hz -3.01dBV").size(), 1u);
}

// In a window about 950 pixels wide the panel's widest rows are printed
// smaller, whole inside its frame, never cut off at the window's edge.
TEST_F(SpectrumViewTest, PanelRowsStayInsideThePanelInANarrowWindow) {
  for (const int width : {948, 1200}) {
    Screen().Resize(width, 640);
    FillSpectrum(524288, 5e8 / 524288, [](int) { return -110.0; }, 0, -120);
    Markers.fill(MarkerState{});
    PlaceSpectrumMarker(0, GridRight - 200, YOf(-103.45), -103.45);
    PlaceSpectrumMarker(1, GridLeft + 200, YOf(-3.01), -3.01);
    Draw();
    const double frame = Screen().Width() - 30;
    int rows = 0;
    for (const auto& p : CallsOf(Kind::Print)) {
      if (p.x1 != GridRight + 90 || p.text.rfind("[", 0) != 0) continue;
      Screen().SetFontSize(p.fontSize);
      EXPECT_LE(p.x1 + Screen().TextWidth(p.text), frame) << width << ": " << p.text;
      ++rows;
    }
    EXPECT_EQ(rows, 3) << width;  // [1], [2] and their difference
    EXPECT_EQ(PrintsOf("[2]-[1]=100.44dBV").size(), 1u) << width;
  }
}

TEST_F(SpectrumViewTest, MarkersPanelRowsAndDifferencesFromMarkerOne) {
  FillSpectrum(1024, 100, [](int) { return -70.0; });
  struct Case {
    std::vector<int> active;  // marker indices 0..3
    std::vector<std::string> rows;
    std::vector<int> rowIndex;  // panel row of each text
  };
  // Markers at 1.5, 2.5, 3.5 and 4.5 kHz with levels -20, -26, -26.02 and -40 dBV.
  const double f[4] = {1500, 2500, 3500, 4500}, v[4] = {-20, -26, -26.02, -40};
  const Case cases[] = {
      {{0, 2},
       {"[1] 1.500kHz -20.00dBV", "[3] 3.500kHz -26.02dBV", "[3]-[1]=-6.02dBV"},
       {0, 2, 6}},
      {{1, 2, 3}, {"[2] 2.500kHz -26.00dBV", "[3] 3.500kHz -26.02dBV", "[4] 4.500kHz -40.00dBV"}, {1, 2, 3}},
      {{0, 1, 2, 3},
       {"[1] 1.500kHz -20.00dBV", "[2] 2.500kHz -26.00dBV", "[3] 3.500kHz -26.02dBV", "[4] 4.500kHz -40.00dBV",
        "[2]-[1]=-6.00dBV", "[3]-[1]=-6.02dBV", "[4]-[1]=-20.00dBV"},
       {0, 1, 2, 3, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    Markers.fill(MarkerState{});
    for (int k : c.active) PlaceSpectrumMarker(k, XOfFrequency(f[k]), YOf(v[k]), v[k]);
    Draw();
    Screen().SetFontSize(8);
    const double y1 = (GridBottom - GridTop) / 2;
    const double hb = y1 + 1.5 * Screen().TextHeight("Markers");
    for (size_t r = 0; r < c.rows.size(); ++r) {
      const auto p = PrintOf(c.rows[r]);
      const double th = Screen().TextHeight(c.rows[r]);
      EXPECT_DOUBLE_EQ(p.x1, GridRight + 90) << c.rows[r];
      EXPECT_NEAR(p.y1, hb + 0.5 * th + 1.25 * th * c.rowIndex[r], 1e-9) << c.rows[r];
      EXPECT_EQ(p.color, c.rows[r].find("]-[") != std::string::npos ? kOrange : kRed) << c.rows[r];
    }
    // Exactly the listed rows: no difference rows without marker 1.
    int rowPrints = 0;
    for (const auto& p : CallsOf(Kind::Print))
      if (p.x1 == GridRight + 90 && p.text.rfind("[", 0) == 0) ++rowPrints;
    EXPECT_EQ(rowPrints, static_cast<int>(c.rows.size()));
    // The panel box and its header, drawn once per active marker.
    const double x1 = GridRight + 30, x2 = Screen().Width() - 30;
    int outlines = 0, headers = 0;
    for (const auto& b : CallsOf(Kind::Box, 0xC0C0C0))
      outlines += b.x1 == x1 && b.x2 == x2 && b.y1 == y1 && b.y2 == GridBottom;
    for (const auto& b : CallsOf(Kind::FilledBox, 0x808080))
      headers += b.x1 == x1 && b.x2 == x2 && b.y1 == y1 && b.y2 == hb;
    EXPECT_EQ(outlines, static_cast<int>(c.active.size()));
    EXPECT_EQ(headers, static_cast<int>(c.active.size()));
    const auto title = PrintsOf("Markers");
    ASSERT_EQ(title.size(), c.active.size());
    EXPECT_DOUBLE_EQ(title[0].x1, (x1 + x2) / 2 - Screen().TextWidth("Markers") / 2);
    EXPECT_DOUBLE_EQ(title[0].y1, y1 + 0.375 * Screen().TextHeight("Markers"));
  }
  // Without markers there is no panel.
  Markers.fill(MarkerState{});
  Draw();
  EXPECT_TRUE(PrintsOf("Markers").empty());
  EXPECT_TRUE(CallsOf(Kind::FilledBox, 0x808080).size() == 0);
}

TEST_F(SpectrumViewTest, VoltageMarkersReadInVolts) {
  FillSpectrum(1024, 100, [](int) { return 0.1; }, 2, 0);
  acquisition::FftScale = 2;
  PlaceSpectrumMarker(0, XOfFrequency(1500), YOf(0.5), 0.5);
  PlaceSpectrumMarker(1, XOfFrequency(2500), YOf(1.5), 1.5);
  Draw();
  EXPECT_EQ(PrintsOf("[1] 1.500kHz 500.00mV").size(), 1u);
  EXPECT_EQ(PrintsOf("[2] 2.500kHz 1.50V").size(), 1u);
  EXPECT_EQ(PrintsOf("[2]-[1]=1000.00mV").size(), 1u);
}

TEST_F(SpectrumViewTest, RestoreAfterADrawGivesTheSameFrame) {
  FillSpectrum(1024, 100, [](int j) { return -60 + 40 * std::exp(-std::pow((j - 200) / 6.0, 2)); });
  PlaceSpectrumMarker(0, XOfBin(200), YOf(-20), -20);
  DrawSpectrum(1, 0);
  const QImage frame = Screen().Image().copy();
  // A cursor drawn over it, then put back.
  Screen().SetForeColor(0x80C0FF);
  Screen().Line(GridLeft + 500, GridTop, GridLeft + 500, GridBottom);
  Screen().Line(GridLeft, GridTop + 700, GridRight, GridTop + 700);
  ASSERT_NE(Screen().Image(), frame);
  DrawSpectrum(1, -1);
  EXPECT_EQ(Screen().Image(), frame);
  EXPECT_EQ(frmKeysight::picTemp.Image(), frame);
}

TEST_F(SpectrumViewTest, OtherModesDrawAllButTheLineAndKeepNoFrame) {
  FillSpectrum(256, 100, [](int) { return -30.0; });
  DrawSpectrum(1, 0);
  const QImage kept = frmKeysight::picTemp.Image().copy();
  DrawScreen(true, false);
  Draw(1);
  EXPECT_TRUE(Polyline().empty());
  EXPECT_EQ(PrintsOf("10dBV/").size(), 1u);
  EXPECT_EQ(PrintsOf("-80.0").size(), 1u);
  EXPECT_EQ(frmKeysight::picTemp.Image(), kept);
  // Restoring records the picture only.
  Draw(-1);
  ASSERT_EQ(Screen().Calls().size(), 1u);
  EXPECT_EQ(Screen().Calls()[0].kind, Kind::SetPicture);
  EXPECT_EQ(Screen().Image(), kept);
}

TEST_F(SpectrumViewTest, AnnotationOnlyWithoutTheSplitDisplay) {
  FillSpectrum(256, 100, [](int) { return -30.0; });
  instrument::AnnotationOn = true;
  instrument::AnnotationText = "probe 3";
  instrument::AnnotationColor = "WHITe";
  instrument::AnnotationBackground = "TRANsparent";
  Draw();
  EXPECT_EQ(PrintsOf("probe 3").size(), 1u);
  instrument::MdiSpectrumOn = true;
  DrawScreen(true, false);
  Draw();
  EXPECT_TRUE(PrintsOf("probe 3").empty());
  EXPECT_EQ(Polyline().size(), 127u);
}

TEST_F(SpectrumViewTest, ASpectrumThatCannotBeDrawnEndsTheDrawingSilently) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
    size_t segments;  // drawn before the failure
  };
  const Case cases[] = {
      {"no levels yet", [] { SpectrumLevels.clear(); }, 0},
      {"start bin past the levels", [] { acquisition::ZoomStart = 300; }, 0},
      {"negative start bin", [] { acquisition::ZoomStart = -1; }, 0},
      {"flat range", [] { acquisition::SpectrumBottom = acquisition::SpectrumTop; }, 0},
      // The last bins lie past the array (256 + 1 levels): the line stops there.
      {"end bin past the levels", [] { acquisition::ZoomEnd = 300; }, 255},
  };
  for (const auto& c : cases) {
    FillSpectrum(256, 100, [](int) { return -30.0; });
    DrawSpectrum(1, 0);
    const QImage kept = frmKeysight::picTemp.Image().copy();
    c.spoil();
    DrawScreen(true, false);
    const QImage before = Screen().Image().copy();
    Draw();
    EXPECT_EQ(Polyline().size(), c.segments) << c.what;
    EXPECT_TRUE(CallsOf(Kind::Print).empty()) << c.what;  // no labels, no title
    EXPECT_EQ(frmKeysight::picTemp.Image(), kept) << c.what;
    EXPECT_EQ(ui.boxes.size(), 0u) << c.what;
    // Nor does the restore do anything when the start cannot be computed.
    if (c.segments == 0) {
      Draw(-1);
      EXPECT_TRUE(Screen().Calls().empty()) << c.what;
      EXPECT_EQ(Screen().Image(), before) << c.what;
    }
  }
}

TEST_F(SpectrumViewTest, ABinRangeOfOneBinDrawsLabelsWithoutALine) {
  FillSpectrum(256, 100, [](int) { return -30.0; });
  acquisition::ZoomEnd = acquisition::ZoomStart;
  Draw();
  EXPECT_TRUE(Polyline().empty());
  EXPECT_EQ(PrintsOf("10dBV/").size(), 1u);
}

TEST_F(SpectrumViewTest, MarkerReadOutWithoutAGraticuleEndsTheDrawing) {
  FillSpectrum(256, 100, [](int) { return -30.0; });
  PlaceSpectrumMarker(0, GridLeft + 100, GridTop + 100, -30);
  GridRight = GridLeft;  // a screen of no width
  Draw();
  EXPECT_TRUE(CallsOf(Kind::Line, kRed).empty());
  EXPECT_TRUE(PrintsOf("Markers").empty());
}

// The spectrum of a known signal through the module FFT, scaled to RMS
// volts and dBV as a spectrum pass does, drawn with two markers on its two
// tones; written to spectrum_view.png for a look.
TEST_F(SpectrumViewTest, SpectrumOfTwoTonesRendersToPng) {
  using namespace acquisition;
  constexpr int32_t n = 4096;
  constexpr double fs = 1e6;  // 1 MSa/s
  constexpr double kTwoPi = 6.283185307179586;
  FftLength = n;
  for (auto* a : {&FftRealIn, &FftRealOut, &FftImagIn, &FftImagOut, &FftAlpha, &FftBeta})
    a->assign(static_cast<size_t>(n) + 1, 0.0);
  for (int i = 0; i < n; ++i) {
    const double t = i / fs;
    const double w = 0.5 * (1 - std::cos(kTwoPi * i / (n - 1)));  // Hanning
    // Tones on the transform's bins 205 and 615 (about 50 and 150 kHz), and a
    // faint one between bins.
    FftRealIn[i] = w * (1.0 * std::sin(kTwoPi * 205 * fs / n * t) + 0.1 * std::sin(kTwoPi * 615 * fs / n * t) +
                        0.001 * std::sin(kTwoPi * 313e3 * t));
  }
  ComputeTwiddles(false);
  Fourier(n, false);
  const int k = n / 2;  // the whole spectrum, up to fs / 2
  FillSpectrum(
      n, fs / n,
      [&](int j) {
        if (j < 1 || j > k) return 0.0;
        const double m = std::hypot(FftRealOut[j], FftImagOut[j]);
        const double v = std::sqrt(2.0) / 2 * m / (n / 4.0);
        return v > 0 ? 20 * std::log10(v) : -200.0;
      },
      0, -120);
  SampleRateK = fs / 1000;
  // Both tones found by the peak search from the left edge.
  auto& L = Cursors[1];
  L.X = GridLeft;
  L.Y = GridTop;
  AutoPeak();
  L.X = static_cast<float>(XOfFrequency(100e3));
  AutoPeak();
  ASSERT_TRUE(Markers[0].Active && Markers[1].Active);
  EXPECT_NEAR(Markers[0].Frequency, 50e3, fs / n);
  EXPECT_NEAR(Markers[1].Frequency, 150e3, fs / n);
  // A sine of amplitude 1 on a bin reads about 1/sqrt(2) V RMS, -3 dBV.
  EXPECT_NEAR(Markers[0].Value, 20 * std::log10(1 / std::sqrt(2.0)), 0.2);
  EXPECT_NEAR(Markers[1].Value - Markers[0].Value, -20, 0.2);
  EXPECT_EQ(PixelAt(Markers[0].X, Markers[0].Y), kRed);  // the cross's centre
  EXPECT_TRUE(Screen().Image().save(PicturePath("spectrum_view.png")));
}

// RMS volts in mV labels, a marker read out on its left near the right
// edge, and the difference rows; written to spectrum_view_vrms.png.
TEST_F(SpectrumViewTest, VoltSpectrumRendersToPng) {
  FillSpectrum(
      2048, 500,
      [](int j) {
        const double base = 0.004 + 0.002 * std::abs(std::sin(j * 0.37));
        auto tone = [j](double at, double v) { return v * std::exp(-std::pow((j - at) / 2.0, 2)); };
        return base + tone(100, 1.4) + tone(300, 0.7) + tone(1000, 0.45);
      },
      2, 0);
  acquisition::FftScale = 2;
  instrument::Channels[1].Scale = 0.5;
  Cursors[1].X = GridLeft;
  AutoPeak();
  Cursors[1].X = static_cast<float>(XOfBin(150));
  AutoPeak();
  PlaceSpectrumMarker(2, XOfBin(1010), YOf(0.45), 0.45);
  ASSERT_TRUE(Markers[0].Active && Markers[1].Active);
  EXPECT_EQ(PeakIndex, 300);
  DrawScreen(true, false);
  Draw();
  EXPECT_EQ(PrintsOf("250.0mV RMS/").size(), 1u);
  EXPECT_EQ(PrintsOf("2000.0").size(), 1u);
  const double d = Markers[1].Value - Markers[0].Value;
  EXPECT_NEAR(d, -0.7, 0.003);
  EXPECT_EQ(PrintsOf("[2]-[1]=" + FormatVoltage(d)).size(), 1u);
  EXPECT_TRUE(Screen().Image().save(PicturePath("spectrum_view_vrms.png")));
}

}  // namespace
