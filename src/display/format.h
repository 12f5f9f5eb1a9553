#pragma once
// Unit formatting and trace colours.
#include <cstdint>

namespace display {
// Colour of the math trace, 0x00BBGGRR.
extern uint32_t MathColor;
}  // namespace display
