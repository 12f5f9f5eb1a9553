#pragma once
// Downloading one channel's record from the instrument into the sample store.
#include <cstdint>

namespace acquisition {

// useBins: the record length of the "Max Bins" tool, capped by the acquired
// record; false: the whole acquired record. stopFirst: stop and digitize a
// fresh acquisition first (all channels when digitizeAll, else this one).
void DownloadWaveform(int16_t channel, bool useBins, bool stopFirst, bool digitizeAll);

}  // namespace acquisition
