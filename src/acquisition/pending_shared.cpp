// stub: built by its own issue; delete when it lands.
#include "acquisition/spectrum_compute.h"
#include "display/spectrum_view.h"
#include "main_window/pending_toolbar_log.h"

namespace acquisition {
void ComputeSpectrum(int16_t channel, int32_t offset) { pending::Record("ComputeSpectrum", channel, offset); }
}  // namespace acquisition

namespace display {
void DrawSpectrum(int16_t channel, int16_t mode) { pending::Record("DrawSpectrum", channel, mode); }
}  // namespace display
