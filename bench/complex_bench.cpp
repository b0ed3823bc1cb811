// Complex arithmetic in extended precision against std::complex<long double>.
#include <benchmark/benchmark.h>

#include <complex>
#include <vector>

#include "nuv/Nuv_complex.h"

namespace {

constexpr int kN = 4096;

std::vector<nuv::TComplex> Values() {
  std::vector<nuv::TComplex> v(kN);
  // Every real part is at least 1, so no value is zero and CpxDiv never divides by zero.
  for (int i = 0; i < kN; ++i) v[static_cast<size_t>(i)] = nuv::Cpx(1.0L + i * 0.001L, 0.5L - i * 0.0007L);
  return v;
}

void BM_CpxMultDiv(benchmark::State& State) {
  const auto v = Values();
  for (auto _ : State) {
    nuv::TComplex Acc = nuv::COMPLEX_1;
    // Each multiply is undone by the divide by the same z, so Acc stays near 1 over 4096 steps and
    // never overflows.
    for (const nuv::TComplex& z : v) Acc = nuv::CpxDiv(nuv::CpxMult(Acc, z), z);
    benchmark::DoNotOptimize(Acc);
  }
  State.SetItemsProcessed(State.iterations() * kN);
}
BENCHMARK(BM_CpxMultDiv);

void BM_StdComplexMultDiv(benchmark::State& State) {
  std::vector<std::complex<long double>> v(kN);
  // The values are the same as those from Values(), built directly as std::complex<long double>.
  for (int i = 0; i < kN; ++i) v[static_cast<size_t>(i)] = {1.0L + i * 0.001L, 0.5L - i * 0.0007L};
  for (auto _ : State) {
    std::complex<long double> Acc = 1;
    for (const auto& z : v) Acc = Acc * z / z;
    benchmark::DoNotOptimize(Acc);
  }
  State.SetItemsProcessed(State.iterations() * kN);
}
BENCHMARK(BM_StdComplexMultDiv);

}  // namespace

BENCHMARK_MAIN();
