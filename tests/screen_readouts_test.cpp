// The screen's read-outs stay legible: markers belong to the half of the
// split display they were placed in, cursor and marker texts never print
// over each other or outside the graticule, cursors and markers follow the
// shown window, the trigger read-out, the panel rows, the volts/div header
// and the time axis; and, on the recording surface, no two texts of the
// time view, the spectrum view or the split display overlap.
#include <QImage>
#include <cmath>
#include <set>
#include <sstream>

#include "acquisition/mdi_spectrum.h"
#include "acquisition/zoom.h"
#include "display/channel_info.h"
#include "display/readout_layout.h"
#include "display/spectrum_view.h"
#include "display/trace.h"
#include "support/cursor_fixture.h"
#include "support/picture_folder.h"

namespace {

using Kind = platform::PictureCall::Kind;
using namespace display;

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kColourL = 0x80C0FF;
constexpr uint32_t kColourR = 0x0080FF;

struct ShownText {
  std::string text;
  TextBox box;
};

// What the recorded calls leave legible: each print's box in its font. A
// filled box drawn later over the whole of a text erases it, which is a
// clean reprint when a text is printed on the same row there afterwards and
// a panel drawn over that text otherwise; a box over part of a text is one
// too.
struct Legible {
  std::vector<ShownText> texts;
  std::vector<std::string> overdrawn;
};

Legible LegibleTexts(const std::vector<platform::PictureCall>& calls) {
  platform::Picture& s = frmKeysight::picScreen;
  const double size = s.FontSize();
  Legible out;
  std::vector<ShownText> erased;
  auto reprinted = [&](const ShownText& old) {
    for (const auto& t : out.texts)
      if (t.box.top == old.box.top && t.box.left < old.box.right && old.box.left < t.box.right) return true;
    return false;
  };
  for (const auto& c : calls) {
    if (c.kind == Kind::Clear) {
      out.texts.clear();
      erased.clear();
    } else if (c.kind == Kind::Print && !c.text.empty()) {
      s.SetFontSize(c.fontSize);
      out.texts.push_back({c.text, {c.x1, c.y1, c.x1 + s.TextWidth(c.text), c.y1 + s.TextHeight(c.text)}});
    } else if (c.kind == Kind::FilledBox) {
      const TextBox fill{std::min(c.x1, c.x2), std::min(c.y1, c.y2), std::max(c.x1, c.x2), std::max(c.y1, c.y2)};
      std::vector<ShownText> kept;
      for (const auto& t : out.texts) {
        const bool inside = t.box.left >= fill.left && t.box.right <= fill.right && t.box.top >= fill.top &&
                            t.box.bottom <= fill.bottom;
        if (inside) {
          erased.push_back(t);
          continue;
        }
        if (Overlaps(t.box, fill)) out.overdrawn.push_back(t.text);
        kept.push_back(t);
      }
      out.texts = kept;
    }
  }
  for (const auto& t : erased)
    if (!reprinted(t)) out.overdrawn.push_back(t.text);
  s.SetFontSize(size);
  return out;
}

// The level marks at the graticule's left edge (channel numbers of the
// ground markers, the trigger's ">" and "T") sit where the offsets and the
// trigger level put them, as on the instrument; the rest are read-outs.
bool IsLevelMark(const std::string& t) { return t == ">" || t == "T" || (t.size() == 1 && t[0] >= '1' && t[0] <= '4'); }

std::string Collisions(const Legible& l) {
  std::ostringstream out;
  for (size_t i = 0; i < l.texts.size(); ++i) {
    if (IsLevelMark(l.texts[i].text)) continue;
    for (size_t j = i + 1; j < l.texts.size(); ++j) {
      if (IsLevelMark(l.texts[j].text)) continue;
      if (Overlaps(l.texts[i].box, l.texts[j].box)) out << "[" << l.texts[i].text << "|" << l.texts[j].text << "] ";
    }
  }
  for (const auto& t : l.overdrawn) out << "{box over " << t << "} ";
  return out.str();
}

class ReadoutTest : public CursorTest {
 protected:
  void SetUp() override {
    CursorTest::SetUp();
    using namespace acquisition;
    TwoPi = 2 * 3.14159265358979;
    FourierAuto = 1;
    FourierAlgo = 3;
    AverageCount = 1;
    FftWindow = 6;
    FftScale = 0;
  }
  void TearDown() override {
    instrument::MdiSpectrumOn = false;
    CursorTest::TearDown();
  }

  // Four channels at 1 V/div, their ground markers one division apart.
  void FourChannelsAtOneVolt() {
    FillChannels(20000);
    const double offsets[5] = {0, -1, 1, 2, -2};
    for (int ch = 1; ch <= 4; ++ch) {
      instrument::Channels[ch].Scale = 1;
      instrument::Channels[ch].Offset = offsets[ch];
    }
    instrument::TriggerLevel = 0.5;
    instrument::TriggerHoldoff = 1e-6;
    Cursors[1].Source = Cursors[2].Source = 1;
  }

  // Every active cursor drawn again where it is, as a release does.
  static void DrawCursorsInPlace() { PlaceCursor(0, 0, true, 0); }

  // The texts a full redraw and the cursors drawn over it, where they are,
  // leave on the screen.
  static Legible AfterRedraw(const std::function<void()>& redraw) {
    Record();
    redraw();
    DrawCursorsInPlace();
    return LegibleTexts(Screen().Calls());
  }

  // The places "Markers" panels were drawn at (each active marker draws its
  // panel again, over itself).
  static size_t PanelsDrawn() {
    std::set<std::pair<double, double>> at;
    for (const auto& p : PrintsOf("Markers")) at.insert({p.x1, p.y1});
    return at.size();
  }

  static std::vector<platform::PictureCall> PrintsIn(uint32_t colour) { return CallsOf(Kind::Print, colour); }
};

// --- Split display ---------------------------------------------------------

TEST_F(ReadoutTest, SplitDisplayMarkersStayInTheTimeHalfWithOnePanel) {
  FourChannelsAtOneVolt();
  instrument::MdiSpectrumOn = true;
  RefreshScreen();
  // Marker 1 by the marker tool at cursor L, marker 2 by the peak search.
  Click(1, XAt(.33), YAt(1));
  PlaceMarker(0);
  AutoPeak();
  ASSERT_TRUE(Markers[0].Active && Markers[1].Active);
  Record();
  RefreshScreen();
  EXPECT_EQ(PanelsDrawn(), 1u);  // the time half's panel only
  // No spectrum read-out of a time marker ("[1] 2.251MHz 91.10dBV").
  for (const auto& p : PrintsIn(kRed)) {
    EXPECT_EQ(p.text.find("Hz"), std::string::npos) << p.text;
    EXPECT_EQ(p.text.find("dB"), std::string::npos) << p.text;
  }
  // Every marker line lies in the upper half.
  for (const auto& l : CallsOf(Kind::Line, kRed)) {
    if (l.x1 > GridRight) continue;
    EXPECT_LE(std::max(l.y1, l.y2), ScopeBottom + 1) << l.x1;
  }
  DrawCursorsInPlace();
  EXPECT_TRUE(Screen().Image().save(PicturePath("screen_split_markers.png")));
  EXPECT_EQ(Collisions(LegibleTexts(Screen().Calls())), "");
}

// --- Cursor read-outs ------------------------------------------------------

TEST_F(ReadoutTest, AFlippedCursorKeepsItsTraceValueClear) {
  Load(1001, [](int32_t i) { return std::sin(i / 40.0); });
  // Cursor R near the right edge: its read-out goes left of the line, where
  // the trace value is printed for an unflipped cursor.
  Click(2, XAt(.97), YAt(1.5));
  ASSERT_TRUE(Cursors[2].Active);
  Record();
  DrawCursorsInPlace();
  EXPECT_TRUE(Cursors[2].FlipLabel);
  const Legible l = LegibleTexts(Screen().Calls());
  ASSERT_EQ(l.texts.size(), 3u);
  EXPECT_EQ(Collisions(l), "");
  for (const auto& t : l.texts) {
    EXPECT_GE(t.box.left, GridLeft) << t.text;
    EXPECT_LE(t.box.right, GridRight) << t.text;
  }
  EXPECT_TRUE(Screen().Image().save(PicturePath("screen_cursor_flipped.png")));
}

TEST_F(ReadoutTest, TwoCursorsNearEachOtherNeverOverprint) {
  Load(1001, [](int32_t i) { return std::sin(i / 40.0); });
  struct Case {
    double l, r, lDiv, rDiv;
  } cases[] = {{.5, .52, 1, 1}, {.5, .5, 1, 1}, {.48, .5, -1, -1.2}, {.97, .99, 2, 2}, {.02, .03, 3.5, 3.5}};
  for (const auto& c : cases) {
    Click(1, XAt(c.l), YAt(c.lDiv));
    Click(2, XAt(c.r), YAt(c.rDiv));
    Record();
    DrawCursorsInPlace();
    const Legible l = LegibleTexts(Screen().Calls());
    EXPECT_EQ(l.texts.size(), 6u) << c.l << " " << c.r;
    EXPECT_EQ(Collisions(l), "") << c.l << " " << c.r;
    for (const auto& t : l.texts) {
      EXPECT_GE(t.box.left, GridLeft) << t.text;
      EXPECT_LE(t.box.right, GridRight) << t.text;
      EXPECT_GE(t.box.top, GridTop) << t.text;
      EXPECT_LE(t.box.bottom, GridBottom) << t.text;
    }
  }
}

TEST_F(ReadoutTest, AReleasedCursorIsDrawnOnceOverTheCleanFrame) {
  Load(1001, [](int32_t i) { return std::sin(i / 40.0); });
  Click(1, XAt(.3), YAt(1));
  const QImage clicked = Screen().Image();
  // The same cursor drawn once over the cached frame.
  DrawTrace(instrument::ActiveChannel, true, true);
  DrawCursorsInPlace();
  EXPECT_TRUE(Screen().Image() == clicked);
}

TEST_F(ReadoutTest, ACursorOnAMarkerKeepsClearOfItsTexts) {
  Load(1001, [](int32_t i) { return std::sin(i / 40.0); });
  Click(1, XAt(.4), YAt(1));
  PlaceMarker(0);  // marker 1 where cursor L is; the redraw shows no cursor
  Click(2, XAt(.6), YAt(-1));
  const Legible l = AfterRedraw(RefreshScreen);
  EXPECT_EQ(Collisions(l), "");
}

// --- Zoom and drag ---------------------------------------------------------

TEST_F(ReadoutTest, CursorsFollowTheirSamplesThroughAZoom) {
  Load(1001, [](int32_t i) { return std::sin(i / 40.0); });
  Click(1, XAt(.3), YAt(1));
  Click(2, XAt(.46), YAt(-1));
  ASSERT_EQ(Cursors[2].XText, "460.00µs");
  EXPECT_TRUE(Screen().Image().save(PicturePath("screen_cursors_before_zoom.png")));
  // About sample 460: the window 210 .. 710, sample i at (i - 210) / 500 of
  // the graticule.
  acquisition::Zoom(0);
  ASSERT_EQ(acquisition::ZoomStart, 210);
  ASSERT_EQ(acquisition::ZoomEnd, 710);
  ASSERT_TRUE(Cursors[1].Active && Cursors[2].Active);
  EXPECT_NEAR(Cursors[1].X, XAt(90.0 / 500), 1);
  EXPECT_NEAR(Cursors[2].X, XAt(250.0 / 500), 1);
  EXPECT_EQ(Cursors[2].XText, "460.00µs");
  Record();
  DrawCursorsInPlace();
  const auto lines = CallsOf(Kind::Line, kColourR);
  ASSERT_FALSE(lines.empty());
  EXPECT_NEAR(lines[0].x1, XAt(.5), 1);
  EXPECT_TRUE(Screen().Image().save(PicturePath("screen_zoom_after_cursors.png")));

  // Again about sample 460: 335 .. 585; cursor L's sample 300 is no longer
  // shown, so cursor L goes.
  acquisition::Zoom(0);
  ASSERT_EQ(acquisition::ZoomStart, 335);
  EXPECT_FALSE(Cursors[1].Active);
  EXPECT_TRUE(Cursors[2].Active);
  Record();
  DrawCursorsInPlace();
  EXPECT_TRUE(CallsOf(Kind::Line, kColourL).empty());
}

TEST_F(ReadoutTest, CursorsFollowTheirSamplesThroughAnOverviewDrag) {
  Load(1001, [](int32_t i) { return std::sin(i / 40.0); });
  Click(2, XAt(.46), YAt(-1));
  acquisition::Zoom(0);  // 210 .. 710
  const float stripY = static_cast<float>((OverviewTop + OverviewBottom) / 2);
  // The window's centre dragged to sample 400: 150 .. 650.
  picScreen_MouseDown(1, 0, static_cast<float>(XAt(.4)), stripY);
  picScreen_MouseUp(1, 0, static_cast<float>(XAt(.4)), stripY);
  ASSERT_EQ(acquisition::ZoomStart, 150);
  ASSERT_EQ(acquisition::ZoomEnd, 650);
  ASSERT_TRUE(Cursors[2].Active);
  EXPECT_NEAR(Cursors[2].X, XAt(310.0 / 500), 1);
  EXPECT_EQ(Cursors[2].XText, "460.00µs");
}

TEST_F(ReadoutTest, AMarkerOutsideTheWindowDrawsNothingOutsideTheGraticule) {
  Load(1001, [](int32_t i) { return std::sin(i / 40.0); });
  Click(1, XAt(.9), YAt(1));
  PlaceMarker(0);  // on sample 900
  Click(1, XAt(.46), YAt(-1));
  PlaceMarker(1);  // on sample 460
  Record();
  acquisition::Zoom(0);  // 210 .. 710
  // Marker 2 follows its sample; marker 1 has only its panel row.
  bool crossTwo = false;
  for (const auto& l : CallsOf(Kind::Line, kRed)) {
    EXPECT_GE(std::min(l.x1, l.x2), GridLeft) << l.x1;
    EXPECT_LE(std::max(l.x1, l.x2), GridRight) << l.x1;
    crossTwo |= l.x1 == l.x2 && std::abs(l.x1 - XAt(.5)) < 1;
  }
  EXPECT_TRUE(crossTwo);
  EXPECT_TRUE(Screen().Image().save(PicturePath("screen_marker_outside_zoom.png")));
  EXPECT_TRUE(PrintsOf("[1]").empty());
  EXPECT_EQ(PrintsOf("[2]").size(), 1u);
  for (const auto& p : PrintsIn(kRed)) {
    if (p.x1 == GridRight + 90) continue;  // the panel rows
    EXPECT_LT(p.x1, GridRight) << p.text;
  }
}

// --- Trigger read-out, panels, header, axis --------------------------------

TEST_F(ReadoutTest, PanelTextsPrintedAgainStayAsPrintedOnce) {
  FillChannels(1000);
  instrument::RedrawPending = true;
  DrawScreen(true, true);
  auto panels = [] {
    for (int16_t ch = 1; ch <= 4; ++ch) {
      TraceVoltSpan = 8 * instrument::Channels[ch].Scale;
      DrawChannelInfo(ch, true);
    }
    const QImage& img = Screen().Image();
    const int left = platform::Picture::ToPixel(GridRight + 30);
    return img.copy(left, 0, img.width() - left, platform::Picture::ToPixel(ScreenBottom));
  };
  const QImage once = panels();
  EXPECT_GT(CountColour(once, 0xFFFFFF), 50);  // the Acquisition lines
  const QImage twice = panels();
  EXPECT_TRUE(once == twice);
}

TEST_F(ReadoutTest, TimeAxisLabelledWhileTheActiveChannelIsHidden) {
  Load(1001, [](int32_t i) { return i / 1000.0; }, 2);
  instrument::Channels[1].Displayed = false;
  instrument::AnnotationOn = true;
  instrument::AnnotationText = "bench";
  instrument::AnnotationBackground = "TRAN";
  Record();
  RefreshScreen();
  EXPECT_EQ(PrintsOf("bench").size(), 1u);
  // Channel 2 labels the axis: from 0 to the end of its last sample, 1 ms.
  Screen().SetFontSize(8);
  const double labelY = GridBottom + 0.1 * Screen().TextHeight("0");
  for (const char* label : {"0.00ns", "500.50µs", "1000.00µs"}) {
    const auto p = PrintsOf(label);
    ASSERT_EQ(p.size(), 1u) << label;
    EXPECT_DOUBLE_EQ(p[0].y1, labelY);
  }
  EXPECT_EQ(Status(), "");
}

TEST_F(ReadoutTest, CentreOfACentredRecordReadsZero) {
  // 5 ms/div, 7000 samples from -25 ms with the increment to nine digits
  // as the preamble gives it: the samples' own sum misses 0 by 2e-11 s.
  using namespace acquisition;
  FillChannels(7000, 1);
  TimebaseScale = 5e-3;
  XOrigin[1] = -0.025;
  XIncrement[1] = 7.14285714e-06;
  for (int32_t i = 0; i < 7000; ++i) Times[1][i] = XOrigin[1] + i * XIncrement[1];
  Record();
  RefreshScreen();
  EXPECT_EQ(PrintsOf("0.00ns").size(), 1u);
  EXPECT_TRUE(PrintsOf("-0.01ns").empty());
  EXPECT_EQ(PrintsOf("-25.00ms").size(), 1u);
}

// --- No two read-outs overlap ----------------------------------------------

TEST_F(ReadoutTest, TimeViewReadOutsNeverOverlap) {
  FourChannelsAtOneVolt();
  instrument::AnnotationOn = true;
  instrument::AnnotationText = "Veltrane bench";
  instrument::AnnotationColor = "WHIT";
  instrument::AnnotationBackground = "OPAQ";
  RefreshScreen();
  Click(1, XAt(.23), YAt(1.5));
  AutoPeak();
  AutoPeak();
  Click(1, XAt(.55), YAt(-.5));
  PlaceMarker(2);
  Click(1, XAt(.56), YAt(-.4));
  Click(2, XAt(.04), YAt(3.5));  // by the annotation
  const Legible l = AfterRedraw(RefreshScreen);
  ASSERT_TRUE(Markers[0].Active && Markers[1].Active && Markers[2].Active);
  ASSERT_TRUE(Cursors[1].Active && Cursors[2].Active);
  EXPECT_EQ(PanelsDrawn(), 1u);
  EXPECT_EQ(Collisions(l), "");
  EXPECT_TRUE(Screen().Image().save(PicturePath("screen_time_readouts.png")));
}

TEST_F(ReadoutTest, SpectrumViewReadOutsNeverOverlap) {
  Spectrum();
  for (int ch = 1; ch <= 4; ++ch) instrument::Channels[ch].Scale = 1;
  // Three peaks, two of them close together.
  acquisition::SpectrumLevels[100] = -20;
  acquisition::SpectrumLevels[110] = -26;
  acquisition::SpectrumLevels[300] = -40;
  // As an averaging pass draws: background, the channel's read-outs on the
  // spectrum road (with the time-base read-out), the spectrum.
  acquisition::TimebaseScale = 1e-4;
  instrument::TriggerHoldoff = 1e-6;
  auto redraw = [] {
    DrawScreen(true, false);
    DrawTrace(1, false, false);
    DrawSpectrum(1, 0);
  };
  redraw();
  Click(1, XAt(.1), YAt(2));
  AutoPeak();
  AutoPeak();
  AutoPeak();
  ASSERT_TRUE(Markers[2].Active);
  Click(1, XAt(100.5 / 512), YAt(3));
  Click(2, XAt(112.0 / 512), YAt(2.8));
  const Legible l = AfterRedraw(redraw);
  ASSERT_TRUE(Cursors[1].Active && Cursors[2].Active);
  EXPECT_EQ(Collisions(l), "");
  EXPECT_TRUE(Screen().Image().save(PicturePath("screen_spectrum_readouts.png")));
}

TEST_F(ReadoutTest, SplitDisplayReadOutsNeverOverlap) {
  FourChannelsAtOneVolt();
  instrument::MdiSpectrumOn = true;
  RefreshScreen();
  Click(1, XAt(.23), YAt(1.5));
  AutoPeak();
  AutoPeak();
  Click(1, XAt(.5), YAt(-1));
  Click(2, XAt(.96), YAt(2));
  const Legible l = AfterRedraw(RefreshScreen);
  EXPECT_TRUE(Markers[0].Active && Markers[1].Active);
  EXPECT_EQ(Collisions(l), "");
  EXPECT_TRUE(Screen().Image().save(PicturePath("screen_split_readouts.png")));
}

}  // namespace
