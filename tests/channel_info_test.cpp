/*
 * Checks the channel read-out and the annotation by recording the screen's drawing calls and
 * comparing their places, colours and font sizes with values worked out again from the layout
 * constants. The instrument settings, the trace's volt span and the screen's font are shared state
 * that the drawing reads, so a test sets them first, then starts a recording, draws once, and only
 * then looks at the calls. Expected text places are measured on the same screen, which changes its
 * font on the way.
 */
#include "acquisition/transform_length.h"
#include "display/annotation.h"
#include "display/channel_info.h"
#include "display/layout.h"
#include "display/screen.h"
#include "display/trace.h"
#include "main_window/frmKeysight.h"
#include "support/screen_fixture.h"

namespace {

using Kind = platform::PictureCall::Kind;
using namespace display;

class ChannelInfoTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    FillChannels(1000);
    // The full drawing comes before the flag is raised, so that each test starts with a redraw
    // pending; without it the label boxes and the acquisition lines are left out.
    DrawScreen(true, true);
    instrument::RedrawPending = true;
  }
  // The channel's read-out with the volt span its trace would set.
  void Info(int16_t ch, bool timeView, double fontBefore = 10) {
    // No trace is drawn here, so the span is set by hand to eight divisions: 0.1 V/div gives 0.8
    // V.
    TraceVoltSpan = 8 * instrument::Channels[ch].Scale;
    // The font is set before the drawing because the ground marker's number is placed by the font
    // it finds.
    Screen().SetFontSize(fontBefore);
    Record();
    DrawChannelInfo(ch, timeView);
  }
  // Leaves the screen's font at the measured size, so whoever draws next must set it again, as
  // Info does.
  double Width(const std::string& t, double size) {
    Screen().SetFontSize(size);
    return Screen().TextWidth(t);
  }
  double Height(const std::string& t, double size) {
    Screen().SetFontSize(size);
    return Screen().TextHeight(t);
  }
};

TEST_F(ChannelInfoTest, GroundMarkerHangsBelowTheZeroVoltHeightUnclamped) {
  instrument::Channels[3].Offset = 0.5;  // 0.1 V/div: 0 V lies five divisions down
  instrument::Channels[3].Scale = 0.1;
  Info(3, true, 12);
  const double gl = GridLeft;
  // The top edge stands for offset plus four divisions, 0.5 + 0.4 = 0.9 V. Over a span of 0.8 V
  // that puts 0 V at 1.125 grid heights, below the bottom edge.
  const double y0 = GridTop + (0.4 + 0.5) / 0.8 * (GridBottom - GridTop);
  EXPECT_GT(y0, GridBottom);
  const auto lines = CallsOf(Kind::Line, ChannelColor(3));
  ASSERT_EQ(lines.size(), 5u);
  // A lead to the left, a stem 120 long, then three bars 30 apart and 160, 80 and 40 wide, all
  // centred on the stem at gl - 120.
  const double want[5][4] = {{gl - 120, y0, gl - 10, y0},
                             {gl - 120, y0, gl - 120, y0 + 120},
                             {gl - 200, y0 + 120, gl - 40, y0 + 120},
                             {gl - 160, y0 + 150, gl - 80, y0 + 150},
                             {gl - 140, y0 + 180, gl - 100, y0 + 180}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(lines[i].x1, want[i][0]) << i;
    EXPECT_DOUBLE_EQ(lines[i].y1, want[i][1]) << i;
    EXPECT_DOUBLE_EQ(lines[i].x2, want[i][2]) << i;
    EXPECT_DOUBLE_EQ(lines[i].y2, want[i][3]) << i;
  }
  // The number's place is measured in the font left by the previous drawing
  // (12 here), and it is printed at size 8.
  const auto num = PrintsOf("3");
  ASSERT_EQ(num.size(), 1u);
  EXPECT_DOUBLE_EQ(num[0].x1, gl - 120 - Width("3", 12));
  EXPECT_DOUBLE_EQ(num[0].y1, y0 - Height("3", 12) / 2);
  EXPECT_EQ(num[0].fontSize, 8);
}

TEST_F(ChannelInfoTest, LabelBoxesOnlyWhileARedrawIsPending) {
  instrument::Channels[2].Label = "DATA";
  // (4 - 1) / 8 = 0.375 of the grid's height from the top, one division above the centre.
  const double y0 = GridTop + (4.0 - 1.0) / 8 * (GridBottom - GridTop);  // offset -1 V at 1 V/div
  struct Case {
    bool labels, pending;
    size_t boxes, prints;
  } cases[] = {{true, true, 2, 1}, {true, false, 0, 1}, {false, true, 0, 0}};
  // With labels on, a pending redraw gives two boxes, the black fill and the outline in the
  // channel's colour; without one the text is still printed, but bare.
  for (const auto& c : cases) {
    instrument::DisplayLabels = c.labels;
    instrument::RedrawPending = c.pending;
    Info(2, true);
    SCOPED_TRACE(testing::Message() << c.labels << c.pending);
    // Black boxes over the graticule (the panel rows are cleared in black too).
    size_t boxes = CallsOf(Kind::Box, ChannelColor(2)).size();
    for (const auto& b : CallsOf(Kind::FilledBox, 0)) boxes += b.x1 < GridRight;
    EXPECT_EQ(boxes, c.boxes);
    const auto p = PrintsOf("DATA");
    ASSERT_EQ(p.size(), c.prints);
    if (p.empty()) continue;
    EXPECT_DOUBLE_EQ(p[0].x1, GridLeft + 30);
    EXPECT_DOUBLE_EQ(p[0].y1, y0 - Height("DATA", 8) / 2);
    EXPECT_EQ(p[0].color, ChannelColor(2));
    if (c.boxes) {
      const auto box = CallsOf(Kind::Box, ChannelColor(2));
      EXPECT_DOUBLE_EQ(box[0].x2, GridLeft + 30 + Width("DATA", 8));
      EXPECT_DOUBLE_EQ(box[0].y2, y0 + Height("DATA", 8) / 2);
    }
  }
}

TEST_F(ChannelInfoTest, TriggerMarksOnlyOnTheTriggerChannel) {
  instrument::TriggerChannel = 4;
  instrument::TriggerLevel = 1.0;  // channel 4's offset: the centre line
  Info(3, true);
  EXPECT_TRUE(PrintsOf(">").empty());
  Info(4, true);
  const double cy = (GridTop + GridBottom) / 2;
  const auto arrow = PrintsOf(">");
  ASSERT_EQ(arrow.size(), 1u);
  // The arrow's right edge touches the grid, so its start depends on its own width at size 10.
  EXPECT_DOUBLE_EQ(arrow[0].x1, GridLeft - Width(">", 10));
  EXPECT_NEAR(arrow[0].y1, cy - Height(">", 10) / 2, 1e-6);
  EXPECT_EQ(arrow[0].fontSize, 10);
  EXPECT_EQ(arrow[0].color, ChannelColor(4));
  const auto t = PrintsOf("T");
  ASSERT_EQ(t.size(), 1u);
  const double th = Height("T", 8);
  // The letter is smaller than the arrow and sits up and to the left of it: 1.1 of its widths from
  // the grid, its middle 0.75 of its height above the level.
  EXPECT_DOUBLE_EQ(t[0].x1, GridLeft - 1.1 * Width("T", 8));
  EXPECT_NEAR(t[0].y1, cy - 0.75 * th - th / 2, 1e-6);
}

TEST_F(ChannelInfoTest, VoltsPerDivisionTextsShareTheTopEdge) {
  // Texts that fit their columns sit in columns of the template's width.
  const double narrow[5] = {0, 0.5, 0.2, 0.2, 0.5};
  for (int16_t ch = 1; ch <= 4; ++ch) instrument::Channels[ch].Scale = narrow[ch];
  const std::string scale[5] = {"", "500.00mV", "200.00mV", "200.00mV", "500.00mV"};
  for (int16_t ch = 1; ch <= 4; ++ch) {
    Info(ch, true);
    const auto p = PrintsOf(std::to_string(ch) + ": " + scale[ch]);
    ASSERT_EQ(p.size(), 1u) << ch;
    // Channel 3, for example, starts two template widths right of GridLeft / 2.
    EXPECT_DOUBLE_EQ(p[0].x1, GridLeft / 2 + (ch - 1) * Width("x:1000mV/___", 10));
    EXPECT_EQ(p[0].y1, 0);
    EXPECT_EQ(p[0].color, ChannelColor(ch));
  }
}

TEST_F(ChannelInfoTest, VoltsPerDivisionTextsNeverRunTogether) {
  // At 1 V/div ("1000.00mV") a text is wider than its column: each channel's
  // text starts after the previous one's measured width, with a gap.
  for (const double volts : {1.0, 5.0}) {
    // All four scales are set before the first drawing, since a text's place depends on the widths
    // of the texts before it.
    for (int16_t ch = 1; ch <= 4; ++ch) instrument::Channels[ch].Scale = volts;
    double previousEnd = 0;
    for (int16_t ch = 1; ch <= 4; ++ch) {
      Info(ch, true);
      const std::string text = std::to_string(ch) + ": " + FormatVoltage(volts);
      const auto p = PrintsOf(text);
      ASSERT_EQ(p.size(), 1u) << text;
      // A text may be pushed right by its neighbour but never starts left of its own column.
      EXPECT_GE(p[0].x1, GridLeft / 2 + (ch - 1) * Width("x:1000mV/___", 10)) << text;
      EXPECT_GE(p[0].x1, previousEnd + Width(" ", 10)) << text;
      previousEnd = p[0].x1 + Width(text, 10);
    }
  }
}

TEST_F(ChannelInfoTest, AcquisitionPanelLinesStackByTheirHeights) {
  // The count belongs to the line only for AVER; NORM with the same count of 16 prints the bare
  // type.
  struct Case {
    const char* type;
    int32_t count;
    const char* line1;
  } cases[] = {{"AVER", 16, "AVER 16"}, {"NORM", 16, "NORM"}, {"HRES", 2, "HRES"}};
  const double xL = GridRight + 30, xR = Screen().Width() - 30;
  for (const auto& c : cases) {
    instrument::AcquireType = c.type;
    instrument::AcquireCount = c.count;
    Info(1, true);
    const std::string lines[3] = {c.line1, "1.00MSa/s", "OSC: 1000 pts"};
    double y = AcqPanelTop + 0.1 * Height(lines[0], 10);
    for (int i = 0; i < 3; ++i) {
      // The step down is the height of the line about to be printed, not of the one above it.
      if (i) y += Height(lines[i], 10);
      const auto p = PrintsOf(lines[i]);
      ASSERT_EQ(p.size(), 1u) << lines[i];
      EXPECT_DOUBLE_EQ(p[0].x1, (xL + xR) / 2 - Width(lines[i], 10) / 2);
      EXPECT_DOUBLE_EQ(p[0].y1, y);
      EXPECT_EQ(p[0].color, 0xFFFFFFu);
    }
    EXPECT_TRUE(PrintsOf("RES ").empty());
  }
  instrument::RedrawPending = false;
  Info(1, true);
  // AcquireType is still HRES from the last case, so that is the line to look for.
  EXPECT_TRUE(PrintsOf("HRES").empty());
  EXPECT_TRUE(PrintsOf("OSC: 1000 pts").empty());
  EXPECT_EQ(PrintsOf("DC   ").size(), 1u);  // the Channels row is always printed
}

TEST_F(ChannelInfoTest, ChannelsPanelRowCouplingBandwidthAndProbe) {
  // The settings come from the fixture. The coupling text is five characters wide with or without
  // BW, so the trailing spaces are part of the match.
  struct Case {
    int16_t ch;
    const char* coupling;
    const char* probe;
  } cases[] = {{1, "DC   ", "10.00:1"}, {2, "DC BW", "10.00:1"}, {3, "AC   ", "10.00:1"}, {4, "DC   ", "1.00:1"}};
  const double w = Screen().Width();
  for (const auto& c : cases) {
    Info(c.ch, true);
    const auto row = PrintsOf(c.coupling);
    const auto probe = PrintsOf(c.probe);
    ASSERT_EQ(row.size(), 1u);
    ASSERT_EQ(probe.size(), 1u);
    const double th = Height(c.coupling, 10);
    EXPECT_DOUBLE_EQ(row[0].x1, GridRight + 90);
    // Channel 3's row lies 2.1 text heights below the panel's top: a margin of 0.1 and two rows.
    EXPECT_DOUBLE_EQ(row[0].y1, ChanPanelTop + 0.1 * th + (c.ch - 1) * th);
    EXPECT_DOUBLE_EQ(probe[0].x1, w - 60 - Width(c.probe, 10));
    EXPECT_EQ(probe[0].y1, row[0].y1);
    EXPECT_EQ(probe[0].color, ChannelColor(c.ch));
  }
}

TEST_F(ChannelInfoTest, SpectrumReadOutIgnoresTheTimeViewSpan) {
  // A value to recognise afterwards: the split display must return without touching the transform
  // length.
  acquisition::FftLength = 777;
  instrument::MdiSpectrumOn = true;
  Info(1, false);
  EXPECT_TRUE(Screen().Calls().empty());  // the split display has its own rule
  EXPECT_EQ(acquisition::FftLength, 777);

  // A zero volt span left from earlier must not stop the spectrum read-out.
  instrument::MdiSpectrumOn = false;
  TraceVoltSpan = 0;
  Screen().SetFontSize(10);
  Record();
  // Called directly, because Info would set the volt span that has to stay zero here.
  DrawChannelInfo(1, false);
  EXPECT_TRUE(CallsOf(Kind::Line).empty());
  // Whole texts are matched, so the sample rate's leading 1 does not count as the marker's number.
  EXPECT_TRUE(PrintsOf("1").empty());
  EXPECT_TRUE(PrintsOf("1: 500.00mV").empty());
  const auto line1 = PrintsOf("NORM");
  ASSERT_EQ(line1.size(), 1u);
  EXPECT_EQ(line1[0].fontSize, 9);
  EXPECT_EQ(PrintsOf("1.00MSa/s").size(), 1u);
  EXPECT_TRUE(PrintsOf("OSC: 1000 pts").empty());
}

TEST_F(ChannelInfoTest, FailuresReportAnalyseErrorAndStopPanelTexts) {
  // The numbers just outside channels 1 to 4. Info is avoided, as it would read the channel's
  // scale before drawing.
  for (int16_t ch : {0, 5}) {
    // A failure clears the flag and leaves its message, so both are set afresh for each channel.
    instrument::RedrawPending = true;
    frmKeysight::lblScreen.SetCaption("");
    DrawChannelInfo(ch, true);
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Analyse error") << ch;
    EXPECT_FALSE(instrument::RedrawPending);
  }
  instrument::RedrawPending = true;
  frmKeysight::lblScreen.SetCaption("");
  // The marker's height is a quotient with the span below the line; the spectrum read-out needs no
  // such height and passes with the same zero.
  TraceVoltSpan = 0;
  DrawChannelInfo(1, true);  // the ground marker's height cannot be computed
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Analyse error");
  EXPECT_FALSE(instrument::RedrawPending);
}

class AnnotationTest : public ChannelInfoTest {};

TEST_F(AnnotationTest, BackgroundStylesAndColours) {
  instrument::AnnotationOn = true;
  instrument::AnnotationText = "Probe A";
  const uint32_t current = 0x123456;
  struct Case {
    const char* colour;
    const char* background;
    // Wider than a colour, so that -1 cannot be mistaken for one.
    int64_t box;  // colour of the filled box, -1 none
    uint32_t text;
  } cases[] = {
      {"CH2", "OPAQ", 0, 0x00FF00},        {"CH2", "OPAQue", 0, 0x00FF00},
      {"WHITe", "opaque", 0, 0xFFFFFF},    {"WHIT", "INV", 0xFFFFFF, 0},
      {"RED", "INVerted", 0x0000FF, 0},     {"CH3", "TRAN", -1, 0xFFFF00},
      {"MARK", "TRANSPARENT", -1, 0x0080FF}, {"CH1", "tran", -1, 0x00FFFF},
      {"CH1", "OPAQUEX", -1, current},     {"BLUE", "INV", 0, 0},
      {"BLUE", "TRAN", -1, 0},
  };
  const double x = GridLeft + 100, y = GridTop + 100;
  // Colours are written blue, green, red from the high byte down, so RED is 0x0000FF. OPAQ puts
  // coloured text on black, INV black text on the colour, TRAN text alone. Short and long forms
  // match in either case, but OPAQUEX matches nothing.
  for (const auto& c : cases) {
    instrument::AnnotationColor = c.colour;
    instrument::AnnotationBackground = c.background;
    // Set for every case, because a background that is not recognised leaves the text in whatever
    // colour the screen had.
    Screen().SetForeColor(current);
    Screen().SetFontSize(10);
    Record();
    DrawAnnotation(Screen());
    SCOPED_TRACE(testing::Message() << c.colour << " " << c.background);
    const auto boxes = CallsOf(Kind::FilledBox);
    ASSERT_EQ(boxes.size(), c.box < 0 ? 0u : 1u);
    if (c.box >= 0) {
      EXPECT_EQ(boxes[0].color, static_cast<uint32_t>(c.box));
      EXPECT_EQ(boxes[0].x1, x);
      EXPECT_EQ(boxes[0].y1, y);
      EXPECT_DOUBLE_EQ(boxes[0].x2, x + Width("Probe A", 10));
      EXPECT_DOUBLE_EQ(boxes[0].y2, y + Height("Probe A", 10));
    }
    const auto p = PrintsOf("Probe A");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].color, c.text);
    EXPECT_EQ(p[0].x1, x);
    EXPECT_EQ(p[0].y1, y);
  }
}

TEST_F(AnnotationTest, OffDrawsNothingAndEmptyTextGetsAThinBox) {
  instrument::AnnotationText = "hidden";
  instrument::AnnotationBackground = "OPAQ";
  // AnnotationOn has not been set yet, so the text and background alone must draw nothing.
  Record();
  DrawAnnotation(Screen());
  EXPECT_TRUE(Screen().Calls().empty());

  instrument::AnnotationOn = true;
  instrument::AnnotationText = "";
  Record();
  DrawAnnotation(Screen());
  const auto boxes = CallsOf(Kind::FilledBox);
  ASSERT_EQ(boxes.size(), 1u);
  // Empty text has no width but keeps a line's height, so the box shrinks to a vertical stroke
  // instead of vanishing.
  EXPECT_EQ(boxes[0].x2, boxes[0].x1);
  EXPECT_DOUBLE_EQ(boxes[0].y2 - boxes[0].y1, Screen().TextHeight(""));
}

}  // namespace
