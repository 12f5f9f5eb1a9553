// Tools pressed while an acquisition lets queued clicks in (a download's or
// an averaging pass's yield), through the main window's real tool bar
// against a slow simulated instrument: none of them starts a second
// acquisition inside the first; each is refused with a status text.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/mdi_spectrum.h"
#include "acquisition/sample_store.h"
#include "acquisition/spectrum.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/sweep.h"
#include "acquisition/transform_length.h"
#include "dialogs/command_panel.h"
#include "display/markers.h"
#include "display/screen.h"
#include "display/surfaces.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "main_window/toolbar_setup.h"
#include "platform/colors.h"
#include "support/main_window_fixture.h"
#include "support/sim_link.h"

using frmKeysight::SSActiveToolBars1;
using Calls = std::vector<std::string>;

namespace {

const char kBusy[] = "Busy: wait until the acquisition in progress has ended";

class ReentryTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    platform::SaveSetting("Veltrane", "Setup", "Channels", "4");
    platform::SaveSetting("Veltrane", "Setup", "DSO", "1");
  }
  void TearDown() override {
    link.Stop();
    MainWindowTest::TearDown();
  }
  // A simulator that takes its time over every answer.
  void ConnectSlow() {
    link.Start({"--delay-ms", "3"});
    instrument::OpenInstrument();
    ASSERT_TRUE(instrument::Connected);
    mainwin::SetToolbar();
    Take();
    link.Mark();
  }
  // The first yield of what runs next clicks as the user would; the lines
  // the simulator received meanwhile (error drains aside) are kept.
  void InsideFirstYield(std::function<void()> userAction) {
    pressedLines.clear();
    ui.onYield = [this, userAction] {
      if (clicked) return;
      clicked = true;
      statusInside = frmKeysight::lblScreen.Caption();
      const size_t from = link.sim ? link.sim->Lines().size() : 0;
      userAction();
      statusAfterClick = frmKeysight::lblScreen.Caption();
      const Calls all = link.sim ? link.sim->Lines() : Calls{};
      for (size_t i = from; i < all.size(); ++i)
        if (all[i] != ":SYSTem:ERRor?") pressedLines.push_back(all[i]);
    };
  }
  static std::vector<int32_t> ToolStates() {
    std::vector<int32_t> states;
    for (const char* key : {"ID_CH2", "ID_TSP", "ID_TSN", "ID_Single", "ID_Run", "ID_Refresh", "ID_DVM", "ID_TMM",
                            "ID_TMW", "ID_MEASCHAN1", "ID_MEASCHAN2"})
      states.push_back(SSActiveToolBars1.State(key));
    return states;
  }
  static size_t Count(const Calls& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
  bool clicked = false;
  std::string statusInside, statusAfterClick;
  Calls pressedLines;
  SimLink link;
};

struct InsideSweep {
  const char* name;
  std::function<void()> press;  // inside the download's yield
  Calls neverSent;                          // lines only the refused tool would send
};

// A sweep (the "ID_DIG" tool) downloads channel 1 and yields once per
// channel; each tool pressed there is refused and sends nothing of its own.
TEST_F(ReentryTest, ToolsPressedInsideASweepsDownloadAreRefused) {
  const InsideSweep cases[] = {
      {"spectrum tool", [this] { Click("ID_FFT1"); },
       {":DIGitize CHANnel1", ":FUNC:OPERation FFT"}},
      {"single acquisition", [this] { Click("ID_Single"); }, {":SINGLE"}},
      {"channel switch", [this] { Click("ID_CH2"); }, {":CHANnel2:DISPlay 1"}},
      {"trigger slope of a group", [this] { Click("ID_TSN"); }, {":Trigger:EDGE:SLOPe NEG"}},
      {"time-base choice", [this] { Combo("ID_TB")->setCurrentIndex(10); },
       {":TIMebase:SCALe 5E-07"}},
      {"screen image", [this] { Click("ID_ScreenShoot"); }, {":DISPlay:DATA? BMP8BIT, COLor"}},
      {"macro button that sweeps",
       [] {
         dialogs::MacroButtons[1].Command1 = ":TRIGger:FORCe";
         dialogs::MacroButtons[1].Sweep = true;
         frmKeysight::cmdMac_MouseDown(0, frmKeysight::kLeftButton, 0, 0, 0);
       },
       {":TRIGger:FORCe"}},
      // The channel pop-up ends in a read-back of the whole instrument.
      {"channel pop-up",
       [this] {
         // Tied to the window: a refused pop-up leaves the timer pending,
         // and it must not fire into a later test's window.
         QTimer::singleShot(0, window.get(), [this] {
           if (QMenu* m = Menu("mnu_Channel")) m->close();
         });
         window->findChild<QToolButton*>("ID_CH2_DropDown")->click();
       },
       {}},
      // Tools whose handling ends in a sweep or reads the instrument back.
      {"time-base mode MAIN", [this] { Click("ID_TMM"); }, {":TIMebase:MODE MAIN"}},
      {"run released", [this] { Click("ID_Run"); }, {}},
      {"Auto switched on", [this] { Click("ID_Refresh"); }, {}},
      {"voltmeter", [this] { Click("ID_DVM"); }, {":DVM:ENABle 1"}},
      {"measurement source", [this] { Click("ID_MEASCHAN2"); }, {":MEASure:SOURce CHAN2"}},
      {"math panel", [this] { Click("ID_MATHSET"); }, {}},
      {"generator panel", [this] { Click("ID_WGENSET"); }, {}},
      {"instrument FFT", [this] { Click("ID_AutoFFT"); }, {":FUNC1:OPERation FFT"}},
      {"math menu opened", [this] { OpenMenu("mnu_Math"); }, {}},
      {"oscilloscope menu opened", [this] { OpenMenu("mnu_Oscilloscope"); }, {}},
      // It closes the link the sweep is reading from.
      {"settings dialog", [this] { Click("ID_Settings"); }, {}},
      // A cursor moved on the split display redraws the screen, spectrum half
      // included: not from the record being replaced.
      {"split-display redraw",
       [] {
         instrument::MdiSpectrumOn = true;
         display::RefreshScreen();
         instrument::MdiSpectrumOn = false;
       },
       {}},
  };
  instrument::DvmOption = instrument::WgenOption = true;
  ConnectSlow();
  Click("ID_DIG");  // the tool bar as read back
  link.Sent();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clicked = false;
    const std::vector<int32_t> states = ToolStates();
    const int tb = Combo("ID_TB")->currentIndex();
    InsideFirstYield(c.press);
    Click("ID_DIG");
    ui.onYield = nullptr;
    ASSERT_TRUE(clicked);
    const Calls sent = link.Sent();
    EXPECT_EQ(pressedLines, Calls{});  // nothing of its own
    for (const auto& line : c.neverSent) EXPECT_EQ(Count(sent, line), 0u) << line;
    EXPECT_TRUE(instrument::Connected);
    EXPECT_EQ(Count(sent, ":WAVeform:DATA?"), 1u);  // the sweep's one download, nothing more
    EXPECT_EQ(Count(sent, ":TIMebase:SCALe?"), 1u);  // and its one read-back
    EXPECT_EQ(statusAfterClick, kBusy);
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), kBusy);  // still there when the sweep has ended
    EXPECT_FALSE(acquisition::SpectrumReady);
    EXPECT_TRUE(instrument::ScopeView);
    EXPECT_FALSE(frmKeysight::fraFFT.Visible());  // no spectrum panel under the time view
    EXPECT_TRUE(frmKeysight::fraVISA.Visible());
    EXPECT_EQ(ToolStates(), states);  // a refused tool shows what it showed before
    EXPECT_EQ(Combo("ID_TB")->currentIndex(), tb);
    EXPECT_GT(acquisition::NumPoints[1], 0);
  }
  // Once the sweep has ended the spectrum tool runs.
  acquisition::AverageCount = 1;
  Click("ID_FFT1");
  EXPECT_TRUE(acquisition::SpectrumReady);
  EXPECT_FALSE(instrument::ScopeView);
}

// A spectrum's averaging pass yields at its start: a sweep tool pressed there
// does not run a sweep inside the spectrum, which ends in the spectrum view.
TEST_F(ReentryTest, ASweepToolInsideAnAveragingPassIsRefused) {
  ConnectSlow();
  acquisition::AverageCount = 2;
  InsideFirstYield([this] { Click("ID_DIG"); });
  Click("ID_FFT1");
  ASSERT_TRUE(clicked);
  const Calls sent = link.Sent();
  EXPECT_EQ(Count(sent, ":DIGitize CHANnel1"), 2u);  // the two passes
  EXPECT_EQ(Count(sent, ":WAVeform:DATA?"), 2u);     // and no sweep's download
  EXPECT_EQ(statusAfterClick, kBusy);
  EXPECT_TRUE(acquisition::SpectrumReady);
  EXPECT_FALSE(instrument::ScopeView);
  EXPECT_TRUE(frmKeysight::fraFFT.Visible());
}

// The view's tools start no acquisition: the whole band, asked for between
// two passes of an averaged spectrum, is shown at once (and told to the
// instrument's own FFT).
TEST_F(ReentryTest, AViewToolInsideAnAveragingPassStillWorks) {
  ConnectSlow();
  acquisition::AverageCount = 2;
  size_t sentBefore = 0;
  ui.onYield = [&] {
    if (clicked || !acquisition::SpectrumReady) return;  // once the first pass is drawn
    clicked = true;
    sentBefore = link.sim->Lines().size();
    Click("ID_ZoomZ");
    statusAfterClick = frmKeysight::lblScreen.Caption();
  };
  Click("ID_FFT1");
  ASSERT_TRUE(clicked);
  EXPECT_EQ(statusAfterClick, "");
  const Calls all = link.sim->Lines();
  ASSERT_GT(all.size(), sentBefore);
  EXPECT_EQ(all[sentBefore].rfind(instrument::MathPrefix + ":FFT:CENTer ", 0), 0u) << all[sentBefore];
}

// Offline, the spectrum of the opened record yields after its pass is drawn:
// opening another data file there is refused before its file dialog.
TEST_F(ReentryTest, OpeningADataFileInsideAnOfflineSpectrumIsRefused) {
  using namespace acquisition;
  constexpr int32_t n = 1024;
  ResizeSampleStore(n);
  AllocatedPoints = n;
  NumPoints[1] = n;
  for (int32_t i = 0; i < n; ++i) {
    Times[1][static_cast<size_t>(i)] = i * 1e-6;
    Volts[1][static_cast<size_t>(i)] = std::sin(2 * M_PI * 8 * i / n);
  }
  instrument::Channels[1].DataValid = instrument::Channels[1].Displayed = true;
  mainwin::FileSampleRateK[1] = 1000;
  mainwin::FileTimebase[1] = 1e-4;
  mainwin::SetToolbar();
  InsideFirstYield([this] { Click("ID_Open"); });
  Click("ID_FFT1");
  ASSERT_TRUE(clicked);
  EXPECT_TRUE(ui.fileDialogs.empty());
  EXPECT_EQ(statusAfterClick, kBusy);
  EXPECT_EQ(NumPoints[1], n);
  EXPECT_TRUE(SpectrumReady);
}

// Tools that only send a setting start no acquisition: pressed inside a
// sweep's download they send their own lines there, and the sweep goes on
// to its end.
TEST_F(ReentryTest, ToolsThatOnlySendASettingWorkInsideASweepsDownload) {
  struct Freed {
    const char* key;
    Calls lines;                           // exactly what the press sends
    std::function<void()> before = [] {};  // before the sweep
  };
  // The X3000 family: math on ":FUNC1", generator on ":WGEN1".
  const Freed cases[] = {
      {"ID_TGSN", {":TRIGger:SWEep NORMal"}},
      {"ID_TGSA", {":TRIGger:SWEep AUTO"}},
      {"ID_TGNR", {":TRIGger:NREJect 1"}},
      {"ID_TMW", {":TIMebase:MODE WIND"}},
      {"ID_TMX", {":TIMebase:MODE XY"}},
      {"ID_TMR", {":TIMebase:MODE ROLL"}},
      {"ID_DISPCLR", {":DISPlay:CLEar"}},
      {"ID_Default", {":SYSTem:PRESet"}},
      {"ID_MSFREQ", {":MEASure:FREQ"}},
      {"ID_MSVRMSDCN", {":MEASure:VRMS CYCL,DC"}},
      {"ID_ACQUAVER", {":ACQuire:TYPE AVER"}},
      {"ID_PERS01", {":Display:PERSistence 0.1"}},
      {"ID_PERSCLR", {":DISPlay:CLEar"}},
      {"ID_MATHADD", {":FUNC1:OPERation ADD"}},
      {"ID_MATHDISP", {":FUNC1:DISPlay 1"}},
      {"ID_MATHFUNC2", {}},
      {"ID_MATHFUNC1", {}},
      {"ID_WGEN2", {}},
      {"ID_WGEN1", {}},
      {"ID_WGENRST", {":WGEN1:RST"}, [this] { ui.answers = {platform::MsgResult::OK}; }},
      {"ID_Refresh", {}, [this] {
         Click("ID_Refresh");
         ASSERT_TRUE(instrument::AutoRefresh);
       }},  // "Auto" switched off
  };
  instrument::DvmOption = instrument::WgenOption = true;
  ConnectSlow();
  Click("ID_DIG");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    c.before();
    clicked = false;
    InsideFirstYield([&] { Click(c.key); });
    link.Sent();
    Click("ID_DIG");
    ui.onYield = nullptr;
    ASSERT_TRUE(clicked);
    const Calls sent = link.Sent();
    EXPECT_EQ(pressedLines, c.lines);
    EXPECT_EQ(statusAfterClick, "");
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
    // The sweep went on after the press: the record came in and was drawn.
    EXPECT_EQ(Count(sent, ":WAVeform:DATA?"), 1u);
    EXPECT_GT(acquisition::NumPoints[1], 0);
    EXPECT_EQ(frmKeysight::shaActivity.FillColor(), platform::kLampGreen);
  }
  EXPECT_FALSE(instrument::AutoRefresh);
}

// A channel tool holds the tool bar while its sweep runs: a click there is
// ignored, but as every click of the user's it clears the status line first.
TEST_F(ReentryTest, AClickIgnoredInsideAChannelToolsSweepClearsTheStatusLine) {
  ConnectSlow();
  InsideFirstYield([this] {
    instrument::SendCommand(":BOGus:HEADer 1");  // an error shown while the sweep runs
    ASSERT_EQ(frmKeysight::lblScreen.Caption().rfind("INST Error: -113", 0), 0u);
    Click("ID_TSN");
  });
  Click("ID_CH2");
  ui.onYield = nullptr;
  ASSERT_TRUE(clicked);
  const Calls sent = link.Sent();
  EXPECT_EQ(statusAfterClick, "");
  EXPECT_EQ(Count(sent, ":Trigger:EDGE:SLOPe NEG"), 0u);  // ignored
  EXPECT_EQ(Count(sent, ":CHANnel2:DISPlay 1"), 1u);
  EXPECT_GT(acquisition::NumPoints[2], 0);
}

// The status poll and the single-acquisition watch tick inside a sweep (its
// split-display spectrum lets them in): no sweep of theirs runs there, and
// they never write the refusal meant for a user's action over an instrument
// error.
TEST_F(ReentryTest, TimerTicksInsideASweepLeaveTheStatusLineAlone) {
  struct TimerCase {
    const char* name;
    std::function<void()> before;  // before the sweep
    std::function<void()> tick;    // inside it, after the instrument error
  };
  const TimerCase cases[] = {
      {"status poll after a front-panel key with Auto on",
       [] { instrument::AutoRefresh = true; },
       [] {
         instrument::SendCommand(":SIMulator:KEY");
         frmKeysight::tmrRefresh.Tick();
       }},
      {"single-acquisition watch after the instrument stopped",
       [this] {
         Click("ID_Single");
         ASSERT_TRUE(frmKeysight::tmrSingle.Enabled());
       },
       [] {
         frmKeysight::tmrSingle.Tick();
         // It saw the run bit drop (the sweep digitized) and hands back to
         // the poll; the sweep under way draws the record.
         EXPECT_EQ(SSActiveToolBars1.State("ID_Single"), 0);
         EXPECT_FALSE(frmKeysight::tmrSingle.Enabled());
         EXPECT_TRUE(frmKeysight::tmrRefresh.Enabled());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectSlow();
    c.before();
    instrument::MdiSpectrumOn = true;
    std::string error;
    ui.onYield = [&] {
      if (clicked || !acquisition::MdiBusy || acquisition::AcquireBusy) return;
      clicked = true;
      // The user's macro button without a sweep sends a command the
      // instrument rejects.
      dialogs::MacroButtons[1].Command1 = ":BOGus:HEADer 1";
      dialogs::MacroButtons[1].Sweep = false;
      frmKeysight::cmdMac_MouseDown(0, frmKeysight::kLeftButton, 0, 0, 0);
      error = frmKeysight::lblScreen.Caption();
      c.tick();
      statusAfterClick = frmKeysight::lblScreen.Caption();
    };
    Click("ID_DIG");
    ui.onYield = nullptr;
    ASSERT_TRUE(clicked);
    EXPECT_EQ(error.rfind("INST Error: -113", 0), 0u) << error;
    EXPECT_EQ(statusAfterClick, error);
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), error);
    EXPECT_EQ(Count(link.Sent(), ":WAVeform:DATA?"), 1u);  // the sweep's download only
    EXPECT_GT(acquisition::NumPoints[1], 0);
    clicked = false;
    instrument::MdiSpectrumOn = false;
    link.Stop();
  }
}

// With Auto on, a front-panel key seen by the sweep's own read-back starts no
// second sweep, and the user's click that started the sweep is not answered
// with a refusal.
TEST_F(ReentryTest, AFrontPanelKeySeenByTheSweepsReadBackIsNoRefusedClick) {
  ConnectSlow();
  instrument::AutoRefresh = true;
  instrument::SendCommand(":SIMulator:KEY");
  link.Sent();
  Click("ID_DIG");
  const Calls sent = link.Sent();
  EXPECT_EQ(Count(sent, "*ESR?"), 1u);  // the read-back polled and saw it
  EXPECT_EQ(Count(sent, ":WAVeform:DATA?"), 1u);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
  EXPECT_GT(acquisition::NumPoints[1], 0);
}

}  // namespace
