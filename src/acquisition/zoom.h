#pragma once
// Zoom and span of the shown index range.

namespace acquisition {
// Last zoom command: 0 in, 1 out, 2 whole record.
extern double ZoomMode;
}  // namespace acquisition
