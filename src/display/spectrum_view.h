#pragma once
// The spectrum view of the screen.
#include <cstdint>
#include <optional>

namespace display {

// Mode 0 draws everything and keeps the frame in picTemp; mode -1 puts the
// kept frame back (erasing the cursors); any other mode draws everything but
// the spectrum line and keeps nothing. A spectrum that cannot be drawn (a
// bin outside the levels, a flat vertical range) ends the drawing silently.
void DrawSpectrum(int16_t channel, int16_t mode);

// The spectrum layout, the analysed channel's read-out and the held spectrum
// drawn afresh (nothing recomputed).
void RedrawSpectrum();

// The view's mappings over the current layout and vertical range; nullopt
// where the divisor is zero (no graticule drawn, or a flat range).
std::optional<double> SpectrumFrequencyAt(double x);   // Hz under x
std::optional<double> SpectrumLevelAt(double y);       // level at height y
std::optional<double> SpectrumHeightOf(double level);  // height of a level, unclamped

}  // namespace display
