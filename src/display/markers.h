#pragma once
// Markers and peak search.

namespace display {
// Half size of the marker crosses and the cursor ticks, twips.
extern float MarkerSize;
}  // namespace display
