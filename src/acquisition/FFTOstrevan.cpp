#include "acquisition/FFTOstrevan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "acquisition/radix2.h"
#include "acquisition/simd.h"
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
// rounding mode); valid for |x| < 2^51, far beyond any angle here.
constexpr double kRoundMagic = 6755399441055744.0;

struct DftTurn {
  double omega;    // the bin's angle step
  double twoPi;    // the program's turn
  double perTurn;  // 1 / twoPi
  double toSteps;  // 10000 / twoPi
};

// The table position of sample n's angle: theta = omega n; t = floor(theta /
// turn); u = (theta - t turn) x 10000 / turn, rounded half to even. -1 when
// it falls outside the table, so the term is left out.
inline int32_t TablePosition(const DftTurn& d, double n) {
  const double theta = d.omega * n;
  const double x = theta * d.perTurn;
  double t = (x + kRoundMagic) - kRoundMagic;
  t = t - (t > x ? 1.0 : 0.0);  // floor, for x >= 0
  const double u = (theta - t * d.twoPi) * d.toSteps;
  const double q = (u + kRoundMagic) - kRoundMagic;
  return q >= 0 && q <= kDftTableSteps ? static_cast<int32_t>(q) : -1;
}

// C(q) and S(q) side by side: one cache line serves both look-ups.
struct CosSin {
  double c;
  double s;
};

// Adds sum x(n) C(q(n)) and sum x(n) S(q(n)) over n = 0..last to sumRe and
// sumIm, in sample order.
void AccumulateBin(const DftTurn& d, const double* x, int64_t last, const CosSin* table, double& sumRe,
                   double& sumIm) {
  double re = sumRe, im = sumIm;  // kept in registers: the tables cannot alias them
  int64_t n = 0;
#if VELTRANE_SSE2
  // Two positions at a time (the same operations as TablePosition in each
  // lane); the sums still take the terms one by one.
  const __m128d omega = _mm_set1_pd(d.omega), perTurn = _mm_set1_pd(d.perTurn);
  const __m128d twoPi = _mm_set1_pd(d.twoPi), toSteps = _mm_set1_pd(d.toSteps);
  const __m128d magic = _mm_set1_pd(kRoundMagic), one = _mm_set1_pd(1.0), two = _mm_set1_pd(2.0);
  const __m128d top = _mm_set1_pd(kDftTableSteps), none = _mm_set1_pd(-1.0), zero = _mm_setzero_pd();
  __m128d index = _mm_set_pd(1.0, 0.0);
  for (; n + 1 <= last; n += 2) {
    const __m128d theta = _mm_mul_pd(omega, index);
    const __m128d xt = _mm_mul_pd(theta, perTurn);
    __m128d t = _mm_sub_pd(_mm_add_pd(xt, magic), magic);
    t = _mm_sub_pd(t, _mm_and_pd(_mm_cmpgt_pd(t, xt), one));
    const __m128d u = _mm_mul_pd(_mm_sub_pd(theta, _mm_mul_pd(t, twoPi)), toSteps);
    const __m128d q = _mm_sub_pd(_mm_add_pd(u, magic), magic);
    const __m128d ok = _mm_and_pd(_mm_cmpge_pd(q, zero), _mm_cmple_pd(q, top));
    const __m128i qi = _mm_cvttpd_epi32(_mm_or_pd(_mm_and_pd(ok, q), _mm_andnot_pd(ok, none)));
    index = _mm_add_pd(index, two);
    const int32_t q0 = _mm_cvtsi128_si32(qi);
    const int32_t q1 = _mm_cvtsi128_si32(_mm_shuffle_epi32(qi, 1));
    if (q0 >= 0) {
      re += x[n] * table[q0].c;
      im += x[n] * table[q0].s;
    }
    if (q1 >= 0) {
      re += x[n + 1] * table[q1].c;
      im += x[n + 1] * table[q1].s;
    }
  }
#endif
  for (; n <= last; ++n) {
    const int32_t q = TablePosition(d, static_cast<double>(n));
    if (q < 0) continue;
    re += x[n] * table[q].c;
    im += x[n] * table[q].s;
  }
  sumRe = re;
  sumIm = im;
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
  const int64_t size = static_cast<int64_t>(std::min(FftAlpha.size(), FftBeta.size()));
  const int64_t last = std::min<int64_t>(FftLength, size - 1);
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

  // C(q) = cos(TwoPi/10000 q), S(q) = -sin(TwoPi/10000 q), q = 0..10000.
  std::vector<CosSin> table(kDftTableSteps + 1);
  for (int32_t q = 0; q <= kDftTableSteps; ++q)
    table[static_cast<size_t>(q)] = {std::cos((twoPi / kDftTableSteps) * q), -std::sin((twoPi / kDftTableSteps) * q)};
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
  const int64_t lastSample = usable ? std::min<int64_t>(n, static_cast<int64_t>(FftRealIn.size()) - 1) : -1;
  const size_t outCount = std::min(FftRealOut.size(), FftImagOut.size());
  for (int32_t bin = 0; bin <= k; ++bin) {
    if (DftAbort) return;
    if (static_cast<size_t>(bin) < outCount) {
      const DftTurn turn{binAngle[static_cast<size_t>(bin)], twoPi, 1 / twoPi, kDftTableSteps / twoPi};
      AccumulateBin(turn, FftRealIn.data(), lastSample, table.data(), FftRealOut[static_cast<size_t>(bin)],
                    FftImagOut[static_cast<size_t>(bin)]);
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
