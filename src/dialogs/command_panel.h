#pragma once
// The command panel's macro buttons.
#include <array>
#include <cstdint>
#include <string>

namespace dialogs {

struct MacroButton {
  std::string Command1;  // first command line; empty = none
  std::string Command2;  // second command line; empty = none
  std::string Caption;
  bool Sweep = false;  // sweep after the commands
};
// Records 1..10 belong to the buttons cmdMac(0..9); record 0 stays empty.
extern std::array<MacroButton, 11> MacroButtons;

}  // namespace dialogs
