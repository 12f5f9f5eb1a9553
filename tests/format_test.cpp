/*
 * Checks the text made from readings and the colours given to channels and keywords. A numeric
 * test passes one value through a formatter and compares the whole string, so unit choice,
 * rounding, sign and decimal separator are checked together. Separators come from Qt's default
 * locale, which the fixture sets to C and puts back afterwards. FormatLevel also depends on
 * FftScale and ColorOf on MathColor, both shared state that a test must set before the call.
 */
#include <QLocale>
#include <string>

#include "acquisition/spectrum_settings.h"
#include "display/format.h"
#include "support/reset.h"

namespace {

using display::FormatFrequency;
using display::FormatLevel;
using display::FormatSampleRate;
using display::FormatTime;
using display::FormatVoltage;

// The micro sign U+00B5 as its two UTF-8 bytes, independent of the encoding of the source.
const std::string kMicro = "\xC2\xB5";

class FormatTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    saved_ = QLocale();
    QLocale::setDefault(QLocale::c());
  }
  // Runs after a failed or skipped test too, so the German locale set further down does not reach
  // other tests.
  void TearDown() override {
    QLocale::setDefault(saved_);
    StateTest::TearDown();
  }
  QLocale saved_;
};

// The unit comes from the unrounded size, so 999.9996 stays in Hz and prints as 1000.000Hz, while
// exactly 1000 is already 1kHz. Halves go to the even digit: 12.5 gives 12 and 13.5 gives 14.
TEST_F(FormatTest, FrequencyPicksTheUnitBeforeRoundingAndDropsTheSign) {
  struct Case {
    double f;
    bool three;
    const char* text;
  } cases[] = {
      {-2500, true, "2.500kHz"},   {1e9, false, "1GHz"},         {999.9996, true, "1000.000Hz"},
      {0, false, "0Hz"},           {2.5e6, true, "2.500MHz"},    {999999.6, false, "1000kHz"},
      {12.5, false, "12Hz"},       {13.5, false, "14Hz"},        {3.21e10, true, "32.100GHz"},
      {1000, false, "1kHz"},       {-0.4, true, "0.400Hz"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFrequency(c.f, c.three), c.text) << c.f;
}

// Seconds need more than 1, so 1 prints as 1000.00ms; milliseconds and microseconds begin at
// exactly 0.001 and 1e-6. A negative value that rounds to zero loses its minus.
TEST_F(FormatTest, TimeKeepsTheSignWithStrictAndInclusiveThresholds) {
  struct Case {
    double t;
    std::string text;
  } cases[] = {
      {1, "1000.00ms"},          {1.0001, "1.00s"},       {-0.0025, "-2.50ms"},
      {0.001, "1.00ms"},         {0, "0.00ns"},           {1e-6, "1.00" + kMicro + "s"},
      {0.00099, "990.00" + kMicro + "s"}, {9.99e-7, "999.00ns"}, {-3.5, "-3.50s"},
      {-1e-12, "0.00ns"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTime(c.t), c.text) << c.t;
}

TEST_F(FormatTest, VoltageLevelAndSampleRate) {
  EXPECT_EQ(FormatVoltage(1), "1000.00mV");
  EXPECT_EQ(FormatVoltage(-1.5), "-1.50V");
  EXPECT_EQ(FormatVoltage(0.0004), "0.40mV");
  EXPECT_EQ(FormatVoltage(-1), "-1000.00mV");

  // Scale 0 adds dBV, 1 adds dBm, 2 formats as a voltage, and 7 stands for an unknown scale with
  // no unit. The double nearest to -1.005 lies slightly closer to zero, which gives -1.00.
  struct Case {
    int16_t scale;
    double level;
    const char* text;
  } levels[] = {
      {0, -43.216, "-43.22dBV"}, {1, 3.14159, "3.14dBm"}, {2, 0.5, "500.00mV"},
      {2, 2.25, "2.25V"},        {7, -1.005, "-1.00"},
  };
  for (const auto& c : levels) {
    acquisition::FftScale = c.scale;
    EXPECT_EQ(FormatLevel(c.level), c.text) << c.scale << " " << c.level;
  }

  // The argument is in thousands of samples per second, so 2e6 means 2 GSa/s. Below 1000 the text
  // goes straight to Sa/s: 250 becomes 250000.00.
  EXPECT_EQ(FormatSampleRate(2e6), "2.00GSa/s");
  EXPECT_EQ(FormatSampleRate(1000), "1.00MSa/s");
  EXPECT_EQ(FormatSampleRate(250), "250000.00Sa/s");
  EXPECT_EQ(FormatSampleRate(999.999), "999999.00Sa/s");
}

TEST_F(FormatTest, FailingValuesGiveEmptyText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FormatFrequency(nan, true), "");
  EXPECT_EQ(FormatTime(inf), "");
  EXPECT_EQ(FormatVoltage(-inf), "");
}

TEST_F(FormatTest, ReadOutsUseTheUsersDecimalSeparator) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  if (QLocale().decimalPoint() != ",") GTEST_SKIP() << "no decimal-comma locale";
  EXPECT_EQ(FormatVoltage(2.5), "2,50V");
  EXPECT_EQ(FormatFrequency(-2500, true), "2,500kHz");
  EXPECT_EQ(FormatTime(-0.0025), "-2,50ms");
  EXPECT_EQ(FormatSampleRate(2e6), "2,00GSa/s");
  EXPECT_EQ(display::FixedText(12345.678, 2), "12345,68");  // no thousands separator
}

// Red sits in the lowest byte, so channels 1 to 4 are yellow, green, cyan and red; other numbers
// give black.
TEST_F(FormatTest, ChannelColours) {
  EXPECT_EQ(display::ChannelColor(1), 0x00FFFFu);
  EXPECT_EQ(display::ChannelColor(2), 0x00FF00u);
  EXPECT_EQ(display::ChannelColor(3), 0xFFFF00u);
  EXPECT_EQ(display::ChannelColor(4), 0x0000FFu);
  for (int16_t n : {0, -1, 5, 32767}) EXPECT_EQ(display::ChannelColor(n), 0u) << n;
}

TEST_F(FormatTest, ColourKeywordsMatchLikeScpi) {
  display::MathColor = 0xFFC0FF;
  struct Case {
    const char* keyword;
    uint32_t colour;
  } cases[] = {
      {"CH1", 0x00FFFF}, {"CH2", 0x00FF00}, {"CH3", 0xFFFF00}, {"CH4", 0x0000FF},
      {"DIG", 0xFFFF80}, {"MATH", 0xFFC0FF}, {"REF", 0x0040C0}, {"MARK", 0x0080FF},
      {"WHIT", 0xFFFFFF}, {"WHITe", 0xFFFFFF}, {"WHITE", 0xFFFFFF}, {"whit", 0xFFFFFF},
      {"RED", 0x0000FF}, {"ch1", 0x00FFFF}, {"MARKer", 0x0080FF}, {"marker", 0x0080FF},
      // Neither the short nor the whole keyword: black.
      {"", 0}, {"WHI", 0}, {"WHITEX", 0}, {"CH5", 0}, {"BLUE", 0}, {"CH1 ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(display::ColorOf(c.keyword), c.colour) << c.keyword;

  // Changed after the first lookups to show that MATH reads the variable at each call.
  display::MathColor = 0x123456;
  EXPECT_EQ(display::ColorOf("MATH"), 0x123456u);
}

}  // namespace
