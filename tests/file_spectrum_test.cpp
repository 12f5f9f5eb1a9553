// The spectrum of a data file, as a user reaches it on the main window: the
// file opened, FFT1 pressed, then the unit changed in the FFT scale combo,
// the band narrowed and a cursor clicked. The files hold known signals, so
// every reading is checked against the signal itself (a 1 V sine on a bin is
// -3.01 dBV, +10.00 dBm into 50 ohm and 0.7071 V RMS). Pictures of the
// screen go to the test's temporary folder for a look.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "dialogs/command_panel.h"
#include "display/cursors.h"
#include "display/format.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/spectrum_view.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "main_window/window_helpers.h"
#include "platform/numbers.h"
#include "support/main_window_fixture.h"
#include "support/spectrum_draws.h"

using namespace acquisition;

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979;
// A 1 V sine: 1 / sqrt(2) V RMS; 20 log10 of that in dBV; 10 mW into 50 ohm.
const double kRms = 1 / std::sqrt(2.0);
const double kDbv = 20 * std::log10(kRms);
constexpr double kDbm = 10;

class FileSpectrumTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    cwd = QDir::currentPath();  // opening a file moves into the data folder
    saved = QLocale();
    QLocale::setDefault(QLocale::c());
    mainwin::Form_Initialize();
    TwoPi = kTwoPi;
    instrument::NumChannels = 4;
    mainwin::DataFolder = dir.path().toStdString();
    frmKeysight::picScreen.Resize(1200, 780);
    display::MathColor = 0xFFC0FF;
    display::MarkerSize = 100;
    AverageCount = 1;
    FourierAuto = 0;
    FourierAlgo = 2;  // the module FFT
    FftWindow = 6;    // Hanning
    FftScale = 0;
  }
  void TearDown() override {
    QDir::setCurrent(cwd);
    QLocale::setDefault(saved);
    MainWindowTest::TearDown();
  }

  // A data file of channel 1 (1 V/div) as the program writes one: n samples
  // v(i) at fs samples per second.
  std::string WriteFile(const char* name, int32_t n, double fs, const std::function<double(int32_t)>& v) {
    const double dt = 1 / fs;
    std::string text = "1;" + platform::FormatNumber(fs) + ";1;" + platform::FormatNumber(n * dt / 10) + ";0;0;" +
                       platform::FormatNumber(dt) + "\r\n";
    text.reserve(text.size() + static_cast<size_t>(n) * 36);
    char buf[64];
    for (int32_t i = 0; i < n; ++i) {
      auto r = std::to_chars(buf, buf + sizeof buf, i * dt, std::chars_format::fixed, 9);
      text.append(buf, r.ptr);
      text += ';';
      r = std::to_chars(buf, buf + sizeof buf, v(i));
      text.append(buf, r.ptr);
      text += "\r\n";
    }
    const std::string path = dir.filePath(name).toStdString();
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
    return path;
  }
  // The file opened and channel 1's spectrum measured, through the tools.
  void OpenAndMeasure(const std::string& path) {
    ui.fileAnswers = {path};
    Click("ID_Open");
    ASSERT_TRUE(instrument::Channels[1].DataValid) << frmKeysight::lblScreen.Caption();
    Click("ID_FFT1");
    ASSERT_TRUE(SpectrumReady);
    ASSERT_FALSE(instrument::ScopeView);
  }
  // Marker 1 on the highest peak right of the band's left edge.
  void AutoPeakFromTheLeft() {
    auto& L = display::Cursors[1];
    L.X = display::GridLeft;
    L.Y = display::GridTop;
    Click("ID_AutoPeak");
  }
  // The screen as a PNG in the test's folder, and in VELTRANE_SHOT_DIR when
  // that is set, to be looked at.
  void Save(const std::string& name) {
    const QImage& img = frmKeysight::picScreen.Image();
    EXPECT_TRUE(img.save(dir.filePath(QString::fromStdString(name))));
    if (const char* keep = std::getenv("VELTRANE_SHOT_DIR")) img.save(QDir(keep).filePath(QString::fromStdString(name)));
  }
  static bool Printed(const std::string& text) {
    const auto& calls = frmKeysight::picScreen.Calls();
    return std::any_of(calls.begin(), calls.end(), [&](const platform::PictureCall& c) {
      return c.kind == platform::PictureCall::Kind::Print && c.text == text;
    });
  }
  // The highest level of the shown band and its bin.
  static size_t PeakBin() {
    const auto first = SpectrumLevels.begin() + ZoomStart;
    return static_cast<size_t>(std::max_element(first, SpectrumLevels.begin() + ZoomEnd + 1) - SpectrumLevels.begin());
  }
  static void LeftClick(double x, double y) {
    display::picScreen_MouseDown(1, 0, static_cast<float>(x), static_cast<float>(y));
    display::picScreen_MouseUp(1, 0, static_cast<float>(x), static_cast<float>(y));
  }

  QTemporaryDir dir;
  QString cwd;
  QLocale saved;
};

// A file longer than the largest transform (2^19 points, the instrument's
// longest record), as other programs write them: 600,000 samples at
// 500 MSa/s. The whole spectrum is that of the transform that runs: it ends
// at fs / 2 = 250 MHz, labelled so, and a 1 V tone on a bin of the transform
// is found at its frequency and level.
TEST_F(FileSpectrumTest, ALongFilesSpectrumEndsAtTheNyquistFrequency) {
  constexpr double fs = 500e6;
  constexpr int32_t n = 600000;
  constexpr int32_t transform = 524288;
  constexpr double binWidth = fs / transform;
  constexpr double tone = 100000 * binWidth;  // 95.367 MHz
  RecordScreen();
  OpenAndMeasure(WriteFile("long.csv", n, fs, [&](int32_t i) { return std::sin(kTwoPi * tone * i / fs); }));
  ASSERT_EQ(NumPoints[1], n);
  ASSERT_EQ(FftLength, transform);

  EXPECT_EQ(ZoomStart, 1);
  EXPECT_EQ(ZoomEnd, transform / 2);
  EXPECT_DOUBLE_EQ(FreqStop, fs / 2);
  EXPECT_TRUE(Printed(display::FormatFrequency(fs / 2, true)));                   // "250.000MHz"
  EXPECT_TRUE(Printed(display::FormatFrequency((binWidth + fs / 2) / 2, true)));  // the band's middle
  Save("long-file.png");

  AutoPeakFromTheLeft();
  ASSERT_TRUE(display::Markers[0].Active);
  EXPECT_NEAR(display::Markers[0].Frequency, tone, binWidth / 2);
  EXPECT_NEAR(display::Markers[0].Value, kDbv, 0.01);
  Save("long-file-peak.png");
}

}  // namespace
