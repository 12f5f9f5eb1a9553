// Saving one channel as a CSV data file and opening it again offline: the
// file's exact text, the state an open leaves, files written by other
// programs, and writes that fail.
#include "main_window/csv_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <string>
#include <vector>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/toolbar_state.h"
#include "main_window/window_helpers.h"
#include "platform/numbers.h"
#include "platform/termination_signals.h"
#include "support/number_checks.h"
#include "support/reset.h"

using namespace acquisition;
using instrument::Channels;
using Calls = std::vector<std::string>;

namespace {

// Fixture for driving SaveCsv and OpenCsv without a real file dialog: a test fills the global
// sample store with Fill or writes a file with Write, then Save or Open queues one path as the
// dialog's answer and runs the call. Results are read back from the globals, from the file in a
// temporary folder, and from the status line lblScreen. Since the store, channels and tool bar are
// globals, SetUp gives the ones used here known values, and TearDown undoes the tool bar and the
// working directory.
class CsvFileTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    // Saving moves the process's working directory to the data folder, so the old one is kept here
    // for TearDown to return to.
    cwd = QDir::currentPath();
    ASSERT_TRUE(dir.isValid());
    mainwin::DataFolder = dir.path().toStdString();
    instrument::NumChannels = 4;
    PickedSample = 0;
    ZoomStart = ZoomEnd = 0;
    ZoomMode = 0;
    // The channel, trigger and cursor tools, recording the clicks they raise.
    auto& bar = frmKeysight::SSActiveToolBars1;
    for (const char* family : {"ID_CH", "ID_TG", "ID_CSR"})
      for (int k = 1; k <= 4; ++k) {
        platform::Tool t;
        t.ID = family + std::to_string(k);
        t.Kind = platform::ToolKind::Toggle;
        // Trigger and cursor tools each share a group within their family, while the channel tools
        // have none, as several channels can be shown at once.
        if (std::string(family) != "ID_CH") t.Group = family;
        bar.Add(t);
      }
    // ToolbarBusy is copied at the moment of the click, because its value after the open has
    // finished would say nothing about how the tool was pressed.
    bar.onToolClick = [this](platform::Tool& t) { clicks.push_back({t.ID, mainwin::ToolbarBusy}); };
  }
  void TearDown() override {
    frmKeysight::SSActiveToolBars1.Clear();
    // The tool bar outlives the fixture and the handler captures this, so a handler left in place
    // would write to a destroyed object on the next click.
    frmKeysight::SSActiveToolBars1.onToolClick = nullptr;
    QDir::setCurrent(cwd);  // the data folder goes with the test
    StateTest::TearDown();
  }

  // Channel ch holds n samples: v(i) volts, sample 0 at xorg, xinc apart.
  static void Fill(int16_t ch, int32_t n, double xorg, double xinc, double (*v)(int32_t)) {
    // The store only grows here, never shrinks. Tests that check StoreBound after an open
    // therefore depend on the largest Fill or ResizeSampleStore since the last reset.
    if (StoreBound() < n) ResizeSampleStore(n);
    const auto c = static_cast<size_t>(ch);
    NumPoints[c] = n;
    XOrigin[c] = xorg;
    XIncrement[c] = xinc;
    for (int32_t i = 0; i < n; ++i) {
      Volts[c][static_cast<size_t>(i)] = v(i);
      // Multiplying first and then adding the origin fixes the rounding. The round-trip test
      // compares times for exact equality with the same expression.
      Times[c][static_cast<size_t>(i)] = i * xinc + xorg;
    }
  }
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  // The bytes come back untranslated, so CR LF pairs stay visible to the comparisons. A file that
  // can't be opened gives a marker text, which makes the mismatch readable in the test output.
  static std::string Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
  }
  void Write(const std::string& path, const std::string& text) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
  }
  void Save(const std::string& path) {
    // One answer serves one dialog. If the call ends before it asks for a file, the answer stays
    // queued, and an empty list acts as a cancel.
    ui.fileAnswers = {path};
    mainwin::SaveCsv();
  }
  void Open(const std::string& path) {
    ui.fileAnswers = {path};
    mainwin::OpenCsv();
  }
  // A header and n data lines 0..n-1 with voltage i/8.
  static std::string FileText(const std::string& header, int n, const std::string& eol = "\r\n") {
    std::string t = header + eol;
    for (int i = 0; i < n; ++i)
      t += platform::FormatNumber(i * 1e-6) + ";" + platform::FormatNumber(i / 8.0) + eol;
    return t;
  }

  struct Click {
    std::string key;
    bool busy;
  };
  std::vector<Click> clicks;
  QString cwd;
  QTemporaryDir dir;
};

// Steps of 0.125 are exact in binary: samples 0, 1 and 2 are -1, -.875 and -.75, and print without
// rounding digits.
double Ramp(int32_t i) { return -1 + i * 0.125; }
// Mostly values without a short decimal form, which put the number of digits written to the test.
double Tenth(int32_t i) { return std::sin(i / 10.0) * 0.3 + i * 1e-7; }

TEST_F(CsvFileTest, SavesTheChannelsHeaderAndOneLinePerSample) {
  instrument::ScopeView = true;
  instrument::ActiveChannel = 2;
  instrument::FftChannel = 3;
  SampleRateK = 1000;
  TimebaseScale = 1e-4;
  Channels[2].Scale = .5;
  Channels[2].Offset = -.25;
  Fill(2, 3, -5e-4, 1e-6, Ramp);
  // In the time view the active channel, 2, is saved and not the spectrum's channel 3. The header
  // holds channel, rate in samples per second (1000 kSa/s gives 1000000), volts scale, time base,
  // offset, time origin and time increment. Times have nine fixed decimals, so sample 1 at -5e-4 +
  // 1e-6 reads -0.000499000.
  Save(Path("two.csv"));

  ASSERT_EQ(ui.fileDialogs.size(), 1u);
  const auto& d = ui.fileDialogs[0];
  EXPECT_TRUE(d.save);
  EXPECT_EQ(d.title, "Save CSV File");
  EXPECT_EQ(d.folder, mainwin::DataFolder);
  EXPECT_EQ(d.proposedName, "waveform2.csv");
  EXPECT_EQ(d.filter, "CSV Files(*.csv)|*.csv");
  EXPECT_TRUE(d.overwritePrompt);
  EXPECT_EQ(QDir::currentPath(), dir.path());
  EXPECT_EQ(Read(Path("two.csv")),
            "2;1000000;.5;.0001;-.25;-.0005;1E-06\r\n"
            "-0.000500000;-1\r\n"
            "-0.000499000;-.875\r\n"
            "-0.000498000;-.75\r\n");
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(CsvFileTest, TheSpectrumViewSavesTheSpectrumsChannelWithItsOwnTimes) {
  instrument::ScopeView = false;
  instrument::ActiveChannel = 1;
  instrument::FftChannel = 4;
  SampleRateK = 2e6;
  TimebaseScale = 5e-9;
  // The active channel gets a longer record of its own, so picking it in place of the spectrum's
  // channel would show in the proposed name, the header and the line count.
  Fill(1, 5, 0, 1, Ramp);
  // The two samples lie at 1.5 ns and 1.75 ns, less than one step of the time column apart, yet
  // end up on different lines as 1 ns and 2 ns.
  Fill(4, 2, 1.5e-9, 2.5e-10, Ramp);
  Save(Path("four.csv"));
  EXPECT_EQ(ui.fileDialogs.at(0).proposedName, "waveform4.csv");
  // The time column rounds to 1 ns (1.5E-09 is a little less in binary); the
  // header keeps every digit.
  EXPECT_EQ(Read(Path("four.csv")),
            "4;2000000000;0;5E-09;0;1.5E-09;2.5E-10\r\n"
            "0.000000001;-1\r\n"
            "0.000000002;-.875\r\n");
}

TEST_F(CsvFileTest, NothingToSaveOrACancelledDialogWritesNothing) {
  instrument::ScopeView = true;
  instrument::ActiveChannel = 3;
  Fill(1, 20, 0, 1e-6, Ramp);  // another channel's samples do not count
  Save(Path("waveform3.csv"));
  // The check for data comes before the file dialog: the user gets the message box and is never
  // asked for a name.
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "No Data to save");
  EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::Critical);
  EXPECT_EQ(ui.boxes[0].title, "Veltrane");
  EXPECT_TRUE(ui.fileDialogs.empty());

  instrument::ActiveChannel = 1;
  // The save above stopped before its dialog, so its queued path is still there and has to go for
  // this one to count as cancelled.
  ui.fileAnswers.clear();  // the user cancels
  mainwin::SaveCsv();
  EXPECT_EQ(ui.fileDialogs.size(), 1u);
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(CsvFileTest, ARecordSavedAndOpenedAgainComesBackWhole) {
  instrument::ScopeView = true;
  instrument::ActiveChannel = 3;
  SampleRateK = 1000;
  TimebaseScale = 1e-4;
  Channels[3].Scale = .2;
  Channels[3].Offset = .1;
  Channels[3].Probe = 10;
  Channels[3].Label = "probe";
  Fill(3, 1000, -5e-4, 1e-6, Tenth);
  const std::vector<double> saved(Volts[3].begin(), Volts[3].begin() + 1000);
  Save(Path("rec.csv"));
  const std::string text = Read(Path("rec.csv"));
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1001);

  // Another program state: the record is gone, other settings in place.
  ResetSampleStore();
  // Ten samples are far too few for the file's 1000, so the open must enlarge the store. The
  // settings below differ from what the open should leave, so that a value it failed to set can't
  // pass by chance.
  ResizeSampleStore(10);
  instrument::ActiveChannel = 1;
  instrument::TriggerSlope = "NEG";
  instrument::TriggerLevel = 1.5;
  instrument::AcquireType = "AVER";
  instrument::AcquireCount = 16;
  Channels[3].Scale = 5;
  Channels[3].Coupling = "AC";
  Channels[3].BwLimit = 1;
  SpectrumReady = true;
  instrument::ScopeView = false;
  frmKeysight::shaActivity.SetFillColor(0xC0C0C0);
  Open(Path("rec.csv"));

  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
  // The offline replay drew it: the sweep ended with the lamp green.
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x00FF00u);
  ASSERT_EQ(NumPoints[3], 1000);
  for (int j = 0; j < 1000; ++j) {
    // The tolerance is relative, about 14 significant digits. The tiny constant keeps it above
    // zero for sample 0, whose value is 0.
    EXPECT_NEAR(Volts[3][j], saved[j], 1e-14 * std::abs(saved[j]) + 1e-300) << j;
    // Equality is exact because the time follows from the header's origin and increment, which are
    // written with all their digits, unlike the rounded time column.
    EXPECT_EQ(Times[3][j], j * 1e-6 + -5e-4) << j;
  }
  EXPECT_EQ(XOrigin[3], -5e-4);
  EXPECT_EQ(XIncrement[3], 1e-6);
  EXPECT_EQ(SampleRateK, 1000);
  EXPECT_EQ(mainwin::FileSampleRateK[3], 1000);
  EXPECT_EQ(TimebaseScale, 1e-4);
  EXPECT_EQ(mainwin::FileTimebase[3], 1e-4);
  EXPECT_EQ(Channels[3].Scale, .2);
  EXPECT_EQ(Channels[3].Offset, .1);
  // Replaced on opening.
  EXPECT_EQ(Channels[3].Coupling, "CSV");
  EXPECT_EQ(Channels[3].BwLimit, 0);
  EXPECT_TRUE(Channels[3].Displayed);
  EXPECT_TRUE(Channels[3].DataValid);
  EXPECT_EQ(instrument::TriggerChannel, 3);
  EXPECT_EQ(instrument::TriggerSource, "CHAN3");
  EXPECT_EQ(instrument::TriggerSlope, "POS");
  EXPECT_EQ(instrument::TriggerLevel, 0);
  EXPECT_EQ(instrument::AcquireType, "NORM");
  EXPECT_EQ(instrument::AcquireCount, 1);
  EXPECT_EQ(instrument::OfflineTriggerChannel, 3);
  EXPECT_EQ(instrument::ActiveChannel, 3);
  // Not carried: probe and label stay what the program had.
  EXPECT_EQ(Channels[3].Probe, 10);
  EXPECT_EQ(Channels[3].Label, "probe");
  // The whole record in the time view, no spectrum.
  EXPECT_TRUE(instrument::ScopeView);
  EXPECT_FALSE(SpectrumReady);
  EXPECT_EQ(ZoomStart, 0);
  // Zoom limits are sample indexes, so 1000 samples run from 0 to 999. The picked sample is the
  // middle of that range, 999 / 2 = 499.5, and keeps its fraction. FftLength is also 999, while
  // the buffer sizes count all 1000 points.
  EXPECT_EQ(ZoomEnd, 999);
  EXPECT_EQ(ZoomMode, 2);
  EXPECT_EQ(PickedSample, 499.5);
  EXPECT_EQ(FftLength, 999);
  EXPECT_EQ(AllocatedPoints, 1000);
  EXPECT_EQ(mainwin::BufferPoints, 1000);
  EXPECT_EQ(StoreBound(), 1000);
  EXPECT_EQ(display::Cursors[1].Source, 3);
  EXPECT_EQ(display::Cursors[2].Source, 3);
  // All four channels get the opened record's index range, not just the channel that was loaded.
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(Channels[k].FirstIndex, 0) << k;
    EXPECT_EQ(Channels[k].LastIndex, 999) << k;
  }
  // The channel's tools are pressed from code, inside the bracket.
  for (const char* key : {"ID_CH3", "ID_TG3", "ID_CSR3"})
    EXPECT_EQ(frmKeysight::SSActiveToolBars1.State(key), 1) << key;
  // One click each for the channel, trigger and cursor tool of channel 3, and none for other
  // tools. ToolbarBusy was set during each, which marks the press as made by the program.
  ASSERT_EQ(clicks.size(), 3u);
  for (const auto& c : clicks) EXPECT_TRUE(c.busy) << c.key;

  // Saved again, the file is the same text.
  Save(Path("again.csv"));
  EXPECT_EQ(Read(Path("again.csv")), text);

  // Dialog 0 was the first save and dialog 2 the second, which puts the open at index 1.
  const auto& d = ui.fileDialogs.at(1);
  EXPECT_FALSE(d.save);
  EXPECT_EQ(d.title, "Open CSV File");
  EXPECT_EQ(d.folder, mainwin::DataFolder);
  EXPECT_EQ(d.proposedName, "");
  EXPECT_EQ(d.filter, "CSV Files(*.csv)|*.csv");
}

// An 8-bit record's voltages (code - 128) x 0.04 + 0.05 V are hundredths of a
// volt; in binary most of them are a little off (-4.510000000000001), and the
// file holds them as the hundredths they are.
TEST_F(CsvFileTest, AnEightBitRecordIsWrittenInFifteenDigitsAndOpensAgain) {
  instrument::ScopeView = true;
  instrument::ActiveChannel = 1;
  SampleRateK = 1000;
  TimebaseScale = 1e-4;
  Channels[1].Scale = 1.0 / 3;
  Channels[1].Offset = 0.1 + 0.2;
  Fill(1, 256, 0, 1e-6, [](int32_t code) { return (code - 128) * 0.04 + 0.05; });
  const std::vector<double> saved(Volts[1].begin(), Volts[1].begin() + 256);
  Save(Path("codes.csv"));
  const std::string text = Read(Path("codes.csv"));
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "1;1000000;.333333333333333;.0001;.3;0;1E-06\r\n");

  // The hundredths written from whole numbers: code 14 is -4.51 V.
  auto hundredths = [](int k) {
    std::string t = k < 0 ? "-" : "";
    const int a = std::abs(k);
    if (a / 100) t += std::to_string(a / 100);
    if (a % 100) {
      t += "." + std::string(a % 100 < 10 ? "0" : "") + std::to_string(a % 100);
      if (t.back() == '0') t.pop_back();
    }
    return t;
  };
  size_t line = text.find('\n') + 1;
  for (int code = 0; code < 256; ++code) {
    const size_t end = text.find("\r\n", line);
    ASSERT_NE(end, std::string::npos) << code;
    const std::string volts = text.substr(text.find(';', line) + 1, end - text.find(';', line) - 1);
    EXPECT_EQ(volts, hundredths((code - 128) * 4 + 5)) << "code " << code;
    line = end + 2;
  }
  EXPECT_NE(text.find("\r\n0.000014000;-4.51\r\n"), std::string::npos);

  std::fill(Volts[1].begin(), Volts[1].begin() + 256, 7.0);
  Open(Path("codes.csv"));
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
  ASSERT_EQ(NumPoints[1], 256);
  for (int code = 0; code < 256; ++code)
    EXPECT_PRED2(Within15Digits, Volts[1][static_cast<size_t>(code)], saved[static_cast<size_t>(code)]) << code;
  EXPECT_PRED2(Within15Digits, Channels[1].Scale, 1.0 / 3);
  EXPECT_PRED2(Within15Digits, Channels[1].Offset, 0.1 + 0.2);
}

TEST_F(CsvFileTest, WhateverIsSavedOpensAgainToTheSameSamples) {
  // Extreme voltages, and sample times from ordinary to past the largest
  // number (a time column in fixed point would be hundreds of characters).
  const std::vector<double> volts = {
      1.7976931348623157e308, -1.7976931348623157e308, 2.2250738585072014e-308, 4.9406564584124654e-324,
      -4.9406564584124654e-324, 0.1 + 0.2, 1.0 / 3, -1e-300, 123456789012345678.0, 0, -2.5, 1e15, 9e-5};
  struct Case {
    double xorg, xinc;
  } cases[] = {{-5e-4, 1e-6}, {1e54, 1e53}, {1e55, 1e-9}, {-1.7976931348623157e308, 1e307},
               {1e308, 1e307} /* the later times overflow */, {0, 1e-300}};
  instrument::ScopeView = true;
  instrument::ActiveChannel = 2;
  SampleRateK = 1000;
  TimebaseScale = 1e-4;
  Channels[2].Scale = 1.7976931348623157e308;
  Channels[2].Offset = -0.1 - 0.2;
  for (const auto& c : cases) {
    const auto n = static_cast<int32_t>(volts.size());
    if (StoreBound() < n) ResizeSampleStore(n);
    NumPoints[2] = n;
    XOrigin[2] = c.xorg;
    XIncrement[2] = c.xinc;
    std::copy(volts.begin(), volts.end(), Volts[2].begin());
    Save(Path("extreme.csv"));
    const std::string text = Read(Path("extreme.csv"));
    // 15 digits where they read back as a number; only the largest values
    // need more (1.79769313486232E+308 is past the largest double).
    std::vector<std::string> column;
    for (size_t p = text.find('\n') + 1; p < text.size(); p = text.find('\n', p) + 1) {
      const size_t semi = text.find(';', p);
      column.push_back(text.substr(semi + 1, text.find('\r', semi) - semi - 1));
    }
    EXPECT_EQ(column, (std::vector<std::string>{"1.7976931348623157E+308", "-1.7976931348623157E+308",
                                                "2.2250738585072E-308", "4.94065645841247E-324",
                                                "-4.94065645841247E-324", ".3", ".333333333333333", "-1E-300",
                                                "1.23456789012346E+17", "0", "-2.5", "1E+15", "9E-05"}))
        << c.xorg << " " << c.xinc;
    frmKeysight::lblScreen.SetCaption("");
    instrument::ActiveChannel = 1;
    std::fill(Volts[2].begin(), Volts[2].begin() + n, 7.0);
    Open(Path("extreme.csv"));
    // (The replay may find nothing to analyse in such samples; the file opened.)
    EXPECT_EQ(frmKeysight::lblScreen.Caption().rfind("FILE ERROR", 0), std::string::npos) << c.xorg << " " << c.xinc;
    ASSERT_EQ(NumPoints[2], n) << c.xorg << " " << c.xinc;
    for (int32_t j = 0; j < n; ++j)
      EXPECT_PRED2(Within15Digits, Volts[2][static_cast<size_t>(j)], volts[static_cast<size_t>(j)]) << j;
    EXPECT_PRED2(Within15Digits, XOrigin[2], c.xorg);
    EXPECT_PRED2(Within15Digits, XIncrement[2], c.xinc);
    EXPECT_EQ(Channels[2].Scale, 1.7976931348623157e308);
    EXPECT_PRED2(Within15Digits, Channels[2].Offset, -0.1 - 0.2);
    // And what the open gave is saved as the same samples again (the header's
    // rate is now the one of the samples' spacing).
    Save(Path("again.csv"));
    const std::string again = Read(Path("again.csv"));
    EXPECT_EQ(again.substr(again.find('\n')), text.substr(text.find('\n'))) << c.xorg << " " << c.xinc;
    instrument::ActiveChannel = 2;
    instrument::ScopeView = true;
  }
}

TEST_F(CsvFileTest, OpeningGrowsTheStoreKeepingOtherChannelsAndEmptiesThePlots) {
  Fill(1, 30, 0, 1e-6, Ramp);
  // Marks a plot point of a channel that isn't in the file, to show that the open clears the plots
  // of other channels too while their samples stay.
  PlotX[1][5] = 77;
  PlotY[1][5] = 88;
  // A shorter record: the arrays keep their size and channel 1 its samples.
  Write(Path("short.csv"), FileText("2;1000000;1;1;0;0;1E-06", 12));
  Open(Path("short.csv"));
  ASSERT_EQ(NumPoints[2], 12);
  EXPECT_EQ(StoreBound(), 30);
  EXPECT_EQ(NumPoints[1], 30);
  EXPECT_EQ(Volts[1][29], Ramp(29));
  EXPECT_EQ(PlotX[1][5], 0);
  EXPECT_EQ(PlotY[1][5], 0);
  EXPECT_TRUE(Channels[2].DataValid);
  // A longer one grows them; channel 2 keeps its record.
  Write(Path("long.csv"), FileText("4;1000000;1;1;0;0;1E-06", 50));
  Open(Path("long.csv"));
  // The store grows from 30 to 50 without losing channels 1 and 2. This holds because both headers
  // give the rate that matches their spacing; a differing rate resets the buffers, as the next
  // test shows.
  EXPECT_EQ(StoreBound(), 50);
  EXPECT_EQ(NumPoints[4], 50);
  EXPECT_EQ(Volts[4][49], 49 / 8.0);
  EXPECT_EQ(Volts[2][11], 11 / 8.0);
  EXPECT_EQ(Volts[1][29], Ramp(29));
  EXPECT_EQ(mainwin::BufferPoints, 50);
}

TEST_F(CsvFileTest, TheSamplesSpacingSetsTheRateAndAnotherHeaderRateResetsTheBuffers) {
  struct Case {
    const char* header;
    bool reset;
    double rateK;
  };
  // The rate in use comes from the spacing: 1 / 1.6E-08 / 1000 = 62500 kSa/s. The header's rate is
  // only compared with it in whole kSa/s, so 1000999 counts as 1000 and agrees with a spacing of
  // 1E-06, while 2000000 gives 2000 and causes a reset.
  const Case cases[] = {
      {"1;1000000;1;1;0;0;.000001", false, 1000},
      {"1;2000000;1;1;0;0;.000001", true, 1000},
      {"1;1000999;1;1;0;0;1E-06", false, 1000},    // the same whole kSa/s
      {"1;500000000;1;1;0;0;2E-09", false, 500000},  // 1 / 2E-09 / 1000 is not quite 500000 in binary
      {"1;62500000;1;1;0;0;1.6E-08", false, 62500},
      {"1;0;1;1;0;0;1.6E-08", true, 62500},
  };
  for (const auto& c : cases) {
    Write(Path("rate.csv"), FileText(c.header, 11));
    // Another channel's record and a larger buffer from before: a reset of
    // the buffers drops both.
    Channels[2].DataValid = true;
    mainwin::BufferPoints = 500;
    frmKeysight::shaActivity.SetFillColor(0xC0C0C0);
    Open(Path("rate.csv"));
    EXPECT_EQ(Channels[2].DataValid, !c.reset) << c.header;
    // The buffer size never falls below what an earlier record needed, so 500 stays for an 11-line
    // file. After a reset it starts again from the file's own 11 points.
    EXPECT_EQ(mainwin::BufferPoints, c.reset ? 11 : 500) << c.header;
    EXPECT_TRUE(Channels[1].DataValid) << c.header;
    EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x00FF00u) << c.header;  // replayed
    EXPECT_EQ(SampleRateK, c.rateK) << c.header;
    EXPECT_EQ(mainwin::FileSampleRateK[1], c.rateK) << c.header;
  }
}

TEST_F(CsvFileTest, FilesOfOtherLayoutsOpenWhenTheirNumbersAreWhole) {
  struct Case {
    const char* what;
    std::string text;
    int16_t channel;
    std::vector<double> first;  // the first voltages
    int32_t count;
  };
  const std::string h = "2;1000000;1;1;0;0;1E-06";
  std::string comma = "3;1000000;1;1;0;0;1E-06\r\n";
  // The voltage exponent cycles through 0, 1 and 2, giving -1.5, -.15 and -.015. The comma serves
  // as decimal sign in both columns, while the fields are still separated by semicolons.
  for (int i = 0; i < 11; ++i) comma += "0,00000" + std::to_string(i) + ";-1,5E-0" + std::to_string(i % 3) + "\r\n";
  const Case cases[] = {
      {"lines ended by LF", FileText(h, 11, "\n"), 2, {0, .125}, 11},
      {"lines ended by CR", FileText(h, 12, "\r"), 2, {0, .125}, 12},
      {"no line end after the last line", FileText(h, 11).substr(0, FileText(h, 11).size() - 2), 2, {0, .125}, 11},
      {"blank lines closing the file", FileText(h, 11) + "\r\n  \r\n\r\n", 2, {0, .125}, 11},
      {"an eighth header field", FileText(h + ";extra;9", 11), 2, {0, .125}, 11},
      {"blanks around the numbers", FileText(" 4 ; 1000000 ;1; 1 ;0;0; 1E-06 ", 11), 4, {0, .125}, 11},
      {"decimal commas in the data", comma, 3, {-1.5, -.15, -.015}, 11},
      {"a byte-order mark", "\xEF\xBB\xBF" + FileText(h, 11), 2, {0, .125}, 11},
      {"a plus sign and exponents", FileText("+1;1E+06;1E+00;1e-3;-0;-5E-04;1E-06", 11), 1, {0, .125}, 11},
  };
  for (const auto& c : cases) {
    ResetSampleStore();
    Write(Path("other.csv"), c.text);
    Open(Path("other.csv"));
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), "") << c.what;
    ASSERT_EQ(NumPoints[c.channel], c.count) << c.what;
    for (size_t j = 0; j < c.first.size(); ++j) EXPECT_DOUBLE_EQ(Volts[c.channel][j], c.first[j]) << c.what << " " << j;
  }
  // Fields after the voltage are left alone.
  std::string extra = h + "\r\n";
  // Each line has the time 0, and the file still opens: the time column has to hold numbers, but
  // they need not rise.
  for (int i = 0; i < 11; ++i) extra += "0;" + std::to_string(i) + ";ignored;9\r\n";
  Write(Path("extra.csv"), extra);
  Open(Path("extra.csv"));
  ASSERT_EQ(NumPoints[2], 11);
  EXPECT_EQ(Volts[2][10], 10);
}

// A file that cannot be taken says why in the status line and changes
// nothing: the channels keep their samples, the screen is not cleared and
// no redraw follows.
TEST_F(CsvFileTest, FilesThatCannotBeTakenSayWhyAndLoseNothing) {
  const std::string h = "2;1000000;1;1;0;0;1E-06";
  std::string blankInside = FileText(h, 6) + "\r\n" + FileText(h, 6).substr(h.size() + 2);
  std::string titleLine = h + "\r\nTime;Volt\r\n" + FileText(h, 11).substr(h.size() + 2);
  std::string noSemicolon = FileText(h, 12);
  noSemicolon.replace(noSemicolon.find("3E-06;.375"), 10, "3E-06 .375");
  std::string badVolt = FileText(h, 12);
  badVolt.replace(badVolt.find(";.5\r\n"), 3, ";.5V");
  std::string longLine = FileText(h, 11) + std::string(5000, '1') + ";1\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::string status;
  };
  // The limits are tested from both sides of what is allowed: channels 0 and 5, and ten data lines
  // where eleven are needed. An increment of 1E-320 is above zero, but its reciprocal overflows a
  // double, so no rate can be formed and it is refused like zero. The binary text is built with an
  // explicit length, since it contains NUL bytes.
  const Case cases[] = {
      {"separated by commas", "2,1000000,1,1,0,0,1E-06\r\n0,1\r\n",
       "FILE ERROR! line 1 has 1 fields, 7 needed (separated by \";\")"},
      {"six header fields", FileText("2;1000000;1;1;0;0", 11),
       "FILE ERROR! line 1 has 6 fields, 7 needed (separated by \";\")"},
      {"ten data lines", FileText(h, 10), "FILE ERROR! 10 data lines, at least 11 needed"},
      {"a header only", h + "\r\n", "FILE ERROR! 0 data lines, at least 11 needed"},
      {"an empty file", "", "FILE ERROR! the file is empty"},
      {"channel 5", FileText("5;1000000;1;1;0;0;1E-06", 11), "FILE ERROR! line 1: channel \"5\" is not 1 to 4"},
      {"channel 0", FileText("0;1000000;1;1;0;0;1E-06", 11), "FILE ERROR! line 1: channel \"0\" is not 1 to 4"},
      {"channel 1E9", FileText("1E9;1000000;1;1;0;0;1E-06", 11),
       "FILE ERROR! line 1: channel \"1E9\" is not 1 to 4"},
      {"x increment 0", FileText("2;1000000;1;1;0;0;0", 11),
       "FILE ERROR! line 1: time between samples \"0\" is not above 0"},
      {"x increment below 0", FileText("2;1000000;1;1;0;0;-1E-06", 11),
       "FILE ERROR! line 1: time between samples \"-1E-06\" is not above 0"},
      {"x increment too small for a rate", FileText("2;1000000;1;1;0;0;1E-320", 11),
       "FILE ERROR! line 1: time between samples \"1E-320\" is not above 0"},
      {"a header word", FileText("2;1000000;1;one;0;0;1E-06", 11),
       "FILE ERROR! line 1 field 4: \"one\" is not a number"},
      {"an empty header field", FileText("2;;1;1;0;0;1E-06", 11), "FILE ERROR! line 1 field 2: \"\" is not a number"},
      {"not a finite number", FileText("2;1000000;1;inf;0;0;1E-06", 11),
       "FILE ERROR! line 1 field 4: \"inf\" is not a number"},
      {"a data line without \";\"", noSemicolon, "FILE ERROR! line 5 has no \";\""},
      {"a unit after a voltage", badVolt, "FILE ERROR! line 6: voltage \".5V\" is not a number"},
      {"a column title line", titleLine, "FILE ERROR! line 2: time \"Time\" is not a number"},
      {"a blank line inside the data", blankInside, "FILE ERROR! line 8 is blank, more data follows"},
      {"a line far too long", longLine, "FILE ERROR! line 13 is too long"},
      {"binary", std::string("BM\x36\0\0\0\0\0\0\0;\xff\x01", 14), "FILE ERROR! line 1 has 2 fields, 7 needed (separated by \";\")"},
  };
  for (const auto& c : cases) {
    ResetSampleStore();
    Fill(1, 40, 0, 1e-6, Ramp);
    instrument::ActiveChannel = 1;
    Channels[1].DataValid = true;
    // Scale 7 and time base 3 occur in none of the files, so a header applied before the rest of
    // the file was checked would be noticed.
    Channels[2].Scale = 7;
    SampleRateK = 1000;
    TimebaseScale = 3;
    frmKeysight::picScreen.SetRecording(true);
    // Drops earlier drawing calls, so what is listed afterwards comes from this open alone. An
    // empty list proves that the screen was neither cleared nor redrawn.
    frmKeysight::picScreen.ClearCalls();
    Write(Path("bad.csv"), c.text);
    Open(Path("bad.csv"));
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), c.status) << c.what;
    EXPECT_TRUE(frmKeysight::picScreen.Calls().empty()) << c.what;
    EXPECT_EQ(NumPoints[1], 40) << c.what;
    EXPECT_EQ(Volts[1][39], Ramp(39)) << c.what;
    EXPECT_EQ(NumPoints[2], 0) << c.what;
    EXPECT_EQ(instrument::ActiveChannel, 1) << c.what;
    EXPECT_TRUE(Channels[1].DataValid) << c.what;
    EXPECT_EQ(Channels[2].Scale, 7) << c.what;
    EXPECT_EQ(SampleRateK, 1000) << c.what;
    EXPECT_EQ(TimebaseScale, 3) << c.what;
    EXPECT_EQ(StoreBound(), 40) << c.what;
    EXPECT_TRUE(ui.boxes.empty()) << c.what;
  }
}

TEST_F(CsvFileTest, ACancelledOrMissingFileSaysSoAndLosesNothing) {
  Fill(2, 40, 0, 1e-6, Ramp);
  instrument::ActiveChannel = 2;
  frmKeysight::picScreen.SetRecording(true);
  ui.fileAnswers.clear();  // cancelled
  mainwin::OpenCsv();
  // A cancelled dialog leaves the bare message without a reason; a path that is no file is named
  // after it.
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "FILE ERROR!");
  EXPECT_EQ(NumPoints[2], 40);
  EXPECT_TRUE(frmKeysight::picScreen.Calls().empty());

  Open(Path("none.csv"));
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "FILE ERROR! " + Path("none.csv") + " is not a file");
  Open(dir.path().toStdString());  // a folder
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "FILE ERROR! " + dir.path().toStdString() + " is not a file");
  EXPECT_EQ(NumPoints[2], 40);
  EXPECT_TRUE(frmKeysight::picScreen.Calls().empty());
}

TEST_F(CsvFileTest, ExactlyElevenDataLinesOpen) {
  Write(Path("eleven.csv"), FileText("3;1000000;1;1;0;0;1E-06", 11));
  Open(Path("eleven.csv"));
  EXPECT_EQ(NumPoints[3], 11);
  // Eleven lines are the least that opens. The last index is 10, which is also the FftLength, and
  // the middle is 10 / 2 = 5.
  EXPECT_EQ(ZoomEnd, 10);
  EXPECT_EQ(FftLength, 10);
  EXPECT_EQ(PickedSample, 5);
}

// The write goes to a temporary file renamed into place, so a failure on the
// way leaves the file that was there before.
TEST_F(CsvFileTest, AFailedWriteLeavesTheOldFile) {
  instrument::ScopeView = true;
  instrument::ActiveChannel = 1;
  Fill(1, 5000, 0, 1e-6, Tenth);
  const std::string path = Path("kept.csv");
  Write(path, "the old file\r\n");

  // Files may not grow past 4 KB: the write fails part way.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going past the file size limit raises SIGXFSZ, which by default ends the process. Ignored, the
  // signal leaves the write to fail with an error that the save can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. An unprivileged process may raise it again up to the hard
  // limit, which is what the restore below relies on.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  Save(path);
  // The limit goes back before the signal handler does; the other way round, a write past 4 KB in
  // between would kill the test program.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(Read(path), "the old file\r\n");
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Data not saved: " + path);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.csv"});  // no half file beside it

  // A folder that does not exist: nothing is written either.
  const std::string nowhere = Path("missing/sub.csv");
  Save(nowhere);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "Data not saved: " + nowhere);

  // With room, the same save replaces the old file whole.
  frmKeysight::lblScreen.SetCaption("");
  Save(path);
  // The save that just failed now succeeds with the same data, so the limit was the cause of the
  // failure and no state was left behind that blocks a retry.
  EXPECT_EQ(Read(path), mainwin::CsvText(1));
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), "");
}

// Under a file-size limit (ulimit -f) a save too large for it fails like any
// other write, and the program started as it starts goes on: a file short
// enough to go through the write buffer, and one written straight through.
TEST_F(CsvFileTest, ASaveBeyondTheFileSizeLimitFailsAndTheProgramGoesOn) {
  instrument::ScopeView = true;
  instrument::ActiveChannel = 1;
  const std::string path = Path("limited.csv");
  for (int32_t samples : {500, 5000}) {  // some 10 KB and 100 KB of text
    Fill(1, samples, 0, 1e-6, Tenth);
    Write(path, "the old file\r\n");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipeFds[0]);
      struct rlimit none {0, 0};
      setrlimit(RLIMIT_CORE, &none);
      std::signal(SIGXFSZ, SIG_DFL);  // a process starts with the default
      platform::IgnoreFileSizeSignal();
      struct rlimit limit {4096, 4096};
      setrlimit(RLIMIT_FSIZE, &limit);
      Save(path);
      const std::string told = frmKeysight::lblScreen.Caption();
      const bool whole = write(pipeFds[1], told.data(), told.size()) == static_cast<ssize_t>(told.size());
      _exit(whole ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string told;
    char buf[512];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) told.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << samples << " samples: status " << status;
    EXPECT_EQ(told, "Data not saved: " + path) << samples;
    EXPECT_EQ(Read(path), "the old file\r\n") << samples;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"limited.csv"})
        << samples;
  }
}

// The moment the child's writing reaches the limit it is killed outright.
extern "C" void KillAtTheLimit(int) { kill(getpid(), SIGKILL); }

TEST_F(CsvFileTest, ASaveKilledPartWayLeavesTheOldFileOrTheNewOneWhole) {
  instrument::ScopeView = true;
  instrument::ActiveChannel = 1;
  Fill(1, 150000, -1e-3, 1e-8, Tenth);  // some 4 MB of text
  const std::string newText = mainwin::CsvText(1);
  const std::string path = Path("big.csv");
  const std::string oldText = FileText("1;1000;1;.001;0;0;1E-06", 20);
  Write(path, oldText);

  // A child process saves and is killed the moment its writing reaches the
  // given byte: before the first byte, part way, and with all but the last
  // byte written (the rename still to come).
  const size_t size = newText.size();
  for (size_t at : {size_t{0}, size_t{1}, size / 3, size / 2, size - 1}) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      struct rlimit none {0, 0};
      setrlimit(RLIMIT_CORE, &none);
      std::signal(SIGXFSZ, KillAtTheLimit);  // a write past the limit raises it
      struct rlimit limit {static_cast<rlim_t>(at), static_cast<rlim_t>(at)};
      setrlimit(RLIMIT_FSIZE, &limit);
      mainwin::WriteCsv(1, path);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed at byte " << at << ": " << status;
    EXPECT_EQ(Read(path), oldText) << "killed at byte " << at;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"big.csv"})
        << "killed at byte " << at;
  }
  // Not killed, the save replaces the file whole.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(mainwin::WriteCsv(1, path) ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Read(path), newText);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"big.csv"});
}

}  // namespace
