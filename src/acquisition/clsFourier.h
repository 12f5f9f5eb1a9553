#pragma once
// The FFT object: a radix-2 transform over complex samples, addressed element
// by element with 1-based indices. Writing inputs only marks the data
// changed; the first output read after a change runs the whole transform.
//
// Forward: X(k) = sum x(n) e^(+2 pi i nk/N), unscaled. Reverse:
// (1/N) sum x(n) e^(-2 pi i nk/N). For real input the forward moduli equal
// those of the usual negative-exponent transform.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "acquisition/radix2.h"

namespace acquisition {

struct ComplexValue {
  double Re = 0;
  double Im = 0;
};

// A refused operation of the FFT object, with its number and description.
// Nothing changed when it is thrown; the caller skips the failing step.
class FourierError : public std::runtime_error {
 public:
  FourierError(int32_t number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int32_t Number() const { return number_; }

 private:
  int32_t number_;
};

inline constexpr int32_t kFourierBadLength = 380;
inline constexpr int32_t kFourierBadIndex = 381;
inline constexpr const char* kFourierBadLengthText =
    "Number of Samples must be a positive value of the form 2 ^ n";
inline constexpr const char* kFourierBadIndexText = "Index out of range or number of samples unknown";

class clsFourier {
 public:
  clsFourier();

  // Modulus of output element index-1 (runs the transform when dirty).
  double ComplexOut(int32_t index);
  void ImagIn(int32_t index, double value);
  double ImagOut(int32_t index);
  // The transform length: a power of two, at least 2. Clears all data.
  void NumberOfSamples(int32_t value);
  void RealIn(int32_t index, double value);
  double RealOut(int32_t index);
  // Milliseconds the last transform took.
  float Timing() const;
  // Direction of the following transforms; does not mark the data changed.
  void TransformReverse(bool value);

 private:
  ComplexValue CalcOutput(int32_t index);
  static int32_t FastReverseBits(int32_t value, int32_t numBits);
  void CheckIndex(int32_t index) const;
  void Transform();

  std::vector<ComplexValue> ValuesIn;
  std::vector<ComplexValue> ValuesOut;
  bool SamplesUnknown = true;
  bool Dirty = true;
  bool ReverseFlag = false;
  int64_t StartCount = 0;
  int64_t EndCount = 0;
  int64_t CounterFrequency = 0;

  // Working storage of the transform, kept so a pass of an unchanged length
  // allocates nothing: the split real and imaginary parts and one plan per
  // direction (the twiddles of the two directions differ).
  std::vector<double> work_;
  Radix2Plan plans_[2];
};

}  // namespace acquisition
