// stub: built by its own issue; delete when it lands.
#include <cmath>
#include <cstdio>

#include "display/format.h"

namespace display {
std::string FormatFrequency(double hz, bool threeDecimals) {
  const double a = std::fabs(hz);
  const char* unit = "Hz";
  double v = a;
  if (a >= 1e9) { v = a / 1e9; unit = "GHz"; }
  else if (a >= 1e6) { v = a / 1e6; unit = "MHz"; }
  else if (a >= 1e3) { v = a / 1e3; unit = "kHz"; }
  char buf[64];
  std::snprintf(buf, sizeof buf, threeDecimals ? "%.3f%s" : "%.0f%s", v, unit);
  return buf;
}
}  // namespace display
