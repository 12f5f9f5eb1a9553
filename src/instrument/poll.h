#pragma once
// The status poll and the single-acquisition watch.
#include <cstdint>

#include <cstdint>

namespace instrument {

extern bool ScopeStopped;  // the instrument is stopped
extern int16_t RunState;   // run bit of the last poll: 1 running, 0 stopped
extern bool AutoRefresh;   // the poll re-reads the state
extern int16_t RunState;   // run bit of the last poll: 1 running, 0 stopped

// One status poll (run state, front-panel keys); nothing when enabled is false.
void PollStatus(bool enabled);

// Arms one acquisition (tool "ID_Single" pressed).
void RunSingle();

void ResetPollState();

}  // namespace instrument
