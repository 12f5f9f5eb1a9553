#pragma once
// Zoom of the shown range: 0 in, 1 out, 2 whole record.
#include <cstdint>

namespace acquisition {

extern int32_t ZoomStart;  // first sample (time view) or bin (spectrum) shown
extern int32_t ZoomEnd;    // last one
extern double ZoomMode;    // the last time-window zoom: 0 in, 1 out, 2 whole record
// Sample about which the time window zooms: the middle of the window after a
// sweep or file load, the sample under the mouse after a cursor placement.
extern double PickedSample;

void Zoom(int16_t mode);

}  // namespace acquisition
