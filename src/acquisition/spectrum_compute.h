#pragma once
// One averaging pass of the amplitude spectrum of one channel.
#include <cstdint>

namespace acquisition {

// offset: the sample index added to the input index of the module FFT and
// the DFT (1 from the averaged acquisition, the first shown sample from the
// split display).
void ComputeSpectrum(int16_t channel, int32_t offset);

extern double FreqStop;        // Hz at the right grid edge; 0: no spectrum yet

}  // namespace acquisition
