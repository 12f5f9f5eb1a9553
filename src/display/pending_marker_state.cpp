// stub: built by its own issue; delete when it lands.
#include "display/markers.h"

namespace display {
std::array<MarkerState, 4> Markers{};
}  // namespace display
