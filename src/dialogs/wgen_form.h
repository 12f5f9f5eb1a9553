#pragma once
// The waveform generator panel.

namespace dialogs {

// Closes the panel when it is open.
void UnloadWgenForm();

}  // namespace dialogs
