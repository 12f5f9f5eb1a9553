// stub: built by its own issue; delete when it lands.
#include "dialogs/command_panel.h"

namespace dialogs {
std::array<MacroButton, 11> MacroButtons;
}  // namespace dialogs
