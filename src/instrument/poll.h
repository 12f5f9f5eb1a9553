#pragma once
// The status poll and the single-acquisition watch.

#include <cstdint>

namespace instrument {

extern bool ScopeStopped;  // the instrument is stopped
extern int16_t RunState;   // run bit of the last poll: 1 running, 0 stopped
extern bool AutoRefresh;   // the poll re-reads the state

// Arms one acquisition (tool "ID_Single" pressed).
void RunSingle();

void ResetPollState();

}  // namespace instrument
