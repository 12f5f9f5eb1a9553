#pragma once
// Adapting the tool bar to the instrument family, channel count and options,
// and the time-base selector.

namespace mainwin {

void SetToolbar();
// Selects the time-base combo entry for a scale in s/div.
void SetComboTimeBase(double secondsPerDiv);

}  // namespace mainwin
