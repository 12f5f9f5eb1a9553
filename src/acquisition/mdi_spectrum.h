#pragma once
// The split display's lower half: the spectrum of the shown time window.
#include <cstdint>

namespace acquisition {

// first, last: the shown time window (sample indexes); compute has no
// effect of its own.
void MDISpectrum(int32_t first, int32_t last, bool compute);

extern bool MdiBusy;  // a split-display spectrum is being computed

}  // namespace acquisition
