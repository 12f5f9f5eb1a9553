#pragma once
// Adapting the tool bar to the instrument family, channel count and options,
// and the time-base selector.
#include <array>
#include <string>
#include <string_view>

namespace mainwin {

void SetToolbar();
// Selects the time-base combo entry for a scale in s/div.
void SetComboTimeBase(double secondsPerDiv);

// The time-base combo's labels, indices 0..34 (35 stays empty); texts, not
// numbers ("10.00nS/" has two decimals where its neighbours have one).
extern std::array<std::string, 36> TimeBaseLabel;
// The volts/div steps in mV, largest first; matches the tools "ID_5000" .. "ID_1".
extern std::array<double, 12> VScaleTable;

// The time per division a label stands for: the number before the unit
// divided by the unit's power of ten, so every label gives its exact value.
double TimeBaseSeconds(std::string_view label);

void ResetToolbarSetup();

}  // namespace mainwin
