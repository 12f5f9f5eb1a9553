// stub: built by its own issue; delete when it lands.
#include "acquisition/spectrum_compute.h"

namespace acquisition {

std::vector<double> SpectrumLevels;
std::vector<double> FreqAxis;
int16_t AvgPass = 0;
double SpectrumTop = 0;
double SpectrumBottom = 0;
double FreqStart = 0;
double FreqStop = 0;

void ResetSpectrumState() {
  SpectrumLevels.clear();
  FreqAxis.clear();
  AvgPass = 0;
  SpectrumTop = SpectrumBottom = FreqStart = FreqStop = 0;
}

}  // namespace acquisition
