/*
 * Checks how numbers turn into command text and back, and how they are rounded and narrowed to
 * integers, mostly from tables of values. The exact form and the reader are tested as a pair,
 * since the text of one must give the same double in the other. One test changes the process-wide
 * numeric locale and puts it back.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using platform::FormatNumber;
using platform::LeadingNumber;
using platform::RoundHalfEven;

// Plain digits reach down to .0001 and up to 15 integer digits; 9e-5 and 1e15 switch to an
// exponent. Negative zero loses its sign.
TEST(FormatNumber, CommandForms) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0.5, ".5"},       {-0.25, "-.25"},   {4e-8, "4E-08"},   {2e-10, "2E-10"},
      {0.0005, ".0005"}, {0.0001, ".0001"}, {9e-5, "9E-05"},   {1e15, "1E+15"},
      {1.5e15, "1.5E+15"}, {123456789012345.0, "123456789012345"},
      {10, "10"},        {-3, "-3"},        {0, "0"},          {-0.0, "0"},
      {1000.25, "1000.25"}, {2.5e9, "2500000000"}, {0.1, ".1"}, {1.0 / 3, ".333333333333333"},
      {-4e-8, "-4E-08"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.v), c.text) << c.v;
}

TEST(FormatNumber, IgnoresUserLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because the next setlocale call may overwrite the string behind the pointer.
  std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
  EXPECT_EQ(FormatNumber(0.5), ".5");
  EXPECT_EQ(LeadingNumber("1.5"), 1.5);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FormatNumber, ExactFormReadsBackAsTheSameValue) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0.5, ".5"},  // what 15 digits already hold stays as FormatNumber writes it
      {1e-6, "1E-06"},
      {0.1 + 0.2, ".30000000000000004"},
      {1.0 / 3, ".3333333333333333"},
      {1.7976931348623157e308, "1.7976931348623157E+308"},
      {-1.7976931348623157e308, "-1.7976931348623157E+308"},
      {2.2250738585072014e-308, "2.2250738585072014E-308"},
      {4.9406564584124654e-324, "4.94065645841247E-324"},  // 15 digits are enough here
      {123456789012345678.0, "1.2345678901234568E+17"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FormatNumberExact(c.v), c.text) << c.text;
    // Exact equality, no tolerance: 15 digits would turn 0.1 + 0.2 into .3, a different double.
    EXPECT_EQ(LeadingNumber(c.text), c.v) << c.text;
  }
}

// Text without a leading number gives 0, an unfinished exponent is dropped (1e is 1), and overflow
// stops at the largest finite double.
TEST(LeadingNumber, Table) {
  struct Case {
    const char* text;
    double v;
  } cases[] = {
      {"", 0},          {"abc", 0},       {"+0,\"No error\"", 0}, {"-113,\"Undefined header\"", -113},
      {"9.9E+37", 9.9e37}, {"  12.5V", 12.5}, {"1e", 1},         {"1E-3x", 1e-3},
      {".5", 0.5},      {"-.25", -0.25},  {"2.0", 2},            {"+5", 5}, {".", 0}, {"1E+999", 1.7976931348623157e308}, {"-1E+999", -1.7976931348623157e308}, {"1E-999", 0}, {".", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.v) << c.text;
}

TEST(RoundHalfEven, HalvesGoToEven) {
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(-2.5), -2);
  EXPECT_EQ(RoundHalfEven(0.1), 0);
  EXPECT_EQ(RoundHalfEven(2.6), 3);
  // EXPECT_EQ takes -0.0 for 0, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(RoundHalfEven(-0.4)));
}

// Rounding precedes the range check, so 32767.4 fits as 32767.
TEST(RoundHalfEven, CheckedConversions) {
  EXPECT_EQ(platform::ToInt16(32767.4).value(), 32767);
  EXPECT_FALSE(platform::ToInt16(32768).has_value());
  EXPECT_FALSE(platform::ToInt16(NAN).has_value());
  EXPECT_EQ(platform::ToInt32(-2147483648.0).value(), INT32_MIN);
  EXPECT_FALSE(platform::ToInt32(3e9).has_value());
  EXPECT_EQ(platform::ClampToInt32(1e30), INT32_MAX);
  EXPECT_EQ(platform::ClampToInt32(-1e30), INT32_MIN);
}
