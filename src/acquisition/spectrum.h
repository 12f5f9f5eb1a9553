#pragma once
// The averaged spectrum acquisition of one channel.
#include <cstdint>

namespace acquisition {

// Channel 1..NumChannels: switches to the spectrum view and measures
// AverageCount passes (one pass on an opened file while disconnected).
void AcquireSpectrum(int16_t channel);
// The "Stop averaging" button: only asks the running measurement to stop.
void cmdStop_Click();

extern bool SpectrumBusy;           // a spectrum acquisition is in progress
extern int16_t LastFftChannel;      // channel of the previous measurement's last pass
// Sample rate (kSa/s) at which the span was last reset; 0 after every sweep.
extern double LastFftSampleRateK;
extern int32_t LastFftLength;       // FftLength of the previous measurement's last pass

// Back to the program-start values. For tests.
void ResetSpectrumAcquisition();

}  // namespace acquisition
