#pragma once
// The module Fourier engines that work on the module arrays below: the
// in-place radix-2 FFT (Fourier, with its twiddle tables from
// ComputeTwiddles) and the DFT with quantised cosine and sine tables
// (ComputeDft), which moves the progress bar pgbFFT, yields once per output
// bin and stops between two bins when DftAbort is set.
//
// The spectrum computation dimensions every array 0..N (all 0) on each pass,
// N = FftLength, fills FftRealIn and calls the engine. With the tables of
// ComputeTwiddles(false) the FFT gives X(k) = sum x(n) e^(+2 pi i nk/N),
// unscaled; ComputeTwiddles(true) gives the negative exponent, and Inverse in
// Fourier only adds the division by N. The DFT gives bin k = sum over the
// N + 1 samples 0..N of x(n) e^(-i theta), theta = 2 pi kn/N quantised to
// 1/10000 of a turn, unscaled, for the bins 0..N/2 (rounded half to even).
#include <cstdint>
#include <vector>

namespace acquisition {

extern std::vector<double> FftRealIn;   // real input; the FFT reads 0..N-1, the DFT 0..N
extern std::vector<double> FftRealOut;  // real output per bin
extern std::vector<double> FftImagIn;   // dimensioned with the others, never read
extern std::vector<double> FftImagOut;  // imaginary output per bin
extern std::vector<double> FftAlpha;    // recurrence coefficient alpha by block size 1..N
extern std::vector<double> FftBeta;     // recurrence coefficient beta by block size 1..N

// Fills FftAlpha(k) and FftBeta(k) for k = 1..FftLength.
void ComputeTwiddles(bool inverse);
// Transforms FftRealIn(0..numSamples-1) into FftRealOut / FftImagOut. A
// length that is not a power of two (or below 2) gets the "Error!" message
// and leaves the outputs as they were; so do output or twiddle arrays too
// short for the length (without a message: the caller dimensions them).
void Fourier(int32_t numSamples, bool inverse);
// Adds the DFT of FftRealIn(0..FftLength) into FftRealOut / FftImagOut(0..K).
void ComputeDft();

// True when x >= 2 and a power of two.
bool IsPowerOfTwo(int32_t x);
// The index of the lowest set bit: the base-2 logarithm of a power of two.
// 0 for 0 and negative values.
uint8_t NumberOfBitsNeeded(int32_t powerOfTwo);
// The low numBits bits of index in reverse order.
int32_t ReverseBits(int32_t index, uint8_t numBits);

void ResetFFTOstrevan();

}  // namespace acquisition
