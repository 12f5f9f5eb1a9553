// stub: built by its own issue; delete when it lands.
#include "acquisition/spectrum.h"
#include "acquisition/zoom.h"

namespace acquisition {
double LastFftSampleRateK = 0;
}  // namespace acquisition
