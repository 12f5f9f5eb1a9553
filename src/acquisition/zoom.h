#pragma once
// Zoom of the shown range: 0 in, 1 out, 2 whole record.
#include <cstdint>

namespace acquisition {

extern int32_t ZoomStart;  // first sample (time view) or bin (spectrum) shown
extern int32_t ZoomEnd;    // last one
extern double ZoomMode;    // the last time-window zoom: 0 in, 1 out, 2 whole record

void Zoom(int16_t mode);
// Shows the bins from centre - span/2 to centre + span/2 (kHz; span 0: a
// quarter of the bins either side) and sets the instrument's math FFT to them.
void SetSpectrumSpan(double centreK, double spanK);
// Click of the bandwidth-limit ribbon ssrBW; reads the ribbon itself.
void ssrBW_Click();

}  // namespace acquisition
