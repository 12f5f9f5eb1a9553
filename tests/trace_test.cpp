/*
 * Draws made-up records on the emulated screen and checks the result in three ways: the recorded
 * drawing calls, the stored plot positions and the finished pixels. The record, the zoom window
 * and the timebase live in globals that the drawing code reads, so a test fills the channels
 * first, then changes what it needs, and draws last. DrawOne lays out the screen and records a
 * single channel; Segments then picks that channel's lines in the graticule out of the calls. The
 * last tests compare whole images or follow a full refresh of all the channels.
 */
#include <QImage>
#include <algorithm>
#include <cmath>

#include "display/layout.h"
#include "display/screen.h"
#include "display/trace.h"
#include "main_window/frmKeysight.h"
#include "support/screen_fixture.h"

namespace {

using Kind = platform::PictureCall::Kind;
using namespace display;
using acquisition::PlotX;
using acquisition::PlotY;
using acquisition::Times;
using acquisition::Volts;

// Colours keep red in the lowest byte, so 0x00FFFF is full red and green without blue.
constexpr uint32_t kYellow = 0x00FFFF;

class TraceTest : public ScreenTest {
 protected:
  // Draws channel n over a freshly laid-out screen, recording the calls.
  void DrawOne(int16_t n) {
    // The layout is drawn before recording starts, which keeps the graticule's own lines out of
    // the calls. The last argument of DrawTrace is false to draw; true only puts the cached frame
    // back.
    DrawScreen(true, true);
    Record();
    DrawTrace(n, true, false);
  }
  // Recorded trace segments of channel n inside the graticule.
  std::vector<platform::PictureCall> Segments(int16_t n) {
    // Lines are chosen by colour and by where they start; the end point is not checked. The
    // overview strip may use the same colour, but it lies below the graticule and is left out.
    std::vector<platform::PictureCall> out;
    for (const auto& l : CallsOf(Kind::Line, ChannelColor(n)))
      if (l.x1 >= GridLeft && l.x1 <= GridRight && l.y1 >= GridTop && l.y1 <= GridBottom &&
          !(l.y1 == l.y2 && l.x2 == GridLeft - 10))  // not the ground marker's lead
        out.push_back(l);
    return out;
  }
  void Zoom(int32_t start, int32_t end, double mode = 0) {
    // Both ends are inclusive sample indices. They go into the shared window and into channels 1
    // to 4 alike, so a bound that a test gave to one channel before this call is lost.
    acquisition::ZoomStart = start;
    acquisition::ZoomEnd = end;
    acquisition::ZoomMode = mode;
    for (int ch = 1; ch <= 4; ++ch) {
      instrument::Channels[ch].FirstIndex = start;
      instrument::Channels[ch].LastIndex = end;
    }
  }
};

TEST_F(TraceTest, RecordOfTenDivisionsSpansTheGraticule) {
  FillChannels(1000, 1);
  DrawOne(1);
  const auto seg = Segments(1);
  // Each segment joins two neighbouring samples, so 1000 samples give 999 segments.
  ASSERT_EQ(seg.size(), 999u);
  EXPECT_DOUBLE_EQ(seg.front().x1, GridLeft);
  EXPECT_NEAR(seg.back().x2, GridRight, 1e-6);
  EXPECT_DOUBLE_EQ(TraceStartX, GridLeft);
  EXPECT_NEAR(TraceEndX, GridRight, 1e-6);
  EXPECT_DOUBLE_EQ(TraceVoltSpan, 8 * 0.5);
  // Sample i: x from its time, y from its voltage about the offset.
  const double w = GridRight - GridLeft, hgt = GridBottom - GridTop;
  // The width is divided by the 999 intervals and not by the 1000 samples, which puts sample 137
  // at 137/999 of the way and the last one on the right edge. Upwards the screen holds 4 V: +2 V
  // lies on GridTop and -2 V on GridBottom. Index 998 is the last one that starts a segment.
  for (int i : {0, 137, 500, 998}) {
    const double x = (Times[1][i] - Times[1][0]) / (999 * acquisition::XIncrement[1]) * w + GridLeft;
    const double y = (2.0 - Volts[1][i]) / 4.0 * hgt + GridTop;
    EXPECT_NEAR(seg[i].x1, x, 1e-6) << i;
    EXPECT_NEAR(seg[i].y1, y, 1e-6) << i;
    // nearbyint rounds an exact half to the even number in the default mode, and the stored
    // positions are expected to do the same.
    EXPECT_EQ(PlotX[1][i], static_cast<int32_t>(std::nearbyint(x))) << i;
    EXPECT_EQ(PlotY[1][i], static_cast<int32_t>(std::nearbyint(y))) << i;
  }
}

TEST_F(TraceTest, DoubleLengthRecordShowsItsCentredMiddleHalf) {
  FillChannels(2000, 1);
  acquisition::TimebaseScale = 0.5e-4;  // the record lasts twenty divisions: k = 2
  // The marker shows which entries the draw writes. With k = 2, 1000 of the 2000 samples fit and
  // 500 are skipped on either side, so the marker must survive at 499 and 1500 but not at 500.
  std::fill(PlotY[1].begin(), PlotY[1].end(), 12345);
  DrawOne(1);
  const auto seg = Segments(1);
  ASSERT_EQ(seg.size(), 999u);  // samples 500..1499
  EXPECT_NEAR(TraceStartX, GridLeft, 1e-6);
  EXPECT_EQ(PlotY[1][499], 12345);  // skipped segments keep their old values
  EXPECT_NE(PlotY[1][500], 12345);
  EXPECT_EQ(PlotY[1][1500], 12345);
  EXPECT_NEAR(seg.front().x1, GridLeft, 1e-6);
  EXPECT_LE(seg.back().x2, GridRight);
}

TEST_F(TraceTest, SamplesBeyondFourDivisionsLieOnTheEdges) {
  FillChannels(1000, 1);
  // Runs of ten samples alternate between -3 V and +3 V, starting low, so both edges get plenty of
  // flat segments.
  for (int i = 0; i < 1000; ++i) Volts[1][i] = (i / 10) % 2 ? 3.0 : -3.0;  // +-6 div at 0.5 V/div
  DrawOne(1);
  int top = 0, bottom = 0;
  for (const auto& l : Segments(1)) {
    EXPECT_TRUE(l.y1 == GridTop || l.y1 == GridBottom);
    top += l.y1 == GridTop;
    bottom += l.y1 == GridBottom;
  }
  // About half of the 999 segments start on each edge. The counts also guard against an empty
  // list, for which the loop above would check nothing.
  EXPECT_GT(top, 400);
  EXPECT_GT(bottom, 400);
}

TEST_F(TraceTest, ZoomWindowAppliesToEveryChannelAndStaysInsideEachRecord) {
  FillChannels(1000, 2);
  // Channel 2 holds fewer samples than the shared bound; what lies past its
  // record is stale and must never be drawn.
  acquisition::NumPoints[2] = 150;
  for (int i = 150; i < 1000; ++i) Volts[2][i] = 100.0;
  Zoom(100, 199);
  DrawOne(1);
  const auto one = Segments(1);
  ASSERT_EQ(one.size(), 99u);
  EXPECT_DOUBLE_EQ(one.front().x1, GridLeft);
  EXPECT_NEAR(one.back().x2, GridRight, 1e-6);

  Record();
  DrawTrace(2, true, false);
  const auto two = Segments(2);
  EXPECT_EQ(two.size(), 49u);  // samples 100..149 only
  // A stale 100 V sample would be held at the top edge. Testing the end point also catches a
  // segment running from sample 149 into 150.
  for (const auto& l : two) EXPECT_GT(l.y2, GridTop);
  EXPECT_TRUE(frmKeysight::lblScreen.Caption().empty());
}

TEST_F(TraceTest, OverviewStripShowsTheWholeRecordAndTheWindow) {
  FillChannels(1000, 2);
  // The first two cases draw the strip. Each of the other four changes one condition of the first:
  // mode 2, the mouse held down, channel 2, or no zoom.
  struct Case {
    bool zoom;
    double mode;
    bool mouse;
    int16_t n;
    bool drawn;
  } cases[] = {
      {true, 0, false, 1, true},  {true, 1, false, 1, true}, {true, 2, false, 1, false},
      {true, 0, true, 1, false},  {true, 0, false, 2, false}, {false, 0, false, 1, false},
  };
  for (const auto& c : cases) {
    if (c.zoom) Zoom(300, 399, c.mode);
    else Zoom(0, 999, c.mode);
    display::MouseDown = c.mouse;
    DrawOne(c.n);
    const auto orange = CallsOf(Kind::Box, 0x0080FF);
    const auto grey = CallsOf(Kind::Line, 0x808080);
    SCOPED_TRACE(testing::Message() << c.zoom << c.mode << c.mouse << c.n);
    EXPECT_EQ(orange.size(), c.drawn ? 1u : 0u);
    EXPECT_EQ(!grey.empty(), c.drawn);
    if (!c.drawn) continue;
    // Inside the window in the channel colour, the rest of the record grey.
    int inWindow = 0;
    for (const auto& l : CallsOf(Kind::Line, kYellow)) inWindow += l.y1 >= OverviewTop;
    // The strip has one segment more than the 99 a window of 100 samples has in the graticule,
    // because sample 399 is still joined to 400 there.
    EXPECT_EQ(inWindow, 100);  // segments 300..399
    const double w = GridRight - GridLeft;
    // The box is placed by sample index over the whole record, so index 300 lies at 300/999 of the
    // width.
    EXPECT_NEAR(orange[0].x1, 300.0 / 999 * w + GridLeft, 1e-6);
    EXPECT_NEAR(orange[0].x2, 399.0 / 999 * w + GridLeft, 1e-6);
    EXPECT_EQ(orange[0].y1, OverviewTop + 30);
    EXPECT_EQ(orange[0].y2, OverviewBottom - 30);
    for (const auto& l : grey) {
      EXPECT_GE(l.y1, OverviewTop);
      EXPECT_LE(l.y1, OverviewBottom);
    }
  }
}

TEST_F(TraceTest, TimeLabelsAndTimebaseReadout) {
  // These are the UTF-8 bytes of the micro sign. The s can follow directly because it is no hex
  // digit; a letter from a to f would be read as part of the escape.
  const std::string us = "\xC2\xB5s";
  FillChannels(1000, 1);
  // Samples are 1 µs apart and start at -500 µs. The readout is a tenth of the window: 1000
  // samples give 100 µs, 998 give 99.80 µs. The right label is the time one sample past the end
  // where there is one, so 199 gives -300 µs, while 999, the last sample, gives 499 µs. A holdoff
  // of 40 ns adds no text, one of 1 µs does.
  struct Case {
    int32_t start, end;
    double holdoff;
    std::string readout, left, right;
  } cases[] = {
      {0, 999, 4e-8, "100.00" + us, "-500.00" + us, "499.00" + us},
      {0, 999, 1e-6, "100.00" + us + "  [Ho:1.00" + us + "]", "-500.00" + us, "499.00" + us},
      {100, 199, 0, "10.00" + us + "?", "-400.00" + us, "-300.00" + us},
      {0, 997, 0, "99.80" + us, "-500.00" + us, "498.00" + us},
  };
  for (const auto& c : cases) {
    Zoom(c.start, c.end);
    instrument::TriggerHoldoff = c.holdoff;
    DrawOne(1);
    SCOPED_TRACE(c.readout);
    const auto r = PrintsOf(c.readout);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0].x1, GridLeft + 0.5 * (GridRight - GridLeft));
    EXPECT_EQ(r[0].y1, 0);
    EXPECT_EQ(r[0].fontSize, 10);
    EXPECT_EQ(r[0].color, 0xFFFFFFu);
    // Text measurements depend on the current font size, so it is set to the labels' size before
    // their height and width are used below.
    Screen().SetFontSize(8);
    const auto l = PrintsOf(c.left);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back().x1, GridLeft);
    EXPECT_DOUBLE_EQ(l.back().y1, GridBottom + 0.1 * Screen().TextHeight(c.left));
    const auto rt = PrintsOf(c.right);
    ASSERT_FALSE(rt.empty());
    EXPECT_DOUBLE_EQ(rt.back().x1, GridRight - Screen().TextWidth(c.right));
  }
}

TEST_F(TraceTest, ZeroTimebaseReportsTheChannelAndStillCachesTheFrame) {
  FillChannels(1000, 3);
  acquisition::TimebaseScale = 0;
  DrawScreen(true, true);
  DrawTrace(3, true, false);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "DATA ERROR CH3");
  // The cache must match the screen even after the error, or a later restore would bring back an
  // older frame.
  EXPECT_EQ(frmKeysight::picTemp.Image(), Screen().Image());
}

TEST_F(TraceTest, RestoreOnlyPutsTheCachedFrameBack) {
  FillChannels(1000, 1);
  DrawScreen(true, true);
  DrawTrace(1, true, false);
  const QImage frame = Screen().Image();
  EXPECT_EQ(frmKeysight::picTemp.Image(), frame);
  Screen().SetForeColor(0x0000FF);
  Screen().Line(GridLeft, GridTop, GridRight, GridBottom);  // a cursor, say
  Screen().Circle(3000, 3000, 200);
  // Proves that the overlay changed the picture; otherwise the comparison after the restore would
  // mean nothing.
  EXPECT_NE(Screen().Image(), frame);
  DrawTrace(1, true, true);
  EXPECT_EQ(Screen().Image(), frame);
}

TEST_F(TraceTest, NothingOfATraceLiesOutsideTheGraticule) {
  FillChannels(3000, 1);
  for (int i = 0; i < 3000; ++i) Volts[1][i] *= 4;  // +-12 div
  acquisition::TimebaseScale = 0.5e-4;             // and twice the screen's duration
  DrawScreen(true, true);
  DrawTrace(1, true, false);
  const QImage withTrace = Screen().Image();
  // With no segments left to draw, the second image differs from the first only by the trace.
  // Yellow pixels found in both belong to the layout and are not counted.
  instrument::Channels[1].LastIndex = 0;  // the same screen without the trace
  DrawScreen(true, true);
  DrawTrace(1, true, false);
  const QImage without = Screen().Image();
  const QRgb yellow = platform::ToQColor(kYellow).rgb();
  const int l = platform::Picture::ToPixel(GridLeft), r = platform::Picture::ToPixel(GridRight);
  const int t = platform::Picture::ToPixel(GridTop), b = platform::Picture::ToPixel(GridBottom);
  int inside = 0, outside = 0;
  for (int y = 0; y < withTrace.height(); ++y)
    for (int x = 0; x < withTrace.width(); ++x) {
      if (withTrace.pixel(x, y) != yellow || without.pixel(x, y) == yellow) continue;
      (x >= l && x <= r && y >= t && y <= b ? inside : outside)++;
    }
  // Without a lower bound, a trace that was never drawn would also pass the check for nothing
  // outside.
  EXPECT_GT(inside, 500);  // channel 1 is drawn in yellow
  EXPECT_EQ(outside, 0);
}

TEST_F(TraceTest, MergedDrawingIsPixelIdenticalToSegmentBySegment) {
  FillChannels(40000);
  instrument::Channels[3].LastIndex = 39000;
  // The unzoomed pass has to come first, as nothing undoes the zoom. Zoom also overwrites channel
  // 3's shorter end, so that case is covered in the first pass only.
  for (bool zoomed : {false, true}) {
    if (zoomed) Zoom(5000, 29999);
    Screen().SetMergeRuns(true);
    RefreshScreen();
    const QImage merged = Screen().Image();
    Screen().SetMergeRuns(false);
    RefreshScreen();
    EXPECT_EQ(merged, Screen().Image()) << "zoomed " << zoomed;
  }
}

TEST_F(TraceTest, RefreshDrawsDisplayedChannelsWithTheTriggerChannelLast) {
  FillChannels(1000);
  instrument::TriggerChannel = 2;
  instrument::ActiveChannel = 2;
  // Lists the channels in the order their colours first appear among the lines starting in the
  // graticule. The channel drawn last lies on top of the others.
  auto order = [&] {
    Record();
    RefreshScreen();
    std::vector<int> seen;
    for (const auto& c : Screen().Calls()) {
      if (c.kind != Kind::Line || c.y1 < GridTop || c.y1 > GridBottom || c.x1 < GridLeft) continue;
      for (int ch = 1; ch <= 4; ++ch)
        if (c.color == ChannelColor(ch) && std::find(seen.begin(), seen.end(), ch) == seen.end())
          seen.push_back(ch);
    }
    return seen;
  };
  EXPECT_EQ(order(), (std::vector<int>{1, 3, 4, 2}));
  instrument::Channels[3].Displayed = false;
  EXPECT_EQ(order(), (std::vector<int>{1, 4, 2}));
  EXPECT_TRUE(instrument::RedrawPending);

  // A record of another length is drawn while the whole record is shown and
  // left out while zoomed.
  instrument::Channels[3].Displayed = true;
  acquisition::NumPoints[4] = 900;
  Zoom(0, 999, 2);
  EXPECT_EQ(order(), (std::vector<int>{1, 3, 4, 2}));
  Zoom(100, 199);
  EXPECT_EQ(order(), (std::vector<int>{1, 3, 2}));
}

}  // namespace
