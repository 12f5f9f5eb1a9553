#pragma once
// Engineering-unit texts for the read-outs.
#include <string>

namespace display {

// |hz| in GHz, MHz, kHz or Hz, with three decimals or none ("1GHz", "2.500kHz").
std::string FormatFrequency(double hz, bool threeDecimals);

}  // namespace display
