#pragma once
// Spectrum markers and the peak search.
#include <cstdint>

namespace display {

void PlaceMarker(int16_t k);  // marker k + 1
void AutoPeak();
void ClearPeaks();
void ClearMarkers();

}  // namespace display
