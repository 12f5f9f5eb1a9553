#pragma once
// Comparing a number read back from the 15 significant digits it was written
// with.
#include <cmath>

// Within half a unit of the 15th significant digit of v, and the half step
// of the double nearest that text.
inline bool Within15Digits(double back, double v) {
  if (back == v) return true;
  if (!std::isfinite(v) || v == 0) return false;
  const double half = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 14);
  return std::fabs(back - v) <= half + std::fabs(std::nextafter(v, 0.0) - v);
}
