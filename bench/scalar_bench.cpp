// Scalar tools and conversions: compensated sum, polynomials, primes and fractions,
// number text in both directions.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "nuv/Nuv_math1.h"

namespace {

// Same recurrence and seed as TLcg in the geometry benchmark, shifted down by 0.5 so the values
// lie in [-0.5, 0.5).
std::vector<double> Terms(size_t n) {
  std::vector<double> v(n);
  uint64_t s = 0x9E3779B97F4A7C15ull;
  for (double& x : v) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    x = static_cast<double>(s >> 11) * 0x1.0p-53 - 0.5;
  }
  return v;
}

void BM_KahanSumAdd(benchmark::State& State) {
  const auto v = Terms(static_cast<size_t>(State.range(0)));
  nuv::TKahanSum K;
  for (auto _ : State) {
    // Reset in each iteration, so every pass sums the same n terms from zero.
    K.Reset();
    for (double x : v) K.Add(x);
    benchmark::DoNotOptimize(K.Sum);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_KahanSumAdd)->Arg(1 << 20);

// Plain summation of the same terms, the baseline for the Kahan sum's extra cost.
void BM_PlainSum(benchmark::State& State) {
  const auto v = Terms(static_cast<size_t>(State.range(0)));
  for (auto _ : State) {
    double s = 0;
    for (double x : v) s += x;
    benchmark::DoNotOptimize(s);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_PlainSum)->Arg(1 << 20);

void BM_Polynomial(benchmark::State& State) {
  // Eleven coefficients, matching the degree 10 passed below.
  const std::vector<double> c = {1, -0.5, 0.25, -0.125, 0.0625, 0.03, 0.01, -0.002, 0.0004, 1e-5, 2e-6};
  const auto x = Terms(4096);
  for (auto _ : State) {
    double s = 0;
    for (double xi : x) s += nuv::Polynomial(c, 10, xi);
    benchmark::DoNotOptimize(s);
  }
  State.SetItemsProcessed(State.iterations() * 4096);
}
BENCHMARK(BM_Polynomial);

void BM_FindPrimeFactorsLarge(benchmark::State& State) {
  int n = 2147483647;
  for (auto _ : State) {
    benchmark::DoNotOptimize(nuv::FindPrimeFactors(n));
    // Alternating between two inputs keeps the call from being hoisted out of the loop as
    // loop-invariant.
    n = n == 2147483647 ? 2147483629 : 2147483647;  // two large primes: the full table is tried
  }
}
BENCHMARK(BM_FindPrimeFactorsLarge);

void BM_IsPrimeLarge(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(nuv::IsPrime(2147483647));
}
BENCHMARK(BM_IsPrimeLarge);

void BM_CancelFractionLargeCoprime(benchmark::State& State) {
  for (auto _ : State) {
    // Reset in each iteration because CancelFraction changes a and b in place; consecutive
    // integers are coprime, so nothing cancels.
    int a = 2147483647, b = 2147483646;
    nuv::CancelFraction(a, b);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_CancelFractionLargeCoprime);

void BM_ScanFPNum(benchmark::State& State) {
  std::string Text;
  // Text is built before timing; a space follows each number.
  for (double x : Terms(1000)) Text += nuv::strf(x * 1e6, 24, -2) + ' ';
  for (auto _ : State) {
    // Pos is reset to 1 in each iteration, so every pass scans Text from its start.
    int Pos = 1;
    double s = 0;
    for (int k = 0; k < 1000; ++k) s += nuv::ScanFPNum(Text, true, 0, Pos);
    benchmark::DoNotOptimize(s);
  }
  // Bytes processed are the length of the whole text, per iteration.
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Text.size()));
}
BENCHMARK(BM_ScanFPNum);

void BM_EEngStr(benchmark::State& State) {
  const auto x = Terms(1000);
  for (auto _ : State) {
    size_t Len = 0;
    // Summing the string lengths keeps each result in use.
    for (double xi : x) Len += nuv::EEngStr(xi * 1e7, 3).size();
    benchmark::DoNotOptimize(Len);
  }
  State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_EEngStr);

void BM_MakeEFormat(benchmark::State& State) {
  const auto x = Terms(1000);
  for (auto _ : State) {
    size_t Len = 0;
    for (double xi : x) Len += nuv::MakeEFormat(xi * 1e7, 12, 6).size();
    benchmark::DoNotOptimize(Len);
  }
  State.SetItemsProcessed(State.iterations() * 1000);
}
BENCHMARK(BM_MakeEFormat);

}  // namespace

// Defines main for all benchmarks registered in this file.
BENCHMARK_MAIN();
