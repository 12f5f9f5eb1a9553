// Start-up from the persisted settings and shut-down back into them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QTemporaryDir>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/zoom.h"
#include "dialogs/command_panel.h"
#include "display/format.h"
#include "display/markers.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/startup.h"
#include "main_window/window_helpers.h"
#include "platform/settings_store.h"
#include "platform/ui_seams.h"
#include "support/listening_socket.h"
#include "support/startup_fixture.h"

namespace {

using frmKeysight::cmdMac;
using frmKeysight::ssrBW;
using frmKeysight::SSActiveToolBars1;
using frmKeysight::txtMHz;

// Load hands back the result of Form_Load instead of asserting it, because a start refused by the
// instance lock is an expected outcome in one test. Unload calls Form_Unload directly, without a
// close event, so a test can run several load and unload rounds on the same window and read the
// stored keys after each.
class Startup : public StartupTest {
 protected:
  bool Load() { return mainwin::Form_Load(*window); }
  void Unload() {
    int16_t cancel = 0;
    mainwin::Form_Unload(cancel, *window);
  }
};

// With nothing stored, the values checked below have to come from the code's own fallbacks.
TEST_F(Startup, EmptyStoreStartsWithTheListedDefaults) {
  mainwin::Form_Initialize();
  ASSERT_TRUE(Load());
  EXPECT_FALSE(mainwin::Loading);
  EXPECT_NE(mainwin::FourierEngine, nullptr);
  EXPECT_EQ(window->windowTitle().toStdString(), "Veltrane 1.0.0");
  EXPECT_EQ(window->pos(), QPoint(0, 0));
  // Sizes are kept in twips, 15 to the pixel: 14580 / 15 by 11760 / 15 is 972 x 784 pixels.
  EXPECT_EQ(window->size(), QSize(14580 / 15, 11760 / 15));
  EXPECT_EQ(instrument::VisaAddress, "");
  EXPECT_EQ(acquisition::FftWindow, 6);
  EXPECT_EQ(acquisition::AverageCount, 1);
  EXPECT_EQ(acquisition::FftScale, 0);
  EXPECT_EQ(acquisition::FourierAlgo, 2);
  EXPECT_EQ(acquisition::FourierAuto, 0);
  EXPECT_EQ(acquisition::BwLimitMHz, 200);
  EXPECT_FALSE(ssrBW.Value());
  EXPECT_TRUE(txtMHz[2].Enabled());
  EXPECT_EQ(txtMHz[2].Text(), "200");
  EXPECT_FALSE(instrument::DvmOption);
  EXPECT_FALSE(instrument::WgenOption);
  EXPECT_EQ(SSActiveToolBars1.Find("ID_AVG")->ListIndex, 0);
  // The macro records count from 1 and the buttons from 0, so record n belongs to cmdMac[n - 1].
  // Record 0 has no button and keeps an empty caption.
  for (int n = 1; n <= 10; ++n) {
    const auto& m = dialogs::MacroButtons[n];
    EXPECT_EQ(m.Caption, "MAC" + std::to_string(n));
    EXPECT_EQ(cmdMac[n - 1].Caption(), m.Caption);
    EXPECT_EQ(m.Command1, "");
    EXPECT_EQ(m.Command2, "");
    EXPECT_FALSE(m.Sweep);
  }
  EXPECT_EQ(dialogs::MacroButtons[0].Caption, "");
  EXPECT_EQ(instrument::FftChannel, 1);
  EXPECT_EQ(instrument::ActiveChannel, 1);
  EXPECT_EQ(instrument::NumChannels, 4);
  EXPECT_EQ(acquisition::FftExponent, 0);
  EXPECT_EQ(acquisition::ZoomMode, 2);
  EXPECT_FALSE(instrument::MdiSpectrumOn);
  EXPECT_EQ(display::MarkerSize, 100);
  EXPECT_EQ(display::MathColor, 0xFFC0FFu);
  // The constant has 14 decimals. Twice the full double value of pi lies about 7 units in the last
  // place away, beyond the 4 that EXPECT_DOUBLE_EQ tolerates, so a change to a more exact pi fails
  // here.
  EXPECT_DOUBLE_EQ(acquisition::TwoPi, 3.14159265358979 * 2);
  EXPECT_EQ(mainwin::DataFolder, (home.filePath("data") + "/Veltrane").toStdString());
  EXPECT_TRUE(QFileInfo(QString::fromStdString(mainwin::DataFolder)).isDir());
  EXPECT_EQ(store->writes, 0);  // start-up only reads
}

// The raised limit has to reach the variable, the stop box and, at shut-down, the store, where 20
// replaces the 5.
TEST_F(Startup, LowBandwidthLimitIsRaisedTo20AndStoredSo) {
  Store("FFT", "BWL", "5");
  ASSERT_TRUE(Load());
  EXPECT_EQ(acquisition::BwLimitMHz, 20);
  EXPECT_EQ(txtMHz[2].Text(), "20");
  Unload();
  EXPECT_EQ(Stored("FFT", "BWL"), "20");
}

// The stored text uses a decimal point whatever the locale is; only the box follows the user's
// locale, and without a thousands separator (1250,5 and not 1.250,5).
TEST_F(Startup, StopBoxShowsTheLimitWithTheUsersDecimalSeparator) {
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Store("FFT", "BWL", "1250.5");
  // The default locale is shared by the whole process and a failed ASSERT leaves the test at once,
  // so the result is held until the locale has been put back.
  const bool loaded = Load();
  QLocale::setDefault(saved);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(acquisition::BwLimitMHz, 1250.5);
  EXPECT_EQ(txtMHz[2].Text(), "1250,5");
}

// The setting is an exponent: index 3 stands for 2^3 = 8 averages, and index 0 for 1.
TEST_F(Startup, AveragingIndexGivesTheCountAndTheComboEntry) {
  Store("FFT", "AVG", "3");
  ASSERT_TRUE(Load());
  EXPECT_EQ(acquisition::AverageCount, 8);
  EXPECT_EQ(SSActiveToolBars1.Find("ID_AVG")->ListIndex, 3);
  Unload();
  EXPECT_EQ(Stored("FFT", "AVG"), "3");  // the index, not the count
}

// A value outside its range is dropped, not moved to the nearest limit: averaging index 20 gives
// entry 0 and a count of 1, not the last entry.
TEST_F(Startup, OutOfRangeSettingsStartWithTheirDefaults) {
  Store("FFT", "AVG", "20");
  Store("FFT", "Window", "9");
  Store("FFT", "SCALE", "-1");
  ASSERT_TRUE(Load());
  EXPECT_EQ(acquisition::AverageCount, 1);
  EXPECT_EQ(SSActiveToolBars1.Find("ID_AVG")->ListIndex, 0);
  EXPECT_EQ(acquisition::FftWindow, 6);
  EXPECT_EQ(acquisition::FftScale, 0);
}

TEST_F(Startup, RibbonIsOnOnlyForOne) {
  // "1" comes first so that the following passes start with the ribbon on and loading must
  // actively switch it off again. The stop box is enabled exactly when the ribbon is off.
  for (const char* text : {"1", "2", "0", "on"}) {
    Store("FFT", "BW", text);
    ASSERT_TRUE(Load());
    const bool on = std::string(text) == "1";
    EXPECT_EQ(ssrBW.Value(), on) << text;
    EXPECT_EQ(txtMHz[2].Enabled(), !on) << text;
  }
}

TEST_F(Startup, RibbonSetFromTheStoreClicksWhileLoading) {
  std::vector<bool> loadingAtClick;
  ssrBW.onClick = [&] { loadingAtClick.push_back(mainwin::Loading); };
  Store("FFT", "BW", "1");
  ASSERT_TRUE(Load());
  // Without this check the loop below would pass even if the handler had never run.
  ASSERT_FALSE(loadingAtClick.empty());
  for (bool l : loadingAtClick) EXPECT_TRUE(l);  // so its handler can ignore it
}

// A sweep text counts as true when it reads as a non-zero number, so 7 works like -1, while a word
// reads as false. In a key such as Command2_10 the first digit picks the command and the suffix
// the record.
TEST_F(Startup, MacroRecordsComeFromTheStore) {
  struct Case {
    const char* sweep;
    bool expected;
  } cases[] = {{"-1", true}, {"7", true}, {"0", false}, {"none", false}};
  for (const auto& c : cases) {
    Store("Macros", "Sweep4", c.sweep);
    Store("Macros", "Caption4", "Reset");
    Store("Macros", "Command1_4", "*RST");
    Store("Macros", "Command2_10", ":MEASure:VPP CHAN1,CHAN2");
    ASSERT_TRUE(Load());
    EXPECT_EQ(dialogs::MacroButtons[4].Sweep, c.expected) << c.sweep;
    EXPECT_EQ(dialogs::MacroButtons[4].Caption, "Reset");
    EXPECT_EQ(cmdMac[3].Caption(), "Reset");
    EXPECT_EQ(dialogs::MacroButtons[4].Command1, "*RST");
    EXPECT_EQ(dialogs::MacroButtons[10].Command2, ":MEASure:VPP CHAN1,CHAN2");
    // Record 10 has a command but no stored caption, so its caption still falls back to the
    // default.
    EXPECT_EQ(cmdMac[9].Caption(), "MAC10");
  }
}

TEST_F(Startup, ZeroSizeKeepsTheDesignedSizeWhileZeroPositionMoves) {
  // Starting away from the origin shows that the stored Top of 0 is applied (50 becomes 0). Left
  // 300 is 300 / 15 = 20 pixels. A zero or unreadable size leaves 640 x 480 alone.
  window->move(40, 50);
  window->resize(640, 480);
  Store("Setup", "Top", "0");
  Store("Setup", "Left", "300");
  Store("Setup", "Height", "0");
  Store("Setup", "Width", "junk");
  ASSERT_TRUE(Load());
  EXPECT_EQ(window->pos(), QPoint(20, 0));
  EXPECT_EQ(window->size(), QSize(640, 480));
}

TEST_F(Startup, GeometryRoundTripsInTwipsWithoutDrift) {
  Store("Setup", "Top", "1507");  // not a whole pixel: settles on 1500
  Store("Setup", "Left", "3000");
  Store("Setup", "Height", "9000");
  Store("Setup", "Width", "12000");
  window->show();
  // Each round loads what the previous one wrote, so an offset added on saving, such as a window
  // frame, would build up. 1507 / 15 is 100.47, which becomes pixel 100 and is written as 1500.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(Load());
    Unload();
    EXPECT_EQ(Stored("Setup", "Top"), "1500");
    EXPECT_EQ(Stored("Setup", "Left"), "3000");
    EXPECT_EQ(Stored("Setup", "Height"), "9000");
    EXPECT_EQ(Stored("Setup", "Width"), "12000");
  }
}

TEST_F(Startup, ShutDownWritesItsKeysInOrder) {
  Store("FFT", "Auto", "1");
  ASSERT_TRUE(Load());
  acquisition::FftWindow = 2;
  acquisition::FftScale = 1;
  ssrBW.SetValue(true);  // its handler takes the limit from the stop box
  // Set after the ribbon, whose handler would otherwise overwrite 150.5 with the box's value.
  acquisition::BwLimitMHz = 150.5;
  instrument::DvmOption = true;
  SSActiveToolBars1.SetListIndex("ID_AVG", 4);
  // Drops what was recorded so far, so that the list holds only the shut-down's writes.
  store->order.clear();
  Unload();
  const std::vector<std::string> expected = {"FFT/Window", "FFT/AVG",    "FFT/SCALE",   "FFT/BWL",
                                             "FFT/BW",     "Setup/DVM",  "Setup/WGEN",  "Setup/Top",
                                             "Setup/Left", "Setup/Height", "Setup/Width"};
  EXPECT_EQ(store->order, expected);
  EXPECT_EQ(Stored("FFT", "Window"), "2");
  EXPECT_EQ(Stored("FFT", "AVG"), "4");
  EXPECT_EQ(Stored("FFT", "SCALE"), "1");
  EXPECT_EQ(Stored("FFT", "BWL"), "150.5");
  EXPECT_EQ(Stored("FFT", "BW"), "1");
  EXPECT_EQ(Stored("Setup", "DVM"), "1");
  EXPECT_EQ(Stored("Setup", "WGEN"), "0");
  EXPECT_EQ(Stored("FFT", "Auto"), "1");  // only the settings dialog writes it
}

TEST_F(Startup, MinimizedCloseKeepsTheStoredGeometry) {
  Store("Setup", "Top", "1500");
  Store("Setup", "Left", "1500");
  Store("Setup", "Height", "6000");
  Store("Setup", "Width", "7500");
  ASSERT_TRUE(Load());
  window->show();
  // Position 300 would be stored as 300 * 15 = 4500, so a geometry write could not be mistaken for
  // the kept 1500.
  window->move(300, 300);
  window->showMinimized();
  ASSERT_TRUE(window->isMinimized());
  store->order.clear();
  Unload();
  // The eleven keys of a normal shut-down less the four of the geometry.
  EXPECT_EQ(store->order.size(), 7u);
  EXPECT_EQ(Stored("Setup", "Top"), "1500");
  EXPECT_EQ(Stored("Setup", "Left"), "1500");
  EXPECT_EQ(Stored("Setup", "Height"), "6000");
  EXPECT_EQ(Stored("Setup", "Width"), "7500");
}

// Goes through the window's own close instead of calling Form_Unload, which shows that the two are
// connected. The width written is the designed 972 pixels * 15.
TEST_F(Startup, ClosingTheWindowRunsTheShutDown) {
  ASSERT_TRUE(Load());
  window->show();
  acquisition::FftWindow = 3;
  window->close();
  EXPECT_EQ(Stored("FFT", "Window"), "3");
  EXPECT_EQ(Stored("Setup", "Width"), "14580");
}

// The settings file cannot be written (its folder would have to be inside a
// plain file, which stops root as well): closing tells the user once, naming
// the file, while the window is still there, and the close goes on.
TEST_F(Startup, ShutDownSettingsThatCannotBeWrittenAreToldBeforeTheWindowGoes) {
  QTemporaryDir dir;
  {
    // The inner block closes the file again, leaving a plain file where the settings path needs a
    // folder.
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  }
  const std::string path = dir.filePath("plain/Veltrane.ini").toStdString();
  mainwin::InstallSettingsStore(path);
  ASSERT_TRUE(Load());
  window->show();
  bool shownWhileOpen = false;
  // Wraps the fixture's answer function, copied into the capture before the seam is replaced, so
  // boxes are still recorded and answered while the window's visibility is noted.
  platform::Seams().msgBox = [&, answer = platform::Seams().msgBox](const platform::MsgBoxCall& c) {
    shownWhileOpen = window->isVisible();
    return answer(c);
  };

  frmKeysight::lblScreen.SetCaption("");
  // Any colour but grey will do: the grey expected after the close must then come from the
  // shut-down.
  frmKeysight::shaActivity.SetFillColor(0x00FF00);
  testing::internal::CaptureStderr();
  window->close();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Several keys fail to be written, yet there is a single box.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Settings not saved: " + path);
  EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::Exclamation);
  EXPECT_EQ(ui.boxes[0].title, "Veltrane");
  EXPECT_TRUE(shownWhileOpen);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0xC0C0C0u);  // the link closed: the lamp is grey

  // Closed by a termination request nobody is there to answer a box: the
  // text goes to standard error and nothing waits.
  ASSERT_TRUE(Load());
  window->show();
  frmKeysight::shaActivity.SetFillColor(0x00FF00);
  testing::internal::CaptureStderr();
  window->CloseUnattended();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Settings not saved: " + path + "\n");
  // Still the one box from the first close; the unattended close added none.
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0xC0C0C0u);

  // Outside the shut-down a failed write is still told in the status line.
  platform::SaveSetting("Veltrane", "FFT", "AVG", "3");
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Settings not saved: " + path);
  EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(Startup, ShutDownSettingsThatAreWrittenTellNothing) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("Veltrane.ini").toStdString();
  mainwin::InstallSettingsStore(path);
  for (bool unattended : {false, true}) {
    ASSERT_TRUE(Load());
    window->show();
    testing::internal::CaptureStderr();
    if (unattended)
      window->CloseUnattended();
    else
      window->close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << unattended;
    EXPECT_TRUE(ui.boxes.empty()) << unattended;
    EXPECT_FALSE(window->isVisible()) << unattended;
  }
  // Reads through a separate backend object; "?" would show that the key is missing.
  EXPECT_EQ(platform::QSettingsBackend(path).Read("Veltrane", "Setup", "Width").value_or("?"), "14580");
}

TEST_F(Startup, SecondCopyEndsSilentlyAndTouchesNoSetting) {
  QLockFile running(QString::fromStdString(mainwin::InstanceLockPath()));
  // A timeout of 0 makes the attempt return at once instead of waiting for the lock.
  ASSERT_TRUE(running.tryLock(0));
  Store("Setup", "VISA", "kept");
  EXPECT_FALSE(Load());
  // No reads at all means that the lock is tested before the first setting is fetched.
  EXPECT_EQ(store->reads, 0);
  EXPECT_EQ(store->writes, 0);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(instrument::VisaAddress, "");
  EXPECT_TRUE(window->windowTitle().isEmpty());
  running.unlock();
  EXPECT_TRUE(Load());  // once the other copy has gone, start-up proceeds
}

TEST_F(Startup, WindowStartsIdle) {
  // A plain listening socket stands in for the instrument at the address
  // of the settings: nothing may connect to it.
  ListeningSocket instrumentStandIn;
  ASSERT_TRUE(instrumentStandIn.ok());
  const std::string address = "TCPIP0::127.0.0.1::" + std::to_string(instrumentStandIn.port()) + "::SOCKET";
  Store("Setup", "VISA", address);
  Store("Setup", "Channels", "4");
  Store("Setup", "DSO", "1");
  // Lets timers run in real time during the wait below, so that one started by loading could fire
  // and try to connect. The switch is static, so it is turned back before the remaining checks.
  platform::Timer::SetRealTicks(true);
  mainwin::Form_Initialize();
  ASSERT_TRUE(Load());
  window->show();
  EXPECT_FALSE(instrumentStandIn.ConnectedWithin(300));
  platform::Timer::SetRealTicks(false);
  EXPECT_FALSE(instrument::Connected);
  EXPECT_FALSE(frmKeysight::tmrRefresh.Enabled());
  EXPECT_FALSE(frmKeysight::tmrSingle.Enabled());
  EXPECT_EQ(instrument::VisaAddress, address);
  EXPECT_EQ(store->writes, 0);
}

}  // namespace
