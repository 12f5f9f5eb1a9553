#pragma once
// Zoom of the shown range: 0 in, 1 out, 2 whole record.
#include <cstdint>

namespace acquisition {

extern int32_t ZoomStart;  // first sample (time view) or bin (spectrum) shown
extern int32_t ZoomEnd;    // last one
extern double ZoomMode;    // the last time-window zoom: 0 in, 1 out, 2 whole record
extern double PickedSample;  // sample position the time window zooms about

void Zoom(int16_t mode);

}  // namespace acquisition
