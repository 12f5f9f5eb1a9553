#pragma once
// The tool-bar dispatcher of the main window: every tool key reaches its
// operation here. Keys are compared exactly; the model's lookup ignores case.
#include <cstdint>
#include <string_view>

#include "platform/toolbar.h"

namespace frmKeysight {

// A tool was clicked, or a menu that asks for it was opened.
void SSActiveToolBars1_ToolClick(platform::Tool& tool);
// An entry of a combo tool was chosen (by the user or by code).
void SSActiveToolBars1_CtlClick(platform::Tool& tool);
// The drop-down arrow of a channel tool: opens the channel pop-up there.
void SSActiveToolBars1_ToolDropDown(platform::Tool& tool, int x, int y);

// Steps the trigger channel's volts/div through VScaleTable (+1 smaller).
void StepVScale(int16_t delta);
// Moves the time-base combo's selection; its CtlClick sends the time base.
void StepTimeBase(int16_t delta);

// Hooks the three handlers to SSActiveToolBars1.
void ConnectToolbarHandlers();

// The numeric value of the key's character at a 1-based position (0 when it
// is not a digit or the key is shorter).
int16_t ToolKeyDigit(std::string_view key, size_t position);

}  // namespace frmKeysight
