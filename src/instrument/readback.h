#pragma once
// Reading the instrument's state back into the state model and the tools.

namespace instrument {

void ReadScopeState();
void ReadDvmState();
void ReadMathState(bool full);
void ReadWgenState(bool full);
// Annotation on/off; with force (or when on) also its text, colour and background.
void ReadAnnotationState(bool force);

}  // namespace instrument
