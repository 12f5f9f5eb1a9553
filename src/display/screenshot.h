#pragma once
// The screen-shot surface picKeysight on the tab "ScreenShoot".
#include <QImage>

namespace display {
// What picKeysight shows: the imported screen image or a copy of ours; a
// null image when it is empty.
QImage ScreenShotImage();
}  // namespace display
