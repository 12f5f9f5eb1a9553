#pragma once
// The one re-acquire-and-redraw entry every setter, panel and loader calls.

namespace acquisition {

// A sweep is in progress; a second entry returns at once.
extern bool SweepBusy;

// A sweep, a download or a spectrum pass is under way (its yields let queued
// clicks and ticks run while it is).
bool AcquisitionRunning();
// For a road that would start another acquisition: while one runs it says so
// in the status line and answers true, and the road does nothing. Re-entry is
// refused, never queued.
bool RefuseDuringAcquisition();

// Re-reads the instrument, downloads every displayed channel (trigger channel
// last; only the first download stops and digitizes when digitize is true)
// and redraws. Offline it replays the opened data.
void ID_Sweep(bool digitize);
// Empties the sample store and marks every channel's data invalid.
void ResetDataBuffers();

// Back to the program-start values. For tests.
void ResetSweep();

}  // namespace acquisition
