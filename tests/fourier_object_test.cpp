#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "acquisition/clsFourier.h"

using acquisition::clsFourier;
using acquisition::FourierError;
using cd = std::complex<double>;

namespace {

// The error number of what fn throws, or 0.
template <class Fn>
int32_t ErrorOf(Fn fn, std::string* text = nullptr) {
  try {
    fn();
  } catch (const FourierError& e) {
    if (text) *text = e.what();
    return e.Number();
  }
  return 0;
}

std::vector<cd> Outputs(clsFourier& f, int32_t n) {
  std::vector<cd> out;
  for (int32_t i = 1; i <= n; ++i) out.emplace_back(f.RealOut(i), f.ImagOut(i));
  return out;
}

void Feed(clsFourier& f, const std::vector<cd>& in) {
  f.NumberOfSamples(static_cast<int32_t>(in.size()));
  for (size_t i = 0; i < in.size(); ++i) {
    f.RealIn(static_cast<int32_t>(i + 1), in[i].real());
    f.ImagIn(static_cast<int32_t>(i + 1), in[i].imag());
  }
}

// The transform written the plain way: bit reversal one bit at a time and
// the twiddle recurrence restarted in every block, as the object's
// contract describes it. The object must give the same bits.
std::vector<cd> PlainTransform(const std::vector<cd>& in, bool reverse) {
  const int n = static_cast<int>(in.size());
  const double a = reverse ? -(4 * std::atan(1.0)) : 4 * std::atan(1.0);
  const int bits = static_cast<int>(std::lround(std::log(n) / std::log(2)));
  std::vector<double> re(n), im(n);
  for (int i = 0; i < n; ++i) {
    int v = i, r = 0;
    for (int b = 0; b < bits; ++b) {
      r = 2 * r + (v & 1);
      v >>= 1;
    }
    re[r] = in[i].real();
    im[r] = in[i].imag();
  }
  int b = 1;
  do {
    const int h = b;
    b *= 2;
    const double d = a / h;
    const double s = std::sin(d / 2);
    const double alpha = (s + s) * s, beta = std::sin(d);
    for (int i = 0; i <= n - 1; i += b) {
      double wr = 1, wi = 0;
      for (int j = i; j <= i + h - 1; ++j) {
        const int k = j + h;
        const double tr = wr * re[k] - wi * im[k];
        const double ti = wi * re[k] + wr * im[k];
        re[k] = re[j] - tr;
        im[k] = im[j] - ti;
        re[j] = re[j] + tr;
        im[j] = im[j] + ti;
        const double nr = wr - (alpha * wr + beta * wi);
        wi = wi - (alpha * wi - beta * wr);
        wr = nr;
      }
    }
  } while (b <= n - 1);
  std::vector<cd> out(n);
  for (int i = 0; i < n; ++i) out[i] = reverse ? cd(re[i] / n, im[i] / n) : cd(re[i], im[i]);
  return out;
}

std::vector<cd> RandomComplex(int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<cd> v(n);
  for (auto& x : v) x = cd(u(gen), u(gen));
  return v;
}

}  // namespace

TEST(FourierObject, RefusesLengthsThatAreNotPowersOfTwoAndKeepsItsData) {
  clsFourier f;
  Feed(f, {cd(0, 0), cd(1, 0), cd(0, 0), cd(0, 0)});
  for (int32_t bad : {0, 1, 3, 6, -4, 1000}) {
    std::string text;
    EXPECT_EQ(ErrorOf([&] { f.NumberOfSamples(bad); }, &text), 380) << bad;
    EXPECT_EQ(text, "Number of Samples must be a positive value of the form 2 ^ n");
  }
  // Still length 4 with its input: outputs 1, +i, -1, -i.
  EXPECT_DOUBLE_EQ(f.ImagOut(2), 1);
  EXPECT_EQ(ErrorOf([&] { f.RealOut(5); }), 381);
  for (int32_t good : {2, 4, 524288}) EXPECT_EQ(ErrorOf([&] { f.NumberOfSamples(good); }), 0) << good;
  EXPECT_EQ(ErrorOf([&] { f.RealIn(524288, 1.0); }), 0);
}

TEST(FourierObject, RefusesIndexesOutsideTheLengthOrBeforeOne) {
  clsFourier fresh;
  std::string text;
  EXPECT_EQ(ErrorOf([&] { fresh.RealIn(1, 1.0); }, &text), 381);
  EXPECT_EQ(text, "Index out of range or number of samples unknown");
  EXPECT_EQ(ErrorOf([&] { fresh.ComplexOut(1); }), 381);

  clsFourier f;
  f.NumberOfSamples(4);
  f.RealIn(1, 7);
  for (int32_t bad : {0, 5, -1}) {
    EXPECT_EQ(ErrorOf([&] { f.RealIn(bad, 1.0); }), 381) << bad;
    EXPECT_EQ(ErrorOf([&] { f.ImagIn(bad, 1.0); }), 381) << bad;
    EXPECT_EQ(ErrorOf([&] { f.ComplexOut(bad); }), 381) << bad;
  }
  // Nothing changed: the impulse of height 7 gives 7 in every bin.
  for (int32_t i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(f.ComplexOut(i), 7) << i;
}

TEST(FourierObject, SmallTransformsUseThePositiveExponent) {
  struct Case {
    std::vector<cd> in;
    std::vector<cd> out;
  };
  const std::vector<Case> cases = {
      {{1, 0, 0, 0}, {1, 1, 1, 1}},
      {{0, 1, 0, 0}, {cd(1, 0), cd(0, 1), cd(-1, 0), cd(0, -1)}},
      {{cd(3, -2), cd(0, 0)}, {cd(3, -2), cd(3, -2)}},
  };
  for (const auto& c : cases) {
    clsFourier f;
    Feed(f, c.in);
    const auto out = Outputs(f, static_cast<int32_t>(c.in.size()));
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].real(), c.out[i].real(), 1e-15) << i;
      EXPECT_NEAR(out[i].imag(), c.out[i].imag(), 1e-15) << i;
      EXPECT_NEAR(f.ComplexOut(static_cast<int32_t>(i + 1)), std::abs(c.out[i]), 1e-15);
    }
  }
}

TEST(FourierObject, OneToEightForwardAndReverse) {
  clsFourier f;
  Feed(f, {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_NEAR(f.RealOut(1), 36, 1e-12);
  EXPECT_NEAR(f.RealOut(2), -4, 1e-12);
  EXPECT_NEAR(f.ImagOut(2), -9.656854, 1e-6);

  f.TransformReverse(true);
  f.RealIn(1, 1);  // an input write makes the next read transform again
  EXPECT_NEAR(f.RealOut(1), 4.5, 1e-12);
  EXPECT_NEAR(f.RealOut(2), -0.5, 1e-12);
  EXPECT_NEAR(f.ImagOut(2), 1.207107, 1e-6);
}

TEST(FourierObject, TransformsOnlyWhenTheInputChanged) {
  clsFourier f;
  Feed(f, {0, 1, 0, 0});
  for (int32_t i = 1; i <= 4; ++i) f.ComplexOut(i);
  // A direction change alone keeps the last (forward) results.
  f.TransformReverse(true);
  EXPECT_NEAR(f.ImagOut(2), 1, 1e-15);
  // One more input: the next read runs the (reverse) transform.
  f.RealIn(1, 0);
  EXPECT_NEAR(f.ImagOut(2), -0.25, 1e-15);
  EXPECT_GE(f.Timing(), 0.0f);
  // Setting the length again clears inputs and outputs.
  f.NumberOfSamples(4);
  for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(f.ComplexOut(i), 0) << i;
}

TEST(FourierObject, GivesTheBitsOfThePlainAlgorithmAtEveryLength) {
  // Lengths on both sides of the cache-sized chunks and with an odd and an
  // even number of stages beyond them.
  for (int n : {2, 4, 8, 64, 1 << 13, 1 << 14, 1 << 15, 1 << 16}) {
    const auto in = RandomComplex(n, static_cast<unsigned>(n));
    for (bool reverse : {false, true}) {
      clsFourier f;
      f.TransformReverse(reverse);
      Feed(f, in);
      const auto out = Outputs(f, n);
      const auto want = PlainTransform(in, reverse);
      int mismatches = 0;
      for (int i = 0; i < n; ++i) mismatches += out[i] != want[i];
      EXPECT_EQ(mismatches, 0) << "n " << n << " reverse " << reverse;
    }
  }
}
