// TMatrix linear algebra and distances beside Eigen (when available, single-threaded,
// same compiler flags): Multiply (n x n), Invert and Determinant (partial-pivot LU),
// the spectral norm (Golub-Reinsch SVD, singular values only) against Eigen's
// JacobiSVD and BDCSVD, CalcDistMat (Euclidean) and SortRows.
#include <benchmark/benchmark.h>

#include <memory>

#include "nuv/Nuv_matrix.h"

#ifdef NUV_HAVE_EIGEN
#include <Eigen/Dense>
#include <Eigen/SVD>
#endif

namespace {

// Columns come before rows, as in Resize; each seed gives a fixed matrix, and EigenRandom also
// uses this, so both libraries get identical values.
std::unique_ptr<nuv::TMatrix> MakeMatrix(int NCols, int NRows, uint64_t Seed) {
  auto M = std::make_unique<nuv::TMatrix>();
  M->Resize(NCols, NRows);
  nuv::RandSeed(Seed);
  M->FillRandomUniform(-1.0, 1.0);
  return M;
}

// ---- products ----

void BM_Multiply(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  auto A = MakeMatrix(n, n, 1), B = MakeMatrix(n, n, 2);
  nuv::TMatrix C;
  for (auto _ : State) {
    A->Multiply(B.get(), &C);
    benchmark::DoNotOptimize(C.Data());
  }
  // An n x n product needs 2n^3 flops, e.g. 2.5e8 for n = 500; kIsRate divides the total by
  // elapsed time.
  State.counters["GFlop/s"] =
      benchmark::Counter(2.0 * n * n * n * static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Multiply)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// ---- LU-based ----

void BM_Invert(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  auto A = MakeMatrix(n, n, 3);
  nuv::TMatrix W;
  for (auto _ : State) {
    // Invert works in place, so W is reset from A in each iteration, and this copy is timed.
    W.Assign(A.get());
    // Seed 3 is shared by Invert, Determinant and their Eigen peers, so all four work on the same
    // matrix.
    if (!W.Invert()) State.SkipWithError("singular");
    benchmark::DoNotOptimize(W.Data());
  }
}
BENCHMARK(BM_Invert)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_Determinant(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  auto A = MakeMatrix(n, n, 3);
  for (auto _ : State) benchmark::DoNotOptimize(A->Determinant());
}
BENCHMARK(BM_Determinant)->Arg(500)->Unit(benchmark::kMillisecond);

// ---- spectral norm ----

void BM_NormSpectral(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  auto A = MakeMatrix(n, n, 4);
  // Seed 4 matches the two Eigen SVD benchmarks.
  for (auto _ : State) benchmark::DoNotOptimize(A->Norm(nuv::TNormType::ntSpectral));
}
BENCHMARK(BM_NormSpectral)->Arg(300)->Unit(benchmark::kMillisecond);

// ---- distances and sorting ----

void BM_CalcDistMatEuclid(benchmark::State& State) {
  const int NObj = static_cast<int>(State.range(0));
  // NObj objects of 16 variables each; D is preallocated as NObj x NObj, 4 million entries for
  // 2000 objects.
  auto Data = MakeMatrix(16, NObj, 5);
  nuv::TMatrix D;
  D.Resize(NObj, NObj);
  for (auto _ : State) {
    // Any nonzero status from CalcDistMat ends the run as an error.
    if (Data->CalcDistMat(nuv::TDistMode::dmEuclid, &D) != 0) State.SkipWithError("status");
    benchmark::DoNotOptimize(D.Data());
  }
}
BENCHMARK(BM_CalcDistMatEuclid)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SortRows(benchmark::State& State) {
  const int NRows = static_cast<int>(State.range(0));
  const int NCols = static_cast<int>(State.range(1));
  auto Src = MakeMatrix(NCols, NRows, 6);
  nuv::TMatrix W;
  for (auto _ : State) {
    // The copy is untimed, so only the sort itself is measured.
    State.PauseTiming();
    W.Assign(Src.get());
    State.ResumeTiming();
    W.SortRows(1, true, 0, 0, 0, 0);
    benchmark::DoNotOptimize(W.Data());
  }
}
BENCHMARK(BM_SortRows)->Args({100000, 4})->Unit(benchmark::kMillisecond);

// With an OnSortExchange handler every exchange is made in place and reported.
void BM_SortRowsWithHandler(benchmark::State& State) {
  const int NRows = static_cast<int>(State.range(0));
  const int NCols = static_cast<int>(State.range(1));
  auto Src = MakeMatrix(NCols, NRows, 6);
  nuv::TMatrix W;
  // Accumulates over all iterations; the counter below divides by iterations to give exchanges per
  // sort.
  int64_t Exchanges = 0;
  for (auto _ : State) {
    State.PauseTiming();
    W.Assign(Src.get());
    // The lambda captures Exchanges by reference and counts each exchange it is told of.
    W.SetOnSortExchange([&](nuv::TObject*, uint8_t, int, int, int, int) { ++Exchanges; });
    State.ResumeTiming();
    W.SortRows(1, true, 0, 0, 0, 0);
    benchmark::DoNotOptimize(W.Data());
  }
  State.counters["exchanges"] = static_cast<double>(Exchanges) / static_cast<double>(State.iterations());
}
BENCHMARK(BM_SortRowsWithHandler)->Args({100000, 4})->Unit(benchmark::kMillisecond);

#ifdef NUV_HAVE_EIGEN

Eigen::MatrixXd EigenRandom(int n, int Seed) {
  auto M = MakeMatrix(n, n, static_cast<uint64_t>(Seed));
  // Returning the Map converts it into an owning MatrixXd, which copies the data before M is
  // freed.
  return Eigen::Map<const Eigen::MatrixXd>(M->Data(), n, n);
}

void BM_EigenMultiply(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  // setNbThreads is a global setting, so it also holds for the Eigen benchmarks that run after
  // this one.
  Eigen::setNbThreads(1);
  const Eigen::MatrixXd A = EigenRandom(n, 1), B = EigenRandom(n, 2);
  Eigen::MatrixXd C(n, n);
  for (auto _ : State) {
    // noalias lets Eigen write the product straight into C without a temporary, since C is neither
    // A nor B.
    C.noalias() = A * B;
    benchmark::DoNotOptimize(C.data());
  }
  State.counters["GFlop/s"] =
      benchmark::Counter(2.0 * n * n * n * static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EigenMultiply)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EigenInverse(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  const Eigen::MatrixXd A = EigenRandom(n, 3);
  Eigen::MatrixXd R(n, n);
  for (auto _ : State) {
    R = A.partialPivLu().inverse();
    benchmark::DoNotOptimize(R.data());
  }
}
BENCHMARK(BM_EigenInverse)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_EigenDeterminant(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  const Eigen::MatrixXd A = EigenRandom(n, 3);
  for (auto _ : State) benchmark::DoNotOptimize(A.partialPivLu().determinant());
}
BENCHMARK(BM_EigenDeterminant)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_EigenJacobiSVDValues(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  const Eigen::MatrixXd A = EigenRandom(n, 4);
  for (auto _ : State) {
    // Without computation options JacobiSVD computes no U or V, only the singular values.
    Eigen::JacobiSVD<Eigen::MatrixXd> Svd(A);
    benchmark::DoNotOptimize(Svd.singularValues()(0));
  }
}
BENCHMARK(BM_EigenJacobiSVDValues)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_EigenBDCSVDValues(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  const Eigen::MatrixXd A = EigenRandom(n, 4);
  for (auto _ : State) {
    Eigen::BDCSVD<Eigen::MatrixXd> Svd(A);
    benchmark::DoNotOptimize(Svd.singularValues()(0));
  }
}
BENCHMARK(BM_EigenBDCSVDValues)->Arg(300)->Unit(benchmark::kMillisecond);

#endif

}  // namespace

// Defines main for every benchmark registered in this file, Eigen ones included when
// NUV_HAVE_EIGEN is defined.
BENCHMARK_MAIN();
