// Clustering: k-means of 10^5 objects x 8 variables into 10 clusters (separated groups
// and uniform data; the pass count is reported), hierarchical clustering of 1000
// objects for each linkage rule, nearest neighbours and mean kNN distances.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "nuv/Nuv_math2.h"
#include "nuv/base/Hooks.h"

namespace {

// Rows x Cols values; Groups > 0 gives that many normal clouds around random centres.
void FillData(nuv::TMatrix& M, int Rows, int Cols, int Groups, uint64_t Seed) {
  // Resize takes columns first, then rows, so each row is one object and each column one variable;
  // SetElem(c, r) below uses the same order.
  M.Resize(Cols, Rows);
  std::mt19937_64 Gen(Seed);
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::normal_distribution<double> Noise(0.0, 1.0);
  // There are Groups * Cols centre coordinates, each drawn by U scaled to 50. With Groups 0 the
  // vector is empty, and the uniform branch never reads it.
  std::vector<double> Centre(static_cast<size_t>(Groups * Cols));
  for (double& c : Centre) c = U(Gen) * 50.0;
  for (int r = 1; r <= Rows; ++r) {
    // With Groups 0 the modulo is skipped, because it would divide by zero, and g stays 0.
    const int g = Groups > 0 ? static_cast<int>(Gen() % static_cast<uint64_t>(Groups)) : 0;
    // The centre of group g for variable c sits at index g * Cols + c - 1. For example, Cols 8, g
    // 2 and c 1 give index 16.
    for (int c = 1; c <= Cols; ++c)
      M.SetElem(c, r, Groups > 0 ? Centre[static_cast<size_t>(g * Cols + c - 1)] + Noise(Gen) : U(Gen));
  }
}

void BM_KMeans(benchmark::State& State) {
  const int Groups = static_cast<int>(State.range(0));
  nuv::TMatrix M, Centres;
  FillData(M, 100000, 8, Groups, 7);
  nuv::TIntVector Assign, Sizes;
  double Passes = 0;
  for (auto _ : State) {
    // Assign is reset before every run, so a timed run does not start from the previous run's
    // assignment.
    Assign.Fill(0);
    // The change in nuv::ProcStat across one call is reported as "passes"; only the last
    // iteration's value is kept.
    const double Before = nuv::ProcStat;
    // An ENUVMath2Error is swallowed, so the iteration still counts and Passes still holds the
    // change in ProcStat.
    try {
      benchmark::DoNotOptimize(nuv::kMeansClustering(&M, 0, 0, 10, 3, &Centres, &Assign, &Sizes));
    } catch (const nuv::ENUVMath2Error&) {
    }
    Passes = nuv::ProcStat - Before;
  }
  State.counters["passes"] = Passes;
  // The rate flag multiplies the counter by the iterations and divides by the seconds; kInvert
  // then flips it. For example, 50 ms per iteration and 10 passes give 0.05 / 0.01 = 5 ms per
  // pass.
  State.counters["ms/pass"] = benchmark::Counter(Passes * 1e-3, benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}
// Arg 10 gives ten separated clouds; Arg 0 gives plain uniform values from U.
BENCHMARK(BM_KMeans)->Arg(10)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Agglom(benchmark::State& State) {
  // range(0) doubles as the index into ClusterMethodID for the label below.
  const auto Method = static_cast<nuv::TClusterMethod>(State.range(0));
  const int N = static_cast<int>(State.range(1));
  nuv::TMatrix M;
  FillData(M, N, 8, 12, 11);
  nuv::TIntMatrix Dend;
  nuv::TVector MD, NP;
  for (auto _ : State)
    benchmark::DoNotOptimize(nuv::AgglomClustering(nullptr, &M, nuv::TDistMode::dmEuclid, Method, 0.6, &Dend, &MD,
                                                   &NP, nullptr, nullptr));
  State.SetLabel(nuv::ClusterMethodID[static_cast<size_t>(Method)]);
}
// All six methods run at 1000 objects; methods 0 and 2 also run at 3000.
BENCHMARK(BM_Agglom)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1000}})
    ->Args({0, 3000})
    ->Args({2, 3000})
    ->Unit(benchmark::kMillisecond);

void BM_FindNearestNeighbors(benchmark::State& State) {
  nuv::TMatrix M, R;
  FillData(M, 100000, 8, 0, 5);
  nuv::TVector Q;
  Q.Resize(8);
  Q.Fill(0.5);
  const int k = static_cast<int>(State.range(0));
  // R is sized 2 by k before the loop and is reused by every call.
  R.Resize(2, k);
  for (auto _ : State) {
    // The query point Q has 0.5 in all 8 variables and is searched against rows 1 to 100000.
    nuv::FindNearestNeighbors(k, &M, 1, 100000, &Q, &R, nullptr);
    benchmark::ClobberMemory();
  }
  State.SetItemsProcessed(State.iterations() * 100000);
}
BENCHMARK(BM_FindNearestNeighbors)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_MeanDistanceKNN(benchmark::State& State) {
  nuv::TMatrix M;
  FillData(M, 2000, 8, 0, 9);
  nuv::TVector R;
  R.Resize(2000);
  for (auto _ : State) {
    // k is 10 over rows 1 to 2000, one result per row into R.
    nuv::MeanDistanceKNN(&M, 10, 1, 2000, &R);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MeanDistanceKNN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
