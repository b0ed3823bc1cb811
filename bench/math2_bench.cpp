// Multivariate core: CalcEigVec (cyclic Jacobi) on random symmetric matrices beside
// LAPACK's dsyev and Eigen's SelfAdjointEigenSolver, and CalcCovar (covariance and
// correlation) of a tall data matrix beside an Eigen rank update (syrk) and BLAS dsyrk.
// The Jacobi runs report the number of sweeps they needed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "nuv/Nuv_math2.h"

#ifdef NUV_HAVE_EIGEN
#include <Eigen/Dense>
#endif

#ifdef NUV_HAVE_LAPACK
extern "C" {
// Fortran LAPACK and BLAS entry points: every argument is passed by pointer, including the scalars
// and the one-character options.
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
            const int* lda, const double* beta, double* c, const int* ldc);
}
#endif

namespace {

// A random symmetric n x n matrix (column-major, uniform in [-1, 1)).
std::vector<double> RandomSymmetric(int n) {
  // Fixed seed, so every solver gets the same matrix for a given n.
  nuv::RandSeed(1234);
  std::vector<double> A(static_cast<size_t>(n) * n);
  for (int c = 0; c < n; ++c)
    for (int r = 0; r <= c; ++r) A[static_cast<size_t>(c) * n + r] = A[static_cast<size_t>(r) * n + c] = 2 * nuv::Random() - 1;
  return A;
}

void BM_CalcEigVec(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  const std::vector<double> A = RandomSymmetric(n);
  nuv::TMatrix M;
  M.Resize(n, n);
  double Sweeps = 0;
  for (auto _ : State) {
    // CalcEigVec works in place on M, so the original matrix is restored before each iteration,
    // outside timing.
    State.PauseTiming();
    std::copy(A.begin(), A.end(), M.Data());
    const double Before = nuv::ProcStat;
    State.ResumeTiming();
    if (!nuv::CalcEigVec(&M)) State.SkipWithError("no convergence");
    // ProcStat grows by 1 per pass and 1 per pair of each sweep; the last pass only checks.
    const double Steps = nuv::ProcStat - Before;
    // Worked example: each sweep costs 1 + n(n-1)/2 steps, 1226 for n = 50; Steps = 7357 gives
    // (7357 - 1) / 1226 = 6 sweeps.
    Sweeps = (Steps - 1) / (1 + n * (n - 1) / 2.0);
  }
  // Reports the sweep count of the last iteration.
  State.counters["sweeps"] = Sweeps;
  nuv::RemoveEigenMatrix();
}
BENCHMARK(BM_CalcEigVec)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);

#ifdef NUV_HAVE_LAPACK
void BM_LapackDsyev(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  const std::vector<double> A = RandomSymmetric(n);
  std::vector<double> Work(A.size()), W(static_cast<size_t>(n));
  int LWork = -1, Info = 0;
  double Query = 0;
  // With LWork = -1, dsyev only writes the optimal work size into Query; this query runs once,
  // before timing.
  dsyev_("V", "U", &n, Work.data(), &n, W.data(), &Query, &LWork, &Info);
  LWork = static_cast<int>(Query);
  std::vector<double> Scratch(static_cast<size_t>(LWork));
  for (auto _ : State) {
    State.PauseTiming();
    // With "V", dsyev overwrites its input with the eigenvectors, so the input is restored before
    // each timed call.
    std::copy(A.begin(), A.end(), Work.begin());
    State.ResumeTiming();
    dsyev_("V", "U", &n, Work.data(), &n, W.data(), Scratch.data(), &LWork, &Info);
    if (Info != 0) State.SkipWithError("dsyev failed");
    benchmark::DoNotOptimize(W.data());
  }
}
BENCHMARK(BM_LapackDsyev)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
#endif

#ifdef NUV_HAVE_EIGEN
void BM_EigenSelfAdjoint(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  const std::vector<double> A = RandomSymmetric(n);
  // The Map wraps A without copying; constructing Solver with n preallocates its storage, so
  // compute does not allocate.
  const Eigen::Map<const Eigen::MatrixXd> M(A.data(), n, n);
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> Solver(n);
  for (auto _ : State) {
    Solver.compute(M);
    benchmark::DoNotOptimize(Solver.eigenvalues().data());
  }
}
BENCHMARK(BM_EigenSelfAdjoint)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
#endif

// ---- covariance of 100000 observations x 50 variables ----
constexpr int kRows = 100000;
constexpr int kCols = 50;

const nuv::TMatrix& CovarData() {
  // Built on the first call and never freed, so all covariance benchmarks share one data set and
  // generating it is never timed.
  static nuv::TMatrix* Data = [] {
    auto* D = new nuv::TMatrix;
    nuv::RandSeed(99);
    // The data is kRows x kCols in column-major order, each variable contiguous; the Eigen map and
    // the BLAS loop below both rely on this.
    D->Resize(kCols, kRows);
    D->FillRandomGauss(10.0, 3.0);
    return D;
  }();
  return *Data;
}

void BM_CalcCovar(benchmark::State& State) {
  const nuv::TMatrix& Data = CovarData();
  nuv::TMatrix Res;
  Res.Resize(kCols, kCols);
  const int Mode = static_cast<int>(State.range(0));
  for (auto _ : State) {
    // Mode comes from range(0); the Eigen peer treats mode 2 as correlation.
    if (!nuv::CalcCovar(&Data, &Res, 0, 0, 0, 0, Mode)) State.SkipWithError("failed");
    benchmark::DoNotOptimize(Res.Data());
  }
}
BENCHMARK(BM_CalcCovar)->ArgName("mode")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

#ifdef NUV_HAVE_EIGEN
// Centre, rank-k update of the lower triangle (syrk), divide; mode 2 also scales by
// the standard deviations.
void BM_EigenCovar(benchmark::State& State) {
  const nuv::TMatrix& Data = CovarData();
  const Eigen::Map<const Eigen::MatrixXd> X(Data.Data(), kRows, kCols);
  const bool Correlation = State.range(0) == 2;
  Eigen::MatrixXd C(kCols, kCols);
  for (auto _ : State) {
    // The mean and the centred copy are recomputed in each iteration, so centring and its
    // allocation are timed as well.
    const Eigen::RowVectorXd Mean = X.colwise().mean();
    const Eigen::MatrixXd Centred = X.rowwise() - Mean;
    C.setZero();
    // Adds Centred^T * Centred / (kRows - 1) into the lower triangle only, giving the sample
    // covariance there; the upper triangle stays zero.
    C.selfadjointView<Eigen::Lower>().rankUpdate(Centred.adjoint(), 1.0 / (kRows - 1));
    if (Correlation) {
      // s holds 1 / standard deviation per variable; scaling by s s^T divides entry (i, j) by sd_i
      // * sd_j, e.g. variance 9 gives s = 1/3 and a diagonal of 9 / 9 = 1.
      const Eigen::VectorXd s = C.diagonal().cwiseSqrt().cwiseInverse();
      C.array() *= (s * s.transpose()).array();
    }
    benchmark::DoNotOptimize(C.data());
  }
}
BENCHMARK(BM_EigenCovar)->ArgName("mode")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
#endif

#ifdef NUV_HAVE_LAPACK
void BM_BlasDsyrkCovar(benchmark::State& State) {
  const nuv::TMatrix& Data = CovarData();
  const double* X = Data.Data();
  std::vector<double> Centred(static_cast<size_t>(kRows) * kCols), C(static_cast<size_t>(kCols) * kCols);
  const int n = kCols, k = kRows;
  const double Alpha = 1.0 / (kRows - 1), Beta = 0.0;
  for (auto _ : State) {
    for (int c = 0; c < kCols; ++c) {
      // Column c is kRows contiguous doubles; its mean is subtracted into the matching column of
      // Centred.
      const double* x = X + static_cast<size_t>(c) * kRows;
      double s = 0;
      for (int r = 0; r < kRows; ++r) s += x[r];
      const double m = s / kRows;
      double* y = Centred.data() + static_cast<size_t>(c) * kRows;
      for (int r = 0; r < kRows; ++r) y[r] = x[r] - m;
    }
    // "L", "T" compute the lower triangle of Alpha * Centred^T * Centred (50 x 50, k = 100000);
    // Beta 0 means C's old contents are ignored.
    dsyrk_("L", "T", &n, &k, &Alpha, Centred.data(), &k, &Beta, C.data(), &n);
    benchmark::DoNotOptimize(C.data());
  }
}
BENCHMARK(BM_BlasDsyrkCovar)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

// Defines main for all benchmarks registered in this file.
BENCHMARK_MAIN();
