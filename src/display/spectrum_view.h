#pragma once
// The spectrum view of the screen.
#include <cstdint>

namespace display {

// Mode 0 draws everything and keeps the frame; the other modes redraw
// parts over the kept frame.
void DrawSpectrum(int16_t channel, int16_t mode);

}  // namespace display
