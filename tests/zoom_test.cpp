// Zoom of the time window, the span of the shown spectrum and the
// bandwidth-limit ribbon.
#include <QLocale>

#include "acquisition/zoom.h"
#include "instrument/link.h"
#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "platform/numbers.h"
#include "support/cursor_fixture.h"
#include "support/sim_link.h"

namespace {

using Kind = platform::PictureCall::Kind;
using namespace acquisition;
using Calls = std::vector<std::string>;

class ZoomTest : public CursorTest {
 protected:
  void TearDown() override {
    link.Stop();
    CursorTest::TearDown();
  }
  // The instrument's math FFT gets the span: a link to watch it.
  void LinkUp() {
    link.Start();
    instrument::OpenInstrument();
    ASSERT_TRUE(instrument::Connected);
    instrument::MathPrefix = ":FUNC";
    link.Mark();
  }
  // The math FFT lines for a centre and span in hertz, as sent.
  static Calls SpanLines(const char* centre, const char* span) {
    Calls c{std::string(":FUNC:FFT:CENTer ") + centre};
    if (std::string(span) != "0") c.push_back(std::string(":FUNC:FFT:SPAN ") + span);
    return c;
  }
  SimLink link;
  static void Window(int32_t s, int32_t e) {
    ZoomStart = s;
    ZoomEnd = e;
    for (int ch = 1; ch <= 4; ++ch) {
      instrument::Channels[ch].FirstIndex = s;
      instrument::Channels[ch].LastIndex = e;
    }
  }
};

TEST_F(ZoomTest, TimeWindowAboutThePickedSample) {
  struct Case {
    int32_t start, end;
    double picked;
    int16_t mode;
    int32_t wantStart, wantEnd;
    bool runs = true;  // false: refused, ZoomMode untouched
  };
  const Case cases[] = {
      {0, 999, 100, 0, 0, 350},      // w' 500: 100 - 250 raised to 0
      {0, 999, 500, 1, 0, 999},      // clamped both sides
      {200, 299, 250, 0, 225, 275},  // 49.5 rounds to 50
      {200, 299, 250, 1, 151, 349},
      {0, 350, 900, 1, 550, 999},    // narrows at the record's end
      {0, 999, 950, 0, 700, 999},
      {10, 13, 11, 0, 10, 12},       // 1.5 rounds to 2
      {10, 12, 11, 0, 10, 12, false},  // 1 is below 2: no zoom
      {100, 199, 150.7, 0, 125, 175},
      {100, 199, 150, 2, 0, 999},
      // A picked sample of a longer record of another channel: the window is
      // placed about this record's last sample instead of beyond its end.
      {0, 999, 1800, 0, 749, 999},
  };
  for (const auto& c : cases) {
    FillChannels(1000, 2);
    Window(c.start, c.end);
    ZoomMode = 7;
    PickedSample = c.picked;
    Zoom(c.mode);
    EXPECT_EQ(ZoomStart, c.wantStart) << c.start << ".." << c.end << " about " << c.picked << " mode " << c.mode;
    EXPECT_EQ(ZoomEnd, c.wantEnd) << c.start << ".." << c.end << " about " << c.picked << " mode " << c.mode;
    EXPECT_EQ(ZoomMode, c.runs ? c.mode : 7) << c.start << ".." << c.end;
    for (int ch = 1; ch <= 4; ++ch) {
      EXPECT_EQ(instrument::Channels[ch].FirstIndex, ZoomStart);
      EXPECT_EQ(instrument::Channels[ch].LastIndex, ZoomEnd);
    }
    EXPECT_FALSE(ZoomBusy);
  }
}

TEST_F(ZoomTest, ZoomInAboutTheSampleUnderCursorL) {
  Load(1001, [](int32_t i) { return i / 1000.0; });
  Click(1, XAt(.25), YAt(1));
  Zoom(0);  // 1000 / 2 = 500 samples about sample 250
  EXPECT_EQ(ZoomStart, 0);
  EXPECT_EQ(ZoomEnd, 500);
  // The placement on the zoomed view picks from the shown window.
  Click(1, XAt(.9), YAt(1));
  EXPECT_EQ(display::Cursors[1].SampleIndex, 450);
  EXPECT_EQ(display::Cursors[1].XText, "450.00µs");
  Zoom(0);
  EXPECT_EQ(ZoomStart, 325);
  EXPECT_EQ(ZoomEnd, 575);
}

TEST_F(ZoomTest, RefusedTimeZooms) {
  FillChannels(1000, 1);
  Window(100, 199);
  PickedSample = 150;
  instrument::Channels[1].Displayed = false;
  Zoom(0);
  EXPECT_EQ(ZoomStart, 100);
  EXPECT_EQ(ZoomEnd, 199);
  instrument::Channels[1].Displayed = true;
  ZoomBusy = true;  // a zoom already running
  Zoom(1);
  EXPECT_EQ(ZoomEnd, 199);
  ZoomBusy = false;
  NumPoints[1] = 0;
  Zoom(0);
  EXPECT_EQ(ZoomStart, 100);
  EXPECT_EQ(ZoomEnd, 199);
}

TEST_F(ZoomTest, WholeRecordStopsTheOverviewStrip) {
  FillChannels(1000, 1);
  Window(0, 999);
  PickedSample = 500;
  Record();
  Zoom(0);
  EXPECT_FALSE(CallsOf(Kind::Box, 0x0080FF).empty());  // the overview's window box
  Record();
  Zoom(2);
  EXPECT_EQ(ZoomMode, 2);
  EXPECT_EQ(ZoomEnd, 999);
  EXPECT_TRUE(CallsOf(Kind::Box, 0x0080FF).empty());
}

TEST_F(ZoomTest, ZoomToolsOnTheRealToolBar) {
  FillChannels(1000, 1);
  frmKeysight::Window w;
  PickedSample = 100;
  frmKeysight::SSActiveToolBars1.Click("ID_ZoomP");
  EXPECT_EQ(ZoomEnd, 350);
  frmKeysight::SSActiveToolBars1.Click("ID_ZoomM");
  EXPECT_EQ(ZoomEnd, 450);  // w' 700 about 100
  frmKeysight::SSActiveToolBars1.Click("ID_ZoomZ");
  EXPECT_EQ(ZoomStart, 0);
  EXPECT_EQ(ZoomEnd, 999);
  EXPECT_EQ(ZoomMode, 2);
}

TEST_F(ZoomTest, SpanOfTheStoredSpectrum) {
  struct Case {
    double centre, span;  // kHz
    int32_t start, end, centreBin;
    const char* status;
    Calls calls;  // received by the instrument's math FFT
  };
  const Calls none;
  LinkUp();
  const Case cases[] = {
      {100, 50, 77, 128, 102, "", SpanLines("100000", "50000")},
      {100, 0, 1, 358, 102, "", SpanLines("100000", "0")},
      {250, 500, 1, 512, 256, "", SpanLines("250000", "500000")},
      {400, 400, 205, 512, 410, "", SpanLines("400000", "400000")},  // up to fs / 2
      {100, .1, 0, 512, 102, "Span too small!", none},
      {500, 50, 0, 512, 0, "", none},
      {600, 50, 0, 512, 0, "", none},
      {0, 50, 0, 512, 0, "", none},
      {-10, 50, 0, 512, 0, "", none},
  };
  for (const auto& c : cases) {
    Spectrum();
    CenterBin = 0;
    frmKeysight::lblScreen.SetCaption("");
    SetSpectrumSpan(c.centre, c.span);
    EXPECT_EQ(ZoomStart, c.start) << c.centre << " " << c.span;
    EXPECT_EQ(ZoomEnd, c.end) << c.centre << " " << c.span;
    EXPECT_EQ(CenterBin, c.centreBin) << c.centre << " " << c.span;
    EXPECT_EQ(Status(), c.status) << c.centre << " " << c.span;
    EXPECT_EQ(link.Sent(), c.calls) << c.centre << " " << c.span;
    if (!c.calls.empty()) {
      // Bin j lies at j x fs / N: 1 MSa/s over 1024 points.
      EXPECT_DOUBLE_EQ(FreqStart, c.start * 1e6 / 1024);
      EXPECT_DOUBLE_EQ(FreqStop, c.end * 1e6 / 1024);
    } else {
      EXPECT_EQ(FreqStop, 500000);
    }
  }
  // No spectrum yet, or the time view: nothing happens.
  Spectrum();
  FreqStop = 0;
  SetSpectrumSpan(100, 50);
  EXPECT_EQ(ZoomEnd, 512);
  Spectrum();
  instrument::ScopeView = true;
  SetSpectrumSpan(100, 50);
  EXPECT_EQ(ZoomEnd, 512);
  EXPECT_EQ(link.Sent(), none);
}

TEST_F(ZoomTest, SpectrumZoomAboutCursorL) {
  LinkUp();
  Spectrum();
  display::Cursors[1].SpanCentre = 100000;
  FreqStart = 50000;
  FreqStop = 150000;
  frmKeysight::lblScreen.SetCaption("old");
  Zoom(0);  // half of the shown 100 kHz about 100 kHz
  EXPECT_EQ(ZoomStart, 77);
  EXPECT_EQ(ZoomEnd, 128);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(link.Sent(), SpanLines("100000", "50000"));
  Zoom(1);  // twice the shown band: about twice the bins
  const Calls wider = link.Sent();
  ASSERT_EQ(wider.size(), 2u);
  EXPECT_EQ(wider[0], ":FUNC:FFT:CENTer 100000");
  EXPECT_NEAR(ZoomEnd - ZoomStart, 2 * (128 - 77), 2);
  EXPECT_NEAR((ZoomEnd + ZoomStart) / 2.0, 102.4, 1);

  // Offline the channel's data must be valid; it must have samples.
  instrument::Connected = false;
  instrument::Channels[1].DataValid = false;
  const int32_t start = ZoomStart, end = ZoomEnd;
  Zoom(0);
  EXPECT_EQ(ZoomStart, start);
  EXPECT_EQ(ZoomEnd, end);
  instrument::Channels[1].DataValid = true;
  NumPoints[1] = 0;
  Zoom(0);
  EXPECT_EQ(ZoomStart, start);
  EXPECT_EQ(ZoomEnd, end);
  EXPECT_EQ(link.Sent(), Calls{});
}

// A zoom tool pressed in the spectrum view before a cursor was placed there
// has no centre and changes nothing, so it redraws nothing: the markers and
// cursors on the screen stay in force, not drawn there but cleared.
TEST_F(ZoomTest, ASpectrumZoomWithoutACentreKeepsTheMarkers) {
  LinkUp();
  Spectrum();
  ZoomStart = 1;
  display::Cursors[1].SpanCentre = 0;
  display::Markers[0].Active = true;
  display::Cursors[2].Active = true;
  for (int16_t mode : {0, 1}) {
    Zoom(mode);
    EXPECT_EQ(ZoomStart, 1) << mode;
    EXPECT_EQ(ZoomEnd, 512) << mode;
    EXPECT_TRUE(display::Markers[0].Active) << mode;
    EXPECT_TRUE(display::Cursors[2].Active) << mode;
  }
  EXPECT_EQ(link.Sent(), Calls{});
  // A zoom about a centre narrows the band and clears them with the redraw.
  display::Cursors[1].SpanCentre = 100000;
  FreqStart = 50000;
  FreqStop = 150000;
  Zoom(0);
  EXPECT_EQ(ZoomEnd, 128);
  EXPECT_FALSE(display::Markers[0].Active);
  EXPECT_FALSE(display::Cursors[2].Active);
}

class BandwidthTest : public ZoomTest {
 protected:
  // A spectrum of 1024 points at 100 MSa/s: Nyquist 50 MHz.
  void SetUp() override {
    ZoomTest::SetUp();
    LinkUp();
    Spectrum();
    SampleRateK = 100000;
    FreqStop = 50e6;
  }
  static void Ribbon(bool on, const std::string& stop) {
    frmKeysight::txtMHz[2].SetText(stop);
    frmKeysight::ssrBW.SetValue(on);
    ssrBW_Click();
  }
};

TEST_F(BandwidthTest, RibbonLimitsTheBand) {
  struct Case {
    bool on;
    const char* stop;
    int32_t end;
    Calls span;  // sent to the instrument's math FFT
    bool boxEnabled;
  };
  const Case cases[] = {
      {true, "20", 205, SpanLines("10000000", "20000000"), false},  // 20/50 x 512 = 204.8
      {true, "80", 512, SpanLines("25000000", "50000000"), false},  // lowered to Nyquist
      {false, "20", 512, SpanLines("25000000", "50000000"), true},
  };
  for (const auto& c : cases) {
    Ribbon(c.on, c.stop);
    EXPECT_EQ(ZoomStart, 1) << c.stop;
    EXPECT_EQ(ZoomEnd, c.end) << c.stop;
    EXPECT_EQ(link.Sent(), c.span) << c.stop;
    EXPECT_EQ(frmKeysight::txtMHz[2].Enabled(), c.boxEnabled) << c.stop;
    EXPECT_DOUBLE_EQ(BwLimitMHz, platform::LeadingNumber(c.stop));
  }
  EXPECT_NEAR(FreqStop, 50e6, 1e-6);  // bin 512 of 1024 at 100 MSa/s: the Nyquist frequency
  // The whole-band zoom is the ribbon's own action.
  Ribbon(true, "20");
  link.Sent();
  Zoom(2);
  EXPECT_EQ(ZoomEnd, 205);
  EXPECT_EQ(link.Sent(), SpanLines("10000000", "20000000"));
}

TEST_F(BandwidthTest, StopBoxInTheUsersLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Ribbon(true, "12,5");
  EXPECT_DOUBLE_EQ(BwLimitMHz, 12.5);
  EXPECT_EQ(link.Sent(), SpanLines("6250000", "12500000"));
  // Not a number: the box is named and the limit stays what it was, so the
  // band is the last one set (and the limit is not lost at shut-down).
  for (const char* text : {"viel", "12abc", ""}) {
    frmKeysight::lblScreen.SetCaption("");
    Ribbon(true, text);
    EXPECT_DOUBLE_EQ(BwLimitMHz, 12.5) << text;
    EXPECT_EQ(link.Sent(), SpanLines("6250000", "12500000")) << text;
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "FFT: not a number in BW") << text;
  }
  // A number again takes the message back.
  Ribbon(true, "10");
  EXPECT_DOUBLE_EQ(BwLimitMHz, 10);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
  // With the ribbon off the limit is not used: kept, and nothing is said.
  Ribbon(false, "abc");
  EXPECT_DOUBLE_EQ(BwLimitMHz, 10);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
}

// With the split display the ribbon leaves the band to a fresh sweep: offline
// it replays the file's trigger channel, back in the time view over its whole
// record, and sends nothing to the instrument's FFT.
TEST_F(BandwidthTest, SplitDisplayResweepsAndStartUpIsIgnored) {
  link.Stop();  // offline
  instrument::MdiSpectrumOn = true;
  instrument::OfflineTriggerChannel = 1;
  Ribbon(true, "20");
  EXPECT_FALSE(frmKeysight::txtMHz[2].Enabled());
  EXPECT_TRUE(instrument::ScopeView);
  EXPECT_EQ(ZoomStart, 0);
  EXPECT_EQ(ZoomEnd, 1023);
  instrument::ScopeView = false;
  ZoomEnd = 512;
  Ribbon(false, "20");
  EXPECT_TRUE(frmKeysight::txtMHz[2].Enabled());
  EXPECT_TRUE(instrument::ScopeView);
  EXPECT_EQ(ZoomEnd, 1023);

  instrument::MdiSpectrumOn = false;
  mainwin::Loading = true;
  BwLimitMHz = 33;
  Ribbon(true, "20");
  EXPECT_DOUBLE_EQ(BwLimitMHz, 33);
  mainwin::Loading = false;
}

}  // namespace
