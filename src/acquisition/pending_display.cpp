// stub: built by its own issue; delete when it lands.
#include "acquisition/zoom.h"

namespace acquisition {
int32_t ZoomStart = 0;
int32_t ZoomEnd = 0;
double ZoomMode = 0;
}  // namespace acquisition
