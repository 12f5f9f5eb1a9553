#include "main_window/frmKeysight.h"

namespace frmKeysight {
// Bound to the tool-bar model once the layout exists.
void BuildToolBarView(Window&) {}
}  // namespace frmKeysight
