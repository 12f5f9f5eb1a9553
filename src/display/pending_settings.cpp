// stub: built by its own issue; delete when it lands.
#include "display/format.h"
#include "display/markers.h"
#include "display/screenshot.h"

namespace display {
float MarkerSize = 0;
}  // namespace display
