#include "acquisition/FFTOstrevan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "acquisition/radix2.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "main_window/frmKeysight.h"
#include "platform/numbers.h"
#include "platform/ui_seams.h"

namespace acquisition {

std::vector<double> FftRealIn;
std::vector<double> FftRealOut;
std::vector<double> FftImagIn;
std::vector<double> FftImagOut;
std::vector<double> FftAlpha;
std::vector<double> FftBeta;

namespace {

// Bit-reversed order and per-stage twiddles of the module FFT, kept between
// calls so an unchanged length and unchanged tables cost no set-up.
Radix2Plan g_plan;

// The coefficient literal of the module FFT (not TwoPi).
constexpr double kTwiddleTwoPi = 6.28318530717958;

constexpr int32_t kDftTableSteps = 10000;  // quantisation: 1/10000 of a turn
constexpr int32_t kProgressMax = 32767;
constexpr double kProgressSpan = 65532;

// x + 1.5 * 2^52 lands where the spacing of doubles is exactly 1, so the
// addition itself rounds x to an integer, halves to even (the default
// rounding mode); valid for |x| < 2^51.
constexpr double kRoundMagic = 6755399441055744.0;
inline double RoundHalfEvenSmall(double x) { return (x + kRoundMagic) - kRoundMagic; }
// floor for 0 <= x < 2^51.
inline double FloorSmall(double x) {
  const double r = RoundHalfEvenSmall(x);
  return r > x ? r - 1 : r;
}

}  // namespace

bool IsPowerOfTwo(int32_t x) { return x >= 2 && (x & (x - 1)) == 0; }

uint8_t NumberOfBitsNeeded(int32_t powerOfTwo) {
  if (powerOfTwo <= 0) return 0;
  return static_cast<uint8_t>(std::countr_zero(static_cast<uint32_t>(powerOfTwo)));
}

int32_t ReverseBits(int32_t index, uint8_t numBits) {
  uint32_t r = 0;
  for (int i = 0; i < numBits; ++i) {
    r = (r << 1) | static_cast<uint32_t>(index & 1);
    index /= 2;
  }
  return static_cast<int32_t>(r);
}

void ComputeTwiddles(bool inverse) {
  const double a = inverse ? -kTwiddleTwoPi : kTwiddleTwoPi;
  const int64_t last = std::min<int64_t>(FftLength, static_cast<int64_t>(std::min(FftAlpha.size(), FftBeta.size())) - 1);
  for (int64_t k = 1; k <= last; ++k) {
    const double d = a / static_cast<double>(k);
    const double s = std::sin(0.5 * d);
    FftAlpha[static_cast<size_t>(k)] = 2 * s * s;
    FftBeta[static_cast<size_t>(k)] = std::sin(d);
  }
}

void Fourier(int32_t numSamples, bool inverse) {
  if (!IsPowerOfTwo(numSamples)) {
    platform::MsgBox("Error in procedure Fourier:\r\n NumSamples is " + platform::FormatInt(numSamples) +
                         ", which is not a positive integer power of two.",
                     platform::MsgButtons::OK, platform::MsgIcon::None, "Error!");
    return;
  }
  const size_t n = static_cast<size_t>(numSamples);
  if (FftRealOut.size() < n || FftImagOut.size() < n || FftAlpha.size() <= n || FftBeta.size() <= n) return;

  // Block size b = 2h takes alpha(b), beta(b); the factor then turns by
  // t = alpha Re + beta Im, Im = Im - alpha Im + beta Re, Re = Re - t.
  g_plan.PrepareTwiddles(
      numSamples,
      [](int32_t h, double& alpha, double& beta) {
        alpha = FftAlpha[static_cast<size_t>(2 * h)];
        beta = FftBeta[static_cast<size_t>(2 * h)];
      },
      [](double& wr, double& wi, double alpha, double beta) {
        const double t = alpha * wr + beta * wi;
        wi = wi - alpha * wi + beta * wr;
        wr = wr - t;
      });

  const int32_t* rev = g_plan.Reversal(numSamples, [](int32_t i, int bits) {
    return ReverseBits(i, static_cast<uint8_t>(bits));
  });
  double* re = FftRealOut.data();
  double* im = FftImagOut.data();
  const double* in = FftRealIn.data();
  if (FftRealIn.size() >= n) {
    g_plan.Scatter(numSamples, [in](int32_t i) { return in[i]; }, re);
  } else {  // a short input: the missing samples count as 0
    const size_t inCount = FftRealIn.size();
    for (size_t i = 0; i < n; ++i) re[rev[i]] = i < inCount ? in[i] : 0.0;
  }
  std::fill(im, im + n, 0.0);
  g_plan.Run(re, im, numSamples);

  if (inverse) {
    for (size_t i = 0; i < n; ++i) {
      re[i] = re[i] / numSamples;
      im[i] = im[i] / numSamples;
    }
  }
}

void ComputeDft() {
  const int32_t n = FftLength;
  const double twoPi = TwoPi;
  platform::ProgressBar& bar = frmKeysight::pgbFFT;

  std::vector<double> cosTable(kDftTableSteps + 1);
  std::vector<double> sinTable(kDftTableSteps + 1);
  for (int32_t q = 0; q <= kDftTableSteps; ++q) {
    cosTable[static_cast<size_t>(q)] = std::cos((twoPi / kDftTableSteps) * q);
    sinTable[static_cast<size_t>(q)] = -std::sin((twoPi / kDftTableSteps) * q);
  }
  const int32_t k = platform::ClampToInt32(n / 2.0);
  std::vector<double> binAngle(static_cast<size_t>(std::max(k, -1) + 1));
  for (int32_t b = 0; b <= k && n != 0; ++b) binAngle[static_cast<size_t>(b)] = (twoPi / n) * b;

  bar.SetRange(0, kProgressMax);
  bar.SetValue(0);
  // The bar holds 32767: the last bins of an odd length would step past it
  // (k x 65532/N exceeds 32767 once k > N/2), the bar stops at full.
  const double step = n != 0 ? kProgressSpan / n : 0;

  // Without a usable turn the quantisation has no meaning: every term fails
  // and is left out, the bins stay as they are.
  const bool usable = std::isfinite(twoPi) && twoPi > 0;
  const double perTurn = 1 / twoPi;
  const double toSteps = kDftTableSteps / twoPi;
  const int64_t lastSample = usable ? std::min<int64_t>(n, static_cast<int64_t>(FftRealIn.size()) - 1) : -1;
  const size_t outCount = std::min(FftRealOut.size(), FftImagOut.size());
  const double* x = FftRealIn.data();
  const double* c = cosTable.data();
  const double* s = sinTable.data();

  // Table positions are worked out a block of samples at a time (a loop the
  // compiler vectorises), then the sums run in sample order.
  constexpr int32_t kBlock = 512;
  std::array<int32_t, kBlock> pos{};
  for (int32_t bin = 0; bin <= k; ++bin) {
    if (DftAbort) return;
    if (static_cast<size_t>(bin) < outCount) {
      const double omega = binAngle[static_cast<size_t>(bin)];
      double re = FftRealOut[static_cast<size_t>(bin)];
      double im = FftImagOut[static_cast<size_t>(bin)];
      for (int64_t start = 0; start <= lastSample; start += kBlock) {
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(kBlock, lastSample - start + 1));
        for (int32_t j = 0; j < count; ++j) {
          const double theta = omega * static_cast<double>(start + j);
          const double turns = FloorSmall(theta * perTurn);
          const double u = (theta - turns * twoPi) * toSteps;
          const double q = RoundHalfEvenSmall(u);
          pos[static_cast<size_t>(j)] = q >= 0 && q <= kDftTableSteps ? static_cast<int32_t>(q) : -1;
        }
        for (int32_t j = 0; j < count; ++j) {
          const int32_t q = pos[static_cast<size_t>(j)];
          if (q < 0) continue;  // a term that cannot be looked up is left out
          const double v = x[start + j];
          re += v * c[q];
          im += v * s[q];
        }
      }
      FftRealOut[static_cast<size_t>(bin)] = re;
      FftImagOut[static_cast<size_t>(bin)] = im;
    }
    platform::DoEvents();
    bar.SetValue(platform::ClampToInt32(bin * step));
  }
  bar.SetValue(0);
}

void ResetFFTOstrevan() {
  FftRealIn.clear();
  FftRealOut.clear();
  FftImagIn.clear();
  FftImagOut.clear();
  FftAlpha.clear();
  FftBeta.clear();
  g_plan.Clear();
}

}  // namespace acquisition
