// The number formatter and the leading-number reader read each other's text
// back, and SplitBits takes any width and any value.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "instrument/poll.h"
#include "platform/numbers.h"

namespace {

using platform::FormatNumber;
using platform::FormatNumberExact;
using platform::LeadingNumber;

void RoundTrip(double v) {
  if (!std::isfinite(v)) return;
  const std::string exact = FormatNumberExact(v);
  fuzz::Check(LeadingNumber(exact) == v, "exact form " + exact + " does not read back");
  const std::string s = FormatNumber(v);
  const double back = LeadingNumber(s);
  // 15 significant digits: within half a unit of the 15th digit (the largest
  // values saturate to the largest number).
  fuzz::Check(std::fabs(back - v) <= 5.2e-15 * std::fabs(v) || std::fabs(back) == std::numeric_limits<double>::max(),
              "15-digit form " + s + " is not the value");
  fuzz::Check(FormatNumber(back) == s || std::fabs(back) == std::numeric_limits<double>::max(),
              "15-digit form " + s + " is not stable");
  fuzz::Check(s.find_first_not_of("0123456789.-+E") == std::string::npos, "stray character in " + s);
}

void Split(int16_t n, double value) {
  const size_t size = n > 0 ? static_cast<size_t>(n) + 1 : 4;
  std::vector<int16_t> bits(size + 1, 5);  // one guard element past the end
  instrument::SplitBits(n, value, bits.data(), size);
  fuzz::Check(bits[0] == 5 && bits[size] == 5, "SplitBits wrote outside its elements");
  if (n <= 0) {
    for (int16_t b : bits) fuzz::Check(b == 5, "SplitBits wrote for no width");
    return;
  }
  if (!std::isfinite(value)) value = 0;
  const double r = platform::RoundHalfEven(value);
  double sum = 0;
  for (int k = 1; k < n; ++k) {
    const int16_t b = bits[static_cast<size_t>(k)];
    fuzz::Check(r >= 0 ? (b == 0 || b == 1) : (b == 0 || b == -1), "a lower element is not a bit");
    sum += std::ldexp(static_cast<double>(b), k - 1);
  }
  const int16_t top = bits[static_cast<size_t>(n)];
  if (top != std::numeric_limits<int16_t>::max() && top != std::numeric_limits<int16_t>::min() &&
      std::fabs(r) < 9007199254740992.0)  // sums of whole numbers stay exact
    fuzz::Check(sum + std::ldexp(static_cast<double>(top), n - 1) == r, "the elements do not add up to the value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RoundTrip(LeadingNumber(text));
  if (size >= 10) {
    double v;
    std::memcpy(&v, data, sizeof v);
    int16_t n;
    std::memcpy(&n, data + 8, sizeof n);
    RoundTrip(v);
    // The widest widths take thousands of steps: now and then, so the run
    // stays quick.
    const bool wide = data[size - 1] == 0xFF;
    Split(wide ? n : static_cast<int16_t>(n % 1100), v);
    Split(static_cast<int16_t>(n % 70), LeadingNumber(text.substr(10)));
  }
  return 0;
}
