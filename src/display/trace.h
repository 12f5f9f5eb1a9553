#pragma once
// One channel's waveform on the time view, its time labels, the zoom
// overview, the time-base read-out, and the frame cache.
#include <cstdint>

namespace display {

extern double TraceTimeSpan;  // seconds across the graticule width while drawing
extern double TraceVoltSpan;  // volts across the graticule height: 8 x V/div

// Draws channel n (1..4). timeView false takes the spectrum road (read-outs
// only); restoreOnly puts the cached frame back on the screen and returns.
void DrawTrace(int16_t n, bool timeView, bool restoreOnly);

// Back to the program-start values. For tests.
void ResetTrace();

}  // namespace display
