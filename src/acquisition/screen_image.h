#pragma once
// Import of the oscilloscope's own screen image.

namespace acquisition {

void ImportScreenImage();

}  // namespace acquisition
