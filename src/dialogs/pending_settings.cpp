// stub: built by its own issue; delete when it lands.
#include "dialogs/wgen_form.h"

namespace dialogs {
void UnloadWgenForm() {}
}  // namespace dialogs
