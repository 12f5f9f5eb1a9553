#pragma once
// The one number formatter for everything sent to the instrument or stored
// in the settings, the one reader of a text's leading number, and rounding
// halves to even. None of them depends on the user's locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Shortest form with up to 15 significant digits, period decimal, no 0 before
// the point below 1 (".5", "-.25"), exponent form below 1E-04 and from 1E+15
// up ("4E-08"), never "-0".
std::string FormatNumber(double v);
// The same form with as many more digits (up to 17) as it takes to read back
// as the very same value: for the data file's values whose 15 digits would
// not read back as a number (1.7976931348623157E+308 rounds to
// 1.79769313486232E+308, past the largest double).
std::string FormatNumberExact(double v);
// An integer written plainly ("5", "-12").
std::string FormatInt(int64_t v);

// The leading number of a text: optional blanks, sign, digits, a period as
// decimal point, an exponent. 0 when there is none.
double LeadingNumber(std::string_view text);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double v);

// Rounded half to even and range-checked; nullopt when the value does not fit
// (or is not a number), so callers can skip the step instead of overflowing.
std::optional<int16_t> ToInt16(double v);
std::optional<int32_t> ToInt32(double v);
std::optional<int64_t> ToInt64(double v);
// Rounded half to even and clamped into the 32-bit range (NaN gives 0).
int32_t ClampToInt32(double v);

}  // namespace platform
