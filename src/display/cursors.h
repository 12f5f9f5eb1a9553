#pragma once
// Cursors and the mouse gesture on the screen.

namespace display {

// A mouse button is held on the screen (the overview trace is not drawn).
extern bool MouseDown;

}  // namespace display
