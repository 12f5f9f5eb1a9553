// stub: built by its own issue (sweep); delete when it lands.
#include "acquisition/sweep.h"

namespace acquisition {
void ID_Sweep(bool) {}
void ResetDataBuffers() {}
}  // namespace acquisition
