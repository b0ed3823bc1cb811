// Array sorting and selection: the comb sort of SortArray beside std::sort, and
// QuickSelect beside std::nth_element, on 10^6 uniformly random doubles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "nuv/Nuv_math1.h"

namespace {

// Cached across calls and regenerated only when N changes, so benchmarks with the same Arg share
// identical values in [-1e6, 1e6). A later call with another N resizes the vector behind any
// reference already returned.
const std::vector<double>& RandomDoubles(size_t N) {
  static std::vector<double> Data;
  if (Data.size() != N) {
    std::mt19937_64 Gen(12345);
    std::uniform_real_distribution<double> U(-1e6, 1e6);
    Data.resize(N);
    for (double& X : Data) X = U(Gen);
  }
  return Data;
}

void BM_SortArray(benchmark::State& State) {
  const auto& Source = RandomDoubles(static_cast<size_t>(State.range(0)));
  std::vector<double> Work(Source.size());
  for (auto _ : State) {
    // Copying the unsorted source each round is paused out of the timing. Without it, every
    // iteration after the first would sort input that is already sorted.
    State.PauseTiming();
    Work = Source;
    State.ResumeTiming();
    nuv::SortArray(Work, true);
    benchmark::DoNotOptimize(Work.data());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_StdSort(benchmark::State& State) {
  const auto& Source = RandomDoubles(static_cast<size_t>(State.range(0)));
  std::vector<double> Work(Source.size());
  for (auto _ : State) {
    State.PauseTiming();
    Work = Source;
    State.ResumeTiming();
    std::sort(Work.begin(), Work.end());
    benchmark::DoNotOptimize(Work.data());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SortArrayInt(benchmark::State& State) {
  const auto& Source = RandomDoubles(static_cast<size_t>(State.range(0)));
  std::vector<int> Ints(Source.size()), Work(Source.size());
  // The cast truncates toward zero (-3.7 becomes -3). That squeezes 10^6 values into about 2·10^6
  // integers, so duplicates occur.
  std::transform(Source.begin(), Source.end(), Ints.begin(), [](double X) { return static_cast<int>(X); });
  for (auto _ : State) {
    State.PauseTiming();
    Work = Ints;
    State.ResumeTiming();
    // Called with false here and true in BM_SortArray, so the two runs also differ in that
    // argument.
    nuv::SortArray(Work, false);
    benchmark::DoNotOptimize(Work.data());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_QuickSelect(benchmark::State& State) {
  const auto& Source = RandomDoubles(static_cast<size_t>(State.range(0)));
  std::vector<double> Work(Source.size());
  const int N = static_cast<int>(Source.size());
  for (auto _ : State) {
    State.PauseTiming();
    Work = Source;
    State.ResumeTiming();
    // For N = 10^6 this selects position 500000 over the whole range 0..999999. That is the same
    // position BM_NthElement asks for through Work.size() / 2.
    benchmark::DoNotOptimize(nuv::QuickSelect(Work, N / 2, 0, N - 1));
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_NthElement(benchmark::State& State) {
  const auto& Source = RandomDoubles(static_cast<size_t>(State.range(0)));
  std::vector<double> Work(Source.size());
  for (auto _ : State) {
    State.PauseTiming();
    Work = Source;
    State.ResumeTiming();
    std::nth_element(Work.begin(), Work.begin() + static_cast<std::ptrdiff_t>(Work.size() / 2), Work.end());
    // nth_element only partially reorders Work. The element at the middle position is the selected
    // one, so it is the value kept alive.
    benchmark::DoNotOptimize(Work[Work.size() / 2]);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

}  // namespace

BENCHMARK(BM_SortArray)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortArrayInt)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSelect)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NthElement)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
