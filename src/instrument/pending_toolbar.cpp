// stub: built by its own issue; delete when it lands.
// Stand-ins that only record their call (see main_window/pending_toolbar_log.h).
#include "instrument/readback.h"
#include "main_window/pending_toolbar_log.h"

namespace instrument {

using pending::Record;

void ReadScopeState() { Record("ReadScopeState"); }
void ReadDvmState() { Record("ReadDvmState"); }
void ReadMathState(bool full) { Record("ReadMathState", full); }
void ReadWgenState(bool full) { Record("ReadWgenState", full); }

}  // namespace instrument
