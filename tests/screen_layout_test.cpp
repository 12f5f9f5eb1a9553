/*
 * Redraws the simulated scope screen and checks where things land, using three kinds of evidence:
 * the layout globals that DrawScreen leaves behind, the drawing calls captured after Record(), and
 * pixels of the finished image. Positions are in the surface's own units, and ToPixel converts
 * them where an image is indexed. The layout globals hold the values of the latest redraw, so an
 * expectation built from them must be read before another redraw moves them. Text positions are
 * measured in the surface's current font, so the font size is set before measuring.
 */
#include <QImage>

#include "display/format.h"
#include "display/layout.h"
#include "display/screen.h"
#include "support/screen_fixture.h"

namespace {

using platform::PictureCall;
using Kind = platform::PictureCall::Kind;
using namespace display;

// The graticule is 15.5 nineteenths of the width. Its left margin is 0.45 nineteenths in the
// unsplit time view and 0.8 otherwise, so the right edge falls at 15.95 or 16.3 nineteenths.
TEST_F(ScreenTest, LayoutFollowsViewSplitAndSize) {
  struct Case {
    bool timeView, split;
    double f;
  } cases[] = {{true, false, 0.45}, {false, false, 0.8}, {true, true, 0.8}, {false, true, 0.8}};
  for (int size : {0, 1}) {
    Screen().Resize(size ? 1600 : 900, size ? 1000 : 600);
    const double w = Screen().Width(), h = Screen().Height();
    for (const auto& c : cases) {
      instrument::MdiSpectrumOn = c.split;
      // The value -1 cannot come from the layout, so finding it afterwards shows that the redraw
      // left both globals alone. Without this reset the last case would still see the values set
      // by the split time case before it.
      ScopeTop = ScopeBottom = -1;
      DrawScreen(true, c.timeView);
      SCOPED_TRACE(testing::Message() << w << " " << c.timeView << c.split);
      EXPECT_DOUBLE_EQ(GridLeft, w / 19 * c.f);
      EXPECT_DOUBLE_EQ(GridRight - GridLeft, w * 15.5 / 19);
      EXPECT_DOUBLE_EQ(ScreenTop, h / 11.5 * 0.45);
      EXPECT_DOUBLE_EQ(ScreenBottom, ScreenTop + h * 9.2 / 11.5);
      EXPECT_DOUBLE_EQ(OverviewBottom, h - 30);
      EXPECT_EQ(TraceStartX, GridLeft);
      EXPECT_EQ(TraceEndX, GridRight);
      // 4.6 is half of the 9.2 used for the full height, so this is the midpoint between ScreenTop
      // and ScreenBottom.
      const double half = ScreenTop + h * 4.6 / 11.5;
      if (!c.split) {
        EXPECT_EQ(GridTop, ScreenTop);
        EXPECT_EQ(GridBottom, ScreenBottom);
      } else if (c.timeView) {
        EXPECT_EQ(GridTop, ScreenTop);
        EXPECT_DOUBLE_EQ(GridBottom, half);
        EXPECT_EQ(ScopeTop, ScreenTop);
        EXPECT_DOUBLE_EQ(ScopeBottom, half);
      } else {
        // The lower graticule starts 300 units below the midpoint, which leaves a gap between the
        // halves.
        EXPECT_DOUBLE_EQ(GridTop, half + 300);
        EXPECT_DOUBLE_EQ(GridBottom, ScreenBottom);
        EXPECT_EQ(ScopeTop, -1);  // only the time half sets them
      }
      // The cache is sized like the screen at every redraw.
      EXPECT_EQ(frmKeysight::picTemp.PixelWidth(), Screen().PixelWidth());
      EXPECT_EQ(frmKeysight::picTemp.PixelHeight(), Screen().PixelHeight());
    }
  }
}

TEST_F(ScreenTest, EmptyGraticuleHasGridAndTicksOnly) {
  Record();
  DrawScreen(false, true);
  EXPECT_TRUE(CallsOf(Kind::Print).empty());
  const auto grey = CallsOf(Kind::Line, 0x404040);
  // Seven and nine inner lines divide the graticule into 8 by 10 divisions. The other 73 grey
  // lines are ticks, 34 of which are picked out below.
  EXPECT_EQ(grey.size(), 7u + 9u + 34u + 39u);
  const auto boxes = CallsOf(Kind::Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].color, 0xFFFFFFu);
  EXPECT_EQ(boxes[0].x1, GridLeft);
  EXPECT_EQ(boxes[0].y2, GridBottom);
  // Tick rows on the vertical centre line fall between the grid lines.
  const double w = Screen().Width(), cx = (GridLeft + GridRight) / 2;
  int ticks = 0;
  // A tick is a horizontal stroke reaching w / 300 to either side of cx + 10. The doubles are
  // compared exactly, so rearranging this arithmetic can make the match fail.
  for (const auto& l : grey)
    if (l.y1 == l.y2 && l.x1 == cx + 10 - w / 300 && l.x2 == cx + 10 + w / 300) ++ticks;
  EXPECT_EQ(ticks, 34);

  const QImage img = Screen().Image();
  EXPECT_EQ(PixelAt(GridLeft + 200, GridTop + 200), 0u);  // black background
  EXPECT_EQ(PixelAt(GridLeft, (GridTop + GridBottom) / 2 + 100), 0xFFFFFFu);   // border
  EXPECT_EQ(PixelAt(GridRight, GridTop + 500), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(GridLeft + (GridRight - GridLeft) / 10, GridTop + 200), 0x404040u);  // grid
  EXPECT_EQ(CountColour(img, 0xC00000), 0);  // no title box
  // Two pixels past the right edge clears the border line, so the whole remaining strip must be
  // black when no panels are drawn.
  const int right = platform::Picture::ToPixel(GridRight) + 2;
  EXPECT_EQ(CountColour(img, 0, QRect(right, 0, img.width() - right, img.height())),
            (img.width() - right) * img.height());
}

TEST_F(ScreenTest, PanelsTitleAndHeadersSitWhereTheLayoutSays) {
  Record();
  DrawScreen(true, true);
  const double w = Screen().Width();
  const double x1 = GridRight + 30, x2 = w - 30;
  // Colours carry blue in the high byte and red in the low one, so 0xC00000 is blue.
  const auto filled = CallsOf(Kind::FilledBox, 0xC00000);
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_EQ(filled[0].x1, x1);
  EXPECT_EQ(filled[0].y1, 30);
  EXPECT_EQ(filled[0].x2, x2);
  EXPECT_EQ(filled[0].y2, ScreenTop - 30);
  EXPECT_EQ(PixelAt((x1 + x2) / 2 + 600, 60), 0xC00000u);  // the title box is blue
  EXPECT_EQ(PixelAt(x1, 120), 0xFFFFFFu);                 // with a white outline

  Screen().SetFontSize(8);
  const auto title = PrintsOf("Veltrane");
  ASSERT_EQ(title.size(), 1u);
  EXPECT_DOUBLE_EQ(title[0].x1, (x1 + x2) / 2 - Screen().TextWidth("Veltrane") / 2);
  EXPECT_DOUBLE_EQ(title[0].y1, ScreenTop / 2 - Screen().TextHeight("Veltrane") / 2);
  EXPECT_EQ(title[0].color, 0xFFFFFFu);

  const double hA = Screen().TextHeight("Acquisition");
  EXPECT_DOUBLE_EQ(AcqPanelTop, ScreenTop + 1.5 * hA);
  // This quarter height is used as a distance from the surface's top, without adding ScreenTop.
  // With h = 11.5 the graticule runs from 0.45 to 9.65, so top4 is 2.3.
  const double top4 = (ScreenBottom - ScreenTop) / 4;
  EXPECT_DOUBLE_EQ(ChanPanelTop, top4 + 1.5 * Screen().TextHeight("Channels"));
  const auto chans = PrintsOf("Channels");
  ASSERT_EQ(chans.size(), 1u);
  EXPECT_DOUBLE_EQ(chans[0].y1, top4 + 0.75 * Screen().TextHeight("Channels") / 2);
  EXPECT_EQ(CallsOf(Kind::FilledBox, 0x808080).size(), 2u);
  // The panel frame ends half the band's height from the surface's top.
  bool frame = false;
  for (const auto& b : CallsOf(Kind::Box, 0xC0C0C0))
    frame |= b.y1 == ScreenTop && b.y2 == (ScreenBottom - ScreenTop) / 2;
  EXPECT_TRUE(frame);
  // The border is drawn again last.
  ASSERT_FALSE(Screen().Calls().empty());
  EXPECT_EQ(Screen().Calls().back().kind, Kind::Box);
  EXPECT_EQ(Screen().Calls().back().color, 0xFFFFFFu);
}

// From 1 V in magnitude the level reads in volts with two decimals, below that in millivolts with
// one: 1.0 gives 1.00V and -0.0125 gives -12.5mV. A source other than a channel has no number,
// which leaves two spaces after TRG, and prints in white.
TEST_F(ScreenTest, TriggerReadoutTextColourAndPlace) {
  struct Case {
    double level;
    const char* source;
    const char* slope;
    const char* text;
    uint32_t colour;
  } cases[] = {
      {1.2, "CHAN1", "POS", "TRG 1 POS 1.20V", 0x00FFFF}, {1.0, "CHAN3", "NEG", "TRG 3 NEG 1.00V", 0xFFFF00},
      {0.5, "CHAN2", "EIT", "TRG 2 EIT 500.0mV", 0x00FF00}, {-2.5, "CHAN4", "POS", "TRG 4 POS -2.50V", 0x0000FF},
      {-0.0125, "CHAN1", "POS", "TRG 1 POS -12.5mV", 0x00FFFF}, {0, "EXT", "POS", "TRG  POS 0.0mV", 0xFFFFFF},
      {0.1, "LINE", "NEG", "TRG  NEG 100.0mV", 0xFFFFFF}, {0.3, "DIG", "POS", "TRG  POS 300.0mV", 0xFFFFFF},
      {-1.5, "WGEN", "NEG", "TRG  NEG -1.50V", 0xFFFFFF},
  };
  for (const auto& c : cases) {
    instrument::TriggerLevel = c.level;
    instrument::TriggerSource = c.source;
    instrument::TriggerSlope = c.slope;
    Record();
    DrawScreen(true, true);
    const auto p = PrintsOf(c.text);
    ASSERT_EQ(p.size(), 1u) << c.text;
    EXPECT_EQ(p[0].color, c.colour) << c.text;
    EXPECT_EQ(p[0].fontSize, 10);
    Screen().SetFontSize(10);
    // The text starts 1.1 times its width left of the edge, so a tenth of its width stays free on
    // the right.
    EXPECT_DOUBLE_EQ(p[0].x1, GridRight - 1.1 * Screen().TextWidth(c.text));
    EXPECT_EQ(p[0].y1, 0);
  }
}

TEST_F(ScreenTest, SplitLowerHalfKeepsTheUpperHalf) {
  instrument::MdiSpectrumOn = true;
  DrawScreen(true, true);
  const QImage upper = Screen().Image();
  // Taken before the second redraw, which moves GridBottom down to ScreenBottom. The comparison
  // below covers cut - 1 rows and so stops just above the row of the upper half's bottom border.
  const int cut = platform::Picture::ToPixel(GridBottom) + 1;
  Record();
  DrawScreen(true, false);
  EXPECT_TRUE(CallsOf(Kind::Print).empty());
  // A clear here would wipe the time half, which has to be drawn first and survive this pass.
  EXPECT_TRUE(CallsOf(Kind::Clear).empty());
  EXPECT_TRUE(CallsOf(Kind::FilledBox).empty());
  EXPECT_EQ(Screen().Image().copy(0, 0, upper.width(), cut - 1), upper.copy(0, 0, upper.width(), cut - 1));
}

// The record holds samples 0 to 999. Modes 0 and 1 show the strip when the window is narrower than
// that, while mode 2 shows none even for 100 to 199.
TEST_F(ScreenTest, OverviewStripOnlyWhileZoomedIn) {
  FillChannels(1000, 1);
  struct Case {
    int32_t start, end;
    double mode;
    bool strip;
  } cases[] = {{0, 999, 2, false}, {100, 199, 2, false}, {100, 199, 0, true},
               {0, 999, 0, false}, {0, 500, 1, true}};
  for (const auto& c : cases) {
    acquisition::ZoomStart = c.start;
    acquisition::ZoomEnd = c.end;
    acquisition::ZoomMode = c.mode;
    Record();
    DrawScreen(true, true);
    bool box = false;
    // The graticule border is a white box too, so the strip is recognised by its top and bottom
    // edges.
    for (const auto& b : CallsOf(Kind::Box, 0xFFFFFF)) box |= b.y1 == OverviewTop && b.y2 == OverviewBottom;
    EXPECT_EQ(box, c.strip) << c.start << ".." << c.end << " mode " << c.mode;
  }
}

}  // namespace
