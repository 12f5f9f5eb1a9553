// The simulator's field troubles against every road that talks to the
// instrument, as one table: the program stays up, says what went wrong once,
// never waits past one time-out for one answer, and keeps its files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "acquisition/screen_image.h"
#include "acquisition/spectrum.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/sweep.h"
#include "instrument/link.h"
#include "instrument/poll.h"
#include "instrument/readback.h"
#include "instrument/state.h"
#include "display/surfaces.h"
#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "main_window/window_helpers.h"
#include "platform/numbers.h"
#include "support/scopesim_fixture.h"

namespace {

enum class Road { Sweep, Spectrum, ScreenImage, Poll, ReadBack };

const char* NameOf(Road r) {
  switch (r) {
    case Road::Sweep: return "Sweep";
    case Road::Spectrum: return "Spectrum";
    case Road::ScreenImage: return "ScreenImage";
    case Road::Poll: return "Poll";
    case Road::ReadBack: return "ReadBack";
  }
  return "";
}

// The longest single wait each road may make for one answer (its own
// time-out) and some room for the work around it.
int BoundMs(Road r) {
  switch (r) {
    case Road::Sweep:
    case Road::Spectrum: return 10000 + 3000;  // the download's time-out
    default: return 5000 + 3000;
  }
}

// The one message box a road may show: none, or one of the link's.
enum Box { kNone, kTimeout, kLost, kTooLong, kNoData };

const char* TextOf(Box b) {
  switch (b) {
    case kNone: return "";
    case kTimeout: return "*** VISA Error : Timeout expired before the operation completed.";
    case kLost: return "*** VISA Error : The connection to the instrument was lost.";
    case kTooLong:
      return "*** VISA Error : The data block is longer than the receive buffer; it was discarded. (5000001 bytes "
             "for room of 5000000)";
    case kNoData: return "No data";
  }
  return "";
}

struct Case {
  const char* name;
  std::vector<std::string> flags;
  Road road;
  Box box;      // what the user is told in a box
  bool linkUp;  // the link is still up afterwards
};

std::string Printable(const Case& c) { return std::string(c.name) + "_" + NameOf(c.road); }
void PrintTo(const Case& c, std::ostream* os) { *os << Printable(c); }

class FaultTable : public ScopeSimTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    ScopeSimTest::SetUp();
    ASSERT_TRUE(folder.isValid());
    mainwin::Form_Initialize();
    mainwin::DataFolder = folder.path().toStdString();
    acquisition::TwoPi = 2 * 3.14159265358979;
    acquisition::AverageCount = 1;
    acquisition::FourierAlgo = 2;
    instrument::MathPrefix = ":FUNC";
    frmKeysight::picScreen.Resize(1200, 780);
    AddBinsTool();
    AddLinkTools();
  }
  QTemporaryDir folder;
};

TEST_P(FaultTable, OneClearReportAndNoLongerWaitThanOneTimeOut) {
  const Case& c = GetParam();
  Connect(c.flags);
  ASSERT_TRUE(instrument::Connected);
  instrument::NumChannels = 4;
  instrument::ScopeView = c.road != Road::Spectrum;
  instrument::FftChannel = 1;
  const std::string image = mainwin::DataFolder + "/screen.bmp";
  const std::string oldImage = "the last image";
  {
    QFile f(QString::fromStdString(image));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(oldImage.data(), static_cast<qint64>(oldImage.size()));
  }
  frmKeysight::lblScreen.SetCaption("");

  const auto settingsBefore = settings->values;
  const auto start = std::chrono::steady_clock::now();
  switch (c.road) {
    case Road::Sweep: acquisition::ID_Sweep(true); break;
    case Road::Spectrum: acquisition::AcquireSpectrum(1); break;
    case Road::ScreenImage: acquisition::ImportScreenImage(); break;
    case Road::Poll: instrument::PollStatus(true); break;
    case Road::ReadBack: instrument::ReadScopeState(); break;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

  std::string boxes;
  for (const auto& b : ui.boxes) boxes += "[" + b.text + "]";
  // Settings stay as they were; a link that went down saves the two
  // channels the rebuilt tool bar starts from.
  auto settingsWant = settingsBefore;
  if (!c.linkUp) settingsWant[{"Veltrane", "Setup", "Channels"}] = "2";
  EXPECT_TRUE(settings->values == settingsWant);
  // At most one box for one failure, and the right one.
  EXPECT_EQ(boxes, c.box == kNone ? std::string() : "[" + std::string(TextOf(c.box)) + "]");
  EXPECT_EQ(instrument::Connected, c.linkUp);
  EXPECT_LT(ms, BoundMs(c.road));
  // An error the instrument repeats is told once.
  const std::string status = frmKeysight::lblScreen.Caption();
  const size_t first = status.find("INST Error: ");
  if (first != std::string::npos) {
    const size_t next = status.find("INST Error: ", first + 1);
    const std::string one = status.substr(first, next == std::string::npos ? std::string::npos : next - first);
    EXPECT_EQ(status.find(one, first + one.size()), std::string::npos) << status.substr(0, 200);
  }
  // Without a fault, no error at all.
  if (c.flags.empty()) {
    EXPECT_EQ(first, std::string::npos) << status;
  }
  if (c.road == Road::ScreenImage) {
    QFile f(QString::fromStdString(image));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    // The old file whole, or a new image whole.
    EXPECT_TRUE(now.toStdString() == oldImage || (now.startsWith("BM") && now.size() > 54)) << now.size();
  }
}

std::vector<Case> Cases() {
  // Per flag set, the box and whether the link stays up on each road, in
  // the order sweep, spectrum, screen image, status poll, read-back. A quiet
  // probe's time-out (the sweep's and the read-back's "*IDN?") says "TIME
  // OUT!" in the status line and keeps the link; any other lost answer is
  // the link's failure: one box, and the link goes down.
  struct Row {
    const char* name;
    std::vector<std::string> flags;
    Box box[5];
    bool up[5];
  } rows[] = {
      {"None", {}, {kNone, kNone, kNone, kNone, kNone}, {1, 1, 1, 1, 1}},
      {"Silent", {"--silent"}, {kNone, kTimeout, kTimeout, kTimeout, kNone}, {1, 0, 0, 0, 1}},
      {"Delay", {"--delay-ms", "20"}, {kNone, kNone, kNone, kNone, kNone}, {1, 1, 1, 1, 1}},
      {"DropAfter3", {"--drop-after", "3"}, {kLost, kLost, kLost, kLost, kLost}, {0, 0, 0, 0, 0}},
      {"DropAfter40", {"--drop-after", "40"}, {kLost, kLost, kNone, kNone, kLost}, {0, 0, 1, 1, 0}},
      {"DropMidBlock", {"--drop-mid-block"}, {kLost, kLost, kLost, kNone, kNone}, {0, 0, 0, 1, 1}},
      {"FloodErrors", {"--flood-errors"}, {kNone, kNone, kNone, kNone, kNone}, {1, 1, 1, 1, 1}},
      {"OversizeBlock", {"--oversize-block"}, {kTooLong, kTooLong, kNone, kNone, kNone}, {0, 0, 1, 1, 1}},
      // An empty record: the spectrum has nothing to analyse and says so.
      {"EmptyBlock", {"--empty-block"}, {kNone, kNoData, kNone, kNone, kNone}, {1, 1, 1, 1, 1}},
      {"LateAnswer", {"--late-answer", "2"}, {kNone, kNone, kTimeout, kTimeout, kNone}, {1, 1, 0, 0, 1}},
      {"SlowFirst", {"--slow-first-ms", "800"}, {kNone, kNone, kNone, kNone, kNone}, {1, 1, 1, 1, 1}},
      {"Split", {"--split-ms", "5"}, {kNone, kNone, kNone, kNone, kNone}, {1, 1, 1, 1, 1}},
      {"ZeroPreamble", {"--zero-preamble"}, {kNone, kNone, kNone, kNone, kNone}, {1, 1, 1, 1, 1}},
      // The lone "+0" of the first preamble after an acquisition is asked again.
      {"PreambleGlitch", {"--preamble-glitch"}, {kNone, kNone, kNone, kNone, kNone}, {1, 1, 1, 1, 1}},
  };
  const Road roads[] = {Road::Sweep, Road::Spectrum, Road::ScreenImage, Road::Poll, Road::ReadBack};
  std::vector<Case> out;
  for (const auto& r : rows)
    for (int i = 0; i < 5; ++i) out.push_back({r.name, r.flags, roads[i], r.box[i], r.up[i]});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return Printable(i.param); });

}  // namespace
