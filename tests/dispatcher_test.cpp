// The tool-bar dispatcher, driven by clicking the main window's real widgets.
#include "main_window/dispatcher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QDialog>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <set>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/screen.h"
#include "display/surfaces.h"
#include "acquisition/sweep.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "main_window/toolbar_layout.h"
#include "main_window/toolbar_setup.h"
#include "main_window/toolbar_state.h"
#include "main_window/window_helpers.h"
#include "platform/numbers.h"
#include "support/main_window_fixture.h"
#include "support/sim_link.h"
#include "support/sweep_traffic.h"

using frmKeysight::SSActiveToolBars1;
using Calls = std::vector<std::string>;

namespace {

class DispatcherTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    platform::SaveSetting("Veltrane", "Setup", "Channels", "4");
    platform::SaveSetting("Veltrane", "Setup", "DSO", "1");
    instrument::DvmOption = instrument::WgenOption = true;
    // A dialog a tool opens closes at once; it joins the calls by its name.
    ui.onDialog = [](QDialog& d) {
      calllog::Calls().push_back("ShowDialog(" + d.objectName().toStdString() + ")");
      return 0;
    };
    link.Start();
    Connect(true);
  }
  void TearDown() override {
    link.Stop();
    MainWindowTest::TearDown();
  }
  // Opens or closes the link to the simulated instrument and adapts the
  // tool bar to it.
  void Connect(bool up) {
    if (up && !instrument::Connected) instrument::OpenInstrument();
    if (!up) instrument::CloseInstrument();
    ASSERT_EQ(instrument::Connected, up);
    mainwin::SetToolbar();
    Take();
    link.Mark();
  }
  // The link went down by the tool's own doing: the session is closed, the
  // poll stopped and the lamp grey.
  static void ExpectClosed(const std::string& why) {
    EXPECT_FALSE(instrument::Connected) << why;
    EXPECT_FALSE(frmKeysight::tmrRefresh.Enabled()) << why;
    EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0xC0C0C0u) << why;
  }
  using Seen = FoldedTraffic;
  // The calls noted (dialogs shown) and the read-backs and sweeps the
  // instrument received, folded out of the tool's own lines.
  Seen Observe() { return FoldTraffic(Take(), link.Sent()); }
  // Clicks until the tool shows the state, then reports only the last click.
  Seen ClickTo(const std::string& key, int state) {
    Click(key);
    if (SSActiveToolBars1.State(key) != state) {
      Observe();
      Click(key);
    }
    return Observe();
  }
  Seen ClickOnce(const std::string& key) {
    Click(key);
    return Observe();
  }
  SimLink link;
};

struct Route {
  const char* key;
  int state;  // the tool's state after the click (toggles)
  Calls calls;
  Calls sent = {};
  bool closes = false;  // the tool closes the link (reconnected afterwards)
  bool clearsMarkers = false;  // markers and cursors L and R are off afterwards
  const char* status = "";  // the status line afterwards
};

// Connected, MenuChannel 3, instrument stopped, cursors L and R placed.
const Route kRoutes[] = {
    {"ID_CH1", 1, {"ID_Sweep(True)"}, {":CHANnel1:DISPlay 1"}},
    {"ID_CH4", 0, {"ID_Sweep(True)"}, {":CHANnel4:DISPlay 0"}},
    {"ID_DIG", 0, {"ID_Sweep(True)"}},
    {"ID_SAVIMG", 0, {}},  // the window helpers: see WindowHelperToolsReachTheirHelpers
    {"ID_MDI", 1, {"ID_Sweep(True)"}},
    {"ID_TG3", 1, {"ID_Sweep(True)"}, {":TRIGger:EDGE:SOURce CHAN3"}},
    {"ID_HLP", 0, {}},
    // Channel 2 holds no record: the cursors stay where they are (see cursor_test).
    {"ID_CSR2", 1, {}},
    // The set-up re-selects the spectrum unit, whose handler clears the markers.
    {"ID_Settings", 0, {"ShowDialog(frmSettings)"}, {}, true, true},
    {"ID_About", 0, {"ShowDialog(frmAbout)"}},
    {"ID_TOP", 1, {}},
    {"ID_TOP", 0, {}},
    {"ID_Save", 0, {}},  // no samples: a message box (see DataFileAndScreenImageTools...)
    {"ID_PRTSCR", 0, {}},  // copies the screen (see DataFileAndScreenImageTools...)
    {"ID_Run", 1, {"ReadScopeState()", "ID_Sweep(True)"}, {":RUN"}},
    {"ID_Run", 0, {"ReadScopeState()"}, {":STOP"}},
    {"ID_Single", 1, {}, {":RUN", ":SINGLE"}},
    {"ID_Single", 0, {"ID_Sweep(False)"}},
    {"ID_Refresh", 1, {"ReadScopeState()"}},
    {"ID_Refresh", 0, {}},
    {"ID_Default", 0, {}, {":SYSTem:PRESet"}},
    {"ID_AutoScale", 0, {"ReadScopeState()", "ReadScopeState()", "ID_Sweep(True)"}, {":AUToscale", ":RUN"}},
    {"ID_AC", 1, {"ID_Sweep(True)"}, {":CHANnel3:COUPling AC"}},
    {"ID_DC", 1, {"ID_Sweep(True)"}, {":CHANnel3:COUPling DC"}},
    {"ID_BW", 1, {"ID_Sweep(True)"}, {":CHANnel3:BWLimit 1"}},
    {"ID_BW", 0, {"ID_Sweep(True)"}, {":CHANnel3:BWLimit 0"}},
    {"ID_CHANINV", 1, {"ID_Sweep(True)"}, {":CHANnel3:INV 1"}},
    {"ID_CHANINV", 0, {"ID_Sweep(True)"}, {":CHANnel3:INV 0"}},
    {"ID_CHANLBL", 0, {"ShowDialog(frmChannelLabel)"}},
    {"ID_OFS", 0, {"ID_Sweep(True)"}, {":CHANnel3:OFFSet 750mV"}},
    {"ID_OFZ", 0, {"ID_Sweep(True)"}, {":CHANnel3:OFFSet 0mV"}},
    {"ID_PR01", 0, {"ID_Sweep(True)"}, {":CHANnel3:PROBe 1"}},
    {"ID_500", 1, {"ID_Sweep(True)"}, {":CHANnel3:SCALe 500mV"}},
    {"ID_1", 1, {"ID_Sweep(True)"}, {":CHANnel3:SCALe 1mV"}},
    {"ID_5000", 1, {"ID_Sweep(True)"}, {":CHANnel3:SCALe 5000mV"}},
    {"ID_TGDIG", 0, {"ID_Sweep(True)"}, {":TRIGger:EDGE:SOURce DIG"}},
    {"ID_TGEXT", 1, {"ID_Sweep(True)"}, {":TRIGger:EDGE:SOURce EXT"}},
    {"ID_TGLINE", 1, {"ID_Sweep(True)"}, {":TRIGger:EDGE:SOURce LINE"}},
    {"ID_TGWAV", 1, {"ID_Sweep(True)"}, {":TRIGger:EDGE:SOURce WGEN"}},
    {"ID_TGMOD", 1, {}},
    {"ID_TSP", 1, {"ID_Sweep(True)"}, {":Trigger:EDGE:SLOPe POS"}},
    {"ID_TSN", 1, {"ID_Sweep(True)"}, {":Trigger:EDGE:SLOPe NEG"}},
    {"ID_TSE", 1, {"ID_Sweep(True)"}, {":Trigger:EDGE:SLOPe EITH"}},
    {"ID_TSA", 1, {"ID_Sweep(True)"}, {":Trigger:EDGE:SLOPe ALT"}},
    {"ID_TCA", 1, {"ID_Sweep(True)"}, {":Trigger:EDGE:COUPLing AC"}},
    {"ID_TCD", 1, {"ID_Sweep(True)"}, {":Trigger:EDGE:COUPLing DC"}},
    {"ID_TCL", 1, {"ID_Sweep(True)"}, {":Trigger:EDGE:COUPLing LFR"}},
    {"ID_TJO", 1, {"ID_Sweep(True)"}, {":Trigger:EDGE:REJect OFF"}},
    {"ID_TJL", 1, {"ID_Sweep(True)"}, {":Trigger:EDGE:REJect LFReject"}},
    {"ID_TJH", 1, {"ID_Sweep(True)"}, {":Trigger:EDGE:REJect HFReject"}},
    {"ID_TGSA", 1, {}, {":TRIGger:SWEep AUTO"}},
    {"ID_TGSN", 1, {}, {":TRIGger:SWEep NORMal"}},
    {"ID_TGNR", 1, {}, {":TRIGger:NREJect 1"}},
    {"ID_TGL", 0, {"ID_Sweep(True)"}, {":TRIGger:EDGE:LEVel -.75"}},
    {"ID_TGZ", 0, {"ID_Sweep(True)"}, {":TRIGger:LEVel:ASETup"}},
    {"ID_TGF", 0, {"ID_Sweep(True)"}, {":TRIGger:FORCe"}},
    {"ID_TGHOZ", 0, {"ID_Sweep(True)"}, {":TRIGger:HOLDoff 4E-08"}},
    {"ID_TGHOL", 0, {"ID_Sweep(True)"}, {":TRIGger:HOLDoff .002"}},
    {"ID_TMM", 1, {"ID_Sweep(True)"}, {":TIMebase:MODE MAIN"}},
    {"ID_TMW", 1, {}, {":TIMebase:MODE WIND"}},
    {"ID_TMX", 1, {}, {":TIMebase:MODE XY"}},
    {"ID_TMR", 1, {}, {":TIMebase:MODE ROLL"}},
    {"ID_TRL", 1, {"ID_Sweep(True)"}, {":TIMebase:REFerence LEFT"}},
    {"ID_TRC", 1, {"ID_Sweep(True)"}, {":TIMebase:REFerence CENTER"}},
    {"ID_TRR", 1, {"ID_Sweep(True)"}, {":TIMebase:REFerence RIGHT"}},
    {"ID_DISPLBL", 1, {"ID_Sweep(True)"}, {":DISPlay:LABel 1"}},
    {"ID_DISPLBL", 0, {"ID_Sweep(True)"}, {":DISPlay:LABel 0"}},
    {"ID_DISPCLR", 0, {}, {":DISPlay:CLEar"}},
    {"ID_DISPANN", 0, {"ShowDialog(frmAnnotation)"},
     {":DISPlay:ANNotation?", ":DISPlay:ANNotation:TEXT?", ":DISPlay:ANNotation:COLor?",
      ":DISPlay:ANNotation:BACKground?"}},
    {"ID_DVM", 1, {},
         {":DVM:ENABle 1", ":DVM:ENABle?", ":DVM:MODE?", ":DVM:ARANge?", ":DVM:SOURce?", ":DVM:CURRent?",
          ":DVM:FREQuency?", ":DVM:ENABle?", ":DVM:MODE?", ":DVM:ARANge?", ":DVM:SOURce?", ":DVM:CURRent?",
          ":DVM:FREQuency?"}},
    {"ID_DVM", 0, {}, {":DVM:ENABle 0", ":DVM:ENABle?", ":DVM:ENABle?"}},
    {"ID_DVMCH1", 1, {}, {":DVM:SOURce CHANnel1", ":DVM:ENABle?"}},
    {"ID_DVMCH4", 1, {}, {":DVM:SOURce CHANnel4", ":DVM:ENABle?"}},
    {"ID_DVMM1", 1, {}, {":DVM:Mode ACRMs", ":DVM:ENABle?"}},
    {"ID_DVMM3", 1, {}, {":DVM:Mode DCRMs", ":DVM:ENABle?"}},
    // The read-back puts the tool back as the instrument has it, so the
    // click that leaves it pressed is the one that switched auto range off.
    {"ID_ADVM", 1, {}, {":DVM:ARANge 0", ":DVM:ENABle?"}},
    {"ID_ADVM", 0, {}, {":DVM:ARANge 0", ":DVM:ENABle?"}},
    {"ID_WG", 1, {"ID_Sweep(True)"}, {":WGEN1:OUTPut 1"}},
    {"ID_WG", 0, {"ID_Sweep(True)"}, {":WGEN1:OUTPut 0"}},
    // No averaging pass (the count is 0 here): the state is read around the
    // measurement and the instrument's math FFT is turned on for the channel.
    // The measurement switches the markers and cursors L and R off.
    {"ID_FFT1", 0, {"ReadScopeState()", "ReadScopeState()"},
     {":FUNC1:DISPlay 1", ":FUNC1:SOURce1 CHAN1", ":FUNC1:OPERation FFT"}, false, true},
    {"ID_FFT4", 0, {"ReadScopeState()", "ReadScopeState()"},
     {":FUNC1:DISPlay 1", ":FUNC1:SOURce1 CHAN4", ":FUNC1:OPERation FFT"}, false, true},
    {"ID_AutoFFT", 0, {},
         {":TIMebase:SCALe?", ":ACQuire:SRATe?", ":FUNC1:DISPlay 1", ":FUNC1:SOURce1 CHAN1", ":FUNC1:OPERation FFT",
          ":FUNC1:FFT:CENTer 250000000", ":FUNC1:FFT:SPAN 500000000"}},
    // The sweeps above downloaded channel 1 at 1 GSa/s: the spectrum's span
    // is refused without a centre picked with the span cursor, and the
    // whole-band zoom sends the instrument's FFT the band up to 500 MHz
    // (ZoomMode checked after the loop).
    {"ID_ZoomP", 0, {}},
    {"ID_ZoomM", 0, {}},
    {"ID_ZoomZ", 0, {}, {":FUNC1:FFT:CENTer 250000000", ":FUNC1:FFT:SPAN 500000000"}},
    // Served by the family words of their keys.
    {"ID_MSVTOP", 0, {}, {":MEASure:VTOP"}},
    {"ID_MSALL", 0, {}, {":MEASure:ALL"}},
    {"ID_MEASCHAN2", 1, {}, {":MEASure:SOURce CHAN2", ":MEASure:SOURce?"}},
    {"ID_MEASEXT", 1, {}, {":MEASure:SOURce EXT", ":MEASure:SOURce?"}},
    {"ID_MATHADD", 1, {}, {":FUNC1:OPERation ADD"}},
    {"ID_MATHDISP", 0, {}, {":FUNC1:DISPlay 0"}},
    {"ID_MATHSET", 0, {"ShowDialog(frmMath)"},
         {":FUNC1:DISPlay 1", ":FUNC1:DISPlay?", ":FUNC1:OPERation?", ":FUNC1:FFT:CENTer?", ":FUNC1:FFT:SPAN?",
          ":FUNC1:FFT:VTYPe?", ":FUNC1:FFT:WINDow?", ":FUNC1:OFFSet?", ":FUNC1:RANGe?", ":FUNC1:REFerence?",
          ":FUNC1:SCALe?", ":FUNC1:SOURce1?", ":FUNC1:SOURce2?"}},
    {"ID_MATHFUNC2", 1, {}},
    {"ID_WGEN2", 1, {}},
    {"ID_WGENSET", 0, {},
         {":WGEN2:OUTPut?", ":WGEN2:FUNCtion?", ":WGEN2:FREQuency?", ":WGEN2:PERiod?", ":WGEN2:VOLTage?",
          ":WGEN2:VOLTage:OFFSet?", ":WGEN2:VOLTage:HIGH?", ":WGEN2:VOLTage:LOW?", ":WGEN2:MODulation:STATe?",
          ":WGEN2:MODulation:NOISe?", ":WGEN2:OUTPut:LOAD?"}},
    {"ID_WGENRST", 0, {}, {":WGEN2:RST"}},
    {"ID_ACQUAVER", 1, {}, {":ACQuire:TYPE AVER"}},
    {"ID_ACQUNORM", 1, {}, {":ACQuire:TYPE NORM"}},
    {"ID_PERS05", 1, {}, {":Display:PERSistence 0.5"}},
    {"ID_PERSINF", 1, {}, {":Display:PERSistence INF"}},
    {"ID_PERSCLR", 0, {}, {":DISPlay:CLEar"}},
    {"ID_EDGE", 0, {}},
    {"ID_SR", 0, {}},
    // Closing the window shuts down too, which closes the link once more.
    {"ID_Exit", 0, {}, {}, true},
};

TEST_F(DispatcherTest, EveryKeyReachesItsOperationWithItsArguments) {
  // The instrument runs; a single acquisition ends at once.
  instrument::SendCommand(":SIMulator:SINGle 0");
  link.Mark();
  mainwin::MenuChannel = 3;
  instrument::Channels[3].Scale = 0.5;
  instrument::FftChannel = 2;
  instrument::ScopeStopped = true;
  instrument::ScopeView = true;
  display::Cursors[1].XValue = .001;
  display::Cursors[1].YDivisions = 1.5;
  display::Cursors[2].XValue = .003;
  acquisition::ZoomMode = 0;
  for (const auto& r : kRoutes) {
    display::Cursors[1].Active = display::Cursors[2].Active = true;
    display::Markers[0].Active = display::Markers[3].Active = true;
    frmKeysight::lblScreen.SetCaption("old");
    Seen seen = ClickTo(r.key, r.state);
    EXPECT_EQ(seen.calls, r.calls) << r.key << " state " << r.state;
    if (r.clearsMarkers) {
      EXPECT_FALSE(display::Markers[0].Active || display::Markers[3].Active) << r.key;
      EXPECT_FALSE(display::Cursors[1].Active || display::Cursors[2].Active) << r.key;
    }
    EXPECT_EQ(seen.sent, r.sent) << r.key << " state " << r.state;
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), r.status) << r.key;
    if (r.closes) {
      ExpectClosed(r.key);
      Connect(true);
    } else {
      EXPECT_TRUE(instrument::Connected) << r.key;
    }
  }
  EXPECT_EQ(acquisition::ZoomMode, 2);
}

TEST_F(DispatcherTest, WindowHelperToolsReachTheirHelpers) {
  ClickOnce("ID_SAVIMG");  // the dialog is cancelled: nothing is written
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].title, "Save BMP File");
  ClickOnce("ID_HLP");
  ASSERT_EQ(ui.opened.size(), 1u);
  EXPECT_EQ(QUrl(QString::fromStdString(ui.opened[0])).fileName(), "Veltrane.html");
  ClickTo("ID_TOP", 1);
  EXPECT_TRUE(mainwin::OnTop);
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  ClickTo("ID_TOP", 0);
  EXPECT_FALSE(mainwin::OnTop);
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(DispatcherTest, TheRoutingTableCoversEveryClickableKey) {
  std::set<std::string> covered;
  for (const auto& r : kRoutes) covered.insert(r.key);
  // Served by their own tests below: steps, combos, the remote switch, opening a
  // data file, the screen image, the marker tools, and menus (most reach no action).
  for (const char* k : {"ID_VUP", "ID_VDN", "ID_TBUP", "ID_TBDN", "ID_Remote", "ID_Open", "ID_ScreenShoot", "ID_AVG",
                        "ID_Window", "ID_Scale", "ID_Bins", "ID_TB", "ID_AutoPeak", "ID_ClearPeaks"})
    covered.insert(k);
  // Families that the table samples: a prefix and a digit, or a family word.
  const std::string numbered[] = {"ID_CH", "ID_TG", "ID_CSR", "ID_FFT", "ID_Cursor", "ID_DVMCH", "ID_DVMM", "ID_"};
  const std::string words[] = {"ID_MS", "ID_MEAS", "ID_MATH", "ID_WGEN", "ID_ACQU", "ID_PERS"};
  for (const auto& row : mainwin::ToolbarLayout()) {
    if (covered.count(row.key) || row.kind == platform::ToolKind::Menu) continue;
    bool sampled = false;
    for (const auto& f : numbered)
      if (row.key.rfind(f, 0) == 0 && row.key.size() > f.size() &&
          row.key.find_first_not_of("0123456789", f.size()) == std::string::npos)
        sampled = true;
    for (const auto& w : words)
      if (row.key.rfind(w, 0) == 0) sampled = true;
    EXPECT_TRUE(sampled) << row.key << " is in no routing case";
  }
}

TEST_F(DispatcherTest, TheGateLetsOnlyLocalToolsWorkWhileDisconnected) {
  Connect(false);
  struct Case {
    const char* key;
    Calls calls;
  };
  const Case cases[] = {
      {"ID_CH2", {}},  // only marks the channel; redraws nothing
      {"ID_Run", {}},
      {"ID_Save", {}},
      {"ID_Open", {}},  // the open dialog, cancelled (checked below)
      {"ID_TGZ", {}},
      {"ID_MSVTOP", {}},
      {"ID_FFT2", {}},  // the offline spectrum: channel 2 holds no data; markers off
      {"ID_ZoomZ", {}},  // shows the whole record (ZoomMode below)
      {"ID_About", {"ShowDialog(frmAbout)"}},
      {"ID_TG2", {}},  // the trigger channel of the offline replay (no data here)
  };
  instrument::ScopeView = true;
  acquisition::ZoomMode = 0;
  for (const auto& c : cases) {
    display::Markers[1].Active = display::Cursors[1].Active = true;
    Seen seen = ClickOnce(c.key);
    EXPECT_EQ(seen.calls, c.calls) << c.key;
    EXPECT_EQ(seen.sent, Calls{}) << c.key;
    if (std::string(c.key) == "ID_FFT2") {
      EXPECT_FALSE(display::Markers[1].Active || display::Cursors[1].Active) << c.key;
    }
  }
  EXPECT_EQ(acquisition::ZoomMode, 2);
  EXPECT_EQ(SSActiveToolBars1.State("ID_CH2"), 1);
  OpenMenu("mnu_Oscilloscope");
  EXPECT_EQ(Observe().calls, Calls{});
  // Only the open reached its operation: one open dialog, no save dialog.
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].title, "Open CSV File");

  Connect(true);
  EXPECT_EQ(ClickOnce("ID_Open").calls, Calls{});  // a data file opens only offline
  EXPECT_EQ(ui.fileDialogs.size(), 1u);
}

TEST_F(DispatcherTest, DataFileAndScreenImageToolsReachTheirOperations) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  mainwin::DataFolder = dir.path().toStdString();
  // Saving makes the data folder the working folder; it goes with the test.
  struct KeepCwd {
    QString path = QDir::currentPath();
    ~KeepCwd() { QDir::setCurrent(path); }
  } keepCwd;
  instrument::ScopeView = true;
  instrument::ActiveChannel = 2;
  // Nothing to save yet.
  ClickOnce("ID_Save");
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "No Data to save");
  EXPECT_TRUE(ui.fileDialogs.empty());
  // With samples the save dialog proposes the channel's file; cancelled, nothing is written.
  acquisition::ResizeSampleStore(20);
  acquisition::NumPoints[2] = 20;
  ClickOnce("ID_Save");
  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_EQ(ui.fileDialogs[0].title, "Save CSV File");
  EXPECT_EQ(ui.fileDialogs[0].proposedName, "waveform2.csv");
  EXPECT_TRUE(QDir(dir.path()).isEmpty());

  frmKeysight::picKeysight.SetRecording(true);
  Seen shot = ClickOnce("ID_ScreenShoot");
  EXPECT_EQ(shot.sent, (Calls{":HARDcopy:INKSaver OFF", ":DISPlay:DATA? BMP8BIT, COLor"}));
  const QString file = dir.path() + "/screen.bmp";
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Screen image written to " + file.toStdString());
  EXPECT_EQ(QImage(file).size(), QSize(800, 480));
  const auto& shown = frmKeysight::picKeysight.Calls();
  ASSERT_EQ(shown.size(), 1u);  // the picture of the "ScreenShoot" tab
  EXPECT_EQ(shown[0].kind, platform::PictureCall::Kind::SetPicture);
  EXPECT_EQ(shown[0].x2, 800);
  EXPECT_EQ(shown[0].y2, 480);

  // Our own screen goes to the same tab, pixel for pixel.
  frmKeysight::picScreen.Resize(64, 48);
  frmKeysight::picKeysight.Resize(80, 60);
  frmKeysight::picScreen.SetBackColor(0x0000FF);
  frmKeysight::picScreen.Cls();
  ClickOnce("ID_PRTSCR");
  const QImage screen = frmKeysight::picScreen.Image().convertToFormat(QImage::Format_RGB32);
  const QImage copy = frmKeysight::picKeysight.Image().copy(screen.rect()).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(copy, screen);
  EXPECT_EQ(copy.pixel(10, 10), qRgb(255, 0, 0));
}

TEST_F(DispatcherTest, KeysAreComparedExactly) {
  mainwin::MenuChannel = 2;
  display::Cursors[1].YDivisions = -2;
  Seen inv = ClickTo("ID_CHANINV", 1);
  EXPECT_EQ(inv.calls, Calls{"ID_Sweep(True)"});
  EXPECT_EQ(inv.sent, Calls{":CHANnel2:INV 1"});
  // The level is minus the divisions times the trigger channel's V/div, as read back.
  const auto& trig = instrument::Channels[static_cast<size_t>(instrument::TriggerChannel)];
  const std::string level = ":TRIGger:EDGE:LEVel " + platform::FormatNumber(2 * trig.Scale);
  EXPECT_EQ(ClickOnce("ID_TGL").sent, Calls{level});
  Seen line = ClickTo("ID_TGLINE", 1);
  EXPECT_EQ(line.sent, Calls{":TRIGger:EDGE:SOURce LINE"});
  EXPECT_EQ(line.calls, Calls{"ID_Sweep(True)"});
  // The model finds "id_ch2" ignoring case; the handler does not take it for a channel tool.
  Connect(false);
  platform::Tool odd;
  odd.ID = "id_ch2";
  odd.State = 1;
  frmKeysight::SSActiveToolBars1_ToolClick(odd);
  EXPECT_EQ(Observe().calls, Calls{});
}

TEST_F(DispatcherTest, TheSixMenusOpeningsRefreshOnlyTheThreeThatAsk) {
  OpenMenu("mnu_Oscilloscope");
  EXPECT_EQ(Observe().sent, (Calls{":DVM:ENABle?", instrument::Wgen.Prefix + ":OUTPut?"}));
  OpenMenu("mnu_Math");
  EXPECT_EQ(Observe().sent, (Calls{instrument::MathPrefix + ":DISPlay?", instrument::MathPrefix + ":OPERation?"}));
  OpenMenu("mnu_WGEN");
  EXPECT_EQ(Observe().sent, Calls{instrument::Wgen.Prefix + ":OUTPut?"});
  frmKeysight::lblScreen.SetCaption("kept");
  for (const char* m : {"mnu_File", "mnu_Trigger", "mnu_FFT"}) OpenMenu(m);
  EXPECT_EQ(Take(), Calls{});
  EXPECT_EQ(link.Sent(), Calls{});
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "kept");
}

TEST_F(DispatcherTest, TheRemoteSwitchOpensAndClosesTheLink) {
  // No address: the link does not come up, so no read-back and no sweep.
  Connect(false);
  const std::string address = instrument::VisaAddress;
  instrument::VisaAddress = "";
  acquisition::SpectrumReady = true;
  display::Markers[2].Active = display::Cursors[1].Active = true;
  acquisition::AllocatedPoints = 7;
  instrument::Channels[3].DataValid = true;
  Seen failed = ClickOnce("ID_Remote");
  EXPECT_EQ(failed.calls, Calls{});
  EXPECT_FALSE(display::Markers[2].Active || display::Cursors[1].Active);
  EXPECT_EQ(acquisition::AllocatedPoints, 0);  // the data buffers were reset
  EXPECT_FALSE(instrument::Channels[3].DataValid);
  EXPECT_FALSE(instrument::Connected);
  EXPECT_EQ(SSActiveToolBars1.State("ID_Remote"), 0);  // released again
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "VISA Address empty");
  EXPECT_FALSE(acquisition::SpectrumReady);
  EXPECT_EQ(ui.pointers, (std::vector<platform::Pointer>{platform::Pointer::Hourglass, platform::Pointer::Default}));
  // Up: read back and sweep, on a tool bar adapted to the instrument.
  instrument::VisaAddress = address;
  platform::SaveSetting("Veltrane", "Setup", "Channels", "2");
  display::Markers[2].Active = true;
  EXPECT_EQ(ClickTo("ID_Remote", 1).calls, (Calls{"ReadScopeState()", "ID_Sweep(True)"}));
  EXPECT_FALSE(display::Markers[2].Active);
  EXPECT_TRUE(instrument::Connected);
  EXPECT_TRUE(frmKeysight::tmrRefresh.Enabled());
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x00FF00u);
  EXPECT_FALSE(Action("ID_CH3")->isVisible());
  instrument::ScopeView = false;
  frmKeysight::picScreen.SetRecording(true);
  display::Markers[2].Active = true;
  instrument::Channels[1].DataValid = true;
  EXPECT_EQ(ClickTo("ID_Remote", 0).calls, Calls{});
  EXPECT_FALSE(display::Markers[2].Active);
  EXPECT_FALSE(instrument::Channels[1].DataValid);
  ExpectClosed("ID_Remote released");
  // The empty graticule of the spectrum view: cleared, no panel texts.
  const auto& drawn = frmKeysight::picScreen.Calls();
  EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(),
                          [](const auto& c) { return c.kind == platform::PictureCall::Kind::Clear; }),
            1);
  EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(),
                           [](const auto& c) { return c.kind == platform::PictureCall::Kind::Print; }));
}

TEST_F(DispatcherTest, LinkStateFlagsFollowTheirToggles) {
  ClickTo("ID_Refresh", 1);
  EXPECT_TRUE(instrument::AutoRefresh);
  ClickTo("ID_Refresh", 0);
  EXPECT_FALSE(instrument::AutoRefresh);
  instrument::ScopeStopped = false;
  EXPECT_EQ(ClickTo("ID_MDI", 1).calls, Calls{"ID_Sweep(True)"});
  EXPECT_TRUE(instrument::MdiSpectrumOn);
  ClickTo("ID_MDI", 0);
  EXPECT_FALSE(instrument::MdiSpectrumOn);
}

TEST_F(DispatcherTest, HoldOffFromCursorsNeedsBothInTheTimeView) {
  instrument::ScopeView = false;
  display::Cursors[1].Active = display::Cursors[2].Active = true;
  EXPECT_EQ(ClickOnce("ID_TGHOL").calls, Calls{});  // spectrum view: nothing at all
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
  instrument::ScopeView = true;
  display::Cursors[2].Active = false;
  EXPECT_EQ(ClickOnce("ID_TGHOL").calls, Calls{});
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "HoldOff error: Cursors not set");
  display::Cursors[1].XValue = 5e-6;
  display::Cursors[2].XValue = 1e-6;
  display::Cursors[2].Active = true;
  EXPECT_EQ(ClickOnce("ID_TGHOL").sent, Calls{":TRIGger:HOLDoff 4E-06"});  // the setter takes the size
}

TEST_F(DispatcherTest, CodeSwitchingToolsInsideTheBracketSendsNothing) {
  frmKeysight::lblScreen.SetCaption("old");
  {
    mainwin::ToolbarBusyScope busy;
    SSActiveToolBars1.SetState("ID_TGNR", 1);
    SSActiveToolBars1.SetState("ID_Run", 1);
  }
  EXPECT_EQ(Observe().calls, Calls{});
  // Only a user's click clears the status line: what code set stays shown.
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "old");
  EXPECT_TRUE(Action("ID_TGNR")->isChecked());
  EXPECT_EQ(ClickOnce("ID_TGNR").sent, Calls{":TRIGger:NREJect 0"});  // the user's switch sends
}

TEST_F(DispatcherTest, VoltsPerDivisionStepsStayInsideTheTable) {
  // The sweep after each step reads the trigger channel and its step back.
  instrument::SendCommand(":TRIGger:EDGE:SOURce CHANnel2");
  link.Mark();
  instrument::TriggerChannel = 2;
  instrument::ScopeStopped = false;
  struct Case {
    int16_t index;
    const char* key;
    int16_t after;
    const char* command;
  };
  const Case cases[] = {
      {3, "ID_VUP", 4, ":CHANnel2:SCALe 200mV"},
      {3, "ID_VDN", 2, ":CHANnel2:SCALe 1000mV"},
      {11, "ID_VUP", 11, ":CHANnel2:SCALe 1mV"},   // top step: the same volts/div again
      {0, "ID_VDN", 0, ":CHANnel2:SCALe 5000mV"},  // bottom step likewise
  };
  for (const auto& c : cases) {
    mainwin::VScaleIndex = c.index;
    Seen seen = ClickOnce(c.key);
    EXPECT_EQ(seen.calls, Calls{"ID_Sweep(True)"}) << c.key << " from " << c.index;
    EXPECT_EQ(seen.sent, Calls{c.command}) << c.key << " from " << c.index;
    EXPECT_EQ(mainwin::VScaleIndex, c.after);
  }
}

TEST_F(DispatcherTest, VoltsPerDivisionBeyondSixteenBitsIsSentWhole) {
  // Steps scaled for a 10:1 or 100:1 probe outgrow 16 bits.
  mainwin::VScaleTable[0] = 50000;
  mainwin::VScaleTable[1] = 500000;
  mainwin::VScaleIndex = 1;
  instrument::TriggerChannel = 1;
  EXPECT_EQ(ClickOnce("ID_VDN").sent, Calls{":CHANnel1:SCALe 50000mV"});
  mainwin::VScaleIndex = 2;
  EXPECT_EQ(ClickOnce("ID_VDN").sent, Calls{":CHANnel1:SCALe 500000mV"});
  mainwin::VScaleTable[0] = 1e10;  // no whole 32-bit number: nothing is sent
  Seen none = ClickOnce("ID_VDN");
  EXPECT_EQ(none.sent, Calls{});
  EXPECT_EQ(none.calls, Calls{"ID_Sweep(True)"});
}

TEST_F(DispatcherTest, TimeBaseStepsMoveTheSelectionAndStopAtBothEnds) {
  QComboBox* tb = Combo("ID_TB");
  // Moves the selection from code, as the read-back does: nothing is sent.
  auto place = [&](int i) {
    mainwin::ToolbarBusyScope busy;
    tb->setCurrentIndex(i);
  };
  tb->setCurrentIndex(10);  // the user's choice sends its label, then sweeps and reads back
  Seen chosen = Observe();
  EXPECT_EQ(chosen.sent, Calls{":TIMebase:SCALe 5E-07"});
  EXPECT_EQ(chosen.calls, Calls{"ID_Sweep(True)"});
  EXPECT_EQ(ClickOnce("ID_TBUP").sent, Calls{":TIMebase:SCALe 1E-06"});
  EXPECT_EQ(tb->currentIndex(), 11);  // what the instrument kept
  EXPECT_EQ(ClickOnce("ID_TBDN").sent, Calls{":TIMebase:SCALe 5E-07"});
  EXPECT_EQ(tb->currentIndex(), 10);
  place(0);
  EXPECT_EQ(Observe().sent, Calls{});
  Seen below = ClickOnce("ID_TBDN");  // past the first: nothing
  EXPECT_EQ(below.sent, Calls{});
  EXPECT_EQ(below.calls, Calls{});
  EXPECT_EQ(tb->currentIndex(), 0);
  place(34);
  Seen above = ClickOnce("ID_TBUP");
  EXPECT_EQ(above.sent, Calls{});
  EXPECT_EQ(above.calls, Calls{});
  EXPECT_EQ(tb->currentIndex(), 34);
  // A selection made from code inside the read-back's bracket sends nothing.
  {
    mainwin::ToolbarBusyScope busy;
    mainwin::SetComboTimeBase(2e-7);
  }
  EXPECT_EQ(tb->currentIndex(), 9);
  EXPECT_EQ(Observe().sent, Calls{});
}

TEST_F(DispatcherTest, SpectrumCombosStoreTheirChoice) {
  frmKeysight::lblScreen.SetCaption("old");
  Combo("ID_AVG")->setCurrentIndex(3);
  EXPECT_EQ(acquisition::AverageCount, 8);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
  Combo("ID_Window")->setCurrentIndex(4);
  EXPECT_EQ(acquisition::FftWindow, 4);
  Combo("ID_Bins")->setCurrentIndex(8);
  EXPECT_EQ(acquisition::FftExponent, 8);
  EXPECT_EQ(Observe().calls, Calls{});
  display::Markers[1].Active = display::Cursors[2].Active = true;
  Combo("ID_Scale")->setCurrentIndex(1);
  EXPECT_EQ(acquisition::FftScale, 1);
  EXPECT_FALSE(display::Markers[1].Active || display::Cursors[2].Active);  // the unit changed under them
  EXPECT_EQ(Observe().calls, Calls{});
  // Ignored while code holds the tool bar, status line included.
  frmKeysight::lblScreen.SetCaption("kept");
  mainwin::ToolbarBusy = true;
  Combo("ID_AVG")->setCurrentIndex(4);
  mainwin::ToolbarBusy = false;
  EXPECT_EQ(acquisition::AverageCount, 8);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "kept");
}

TEST_F(DispatcherTest, MarkerToolsPlaceSearchAndClearMarkers) {
  // A spectrum of 65 bins with its highest level at bin 40, cursor L over
  // bin 16 of the graticule.
  instrument::ScopeView = false;
  instrument::FftChannel = 1;
  acquisition::ResizeSampleStore(127);
  acquisition::NumPoints[1] = 128;
  acquisition::SpectrumLevels.assign(129, -100);
  acquisition::FreqAxis.resize(129);
  for (int j = 0; j <= 128; ++j) acquisition::FreqAxis[j] = 1000.0 * j;
  acquisition::SpectrumLevels[40] = -20;
  acquisition::SpectrumTop = 0;
  acquisition::SpectrumBottom = -120;
  acquisition::ZoomStart = 0;
  acquisition::ZoomEnd = 64;
  acquisition::FreqStart = 0;
  acquisition::FreqStop = 64000;
  frmKeysight::picScreen.Resize(1200, 780);
  display::DrawScreen(true, false);
  auto& L = display::Cursors[1];
  L.X = display::GridLeft + (display::GridRight - display::GridLeft) / 4;
  L.Y = display::GridTop + (display::GridBottom - display::GridTop) / 2;
  L.Active = display::Cursors[2].Active = true;

  Click("ID_AutoPeak");
  EXPECT_TRUE(display::Markers[0].Active);
  EXPECT_EQ(display::PeakIndex, 40);
  EXPECT_DOUBLE_EQ(display::Markers[0].Value, -20);
  Click("ID_Cursor3");
  EXPECT_TRUE(display::Markers[2].Active);
  EXPECT_DOUBLE_EQ(display::Markers[2].Value, -60);  // the level at the cursor's height
  EXPECT_DOUBLE_EQ(display::Markers[2].Frequency, 16000);
  EXPECT_EQ(Observe().calls, Calls{});

  Click("ID_ClearPeaks");
  for (const auto& m : display::Markers) EXPECT_FALSE(m.Active);
  EXPECT_FALSE(L.Active || display::Cursors[2].Active);

  // Without a link the tools run too, on valid data only.
  Connect(false);
  Click("ID_Cursor2");
  EXPECT_FALSE(display::Markers[1].Active);
  instrument::Channels[1].DataValid = true;
  Click("ID_Cursor2");
  EXPECT_TRUE(display::Markers[1].Active);
  EXPECT_EQ(Observe().calls, Calls{});
}

class ChannelPopupTest : public DispatcherTest {
 protected:
  // Presses the channel tool's arrow; `inside` runs while the pop-up is open.
  void DropDown(const char* key, std::function<void()> inside) {
    QTimer::singleShot(0, window.get(), [this, inside] {
      QMenu* m = Menu("mnu_Channel");
      wasOpen = m->isVisible();
      inside();
      m->close();
    });
    window->findChild<QToolButton*>(QString(key) + "_DropDown")->click();
  }
  bool wasOpen = false;
};

TEST_F(ChannelPopupTest, ShowsTheChannelsSettingsAndActsOnThatChannel) {
  auto& ch = instrument::Channels[2];
  ch.Coupling = "DC";
  ch.BwLimit = 1;
  ch.Inverted = true;
  ch.Scale = 0.5;
  Calls inside;
  DropDown("ID_CH2", [&] {
    EXPECT_TRUE(Action("ID_DC")->isChecked());
    EXPECT_FALSE(Action("ID_AC")->isChecked());
    EXPECT_TRUE(Action("ID_BW")->isChecked());
    EXPECT_TRUE(Action("ID_CHANINV")->isChecked());
    EXPECT_TRUE(Action("ID_500")->isChecked());
    EXPECT_FALSE(Action("ID_5000")->isChecked());
    Seen marking = Observe();  // marking the settings sent nothing
    inside = marking.sent;
    for (auto& c : marking.calls) inside.push_back(c);
    Action("ID_AC")->trigger();
    inside.push_back("--");
    Seen ac = Observe();
    for (auto& c : ac.sent) inside.push_back(c);
    for (auto& c : ac.calls) inside.push_back(c);
  });
  EXPECT_TRUE(wasOpen);
  EXPECT_EQ(mainwin::MenuChannel, 2);
  EXPECT_EQ(inside, (Calls{"--", ":CHANnel2:COUPling AC", "ID_Sweep(True)"}));
  EXPECT_EQ(Observe().calls, Calls{"ReadScopeState()"});  // after the pop-up closed
  EXPECT_FALSE(mainwin::ToolbarBusy);
  EXPECT_EQ(SSActiveToolBars1.State("ID_CH2"), 0);  // the arrow does not toggle the channel
}

TEST_F(ChannelPopupTest, AScaleBetweenStepsChecksNoNewScaleTool) {
  Connect(false);
  SSActiveToolBars1.SetState("ID_200", 1);
  Take();
  for (double scale : {0.3, 500.0}) {  // between steps; beyond 16 bits in mV
    instrument::Channels[4].Scale = scale;
    DropDown("ID_CH4", [] {});
    EXPECT_TRUE(Action("ID_200")->isChecked()) << scale;
  }
  EXPECT_EQ(Observe().calls, Calls{});  // offline: no read-back
  EXPECT_EQ(mainwin::MenuChannel, 4);
}

TEST(ToolKeyDigit, ReadsTheDigitAtItsPosition) {
  struct Case {
    const char* key;
    size_t position;
    int16_t digit;
  };
  const Case cases[] = {{"ID_CH3", 6, 3},    {"ID_TG4", 6, 4},    {"ID_CSR2", 7, 2},   {"ID_CSR2", 6, 0},
                        {"ID_FFT1", 7, 1},   {"ID_DVMM4", 8, 4},  {"ID_DVMCH3", 9, 3}, {"ID_Cursor4", 10, 4},
                        {"ID_CH3", 7, 0},    {"ID_CH3", 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(frmKeysight::ToolKeyDigit(c.key, c.position), c.digit) << c.key;
}

}  // namespace

namespace {

// Every command the tools send, against the instrument's strict matching:
// no undefined header, no suffix out of range and no illegal parameter.
TEST_F(DispatcherTest, TheInstrumentTakesEveryCommandTheToolsSend) {
  instrument::SendCommand(":SIMulator:SINGle 0");
  std::vector<std::string> statuses;
  frmKeysight::lblScreen.SetView([&](const std::string& text) { statuses.push_back(text); });
  mainwin::MenuChannel = 3;
  instrument::FftChannel = 2;
  display::Cursors[1].XValue = .001;
  display::Cursors[1].YDivisions = 1.5;
  display::Cursors[2].XValue = .003;
  // Tools that end the session or open a file dialog are left out.
  const std::set<std::string> skipped = {"ID_Exit", "ID_Remote", "ID_Settings", "ID_Open", "ID_SAVIMG", "ID_Save"};
  std::vector<std::string> refused;
  auto look = [&](const std::string& what) {
    for (const auto& s : statuses)
      for (const char* code : {"INST Error: -1", "INST Error: -224"})
        if (s.find(code) != std::string::npos) refused.push_back(what + ": " + s);
    statuses.clear();
  };
  for (const auto& row : mainwin::ToolbarLayout()) {
    if (skipped.count(row.key)) continue;
    switch (row.kind) {
      case platform::ToolKind::Menu:
        SSActiveToolBars1.MenuOpened(row.key);
        break;
      case platform::ToolKind::Combo:
        for (int i = 0; i < 40; ++i) SSActiveToolBars1.ChooseCombo(row.key, i);
        break;
      case platform::ToolKind::Toggle:
      case platform::ToolKind::ToggleDropDown:
        Click(row.key);
        Click(row.key);
        break;
      default:
        display::Cursors[1].Active = display::Cursors[2].Active = true;
        Click(row.key);
    }
    look(row.key);
    if (!instrument::Connected) Connect(true);
  }
  EXPECT_EQ(refused, std::vector<std::string>{});
  frmKeysight::lblScreen.SetView(nullptr);
}

}  // namespace

namespace {

// The reject tools send the instrument's long forms, and the read-back of
// their sweep then shows what the user chose.
TEST_F(DispatcherTest, RejectToolsAreTakenAndReadBack) {
  struct Case {
    const char* key;
    const char* line;
    const char* reject;
  };
  for (const Case& c : {Case{"ID_TJL", ":Trigger:EDGE:REJect LFReject", "L"},
                        Case{"ID_TJH", ":Trigger:EDGE:REJect HFReject", "H"},
                        Case{"ID_TJO", ":Trigger:EDGE:REJect OFF", "O"}}) {
    Click(c.key);
    const Calls sent = link.Sent();
    ASSERT_FALSE(sent.empty()) << c.key;
    EXPECT_EQ(sent[0], c.line) << c.key;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ":TRIGger:EDGE:REJect?"), 1) << c.key;  // the sweep read back
    EXPECT_EQ(instrument::TriggerReject, c.reject) << c.key;
    EXPECT_EQ(SSActiveToolBars1.State(c.key), 1) << c.key;
    EXPECT_EQ(frmKeysight::lblScreen.Caption().find("INST Error"), std::string::npos) << c.key;
    Take();
  }
}

}  // namespace
// An instrument error stays in the status line through everything code does
// after it (the read-back and the sweep set tools, which raises their click
// events) until the user's own click.
TEST_F(DispatcherTest, AnInstrumentErrorSurvivesTheReadBackAndTheSweep) {
  instrument::SendCommand(":BOGus:HEADer 1");
  const std::string error = frmKeysight::lblScreen.Caption();
  ASSERT_EQ(error.rfind("INST Error: -113", 0), 0u) << error;
  instrument::ReadScopeState();
  acquisition::ID_Sweep(true);
  {
    mainwin::ToolbarBusyScope busy;
    SSActiveToolBars1.SetState("ID_Run", SSActiveToolBars1.State("ID_Run") == 1 ? 0 : 1);
  }
  SSActiveToolBars1.SetListIndex("ID_Bins", 3);  // a selection made by code, outside the bracket
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), error);
  ClickTo("ID_TOP", 1);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
}

namespace {

// A slow first answer: the read-back's probe times out and finds no trigger
// channel; the tools that act on it send nothing and say why.
class SlowFirstAnswerTest : public DispatcherTest {
 protected:
  void SetUp() override {
    DispatcherTest::SetUp();
    link.Stop();
    link.Start({"--slow-first-ms", "1500"});
    Connect(true);
  }
};

TEST_F(SlowFirstAnswerTest, ToolsNeedingTheTriggerChannelSendNothingWithoutIt) {
  instrument::ReadScopeState();
  ASSERT_TRUE(instrument::VisaTimedOut);
  ASSERT_EQ(instrument::TriggerChannel, 0);
  instrument::SetVisaTimeout(false, 5000);  // as the next poll does
  link.Mark();
  display::Cursors[1].Active = true;
  display::Cursors[1].YDivisions = 1;
  for (const char* key : {"ID_VDN", "ID_VUP", "ID_TGL"}) {
    Click(key);
    EXPECT_EQ(link.Sent(), Calls{}) << key;
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "No trigger channel known") << key;
    EXPECT_EQ(Take(), Calls{}) << key;  // no sweep either
  }
  EXPECT_TRUE(instrument::Connected);
}

}  // namespace
