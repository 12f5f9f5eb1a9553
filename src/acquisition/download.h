#pragma once
// Downloading one channel's record from the instrument into the sample store.
#include <cstdint>

namespace acquisition {

// How a download ended.
enum class DownloadResult {
  Refused,   // silently: busy, no such channel or no link; nothing changed
  TooSlow,   // "Time Base Scale too long!"
  NoData,    // "No data on Channel n"
  Stored,    // a fresh record of the channel is in the store
};

// useBins: the record length of the "Max Bins" tool, capped by the acquired
// record; false: the whole acquired record. stopFirst: stop and digitize a
// fresh acquisition first (all channels when digitizeAll, else this one).
// Unless refused silently, the channel's record is stale (StaleRecord)
// until a fresh one is stored.
DownloadResult DownloadWaveform(int16_t channel, bool useBins, bool stopFirst, bool digitizeAll);

// The points a download asks for: with useBins 256 x 2^FftExponent lowered to
// the acquired count, else the acquired count; raised to the screen count;
// at most 524288.
int32_t PointRequest(bool useBins, int32_t acquired, int32_t screen);

}  // namespace acquisition
