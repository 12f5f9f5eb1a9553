#pragma once
// The averaged spectrum acquisition of one channel.
#include <cstdint>

namespace acquisition {

void AcquireSpectrum(int16_t channel);

}  // namespace acquisition
