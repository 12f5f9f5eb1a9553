// stub: built by its own issue; delete when it lands.
// Stand-ins that only record their call (see main_window/pending_toolbar_log.h).
#include "acquisition/spectrum.h"
#include "instrument/readback.h"
#include "main_window/pending_toolbar_log.h"

namespace acquisition {
void cmdStop_Click() { pending::Record("cmdStop_Click"); }
}  // namespace acquisition

namespace instrument {
void ReadAnnotationState(bool force) { pending::Record("ReadAnnotationState", force); }
}  // namespace instrument
