// TVector statistics throughput: Sum, MeanVar and SkewKurt over 10^7 doubles (elements
// per second), and the sorting-based Quartiles, Percentile and SortElems over 10^6
// doubles beside std::sort-based equivalents.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "nuv/Nuv_vector.h"

namespace {

// Seed 7 fixes the contents, so each statistic and its std::sort peer see the same values.
std::unique_ptr<nuv::TVector> MakeVector(int64_t N) {
  auto V = std::make_unique<nuv::TVector>();
  V->Resize(static_cast<int>(N));
  nuv::RandSeed(7);
  V->FillRandomGauss(0, 1);
  return V;
}

void BM_Sum(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(V->Sum(0, 0));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_MeanVar(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  // Declared outside the loop. Only Var goes through DoNotOptimize, which is enough to keep the
  // call.
  double Mean = 0, Var = 0;
  for (auto _ : State) {
    V->MeanVar(0, 0, Mean, Var);
    benchmark::DoNotOptimize(Var);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SkewKurt(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  double S = 0, K = 0;
  for (auto _ : State) {
    V->SkewKurt(0, 0, S, K);
    benchmark::DoNotOptimize(K);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_Quartiles(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  double Q1 = 0, Q2 = 0, Q3 = 0;
  for (auto _ : State) {
    // Only Q2 is kept alive. Q1 and Q3 are written through the same call.
    V->Quartiles(0, 0, Q1, Q2, Q3);
    benchmark::DoNotOptimize(Q2);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

// The same quartile rule on a std::sort-ed copy.
void BM_Quartiles_StdSort(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  for (auto _ : State) {
    // The copy is inside the timed region here, unlike in BM_SortElems_StdSort.
    std::vector<double> T(V->Data(), V->Data() + V->NrOfElem());
    std::sort(T.begin(), T.end());
    const int N = static_cast<int>(T.size());
    double Q[3];
    for (int i = 0; i < 3; ++i) {
      // R is a 1-based position (N + 1) · 0.25 · (i + 1). For N = 10^6, Q1 has R = 250000.25 and K
      // = 250000, so Q1 = T[249999] + 0.25 · (T[250000] − T[249999]). For Q3, R = 750000.75.
      const double R = (N + 1) * 0.25 * (i + 1);
      const int K = static_cast<int>(R);
      // K == 0 (R below 1) returns the smallest element, and K >= N returns the largest. Both keep
      // T[K] in range.
      Q[i] = K == 0 ? T[0] : (K >= N ? T[N - 1] : T[K - 1] + (T[K] - T[K - 1]) * (R - K));
    }
    benchmark::DoNotOptimize(Q);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_Percentile(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(V->Percentile(37.5, 0, 0));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_Percentile_StdSort(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  for (auto _ : State) {
    // The copy and the sort both run inside the timed loop, as in BM_Quartiles_StdSort.
    std::vector<double> T(V->Data(), V->Data() + V->NrOfElem());
    std::sort(T.begin(), T.end());
    // A 0-based position. For N = 10^6, Pos = 999999 · 0.375 = 374999.625 and K = 374999, so the
    // result interpolates 0.625 of the way from T[374999] to T[375000]. K + 1 stays in range while
    // Pos is below N − 1.
    const double Pos = (T.size() - 1) * 37.5 / 100;
    const size_t K = static_cast<size_t>(Pos);
    benchmark::DoNotOptimize(T[K] + (T[K + 1] - T[K]) * (Pos - K));
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SortElems(benchmark::State& State) {
  auto Source = MakeVector(State.range(0));
  nuv::TVector V;
  for (auto _ : State) {
    // Cloning the unsorted source is paused out of the timing, so each round sorts fresh input.
    State.PauseTiming();
    V.Clone(Source.get());
    State.ResumeTiming();
    V.SortElems(true, 0, 0);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SortElems_StdSort(benchmark::State& State) {
  auto Source = MakeVector(State.range(0));
  std::vector<double> T;
  for (auto _ : State) {
    State.PauseTiming();
    // Refilling T is untimed, matching BM_SortElems so that only the sorts are compared.
    T.assign(Source->Data(), Source->Data() + Source->NrOfElem());
    State.ResumeTiming();
    std::sort(T.begin(), T.end());
    benchmark::DoNotOptimize(T.data());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

}  // namespace

// Sum, MeanVar and SkewKurt run over 10^7 elements. The sorting-based benchmarks below use 10^6.
BENCHMARK(BM_Sum)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeanVar)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkewKurt)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quartiles)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quartiles_StdSort)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Percentile)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Percentile_StdSort)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortElems)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortElems_StdSort)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
