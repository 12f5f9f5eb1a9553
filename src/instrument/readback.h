#pragma once
// Reading the instrument's state back into the state model and the tools.

namespace instrument {

void ReadScopeState();
void ReadDvmState();
void ReadMathState(bool full);
void ReadWgenState(bool full);
// force: read the text, colour and background also while it is off.
void ReadAnnotationState(bool force);

}  // namespace instrument
