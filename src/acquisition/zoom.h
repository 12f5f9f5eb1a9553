#pragma once
// Zoom of the shown range: 0 in, 1 out, 2 whole record.
#include <cstdint>

namespace acquisition {

void Zoom(int16_t mode);

}  // namespace acquisition
