#pragma once
// The shown index range of both views and the last time-window zoom command.
#include <cstdint>

namespace acquisition {

extern int32_t ZoomStart;  // first sample (time view) or bin (spectrum) shown
extern int32_t ZoomEnd;    // last one
extern double ZoomMode;    // 0 in, 1 out, 2 whole record

}  // namespace acquisition
