// stub: built by its own issue; delete when it lands.
#include "dialogs/command_panel.h"
#include "dialogs/forms.h"
#include "dialogs/wgen_form.h"

namespace dialogs {
std::array<MacroButton, 11> MacroButtons;
std::unique_ptr<QDialog> CreateForm(mainwin::Form) { return nullptr; }
void UnloadWgenForm() {}
}  // namespace dialogs
