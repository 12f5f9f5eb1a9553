// stub: built by its own issue; delete when it lands.
#include "acquisition/mdi_spectrum.h"
#include "acquisition/zoom.h"

namespace acquisition {
int32_t ZoomStart = 0;
int32_t ZoomEnd = 0;
double ZoomMode = 0;
double PickedSample = 0;
void MDISpectrum(int32_t, int32_t, bool) {}
}  // namespace acquisition
