/*
 * Checks which transform engine a record gets, how long the transform is and how the record is
 * padded. The first test calls the engine choice alone at its cost limits; the others store a
 * record and run the whole length rule on it. Settings and results are shared globals, so each
 * test sets the former before the call and reads the latter after it. The rule also returns two
 * display texts and writes zeros into the sample store behind the record.
 */
#include "acquisition/transform_length.h"

#include <gtest/gtest.h>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_settings.h"
#include "main_window/frmKeysight.h"
#include "support/reset.h"

using namespace acquisition;

namespace {

const std::string kNotice = "Numsamples too high for DFT, FFT Selected";

class TransformLengthTest : public StateTest {
 protected:
  void SetUp() override {
    // The base set-up runs first so that the settings below have the last word.
    StateTest::SetUp();
    AverageCount = 1;
    FourierAuto = 1;
    FourierAlgo = 2;
    SampleRateK = 1000;  // 1 MSa/s
  }
  // A record of `points` samples on channel ch, every sample 1.
  void Record(int16_t ch, int32_t points) {
    // The store is sized by its last index, hence points - 1, and is only ever grown here. Samples
    // of 1 can be told from the zeros of the padding.
    if (StoreBound() < points - 1) ResizeSampleStore(points - 1);
    for (int32_t i = 0; i < points; ++i) Volts[static_cast<size_t>(ch)][static_cast<size_t>(i)] = 1.0;
    NumPoints[static_cast<size_t>(ch)] = points;
  }
  LengthRuleTexts texts;
};

}  // namespace

TEST_F(TransformLengthTest, EngineChoiceAtTheCostLimits) {
  struct Case {
    int32_t avg;
    int16_t autoChoice;
    int16_t fixed;
    double lastIndex;
    int16_t engine;
    bool notice;
  };
  // The cost is the average count times the last index squared: 4 x 7906 x 7906 = 250,019,344. The
  // automatic choice leaves engine 3, the DFT, at about 250 million, and a fixed DFT gives way to
  // engine 2 at about 1000 million. Only the second switch shows the notice.
  const Case cases[] = {
      {1, 1, 2, 15811, 3, false},  // cost 249,987,721
      {1, 1, 2, 15812, 2, false},  // cost 250,019,344
      {4, 1, 2, 7905, 3, false},
      {4, 1, 2, 7906, 2, false},
      {16, 1, 2, 3952, 3, false},
      {16, 1, 2, 3953, 2, false},
      {1, 0, 3, 31622, 3, false},  // cost 999,950,884
      {1, 0, 3, 31623, 2, true},   // cost 1,000,014,129
      {4, 0, 3, 15811, 3, false},
      {4, 0, 3, 15812, 2, true},
      {1, 0, 1, 600000, 1, false},  // the FFT object only when fixed
      {1, 1, 1, 100, 3, false},     // never chosen automatically
  };
  for (const Case& c : cases) {
    // Caption, sleeps and yields carry over from call to call, so each case clears them first.
    frmKeysight::lblScreen.SetCaption("");
    ui.sleeps.clear();
    ui.yields = 0;
    AverageCount = c.avg;
    FourierAuto = c.autoChoice;
    FourierAlgo = c.fixed;
    EXPECT_EQ(ChooseFourierAlgo(c.lastIndex), c.engine) << c.avg << " " << c.lastIndex;
    EXPECT_EQ(frmKeysight::lblScreen.Caption(), c.notice ? kNotice : "") << c.lastIndex;
    EXPECT_EQ(ui.sleeps, c.notice ? std::vector<int>{500} : std::vector<int>{}) << c.lastIndex;
    EXPECT_EQ(ui.yields, c.notice ? 1 : 0) << c.lastIndex;
  }
}

TEST_F(TransformLengthTest, RuleResultsForTypicalRecords) {
  struct Case {
    int16_t autoChoice;
    int16_t fixed;
    int32_t points;
    int16_t engine;
    int32_t length;
    bool padded;
    double resolutionDivisor;  // SR x 1000 / this
    const char* pointsText;
  };
  // A DFT takes the last index as its length; an FFT takes the next power of two that holds all
  // points, at most 524288. A longer record is cut to that and not padded. The text shows half the
  // last index, or half the cut length, with halves rounded up: 999 / 2 = 499.5 gives 500, and 1 /
  // 2 gives 1.
  const Case cases[] = {
      {1, 2, 15812, 3, 15811, false, 15811, "DFT:7906 pts"},
      {1, 2, 15813, 2, 16384, true, 15812, "FFT:7906 pts"},
      {1, 2, 1000, 3, 999, false, 999, "DFT:500 pts"},
      {0, 2, 1000, 2, 1024, true, 999, "FFT:500 pts"},
      {0, 1, 1000, 1, 1024, true, 999, "FFT:500 pts"},
      {0, 2, 1024, 2, 1024, true, 1023, "FFT:512 pts"},
      {0, 2, 2, 2, 2, true, 1, "FFT:1 pts"},
      {0, 2, 524288, 2, 524288, true, 524287, "FFT:262144 pts"},
      {0, 2, 600000, 2, 524288, false, 524288, "FFT:262144 pts"},
  };
  for (const Case& c : cases) {
    // Starts each case on a fresh store, so zeros and lengths left by the case before cannot pass
    // for this one's padding.
    ResetSampleStore();
    FourierAuto = c.autoChoice;
    FourierAlgo = c.fixed;
    Record(1, c.points);
    ASSERT_TRUE(RunLengthRule(1, texts)) << c.points;
    EXPECT_EQ(FourierAlgoUsed, c.engine) << c.points;
    EXPECT_EQ(FftLength, c.length) << c.points;
    EXPECT_EQ(FftZeroPadded, c.padded) << c.points;
    EXPECT_DOUBLE_EQ(FftResolution, SampleRateK * 1000 / c.resolutionDivisor) << c.points;
    EXPECT_EQ(texts.points, c.pointsText) << c.points;
    if (c.padded) {
      // The zeros run up to and including index FftLength, so even 1024 points padded to 1024 need
      // a store of 1025 entries.
      ASSERT_GE(Volts[1].size(), static_cast<size_t>(c.length) + 1) << c.points;
      EXPECT_EQ(Volts[1][static_cast<size_t>(c.points) - 1], 1.0) << "the last sample stays";
      for (int32_t i = c.points; i <= c.length; ++i) ASSERT_EQ(Volts[1][static_cast<size_t>(i)], 0.0) << i;
    }
  }
}

TEST_F(TransformLengthTest, PaddingGrowsEveryChannelAndCutsNone) {
  FourierAuto = 0;
  Record(1, 1000);
  Record(2, 1000);
  Volts[2][999] = 42;
  Volts[3].assign(5000, 3.0);  // a channel already longer than the padding
  ASSERT_TRUE(RunLengthRule(1, texts));
  EXPECT_EQ(Volts[2].size(), 1025u);
  EXPECT_EQ(Volts[2][999], 42);
  EXPECT_EQ(Volts[3].size(), 5000u);
  EXPECT_EQ(Volts[3][4999], 3.0);
  // A second run with the same record only rewrites the zeros.
  ASSERT_TRUE(RunLengthRule(1, texts));
  // Had the first run counted its padding as samples, 1025 points would now give 2048.
  EXPECT_EQ(FftLength, 1024);
  EXPECT_EQ(Volts[1][999], 1.0);
  EXPECT_EQ(Volts[1][1000], 0.0);
}

TEST_F(TransformLengthTest, ResolutionText) {
  SampleRateK = 999;
  Record(1, 1000);  // DFT: 999 kSa/s over 999 intervals is 1 kHz
  ASSERT_TRUE(RunLengthRule(1, texts));
  EXPECT_EQ(texts.resolution, "RES 1kHz");
  SampleRateK = 2e6;
  FourierAuto = 0;
  Record(1, 600000);  // 2 GSa/s over 524288 points
  ASSERT_TRUE(RunLengthRule(1, texts));
  // 2,000,000,000 / 524288 is about 3815 Hz, which the text rounds to whole kilohertz.
  EXPECT_EQ(texts.resolution, "RES 4kHz");
}

TEST_F(TransformLengthTest, RecordsWithoutAnIntervalFailExplicitly) {
  for (int32_t points : {0, 1}) {
    for (int16_t fixed : {2, 3}) {
      FourierAuto = 0;
      FourierAlgo = fixed;
      Record(1, points);
      NumPoints[1] = points;
      // Stale values are planted so that the checks below prove the failing call resets them.
      FftLength = 77;
      FftZeroPadded = true;
      EXPECT_FALSE(RunLengthRule(1, texts)) << points << " " << fixed;
      EXPECT_EQ(FftLength, 0) << "the spectrum pass then finds no data";
      EXPECT_FALSE(FftZeroPadded);
    }
  }
  // Channel 2 gets a usable record, yet channel numbers outside 1 to 4 are still refused.
  Record(2, 100);
  EXPECT_FALSE(RunLengthRule(0, texts));
  EXPECT_FALSE(RunLengthRule(5, texts));
}

TEST_F(TransformLengthTest, DuringTheNoticeTheLengthIsTheLastIndex) {
  FourierAuto = 0;
  FourierAlgo = 3;
  Record(1, 31624);  // last index 31623: a fixed DFT is too costly
  FftZeroPadded = true;
  // If the hook never ran, these starting values would remain and fail both checks below.
  int32_t lengthDuringYield = -1;
  bool paddedDuringYield = true;
  ui.onYield = [&] {
    lengthDuringYield = FftLength;
    paddedDuringYield = FftZeroPadded;
  };
  ASSERT_TRUE(RunLengthRule(1, texts));
  // The hook runs in the middle of the rule, while the notice is up. Only afterwards does the
  // length become 32768, the next power of two above 31624 points.
  EXPECT_EQ(lengthDuringYield, 31623);
  EXPECT_FALSE(paddedDuringYield);
  EXPECT_EQ(frmKeysight::lblScreen.Caption(), kNotice);
  EXPECT_EQ(FourierAlgoUsed, 2);
  EXPECT_EQ(FftLength, 32768);
  EXPECT_EQ(texts.points, "FFT:15812 pts");
}
