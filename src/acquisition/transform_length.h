#pragma once
// Transform length and engine choice for a spectrum pass.
#include <cstdint>
#include <string>

namespace acquisition {

extern int32_t FftLength;        // transform length N
extern int32_t FftPaddedLength;  // 2^k of the last run of the length rule
extern bool FftZeroPadded;       // the analysed record got a zero tail
extern double FftResolution;     // Hz
extern int16_t FourierAlgoUsed;  // 1 FFT object, 2 module FFT, 3 DFT

// Engine for a record whose last sample index is lastIndex.
int16_t ChooseFourierAlgo(double lastIndex);

// The two Acquisition-panel texts the length rule produces.
struct LengthRuleTexts {
  std::string points;      // "FFT:500 pts"
  std::string resolution;  // "RES " + frequency
};
// The length rule for channel ch, run by the spectrum read-out. Returns false
// when it cannot be computed (a record of one sample or none); the caller
// then reports "Analyse error".
bool RunLengthRule(int16_t ch, LengthRuleTexts& texts);

void ResetTransformLength();

}  // namespace acquisition
