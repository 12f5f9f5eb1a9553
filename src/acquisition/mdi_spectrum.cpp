#include "acquisition/mdi_spectrum.h"

#include <algorithm>
#include <exception>

#include "acquisition/sample_store.h"
#include "acquisition/spectrum.h"
#include "acquisition/spectrum_compute.h"
#include "acquisition/sweep.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "display/layout.h"
#include "display/screen.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "platform/numbers.h"

namespace acquisition {

bool MdiBusy = false;

namespace {

constexpr int kLargestExponent = 19;  // 2^19 samples: the largest download
constexpr int16_t kEngineModuleFft = 2;

template <class F>
void Step(F&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

// Every channel's Volts made to hold index `index`, keeping what it holds;
// a channel that already reaches it is left as it is.
void GrowVoltsToHold(int32_t index) {
  const size_t size = static_cast<size_t>(index) + 1;
  for (auto& v : Volts)
    if (v.size() < size) v.resize(size, 0.0);
}

// Fixes the transform of a window of n samples: the largest power of two
// not above n, or, when the next power of two passes the record's last
// index, that power with the record's tail read as zeros.
void WindowLength(int16_t ch, int64_t n) {
  int k = 0;
  while (k <= kLargestExponent && (int64_t{1} << k) <= n) ++k;
  FftLength = static_cast<int32_t>(int64_t{1} << (k - 1));  // n >= 1, so k >= 1
  FftPaddedLength = static_cast<int32_t>(int64_t{1} << k);
  FftResolution = SampleRateK / FftLength * 1000;
  const size_t slot = static_cast<size_t>(ch);
  const int32_t points = NumPoints[slot];
  const int32_t lastIndex = points - 1;
  if (FftPaddedLength > lastIndex && k <= kLargestExponent) {
    const int32_t padded = FftPaddedLength;
    Step([&] {
      GrowVoltsToHold(padded);
      auto& v = Volts[slot];
      std::fill(v.begin() + std::clamp<int64_t>(points, 0, padded + 1), v.begin() + padded + 1, 0.0);
    });
    FftLength = padded;
    FftZeroPadded = true;
    if (lastIndex > 0) FftResolution = SampleRateK / lastIndex * 1000;
  }
}

}  // namespace

void MDISpectrum(int32_t first, int32_t last, bool) {
  if (!instrument::MdiSpectrumOn || MdiBusy) return;
  // A redraw inside a download's or a spectrum pass's yield (a cursor moved
  // there) would analyse a record that is being replaced.
  if ((AcquireBusy || SpectrumBusy) && RefuseDuringAcquisition()) return;
  MdiBusy = true;
  struct Done {
    ~Done() { MdiBusy = false; }
  } done;

  const int16_t ch = instrument::ActiveChannel;
  // A hidden channel, or one whose latest download found no record, has no
  // window of this acquisition to analyse.
  if (!ShownChannel(ch)) return;
  const int64_t n = int64_t{last} - first;
  FftLength = platform::ClampToInt32(static_cast<double>(n));
  if (n <= 0) return;

  Step([] { display::DrawScreen(false, false); });
  AvgPass = 1;
  frmKeysight::lblAVGCount.SetCaption("1");
  ZoomMode = 2;
  FourierAlgoUsed = kEngineModuleFft;

  // The window's own padding, not left over from the last read-out.
  FftZeroPadded = false;
  WindowLength(ch, n);
  ZoomStart = 1;
  ZoomEnd = NyquistBin(FftLength);

  Step([ch, first] { ComputeSpectrum(ch, first); });

  // Back to the time view's state: the whole record, the shown window.
  ZoomStart = first;
  ZoomEnd = last;
  FftLength = NumPoints[static_cast<size_t>(ch)] - 1;
  ZoomMode = 0;
  instrument::ScopeView = true;
  display::GridTop = display::ScopeTop;
  display::GridBottom = display::ScopeBottom;
}

}  // namespace acquisition
