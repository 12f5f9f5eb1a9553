// stub: built by its own issue (sweep); delete when it lands.
#include "acquisition/sweep.h"
#include "main_window/pending_toolbar_log.h"

namespace acquisition {
void ID_Sweep(bool digitize) { pending::Record("ID_Sweep", digitize); }
void ResetDataBuffers() { pending::Record("ResetDataBuffers"); }
}  // namespace acquisition
