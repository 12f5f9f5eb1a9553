// stub: built by its own issue (screen drawing); delete when it lands.
#include "display/screen.h"

namespace display {
void DrawScreen(bool, bool) {}
void RefreshScreen() {}
}  // namespace display
