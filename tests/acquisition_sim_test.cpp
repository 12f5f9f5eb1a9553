// Sweeps and spectra against the simulated instrument, through the real
// transport, where an acquisition does not give every channel a record:
//  - a spectrum digitizes its channel alone and leaves the instrument
//    stopped, so a sweep afterwards finds no record of the other channels.
//    Their old samples stay in the store but are never drawn, measured or
//    saved as the latest acquisition;
//  - a 2000 X answers "+0" to the first preamble query after an acquisition:
//    asked again it answers in full, and every channel and pass has its data.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "acquisition/sweep.h"
#include "acquisition/zoom.h"
#include "display/cursors.h"
#include "display/layout.h"
#include "display/markers.h"
#include "display/surfaces.h"
#include "instrument/state.h"
#include "main_window/csv_file.h"
#include "main_window/startup.h"
#include "scopesim/signals.h"
#include "support/instrument_fixture.h"
#include "support/spectrum_draws.h"
#include "support/trace_pixels.h"

using namespace acquisition;

namespace {

using Channels = std::vector<int>;

class SimAcquisitionTest : public InstrumentTest {
 protected:
  void SetUp() override {
    InstrumentTest::SetUp();
    mainwin::Form_Initialize();
    TwoPi = 2 * 3.14159265358979;
    AverageCount = 1;
    FourierAuto = 0;
    FourierAlgo = 2;
    FftWindow = 5;  // flat top: a tone's level within 0.1 dB wherever it falls
    FftScale = 0;   // dBV
    instrument::MathPrefix = ":FUNC";
    display::MathColor = 0xFFC0FF;
    frmKeysight::picScreen.Resize(1200, 780);
    // Ten cycles of channel 1's 1 kHz sine on the screen: 2000 points at
    // 200 kSa/s over ten divisions of 1 ms. Every channel on.
    Setup({":TIMebase:SCALe 1E-03", ":SIMulator:ACQuire:SRATe 200000", ":SIMulator:ACQuire:POINts 2000",
           ":CHANnel2:DISPlay 1", ":CHANnel3:DISPlay 1", ":CHANnel4:DISPlay 1"});
  }

  // Kept for a look when VELTRANE_SHOT_DIR names a folder.
  static void Keep(const char* name) {
    if (const char* dir = std::getenv("VELTRANE_SHOT_DIR"))
      frmKeysight::picScreen.Image().save(QDir(dir).filePath(name));
  }

  enum class Digitize { None, All, Channel };
  // The lines of one download of channel ch: the stop and digitize first
  // when asked; a channel the instrument holds no record of ends at the
  // points query; `preambles` queries of the preamble.
  static Lines DownloadLines(int ch, Digitize digitize = Digitize::None, bool holdsRecord = true,
                             int preambles = 1) {
    const std::string n = std::to_string(ch);
    Lines l = {":ACQuire:TYPE NORM", ":WAVeform:SOURce CHANnel" + n, ":WAVeform:POINts:MODE RAW"};
    if (digitize != Digitize::None)
      for (const std::string& s : {std::string(":STOP"), std::string(":TIMEBASE:MODE MAIN"),
                                   std::string(":TRIGger:SWEep AUTO"),
                                   digitize == Digitize::All ? std::string(":DIGitize") : ":DIGitize CHANnel" + n})
        l.push_back(s);
    for (const char* s : {":ACQuire:SRATe?", ":ACQuire:POINts?", ":WAVeform:POINts? MAX"}) l.push_back(s);
    if (!holdsRecord) return l;
    l.push_back(":WAVEFORM:POINTS 2000");
    l.push_back(":WAVeform:FORMat BYTE");
    for (int k = 0; k < preambles; ++k) l.push_back(":WAVeform:PREamble?");
    l.push_back(":WAVeform:DATA?");
    return l;
  }
  static void Append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }
  // The lines sent after the sweep's read-back.
  static Lines AfterReadBack(const Lines& sent) {
    return Lines(std::find(sent.begin(), sent.end(), ":ACQuire:TYPE NORM"), sent.end());
  }
  // The texts printed since the screen was last recorded.
  static int Printed(const std::string& text) {
    int n = 0;
    for (const auto& c : frmKeysight::picScreen.Calls())
      n += c.kind == platform::PictureCall::Kind::Print && c.text == text;
    return n;
  }
  // Four channels digitized and drawn, then a spectrum of channel 1, which
  // digitizes channel 1 alone and leaves the instrument stopped.
  void SpectrumAfterFourChannels() {
    ID_Sweep(true);
    ASSERT_EQ(DrawnChannels(), (Channels{1, 2, 3, 4}));
    Keep("records_1_four_channels.png");
    AcquireSpectrum(1);
    ASSERT_TRUE(SpectrumReady);
    Mark();
  }
};

// ---- Records of an earlier acquisition --------------------------------------

// The Sweep tool on the stopped instrument after the spectrum: the
// instrument holds a record of channel 1 only.
TEST_F(SimAcquisitionTest, AfterASpectrumOnlyTheChannelItDigitizedIsDrawn) {
  SpectrumAfterFourChannels();
  RecordScreen();
  ID_Sweep(false);
  Lines want;
  for (int ch : {2, 3, 4}) Append(want, DownloadLines(ch, Digitize::None, false));
  Append(want, DownloadLines(1));
  EXPECT_EQ(AfterReadBack(Sent()), want);  // stopped: no ":RUN"
  EXPECT_EQ(Status(), "No data on Channel 2, 3, 4");
  EXPECT_EQ(DrawnChannels(), Channels{1});
  // No read-out of the channels left out; one point count, channel 1's.
  EXPECT_EQ(Printed("1: 500.00mV"), 1);
  for (const char* t : {"2: 500.00mV", "3: 500.00mV", "4: 500.00mV"}) EXPECT_EQ(Printed(t), 0) << t;
  EXPECT_EQ(Printed("OSC: 2000 pts"), 1);
  EXPECT_EQ(Printed("1.00:1"), 1);  // the Channels panel: channel 1's row only
  // The store keeps what it held.
  for (int ch = 2; ch <= 4; ++ch) EXPECT_EQ(NumPoints[ch], 2000) << ch;
  Keep("records_2_sweep_after_spectrum.png");

  // A time-base change: the old records would be drawn at the new times.
  Setup({":TIMebase:SCALe 5E-04"});
  ID_Sweep(false);
  EXPECT_EQ(Status(), "No data on Channel 2, 3, 4");
  EXPECT_EQ(DrawnChannels(), Channels{1});
  Keep("records_3_timebase_after_spectrum.png");

  // A sweep that digitizes covers them all again.
  Mark();
  ID_Sweep(true);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(DrawnChannels(), (Channels{1, 2, 3, 4}));
}

// The trigger moved to channel 3 on the instrument's front panel after the
// spectrum: the active channel has no record of this acquisition. The time
// axis, the point count and the cursors go to the channel that is drawn; the
// active channel's old samples are not saved, and the split display shows
// no spectrum of them.
TEST_F(SimAcquisitionTest, ATriggerChannelWithoutARecordLeavesTheScreenToTheDrawnOne) {
  SpectrumAfterFourChannels();
  Setup({":TRIGger:EDGE:SOURce CHANnel3"});
  RecordScreen();
  ID_Sweep(false);
  Lines want = DownloadLines(1);
  for (int ch : {2, 4, 3}) Append(want, DownloadLines(ch, Digitize::None, false));  // the trigger's last
  EXPECT_EQ(AfterReadBack(Sent()), want);
  EXPECT_EQ(Status(), "No data on Channel 2, 3, 4");
  EXPECT_EQ(instrument::ActiveChannel, 3);
  EXPECT_EQ(DrawnChannels(), Channels{1});
  EXPECT_EQ(Printed("-5.00ms"), 1);  // channel 1's time axis
  EXPECT_EQ(Printed("5.00ms"), 1);
  EXPECT_EQ(Printed("OSC: 2000 pts"), 1);
  EXPECT_EQ(display::Cursors[1].Source, 1);
  EXPECT_EQ(display::Cursors[2].Source, 1);
  EXPECT_EQ(ToolState("ID_CSR1"), 1);
  display::SetCursorSource("ID_CSR3");  // refused: nothing of it is drawn
  EXPECT_EQ(display::Cursors[1].Source, 1);
  EXPECT_EQ(ToolState("ID_CSR1"), 1);

  mainwin::SaveCsv();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "No Data to save");
  EXPECT_TRUE(ui.fileDialogs.empty());
  Keep("records_4_trigger_without_record.png");

  // The split display: channel 1 above, no spectrum of channel 3 below.
  instrument::MdiSpectrumOn = true;
  RecordScreen();
  ID_Sweep(false);
  EXPECT_EQ(DrawnChannels(), Channels{1});
  EXPECT_EQ(SpectrumDraws(), 0);
  Keep("records_5_split_trigger_without_record.png");
  // With the trigger back on channel 1 its spectrum is drawn below.
  Setup({":TRIGger:EDGE:SOURce CHANnel1"});
  RecordScreen();
  ID_Sweep(false);
  EXPECT_EQ(DrawnChannels(), Channels{1});
  EXPECT_EQ(SpectrumDraws(), 1);
  Keep("records_6_split_trigger_on_record.png");
  instrument::MdiSpectrumOn = false;
}

// No channel has a record of the acquisition: nothing is drawn, and the
// marker, cursor, zoom and save tools find nothing to work on.
TEST_F(SimAcquisitionTest, WithoutAnyRecordNothingIsMeasuredOrSaved) {
  ID_Sweep(true);
  ASSERT_EQ(DrawnChannels(), (Channels{1, 2, 3, 4}));
  Setup({":SIMulator:ANSWer :WAVeform:POINts? +0"});
  ID_Sweep(true);
  EXPECT_EQ(Status(), "No data on Channel 1, 2, 3, 4");
  EXPECT_EQ(DrawnChannels(), Channels{});
  for (int ch = 1; ch <= 4; ++ch) EXPECT_EQ(NumPoints[ch], 2000) << ch;  // kept in the store

  const float x = static_cast<float>((display::GridLeft + display::GridRight) / 2);
  const float y = static_cast<float>((display::GridTop + display::GridBottom) / 2);
  display::PlaceCursor(x, y, true, 1);
  EXPECT_FALSE(display::Cursors[1].Active);
  // Cursor L where it was before the sweep: the marker tools read no sample.
  display::Cursors[1].X = x;
  display::Cursors[1].Y = y;
  display::PlaceMarker(0);
  display::AutoPeak();
  for (const auto& m : display::Markers) EXPECT_FALSE(m.Active);
  const int32_t start = ZoomStart, end = ZoomEnd;
  Zoom(0);
  EXPECT_EQ(ZoomStart, start);
  EXPECT_EQ(ZoomEnd, end);
  mainwin::SaveCsv();
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "No Data to save");
}

// A spectrum whose pass finds no record of its acquisition: the store still
// holds the earlier spectrum's samples, which are not analysed again as this
// acquisition's. A later unit change or cursor finds no spectrum to show.
TEST_F(SimAcquisitionTest, ASpectrumPassWithoutARecordShowsNoEarlierSpectrum) {
  AcquireSpectrum(1);
  ASSERT_TRUE(SpectrumReady);
  Setup({":SIMulator:ANSWer :WAVeform:POINts? +0"});
  RecordScreen();
  AcquireSpectrum(1);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "No data");
  EXPECT_EQ(SpectrumDraws(), 0);
  EXPECT_FALSE(SpectrumReady);
  EXPECT_TRUE(SpectrumLevels.empty());
  EXPECT_EQ(NumPoints[1], 2000);  // the store keeps what it held

  FftScale = 1;  // dBm
  ReexpressSpectrum(0);
  EXPECT_EQ(SpectrumDraws(), 0);
  display::PlaceCursor(static_cast<float>((display::GridLeft + display::GridRight) / 2),
                       static_cast<float>((display::GridTop + display::GridBottom) / 2), true, 1);
  EXPECT_FALSE(display::Cursors[1].Active);
}

// Of two averaging passes only the first finds its record: the second keeps
// the first pass's spectrum on the screen and adds nothing old to it.
TEST_F(SimAcquisitionTest, APassWithoutARecordKeepsTheAverageOfThePassesBefore) {
  AverageCount = 2;
  ui.onYield = [this] {
    if (frmKeysight::lblAVGCount.Caption() == "2" && !AcquireBusy)
      instrument::SendCommand(":SIMulator:ANSWer :WAVeform:POINts? +0");
  };
  RecordScreen();
  AcquireSpectrum(1);
  ui.onYield = nullptr;
  ASSERT_EQ(ui.boxes.size(), 1u);  // the second pass's
  EXPECT_EQ(ui.boxes[0].text, "No data");
  ASSERT_TRUE(SpectrumReady);
  EXPECT_GE(SpectrumDraws(), 2);  // the first pass, and again after the second
  const size_t from = static_cast<size_t>(std::max(ZoomStart, 1));
  const size_t to = std::min(SpectrumLevels.size(), static_cast<size_t>(std::max(ZoomEnd, 0)) + 1);
  ASSERT_LT(from, to);
  const auto peak = std::max_element(SpectrumLevels.begin() + static_cast<std::ptrdiff_t>(from),
                                     SpectrumLevels.begin() + static_cast<std::ptrdiff_t>(to));
  EXPECT_NEAR(*peak, 20 * std::log10(1 / std::sqrt(2.0)), 0.1);  // channel 1's 1 V sine
}

// ---- The 2000 X's preamble --------------------------------------------------

class PreambleGlitchSimTest : public SimAcquisitionTest {
 protected:
  std::vector<std::string> SimFlags() const override { return {"--preamble-glitch"}; }
};

// The sweep's first download follows the digitize: its preamble is asked
// twice, every later one once, and all four channels are drawn.
TEST_F(PreambleGlitchSimTest, AFourChannelSweepAsksTheFirstPreambleTwice) {
  Setup({":STOP"});
  ID_Sweep(true);
  Lines want = DownloadLines(2, Digitize::All, true, 2);
  for (int ch : {3, 4, 1}) Append(want, DownloadLines(ch));
  EXPECT_EQ(AfterReadBack(Sent()), want);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(DrawnChannels(), (Channels{1, 2, 3, 4}));
  for (int ch = 1; ch <= 4; ++ch) EXPECT_EQ(NumPoints[ch], 2000) << ch;
  Keep("glitch_sweep.png");
}

// Each averaging pass digitizes afresh, so each asks twice; the averaged
// spectrum of channel 1's 1 V sine reads -3.01 dBV at 1 kHz.
TEST_F(PreambleGlitchSimTest, EverySpectrumPassAsksTwiceAndReadsTheSine) {
  AverageCount = 2;
  AcquireSpectrum(1);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_NE(Status(), "Analyse error");
  ASSERT_TRUE(SpectrumReady);
  const Lines sent = Sent();
  Lines passes(std::find(sent.begin(), sent.end(), ":CHANnel1:DISPlay 1"),
               std::find(sent.begin(), sent.end(), ":FUNC:DISPlay 1"));
  Lines want;
  for (int k = 0; k < 2; ++k) {
    Append(want, {":CHANnel1:DISPlay 1", ":TRIGger:EDGE:SOURce CHAN1"});
    Append(want, DownloadLines(1, Digitize::Channel, true, 2));
  }
  EXPECT_EQ(passes, want);

  const size_t from = static_cast<size_t>(std::max(ZoomStart, 0));
  const size_t to = std::min(SpectrumLevels.size(), static_cast<size_t>(std::max(ZoomEnd, 0)) + 1);
  ASSERT_LT(from, to);
  const auto peak = std::max_element(SpectrumLevels.begin() + static_cast<std::ptrdiff_t>(from),
                                     SpectrumLevels.begin() + static_cast<std::ptrdiff_t>(to));
  const auto bin = static_cast<size_t>(peak - SpectrumLevels.begin());
  EXPECT_NEAR(FreqAxis[bin], scopesim::Signal(1).frequency, SampleRateK * 1000 / FftLength);
  EXPECT_NEAR(*peak, 20 * std::log10(1 / std::sqrt(2.0)), 0.1);  // 0.7071 V RMS
}

}  // namespace
