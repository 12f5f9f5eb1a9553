#pragma once
// Geometry of the oscilloscope screen in twips of picScreen, recomputed by
// every DrawScreen so that the layout follows the window size.

namespace display {

extern double GridLeft, GridRight;        // graticule edges
extern double ScreenTop, ScreenBottom;    // the plotting band
extern double GridTop, GridBottom;        // graticule drawn last
extern double ScopeTop, ScopeBottom;      // time half of the split display
extern double OverviewTop, OverviewBottom;  // zoom-overview strip
extern double AcqPanelTop, ChanPanelTop;  // first text lines of the panels
extern double TraceStartX, TraceEndX;     // x of the first and last drawn sample

// Back to the program-start values. For tests.
void ResetLayout();

}  // namespace display
