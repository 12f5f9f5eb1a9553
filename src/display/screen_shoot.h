#pragma once
// The program's own screen copied to the "ScreenShoot" tab.

namespace display {

// The image of picScreen becomes the picture of picKeysight.
void CopyScreenToScreenShoot();

}  // namespace display
