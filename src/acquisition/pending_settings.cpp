// stub: built by its own issue; delete when it lands.
#include "acquisition/spectrum.h"
#include "acquisition/zoom.h"

namespace acquisition {
double ZoomMode = 0;
double LastFftSampleRateK = 0;
}  // namespace acquisition
