#include "platform/numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {
// Drops trailing zeros of a mantissa: "4.00000" -> "4", "1.2500" -> "1.25".
std::string TrimMantissa(std::string m) {
  if (m.find('.') == std::string::npos) return m;
  while (!m.empty() && m.back() == '0') m.pop_back();
  if (!m.empty() && m.back() == '.') m.pop_back();
  return m;
}

// std::to_chars / from_chars never look at the C locale, unlike printf and
// strtod, so a decimal-comma desktop cannot leak into commands.
std::string FormatDigits(double v, int digits) {
  if (!std::isfinite(v)) return "0";
  if (v == 0.0) return "0";
  char buf[400];
  // Decide by the value as printed with these digits, so a value that prints
  // as 1E+15 takes the exponent form like its printed value.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
  std::string sci(buf, r.ptr);
  double printed = std::numeric_limits<double>::max();  // when rounding went past it
  std::from_chars(sci.data(), sci.data() + sci.size(), printed);
  printed = std::fabs(printed);
  if (printed < 1e-4 || printed >= 1e15) {
    size_t e = sci.find('e');
    std::string mant = TrimMantissa(sci.substr(0, e));
    std::string ex = sci.substr(e + 1);  // sign and at least two digits
    return mant + "E" + ex;
  }
  r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed,
                    std::max(0, digits - 1 - static_cast<int>(std::floor(std::log10(printed)))));
  std::string s = TrimMantissa(std::string(buf, r.ptr));
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

std::string FormatNumber(double v) { return FormatDigits(v, 15); }

std::string FormatNumberExact(double v) {
  if (!std::isfinite(v) || v == 0.0) return "0";
  // The shortest digits that read back as v; 15 or fewer are exactly what
  // FormatNumber writes.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string sci(buf, r.ptr);
  const size_t e = sci.find('e');
  size_t digits = 0;
  for (size_t i = 0; i < e; ++i) digits += sci[i] >= '0' && sci[i] <= '9';
  if (digits <= 15) return FormatNumber(v);
  // 16 or 17 digits, laid out as FormatNumber lays them out.
  const double a = std::fabs(v);
  if (a < 1e-4 || a >= 1e15) return sci.substr(0, e) + "E" + sci.substr(e + 1);
  r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

std::string FormatInt(int64_t v) { return std::to_string(v); }

double LeadingNumber(std::string_view t) {
  size_t i = 0, n = t.size();
  while (i < n && (t[i] == ' ' || t[i] == '\t')) ++i;
  size_t start = i;
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  size_t end = i;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (t[j] == '+' || t[j] == '-')) ++j;
    size_t ed = 0;
    while (j < n && t[j] >= '0' && t[j] <= '9') ++j, ++ed;
    if (ed > 0) end = j;
  }
  const char* first = t.data() + start;
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double v = 0;
  auto res = std::from_chars(first, t.data() + end, v);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large for a double (or too small): saturate rather than read 0.
    bool tiny = false;
    for (const char* p = first; p < t.data() + end; ++p)
      if (*p == 'e' || *p == 'E') tiny = p + 1 < t.data() + end && p[1] == '-';
    if (tiny) return 0.0;
    return t[start] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
  }
  if (!std::isfinite(v)) return v > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
  return v == 0.0 ? 0.0 : v;
}

double RoundHalfEven(double v) {
  if (!std::isfinite(v)) return v;
  double r = std::nearbyint(v);  // default rounding mode: to nearest, ties to even
  return r == 0.0 ? 0.0 : r;
}

namespace {
template <typename T>
std::optional<T> ToIntT(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  double r = RoundHalfEven(v);
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(r);
}
}  // namespace

std::optional<int16_t> ToInt16(double v) { return ToIntT<int16_t>(v); }
std::optional<int32_t> ToInt32(double v) { return ToIntT<int32_t>(v); }
std::optional<int64_t> ToInt64(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  double r = RoundHalfEven(v);
  if (r < -9.2233720368547758e18 || r >= 9.2233720368547758e18) return std::nullopt;
  return static_cast<int64_t>(r);
}

int32_t ClampToInt32(double v) {
  if (std::isnan(v)) return 0;
  double r = RoundHalfEven(v);
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

}  // namespace platform
