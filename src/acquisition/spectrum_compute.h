#pragma once
// One averaging pass of the amplitude spectrum of one channel, and the
// spectrum it leaves for the spectrum view, the markers and the cursors.
#include <cstdint>
#include <vector>

namespace acquisition {

// offset: the sample index added to the input index of the module FFT and
// the DFT (1 from the averaged acquisition, the first shown sample from the
// split display).
void ComputeSpectrum(int16_t channel, int32_t offset);

// Level of bin j (1..K) averaged over the passes so far, in the unit of
// FftScale; indices 0..FftLength, rebuilt on every pass.
extern std::vector<double> SpectrumLevels;
// Frequency of bin j in Hz; indices 0..FftLength.
extern std::vector<double> FreqAxis;
extern int16_t AvgPass;        // current pass 1..AverageCount
extern double SpectrumTop;     // level at the top grid line
extern double SpectrumBottom;  // level at the bottom grid line
extern double FreqStart;       // Hz at the left grid edge
extern double FreqStop;        // Hz at the right grid edge; 0: no spectrum yet

// The window W(0..N), built on the first pass of a measurement and reused by
// its later passes.
extern std::vector<double> WindowCoefficients;
// Level of bin j in pass p: AvgBuffer[p][j], passes 0..AverageCount (row 0
// unused), bins 0..N; shaped on the first pass of a measurement.
extern std::vector<std::vector<double>> AvgBuffer;
// A pass is running (a second entry from one of its yields returns at once).
extern bool FftBusy;

// The running average: the transform length and sample rate its passes
// share, and the pass that started it. A pass of another length or rate
// starts the average again (its bins lie on another frequency grid); 0 as
// length: no average runs, the next pass starts one.
extern int32_t AvgLength;
extern double AvgSampleRateK;
extern int16_t AvgFirstPass;

// FftScale has just changed from fromScale: the held spectrum (its levels
// and the passes of a running average) is re-expressed in the new unit, its
// vertical range fitted anew, and a spectrum view showing it is drawn again.
// Nothing on the screen or read from it stays in the old unit.
void ReexpressSpectrum(int16_t fromScale);

// Frequency in Hz of bin j of an n-point transform at the current sample
// rate: j x fs / n (0 for a transform of no length).
double BinFrequency(double bin, int32_t n);

// The last bin of the whole spectrum of an n-point transform: the highest
// bin at or below the Nyquist frequency fs / 2, that is n / 2 rounded down
// (an odd length has no bin at fs / 2 itself). A bin above it is only the
// mirror image of one below, so nothing above it is shown or measured.
// 0 for a transform of no length.
int32_t NyquistBin(int32_t n);

// The last bin that holds a level in levels of bins 0..N (SpectrumLevels, a
// row of AvgBuffer): the Nyquist bin of their N-point transform. Bin 0 holds
// none either. 0 for no levels.
int32_t LastHeldBin(const std::vector<double>& levels);

// The record of channel ch can be analysed: every sample, its time increment
// and the sample rate are finite numbers.
bool RecordAnalysable(int16_t ch);

// Forgets the spectrum held (levels, axis, band and running average), so no
// reading or redraw can show it as the latest analysis.
void DropHeldSpectrum();

// Base-10 logarithm as ln(x) / ln(10). Not finite for x <= 0: callers test
// the argument first.
double Log10(double x);

// Back to the program-start values (no spectrum). For tests.
void ResetSpectrumState();

}  // namespace acquisition
