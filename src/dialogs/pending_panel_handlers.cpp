// stub: built by its own issue; delete when it lands.
// Stand-ins that only record their call (see main_window/pending_toolbar_log.h).
#include "instrument/readback.h"
#include "main_window/pending_toolbar_log.h"

namespace instrument {
void ReadAnnotationState(bool force) { pending::Record("ReadAnnotationState", force); }
}  // namespace instrument
