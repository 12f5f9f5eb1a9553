// stub: built by its own issue; delete when it lands.
#include "instrument/link.h"

namespace instrument {
void CloseInstrument() {}
}  // namespace instrument
