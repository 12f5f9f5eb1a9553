/*
 * Passes the image picScreen holds at the call to picKeysight.
 */
#include "display/screen_shoot.h"

#include "display/surfaces.h"

namespace display {

void CopyScreenToScreenShoot() {
  using namespace frmKeysight;
  picKeysight.SetPicture(picScreen.Image());
}

}  // namespace display
