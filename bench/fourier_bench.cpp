// The three Fourier engines against FFTW: a complex transform of the same
// length, planned once (FFTW_MEASURE). Each engine's benchmark reports
// x_fftw, its time per transform over FFTW's at that length; FFTW's runs are
// registered first so their times are known when the engines run.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <map>
#include <random>
#include <vector>

#include "acquisition/FFTOstrevan.h"
#include "acquisition/clsFourier.h"
#include "acquisition/spectrum_settings.h"
#include "acquisition/transform_length.h"

using namespace acquisition;

namespace {

const std::vector<int> kFftLengths = {1 << 10, 1 << 14, 1 << 16, 1 << 19};
const std::vector<int> kDftLengths = {1000, 15811};

std::map<int, double>& FftwSeconds() {
  static std::map<int, double> seconds;
  return seconds;
}

std::vector<double> Record(int n) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> v(static_cast<size_t>(n));
  for (auto& x : v) x = u(gen);
  return v;
}

// Runs body once per iteration, timing it, and reports the ratio to FFTW.
template <class Body>
void Measure(benchmark::State& state, int n, Body body) {
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double perRun = total / static_cast<double>(state.iterations());
  const auto it = FftwSeconds().find(n);
  if (it != FftwSeconds().end() && it->second > 0) state.counters["x_fftw"] = perRun / it->second;
}

void BM_Fftw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto* in = fftw_alloc_complex(static_cast<size_t>(n));
  auto* out = fftw_alloc_complex(static_cast<size_t>(n));
  fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_BACKWARD, FFTW_MEASURE);
  const auto x = Record(n);
  for (int i = 0; i < n; ++i) {
    in[i][0] = x[static_cast<size_t>(i)];
    in[i][1] = 0;
  }
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    fftw_execute(plan);
    benchmark::DoNotOptimize(out[0][0]);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  FftwSeconds()[n] = total / static_cast<double>(state.iterations());
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
}

// The FFT object's transform: one input write marks the data changed, one
// output read runs the transform.
void BM_FftObject(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  clsFourier f;
  f.NumberOfSamples(n);
  const auto x = Record(n);
  for (int i = 1; i <= n; ++i) f.RealIn(i, x[static_cast<size_t>(i - 1)]);
  Measure(state, n, [&] {
    f.RealIn(1, x[0]);
    benchmark::DoNotOptimize(f.ComplexOut(1));
  });
}

// One spectrum pass's use of the object: new length, every input written,
// the moduli of bins 1..N/2+1 read.
void BM_FftObjectPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  clsFourier f;
  const auto x = Record(n);
  Measure(state, n, [&] {
    f.NumberOfSamples(n);
    for (int i = 1; i <= n; ++i) {
      f.RealIn(i, x[static_cast<size_t>(i - 1)]);
      f.ImagIn(i, 0);
    }
    double sum = 0;
    for (int j = 1; j <= n / 2 + 1; ++j) sum += f.ComplexOut(j);
    benchmark::DoNotOptimize(sum);
  });
}

void DimensionModule(int n) {
  for (auto* a : {&FftRealIn, &FftRealOut, &FftImagIn, &FftImagOut, &FftAlpha, &FftBeta})
    a->assign(static_cast<size_t>(n) + 1, 0.0);
  FftLength = n;
  const auto x = Record(n + 1);
  std::copy(x.begin(), x.end(), FftRealIn.begin());
}

// The module FFT with its tables ready (they depend on the length only).
void BM_ModuleFft(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DimensionModule(n);
  ComputeTwiddles(false);
  Measure(state, n, [&] {
    Fourier(n, false);
    benchmark::DoNotOptimize(FftRealOut[1]);
  });
}

// As a spectrum pass calls it: the tables, then the transform.
void BM_ModuleFftWithTables(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DimensionModule(n);
  Measure(state, n, [&] {
    ComputeTwiddles(false);
    Fourier(n, false);
    benchmark::DoNotOptimize(FftRealOut[1]);
  });
}

void BM_Dft(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TwoPi = 2 * 3.14159265358979;
  DftAbort = false;
  DimensionModule(n);
  Measure(state, n, [&] {
    std::fill(FftRealOut.begin(), FftRealOut.end(), 0.0);
    std::fill(FftImagOut.begin(), FftImagOut.end(), 0.0);
    ComputeDft();
    benchmark::DoNotOptimize(FftRealOut[1]);
  });
}

void RegisterAll() {
  for (int n : kFftLengths) benchmark::RegisterBenchmark("Fftw", BM_Fftw)->Arg(n)->Unit(benchmark::kMicrosecond);
  for (int n : kDftLengths) benchmark::RegisterBenchmark("Fftw", BM_Fftw)->Arg(n)->Unit(benchmark::kMicrosecond);
  for (int n : kFftLengths) {
    benchmark::RegisterBenchmark("FftObject", BM_FftObject)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("FftObjectPass", BM_FftObjectPass)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ModuleFft", BM_ModuleFft)->Arg(n)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ModuleFftWithTables", BM_ModuleFftWithTables)->Arg(n)->Unit(benchmark::kMicrosecond);
  }
  for (int n : kDftLengths) benchmark::RegisterBenchmark("Dft", BM_Dft)->Arg(n)->Unit(benchmark::kMillisecond);
}

const int kRegistered = (RegisterAll(), 0);

}  // namespace
