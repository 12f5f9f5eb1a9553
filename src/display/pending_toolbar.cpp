// stub: built by its own issue; delete when it lands.
// Stand-ins that only record their call (see main_window/pending_toolbar_log.h).
#include "display/markers.h"
#include "display/screen_shoot.h"
#include "main_window/pending_toolbar_log.h"

namespace display {
void PlaceMarker(int16_t k) { pending::Record("PlaceMarker", k); }
void AutoPeak() { pending::Record("AutoPeak"); }
void ClearPeaks() { pending::Record("ClearPeaks"); }
void ClearMarkers() { pending::Record("ClearMarkers"); }

void CopyScreenToScreenShoot() { pending::Record("CopyScreenToScreenShoot"); }
}  // namespace display
