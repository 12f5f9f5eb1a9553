#pragma once
// Zoom of the shown range: 0 in, 1 out, 2 whole record.
#include <cstdint>

namespace acquisition {

void Zoom(int16_t mode);

// Last zoom command: 0 in, 1 out, 2 whole record.
extern double ZoomMode;

}  // namespace acquisition
