#pragma once
// Geometry of the oscilloscope screen in twips of picScreen, recomputed by
// every DrawScreen so that the layout follows the window size.
#include <optional>
#include <string>

namespace platform {
class Picture;
}

namespace display {

extern double GridLeft, GridRight;        // graticule edges
extern double ScreenTop, ScreenBottom;    // the plotting band
extern double GridTop, GridBottom;        // graticule drawn last
extern double ScopeTop, ScopeBottom;      // time half of the split display
extern double OverviewTop, OverviewBottom;  // zoom-overview strip
extern double AcqPanelTop, ChanPanelTop;  // first text lines of the panels
extern double TraceStartX, TraceEndX;     // x of the first and last drawn sample
// Set while the screen holds the empty graticule only (the last DrawScreen
// drew no panels): the view it was laid out for, so that a new size of the
// screen draws it again. Empty once a drawing with panels has followed.
extern std::optional<bool> EmptyGraticuleView;

// Clears one text row of the right-hand column, inside its frame, from top
// to top + height: a panel text printed again over itself (the surface
// blends each print into what is there) would turn bold.
void ClearPanelRow(platform::Picture& s, double top, double height);
// Prints a row of a right-hand panel at (x, top) in the current font, or in
// a smaller one where that runs past the panel's frame (a narrow window);
// the current font is kept.
void PrintPanelRow(platform::Picture& s, const std::string& text, double x, double top);

// Back to the program-start values. For tests.
void ResetLayout();

}  // namespace display
