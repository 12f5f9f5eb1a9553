#pragma once
// Unit formatting and trace colours.
#include <cstdint>
#include <string>

namespace display {
// Colour of the math trace, 0x00BBGGRR.
extern uint32_t MathColor;
// |hz| in GHz, MHz, kHz or Hz, with three decimals or none ("1GHz", "2.500kHz").
std::string FormatFrequency(double hz, bool threeDecimals);
}  // namespace display
