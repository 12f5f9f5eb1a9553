#pragma once
// The status poll and the single-acquisition watch.

#include <array>
#include <cstddef>
#include <cstdint>

namespace instrument {

extern bool ScopeStopped;  // the instrument is stopped
extern int16_t RunState;   // run bit of the last poll: 1 running, 0 stopped
extern bool AutoRefresh;   // the poll re-reads the state
extern bool PollBusy;      // a status query is in progress; ticks return at once

// One status poll (run bit, front-panel activity); nothing when enabled is
// false, the link is down or timed out, a download or a poll is running.
void PollStatus(bool enabled);

// Arms one acquisition (tool "ID_Single" pressed).
void RunSingle();

// bits[k] = bit k-1 of value for k = 1..n (element 0 is left alone). A value
// of 2^n or more leaves its whole quotient in the top element (clamped to
// 16 bits); a negative value sets no element to 1. Never fails, whatever the
// value (NaN gives zeros). n beyond the array is cut to fit.
void SplitBits(int16_t n, double value, int16_t* bits, size_t size);
template <size_t N>
void SplitBits(int16_t n, double value, std::array<int16_t, N>& bits) {
  SplitBits(n, value, bits.data(), N);
}
// The same with n = 8.
template <size_t N>
void SplitByteBits(double value, std::array<int16_t, N>& bits) {
  SplitBits(8, value, bits.data(), N);
}

void ResetPollState();

}  // namespace instrument

namespace frmKeysight {

// The main window's two one-second timers.
void tmrRefresh_Timer();  // the status poll, in the time view only
void tmrSingle_Timer();   // watches an armed single acquisition to its end
// Hooks the two handlers to tmrRefresh and tmrSingle.
void ConnectTimerHandlers();

}  // namespace frmKeysight
