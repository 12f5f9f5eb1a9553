#pragma once
// The instrument's display annotation mirrored near the graticule's top-left.
#include "platform/picture.h"

namespace display {

void DrawAnnotation(platform::Picture& surface);

}  // namespace display
