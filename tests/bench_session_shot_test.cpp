// A bench session on the main window against the simulated oscilloscope, as
// an engineer would click through it: connect, four channels, an averaged
// spectrum with markers, the split display, zoom, cursors placed with the
// mouse, the panels and the set-up, a data file saved and opened again, the
// instrument's screen image, and disconnect. Set VELTRANE_SHOT_DIR to keep a
// PNG of the window after each step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "dialogs/wgen_form.h"
#include "display/cursors.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/surfaces.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/toolbar_setup.h"
#include "platform/toolbar.h"
#include "support/main_window_fixture.h"
#include "main_window/startup.h"
#include "support/sim_link.h"
#include "support/startup_fixture.h"

using frmKeysight::SSActiveToolBars1;

namespace {

class BenchSession : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    cwd = QDir::currentPath();  // saving a data file moves into the data folder
    QDir(home.path()).mkpath("runtime");
    QFile::setPermissions(home.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    runtimeEnv = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", home.filePath("runtime").toUtf8());
    dataEnv = std::make_unique<ScopedEnv>("XDG_DATA_HOME", home.filePath("data").toUtf8());
    platform::SaveSetting("Veltrane", "Setup", "Channels", "4");
    platform::SaveSetting("Veltrane", "Setup", "DSO", "1");
    platform::SaveSetting("Veltrane", "Setup", "WGEN", "1");
    ui.onDialog = [this](QDialog& d) {
      dialogsShown.push_back(d.objectName().toStdString());
      d.resize(d.sizeHint());
      Keep(d.grab().toImage(), ("dialog_" + d.objectName().toStdString() + ".png").c_str());
      return 0;
    };
    link.Start();
    platform::SaveSetting("Veltrane", "Setup", "VISA", instrument::VisaAddress);
  }
  void TearDown() override {
    link.Stop();
    window.reset();
    mainwin::ReleaseInstanceLock();
    dataEnv.reset();
    runtimeEnv.reset();
    QDir::setCurrent(cwd);
    MainWindowTest::TearDown();
  }
  QString cwd;
  void Keep(const QImage& img, const char* name) {
    if (const char* dir = std::getenv("VELTRANE_SHOT_DIR")) img.save(QDir(dir).filePath(name));
  }
  void Shot(const char* name) {
    QApplication::processEvents();
    Keep(window->grab().toImage(), name);
  }
  void ClickTo(const std::string& key, int state) {
    Click(key);
    if (SSActiveToolBars1.State(key) != state) Click(key);
    ASSERT_EQ(SSActiveToolBars1.State(key), state) << key;
  }
  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton b, Qt::MouseButtons held) {
    QWidget* screen = window->findChild<QWidget*>("picScreen");
    ASSERT_NE(screen, nullptr);
    QMouseEvent e(type, at, screen->mapToGlobal(at), b, held, Qt::NoModifier);
    QApplication::sendEvent(screen, &e);
  }
  void ClickScreen(double fx, double fy, Qt::MouseButton b) {
    const QPointF at((display::GridLeft + fx * (display::GridRight - display::GridLeft)) / 15,
                     (display::GridTop + fy * (display::GridBottom - display::GridTop)) / 15);
    Mouse(QEvent::MouseButtonPress, at, b, b);
    Mouse(QEvent::MouseButtonRelease, at, b, Qt::NoButton);
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : ui.boxes) out.push_back(b.text);
    ui.boxes.clear();
    return out;
  }
  QTemporaryDir home;
  std::unique_ptr<ScopedEnv> runtimeEnv, dataEnv;
  SimLink link;
  std::vector<std::string> dialogsShown;
};

TEST_F(BenchSession, ClicksThroughAWholeSession) {
  // As the program starts.
  mainwin::Form_Initialize();
  ASSERT_TRUE(mainwin::Form_Load(*window));
  window->resize(1360, 860);
  window->show();
  QApplication::processEvents();
  Shot("01_start.png");

  ClickTo("ID_Remote", 1);
  ASSERT_TRUE(instrument::Connected);
  // Single acquisitions end as soon as they are armed.
  instrument::SendCommand(":SIMulator:SINGle 0");
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  Shot("02_connected.png");

  for (const char* k : {"ID_CH2", "ID_CH3", "ID_CH4"}) ClickTo(k, 1);
  for (int ch = 1; ch <= 4; ++ch) {
    EXPECT_GT(acquisition::NumPoints[ch], 0) << ch;
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  Shot("03_four_channels.png");

  SSActiveToolBars1.SetListIndex("ID_AVG", 2);
  EXPECT_EQ(acquisition::AverageCount, 4);
  Click("ID_FFT1");
  EXPECT_TRUE(acquisition::SpectrumReady);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  Shot("04_spectrum.png");

  Click("ID_AutoPeak");
  EXPECT_TRUE(display::Markers[0].Active);
  // Channel 1 is a 1 V sine: 0.707 V RMS, -3.01 dBV. The instrument sends
  // its 500,000 samples for the 2^19 asked for and the transform pads them
  // to 2^19; the padding dilutes no level, since the window's gain is taken
  // over the transform length.
  EXPECT_EQ(acquisition::NumPoints[1], 500000);
  EXPECT_NEAR(display::Markers[0].Value, -3.01, 0.1);
  // At 1 kHz, within one bin of the record's resolution.
  EXPECT_NEAR(display::Markers[0].Frequency, 1000, acquisition::SampleRateK * 1000 / acquisition::NumPoints[1] + 1);
  Shot("05_autopeak.png");

  ClickTo("ID_MDI", 1);
  Shot("06_split.png");
  ClickTo("ID_MDI", 0);

  Click("ID_ZoomP");
  Shot("07_zoom_in.png");
  Click("ID_ZoomM");
  Shot("08_zoom_out.png");

  // Back to the time view: a sweep of the four channels.
  instrument::ScopeView = true;
  ClickTo("ID_CH1", 1);
  ClickScreen(.25, .3, Qt::LeftButton);
  ClickScreen(.75, .6, Qt::RightButton);
  EXPECT_TRUE(display::Cursors[1].Active && display::Cursors[2].Active);
  Shot("09_cursors.png");

  Click("ID_MATHSET");
  Click("ID_WGENSET");
  if (QWidget* w = dialogs::WgenForm()) {
    QApplication::processEvents();
    Keep(w->grab().toImage(), "10_wgen_panel.png");
  }
  Shot("10_panels.png");

  QTemporaryDir dir;
  const std::string csv = (dir.path() + "/session.csv").toStdString();
  ui.fileAnswers = {csv};
  Click("ID_Save");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(csv)));
  Shot("11_saved.png");

  ui.fileAnswers = {(dir.path() + "/screen.bmp").toStdString()};
  Click("ID_ScreenShoot");
  Shot("12_screen_image.png");

  if (auto* tabs = window->findChild<QTabWidget*>()) {
    tabs->setCurrentIndex(1);
    Shot("12_screen_shoot_tab.png");
    // The instrument's whole 800 x 480 image, not the corner that fitted
    // the page before it was first shown: its title bar runs across.
    const QImage& shown = frmKeysight::picKeysight.Image();
    ASSERT_GE(shown.width(), 800);
    EXPECT_EQ(shown.pixel(700, 2), shown.pixel(2, 2));
    tabs->setCurrentIndex(0);
  }

  // Channel 3's two tones: 0.6 V at 3 kHz (-7.44 dBV) and 0.3 V at 7.5 kHz.
  SSActiveToolBars1.SetListIndex("ID_AVG", 0);
  Click("ID_FFT3");
  // The record holds 1 ms in 500,000 samples padded to 2^19: the bins lie
  // 500 MSa/s / 2^19 apart, the 3 kHz tone at bin 3.15, the 7.5 kHz one at
  // 7.86; each reads a little lower between bins.
  const double bin = acquisition::SampleRateK * 1000 / acquisition::FftLength;
  EXPECT_NEAR(bin, 5e8 / 524288, 1);
  ASSERT_GT(acquisition::SpectrumLevels.size(), 10u);
  EXPECT_NEAR(acquisition::SpectrumLevels[3], -7.44, 0.25);
  EXPECT_LT(acquisition::SpectrumLevels[5], acquisition::SpectrumLevels[8]);  // the 7.5 kHz tone
  EXPECT_GT(acquisition::SpectrumLevels[8], acquisition::SpectrumLevels[7]);
  EXPECT_NEAR(acquisition::SpectrumLevels[8], -13.47, 0.5);  // 0.3 V: -13.47 dBV
  // The search starts right of cursor L, still where the time view left it.
  Click("ID_AutoPeak");
  Click("ID_ZoomP");
  Click("ID_ZoomP");
  Shot("12_two_tones.png");
  EXPECT_EQ(Boxes(), std::vector<std::string>{});

  ClickTo("ID_Remote", 0);
  EXPECT_FALSE(instrument::Connected);
  Shot("13_disconnected.png");

  ui.fileAnswers = {csv};
  Click("ID_Open");
  Shot("14_reopened.png");

  Click("ID_Settings");
  Shot("15_after_settings.png");
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

}  // namespace
