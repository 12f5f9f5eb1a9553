#pragma once
// The split display's lower half: the spectrum of the shown time window.
#include <cstdint>

namespace acquisition {

void MDISpectrum(int32_t first, int32_t last, bool compute);

}  // namespace acquisition
