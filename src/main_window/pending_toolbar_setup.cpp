// stub: built by its own issue (tool-bar set-up); delete when it lands.
#include "main_window/toolbar_setup.h"

namespace mainwin {
void SetToolbar() {}
void SetComboTimeBase(double) {}
}  // namespace mainwin
