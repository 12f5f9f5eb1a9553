#pragma once
// The shown index range of both views and the commands that change it:
// a window of samples of the active channel in the time view, a range of
// frequency bins in the spectrum view.
#include <cstdint>

namespace acquisition {

extern int32_t ZoomStart;  // first sample (time view) or bin (spectrum) shown
extern int32_t ZoomEnd;    // last one
extern double ZoomMode;    // the last time-window zoom: 0 in, 1 out, 2 whole record
// Sample position about which the time window zooms.
extern double PickedSample;
// Centre bin of the last span command.
extern int32_t CenterBin;
// A time-window zoom is in progress (a second entry returns at once).
extern bool ZoomBusy;

// 0 zoom in, 1 zoom out, 2 whole record / whole band, in the current view.
void Zoom(int16_t mode);
void ZoomTimeWindow(int16_t mode);
void ZoomSpectrum(int16_t mode);
// Shows the bins from centre - span/2 to centre + span/2 (kHz) of the stored
// spectrum and sets the instrument's math FFT to them; span 0 shows half the
// band about the centre and leaves the instrument's span alone.
void SetSpectrumSpan(double centreK, double spanK);
// The bandwidth-limit ribbon ssrBW was clicked (or set from code).
void ssrBW_Click();

// Back to the program-start values. For tests.
void ResetZoom();

}  // namespace acquisition
