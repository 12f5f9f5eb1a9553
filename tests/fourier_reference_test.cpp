// The three engines against FFTW on one random record of 2^14 points. FFTW's
// FFTW_BACKWARD is the unscaled positive-exponent transform the two FFT
// engines compute forward; FFTW_FORWARD scaled by 1/N is their reverse. The
// DFT uses the negative exponent over the N + 1 samples 0..N, and sample N
// sits on whole turns, so its bin k is FFTW_FORWARD(x(0..N-1))[k] + x(N).
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "acquisition/FFTOstrevan.h"
#include "acquisition/clsFourier.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "support/fftw_reference.h"
#include "support/reset.h"

using namespace acquisition;
using cd = std::complex<double>;

namespace {

constexpr int kN = 1 << 14;

// Largest deviation relative to the largest reference bin.
double RelativeError(const std::vector<cd>& got, const std::vector<cd>& want) {
  double err = 0, scale = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    err = std::max(err, std::abs(got[i] - want[i]));
    scale = std::max(scale, std::abs(want[i]));
  }
  return err / scale;
}

std::vector<cd> Scaled(std::vector<cd> v, double f) {
  for (auto& x : v) x *= f;
  return v;
}

class FourierReferenceTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    TwoPi = 2 * 3.14159265358979;
    std::mt19937_64 gen(20240611);
    std::uniform_real_distribution<double> u(-1, 1);
    record.resize(kN + 1);
    for (auto& v : record) v = u(gen);
    first.assign(record.begin(), record.begin() + kN);
  }
  void DimensionModule() {
    for (auto* a : {&FftRealIn, &FftRealOut, &FftImagIn, &FftImagOut, &FftAlpha, &FftBeta})
      a->assign(kN + 1, 0.0);
    FftLength = kN;
    std::copy(record.begin(), record.end(), FftRealIn.begin());
  }
  std::vector<cd> ModuleOut(size_t count) const {
    std::vector<cd> r(count);
    for (size_t i = 0; i < count; ++i) r[i] = cd(FftRealOut[i], FftImagOut[i]);
    return r;
  }
  std::vector<double> record;  // samples 0..N
  std::vector<double> first;   // samples 0..N-1
};

}  // namespace

TEST_F(FourierReferenceTest, FftObjectMatchesInBothDirections) {
  for (bool reverse : {false, true}) {
    clsFourier f;
    f.TransformReverse(reverse);
    f.NumberOfSamples(kN);
    for (int i = 1; i <= kN; ++i) {
      f.RealIn(i, first[static_cast<size_t>(i - 1)]);
      f.ImagIn(i, 0);
    }
    std::vector<cd> got(kN);
    for (int i = 1; i <= kN; ++i) got[static_cast<size_t>(i - 1)] = cd(f.RealOut(i), f.ImagOut(i));
    const auto want = reverse ? Scaled(Fftw(first, FFTW_FORWARD), 1.0 / kN) : Fftw(first, FFTW_BACKWARD);
    EXPECT_LT(RelativeError(got, want), 1e-9) << "reverse " << reverse;
    EXPECT_NEAR(f.ComplexOut(2), std::abs(want[1]), 1e-9 * std::abs(want[1]));
  }
}

TEST_F(FourierReferenceTest, ModuleFftMatchesInBothDirections) {
  for (bool inverse : {false, true}) {
    DimensionModule();
    ComputeTwiddles(inverse);
    Fourier(kN, inverse);
    const auto want = inverse ? Scaled(Fftw(first, FFTW_FORWARD), 1.0 / kN) : Fftw(first, FFTW_BACKWARD);
    EXPECT_LT(RelativeError(ModuleOut(kN), want), 1e-9) << "inverse " << inverse;
  }
}

TEST_F(FourierReferenceTest, DftMatchesWithinItsQuantisation) {
  DimensionModule();
  ComputeDft();
  const int bins = kN / 2 + 1;
  auto want = Fftw(first, FFTW_FORWARD);
  want.resize(bins);
  for (auto& w : want) w += record[kN];
  const auto got = ModuleOut(bins);

  // Each term's angle is moved to the nearest 1/10000 of a turn, at most
  // pi/10000 away, and |e^(-ia) - e^(-ib)| <= |a - b|; the program's TwoPi
  // (1e-15 off) adds far less than the 1e-9 allowed on top. So no bin is off
  // by more than (pi/10000 + 1e-9) * sum |x|.
  double sumAbs = 0, sumSq = 0;
  for (double v : record) sumAbs += std::abs(v), sumSq += v * v;
  const double bound = (std::numbers::pi / 10000 + 1e-9) * sumAbs;
  // With the angle errors spread evenly over +-pi/10000 (variance
  // (pi/10000)^2 / 3), a bin's error has the standard deviation
  // pi/10000 * sqrt(sum x^2 / 3); over all bins the RMS error stays near it.
  const double sigma = std::numbers::pi / 10000 * std::sqrt(sumSq / 3);
  double worst = 0, sq = 0;
  for (int k = 0; k < bins; ++k) {
    const double e = std::abs(got[static_cast<size_t>(k)] - want[static_cast<size_t>(k)]);
    worst = std::max(worst, e);
    sq += e * e;
  }
  EXPECT_LE(worst, bound);
  EXPECT_LE(std::sqrt(sq / bins), 1.5 * sigma);
  // Far above the FFT engines' agreement: the quantisation is really there.
  EXPECT_GT(std::sqrt(sq / bins), 0.2 * sigma);
}
