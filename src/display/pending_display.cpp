// stub: built by its own issue; delete when it lands.
#include "display/cursors.h"
#include "display/time_markers.h"

namespace display {
bool MouseDown = false;
void DrawTimeMarkers(int16_t) {}
void DrawDvmBox(int16_t) {}
}  // namespace display
