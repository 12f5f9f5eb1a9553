/*
 * Turns values into unit texts, and channel numbers or SCPI keywords into colours. The unit
 * formatters choose a scale from the magnitude and leave rounding, sign and decimal separator to
 * FixedText. Because the scale is chosen before rounding, 999.9996 Hz with three decimals reads
 * 1000.000Hz rather than 1.000kHz.
 */
#include "display/format.h"

#include <QLocale>
#include <charconv>
#include <cmath>

#include "acquisition/spectrum_settings.h"

namespace display {

uint32_t MathColor = 0;

namespace {

const char kMicro[] = "\xC2\xB5";  // U+00B5, the micro sign

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

}  // namespace

std::string FixedText(double v, int decimals) {
  if (!std::isfinite(v)) return std::string();
  // Room for the largest double in fixed notation (309 digits) with its sign, point and up to 89
  // decimals; a longer text makes to_chars fail and gives an empty string.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return std::string();
  // For example -0.001 with two decimals arrives as "-0.00" and leaves as "0.00", while "-0.01"
  // keeps its minus.
  std::string s(buf, res.ptr);
  // A value that rounds to zero is written without a sign.
  if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  // to_chars writes '.' in every locale, so the user's separator goes in last, after the sign test
  // that looks for '.'.
  const std::string point = QLocale().decimalPoint().toStdString();
  const size_t dot = s.find('.');
  if (dot != std::string::npos) s.replace(dot, 1, point);
  return s;
}

std::string FormatFrequency(double f, bool threeDecimals) {
  if (!std::isfinite(f)) return std::string();
  const double a = std::abs(f);
  const int d = threeDecimals ? 3 : 0;
  if (a >= 1e9) return FixedText(a / 1e9, d) + "GHz";
  if (a >= 1e6) return FixedText(a / 1e6, d) + "MHz";
  if (a >= 1e3) return FixedText(a / 1e3, d) + "kHz";
  return FixedText(a, d) + "Hz";
}

std::string FormatTime(double t) {
  if (!std::isfinite(t)) return std::string();
  const double a = std::abs(t);
  if (a > 1) return FixedText(t, 2) + "s";
  if (a >= 0.001) return FixedText(t * 1000, 2) + "ms";
  if (a >= 1e-6) return FixedText(t * 1e6, 2) + kMicro + "s";
  return FixedText(t * 1e9, 2) + "ns";
}

std::string FormatVoltage(double v) {
  if (!std::isfinite(v)) return std::string();
  // Exactly 1 V stays in millivolts and reads 1000.00mV.
  if (std::abs(v) > 1) return FixedText(v, 2) + "V";
  return FixedText(v * 1000, 2) + "mV";
}

std::string FormatLevel(double level) {
  switch (acquisition::FftScale) {
    case 0: return FixedText(level, 2) + "dBV";
    case 1: return FixedText(level, 2) + "dBm";
    case 2: return FormatVoltage(level);
    default: return FixedText(level, 2);
  }
}

// There is no kSa/s step: 250 reads 250000.00Sa/s.
std::string FormatSampleRate(double r) {
  if (r >= 1e6) return FixedText(r / 1e6, 2) + "GSa/s";
  if (r >= 1000) return FixedText(r / 1000, 2) + "MSa/s";
  return FixedText(r * 1000, 2) + "Sa/s";
}

uint32_t ChannelColor(int16_t n) {
  switch (n) {
    case 1: return 0x00FFFF;
    case 2: return 0x00FF00;
    case 3: return 0xFFFF00;
    case 4: return 0x0000FF;
    default: return 0;
  }
}

bool ScpiKeywordIs(std::string_view text, std::string_view keyword) {
  // Only lower-case letters are dropped, so digits stay: "MARKer" gives "MARK" and "CH1" stays
  // whole. Lengths in between, such as "MARKe", do not match.
  std::string shortForm;
  for (char c : keyword)
    if (!(c >= 'a' && c <= 'z')) shortForm.push_back(c);
  return SameIgnoringCase(text, shortForm) || SameIgnoringCase(text, keyword);
}

uint32_t ColorOf(const std::string& keyword) {
  struct Entry {
    const char* keyword;
    uint32_t color;
  };
  // Built anew on each call, so MATH follows the current MathColor.
  const Entry table[] = {
      {"CH1", ChannelColor(1)}, {"CH2", ChannelColor(2)}, {"CH3", ChannelColor(3)},
      {"CH4", ChannelColor(4)}, {"DIG", 0xFFFF80},        {"MATH", MathColor},
      {"REF", 0x0040C0},        {"MARKer", 0x0080FF},     {"WHITe", 0xFFFFFF},
      {"RED", 0x0000FF},
  };
  for (const Entry& e : table)
    if (ScpiKeywordIs(keyword, e.keyword)) return e.color;
  return 0;
}

void ResetFormat() { MathColor = 0; }

}  // namespace display
