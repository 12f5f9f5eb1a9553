#include "acquisition/spectrum_compute.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

#include "acquisition/FFTOstrevan.h"
#include "acquisition/clsFourier.h"
#include "acquisition/sample_store.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "acquisition/zoom.h"
#include "display/spectrum_view.h"
#include "instrument/link.h"
#include "instrument/state.h"
#include "main_window/frmKeysight.h"
#include "main_window/startup.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace acquisition {

std::vector<double> SpectrumLevels;
std::vector<double> FreqAxis;
int16_t AvgPass = 0;
double SpectrumTop = 0;
double SpectrumBottom = 0;
double FreqStart = 0;
double FreqStop = 0;
std::vector<double> WindowCoefficients;
std::vector<std::vector<double>> AvgBuffer;
bool FftBusy = false;
int32_t AvgLength = 0;
double AvgSampleRateK = 0;
int16_t AvgFirstPass = 0;

double Log10(double x) { return std::log(x) / std::log(10.0); }

double BinFrequency(double bin, int32_t n) { return n > 0 ? bin * SampleRateK * 1000 / n : 0; }

int32_t NyquistBin(int32_t n) { return n > 0 ? n / 2 : 0; }

int32_t LastHeldBin(const std::vector<double>& levels) {
  return levels.empty() ? 0 : NyquistBin(platform::ClampToInt32(static_cast<double>(levels.size()) - 1));
}

bool RecordAnalysable(int16_t ch) {
  if (ch < 1 || ch >= kChannelSlots) return false;
  const size_t slot = static_cast<size_t>(ch);
  if (!std::isfinite(XIncrement[slot]) || !std::isfinite(SampleRateK)) return false;
  const auto& v = Volts[slot];
  const auto readable = static_cast<size_t>(std::max(ReadableCount(ch), 0));
  return std::all_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(readable, v.size())),
                     [](double x) { return std::isfinite(x); });
}

void DropHeldSpectrum() {
  SpectrumLevels.clear();
  FreqAxis.clear();
  FreqStart = FreqStop = 0;
  AvgLength = 0;
  SpectrumReady = false;
}

void ResetSpectrumState() {
  SpectrumLevels.clear();
  FreqAxis.clear();
  AvgPass = 0;
  SpectrumTop = SpectrumBottom = FreqStart = FreqStop = 0;
  WindowCoefficients.clear();
  AvgBuffer.clear();
  FftBusy = false;
  AvgLength = 0;
  AvgSampleRateK = 0;
  AvgFirstPass = 0;
}

namespace {

constexpr int16_t kEngineObject = 1;
constexpr int16_t kEngineModuleFft = 2;
constexpr int16_t kEngineDft = 3;

constexpr int16_t kScaleDbv = 0;
constexpr int16_t kScaleDbm = 1;
constexpr int16_t kScaleVrms = 2;

constexpr double kTopSeed = -5000;  // seed of the maximum search
constexpr double kDbvBottom = -120;
constexpr double kDbmBottom = -110;
constexpr double kLoad = 50;        // ohm
constexpr double kMilliwatt = 0.001;

// The pass skips a step that fails and goes on with the next one.
template <class F>
void Step(F&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

bool WindowMinimized() {
  const frmKeysight::Window* w = frmKeysight::Instance();
  return w && w->isMinimized();
}

// W(i) of the window over a period of `period` intervals; nullopt when the
// period has no length (a record of two points) and the window needs one.
std::optional<double> WindowPoint(int16_t window, int64_t i, int64_t period) {
  if (window == 0) return 1.0;
  if (period == 0) return std::nullopt;
  const double x = static_cast<double>(i) / static_cast<double>(period);
  auto c = [&](int k) { return std::cos(k * TwoPi * x); };
  switch (window) {
    case 1: return 0.54 - 0.46 * c(1);
    case 2: return 0.42 - 0.5 * c(1) + 0.08 * c(2);
    case 3: return 0.35875 - 0.48829 * c(1) + 0.14128 * c(2) - 0.01168 * c(3);
    case 4: return 0.3635819 - 0.4891775 * c(1) + 0.1365995 * c(2) - 0.0106144 * c(3);
    case 5: return 1 - 1.93 * c(1) + 1.29 * c(2) - 0.388 * c(3) + 0.032 * c(4);
    case 6: return 0.5 * (1 - c(1));
    default: return 1.0;  // no such window: the record goes in unshaped
  }
}

double WindowAt(int64_t i) {
  return i >= 0 && static_cast<uint64_t>(i) < WindowCoefficients.size() ? WindowCoefficients[static_cast<size_t>(i)]
                                                                         : 0.0;
}

// The window table for n-point passes; only the real samples are shaped
// when the record got a zero tail.
void BuildWindow(int16_t ch, int32_t n) {
  const size_t size = static_cast<size_t>(n) + 1;
  int64_t m = n;
  if (FftZeroPadded) m = ch >= 1 && ch < kChannelSlots ? int64_t{NumPoints[static_cast<size_t>(ch)]} - 1 : -1;
  Step([&] {
    WindowCoefficients.assign(size, 0.0);
    const int64_t last = std::min<int64_t>(m, n);
    for (int64_t i = 0; i <= last; ++i)
      if (auto w = WindowPoint(FftWindow, i, m - 1)) WindowCoefficients[static_cast<size_t>(i)] = *w;
  });
}

// The pass that starts a running average: the window table and the pass
// buffer for its length, and the grid its later passes must share.
void StartAverage(int16_t ch, int32_t n, int64_t pass) {
  BuildWindow(ch, n);
  const size_t size = static_cast<size_t>(n) + 1;
  Step([&] {
    const size_t rows = static_cast<size_t>(std::max<int32_t>(AverageCount, 0)) + 1;
    AvgBuffer.assign(rows, std::vector<double>(size, 0.0));
  });
  AvgLength = n;
  AvgSampleRateK = SampleRateK;
  AvgFirstPass = static_cast<int16_t>(std::clamp<int64_t>(pass, 1, INT16_MAX));
}

// A record that cannot be analysed leaves no spectrum, and no average for
// the next pass to add to.
void RefuseRecord(int16_t ch) {
  DropHeldSpectrum();
  instrument::ShowStatus("Record of Channel " + platform::FormatInt(ch) +
                         " holds values that are not finite numbers: no spectrum");
}

// The text of the stop box as a number of the user's locale; nullopt when it
// holds none (the limit is then left out).
std::optional<double> StopBoxMHz() {
  bool ok = false;
  const double v = QLocale().toDouble(QString::fromStdString(frmKeysight::txtMHz[2].Text()).trimmed(), &ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

void ApplyBandwidthLimit(int32_t n) {
  if (!frmKeysight::ssrBW.Value()) return;
  const std::optional<double> mhz = StopBoxMHz();
  if (!mhz) return;
  const double limit = *mhz * 1000000;
  if (!(limit < FreqStop)) return;
  FreqStop = limit;
  const double binWidth = BinFrequency(1, n);
  if (!(binWidth > 0)) return;  // no rate: the bin of the limit is unknown
  if (auto end = platform::ToInt32(FreqStop / binWidth)) ZoomEnd = *end;
  if (int64_t{ZoomEnd} < int64_t{ZoomStart} + 10 && ZoomStart <= INT32_MAX - 10) {
    // Widened, but never past the Nyquist bin.
    const int32_t top = NyquistBin(n);
    ZoomEnd = ZoomStart < top ? std::min(ZoomStart + 10, top) : ZoomStart + 10;
    FreqStop = BinFrequency(ZoomEnd, n);
  }
}

// The level of an RMS voltage in the unit `scale`; a voltage of 0 has no
// logarithm and reads as the bottom of the dB scales.
std::optional<double> LevelOf(double v, int16_t scale) {
  switch (scale) {
    case kScaleDbv: return v > 0 ? 20 * Log10(v) : kDbvBottom;
    case kScaleDbm: {
      const double p = (v * v / kLoad) / kMilliwatt;
      return p > 0 ? 10 * Log10(p) : kDbmBottom;
    }
    case kScaleVrms: return v;
    default: return std::nullopt;
  }
}

// The RMS voltage a level in the unit `scale` stands for. The bottom of a dB
// scale is where a bin of no voltage was put: it stands for 0 V.
std::optional<double> VoltsOf(double level, int16_t scale) {
  switch (scale) {
    case kScaleDbv: return level == kDbvBottom ? 0 : std::pow(10.0, level / 20);
    case kScaleDbm: return level == kDbmBottom ? 0 : std::sqrt(std::pow(10.0, level / 10) * kMilliwatt * kLoad);
    case kScaleVrms: return level;
    default: return std::nullopt;
  }
}

// Levels of bins 1 .. last (bin 0 and bins past fs / 2 hold none) from the
// unit `from` into the unit `to`.
void Reexpress(std::vector<double>& levels, int64_t last, int16_t from, int16_t to) {
  const int64_t end = std::min(last, static_cast<int64_t>(levels.size()) - 1);
  for (int64_t j = 1; j <= end; ++j) {
    double& level = levels[static_cast<size_t>(j)];
    if (const auto v = VoltsOf(level, from))
      if (const auto y = LevelOf(*v, to)) level = *y;
  }
}

// The dB scales: eight divisions of a whole step from the fixed bottom up to
// at least the highest level.
void FitDbRange(double bottom) {
  SpectrumBottom = bottom;
  const double d = (SpectrumTop - SpectrumBottom) / 8;
  int16_t s = 0;
  if (d < 10) {
    s = 10;
  } else if (d <= 15) {
    s = 15;
  } else if (d <= 20) {
    s = 20;
  } else if (d <= 25) {
    s = 25;
  } else if (d <= 30) {
    s = 30;
  } else if (auto wide = platform::ToInt16((SpectrumTop - SpectrumBottom) / 7)) {
    s = *wide;
  } else {
    return;  // not a usable number: the top stays the highest level
  }
  SpectrumTop = SpectrumBottom + 8.0 * s;
}

// The vertical range of channel ch's levels of bins 1 .. last in the unit of
// FftScale: in dB from the scale's bottom up to the highest level (bin 1
// never counts), in V RMS four divisions of the channel's V/div.
void FitVerticalRange(int16_t ch, int64_t last) {
  SpectrumTop = kTopSeed;
  const int64_t end = std::min(last, static_cast<int64_t>(SpectrumLevels.size()) - 1);
  for (int64_t j = 2; j <= end; ++j) SpectrumTop = std::max(SpectrumTop, SpectrumLevels[static_cast<size_t>(j)]);
  switch (FftScale) {
    case kScaleDbv: FitDbRange(kDbvBottom); break;
    case kScaleDbm: FitDbRange(kDbmBottom); break;
    case kScaleVrms:
      SpectrumTop = ch >= 1 && ch <= 4 ? 4 * instrument::Channels[static_cast<size_t>(ch)].Scale : 0;
      SpectrumBottom = 0;
      break;
    default: break;
  }
}

}  // namespace

void ReexpressSpectrum(int16_t fromScale) {
  const int16_t to = FftScale;
  if (fromScale == to || SpectrumLevels.empty()) return;
  Reexpress(SpectrumLevels, LastHeldBin(SpectrumLevels), fromScale, to);
  // The passes of the running average too, so that the next pass averages
  // with them in its own unit.
  if (AvgLength > 0) {
    const int64_t rows = static_cast<int64_t>(AvgBuffer.size());
    for (int64_t p = std::max<int64_t>(AvgFirstPass, 1); p <= std::min<int64_t>(AvgPass, rows - 1); ++p) {
      auto& row = AvgBuffer[static_cast<size_t>(p)];
      Reexpress(row, LastHeldBin(row), fromScale, to);
    }
  }
  FitVerticalRange(instrument::FftChannel, LastHeldBin(SpectrumLevels));
  // While a pass runs it draws its own levels (and draws them again when the
  // unit changed under its drawing); a spectrum on the screen is drawn here.
  if (!instrument::ScopeView && SpectrumReady) display::RedrawSpectrum();
}

void ComputeSpectrum(int16_t ch, int32_t offset) {
  if (WindowMinimized() || FftBusy) return;
  platform::BusyPointer pointer(platform::Pointer::ArrowHourglass);
  SpectrumReady = false;
  FftBusy = true;
  platform::ProgressBar& bar = frmKeysight::pgbFFT;
  struct PassEnd {
    platform::ProgressBar& bar;
    ~PassEnd() {
      bar.SetValue(0);
      FftBusy = false;
    }
  } passEnd{bar};
  bar.SetValue(0);
  instrument::FftChannel = ch;

  if (FftLength <= 0) {
    platform::MsgBox("No data", platform::MsgButtons::OK, platform::MsgIcon::Critical, "Veltrane");
    return;
  }
  // A NaN or an infinity would make every bin of every engine meaningless.
  if (!RecordAnalysable(ch)) {
    RefuseRecord(ch);
    return;
  }
  // The length, engine and pass number of this pass: a yield inside the DFT
  // may run code that changes the shared values.
  const int32_t n = FftLength;
  const int16_t engine = FourierAlgoUsed;
  const int64_t pass = AvgPass;
  const size_t size = static_cast<size_t>(n) + 1;

  Step([&] {
    SpectrumLevels.assign(size, 0.0);
    FreqAxis.assign(size, 0.0);
  });
  // A pass on another frequency grid than the running average's (another
  // length or rate) cannot be averaged with it bin by bin: it starts again.
  if (pass == 1 || n != AvgLength || SampleRateK != AvgSampleRateK) StartAverage(ch, n, pass);

  // The window's coherent gain: the mean, over the transform length, of the
  // window points that shape a recorded sample. A tone on a bin then reads
  // its own level whatever the window, the zero tail or the engine.
  double shaped = 0;
  const int64_t readable = ReadableCount(ch);

  // Prepare the engine and feed it the windowed record.
  clsFourier* object = engine == kEngineObject ? mainwin::FourierEngine.get() : nullptr;
  bool objectReady = false;
  if (engine == kEngineObject) {
    Step([&] {
      if (!object) return;
      object->NumberOfSamples(n);
      objectReady = true;
    });
    if (objectReady) {
      Step([&] {
        for (int32_t i = 1; i <= n; ++i) {
          object->RealIn(i, SampleAt(Volts, ch, i) * WindowAt(i));
          object->ImagIn(i, 0);
          if (i < readable) shaped += WindowAt(i);
        }
      });
    }
  } else {
    // Every other engine number gets fresh (zero) arrays too, so no output
    // of an earlier pass can show as this one's.
    Step([&] {
      for (auto* a : {&FftRealIn, &FftRealOut, &FftImagIn, &FftImagOut}) a->assign(size, 0.0);
      if (engine == kEngineModuleFft)
        for (auto* a : {&FftAlpha, &FftBeta}) a->assign(size, 0.0);
    });
    const size_t inCount = FftRealIn.size();
    // The module FFT transforms elements 0..N-1, the DFT 0..N.
    const int64_t transformed = engine == kEngineModuleFft ? int64_t{n} - 1 : n;
    for (int64_t i = 1; i <= n && static_cast<uint64_t>(i) < inCount; ++i) {
      FftRealIn[static_cast<size_t>(i)] = SampleAt(Volts, ch, int64_t{offset} + i) * WindowAt(i);
      if (i <= transformed && int64_t{offset} + i < readable) shaped += WindowAt(i);
    }
    if (engine == kEngineModuleFft) {
      Step([] { ComputeTwiddles(false); });
      Step([n] { Fourier(n, false); });
    } else if (engine == kEngineDft) {
      Step([] { ComputeDft(); });
    }
  }

  // Frequency range of the shown bins, then the bandwidth limit.
  FreqStart = BinFrequency(ZoomStart, n);
  FreqStop = BinFrequency(ZoomEnd, n);
  ApplyBandwidthLimit(n);

  // Levels of bins 1 .. the Nyquist bin, stored for this pass and averaged
  // over the passes.
  const int64_t bins = NyquistBin(n);
  const int64_t rows = static_cast<int64_t>(AvgBuffer.size());
  const double rootTwo = std::pow(2.0, 0.5);
  const double gain = shaped / n;
  const int64_t firstRow = AvgFirstPass;
  for (int64_t j = 1; j <= bins && static_cast<uint64_t>(j) < SpectrumLevels.size(); ++j) {
    const size_t jj = static_cast<size_t>(j);
    std::optional<double> magnitude;
    if (engine == kEngineObject) {
      // The object's property index i addresses its output element i - 1:
      // bin j, at j x fs / N like the module engines' element j, is index j + 1.
      if (objectReady && j + 1 <= n) Step([&] { magnitude = object->ComplexOut(static_cast<int32_t>(j + 1)); });
    } else if (jj < FftRealOut.size() && jj < FftImagOut.size()) {
      magnitude = std::sqrt(FftRealOut[jj] * FftRealOut[jj] + FftImagOut[jj] * FftImagOut[jj]);
    }
    if (jj < FreqAxis.size()) FreqAxis[jj] = BinFrequency(static_cast<double>(j), n);
    // An engine that failed leaves nothing to read: such a bin reads as an
    // empty one, never as an output of an earlier pass. The tone's amplitude
    // is 2 m / (N x gain); its RMS value that over the square root of 2.
    const double amplitude = gain > 0 ? 2 * magnitude.value_or(0.0) / (n * gain) : 0;
    const std::optional<double> level = LevelOf(amplitude / rootTwo, FftScale);

    // The buffer keeps the shape the running average started with: a pass or
    // bin outside it is not stored, and such a bin shows this pass's level.
    const bool inShape = pass >= 1 && rows > 1 && jj < AvgBuffer[1].size();
    if (level && inShape && pass < rows) AvgBuffer[static_cast<size_t>(pass)][jj] = *level;
    if (inShape && firstRow >= 1 && firstRow <= std::min(pass, rows - 1)) {
      const int64_t held = std::min(pass, rows - 1);
      double sum = 0;
      for (int64_t p = firstRow; p <= held; ++p) sum += AvgBuffer[static_cast<size_t>(p)][jj];
      SpectrumLevels[jj] = sum / static_cast<double>(held - firstRow + 1);
    } else if (level) {
      SpectrumLevels[jj] = *level;
    }
  }
  FitVerticalRange(ch, bins);

  const int16_t drawnScale = FftScale;
  Step([ch] { display::DrawSpectrum(ch, 0); });
  platform::DoEvents();
  // A unit chosen during the yield has re-expressed the levels just drawn:
  // they are drawn again in it.
  if (FftScale != drawnScale && !instrument::ScopeView) Step([] { display::RedrawSpectrum(); });
  if (pass < AverageCount) platform::SleepMs(1000);
  SpectrumReady = true;
}

}  // namespace acquisition
