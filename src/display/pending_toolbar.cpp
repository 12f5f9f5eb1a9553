// stub: built by its own issue; delete when it lands.
// Stand-ins that only record their call (see main_window/pending_toolbar_log.h).
#include "display/screen_shoot.h"
#include "main_window/pending_toolbar_log.h"

namespace display {

void CopyScreenToScreenShoot() { pending::Record("CopyScreenToScreenShoot"); }
}  // namespace display
