// stub: built by its own issue; delete when it lands.
#include "main_window/pending_toolbar_log.h"

namespace pending {
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
void ResetCalls() { Calls().clear(); }
}  // namespace pending
