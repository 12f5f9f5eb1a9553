#pragma once
// The known signals at the simulated instrument's four inputs, shared with
// the tests that check what the program downloads and analyses. Time t in
// seconds relative to the trigger point, volts at the probe tip. Every
// channel carries some bounded noise, made fresh for every acquisition;
// channel 4 is the noisy one.
#include <array>
#include <cmath>
#include <cstdint>

namespace scopesim {

inline constexpr double kTwoPi = 6.283185307179586476925286766559;

struct SignalInfo {
  const char* name;
  double frequency;   // Hz, the fundamental
  double mean;        // V
  double rms;         // V, noise-free
  double noiseSigma;  // V, standard deviation of the noise
  double noiseBound;  // V, the noise never exceeds this
};

// Channel 1: 1 kHz sine of 1 V peak. Channel 2: 2 kHz square of 0.8 V peak.
// Channel 3: two tones, 0.6 V at 3 kHz and 0.3 V at 7.5 kHz. Channel 4:
// 500 Hz sine of 0.7 V peak in noise of 30 mV RMS.
inline SignalInfo Signal(int ch) {
  switch (ch) {
    case 1: return {"sine", 1000, 0, 1.0 / std::sqrt(2.0), 0.0004, 0.001};
    case 2: return {"square", 2000, 0, 0.8, 0.0004, 0.001};
    case 3: return {"two-tone", 3000, 0, std::sqrt(0.6 * 0.6 / 2 + 0.3 * 0.3 / 2), 0.0004, 0.001};
    case 4: return {"noisy sine", 500, 0, 0.7 / std::sqrt(2.0), 0.03, 0.12};
    default: return {"none", 0, 0, 0, 0, 0};
  }
}

// The noise-free signal of channel ch at time t.
inline double SignalVolts(int ch, double t) {
  switch (ch) {
    case 1: return std::sin(kTwoPi * 1000 * t);
    case 2: {
      double phase = 2000 * t - std::floor(2000 * t);  // 0..1, rising edge at t = 0
      return phase < 0.5 ? 0.8 : -0.8;
    }
    case 3: return 0.6 * std::sin(kTwoPi * 3000 * t) + 0.3 * std::sin(kTwoPi * 7500 * t);
    case 4: return 0.7 * std::sin(kTwoPi * 500 * t);
    default: return 0;
  }
}

// A small deterministic generator for the noise (splitmix64).
class NoiseSource {
 public:
  explicit NoiseSource(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in (0, 1).
  double Uniform() { return (static_cast<double>(Next() >> 11) + 0.5) * (1.0 / 9007199254740992.0); }
  // Normal with the given sigma, clipped at bound: one of 4096 fixed normal
  // values picked at random (fast enough for records of millions of points).
  double Gaussian(double sigma, double bound) { return Clip(Table()[Next() & 4095] * sigma, bound); }
  // The same drawn afresh each time (Box-Muller).
  double ExactGaussian(double sigma, double bound) {
    if (has_spare_) {
      has_spare_ = false;
      return Clip(spare_ * sigma, bound);
    }
    double u = Uniform(), v = Uniform();
    double r = std::sqrt(-2.0 * std::log(u));
    spare_ = r * std::sin(kTwoPi * v);
    has_spare_ = true;
    return Clip(r * std::cos(kTwoPi * v) * sigma, bound);
  }

 private:
  static const std::array<double, 4096>& Table() {
    static const std::array<double, 4096> table = [] {
      std::array<double, 4096> t{};
      NoiseSource n(0x5EED);
      for (double& v : t) v = n.ExactGaussian(1, 1e300);
      return t;
    }();
    return table;
  }
  static double Clip(double x, double b) { return x > b ? b : (x < -b ? -b : x); }
  uint64_t state_;
  double spare_ = 0;
  bool has_spare_ = false;
};

}  // namespace scopesim
