// stub: built by its own issue (zoom); delete when it lands.
#include "acquisition/zoom.h"

namespace acquisition {
double PickedSample = 0;
}  // namespace acquisition
