#pragma once
// The oscilloscope screen: layout, grid and the full redraw.

namespace display {

// withPanels false draws the empty graticule only; timeView lays the screen
// out for the time view (true) or the spectrum view (false).
void DrawScreen(bool withPanels, bool timeView);
// Full redraw of the time view from the sample store.
void RefreshScreen();

}  // namespace display
