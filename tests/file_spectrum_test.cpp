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
    if (const char* keep = std::getenv("VELTRANE_SHOT_DIR"))
      img.save(QDir(keep).filePath(QString::fromStdString(name)));
  }
  static bool Printed(const std::string& text) {
    const auto& calls = frmKeysight::picScreen.Calls();
    return std::any_of(calls.begin(), calls.end(), [&](const platform::PictureCall& c) {
      return c.kind == platform::PictureCall::Kind::Print && c.text == text;
    });
  }
  // The bin of the highest level in the shown band.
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

// A 1 V sine on a bin, measured in dBV, then shown in each unit in turn: the
// held levels, the title, the level labels, a marker put on the peak and a
// cursor clicked on it read the signal's own level in the unit the title
// names, and agree with a measurement made in that unit. No V RMS reading is
// negative. Changing the unit takes the markers away.
TEST_F(FileSpectrumTest, EveryReadingIsInTheUnitTheTitleShows) {
  // 1025 samples at 1 MSa/s, padded to 2048 points; the tone lies on bin 200
  // (97.65625 kHz), 100 whole cycles of the 1024 samples the transform sees.
  constexpr double fs = 1e6;
  constexpr double tone = 200 * fs / 2048;
  const auto sine = [&](int32_t i) { return std::sin(kTwoPi * tone * i / fs); };
  ASSERT_NO_FATAL_FAILURE(OpenAndMeasure(WriteFile("tone.csv", 1025, fs, sine)));
  ASSERT_EQ(FftLength, 2048);
  ASSERT_EQ(PeakBin(), 200u);
  EXPECT_NEAR(SpectrumLevels[200], kDbv, 0.005);
  Save("scale-0-dBV.png");

  struct Unit {
    int16_t scale;
    const char* name;
    double level;       // of the tone
    double tolerance;
    const char* title;  // eight divisions of the range the unit's rules give
    const char* top;    // level label of the top grid line
    const char* bottom;
  };
  const Unit units[] = {
      {0, "dBV", kDbv, 0.005, "15dBV/", "0.0", "-120.0"},        // -3 dBV over -120: 15 dB steps
      {1, "dBm", kDbm, 0.005, "15dBm/", "10.0", "-110.0"},       // +10 dBm over -110
      {2, "V RMS", kRms, 0.00005, "500.0mV RMS/", "4000.0", "0.0"},  // four divisions of 1 V/div
  };
  const int16_t order[] = {1, 2, 0, 2, 1, 0};  // every change between two units
  int16_t shown = 0;
  for (int16_t to : order) {
    const Unit& u = units[to];
    SCOPED_TRACE(std::string(units[shown].name) + " to " + u.name);
    display::Markers[0].Active = display::Cursors[1].Active = true;
    RecordScreen();
    Combo("ID_Scale")->setCurrentIndex(to);
    ASSERT_EQ(FftScale, to);
    EXPECT_FALSE(display::Markers[0].Active || display::Cursors[1].Active);

    // Drawn again at once, in the new unit.
    EXPECT_EQ(SpectrumDraws(), 1);
    EXPECT_TRUE(Printed(u.title));
    EXPECT_TRUE(Printed(u.top));
    EXPECT_TRUE(Printed(u.bottom));
    EXPECT_NEAR(SpectrumLevels[200], u.level, u.tolerance);
    EXPECT_EQ(PeakBin(), 200u);
    if (to == 2) {
      const auto low = std::min_element(SpectrumLevels.begin() + 1, SpectrumLevels.begin() + ZoomEnd + 1);
      EXPECT_GE(*low, 0) << "bin " << low - SpectrumLevels.begin();
    }
    Save("scale-" + std::to_string(to) + "-" + std::string(u.name) + "-from-" + units[shown].name + ".png");

    // The peak search puts marker 1 on the tone at its level.
    RecordScreen();
    AutoPeakFromTheLeft();
    ASSERT_TRUE(display::Markers[0].Active);
    EXPECT_NEAR(display::Markers[0].Frequency, tone, 1e-6);
    EXPECT_NEAR(display::Markers[0].Value, u.level, u.tolerance);
    const std::string levelText = display::FormatLevel(u.level);
    EXPECT_TRUE(Printed("[1] 97.656kHz " + levelText)) << levelText;
    Save("scale-" + std::to_string(to) + "-" + std::string(u.name) + "-from-" + units[shown].name + "-peak.png");
    display::ClearPeaks();

    // A cursor clicked over the tone reads it, its circle on the trace.
    const double x = display::GridLeft + (display::GridRight - display::GridLeft) * (200.0 - ZoomStart) /
                                             (static_cast<double>(ZoomEnd) - ZoomStart);
    LeftClick(x, (display::GridTop + display::GridBottom) / 2);
    const auto& L = display::Cursors[1];
    ASSERT_TRUE(L.Active);
    EXPECT_EQ(L.TraceText, levelText);
    const auto atCircle = display::SpectrumLevelAt(L.TraceY);
    ASSERT_TRUE(atCircle);
    EXPECT_NEAR(*atCircle, u.level, u.tolerance);

    // The same levels as a measurement made in this unit.
    const std::vector<double> held = SpectrumLevels;
    const double top = SpectrumTop, bottom = SpectrumBottom;
    Click("ID_FFT1");
    ASSERT_EQ(held.size(), SpectrumLevels.size());
    for (size_t j = 1; j <= static_cast<size_t>(NyquistBin(FftLength)); ++j)
      ASSERT_NEAR(held[j], SpectrumLevels[j], 1e-9 * std::max(1.0, std::abs(held[j]))) << "bin " << j;
    EXPECT_DOUBLE_EQ(top, SpectrumTop);
    EXPECT_DOUBLE_EQ(bottom, SpectrumBottom);
    shown = to;
  }

  // In the time view nothing is drawn; the next spectrum is in the unit chosen.
  Click("ID_DIG");  // a sweep: back to the time view
  ASSERT_TRUE(instrument::ScopeView);
  RecordScreen();
  Combo("ID_Scale")->setCurrentIndex(1);
  EXPECT_TRUE(frmKeysight::picScreen.Calls().empty());
  Click("ID_FFT1");
  EXPECT_NEAR(SpectrumLevels[200], kDbm, 0.005);
}

// A band that starts above 0 Hz, narrowed with the centre and span boxes
// and Set: a click a few pixels right of the graticule's left edge reads the
// trace drawn there, its circle on it, never bin 0 (which no pass fills) nor
// a bin left of the band (which is not drawn). 1001 samples at 1 MSa/s: a
// DFT of 1000 points, bins 1 kHz apart, no window; each tone has whole
// cycles over the samples the transform sees.
TEST_F(FileSpectrumTest, ACursorAtTheBandsLeftEdgeReadsTheTraceThere) {
  struct Tone {
    double hz, volts;
  };
  struct Case {
    const char* what;
    const char* centreMHz;
    const char* spanMHz;
    int32_t firstBin;  // of the band the boxes give
    std::vector<Tone> tones;
    double level;  // of the trace at the band's left edge
  };
  const Case cases[] = {
      // The tone one bin into the band: the search around the edge's bin
      // reaches it, and once reached bin 0 (0 dBV, the top line).
      {"centre 0.01 MHz, span 0.02 MHz: bins 1 to 20", "0.01", "0.02", 1, {{2e3, 1}}, kDbv},
      // A louder tone just left of the band.
      {"centre 0.015 MHz, span 0.01 MHz: bins 10 to 20", "0.015", "0.01", 10, {{9e3, 1}, {10e3, 0.1}}, kDbv - 20},
  };
  constexpr double fs = 1e6;
  FourierAlgo = 3;
  FftWindow = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFile("edge.csv", 1001, fs, [&](int32_t i) {
      double v = 0;
      for (const Tone& t : c.tones) v += t.volts * std::sin(kTwoPi * t.hz * (i - 1) / fs);
      return v;
    });
    ASSERT_NO_FATAL_FAILURE(OpenAndMeasure(path));
    ASSERT_EQ(FourierAlgoUsed, 3);
    ASSERT_EQ(FftLength, 1000);
    frmKeysight::txtMHz[0].SetText(c.centreMHz);
    frmKeysight::txtMHz[1].SetText(c.spanMHz);
    frmKeysight::cmdSet_Click(1);
    ASSERT_EQ(ZoomStart, c.firstBin);
    ASSERT_EQ(ZoomEnd, 20);

    LeftClick(display::GridLeft + 3 * platform::kTwipsPerPixel, (display::GridTop + display::GridBottom) / 2);
    const auto& L = display::Cursors[1];
    ASSERT_TRUE(L.Active);
    EXPECT_NEAR(L.XValue, c.firstBin * 1e3, 100);
    EXPECT_GT(L.TraceY, display::GridTop);
    EXPECT_NEAR(platform::LeadingNumber(L.TraceText), c.level, 0.02) << L.TraceText;
    const auto atCircle = display::SpectrumLevelAt(L.TraceY);
    ASSERT_TRUE(atCircle);
    EXPECT_NEAR(*atCircle, c.level, 0.02);
    Save(std::string("edge-bin-") + std::to_string(c.firstBin) + ".png");
  }
}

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
  const auto sine = [&](int32_t i) { return std::sin(kTwoPi * tone * i / fs); };
  ASSERT_NO_FATAL_FAILURE(OpenAndMeasure(WriteFile("long.csv", n, fs, sine)));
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

// A record of zeros has no voltage in any bin: each bin sits at the bottom
// of the dB scale it is shown in, and reads 0 V in V RMS, whichever unit it
// was measured in.
TEST_F(FileSpectrumTest, BinsWithoutVoltageStayAtTheBottomInEveryUnit) {
  ASSERT_NO_FATAL_FAILURE(OpenAndMeasure(WriteFile("zeros.csv", 1025, 1e6, [](int32_t) { return 0.0; })));
  const double bottoms[] = {-120, -110, 0};
  for (int16_t to : {int16_t{1}, int16_t{2}, int16_t{0}, int16_t{2}, int16_t{1}, int16_t{0}}) {
    SCOPED_TRACE(to);
    Combo("ID_Scale")->setCurrentIndex(to);
    for (int32_t j = 1; j <= NyquistBin(FftLength); ++j)
      ASSERT_EQ(SpectrumLevels[static_cast<size_t>(j)], bottoms[to]) << "bin " << j;
  }
}

}  // namespace
