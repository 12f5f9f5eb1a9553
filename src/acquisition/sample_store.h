#pragma once
// The sample store: every acquired or loaded record of an analog channel.
// Channel-indexed by the channel number 1..4 (index 0 exists, unused). The
// per-channel arrays all share one bound B (indexes 0..B); a channel may
// hold fewer samples (NumPoints) than the bound. Read samples through
// SampleAt: past the record, or past the bound, it reads 0.
#include <array>
#include <cstdint>
#include <vector>

namespace acquisition {

inline constexpr int kChannelSlots = 5;
using ChannelArrays = std::array<std::vector<double>, kChannelSlots>;
using ChannelPlot = std::array<std::vector<int32_t>, kChannelSlots>;

extern std::array<int32_t, kChannelSlots> NumPoints;
extern ChannelArrays RawCodes;
extern ChannelArrays Volts;
extern ChannelArrays Times;
extern ChannelPlot PlotX;
extern ChannelPlot PlotY;
extern std::array<double, kChannelSlots> XIncrement;
extern std::array<double, kChannelSlots> XOrigin;
extern std::array<double, kChannelSlots> YOrigin;
extern std::array<int32_t, kChannelSlots> YReference;
extern double YIncrement;
extern double SampleRateK;    // kSa/s
extern double TimebaseScale;  // s/div
extern int32_t AllocatedPoints;
extern bool AcquireBusy;
extern int16_t FftExponent;
// The channel's samples are left from an earlier acquisition: its latest
// download ended without a record. The store keeps them, but they are never
// drawn, measured or saved as the latest acquisition; the next record of the
// channel (downloaded or loaded from a file) is current again.
extern std::array<bool, kChannelSlots> StaleRecord;

// Re-sizes RawCodes, Volts and Times to 0..bound for every channel keeping
// what fits; PlotX and PlotY are re-created empty (zeros) with that bound.
void ResizeSampleStore(int32_t bound);
// The current bound B (-1 when nothing is allocated).
int32_t StoreBound();

// Sample i of channel ch from one of the store's arrays: 0 when ch is not
// 1..4, i is negative, i is at or past NumPoints(ch), or i is past the
// array's bound. Never reads outside the arrays.
double SampleAt(const ChannelArrays& arr, int ch, int64_t i);
// The same for PlotX / PlotY (0 outside).
int32_t PlotAt(const ChannelPlot& arr, int ch, int64_t i);
// How many samples of channel ch can really be read: min(NumPoints, B+1).
int32_t ReadableCount(int ch);
// Channel ch (1..4) is displayed and its record is not stale: it is drawn.
bool ShownChannel(int ch);

// Back to the program-start values (empty store). For tests.
void ResetSampleStore();

}  // namespace acquisition
