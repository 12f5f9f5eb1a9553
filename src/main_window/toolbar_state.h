#pragma once
// Tool-bar state shared by every routine that changes tool states from code.
#include <cstdint>

namespace mainwin {

// Set while code changes tool states (or the time-base selection): the
// tool-bar handlers ignore the events those changes raise. Code that sets
// it gives it back the value it had before.
extern bool ToolbarBusy;
// Channel 1..4 whose pop-up menu was opened last; 0 before the first.
extern int16_t MenuChannel;
// Position 0..11 in VScaleTable of the trigger channel's volts/div.
extern int16_t VScaleIndex;

// Holds ToolbarBusy for a scope and gives back the previous value.
class ToolbarBusyScope {
 public:
  ToolbarBusyScope() : saved_(ToolbarBusy) { ToolbarBusy = true; }
  ~ToolbarBusyScope() { ToolbarBusy = saved_; }
  ToolbarBusyScope(const ToolbarBusyScope&) = delete;
  ToolbarBusyScope& operator=(const ToolbarBusyScope&) = delete;

 private:
  bool saved_;
};

void ResetToolbarState();

}  // namespace mainwin
