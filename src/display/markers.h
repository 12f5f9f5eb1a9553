#pragma once
// Spectrum markers and the peak search.
#include <array>
#include <cstdint>

namespace display {

struct MarkerState {
  bool Active = false;
  float X = 0;  // cross on picScreen, drawing units
  float Y = 0;
  double Value = 0;      // spectrum: level in the unit of FftScale; time view: volts
  double Frequency = 0;  // Hz, spectrum view only
  double Time = 0;       // s, time view only
  int32_t SampleIndex = 0;  // time view only
};

// Marker n is Markers[n - 1].
extern std::array<MarkerState, 4> Markers;

void PlaceMarker(int16_t k);  // marker k + 1
void AutoPeak();
void ClearPeaks();
void ClearMarkers();

// Half size of the marker crosses and the cursor ticks, twips.
extern float MarkerSize;

}  // namespace display
