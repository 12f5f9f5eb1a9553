/*
 * Defines the shared tool-bar state and puts its start values back.
 */
#include "main_window/toolbar_state.h"

namespace mainwin {

bool ToolbarBusy = false;
int16_t MenuChannel = 0;
int16_t VScaleIndex = 0;

void ResetToolbarState() {
  ToolbarBusy = false;
  MenuChannel = 0;
  VScaleIndex = 0;
}

}  // namespace mainwin
