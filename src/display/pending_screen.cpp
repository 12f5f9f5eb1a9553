// stub: built by its own issue (screen drawing); delete when it lands.
#include "display/screen.h"
#include "main_window/pending_toolbar_log.h"

namespace display {
void DrawScreen(bool withPanels, bool timeView) { pending::Record("DrawScreen", withPanels, timeView); }
void RefreshScreen() {}
}  // namespace display
