#pragma once
// The averaged spectrum acquisition of one channel.
#include <cstdint>

namespace acquisition {

void AcquireSpectrum(int16_t channel);
// "Stop averaging": only asks the running measurement to stop (DftAbort).
void cmdStop_Click();

// Sample rate (kSa/s) at which the span was last reset; 0 after every sweep.
extern double LastFftSampleRateK;

}  // namespace acquisition
