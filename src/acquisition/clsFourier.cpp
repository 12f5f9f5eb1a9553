#include "acquisition/clsFourier.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace acquisition {

namespace {
constexpr size_t kWorkGap = 24;  // doubles between the two halves of the work buffer

int64_t CounterNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

clsFourier::clsFourier() : ValuesIn(1), ValuesOut(1), CounterFrequency(1000000000) {}

void clsFourier::NumberOfSamples(int32_t value) {
  if (value <= 1 || (value & (value - 1)) != 0) throw FourierError(kFourierBadLength, kFourierBadLengthText);
  const size_t n = static_cast<size_t>(value);
  if (!SamplesUnknown && ValuesIn.size() == n) {
    // The same length again (every spectrum pass): clear in place.
    std::fill(ValuesIn.begin(), ValuesIn.end(), ComplexValue{});
    std::fill(ValuesOut.begin(), ValuesOut.end(), ComplexValue{});
  } else {
    // Build the new arrays before touching the old ones, so a failed
    // allocation leaves the previous length and data.
    std::vector<ComplexValue> in(n);
    std::vector<ComplexValue> out(n);
    ValuesIn.swap(in);
    ValuesOut.swap(out);
  }
  SamplesUnknown = false;
  Dirty = true;
}

void clsFourier::CheckIndex(int32_t index) const {
  if (SamplesUnknown || index < 1 || index > static_cast<int64_t>(ValuesIn.size()))
    throw FourierError(kFourierBadIndex, kFourierBadIndexText);
}

void clsFourier::RealIn(int32_t index, double value) {
  CheckIndex(index);
  ValuesIn[static_cast<size_t>(index - 1)].Re = value;
  Dirty = true;
}

void clsFourier::ImagIn(int32_t index, double value) {
  CheckIndex(index);
  ValuesIn[static_cast<size_t>(index - 1)].Im = value;
  Dirty = true;
}

double clsFourier::ComplexOut(int32_t index) {
  const ComplexValue v = CalcOutput(index);
  return std::sqrt(v.Re * v.Re + v.Im * v.Im);
}

double clsFourier::RealOut(int32_t index) { return CalcOutput(index).Re; }
double clsFourier::ImagOut(int32_t index) { return CalcOutput(index).Im; }

float clsFourier::Timing() const {
  return static_cast<float>(static_cast<double>(EndCount - StartCount) / static_cast<double>(CounterFrequency) *
                            1000.0);
}

void clsFourier::TransformReverse(bool value) { ReverseFlag = value; }

int32_t clsFourier::FastReverseBits(int32_t value, int32_t numBits) {
  if (numBits <= 0) return 0;
  // Reverse all 32 bits by swapping ever smaller halves, then keep the top
  // numBits of the result: the low numBits of value in reverse order.
  uint32_t v = static_cast<uint32_t>(value);
  v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
  v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
  v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
  v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
  v = (v >> 16) | (v << 16);
  return numBits >= 32 ? static_cast<int32_t>(v) : static_cast<int32_t>(v >> (32 - numBits));
}

ComplexValue clsFourier::CalcOutput(int32_t index) {
  CheckIndex(index);
  if (Dirty) Transform();
  return ValuesOut[static_cast<size_t>(index - 1)];
}

void clsFourier::Transform() {
  StartCount = CounterNow();
  const int32_t n = static_cast<int32_t>(ValuesIn.size());
  const double angle = ReverseFlag ? -(4.0 * std::atan(1.0)) : 4.0 * std::atan(1.0);
  Radix2Plan& plan = plans_[ReverseFlag ? 1 : 0];

  // Half block h: delta = angle / h, alpha = 2 sin^2(delta/2), beta =
  // sin(delta); the factor turns by delta per step.
  plan.PrepareTwiddles(
      n,
      [angle](int32_t h, double& alpha, double& beta) {
        const double delta = angle / h;
        const double s = std::sin(delta / 2);
        alpha = (s + s) * s;
        beta = std::sin(delta);
      },
      [](double& wr, double& wi, double alpha, double beta) {
        const double r = wr - (alpha * wr + beta * wi);
        wi = wi - (alpha * wi - beta * wr);
        wr = r;
      });

  // The real parts, a small gap, then the imaginary parts: two separate
  // power-of-two sized blocks tend to sit at addresses that compete for the
  // same cache sets, which halves the speed of the butterflies.
  work_.resize(2 * static_cast<size_t>(n) + kWorkGap);
  double* re = work_.data();
  double* im = work_.data() + n + kWorkGap;
  plan.Reversal(n, FastReverseBits);
  const ComplexValue* in = ValuesIn.data();
  plan.Scatter(n, [in](int32_t i) { return in[i].Re; }, re);
  plan.Scatter(n, [in](int32_t i) { return in[i].Im; }, im);
  plan.Run(re, im, n);

  for (int32_t i = 0; i < n; ++i) {
    ComplexValue& out = ValuesOut[static_cast<size_t>(i)];
    out.Re = re[i];
    out.Im = im[i];
    if (ReverseFlag) {
      out.Re = out.Re / n;
      out.Im = out.Im / n;
    }
  }
  // Clean only once the outputs are complete: a transform that failed on
  // the way runs again on the next read instead of leaving half a result.
  Dirty = false;
  EndCount = CounterNow();
}

}  // namespace acquisition
