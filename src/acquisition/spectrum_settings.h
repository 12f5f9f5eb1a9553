#pragma once
// Spectrum settings and flags shared by the spectrum pipeline, the tool bar,
// start-up and the settings dialog.
#include <cstdint>

namespace acquisition {

extern int16_t FftWindow;     // 0 None, 1 Hamming, 2 Blackman, 3 Blackman-Harris,
                              // 4 Blackman-Nuttall, 5 Flat-top, 6 Hanning
extern int16_t FftScale;      // 0 dBV, 1 dBm (50 ohm), 2 V RMS
extern int32_t AverageCount;  // 1, 2, 4, 8 or 16
extern double TwoPi;          // 2 x 3.14159265358979, set at start-up
extern int16_t FourierAuto;   // 1: engine chosen automatically
extern int16_t FourierAlgo;   // 1 FFT object, 2 module FFT, 3 DFT
extern double BwLimitMHz;     // bandwidth limit last applied, MHz
extern bool SpectrumReady;    // a completed pass is on the screen
extern bool DftAbort;         // the one stop request ("Stop averaging")

void ResetSpectrumSettings();

}  // namespace acquisition
