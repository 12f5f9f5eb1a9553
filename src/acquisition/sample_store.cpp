/*
 * Holds the channel records in namespace-level arrays shared by acquisition, spectrum and display
 * code, with bounds-checked readers for them. ResizeSampleStore sets the common bound, while
 * NumPoints tells how much of it a channel fills; the two change separately, so sample readers
 * must respect both. Nothing here locks the arrays.
 */
#include "acquisition/sample_store.h"

#include <algorithm>

#include "instrument/state.h"

namespace acquisition {

std::array<int32_t, kChannelSlots> NumPoints{};
ChannelArrays RawCodes;
ChannelArrays Volts;
ChannelArrays Times;
ChannelPlot PlotX;
ChannelPlot PlotY;
std::array<double, kChannelSlots> XIncrement{};
std::array<double, kChannelSlots> XOrigin{};
std::array<double, kChannelSlots> YOrigin{};
std::array<int32_t, kChannelSlots> YReference{};
double YIncrement = 0;
double SampleRateK = 0;
double TimebaseScale = 0;
int32_t AllocatedPoints = 0;
bool AcquireBusy = false;
int16_t FftExponent = 0;
std::array<bool, kChannelSlots> StaleRecord{};

void ResizeSampleStore(int32_t bound) {
  if (bound < 0) bound = 0;
  // The bound is the last index: 1000 gives 1001 elements, and a negative bound still leaves one.
  const size_t n = static_cast<size_t>(bound) + 1;
  for (int c = 0; c < kChannelSlots; ++c) {
    // Shrinking cuts samples off without lowering NumPoints, so the count can exceed what is
    // stored.
    RawCodes[c].resize(n, 0.0);
    Volts[c].resize(n, 0.0);
    Times[c].resize(n, 0.0);
    PlotX[c].assign(n, 0);
    PlotY[c].assign(n, 0);
  }
}

// Times is measured because a spectrum's zero padding can lengthen Volts alone.
int32_t StoreBound() { return static_cast<int32_t>(Times[0].size()) - 1; }

double SampleAt(const ChannelArrays& arr, int ch, int64_t i) {
  if (ch < 0 || ch >= kChannelSlots || i < 0) return 0.0;
  if (i >= NumPoints[static_cast<size_t>(ch)]) return 0.0;
  const auto& v = arr[static_cast<size_t>(ch)];
  if (static_cast<uint64_t>(i) >= v.size()) return 0.0;
  return v[static_cast<size_t>(i)];
}

// Unlike SampleAt, this ignores NumPoints, so an index past the record but inside the array
// returns the stored value.
int32_t PlotAt(const ChannelPlot& arr, int ch, int64_t i) {
  if (ch < 0 || ch >= kChannelSlots || i < 0) return 0;
  const auto& v = arr[static_cast<size_t>(ch)];
  if (static_cast<uint64_t>(i) >= v.size()) return 0;
  return v[static_cast<size_t>(i)];
}

int32_t ReadableCount(int ch) {
  if (ch < 0 || ch >= kChannelSlots) return 0;
  int64_t n = NumPoints[static_cast<size_t>(ch)];
  int64_t cap = static_cast<int64_t>(Times[static_cast<size_t>(ch)].size());
  // With NumPoints 1000 and 501 times stored, this gives 501; a negative count gives 0.
  return static_cast<int32_t>(std::max<int64_t>(0, std::min(n, cap)));
}

bool ShownChannel(int ch) {
  if (ch < 1 || ch > 4) return false;
  const auto c = static_cast<size_t>(ch);
  return instrument::Channels[c].Displayed && !StaleRecord[c];
}

void ResetSampleStore() {
  NumPoints.fill(0);
  for (int c = 0; c < kChannelSlots; ++c) {
    RawCodes[c].clear();
    Volts[c].clear();
    Times[c].clear();
    PlotX[c].clear();
    PlotY[c].clear();
  }
  XIncrement.fill(0);
  XOrigin.fill(0);
  YOrigin.fill(0);
  YReference.fill(0);
  YIncrement = 0;
  SampleRateK = 0;
  TimebaseScale = 0;
  AllocatedPoints = 0;
  AcquireBusy = false;
  FftExponent = 0;
  StaleRecord.fill(false);
}

}  // namespace acquisition
