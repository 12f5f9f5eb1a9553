// stub: built by its own issue; delete when it lands.
#include "instrument/commands.h"
#include "main_window/pending_toolbar_log.h"

namespace instrument {
void SetScopeFftSpan(double centre, double span) { pending::Record("SetScopeFftSpan", centre, span); }
}  // namespace instrument
