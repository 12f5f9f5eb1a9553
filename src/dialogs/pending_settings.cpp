// stub: built by its own issue; delete when it lands.
#include "dialogs/command_panel.h"
#include "dialogs/forms.h"
#include "main_window/pending_toolbar_log.h"

namespace dialogs {
std::array<MacroButton, 11> MacroButtons;
std::unique_ptr<QDialog> CreateForm(mainwin::Form form) {
  static const char* const names[] = {"frmSettings", "frmAbout", "frmChannelLabel", "frmAnnotation"};
  pending::Record("CreateForm", names[static_cast<int>(form)]);
  return nullptr;
}
}  // namespace dialogs
