#pragma once
// Cursors L and R of the screen and the mouse handlers of picScreen.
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
// During the current gesture the zoom window was dragged / a placement ran.
extern bool Dragged;
extern bool CursorMoved;

// Entry 1 is cursor L, entry 2 cursor R; entry 0 is never shown (a
// placement without a button writes to it).
extern std::array<CursorState, 3> Cursors;

// Mouse events of picScreen: button 1 left, 2 right (a move passes the
// buttons held, 0 for none); x and y in twips of picScreen.
void picScreen_MouseDown(int16_t button, int16_t shift, float x, float y);
void picScreen_MouseMove(int16_t button, int16_t shift, float x, float y);
void picScreen_MouseUp(int16_t button, int16_t shift, float x, float y);

// Places cursor `button` at (x, y) (when a button is held) and, with draw,
// draws both cursors and their read-outs over the current screen.
void PlaceCursor(float x, float y, bool draw, int16_t button);

// After the time view was redrawn over another window: each cursor moves
// to where its sample now lies, or goes off when the window no longer
// shows that sample.
void FollowShownWindow();

// The cursor-source tools "ID_CSR1" .. "ID_CSR4".
void SetCursorSource(const std::string& key);

void ResetCursors();

}  // namespace display
