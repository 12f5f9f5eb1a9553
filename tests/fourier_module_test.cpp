/*
 * Checks the module's FFT and DFT, which work on shared arrays instead of arguments. A test sizes
 * the arrays with Dimension, fills FftRealIn, and reads the results from FftRealOut and
 * FftImagOut; the FFT also needs ComputeTwiddles first, called for the same direction. Small cases
 * have results that can be worked out by hand, while larger random records are compared bit for
 * bit with plain versions of both algorithms. The remaining tests cover refused lengths, short
 * arrays, the progress bar and stopping the DFT.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "acquisition/FFTOstrevan.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"
#include "main_window/frmKeysight.h"
#include "platform/numbers.h"
#include "support/reset.h"

using namespace acquisition;

namespace {

// Pi cut to 14 decimals and doubled. The fixture stores it in TwoPi, which PlainDft reads as well.
constexpr double kProgramTwoPi = 2 * 3.14159265358979;

// Every module array dimensioned 0..n, all 0, as the spectrum pass does.
void Dimension(int32_t n) {
  // One element more than n, because the DFT also uses sample n and the twiddle tables are indexed
  // by block length up to n. Earlier contents are lost, so inputs must be filled afterwards.
  for (auto* a : {&FftRealIn, &FftRealOut, &FftImagIn, &FftImagOut, &FftAlpha, &FftBeta})
    a->assign(static_cast<size_t>(n) + 1, 0.0);
  FftLength = n;
}

// A fixed seed gives the same record on each run, so a mismatch can be repeated.
std::vector<double> RandomReal(int n, unsigned seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> v(n);
  for (auto& x : v) x = u(gen);
  return v;
}

// The module FFT written the plain way (bit by bit reversal, recurrence
// restarted in every block, coefficients from the tables).
void PlainFourier(int n, bool inverse, std::vector<double>& re, std::vector<double>& im) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  re.assign(n, 0);
  im.assign(n, 0);
  // Puts each sample at its bit-reversed place; with n = 8, sample 1 goes to 4 and sample 6 to 3.
  // The imaginary part starts at 0 because only real input is used.
  for (int i = 0; i < n; ++i) re[ReverseBits(i, static_cast<uint8_t>(bits))] = FftRealIn[i];
  // Joins halves of length h into blocks of length b, doubling until one block covers n. The block
  // length is also the index into the tables.
  for (int h = 1, b = 2; b <= n; h = b, b *= 2) {
    const double alpha = FftAlpha[b], beta = FftBeta[b];
    for (int i = 0; i < n; i += b) {
      double wr = 1, wi = 0;
      for (int j = i; j < i + h; ++j) {
        const int k = j + h;
        const double tr = wr * re[k] - wi * im[k];
        const double ti = wr * im[k] + wi * re[k];
        // The upper element is written first because it needs the old value of the lower one.
        re[k] = re[j] - tr;
        im[k] = im[j] - ti;
        re[j] = re[j] + tr;
        im[j] = im[j] + ti;
        // Turns the factor by one step. The change of wr is computed before wi is altered, and wr
        // is updated last, so both use the old pair: with alpha and beta 1, (1, 0) becomes (0, 1).
        // Regrouping these terms could change the last bits and break the exact comparison.
        const double t = alpha * wr + beta * wi;
        wi = wi - alpha * wi + beta * wr;
        wr = wr - t;
      }
    }
  }
  if (inverse)
    for (int i = 0; i < n; ++i) re[i] /= n, im[i] /= n;
}

// The DFT written the plain way, with the library's floor and the
// program's rounding.
void PlainDft(int n, std::vector<double>& re, std::vector<double>& im) {
  // The last bin, with halves going to the even number: 3 gives 2 and 999 gives 500. Bins above it
  // stay 0.
  const int k = static_cast<int>(platform::RoundHalfEven(n / 2.0));
  re.assign(n + 1, 0);
  im.assign(n + 1, 0);
  for (int b = 0; b <= k; ++b) {
    const double omega = (TwoPi / n) * b;
    // Sample n is included, so each bin sums n + 1 terms.
    for (int s = 0; s <= n; ++s) {
      const double theta = omega * s;
      // Removes whole turns, then rounds the rest to 1/10000 of a turn. For n = 4, bin 1 and
      // sample 1 the angle is a quarter turn and q is 2500.
      const double t = std::floor(theta * (1 / TwoPi));
      const double u = (theta - t * TwoPi) * (10000 / TwoPi);
      const int q = static_cast<int>(platform::RoundHalfEven(u));
      re[b] += FftRealIn[s] * std::cos((TwoPi / 10000) * q);
      // The minus sign gives the negative exponent, opposite to the forward FFT above.
      im[b] += FftRealIn[s] * -std::sin((TwoPi / 10000) * q);
    }
  }
}

class FourierModuleTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    TwoPi = kProgramTwoPi;
  }
};

}  // namespace

TEST_F(FourierModuleTest, PowerOfTwoBitCountAndReversal) {
  // 1 is refused although it is 2^0. The last value is the smallest int32_t, which has a single
  // bit set and must still fail for being negative.
  for (int32_t x : {0, 1, 3, 6, -2, -4, -2147483647 - 1}) EXPECT_FALSE(IsPowerOfTwo(x)) << x;
  for (int32_t x : {2, 4, 524288, 1 << 30}) EXPECT_TRUE(IsPowerOfTwo(x)) << x;

  struct Bits {
    int32_t in;
    int out;
  };
  // 0 and negative lengths return at once instead of searching forever.
  for (Bits c : {Bits{1024, 10}, Bits{2, 1}, Bits{1, 0}, Bits{1 << 30, 30}, Bits{0, 0}, Bits{-8, 0}})
    EXPECT_EQ(NumberOfBitsNeeded(c.in), c.out) << c.in;

  struct Rev {
    int32_t index;
    uint8_t bits;
    int32_t out;
  };
  // 6 is 110 in three bits and reverses to 011, which is 3; with 0 bits the result is 0.
  for (Rev c : {Rev{1, 3, 4}, Rev{6, 3, 3}, Rev{5, 0, 0}, Rev{1, 31, 1 << 30}, Rev{0x12345, 20, 0xA2C48}})
    EXPECT_EQ(ReverseBits(c.index, c.bits), c.out) << c.index << "/" << int(c.bits);
}

TEST_F(FourierModuleTest, RefusedLengthShowsTheMessageAndKeepsTheOutputs) {
  Dimension(8);
  // A value the transform would overwrite, so that an untouched output can be recognised.
  FftRealOut.assign(9, 5.0);
  for (int32_t bad : {6, 0, 1, -4}) {
    ui.boxes.clear();
    Fourier(bad, false);
    ASSERT_EQ(ui.boxes.size(), 1u) << bad;
    EXPECT_EQ(ui.boxes[0].text, "Error in procedure Fourier:\r\n NumSamples is " + platform::FormatInt(bad) +
                                    ", which is not a positive integer power of two.");
    EXPECT_EQ(ui.boxes[0].title, "Error!");
    EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::OK);
  }
  EXPECT_EQ(FftRealOut, std::vector<double>(9, 5.0));

  // Arrays shorter than the length: nothing is touched, nothing shown.
  ui.boxes.clear();
  FftRealOut.assign(4, 5.0);
  Fourier(8, false);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(FftRealOut, std::vector<double>(4, 5.0));
}

TEST_F(FourierModuleTest, ForwardAndInverseOfFourPoints) {
  Dimension(4);
  // A single 1 at index 1 gives a quarter turn more per bin: 1, i, -1, -i. The fifth element lies
  // outside the four points.
  FftRealIn = {0, 1, 0, 0, 0};
  ComputeTwiddles(false);
  Fourier(4, false);
  const double wantRe[] = {1, 0, -1, 0}, wantIm[] = {0, 1, 0, -1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(FftRealOut[i], wantRe[i], 1e-14) << i;
    EXPECT_NEAR(FftImagOut[i], wantIm[i], 1e-14) << i;
  }

  // An input shorter than the length: the missing samples count as 0.
  Dimension(4);
  FftRealIn = {0, 1};
  ComputeTwiddles(false);
  Fourier(4, false);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(FftRealOut[i], wantRe[i], 1e-14) << i;
    EXPECT_NEAR(FftImagOut[i], wantIm[i], 1e-14) << i;
  }

  Dimension(4);
  // Four ones add up to 4 in bin 0, and the inverse divides by 4, leaving 1 there and 0 elsewhere.
  FftRealIn = {1, 1, 1, 1, 0};
  ComputeTwiddles(true);
  Fourier(4, true);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(FftRealOut[i], i == 0 ? 1 : 0, 1e-14) << i;
    EXPECT_NEAR(FftImagOut[i], 0, 1e-14) << i;
  }
}

TEST_F(FourierModuleTest, TwiddlesStayInsideTheArrays) {
  Dimension(8);
  FftLength = 100;  // longer than the arrays: only what fits is written
  ComputeTwiddles(false);
  EXPECT_EQ(FftAlpha.size(), 9u);
  EXPECT_NEAR(FftBeta[4], 1, 1e-14);  // sin(2 pi / 4)
  EXPECT_EQ(FftAlpha[0], 0);
}

// The comparison is exact, so a faster loop order is allowed only if each rounding stays the same.
// Mismatches are counted to give one report per length instead of one per element.
TEST_F(FourierModuleTest, FftGivesTheBitsOfThePlainAlgorithm) {
  for (int n : {2, 4, 16, 1 << 13, 1 << 14, 1 << 15, 1 << 16}) {
    for (bool inverse : {false, true}) {
      Dimension(n);
      const auto x = RandomReal(n, static_cast<unsigned>(n));
      std::copy(x.begin(), x.end(), FftRealIn.begin());
      ComputeTwiddles(inverse);
      Fourier(n, inverse);
      std::vector<double> re, im;
      PlainFourier(n, inverse, re, im);
      int mismatches = 0;
      for (int i = 0; i < n; ++i) mismatches += FftRealOut[i] != re[i] || FftImagOut[i] != im[i];
      EXPECT_EQ(mismatches, 0) << "n " << n << " inverse " << inverse;
    }
  }
}

TEST_F(FourierModuleTest, DftOfFourPointsUsesTheFifthSample) {
  Dimension(4);
  // Sample 4 sits on whole turns in each bin and adds its 1 to that of sample 0, hence 2 in bins 0
  // to 2.
  FftRealIn = {1, 0, 0, 0, 1};
  ComputeDft();
  for (int b = 0; b <= 2; ++b) {
    EXPECT_NEAR(FftRealOut[b], 2, 1e-12) << b;
    EXPECT_NEAR(FftImagOut[b], 0, 1e-12) << b;
  }
  for (int b = 3; b <= 4; ++b) {
    EXPECT_EQ(FftRealOut[b], 0) << b;
    EXPECT_EQ(FftImagOut[b], 0) << b;
  }
  EXPECT_EQ(ui.yields, 3) << "one yield per bin 0..2";
}

TEST_F(FourierModuleTest, DftGivesTheBitsOfThePlainAlgorithm) {
  // 32 and 64 put many angles exactly half way between two table steps.
  for (int n : {3, 32, 64, 999, 1000, 1023}) {
    Dimension(n);
    const auto x = RandomReal(n + 1, static_cast<unsigned>(n));
    FftRealIn = x;
    ComputeDft();
    std::vector<double> re, im;
    PlainDft(n, re, im);
    int mismatches = 0;
    for (int b = 0; b <= n; ++b) mismatches += FftRealOut[b] != re[b] || FftImagOut[b] != im[b];
    EXPECT_EQ(mismatches, 0) << "n " << n;
  }
}

TEST_F(FourierModuleTest, DftProgressStaysWithinTheBarAndEndsAtZero) {
  struct Case {
    int32_t n;
    // The bar shows bin * 65532 / n: for 1000 the last bin is 500, which gives 32766.
    int32_t highest;
  };
  // 999: 500 bins of 65532/999 would reach 32799; the bar stops at full.
  for (Case c : {Case{1000, 32766}, Case{999, 32767}, Case{4, 32766}}) {
    std::vector<int32_t> shown;
    frmKeysight::pgbFFT.SetView([&](int32_t, int32_t, int32_t v) { shown.push_back(v); });
    Dimension(c.n);
    ComputeDft();
    EXPECT_EQ(frmKeysight::pgbFFT.Max(), 32767);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), c.highest) << c.n;
    EXPECT_EQ(shown.back(), 0) << c.n;
  }
}

TEST_F(FourierModuleTest, StopRequestEndsTheDftBetweenTwoBins) {
  Dimension(16);
  FftRealIn.assign(17, 1.0);
  ui.onYield = [&] {
    // The DFT yields once after each bin, so the third yield follows bin 2 and bin 3 is never
    // computed.
    if (ui.yields == 3) DftAbort = true;  // after bin 2
  };
  ComputeDft();
  EXPECT_EQ(ui.yields, 3);
  // Seventeen samples of 1, counting sample 16, add up to 17 in bin 0.
  EXPECT_NEAR(FftRealOut[0], 17, 1e-12);
  EXPECT_NE(FftRealOut[2], 0);
  for (int b = 3; b <= 16; ++b) EXPECT_EQ(FftRealOut[b], 0) << b;
  // The bar keeps the value of the last finished bin.
  EXPECT_EQ(frmKeysight::pgbFFT.Value(), platform::ClampToInt32(2 * 65532.0 / 16));
}

TEST_F(FourierModuleTest, DftLeavesOutTermsPastAShortInput) {
  Dimension(8);
  FftRealIn = {1, 1};  // only samples 0 and 1
  ComputeDft();
  EXPECT_NEAR(FftRealOut[0], 2, 1e-15);
  EXPECT_NEAR(FftRealOut[4], 0, 1e-15);  // 1 + e^(-i pi)
}
