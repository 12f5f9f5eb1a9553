#include "main_window/frmKeysight.h"

namespace frmKeysight {
// The tab control with the screen comes with the screen drawing.
void BuildScreenView(Window&) {}
}  // namespace frmKeysight
