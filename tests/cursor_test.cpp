// Cursors L and R: placement and read-outs in both views, the trace point,
// the read-out side, the overview drag, and the cursor-source tools.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>

#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/surfaces.h"
#include "main_window/toolbar_state.h"
#include "support/cursor_fixture.h"

namespace {

using Kind = platform::PictureCall::Kind;
using namespace display;

constexpr uint32_t kColourL = 0x80C0FF;
constexpr uint32_t kColourR = 0x0080FF;
constexpr uint32_t kRed = 0x0000FF;

double Linear(int32_t) { return 0.1; }

// Vertical lines of a colour from the graticule's top to its bottom.
std::vector<platform::PictureCall> CursorLines(const std::vector<platform::PictureCall>& lines) {
  std::vector<platform::PictureCall> out;
  for (const auto& l : lines)
    if (l.x1 == l.x2 && l.y1 == GridTop && l.y2 == GridBottom) out.push_back(l);
  return out;
}

TEST_F(CursorTest, TimeViewReadOutsFollowEachPlacement) {
  Load(1001, Linear);
  struct Step {
    int16_t button;
    double fraction;  // of the graticule's width; outside 0..1 is off the graticule
    double div;       // divisions above the centre (0.5 V each)
    const char* status;
    bool l, r;        // cursors shown afterwards
  };
  const Step steps[] = {
      {1, .25, 1, "[L:250.00µs 500.00mV]", true, false},
      {2, .75, -2.5, "[L:250.00µs 500.00mV] [R:750.00µs -1.25V] [D:500.00µs 2.000kHz -1.75V]", true, true},
      // Both at the same time: no frequency in the difference.
      {2, .25, -.5, "[L:250.00µs 500.00mV] [R:250.00µs -250.00mV] [D:0.00ns -750.00mV]", true, true},
      // Left of the graticule: cursor L goes, R stays.
      {1, -.01, 0, "[R:250.00µs -250.00mV]", false, true},
      {2, 1.01, 0, "", false, false},
      {1, .5, .5, "[L:500.00µs 250.00mV]", true, false},
  };
  for (const auto& s : steps) {
    Click(s.button, XAt(s.fraction), YAt(s.div));
    EXPECT_EQ(Status(), s.status) << s.button << " at " << s.fraction;
    EXPECT_EQ(Cursors[1].Active, s.l) << s.fraction;
    EXPECT_EQ(Cursors[2].Active, s.r) << s.fraction;
  }
  // Above the graticule of an unzoomed record: only this button's cursor goes.
  Click(2, XAt(.6), YAt(1));
  Click(2, XAt(.6), GridTop - 50);
  EXPECT_FALSE(Cursors[2].Active);
  EXPECT_TRUE(Cursors[1].Active);
}

TEST_F(CursorTest, TimeViewCursorRecordsWhatTheToolsRead) {
  Load(1001, Linear);
  Click(1, XAt(.25), YAt(1));
  const CursorState& l = Cursors[1];
  EXPECT_EQ(l.SampleIndex, 250);
  EXPECT_DOUBLE_EQ(l.XValue, 250e-6);
  EXPECT_NEAR(l.YValue, .5, 1e-6);
  // One division above the centre is -1 division, positive downward.
  EXPECT_NEAR(l.YDivisions, -1, 1e-6);
  EXPECT_NEAR(acquisition::PickedSample, 250, 1e-3);
  EXPECT_EQ(l.TraceText, "100.00mV");
  EXPECT_EQ(l.TraceY, acquisition::PlotY[1][250]);

  // The drawing: the cross-hair in L's colour, the red tick and circle on
  // the trace point, the read-out right of the line.
  Record();
  picScreen_MouseDown(1, 0, static_cast<float>(XAt(.4)), static_cast<float>(YAt(2)));
  const auto vertical = CursorLines(CallsOf(Kind::Line, kColourL));
  ASSERT_EQ(vertical.size(), 1u);
  EXPECT_FLOAT_EQ(vertical[0].x1, static_cast<float>(XAt(.4)));
  const auto circles = CallsOf(Kind::Circle, kRed);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].y1, acquisition::PlotY[1][400]);
  EXPECT_EQ(circles[0].x2, 50);
  const auto x = PrintsOf("400.00µs");
  ASSERT_EQ(x.size(), 1u);
  EXPECT_GT(x[0].x1, Cursors[1].X);
  EXPECT_EQ(x[0].color, kColourL);
  EXPECT_EQ(PrintsOf("100.00mV").at(0).color, kRed);
  EXPECT_GT(ui.yields, 0);
  picScreen_MouseUp(1, 0, static_cast<float>(XAt(.4)), static_cast<float>(YAt(2)));
}

TEST_F(CursorTest, TracePointIsTheLargestMagnitudeWithinATwip) {
  // About seven samples per twip: the window of +-1 twip holds about 14.
  const int32_t n = 100001;
  struct Case {
    const char* what;
    std::function<double(int32_t)> volts;
    int32_t expected;  // the sample the circle sits on
    const char* text;
  };
  const Case cases[] = {
      {"negative spike", [](int32_t i) { return i == 50004 ? -1.9 : (i == 49997 ? 1.2 : .1); }, 50004, "-1.90V"},
      {"first of equal peaks", [](int32_t i) { return i == 49998 || i == 50003 ? .7 : 0; }, 49998, "700.00mV"},
      {"all zero keeps the sample under the mouse", [](int32_t) { return 0.0; }, 50000, "0.00mV"},
  };
  for (const auto& c : cases) {
    Load(n, c.volts);
    Record();
    Click(1, XAt(.5), YAt(1));
    EXPECT_EQ(Cursors[1].SampleIndex, 50000) << c.what;
    EXPECT_EQ(Cursors[1].TraceText, c.text) << c.what;
    const auto circles = CallsOf(Kind::Circle, kRed);
    ASSERT_FALSE(circles.empty()) << c.what;
    EXPECT_EQ(circles.back().y1, acquisition::PlotY[1][c.expected]) << c.what;
  }
}

TEST_F(CursorTest, ReadOutSideDependsOnlyOnTheCursorsOwnPosition) {
  Load(1001, Linear);
  Click(1, XAt(.995), YAt(1));
  Click(2, XAt(.5), YAt(1));
  EXPECT_TRUE(Cursors[1].FlipLabel);
  EXPECT_FALSE(Cursors[2].FlipLabel);
  Record();
  PlaceCursor(static_cast<float>(XAt(.995)), static_cast<float>(YAt(1)), true, 1);
  const auto left = PrintsOf(Cursors[1].XText);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_LT(left[0].x1, Cursors[1].X);
  Click(1, XAt(.5), YAt(2));
  Click(2, XAt(.995), YAt(2));
  EXPECT_FALSE(Cursors[1].FlipLabel);
  EXPECT_TRUE(Cursors[2].FlipLabel);
}

TEST_F(CursorTest, RefusedPlacementsDrawNothing) {
  Load(1001, Linear);
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"button above 2", [] {}},
      {"cursor source not displayed", [] { instrument::Channels[1].Displayed = false; }},
      {"no cursor source", [] { Cursors[1].Source = 0; }},
      {"empty window", [] { acquisition::ZoomEnd = acquisition::ZoomStart; }},
      {"source without samples", [] { acquisition::NumPoints[1] = 0; }},
  };
  for (const auto& c : cases) {
    Load(1001, Linear);
    c.arrange();
    frmKeysight::lblScreen.SetCaption("before");
    Record();
    const int yields = ui.yields;
    PlaceCursor(static_cast<float>(XAt(.5)), static_cast<float>(YAt(0)), true, c.what[0] == 'b' ? 4 : 1);
    EXPECT_TRUE(Screen().Calls().empty()) << c.what;
    EXPECT_EQ(ui.yields, yields) << c.what;
    EXPECT_FALSE(Cursors[1].Active) << c.what;
    EXPECT_EQ(Status(), "before") << c.what;
  }
}

TEST_F(CursorTest, AMoveWithoutAButtonStoresNothing) {
  Load(1001, Linear);
  Click(1, XAt(.25), YAt(1));
  const CursorState before = Cursors[1];
  Record();
  picScreen_MouseMove(0, 0, static_cast<float>(XAt(.7)), static_cast<float>(YAt(-1)));
  EXPECT_TRUE(Screen().Calls().empty());
  EXPECT_EQ(Cursors[1].X, before.X);
  EXPECT_EQ(Cursors[1].XText, before.XText);
  EXPECT_EQ(Status(), "[L:250.00µs 500.00mV]");
}

TEST_F(CursorTest, SpectrumViewReadOutsAndTheZoomCentre) {
  Spectrum();
  acquisition::SpectrumLevels[103] = -20;
  Record();
  // Bin 102.4 lies under 100 kHz; the peak within 15 twips is bin 103.
  Click(1, XAt(.2), GridTop + (GridBottom - GridTop) / 4);
  const CursorState& l = Cursors[1];
  EXPECT_EQ(l.XText, "100.000kHz");
  EXPECT_EQ(l.YText, "-40.00dBV");
  EXPECT_EQ(l.TraceText, "-20.00dBV");
  EXPECT_NEAR(l.TraceY, GridTop + 20.0 / 160 * (GridBottom - GridTop), 1e-9);
  EXPECT_NEAR(l.SpanCentre, 100000, .1);
  EXPECT_EQ(l.SampleIndex, 102);
  EXPECT_EQ(Status(), "[L:100.000kHz -40.00dBV]");
  // The cached frame goes back first.
  ASSERT_FALSE(Screen().Calls().empty());
  EXPECT_EQ(Screen().Calls().front().kind, platform::PictureCall::Kind::SetPicture);

  // L placed again: the difference uses its new frequency. Either button
  // moves the zoom centre.
  Click(1, XAt(.3), GridTop + (GridBottom - GridTop) / 2);
  Click(2, XAt(.4), GridTop + (GridBottom - GridTop) / 8);
  EXPECT_EQ(Status(), "[L:150.000kHz -80.00dBV] [R:200.000kHz -20.00dBV] [D:50.000kHz 60.00dBV]");
  EXPECT_NEAR(Cursors[1].SpanCentre, 200000, .1);

  // Below the graticule the cursor goes.
  Click(2, XAt(.4), GridBottom + 10);
  EXPECT_FALSE(Cursors[2].Active);
  EXPECT_EQ(Status(), "[L:150.000kHz -80.00dBV]");
}

TEST_F(CursorTest, SpectrumViewIgnoresClicksBeforeTheFirstSpectrum) {
  Spectrum();
  acquisition::SpectrumReady = false;
  frmKeysight::lblScreen.SetCaption("before");
  Click(1, XAt(.2), YAt(0));
  EXPECT_FALSE(Cursors[1].Active);
  EXPECT_EQ(Status(), "before");
  EXPECT_DOUBLE_EQ(Cursors[1].SpanCentre, 0);
}

TEST_F(CursorTest, FlatSpectrumShowsTheOneLevel) {
  Spectrum();
  acquisition::FftScale = 2;
  acquisition::SpectrumTop = acquisition::SpectrumBottom = 0;
  Click(1, XAt(.5), YAt(1));
  EXPECT_TRUE(Cursors[1].Active);
  EXPECT_EQ(Cursors[1].YText, "0.00mV");
  EXPECT_EQ(Cursors[1].XText, "250.000kHz");
  EXPECT_TRUE(std::isfinite(Cursors[1].TraceY));
}

// A zoomed record of 10000 samples: window 4000..4999.
class OverviewDragTest : public CursorTest {
 protected:
  void SetUp() override {
    CursorTest::SetUp();
    Load(10000, [](int32_t i) { return std::sin(i / 100.0); });
    SetWindow(4000, 4999);
  }
  static void SetWindow(int32_t s, int32_t e) {
    acquisition::ZoomStart = s;
    acquisition::ZoomEnd = e;
    acquisition::ZoomMode = 0;
    for (int ch = 1; ch <= 4; ++ch) {
      instrument::Channels[ch].FirstIndex = s;
      instrument::Channels[ch].LastIndex = e;
    }
    RefreshScreen();
  }
  static double StripY() { return (OverviewTop + OverviewBottom) / 2; }
  static void Drag(double fraction) {
    picScreen_MouseMove(1, 0, static_cast<float>(XAt(fraction)), static_cast<float>(StripY()));
  }
};

TEST_F(OverviewDragTest, TheWindowFollowsTheMouseAndKeepsItsWidthInside) {
  picScreen_MouseDown(1, 0, static_cast<float>(XAt(.5)), static_cast<float>(StripY()));
  // The window of 999 samples is centred on the sample under the mouse.
  EXPECT_NEAR(acquisition::ZoomStart, 4500, 1);
  EXPECT_NEAR(acquisition::ZoomEnd, 5500, 1);
  Drag(.2);
  EXPECT_NEAR(acquisition::ZoomStart, 1500, 1);
  EXPECT_NEAR(acquisition::ZoomEnd - acquisition::ZoomStart, 999, 1);
  for (int ch = 1; ch <= 4; ++ch) {
    EXPECT_EQ(instrument::Channels[ch].FirstIndex, acquisition::ZoomStart);
    EXPECT_EQ(instrument::Channels[ch].LastIndex, acquisition::ZoomEnd);
  }
  EXPECT_TRUE(Dragged);
  EXPECT_FALSE(Cursors[1].Active);
  // The window box and the centre time on a black box right of it.
  Record();
  Drag(.3);
  const auto boxes = CallsOf(Kind::Box, 0x0080FF);
  ASSERT_EQ(boxes.size(), 1u);
  const double p = (acquisition::ZoomEnd - acquisition::ZoomStart) / 9999.0 * (GridRight - GridLeft);
  const int32_t s = acquisition::ZoomStart, e = acquisition::ZoomEnd;
  EXPECT_NEAR(boxes[0].x1, XAt(.3) - p / 2, 1e-2);
  EXPECT_NEAR(boxes[0].x2, XAt(.3) + p / 2, 1e-2);
  EXPECT_NEAR(s, 2500, 1);
  EXPECT_EQ(PrintsOf(FormatTime((s * 1e-6 + e * 1e-6 + 1e-6) / 2)).size(), 1u);
  EXPECT_EQ(CallsOf(Kind::FilledBox, 0).size(), 1u);
  // Meeting the start: the window never reaches below sample 0.
  Drag(0);
  EXPECT_EQ(acquisition::ZoomStart, 0);
  EXPECT_NEAR(acquisition::ZoomEnd, 500, 1);

  // On release the time view is redrawn with the new window, and the
  // window stays the one drawn (at the record's start a further placement
  // would narrow it again).
  const int32_t end = acquisition::ZoomEnd;
  Record();
  picScreen_MouseUp(1, 0, static_cast<float>(XAt(0)), static_cast<float>(StripY()));
  EXPECT_FALSE(MouseDown);
  EXPECT_EQ(acquisition::ZoomStart, 0);
  EXPECT_EQ(acquisition::ZoomEnd, end);
  EXPECT_EQ(instrument::Channels[1].LastIndex, end);
  const auto window = CallsOf(Kind::Box, 0x0080FF);
  ASSERT_EQ(window.size(), 1u);
  EXPECT_EQ(window.front().x1, GridLeft);
  EXPECT_NEAR(window.front().x2, XAt(acquisition::ZoomEnd / 9999.0), 2);
}

TEST_F(OverviewDragTest, DraggingAtTheRecordsEndNeverEmptiesOrTurnsTheWindow) {
  // The right edge (a float just inside the graticule).
  const double edge = .9999;
  picScreen_MouseDown(1, 0, static_cast<float>(XAt(edge)), static_cast<float>(StripY()));
  for (int i = 0; i < 30; ++i) {
    Drag(edge);
    ASSERT_LE(acquisition::ZoomStart, acquisition::ZoomEnd);
    ASSERT_GE(acquisition::ZoomEnd - acquisition::ZoomStart, 2);
    ASSERT_EQ(acquisition::ZoomEnd, 9999);
  }
  // It can still be dragged back.
  Drag(.5);
  EXPECT_NEAR(acquisition::ZoomStart, 4999, 1);
  EXPECT_EQ(acquisition::ZoomEnd - acquisition::ZoomStart, 2);
  for (int i = 0; i < 30; ++i) Drag(0);
  EXPECT_EQ(acquisition::ZoomStart, 0);
  EXPECT_EQ(acquisition::ZoomEnd, 2);
  picScreen_MouseUp(1, 0, static_cast<float>(XAt(0)), static_cast<float>(StripY()));
}

TEST_F(OverviewDragTest, AnUnzoomedRecordOnlyLosesTheCursor) {
  SetWindow(0, 9999);
  Click(1, XAt(.5), YAt(0));
  ASSERT_TRUE(Cursors[1].Active);
  Click(1, XAt(.2), StripY());
  EXPECT_FALSE(Cursors[1].Active);
  EXPECT_FALSE(Dragged);
  EXPECT_EQ(acquisition::ZoomStart, 0);
  EXPECT_EQ(acquisition::ZoomEnd, 9999);
}

// The real screen widget of the main window hands its mouse events over.
TEST_F(CursorTest, MouseThroughTheScreenWidget) {
  Load(1001, Linear);
  frmKeysight::Window w;
  w.resize(1300, 900);
  w.show();
  QApplication::processEvents();
  QApplication::processEvents();
  QWidget* screen = w.findChild<QWidget*>("picScreen");
  ASSERT_NE(screen, nullptr);
  ASSERT_GT(GridRight, GridLeft);
  auto send = [&](QEvent::Type type, double fx, double div, Qt::MouseButton b, Qt::MouseButtons held) {
    const QPointF at(XAt(fx) / 15, YAt(div) / 15);
    QMouseEvent e(type, at, screen->mapToGlobal(at), b, held, Qt::NoModifier);
    QApplication::sendEvent(screen, &e);
  };
  auto pixel = [&](double fx, double div) {
    return platform::FromQColor(frmKeysight::picScreen.Image().pixelColor(
        platform::Picture::ToPixel(XAt(fx)), platform::Picture::ToPixel(YAt(div))));
  };
  send(QEvent::MouseButtonPress, .25, 1, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(MouseDown);
  EXPECT_EQ(Status(), "[L:250.00µs 500.00mV]");
  EXPECT_EQ(pixel(.25, 3.5), kColourL);
  send(QEvent::MouseMove, .5, 1, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(Status(), "[L:500.00µs 500.00mV]");
  // The cached frame came back before the new cursor: the old line is gone.
  EXPECT_NE(pixel(.25, 3.5), kColourL);
  EXPECT_EQ(pixel(.5, 3.5), kColourL);
  send(QEvent::MouseButtonRelease, .5, 1, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(MouseDown);
  EXPECT_EQ(pixel(.5, 3.5), kColourL);

  send(QEvent::MouseButtonPress, .75, -1.5, Qt::RightButton, Qt::RightButton);
  send(QEvent::MouseButtonRelease, .75, -1.5, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(Status(), "[L:500.00µs 500.00mV] [R:750.00µs -750.00mV] [D:250.00µs 4.000kHz -1.25V]");
  EXPECT_EQ(pixel(.75, 3.5), kColourR);
  // A move without a button changes nothing.
  send(QEvent::MouseMove, .1, 0, Qt::NoButton, Qt::NoButton);
  EXPECT_DOUBLE_EQ(Cursors[2].XValue, 750e-6);
  EXPECT_EQ(pixel(.75, 3.5), kColourR);
  w.hide();
}

// The cursor-source tools, clicked on the real tool bar.
TEST_F(CursorTest, CursorSourceTools) {
  Load(1001, Linear, 2);
  instrument::Channels[3].Displayed = false;
  frmKeysight::Window w;
  auto& bar = frmKeysight::SSActiveToolBars1;
  {
    mainwin::ToolbarBusyScope busy;
    bar.SetState("ID_CSR1", 1);
  }
  Markers[0].Active = true;
  Click(1, XAt(.5), YAt(0));
  instrument::RedrawPending = false;

  // A channel that is not displayed: the tool of the current source is
  // pressed again and nothing else changes.
  bar.Click("ID_CSR3");
  EXPECT_EQ(bar.State("ID_CSR1"), 1);
  EXPECT_EQ(bar.State("ID_CSR3"), 0);
  EXPECT_EQ(Cursors[1].Source, 1);
  EXPECT_TRUE(Cursors[1].Active);
  EXPECT_TRUE(Markers[0].Active);
  EXPECT_FALSE(instrument::RedrawPending);

  // A displayed channel without samples: the same.
  instrument::Channels[3].Displayed = true;
  bar.Click("ID_CSR3");
  EXPECT_EQ(bar.State("ID_CSR1"), 1);
  EXPECT_EQ(Cursors[1].Source, 1);

  // A displayed channel with data: both cursors move to it, the markers are
  // cleared and the screen redrawn.
  instrument::Channels[3].Displayed = false;
  instrument::RedrawPending = false;
  bar.Click("ID_CSR2");
  EXPECT_EQ(Cursors[1].Source, 2);
  EXPECT_EQ(Cursors[2].Source, 2);
  for (const auto& m : Markers) EXPECT_FALSE(m.Active);
  EXPECT_TRUE(instrument::RedrawPending) << Status();
  EXPECT_EQ(bar.State("ID_CSR2"), 1);

  // In the spectrum view the tools do nothing.
  instrument::ScopeView = false;
  instrument::RedrawPending = false;
  bar.Click("ID_CSR1");
  EXPECT_EQ(Cursors[1].Source, 2);
  EXPECT_FALSE(instrument::RedrawPending);
}

}  // namespace
