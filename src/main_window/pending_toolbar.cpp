// stub: built by its own issue; delete when it lands.
// Stand-ins that only record their call (see main_window/pending_toolbar_log.h).
#include "main_window/csv_file.h"
#include "main_window/pending_toolbar_log.h"
#include "main_window/window_helpers.h"

namespace mainwin {
void SaveCsv() { pending::Record("SaveCsv"); }
void OpenCsv() { pending::Record("OpenCsv"); }
void SaveImage() { pending::Record("SaveImage"); }
void ShowHelpFile() { pending::Record("ShowHelpFile"); }
void SetFormOnTop(QWidget*, bool on) { pending::Record("SetFormOnTop", on); }
void ShowDialog(Form form) {
  static const char* const names[] = {"frmSettings", "frmAbout", "frmChannelLabel", "frmAnnotation"};
  pending::Record("ShowDialog", names[static_cast<int>(form)]);
}
}  // namespace mainwin
