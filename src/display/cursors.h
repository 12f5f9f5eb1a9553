#pragma once
// Cursors L and R of the screen.
#include <array>
#include <cstdint>
#include <string>

namespace display {

struct CursorState {
  double X = 0;
  double Y = 0;
  double XValue = 0;      // s (time view) or Hz (spectrum view)
  double YValue = 0;
  double YDivisions = 0;  // time view: divisions from the centre, positive downward
  double SpanCentre = 0;  // Hz, cursor L only
  int32_t SampleIndex = 0;
  std::string XText, YText, TraceText;
  bool FlipLabel = false;
  double TraceY = 0;
  bool Active = false;
  int16_t Source = 0;
};

// A mouse button is held on the screen (the overview trace is not drawn).
extern bool MouseDown;

// Entry 1 is cursor L, entry 2 cursor R; entry 0 is never shown.
extern std::array<CursorState, 3> Cursors;

// The cursor-source tools "ID_CSR1" .. "ID_CSR4".
void SetCursorSource(const std::string& key);

void ResetCursors();

}  // namespace display
