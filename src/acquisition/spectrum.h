#pragma once
// The averaged spectrum acquisition of the main window.

namespace acquisition {
// Sample rate (kSa/s) at which the span was last reset; 0 after every sweep.
extern double LastFftSampleRateK;
}  // namespace acquisition
