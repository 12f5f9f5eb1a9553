#pragma once
// One averaging pass of the amplitude spectrum of one channel, and the
// spectrum it leaves for the view.
#include <cstdint>
#include <vector>

namespace acquisition {

// offset: the sample index added to the input index of the module FFT and
// the DFT (1 from the averaged acquisition, the first shown sample from the
// split display).
void ComputeSpectrum(int16_t channel, int32_t offset);

extern std::vector<double> SpectrumLevels;  // level of bin j (1..K), indices 0..N
extern std::vector<double> FreqAxis;        // Hz of bin j, indices 0..N
extern double SpectrumTop, SpectrumBottom;  // levels at the top and bottom grid lines
extern double FreqStart, FreqStop;          // Hz at the grid edges; FreqStop 0: no spectrum yet

}  // namespace acquisition
