#pragma once
// The four markers of the screen and the peak search. Marker n is
// Markers[n - 1]; the tools place them at cursor L or on the next peak to
// its right, in the time view and in the spectrum view.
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

// Half size of the marker crosses and the cursor ticks, twips.
extern float MarkerSize;

// Bin (spectrum view) or sample (time view) found by the last peak search;
// kept from one search to the next.
extern int32_t PeakIndex;

void PlaceMarker(int16_t k);  // marker k + 1 at cursor L
void AutoPeak();              // the next free marker on the next peak right of cursor L
void ClearPeaks();            // every marker and both cursors off, then redraw
void ClearMarkers();          // every marker and both cursors off; nothing redrawn

// Back to the program-start values (no markers, size 0). For tests.
void ResetMarkers();

}  // namespace display
