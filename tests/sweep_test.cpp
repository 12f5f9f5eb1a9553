// The sweep against the simulated instrument: read back, download the
// displayed channels with the trigger channel last, redraw, run again; and
// the offline replay of an opened file.
#include "acquisition/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/surfaces.h"
#include "instrument/poll.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "support/instrument_fixture.h"
#include "support/picture_folder.h"

using namespace acquisition;
using instrument::Channels;

namespace {

class SweepTest : public InstrumentTest {
 protected:
  void SetUp() override {
    InstrumentTest::SetUp();
    // 20,000 points a channel: 2 GSa/s over ten divisions of 1 us; stopped,
    // so that the sweep does not run it again.
    Setup({":TIMebase:SCALe 1E-06", ":STOP"});
  }
  // The lines of one channel's download (the sweep asks for the record of
  // the screen), with the stop and digitize of the first one.
  static Lines DownloadLines(int ch, bool first, bool digitize) {
    const std::string n = std::to_string(ch);
    Lines l = {":ACQuire:TYPE NORM", ":WAVeform:SOURce CHANnel" + n, ":WAVeform:POINts:MODE RAW"};
    if (first && digitize)
      for (const char* s : {":STOP", ":TIMEBASE:MODE MAIN", ":TRIGger:SWEep AUTO", ":DIGitize"}) l.push_back(s);
    for (const char* s : {":ACQuire:SRATe?", ":ACQuire:POINts?", ":WAVeform:POINts? MAX", ":WAVEFORM:POINTS 20000",
                          ":WAVeform:FORMat BYTE", ":WAVeform:PREamble?", ":WAVeform:DATA?"})
      l.push_back(s);
    return l;
  }
  // What followed the read-back (the lines from the first download on).
  static Lines AfterReadBack(const Lines& sent) {
    auto it = std::find(sent.begin(), sent.end(), ":ACQuire:TYPE NORM");
    if (it == sent.end()) it = std::find(sent.begin(), sent.end(), ":RUN");
    return Lines(it, sent.end());
  }
  static size_t Count(const Lines& sent, const std::string& line) {
    return static_cast<size_t>(std::count(sent.begin(), sent.end(), line));
  }
};

TEST_F(SweepTest, DownloadsTheTriggerChannelLastAndDigitizesOnlyFirst) {
  Setup({":CHANnel2:DISPlay 1", ":CHANnel4:DISPlay 1", ":TRIGger:EDGE:SOURce CHANnel2"});
  instrument::ScopeView = false;
  frmKeysight::shaActivity.SetFillColor(0x0000FF);
  LastFftSampleRateK = 5;
  ID_Sweep(true);
  Lines sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0], "*IDN?");  // the read-back first
  Lines want;
  for (auto [ch, first] : {std::pair{1, true}, {4, false}, {2, false}})
    for (auto& l : DownloadLines(ch, first, true)) want.push_back(l);
  EXPECT_EQ(AfterReadBack(sent), want);  // stopped before: no ":RUN"

  EXPECT_EQ(NumPoints[1], 20000);
  EXPECT_EQ(NumPoints[2], 20000);
  EXPECT_EQ(NumPoints[4], 20000);
  EXPECT_EQ(NumPoints[3], 0);
  EXPECT_EQ(instrument::ActiveChannel, 2);
  EXPECT_EQ(display::Cursors[1].Source, 2);
  EXPECT_EQ(display::Cursors[2].Source, 2);
  EXPECT_EQ(ToolState("ID_CSR2"), 1);
  EXPECT_EQ(ZoomStart, 0);
  EXPECT_EQ(ZoomEnd, 19999);
  EXPECT_EQ(PickedSample, 9999.5);
  EXPECT_EQ(ZoomMode, 2);
  EXPECT_EQ(LastFftSampleRateK, 0);
  EXPECT_TRUE(instrument::ScopeView);
  EXPECT_EQ(frmKeysight::SSActiveToolBars1.Find("ID_SR")->Caption, "2.00GSa/s");
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x00FF00u);
  EXPECT_EQ(ui.yields, 3);  // once per channel
  EXPECT_FALSE(SweepBusy);
  EXPECT_FALSE(mainwin::ToolbarBusy);
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
}

TEST_F(SweepTest, WithoutDigitizeNoStopButRunAgainWhenItRan) {
  Setup({":RUN"});
  instrument::RunState = 1;  // what the poll finds
  ID_Sweep(false);
  Lines after = AfterReadBack(Sent());
  Lines want = DownloadLines(1, true, false);
  want.push_back(":RUN");
  EXPECT_EQ(after, want);
  EXPECT_EQ(ToolState("ID_Run"), 1);

  Setup({":STOP"});
  instrument::RunState = 0;
  ID_Sweep(true);
  Lines sent = Sent();
  EXPECT_EQ(Count(sent, ":RUN"), 0u);
  EXPECT_EQ(Count(sent, ":DIGitize"), 1u);
}

// A sweep inside a tool handler or a timer tick leaves their hold on the
// tool bar in place: setting tools afterwards still raises no click.
TEST_F(SweepTest, GivesTheToolBarBackAsItFoundIt) {
  for (bool held : {true, false}) {
    Setup({});
    mainwin::ToolbarBusy = held;
    ID_Sweep(false);
    EXPECT_EQ(mainwin::ToolbarBusy, held);
  }
  mainwin::ToolbarBusy = false;
}

TEST_F(SweepTest, TheScreenShowsTheFourDownloadedSignals) {
  // Two periods of the 1 kHz sine on ten divisions.
  Setup({":CHANnel2:DISPlay 1", ":CHANnel3:DISPlay 1", ":CHANnel4:DISPlay 1", ":TIMebase:SCALe .0002",
         ":CHANnel1:OFFSet -1", ":CHANnel2:OFFSet -.4", ":CHANnel3:OFFSet .5", ":CHANnel4:OFFSet 1.4"});
  frmKeysight::picScreen.Resize(1200, 780);
  ID_Sweep(true);
  // 2^19 asked for, the instrument's nearest count below sent.
  for (int ch = 1; ch <= 4; ++ch) EXPECT_EQ(NumPoints[ch], 500000) << ch;
  EXPECT_EQ(Status(), "");
  QImage screen = frmKeysight::picScreen.Image();
  ASSERT_FALSE(screen.isNull());
  EXPECT_TRUE(screen.save(PicturePath("sweep_four_channels.png")));
}

TEST_F(SweepTest, TheVoltmeterIsSwitchedOffAroundTheDownloadsUnlessItWatchesTheTrigger) {
  instrument::DvmOption = true;
  Setup({":DVM:ENABle 1", ":DVM:SOURce CHAN3", ":CHANnel3:DISPlay 1", ":TRIGger:EDGE:SOURce CHANnel3"});
  ID_Sweep(true);
  EXPECT_EQ(Count(Sent(), ":DVM:ENABle 0"), 0u);

  Setup({":DVM:SOURce CHAN1"});
  ID_Sweep(true);
  Lines want = {":DVM:ENABle 0"};
  for (auto [ch, first] : {std::pair{1, true}, {3, false}})
    for (auto& l : DownloadLines(ch, first, true)) want.push_back(l);
  want.push_back(":DVM:ENABle 1");
  Lines sent = Sent();
  auto from = std::find(sent.begin(), sent.end(), ":MEASure:SOURce?");  // the read-back's DVM queries come before
  ASSERT_NE(from, sent.end());
  Lines tail(from, sent.end());
  ASSERT_GE(tail.size(), want.size());
  EXPECT_EQ(Lines(tail.end() - static_cast<long>(want.size()), tail.end()), want);
}

TEST_F(SweepTest, TheLastDisplayedChannelTakesTheCursorsWhenTheTriggerIsHidden) {
  Setup({":CHANnel3:DISPlay 1", ":TRIGger:EDGE:SOURce CHANnel2"});
  ID_Sweep(true);
  EXPECT_EQ(display::Cursors[1].Source, 3);
  EXPECT_EQ(instrument::ActiveChannel, 2);
  EXPECT_EQ(ZoomEnd, -1);  // channel 2 holds nothing
}

TEST_F(SweepTest, NoDisplayedChannelDownloadsNothing) {
  Setup({":CHANnel1:DISPlay 0"});
  ID_Sweep(true);
  Lines sent = Sent();
  EXPECT_EQ(Count(sent, ":ACQuire:TYPE NORM"), 0u);
  EXPECT_EQ(display::Cursors[1].Source, 1);
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x00FF00u);
}

TEST_F(SweepTest, ASecondSweepFromInsideAYieldDoesNothing) {
  int nested = 0;
  ui.onYield = [&] {
    ++nested;
    ID_Sweep(true);
  };
  Setup({":CHANnel2:DISPlay 1"});
  ID_Sweep(true);
  Lines sent = Sent();
  EXPECT_EQ(nested, 2);
  EXPECT_EQ(Count(sent, "*IDN?"), 1u);
  EXPECT_EQ(Count(sent, ":WAVeform:DATA?"), 2u);
  EXPECT_FALSE(SweepBusy);
}

TEST_F(SweepTest, ChannelsAreSkippedWhileAnotherDownloadRuns) {
  NumPoints[1] = 7;
  AcquireBusy = true;  // e.g. a spectrum pass is inside its download
  ID_Sweep(true);
  EXPECT_EQ(Count(Sent(), ":ACQuire:TYPE NORM"), 0u);
  EXPECT_EQ(NumPoints[1], 7);
  EXPECT_TRUE(AcquireBusy);
}

TEST_F(SweepTest, ASilentInstrumentEndsTheSweepAfterTheProbe) {
  instrument::CloseInstrument();
  Connect({"--silent"});
  Mark();
  frmKeysight::shaActivity.SetFillColor(0x0000FF);
  ID_Sweep(true);
  EXPECT_EQ(Sent(), Lines{"*IDN?"});
  EXPECT_EQ(Status(), "TIME OUT!");
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x0000FFu);  // not green
  EXPECT_FALSE(SweepBusy);
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
}

class OfflineSweepTest : public StateTest {};

TEST_F(OfflineSweepTest, ReplaysTheOpenedFilesChannel) {
  ResizeSampleStore(99);
  NumPoints[3] = 100;
  mainwin::FileTimebase[3] = 1e-3;
  mainwin::FileSampleRateK[3] = 50;
  instrument::OfflineTriggerChannel = 3;
  ID_Sweep(true);
  EXPECT_EQ(instrument::ActiveChannel, 3);
  EXPECT_EQ(instrument::TriggerChannel, 3);
  EXPECT_EQ(instrument::TriggerSource, "CHAN3");
  EXPECT_EQ(TimebaseScale, 1e-3);
  EXPECT_EQ(SampleRateK, 50);
  EXPECT_EQ(display::Cursors[1].Source, 3);
  EXPECT_EQ(display::Cursors[2].Source, 3);
  EXPECT_EQ(ZoomEnd, 99);
  EXPECT_EQ(PickedSample, 49.5);
  EXPECT_TRUE(Channels[3].DataValid);
  EXPECT_TRUE(instrument::ScopeView);
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x00FF00u);
}

TEST_F(OfflineSweepTest, AChannelWithoutSamplesIsNotMarkedValid) {
  // A channel whose file was never opened, or whose record is beyond the
  // arrays, holds nothing to analyse.
  instrument::OfflineTriggerChannel = 2;
  mainwin::FileTimebase[2] = 1e-3;
  ID_Sweep(true);
  EXPECT_FALSE(Channels[2].DataValid);
  NumPoints[2] = 50;  // counted, but the arrays hold nothing
  ID_Sweep(true);
  EXPECT_FALSE(Channels[2].DataValid);
  // Before any file or trigger channel: channel 0, whose entries are empty.
  instrument::OfflineTriggerChannel = 0;
  TimebaseScale = SampleRateK = 7;
  ID_Sweep(true);
  EXPECT_EQ(TimebaseScale, 0);
  EXPECT_EQ(SampleRateK, 0);
  EXPECT_EQ(instrument::TriggerSource, "CHAN0");
  EXPECT_FALSE(Channels[0].DataValid);
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x00FF00u);
}

TEST_F(OfflineSweepTest, TheSplitDisplayKeepsItsCentreAndSpan) {
  using namespace frmKeysight;
  instrument::MdiSpectrumOn = true;
  ssrBW.SetValue(true);
  fraActivity.SetVisible(false);
  ID_Sweep(true);
  EXPECT_TRUE(fraFFT.Visible());
  EXPECT_FALSE(fraVISA.Visible());
  EXPECT_TRUE(fraActivity.Visible());
  EXPECT_FALSE(txtMHz[0].Enabled());
  EXPECT_FALSE(txtMHz[1].Enabled());
  EXPECT_FALSE(cmdSet[1].Enabled());
  EXPECT_FALSE(txtMHz[2].Enabled());
  ssrBW.SetValue(false);
  ID_Sweep(true);
  EXPECT_TRUE(txtMHz[2].Enabled());
}

// After a spectrum the time view brings the command panel back.
TEST_F(OfflineSweepTest, TheTimeViewShowsTheCommandPanel) {
  using namespace frmKeysight;
  instrument::MdiSpectrumOn = false;
  fraFFT.SetVisible(true);
  fraVISA.SetVisible(false);
  ID_Sweep(true);
  EXPECT_FALSE(fraFFT.Visible());
  EXPECT_TRUE(fraVISA.Visible());
  EXPECT_TRUE(fraActivity.Visible());
}

TEST_F(OfflineSweepTest, ResetDataBuffersMarksEverythingInvalidAndKeepsTheArrays) {
  ResizeSampleStore(9);
  for (int c = 1; c <= 4; ++c) Channels[static_cast<size_t>(c)].DataValid = true;
  mainwin::BufferPoints = 10;
  AllocatedPoints = 9;
  ResetDataBuffers();
  for (int c = 1; c <= 4; ++c) EXPECT_FALSE(Channels[static_cast<size_t>(c)].DataValid) << c;
  EXPECT_EQ(mainwin::BufferPoints, 0);
  EXPECT_EQ(AllocatedPoints, 0);
  EXPECT_EQ(StoreBound(), 9);
}

}  // namespace

namespace {

// A preamble of zeros on one channel (the instrument answers it once after a
// setting changed): that channel has no data, and the acquisition panel
// still shows one point count, the other channel's, not two over each other.
class ZeroPreambleSweepTest : public SweepTest {
 protected:
  std::vector<std::string> SimFlags() const override { return {"--zero-preamble"}; }
};

TEST_F(ZeroPreambleSweepTest, OneChannelWithoutDataLeavesOnePointCount) {
  Setup({":CHANnel2:DISPlay 1"});  // a setting changes: the next preamble is zeros
  frmKeysight::picScreen.Resize(1200, 780);
  frmKeysight::picScreen.ClearCalls();
  frmKeysight::picScreen.SetRecording(true);
  ID_Sweep(true);  // channel 2 first, the trigger channel 1 last
  frmKeysight::picScreen.SetRecording(false);
  EXPECT_EQ(Status(), "No data on Channel 2");
  EXPECT_EQ(NumPoints[2], 0);
  ASSERT_EQ(NumPoints[1], 20000);
  std::vector<std::string> counts;
  for (const auto& c : frmKeysight::picScreen.Calls())
    if (c.kind == platform::PictureCall::Kind::Print && c.text.rfind("OSC:", 0) == 0) counts.push_back(c.text);
  EXPECT_EQ(counts, std::vector<std::string>{"OSC: 20000 pts"});
  EXPECT_TRUE(frmKeysight::picScreen.Image().save(PicturePath("instrument-zero-preamble.png")));
}

}  // namespace

namespace {

// A quiet time-out that happens during a channel's download (here from a
// read-back run by a queued event in its yield) ends the sweep after that
// download: no further channel, no run command, no green lamp.
TEST_F(SweepTest, ATimeOutDuringADownloadEndsTheSweepThere) {
  Setup({":CHANnel2:DISPlay 1", ":RUN"});
  frmKeysight::shaActivity.SetFillColor(0x0000FF);
  ui.onYield = [] { instrument::VisaTimedOut = true; };
  ID_Sweep(true);
  ui.onYield = nullptr;
  const Lines after = AfterReadBack(Sent());
  EXPECT_EQ(Count(after, ":WAVeform:SOURce CHANnel2"), 1u);
  EXPECT_EQ(Count(after, ":WAVeform:SOURce CHANnel1"), 0u);  // the trigger channel is not fetched
  EXPECT_EQ(Count(after, ":RUN"), 0u);
  EXPECT_EQ(frmKeysight::shaActivity.FillColor(), 0x0000FFu);
  EXPECT_FALSE(SweepBusy);
}

}  // namespace
