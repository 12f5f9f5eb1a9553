#pragma once
// FFTW's complex transform of a real record: the reference the Fourier
// engines and the spectrum pass are checked against.
#include <fftw3.h>

#include <complex>
#include <vector>

inline std::vector<std::complex<double>> Fftw(const std::vector<double>& x, int sign = FFTW_FORWARD) {
  const int n = static_cast<int>(x.size());
  auto* in = fftw_alloc_complex(static_cast<size_t>(n));
  auto* out = fftw_alloc_complex(static_cast<size_t>(n));
  fftw_plan plan = fftw_plan_dft_1d(n, in, out, sign, FFTW_ESTIMATE);
  for (int i = 0; i < n; ++i) {
    in[i][0] = x[static_cast<size_t>(i)];
    in[i][1] = 0;
  }
  fftw_execute(plan);
  std::vector<std::complex<double>> r(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) r[static_cast<size_t>(i)] = {out[i][0], out[i][1]};
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
  return r;
}
