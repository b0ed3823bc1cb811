// Smoothing and derivatives over 10^6 points: each filter with short and long windows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "nuv/Nuv_math2.h"

namespace {

using TFilterFunc = void (*)(const nuv::TVector*, int, int, nuv::TVector*, int);

// Sample count of the test signal, and the item count per iteration for SetItemsProcessed.
constexpr int kPoints = 1000000;

// A noisy sine with spikes.
void FillSignal(nuv::TVector& V) {
  V.Resize(kPoints);
  // The fixed seed gives every benchmark and every run the same signal.
  std::mt19937_64 Gen(42);
  std::normal_distribution<double> Noise(0.0, 0.1);
  double* X = V.Data();
  // sin(i * 1e-3) repeats every 2π·1000 ≈ 6283 samples, about 159 periods over 10^6 points. A
  // spike of 5.0 lands at i = 0, 997, 1994, …
  for (int i = 0; i < kPoints; ++i) X[i] = std::sin(i * 1e-3) + Noise(Gen) + (i % 997 == 0 ? 5.0 : 0.0);
}

void BM_Filter(benchmark::State& State, TFilterFunc Filter) {
  nuv::TVector Src, Dest;
  FillSignal(Src);
  // Dest is sized once outside the loop, so allocation stays out of the timing.
  Dest.Resize(kPoints);
  const int W = static_cast<int>(State.range(0));
  for (auto _ : State) {
    // Every function registered below must match TFilterFunc: source, 1, kPoints, destination,
    // window W (5 or 25 from Arg).
    Filter(&Src, 1, kPoints, &Dest, W);
    // Without these two calls the compiler could drop the writes to Dest.
    benchmark::DoNotOptimize(Dest.Data());
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kPoints);
}

// In place: the results go through a work array first.
void BM_PolynomialSmoothInPlace(benchmark::State& State) {
  nuv::TVector Src;
  FillSignal(Src);
  const int W = static_cast<int>(State.range(0));
  for (auto _ : State) {
    // The signal is never refilled, so each iteration smooths the result of the one before.
    nuv::PolynomialSmooth(&Src, 1, kPoints, &Src, W);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * kPoints);
}

// BENCHMARK_CAPTURE passes the function pointer into BM_Filter and registers one run per Arg.
BENCHMARK_CAPTURE(BM_Filter, MovingAverageSmooth, &nuv::MovingAverageSmooth)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, WeightedAverageSmooth, &nuv::WeightedAverageSmooth)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, MovingMedianSmooth, &nuv::MovingMedianSmooth)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, PolynomialSmooth, &nuv::PolynomialSmooth)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, FirstDeriv, &nuv::FirstDeriv)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, SecondDeriv, &nuv::SecondDeriv)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolynomialSmoothInPlace)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
