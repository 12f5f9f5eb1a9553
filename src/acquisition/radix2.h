#pragma once
// The butterfly machinery shared by the two FFT engines. Both are radix-2
// decimation-in-time transforms whose twiddle factors come from a rotation
// recurrence restarted at 1 + 0i in every block; they differ only in the
// recurrence formula, in where the coefficients come from and in their
// input. This plan keeps, per engine, the bit-reversed order of the current
// length and the twiddle factors of every stage, so a transform of an
// unchanged length spends its time in the butterflies alone.
//
// Every block of a stage restarts the recurrence from 1 + 0i with the same
// coefficients, so each block sees the same sequence of factors; computing
// that sequence once per stage gives bit for bit the factors each block
// would compute, and the butterflies see exactly the same operands.
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace acquisition {

class Radix2Plan {
 public:
  // The bit-reversed position of every index 0..n-1 (n a power of two, at
  // least 2), built with the engine's own reversal routine reverse(i, bits)
  // when the length changes.
  template <class Reverse>
  const int32_t* Reversal(int32_t n, Reverse reverse) {
    if (static_cast<int32_t>(reversed_.size()) != n) {
      const int bits = std::countr_zero(static_cast<uint32_t>(n));
      reversed_.resize(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) reversed_[static_cast<size_t>(i)] = reverse(i, bits);
    }
    return reversed_.data();
  }

  // out[reversed(i)] = src(i) for i = 0..n-1, in the order of the last
  // Reversal(n). Long lengths go through a small tile: rows of the source
  // are read whole and rows of the destination written whole, instead of
  // one cache line per element at power-of-two strides.
  template <class Src>
  void Scatter(int32_t n, Src src, double* out) const {
    const int32_t* rev = reversed_.data();
    const int bits = std::countr_zero(static_cast<uint32_t>(n));
    constexpr int kTileBits = 5;
    constexpr int32_t kTile = 1 << kTileBits;
    if (bits < 2 * kTileBits) {
      for (int32_t i = 0; i < n; ++i) out[rev[i]] = src(i);
      return;
    }
    // Index i = a.m.c (top, middle and low bits); its reversal is
    // rev(c).rev(m).rev(a) = reversed(m.c) + reversed(a.0.0).
    std::array<double, kTile * kTile> tile;
    const int highShift = bits - kTileBits;
    const int32_t middles = int32_t{1} << (bits - 2 * kTileBits);
    for (int32_t m = 0; m < middles; ++m) {
      const int32_t mid = m << kTileBits;
      for (int32_t a = 0; a < kTile; ++a) {
        const int32_t base = (a << highShift) | mid;
        const int32_t ra = rev[a << highShift];
        for (int32_t c = 0; c < kTile; ++c) tile[static_cast<size_t>(c * kTile + ra)] = src(base | c);
      }
      for (int32_t c = 0; c < kTile; ++c) {
        double* dst = out + rev[mid | c];
        const double* row = tile.data() + c * kTile;
        for (int32_t r = 0; r < kTile; ++r) dst[r] = row[r];
      }
    }
  }

  // Makes the twiddle factors of the stages h = 1, 2, 4 .. n/2 ready.
  // coeffs(h, alpha, beta) gives the recurrence coefficients of the stage
  // whose half block is h; step(wr, wi, alpha, beta) turns the factor one
  // step. A stage is recomputed only when its coefficients differ from the
  // ones its stored factors were made with.
  template <class Coeffs, class Step>
  void PrepareTwiddles(int32_t n, Coeffs coeffs, Step step) {
    if (static_cast<int32_t>(twRe_.size()) < n) {
      twRe_.resize(static_cast<size_t>(n));
      twIm_.resize(static_cast<size_t>(n));
    }
    const int stages = std::countr_zero(static_cast<uint32_t>(n));
    if (static_cast<int>(made_.size()) < stages) made_.resize(static_cast<size_t>(stages));
    for (int s = 0; s < stages; ++s) {
      const int32_t h = int32_t{1} << s;
      double alpha = 0, beta = 0;
      coeffs(h, alpha, beta);
      StageKey& key = made_[static_cast<size_t>(s)];
      if (key.valid && SameBits(key.alpha, alpha) && SameBits(key.beta, beta)) continue;
      double wr = 1, wi = 0;
      double* re = twRe_.data() + h;
      double* im = twIm_.data() + h;
      for (int32_t j = 0; j < h; ++j) {
        re[j] = wr;
        im[j] = wi;
        step(wr, wi, alpha, beta);
      }
      key = {true, alpha, beta};
    }
  }

  // All butterfly stages over re/im (n elements, already in bit-reversed
  // order) with the twiddles made ready for at least this length. Each
  // butterfly: T = W x Out(k); Out(k) = Out(j) - T; Out(j) = Out(j) + T.
  void Run(double* re, double* im, int32_t n) const;

  void Clear();

 private:
  struct StageKey {
    bool valid = false;
    double alpha = 0;
    double beta = 0;
  };
  static bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  std::vector<int32_t> reversed_;
  std::vector<double> twRe_, twIm_;  // stage h at indexes h..2h-1
  std::vector<StageKey> made_;       // by stage number (log2 h)
};

}  // namespace acquisition
