#include "acquisition/radix2.h"

#include <algorithm>

namespace acquisition {

namespace {

// Early stages run chunk by chunk: a block of a stage below this size only
// needs the results of its own chunk, and 8192 elements (128 KiB of data)
// stay in the core's cache across those stages.
constexpr int32_t kChunk = 1 << 13;

// The one butterfly every path uses, so all paths compute the same values.
inline void Butterfly(double& ar, double& ai, double& br, double& bi, double wr, double wi) {
  const double tr = wr * br - wi * bi;
  const double ti = wi * br + wr * bi;
  br = ar - tr;
  bi = ai - ti;
  ar = ar + tr;
  ai = ai + ti;
}

// Stages h = 1 and h = 2 together, four elements at a time.
void FirstTwoStages(double* re, double* im, int32_t len, const double* twr, const double* twi) {
  const double w1r = twr[1], w1i = twi[1];
  const double w2r = twr[2], w2i = twi[2], w3r = twr[3], w3i = twi[3];
  for (int32_t i = 0; i < len; i += 4) {
    double* r = re + i;
    double* m = im + i;
    Butterfly(r[0], m[0], r[1], m[1], w1r, w1i);
    Butterfly(r[2], m[2], r[3], m[3], w1r, w1i);
    Butterfly(r[0], m[0], r[2], m[2], w2r, w2i);
    Butterfly(r[1], m[1], r[3], m[3], w3r, w3i);
  }
}

// One stage of half block h (even) over len elements. The pairs j, j + 1
// are written out so the compiler packs them into vector operations.
void Stage(double* re, double* im, int32_t len, int32_t h, const double* twr, const double* twi) {
  const double* __restrict wr = twr + h;
  const double* __restrict wi = twi + h;
  for (int32_t i = 0; i < len; i += 2 * h) {
    double* __restrict ar = re + i;
    double* __restrict ai = im + i;
    double* __restrict br = re + i + h;
    double* __restrict bi = im + i + h;
    for (int32_t j = 0; j < h; j += 2) {
      Butterfly(ar[j], ai[j], br[j], bi[j], wr[j], wi[j]);
      Butterfly(ar[j + 1], ai[j + 1], br[j + 1], bi[j + 1], wr[j + 1], wi[j + 1]);
    }
  }
}

// Stages h and 2h in one pass over the data: within a block of 4h the
// quarters a, b, c, d first meet as (a, b) and (c, d), then as (a, c) and
// (b, d), exactly as the two stages one after the other would pair them.
void StagePair(double* re, double* im, int32_t len, int32_t h, const double* twr, const double* twi) {
  const double* __restrict w1r = twr + h;
  const double* __restrict w1i = twi + h;
  const double* __restrict w2r = twr + 2 * h;
  const double* __restrict w2i = twi + 2 * h;
  for (int32_t i = 0; i < len; i += 4 * h) {
    double* __restrict ar = re + i;
    double* __restrict ai = im + i;
    double* __restrict br = re + i + h;
    double* __restrict bi = im + i + h;
    double* __restrict cr = re + i + 2 * h;
    double* __restrict ci = im + i + 2 * h;
    double* __restrict dr = re + i + 3 * h;
    double* __restrict di = im + i + 3 * h;
    for (int32_t j = 0; j < h; j += 2) {
      for (int32_t u = j; u < j + 2; ++u) {
        Butterfly(ar[u], ai[u], br[u], bi[u], w1r[u], w1i[u]);
        Butterfly(cr[u], ci[u], dr[u], di[u], w1r[u], w1i[u]);
        Butterfly(ar[u], ai[u], cr[u], ci[u], w2r[u], w2i[u]);
        Butterfly(br[u], bi[u], dr[u], di[u], w2r[u + h], w2i[u + h]);
      }
    }
  }
}

}  // namespace

void Radix2Plan::Run(double* re, double* im, int32_t n) const {
  if (n < 2 || static_cast<int32_t>(twRe_.size()) < n) return;
  const double* twr = twRe_.data();
  const double* twi = twIm_.data();
  if (n == 2) {
    Butterfly(re[0], im[0], re[1], im[1], twr[1], twi[1]);
    return;
  }
  const int32_t chunk = std::min(n, kChunk);
  for (int32_t c = 0; c < n; c += chunk) {
    FirstTwoStages(re + c, im + c, chunk, twr, twi);
    for (int32_t h = 4; h < chunk; h *= 2) Stage(re + c, im + c, chunk, h, twr, twi);
  }
  int32_t h = chunk;
  if (std::countr_zero(static_cast<uint32_t>(n / chunk)) % 2 == 1) {
    Stage(re, im, n, h, twr, twi);
    h *= 2;
  }
  for (; h < n; h *= 4) StagePair(re, im, n, h, twr, twi);
}

void Radix2Plan::Clear() {
  reversed_.clear();
  twRe_.clear();
  twIm_.clear();
  made_.clear();
}

}  // namespace acquisition
