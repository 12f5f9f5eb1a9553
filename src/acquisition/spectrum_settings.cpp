/*
 * Defines the spectrum settings and flags shared across the program, all starting at zero.
 */
#include "acquisition/spectrum_settings.h"

namespace acquisition {

int16_t FftWindow = 0;
int16_t FftScale = 0;
int32_t AverageCount = 0;
double TwoPi = 0;
int16_t FourierAuto = 0;
int16_t FourierAlgo = 0;
double BwLimitMHz = 0;
bool SpectrumReady = false;
bool DftAbort = false;

void ResetSpectrumSettings() {
  FftWindow = FftScale = 0;
  AverageCount = 0;
  // Needs setting again before windowing: at 0 every window cosine is 1, making Hamming a flat
  // 0.54 - 0.46 = 0.08.
  TwoPi = 0;
  FourierAuto = FourierAlgo = 0;
  BwLimitMHz = 0;
  SpectrumReady = DftAbort = false;
}

}  // namespace acquisition
