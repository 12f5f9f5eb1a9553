#include "acquisition/transform_length.h"

#include <algorithm>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum_settings.h"
#include "display/format.h"
#include "instrument/link.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace acquisition {

int32_t FftLength = 0;
int32_t FftPaddedLength = 0;
bool FftZeroPadded = false;
double FftResolution = 0;
int16_t FourierAlgoUsed = 0;

namespace {

constexpr int16_t kEngineModuleFft = 2;
constexpr int16_t kEngineDft = 3;
// The DFT's work per averaged measurement grows as AverageCount x n^2.
constexpr double kAutoDftCost = 2.5e8;   // the automatic choice takes the DFT below this
constexpr double kFixedDftCost = 1e9;    // a fixed DFT choice is overridden above this
constexpr int kLargestExponent = 19;     // 2^19 samples: the largest download

// Makes every channel's Volts hold index `index`, keeping what it holds;
// never shortens a channel.
void GrowVoltsToHold(int32_t index) {
  const size_t size = static_cast<size_t>(index) + 1;
  for (auto& v : Volts)
    if (v.size() < size) v.resize(size, 0.0);
}

}  // namespace

int16_t ChooseFourierAlgo(double lastIndex) {
  const double cost = static_cast<double>(AverageCount) * (lastIndex * lastIndex);
  int16_t engine = FourierAlgo;
  if (FourierAuto == 1) engine = cost < kAutoDftCost ? kEngineDft : kEngineModuleFft;
  if (engine == kEngineDft && cost > kFixedDftCost) {
    engine = kEngineModuleFft;
    instrument::ShowStatus("Numsamples too high for DFT, FFT Selected");
    platform::SleepMs(500);
    platform::DoEvents();
  }
  return engine;
}

bool RunLengthRule(int16_t ch, LengthRuleTexts& texts) {
  FftZeroPadded = false;
  if (ch < 1 || ch >= kChannelSlots) return false;
  const size_t slot = static_cast<size_t>(ch);
  // A record of one sample (or none) has no resolution: the read-out
  // reports it, and the spectrum computation finds no data.
  if (NumPoints[slot] <= 1) {
    FftLength = 0;
    return false;
  }
  FftLength = NumPoints[slot] - 1;
  FourierAlgoUsed = ChooseFourierAlgo(FftLength);

  // The notice inside the choice yields to queued events; take the record
  // as it is now.
  const int32_t points = NumPoints[slot];
  if (points <= 1) {
    FftLength = 0;
    return false;
  }
  const int32_t lastIndex = points - 1;
  const double rate = SampleRateK;
  int32_t count = 0;
  std::string label;

  if (FourierAlgoUsed == kEngineDft) {
    FftLength = lastIndex;
    FftResolution = rate / FftLength * 1000;
    label = "DFT:";
    count = lastIndex;
  } else {
    int k = 0;
    while (k <= kLargestExponent && (int64_t{1} << k) <= lastIndex) ++k;
    FftLength = int32_t{1} << (k - 1);  // k >= 1: the record has at least two samples
    FftPaddedLength = int32_t{1} << k;
    FftResolution = rate / FftLength * 1000;
    count = FftLength;
    if (FftPaddedLength > lastIndex && k <= kLargestExponent) {
      const int32_t padded = FftPaddedLength;
      GrowVoltsToHold(padded);
      std::fill(Volts[slot].begin() + points, Volts[slot].begin() + padded + 1, 0.0);
      FftLength = padded;
      FftZeroPadded = true;
      FftResolution = rate / lastIndex * 1000;
      count = lastIndex;
    }
    label = "FFT:";
  }
  texts.points = label + platform::FormatInt((int64_t{count} + 1) / 2) + " pts";
  texts.resolution = "RES " + display::FormatFrequency(FftResolution, false);
  return true;
}

void ResetTransformLength() {
  FftLength = 0;
  FftPaddedLength = 0;
  FftZeroPadded = false;
  FftResolution = 0;
  FourierAlgoUsed = 0;
}

}  // namespace acquisition
