// stub: built by its own issue; delete when it lands.
#include "acquisition/spectrum_compute.h"

namespace acquisition {
std::vector<double> SpectrumLevels;
std::vector<double> FreqAxis;
double SpectrumTop = 0, SpectrumBottom = 0;
double FreqStart = 0, FreqStop = 0;
}  // namespace acquisition
