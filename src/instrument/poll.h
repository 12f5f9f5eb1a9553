#pragma once
// The status poll and the single-acquisition watch.

namespace instrument {

extern bool ScopeStopped;  // the instrument is stopped
extern bool AutoRefresh;   // the poll re-reads the state

// Arms one acquisition (tool "ID_Single" pressed).
void RunSingle();

void ResetPollState();

}  // namespace instrument
