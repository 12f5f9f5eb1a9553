#pragma once
// One averaging pass of the amplitude spectrum of one channel, and the
// spectrum it leaves for the spectrum view, the markers and the cursors.
#include <cstdint>
#include <vector>

namespace acquisition {

// offset: the sample index added to the input index of the module FFT and
// the DFT (1 from the averaged acquisition, the first shown sample from the
// split display).
void ComputeSpectrum(int16_t channel, int32_t offset);

// Level of bin j (1..K) averaged over the passes so far, in the unit of
// FftScale; indices 0..FftLength, rebuilt on every pass.
extern std::vector<double> SpectrumLevels;
// Frequency of bin j in Hz; indices 0..FftLength.
extern std::vector<double> FreqAxis;
extern int16_t AvgPass;        // current pass 1..AverageCount
extern double SpectrumTop;     // level at the top grid line
extern double SpectrumBottom;  // level at the bottom grid line
extern double FreqStart;       // Hz at the left grid edge
extern double FreqStop;        // Hz at the right grid edge; 0: no spectrum yet

// Back to the program-start values (no spectrum). For tests.
void ResetSpectrumState();

}  // namespace acquisition
