// stub: built by its own issue; delete when it lands.
// Stand-ins that only record their call (see main_window/pending_toolbar_log.h).
#include "acquisition/spectrum.h"
#include "main_window/pending_toolbar_log.h"

namespace acquisition {
void AcquireSpectrum(int16_t channel) { pending::Record("AcquireSpectrum", channel); }
}  // namespace acquisition
