#pragma once
// Time-view markers with the Markers panel, and the DVM box.
#include <cstdint>

namespace display {

// Markers of the trace of channel n and the Markers panel, drawn when
// cursor L measures channel n.
void DrawTimeMarkers(int16_t n);
// The DVM box, drawn when the voltmeter shows channel n and is on.
void DrawDvmBox(int16_t n);

}  // namespace display
