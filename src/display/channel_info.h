#pragma once
// Everything of one channel that is not its trace: ground and trigger marks,
// label, volts/div text, the Acquisition panel lines and the Channels row.
#include <cstdint>

namespace display {

// ch 1..4. timeView false draws the spectrum read-out and runs the transform
// length rule for ch (nothing at all while the split display is on).
void DrawChannelInfo(int16_t ch, bool timeView);

}  // namespace display
