#pragma once
// The command panel's macro buttons and command line, and the FFT panel's
// Set button: the handlers of the main window's two small panels.
#include <array>
#include <cstdint>
#include <string>

#include "platform/controls.h"

namespace dialogs {

struct MacroButton {
  std::string Command1;  // first command line; empty = none
  std::string Command2;  // second command line; empty = none
  std::string Caption;
  bool Sweep = false;  // sweep after the commands
};
// Records 1..10 belong to the buttons cmdMac(0..9); record 0 stays empty.
extern std::array<MacroButton, 11> MacroButtons;
// The record (1..10) the macro editor shows and changes; set by the right
// click before the editor opens, kept afterwards.
extern int16_t MacroIndex;

// Empty records, MacroIndex 0, an empty command line. For tests.
void ResetCommandPanel();

}  // namespace dialogs

namespace frmKeysight {

// The command line of the command panel fraVISA.
extern platform::TextBox txtCommand;

// Mouse buttons as the mouse events number them.
inline constexpr int16_t kLeftButton = 1;
inline constexpr int16_t kRightButton = 2;
inline constexpr int16_t kMiddleButton = 4;

// A mouse button went down on macro button index (0..9): the left button
// sends the button's commands (and sweeps when asked), the right one opens
// the macro editor for it.
void cmdMac_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y);
// Either Set button (0 the command line's, 1 the FFT panel's); the index is
// not used: what Set does follows the view.
void cmdSet_Click(int16_t index);

}  // namespace frmKeysight
