#pragma once
// The picture surfaces of the main window: the visible screen, its hidden
// frame cache, a blank image that removes any picture left on the screen,
// and the screen-shot surface of the second tab.
#include "platform/picture.h"

namespace frmKeysight {

extern platform::Picture picScreen;    // tab "Oscilloscope"; black background
extern platform::Picture picTemp;      // frame cache, sized like picScreen
extern platform::Picture nullImg;      // blank: its image is a null image
extern platform::Picture picKeysight;  // tab "ScreenShoot"

// Empty surfaces with their start-up colours and font. For tests.
void ResetSurfaces();

}  // namespace frmKeysight
