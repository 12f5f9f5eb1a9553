// stub: built by its own issue; delete when it lands.
#include "acquisition/download.h"
#include "main_window/pending_toolbar_log.h"

namespace acquisition {
void DownloadWaveform(int16_t channel, bool useBins, bool stopFirst, bool digitizeAll) {
  pending::Record("DownloadWaveform", channel, useBins, stopFirst, digitizeAll);
}
}  // namespace acquisition
