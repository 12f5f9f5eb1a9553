#include "acquisition/radix2.h"

#include <algorithm>

#include "acquisition/simd.h"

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

#if VELTRANE_SSE2
// Two butterflies side by side: the same operations as Butterfly in each
// lane, so the results are the same bits.
struct Pair {
  __m128d r, i;
};
inline Pair Load(const double* re, const double* im) { return {_mm_loadu_pd(re), _mm_loadu_pd(im)}; }
inline void Store(double* re, double* im, Pair v) {
  _mm_storeu_pd(re, v.r);
  _mm_storeu_pd(im, v.i);
}
inline void Butterfly(Pair& a, Pair& b, Pair w) {
  const __m128d tr = _mm_sub_pd(_mm_mul_pd(w.r, b.r), _mm_mul_pd(w.i, b.i));
  const __m128d ti = _mm_add_pd(_mm_mul_pd(w.i, b.r), _mm_mul_pd(w.r, b.i));
  b.r = _mm_sub_pd(a.r, tr);
  b.i = _mm_sub_pd(a.i, ti);
  a.r = _mm_add_pd(a.r, tr);
  a.i = _mm_add_pd(a.i, ti);
}
#endif

// Butterflies (a[j], b[j]) with the factor w[j] for j < len (len even).
void ButterflyRun(double* __restrict ar, double* __restrict ai, double* __restrict br, double* __restrict bi,
                  const double* __restrict wr, const double* __restrict wi, int32_t len) {
#if VELTRANE_SSE2
  for (int32_t j = 0; j < len; j += 2) {
    Pair a = Load(ar + j, ai + j), b = Load(br + j, bi + j);
    Butterfly(a, b, Load(wr + j, wi + j));
    Store(ar + j, ai + j, a);
    Store(br + j, bi + j, b);
  }
#else
  for (int32_t j = 0; j < len; ++j) Butterfly(ar[j], ai[j], br[j], bi[j], wr[j], wi[j]);
#endif
}

// Stages h and 2h over one block of 4h: the quarters a, b, c, d first meet
// as (a, b) and (c, d) with w1, then as (a, c) and (b, d) with the first and
// second half of w2, exactly as the two stages one after the other pair them.
void ButterflyRunPair(double* re, double* im, int32_t h, const double* __restrict w1r,
                      const double* __restrict w1i, const double* __restrict w2r, const double* __restrict w2i) {
  double* __restrict ar = re;
  double* __restrict ai = im;
  double* __restrict br = re + h;
  double* __restrict bi = im + h;
  double* __restrict cr = re + 2 * h;
  double* __restrict ci = im + 2 * h;
  double* __restrict dr = re + 3 * h;
  double* __restrict di = im + 3 * h;
#if VELTRANE_SSE2
  for (int32_t j = 0; j < h; j += 2) {
    Pair a = Load(ar + j, ai + j), b = Load(br + j, bi + j);
    Pair c = Load(cr + j, ci + j), d = Load(dr + j, di + j);
    const Pair w1 = Load(w1r + j, w1i + j);
    Butterfly(a, b, w1);
    Butterfly(c, d, w1);
    Butterfly(a, c, Load(w2r + j, w2i + j));
    Butterfly(b, d, Load(w2r + j + h, w2i + j + h));
    Store(ar + j, ai + j, a);
    Store(br + j, bi + j, b);
    Store(cr + j, ci + j, c);
    Store(dr + j, di + j, d);
  }
#else
  for (int32_t j = 0; j < h; ++j) {
    Butterfly(ar[j], ai[j], br[j], bi[j], w1r[j], w1i[j]);
    Butterfly(cr[j], ci[j], dr[j], di[j], w1r[j], w1i[j]);
    Butterfly(ar[j], ai[j], cr[j], ci[j], w2r[j], w2i[j]);
    Butterfly(br[j], bi[j], dr[j], di[j], w2r[j + h], w2i[j + h]);
  }
#endif
}

// Stages h = 1 and h = 2 together, four elements at a time.
void FirstTwoStages(double* re, double* im, int32_t len, const double* twr, const double* twi) {
  const double w1r = twr[1], w1i = twi[1];
  const double w2r = twr[2], w2i = twi[2], w3r = twr[3], w3i = twi[3];
  int32_t i = 0;
#if VELTRANE_SSE2
  // Two groups of four at a time: lane 0 holds the first group, lane 1 the
  // second, element by element.
  const Pair w1{_mm_set1_pd(w1r), _mm_set1_pd(w1i)};
  const Pair w2{_mm_set1_pd(w2r), _mm_set1_pd(w2i)};
  const Pair w3{_mm_set1_pd(w3r), _mm_set1_pd(w3i)};
  for (; i + 8 <= len; i += 8) {
    const Pair g01 = Load(re + i, im + i), g23 = Load(re + i + 2, im + i + 2);
    const Pair h01 = Load(re + i + 4, im + i + 4), h23 = Load(re + i + 6, im + i + 6);
    Pair e0{_mm_unpacklo_pd(g01.r, h01.r), _mm_unpacklo_pd(g01.i, h01.i)};
    Pair e1{_mm_unpackhi_pd(g01.r, h01.r), _mm_unpackhi_pd(g01.i, h01.i)};
    Pair e2{_mm_unpacklo_pd(g23.r, h23.r), _mm_unpacklo_pd(g23.i, h23.i)};
    Pair e3{_mm_unpackhi_pd(g23.r, h23.r), _mm_unpackhi_pd(g23.i, h23.i)};
    Butterfly(e0, e1, w1);
    Butterfly(e2, e3, w1);
    Butterfly(e0, e2, w2);
    Butterfly(e1, e3, w3);
    Store(re + i, im + i, {_mm_unpacklo_pd(e0.r, e1.r), _mm_unpacklo_pd(e0.i, e1.i)});
    Store(re + i + 2, im + i + 2, {_mm_unpacklo_pd(e2.r, e3.r), _mm_unpacklo_pd(e2.i, e3.i)});
    Store(re + i + 4, im + i + 4, {_mm_unpackhi_pd(e0.r, e1.r), _mm_unpackhi_pd(e0.i, e1.i)});
    Store(re + i + 6, im + i + 6, {_mm_unpackhi_pd(e2.r, e3.r), _mm_unpackhi_pd(e2.i, e3.i)});
  }
#endif
  for (; i < len; i += 4) {
    double* r = re + i;
    double* m = im + i;
    Butterfly(r[0], m[0], r[1], m[1], w1r, w1i);
    Butterfly(r[2], m[2], r[3], m[3], w1r, w1i);
    Butterfly(r[0], m[0], r[2], m[2], w2r, w2i);
    Butterfly(r[1], m[1], r[3], m[3], w3r, w3i);
  }
}

// One stage of half block h (even) over len elements.
void Stage(double* re, double* im, int32_t len, int32_t h, const double* twr, const double* twi) {
  for (int32_t i = 0; i < len; i += 2 * h)
    ButterflyRun(re + i, im + i, re + i + h, im + i + h, twr + h, twi + h, h);
}

// Stages h and 2h in one pass over the data.
void StagePair(double* re, double* im, int32_t len, int32_t h, const double* twr, const double* twi) {
  for (int32_t i = 0; i < len; i += 4 * h)
    ButterflyRunPair(re + i, im + i, h, twr + h, twi + h, twr + 2 * h, twi + 2 * h);
}

// The stages h = first .. len/2 over len elements, two per pass; an odd one
// out runs alone first.
void StagesFrom(double* re, double* im, int32_t len, int32_t first, const double* twr, const double* twi) {
  int32_t h = first;
  if (h < len && std::countr_zero(static_cast<uint32_t>(len / h)) % 2 == 1) {
    Stage(re, im, len, h, twr, twi);
    h *= 2;
  }
  for (; h < len; h *= 4) StagePair(re, im, len, h, twr, twi);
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
    StagesFrom(re + c, im + c, chunk, 4, twr, twi);
  }
  StagesFrom(re, im, n, chunk, twr, twi);
}

void Radix2Plan::Clear() {
  reversed_.clear();
  twRe_.clear();
  twIm_.clear();
  made_.clear();
}

}  // namespace acquisition
