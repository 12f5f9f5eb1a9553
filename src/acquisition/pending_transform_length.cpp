// stub: built by its own issue (transform length); delete when it lands.
#include "acquisition/transform_length.h"

namespace acquisition {
int32_t FftLength = 0;
int32_t FftPaddedLength = 0;
bool FftZeroPadded = false;
double FftResolution = 0;
int16_t FourierAlgoUsed = 0;
int16_t ChooseFourierAlgo(double) { return 2; }
bool RunLengthRule(int16_t, LengthRuleTexts&) { return false; }
void ResetTransformLength() {}
}  // namespace acquisition
