// Markers on the time trace, the Markers panel and the DVM box; a full time
// view with cursors, markers and the voltmeter rendered to a PNG.
#include <QImage>

#include "display/time_markers.h"
#include "display/trace.h"
#include "instrument/link.h"
#include "support/cursor_fixture.h"
#include "support/picture_folder.h"

namespace {

using Kind = platform::PictureCall::Kind;
using namespace display;

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kOrange = 0x0080FF;

class TimeMarkersTest : public CursorTest {
 protected:
  void SetUp() override {
    CursorTest::SetUp();
    Load(1001, [](int32_t i) { return i / 1000.0; });
  }
  void TearDown() override {
    instrument::Connected = false;
    CursorTest::TearDown();
  }
  // Marker k + 1 on sample i, at the voltage v.
  static void Mark(int k, int32_t i, double v) {
    MarkerState& m = Markers[static_cast<size_t>(k)];
    m.Active = true;
    m.SampleIndex = i;
    m.Time = i * 1e-6;
    m.Value = v;
    m.Y = static_cast<float>(YAt(v / .5));
  }
  void Redraw() {
    Record();
    RefreshScreen();
  }
  // The y of a panel row, from the header band's lower edge.
  static double RowY(int row, const std::string& text) {
    platform::Picture& s = Screen();
    s.SetFontSize(8);
    const double hb = (ScreenBottom - ScreenTop) / 2 + 1.5 * s.TextHeight("Markers");
    return hb + (1.25 * row + 0.5) * s.TextHeight(text);
  }
};

TEST_F(TimeMarkersTest, NoActiveMarkerNoPanel) {
  Redraw();
  EXPECT_TRUE(PrintsOf("Markers").empty());
  EXPECT_TRUE(PrintsOf("[1]").empty());
}

TEST_F(TimeMarkersTest, PanelRowsAndDifferences) {
  struct Case {
    const char* what;
    std::vector<std::tuple<int, int32_t, double>> marks;  // k, sample, volts
    std::vector<std::pair<std::string, int>> rows;       // texts with their rows
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"only marker 3", {{2, 300, .3}}, {{"[3] 300.00µs 300.00mV", 2}}, {"[3]-[1]=0.00mV"}},
      {"markers 1 and 2 at one time",
       {{0, 400, .4}, {1, 400, -.2}},
       {{"[1] 400.00µs 400.00mV", 0}, {"[2] 400.00µs -200.00mV", 1}, {"[2]-[1]=-600.00mV", 5}},
       {"[2]-[1]=0.00ns"}},
      {"marker 4 before marker 1",
       {{0, 600, .6}, {3, 100, 1.5}},
       {{"[4]-[1]=900.00mV", 7}, {"[4]-[1]=-500.00µs 2.000kHz", 10}},
       {}},
      {"marker 2 after marker 1",
       {{0, 100, .1}, {1, 350, .35}},
       {{"[2]-[1]=250.00mV", 5}, {"[2]-[1]=250.00µs 4.000kHz", 8}},
       {}},
  };
  for (const auto& c : cases) {
    Markers.fill(MarkerState{});
    for (const auto& [k, i, v] : c.marks) Mark(k, i, v);
    Redraw();
    EXPECT_EQ(PrintsOf("Markers").size(), c.marks.size()) << c.what;  // drawn again per marker
    for (const auto& [text, row] : c.rows) {
      const auto p = PrintsOf(text);
      ASSERT_EQ(p.size(), 1u) << c.what << ": " << text;
      EXPECT_NEAR(p[0].y1, RowY(row, text), 1e-9) << c.what << ": " << text;
      EXPECT_EQ(p[0].x1, GridRight + 90) << text;
      EXPECT_EQ(p[0].color, text.find("]-[") != std::string::npos ? kOrange : kRed) << text;
    }
    for (const auto& text : c.absent) EXPECT_TRUE(PrintsOf(text).empty()) << c.what << ": " << text;
  }
}

// The program's own window is about 950 pixels wide: there the widest rows
// (negative times and voltages, the differences) would run past the panel's
// frame and be cut off at the window's edge. Every row stays inside it,
// whole, at every width.
TEST_F(TimeMarkersTest, PanelRowsStayInsideThePanelInANarrowWindow) {
  for (const int width : {948, 1020, 1200}) {
    Screen().Resize(width, 640);
    Markers.fill(MarkerState{});
    Mark(0, 100, -.17097);
    Mark(3, 900, -.98765);
    Markers[0].Time = -193.49e-6;
    Markers[3].Time = -487.12e-6;
    Redraw();
    const double frame = Screen().Width() - 30;
    int rows = 0;
    for (const auto& p : CallsOf(Kind::Print)) {
      if (p.x1 != GridRight + 90) continue;
      Screen().SetFontSize(p.fontSize);
      EXPECT_LE(p.x1 + Screen().TextWidth(p.text), frame) << width << ": " << p.text;
      rows += p.text.rfind("[", 0) == 0;
    }
    EXPECT_EQ(rows, 4) << width;  // [1], [4] and their two differences
    EXPECT_EQ(PrintsOf("[1] -193.49µs -170.97mV").size(), 1u) << width;
    EXPECT_EQ(PrintsOf("[4]-[1]=-293.63µs 3.406kHz").size(), 1u) << width;
  }
}

TEST_F(TimeMarkersTest, CrossFollowsTheZoomAndTextsFlipAtTheEdge) {
  Mark(0, 500, .5);
  Redraw();
  EXPECT_NEAR(Markers[0].X, XAt(.5), 1e-2);
  // The cross: a vertical and a horizontal red line through the marker.
  bool vertical = false, horizontal = false;
  for (const auto& l : CallsOf(Kind::Line, kRed)) {
    vertical |= l.x1 == Markers[0].X && l.x2 == Markers[0].X && l.y1 == Markers[0].Y + 100;
    horizontal |= l.y1 == Markers[0].Y && l.x1 == Markers[0].X - 100;
  }
  EXPECT_TRUE(vertical && horizontal);
  const auto right = PrintsOf("500.00µs");
  ASSERT_EQ(right.size(), 1u);
  EXPECT_GT(right[0].x1, Markers[0].X);

  // Zoomed to 0..500, sample 500 is at the graticule's right edge and its
  // texts go to the left of the cross.
  acquisition::ZoomStart = 0;
  acquisition::ZoomEnd = 500;
  acquisition::ZoomMode = 0;
  for (int ch = 1; ch <= 4; ++ch) instrument::Channels[ch].LastIndex = 500;
  Redraw();
  EXPECT_NEAR(Markers[0].X, GridRight, 1e-2);
  const auto left = PrintsOf("500.00µs");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_LT(left[0].x1, Markers[0].X);
}

TEST_F(TimeMarkersTest, OnlyTheCursorSourceCarriesMarkers) {
  Load(1001, [](int32_t i) { return i / 1000.0; }, 2);
  Mark(0, 200, .2);
  Cursors[1].Source = 2;
  Redraw();
  ASSERT_EQ(PrintsOf("[1] 200.00µs 200.00mV").size(), 1u);
  Cursors[1].Source = 3;  // a channel that is not drawn
  Redraw();
  EXPECT_TRUE(PrintsOf("Markers").empty());
}

TEST_F(TimeMarkersTest, MarkerOutsideTheRecordIsReportedAndDrawingGoesOn) {
  Mark(0, 5000, .5);
  Redraw();
  EXPECT_EQ(Status(), "DATA ERROR CH1");
  EXPECT_EQ(PrintsOf("Markers").size(), 1u);
}

TEST_F(TimeMarkersTest, DvmBox) {
  using instrument::Dvm;
  Load(1001, [](int32_t i) { return i / 1000.0; }, 2);
  instrument::DvmOption = true;
  instrument::Connected = true;
  Dvm.Enabled = true;
  Dvm.Source = 1;
  Dvm.Reading = 1.0;
  Dvm.Frequency = 1000;
  Redraw();
  const auto title = PrintsOf("DVM CH1");
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(title[0].color, 0xFFFFFFu);
  const auto reading = PrintsOf("1000.00mV");
  ASSERT_EQ(reading.size(), 1u);
  EXPECT_EQ(reading[0].color, ChannelColor(1));
  EXPECT_EQ(reading[0].fontSize, 12);
  const auto frequency = PrintsOf("1.000kHz");
  ASSERT_EQ(frequency.size(), 1u);
  EXPECT_GT(frequency[0].y1, reading[0].y1);
  EXPECT_GT(reading[0].y1, ScreenBottom);
  EXPECT_GT(reading[0].x1, GridRight);
  EXPECT_EQ(Screen().FontSize(), 8);

  // On channel 2 it is drawn with that channel only, in its colour.
  Dvm.Source = 2;
  Redraw();
  ASSERT_EQ(PrintsOf("DVM CH2").size(), 1u);
  EXPECT_EQ(PrintsOf("1000.00mV").at(0).color, ChannelColor(2));

  struct Off {
    const char* what;
    std::function<void()> arrange;
  };
  const Off offs[] = {
      {"link closed", [] { instrument::Connected = false; }},
      {"voltmeter off", [] { Dvm.Enabled = false; }},
      {"no voltmeter option", [] { instrument::DvmOption = false; }},
      {"channel not drawn", [] { Dvm.Source = 3; }},
  };
  for (const auto& o : offs) {
    instrument::Connected = instrument::DvmOption = Dvm.Enabled = true;
    Dvm.Source = 1;
    o.arrange();
    Redraw();
    EXPECT_TRUE(PrintsOf("1000.00mV").empty()) << o.what;
  }
}

TEST_F(TimeMarkersTest, TimeViewWithCursorsMarkersAndDvmRendersToPng) {
  FillChannels(20000, 2);
  Cursors[1].Source = Cursors[2].Source = 1;
  instrument::DvmOption = instrument::Connected = true;
  instrument::Dvm = {1, 2, 1, true, 5000, 1.0606};
  RefreshScreen();
  // Markers at three samples of the sine, placed as the marker tool would.
  const int32_t samples[] = {4500, 5500, 9500};
  for (int k = 0; k < 3; ++k) {
    const int32_t i = samples[k];
    Markers[static_cast<size_t>(k)] = {true, 0, static_cast<float>(acquisition::PlotY[1][i]),
                                      acquisition::Volts[1][i], 0, acquisition::Times[1][i], i};
  }
  RefreshScreen();
  Click(1, XAt(.3), YAt(2.2));
  Click(2, XAt(.96), YAt(-1.4));
  const QImage image = Screen().Image();
  EXPECT_TRUE(image.save(PicturePath("cursors_time_view.png")));
  EXPECT_NE(Status().find("[D:"), std::string::npos);
  EXPECT_GT(CountColour(image, 0x80C0FF), 100);  // cursor L
  EXPECT_GT(CountColour(image, 0x0080FF), 100);  // cursor R, differences

  // Zoomed into a fifth of the record, the window dragged in the strip.
  acquisition::ZoomStart = 8000;
  acquisition::ZoomEnd = 11999;
  acquisition::ZoomMode = 0;
  for (int ch = 1; ch <= 4; ++ch) {
    instrument::Channels[ch].FirstIndex = 8000;
    instrument::Channels[ch].LastIndex = 11999;
  }
  RefreshScreen();
  const float stripY = static_cast<float>((OverviewTop + OverviewBottom) / 2);
  picScreen_MouseDown(1, 0, static_cast<float>(XAt(.5)), stripY);
  picScreen_MouseMove(1, 0, static_cast<float>(XAt(.7)), stripY);
  EXPECT_TRUE(Screen().Image().save(PicturePath("cursors_overview_drag.png")));
  picScreen_MouseUp(1, 0, static_cast<float>(XAt(.7)), stripY);
  EXPECT_TRUE(Screen().Image().save(PicturePath("cursors_overview_released.png")));
}

}  // namespace
