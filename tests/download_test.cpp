// Downloading one channel from the simulated instrument into the sample
// store: the command order, the point rule, the refusals, the scaling and
// the failures that must leave no stale or foreign data.
#include "acquisition/download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "acquisition/sample_store.h"
#include "acquisition/transform_length.h"
#include "instrument/state.h"
#include "platform/numbers.h"
#include "scopesim/signals.h"
#include "support/instrument_fixture.h"

using namespace acquisition;
using instrument::Channels;

namespace {

class DownloadTest : public InstrumentTest {
 protected:
  // An acquisition of `points` at `rate` Sa/s with the program's time base
  // at `scale` s/div, channels 1 to 4 on.
  void Acquire(double points, double rate, double scale) {
    Setup({":CHANnel2:DISPlay 1", ":CHANnel3:DISPlay 1", ":CHANnel4:DISPlay 1",
           ":SIMulator:ACQuire:POINts " + platform::FormatNumber(points),
           ":SIMulator:ACQuire:SRATe " + platform::FormatNumber(rate)});
    TimebaseScale = scale;
  }
  // The point request of the last download.
  static std::string Request(const Lines& lines) {
    for (const auto& l : lines)
      if (l.rfind(":WAVEFORM:POINTS ", 0) == 0) return l.substr(17);
    return "none";
  }
};

TEST_F(DownloadTest, ReadsTheRecordInTheInstrumentsOrder) {
  Acquire(1000, 1e6, 6e-5);
  FftExponent = 5;
  ui.onYield = [] { EXPECT_TRUE(AcquireBusy); };
  DownloadWaveform(2, true, false, true);
  EXPECT_EQ(Sent(), (Lines{":ACQuire:TYPE NORM", ":WAVeform:SOURce CHANnel2", ":WAVeform:POINts:MODE RAW",
                           ":ACQuire:SRATe?", ":ACQuire:POINts?", ":WAVeform:POINts? MAX",
                           ":WAVEFORM:POINTS 1000", ":WAVeform:FORMat BYTE", ":WAVeform:PREamble?",
                           ":WAVeform:DATA?"}));
  EXPECT_EQ(ui.yields, 1);
  EXPECT_TRUE(ui.sleeps.empty());
  EXPECT_FALSE(AcquireBusy);
  EXPECT_EQ(ui.pointers.back(), platform::Pointer::Default);
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(SampleRateK, 1000);
  EXPECT_EQ(NumPoints[2], 1000);
  EXPECT_EQ(AllocatedPoints, 1000);
  EXPECT_EQ(FftLength, 999);
  EXPECT_EQ(Channels[2].FirstIndex, 0);
  EXPECT_EQ(Channels[2].LastIndex, 999);
  EXPECT_DOUBLE_EQ(XIncrement[2], 1e-6);
  EXPECT_DOUBLE_EQ(XOrigin[2], -5e-4);
  EXPECT_EQ(YReference[2], 128);
  EXPECT_DOUBLE_EQ(YIncrement, .5 / 32);
}

TEST_F(DownloadTest, StopsAndDigitizesFirstWhenAsked) {
  Acquire(1000, 1e6, 1e-4);
  DownloadWaveform(3, true, true, false);
  const Lines expected = {":ACQuire:TYPE NORM", ":WAVeform:SOURce CHANnel3", ":WAVeform:POINts:MODE RAW",
                          ":STOP", ":TIMEBASE:MODE MAIN", ":TRIGger:SWEep AUTO", ":DIGitize CHANnel3",
                          ":ACQuire:SRATe?"};
  Lines sent = Sent();
  sent.resize(std::min(sent.size(), expected.size()));
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(ui.sleeps, std::vector<int>{250});
  EXPECT_EQ(NumPoints[3], 1000);

  DownloadWaveform(1, true, true, true);  // all channels
  sent = Sent();
  EXPECT_NE(std::find(sent.begin(), sent.end(), ":DIGitize"), sent.end());
  EXPECT_EQ(std::find(sent.begin(), sent.end(), ":DIGitize CHANnel1"), sent.end());
}

TEST_F(DownloadTest, ThePointRule) {
  struct Case {
    bool useBins;
    int16_t exponent;
    double acquired, rate, scale;
    const char* request;
  };
  const Case cases[] = {
      {true, 5, 1000, 1e6, 6e-5, "1000"},      // 8192 lowered to the acquired record
      {true, 5, 1000, 1e6, 1.2e-4, "1200"},    // raised to the screen's 1200
      {true, 0, 5000, 1e6, 2e-4, "2000"},      // 256 raised to the screen's 2000
      {true, 11, 1000000, 1e9, 1e-7, "524288"},
      {false, 0, 3000, 1e6, 6e-5, "3000"},     // the whole acquired record
      {false, 0, 1000000, 1e6, 6e-5, "524288"},  // capped at 2^19
      // A screen count far beyond 32 bits is capped before it becomes a count.
      {true, 0, 1000, 1e12, .2, "524288"},
  };
  for (const Case& c : cases) {
    Acquire(c.acquired, c.rate, c.scale);
    FftExponent = c.exponent;
    DownloadWaveform(1, c.useBins, false, false);
    EXPECT_EQ(Request(Sent()), c.request) << c.acquired << " at " << c.rate << ", " << c.scale;
  }
  EXPECT_EQ(PointRequest(true, 0, 0), 0);
  EXPECT_EQ(PointRequest(true, 1 << 30, 0), 256);
}

// A million points at 1 GSa/s over a screen of 1 ms, asked for as 2^19,
// come back as the instrument's 500,000 samples spread over the whole
// millisecond: the record's rate is what its samples have, so a 1 kHz tone
// reads 1 kHz in the spectrum.
TEST_F(DownloadTest, AThinnedOutRecordCarriesItsOwnRate) {
  Acquire(1000000, 1e9, 1e-4);
  DownloadWaveform(1, false, false, false);
  ASSERT_EQ(NumPoints[1], 500000);
  EXPECT_DOUBLE_EQ(SampleRateK, 1 / XIncrement[1] / 1000);
  EXPECT_NEAR(SampleRateK, 500000, 1);
  EXPECT_NEAR((Times[1][499999] - Times[1][0]) * SampleRateK * 1000, 499999, 1);
  // An unthinned record keeps the acquisition rate as answered.
  Acquire(2000, 1e6, 2e-4);
  DownloadWaveform(1, false, false, false);
  EXPECT_EQ(SampleRateK, 1000);
}

TEST_F(DownloadTest, TimeBaseUpToTwoTenthsOfASecond) {
  Acquire(1000, 1e3, .2);
  DownloadWaveform(1, true, false, false);
  EXPECT_EQ(Request(Sent()), "2000");
  EXPECT_EQ(Status(), "");
  TimebaseScale = .21;
  NumPoints[1] = 5;
  DownloadWaveform(1, true, true, true);
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(Status(), "Time Base Scale too long!");
  EXPECT_EQ(NumPoints[1], 5);
  EXPECT_FALSE(AcquireBusy);
}

TEST_F(DownloadTest, RefusalsSendNothingAndSayNothing) {
  Acquire(1000, 1e6, 1e-4);
  instrument::NumChannels = 2;
  DownloadWaveform(3, true, true, true);
  DownloadWaveform(0, true, true, true);
  AcquireBusy = true;  // another download is in progress
  DownloadWaveform(1, true, true, true);
  EXPECT_TRUE(AcquireBusy);  // the refused entry leaves the running one's flag
  AcquireBusy = false;
  instrument::CloseInstrument();
  DownloadWaveform(1, true, true, true);
  EXPECT_EQ(Sent(), Lines{});
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(ui.yields, 0);
  EXPECT_FALSE(AcquireBusy);
}

TEST_F(DownloadTest, VoltsAndTimesAreTheSignalWithinOneCodeStep) {
  Setup({":CHANnel1:SCALe .3", ":CHANnel1:OFFSet .1", ":CHANnel2:DISPlay 1", ":CHANnel3:DISPlay 1",
         ":CHANnel4:DISPlay 1", ":CHANnel4:SCALe 250mV", ":TIMebase:SCALe .0005"});
  TimebaseScale = 5e-4;
  FftExponent = 5;  // 8192 points, raised to the screen's 1,000,000 and capped
  for (int16_t ch = 1; ch <= 4; ++ch) {
    DownloadWaveform(ch, true, ch == 1, true);
    ASSERT_EQ(NumPoints[ch], 500000) << ch;  // 2^19 asked for, snapped by the instrument
    const double step = YIncrement;
    EXPECT_DOUBLE_EQ(step, (ch == 1 ? .3 : ch == 4 ? .25 : .5) / 32);
    const double noise = scopesim::Signal(ch).noiseBound;
    double worst = 0;
    for (int32_t i = 0; i < NumPoints[ch]; i += 7) {
      const double t = SampleAt(Times, ch, i);
      EXPECT_DOUBLE_EQ(t, i * XIncrement[ch] + XOrigin[ch]);
      worst = std::max(worst, std::fabs(SampleAt(Volts, ch, i) - scopesim::SignalVolts(ch, t)));
    }
    EXPECT_LE(worst, step / 2 + noise) << ch;
    EXPECT_LE(worst, ch == 4 ? step + noise : step) << ch;
  }
  EXPECT_DOUBLE_EQ(Times[1][0], XOrigin[1]);
  EXPECT_DOUBLE_EQ(XOrigin[1], -2.5e-3);
  // A code equal to the y reference is exactly the y origin.
  for (int32_t i = 0; i < NumPoints[1]; ++i)
    if (RawCodes[1][static_cast<size_t>(i)] == YReference[1]) {
      EXPECT_EQ(Volts[1][static_cast<size_t>(i)], .1);
      break;
    }
}

TEST_F(DownloadTest, AShortPreambleEndsWithNoDataAndNeverScalesWithStaleValues) {
  Acquire(1000, 1e6, 1e-4);
  DownloadWaveform(1, true, false, false);
  ASSERT_EQ(NumPoints[1], 1000);
  const double yInc = YIncrement;
  Setup({":SIMulator:ANSWer :WAVeform:PREamble? +0,+0,+1000,+1,+2.0E-06,-1.0E-03,+0,+1.0E+00,+5.0E+00"});
  DownloadWaveform(2, true, false, false);
  Lines sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), ":WAVeform:PREamble?");  // no block is read
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ":WAVeform:PREamble?"), 2);  // short twice
  EXPECT_EQ(Status(), "No data on Channel 2");
  EXPECT_EQ(NumPoints[2], 0);
  EXPECT_EQ(XIncrement[2], 0);
  EXPECT_EQ(YIncrement, yInc);
  EXPECT_EQ(NumPoints[1], 1000);
}

TEST_F(DownloadTest, AFailedBlockReadEndsWithNoData) {
  Acquire(1000, 1e6, 1e-4);
  DownloadWaveform(1, true, false, false);
  Setup({":SIMulator:ANSWer :WAVeform:DATA? #10"});
  DownloadWaveform(1, true, false, false);
  EXPECT_EQ(Status(), "No data on Channel 1");
  EXPECT_EQ(NumPoints[1], 0);
  EXPECT_EQ(Channels[1].LastIndex, -1);
  EXPECT_EQ(FftLength, -1);
  EXPECT_EQ(SampleAt(Volts, 1, 0), 0);
}

TEST_F(DownloadTest, NoPointsForTheSourceEndsWithNoDataAndKeepsTheStore) {
  Acquire(1000, 1e6, 1e-4);
  DownloadWaveform(2, true, false, false);
  ASSERT_EQ(NumPoints[2], 1000);
  Setup({":CHANnel2:DISPlay 0", ":SIMulator:ACQuire:SRATe 2E6"});
  DownloadWaveform(2, true, false, false);
  Lines sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), ":WAVeform:POINts? MAX");
  EXPECT_EQ(Status(), "No data on Channel 2");
  EXPECT_EQ(NumPoints[2], 1000);
  EXPECT_EQ(SampleRateK, 2000);  // already read
}

TEST_F(DownloadTest, TheArraysGrowWithinASweepAndShrinkAfterAReadBack) {
  Acquire(2000, 1e6, 1e-4);
  DownloadWaveform(1, false, false, false);
  Setup({":SIMulator:ACQuire:POINts 1000"});
  DownloadWaveform(2, false, false, false);
  EXPECT_EQ(AllocatedPoints, 2000);
  EXPECT_EQ(NumPoints[1], 2000);
  const double last1 = SampleAt(Volts, 1, 1999);
  Setup({":SIMulator:ACQuire:POINts 5000"});
  DownloadWaveform(3, false, false, false);
  EXPECT_EQ(AllocatedPoints, 5000);
  EXPECT_EQ(SampleAt(Volts, 1, 1999), last1);  // survives the longer download
  EXPECT_EQ(NumPoints[2], 1000);

  AllocatedPoints = 0;  // what every read-back does
  Setup({":SIMulator:ACQuire:POINts 1000"});
  DownloadWaveform(2, false, false, false);
  EXPECT_EQ(StoreBound(), 1000);
  EXPECT_EQ(AllocatedPoints, 1000);
  EXPECT_EQ(ReadableCount(3), 1001);
  EXPECT_LE(NumPoints[3], 1001);  // never counts past the bound
  EXPECT_EQ(SampleAt(Volts, 3, 2999), 0);
  EXPECT_EQ(PlotAt(PlotY, 3, 5000), 0);
}

}  // namespace

namespace {

// A preamble the block cannot be scaled by gives no data, never a wrong time
// axis; one whose count differs from the block's keeps only what both tell.
TEST_F(DownloadTest, PreambleAndBlockMustAgree) {
  struct Case {
    const char* preamble;  // with the instrument's 1000-byte block
    int32_t points;
    const char* status;
  };
  const Case cases[] = {
      {"+1,+0,+1000,+1,+1.0E-06,-5.0E-04,+0,+1.0E-02,+0.0E+00,+128", 0, "No data on Channel 1"},  // WORD
      {"+4,+0,+1000,+1,+1.0E-06,-5.0E-04,+0,+1.0E-02,+0.0E+00,+128", 0, "No data on Channel 1"},  // ASCii
      {"+0,+0,+1000,+1,inf,-5.0E-04,+0,+1.0E-02,+0.0E+00,+128", 0, "No data on Channel 1"},
      {"+0,+0,+1000,+1,+1.0E-06,nan,+0,+1.0E-02,+0.0E+00,+128", 0, "No data on Channel 1"},
      {"+0,+0,+1000,+1,+1.0E-06,-5.0E-04,+0,+1.0E-02,+1E999,+128", 0, "No data on Channel 1"},
      {"+0,+0,+1000,+1,+0.0E+00,-5.0E-04,+0,+1.0E-02,+0.0E+00,+128", 0, "No data on Channel 1"},
      {"+0,+0,+0,+0,+0,+0,+0,+0,+0,+0", 0, "No data on Channel 1"},
      {"+0,+0,+500,+1,+1.0E-06,-5.0E-04,+0,+1.0E-02,+0.0E+00,+128", 500,
       "Channel 1: 500 of 1000 points match the preamble"},
      {"+0,+0,+2000,+1,+1.0E-06,-5.0E-04,+0,+1.0E-02,+0.0E+00,+128", 1000,
       "Channel 1: 1000 of 2000 points match the preamble"},
      {"+0,+0,+1000,+1,+1.0E-06,-5.0E-04,+0,+1.0E-02,+0.0E+00,+128", 1000, ""},
  };
  Acquire(1000, 1e6, 1e-4);
  for (const Case& c : cases) {
    Setup({std::string(":SIMulator:ANSWer :WAVeform:PREamble? ") + c.preamble});
    DownloadWaveform(1, true, false, false);
    EXPECT_EQ(NumPoints[1], c.points) << c.preamble;
    EXPECT_EQ(Status(), c.status) << c.preamble;
    if (c.points > 0) {  // the time axis of the preamble: 1 us from -0.5 ms
      EXPECT_EQ(FftLength, c.points - 1) << c.preamble;
      EXPECT_EQ(Channels[1].LastIndex, c.points - 1) << c.preamble;
      EXPECT_NEAR(Times[1][static_cast<size_t>(c.points - 1)], -5e-4 + (c.points - 1) * 1e-6, 1e-12) << c.preamble;
    }
  }
}

// The instrument answers a preamble of zeros once after a setting changed:
// that channel has no data, the others are downloaded as usual.
class ZeroPreambleTest : public DownloadTest {
 protected:
  std::vector<std::string> SimFlags() const override { return {"--zero-preamble"}; }
};

TEST_F(ZeroPreambleTest, TheChannelAfterASettingChangeHasNoData) {
  Acquire(1000, 1e6, 1e-4);  // switches channels on: a setting changes
  DownloadWaveform(2, true, false, false);
  EXPECT_EQ(Status(), "No data on Channel 2");
  Mark();
  DownloadWaveform(2, true, false, false);
  ASSERT_EQ(NumPoints[2], 1000);
  Setup({":CHANnel1:SCALe 1"});
  DownloadWaveform(1, true, false, false);
  EXPECT_EQ(Status(), "No data on Channel 1");
  EXPECT_EQ(NumPoints[1], 0);
  Mark();
  DownloadWaveform(1, true, false, false);  // only once
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(NumPoints[1], 1000);
  EXPECT_GT(XIncrement[1], 0);
}

}  // namespace

namespace {

// A channel that held samples before loses its count when the next preamble
// comes short: no record is kept beside scaling it was not taken with.
TEST_F(DownloadTest, AShortPreambleClearsTheCountOfAChannelThatHeldSamples) {
  Acquire(1000, 1e6, 1e-4);
  DownloadWaveform(1, true, false, false);
  ASSERT_EQ(NumPoints[1], 1000);
  Setup({":SIMulator:ANSWer :WAVeform:PREamble? +0,+0,+1000,+1,+2.0E-06"});
  DownloadWaveform(1, true, false, false);
  EXPECT_EQ(Status(), "No data on Channel 1");
  EXPECT_EQ(NumPoints[1], 0);
  const Lines sent = Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ":WAVeform:PREamble?"), 2);
}

// A 2000 X answers a lone "+0" to the first preamble query after each
// acquisition (a digitize, a single acquisition or a run): asked once more,
// it answers the whole preamble and the record is read as usual. Only an
// instrument that answers short twice has no data.
class PreambleGlitchTest : public DownloadTest {
 protected:
  std::vector<std::string> SimFlags() const override { return {"--preamble-glitch"}; }
};

TEST_F(PreambleGlitchTest, TheFirstPreambleAfterAnAcquisitionIsAskedForAgain) {
  Acquire(1000, 1e6, 1e-4);
  DownloadWaveform(1, true, true, true);
  EXPECT_EQ(Sent(), (Lines{":ACQuire:TYPE NORM", ":WAVeform:SOURce CHANnel1", ":WAVeform:POINts:MODE RAW", ":STOP",
                           ":TIMEBASE:MODE MAIN", ":TRIGger:SWEep AUTO", ":DIGitize", ":ACQuire:SRATe?",
                           ":ACQuire:POINts?", ":WAVeform:POINts? MAX", ":WAVEFORM:POINTS 1000",
                           ":WAVeform:FORMat BYTE", ":WAVeform:PREamble?", ":WAVeform:PREamble?",
                           ":WAVeform:DATA?"}));
  EXPECT_EQ(Status(), "");
  ASSERT_EQ(NumPoints[1], 1000);
  // The instrument's scaling: 1000 points at 1 MSa/s centred on the trigger,
  // 32 codes a division of 0.5 V about code 128.
  EXPECT_DOUBLE_EQ(XIncrement[1], 1e-6);
  EXPECT_DOUBLE_EQ(XOrigin[1], -5e-4);
  EXPECT_EQ(YReference[1], 128);
  EXPECT_DOUBLE_EQ(YIncrement, .5 / 32);

  // The same acquisition's next channel: one query.
  DownloadWaveform(2, true, false, false);
  Lines sent = Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ":WAVeform:PREamble?"), 1);
  EXPECT_EQ(NumPoints[2], 1000);

  // After a run or a single acquisition the first query is short again.
  for (const char* acquisition : {":RUN", ":SINGle"}) {
    Setup({acquisition, ":STOP"});
    DownloadWaveform(3, true, false, false);
    sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ":WAVeform:PREamble?"), 2) << acquisition;
    EXPECT_EQ(Status(), "") << acquisition;
    EXPECT_EQ(NumPoints[3], 1000) << acquisition;
  }

  // Short every time: no data after the second query, no block read.
  Setup({":SIMulator:ANSWer :WAVeform:PREamble? +0"});
  DownloadWaveform(4, true, false, false);
  sent = Sent();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), ":WAVeform:PREamble?"), 2);
  EXPECT_EQ(sent.back(), ":WAVeform:PREamble?");
  EXPECT_EQ(Status(), "No data on Channel 4");
  EXPECT_EQ(NumPoints[4], 0);
}

}  // namespace

namespace {

// An empty block ("#800000000") under a preamble of 1000 points: no data,
// and the channel's earlier samples are not kept under the new scaling.
class EmptyBlockTest : public DownloadTest {
 protected:
  std::vector<std::string> SimFlags() const override { return {"--empty-block"}; }
};

TEST_F(EmptyBlockTest, AnEmptyBlockIsNoData) {
  Acquire(1000, 1e6, 1e-4);
  DownloadWaveform(1, true, false, false);
  EXPECT_EQ(Status(), "No data on Channel 1");
  EXPECT_EQ(NumPoints[1], 0);
  EXPECT_EQ(Channels[1].LastIndex, -1);
}

}  // namespace
