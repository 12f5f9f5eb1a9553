// stub: built by its own issue; delete when it lands.
#include "acquisition/mdi_spectrum.h"

namespace acquisition {
void MDISpectrum(int32_t, int32_t, bool) {}
}  // namespace acquisition
