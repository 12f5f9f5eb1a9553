/*
 * Fetches the picture afresh from the surface on each call.
 */
#include "display/screenshot.h"

#include "display/surfaces.h"

namespace display {
QImage ScreenShotImage() { return frmKeysight::picKeysight.Image(); }
}  // namespace display
