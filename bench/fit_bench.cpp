// Curve fitting: TCurveFit data entry, polynomial fit (SVD least squares) of 10^5
// points beside Eigen's BDCSVD and column-pivoting QR solvers, and the rank
// correlations (Spearman, Kendall's tau) of 10^5 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "nuv/Nuv_math2.h"

#ifdef NUV_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

// The fit has kOrder + 1 = 6 coefficients: x^1 to x^5 and a constant, as in the Eigen design
// matrix.
constexpr int kOrder = 5;

void FillFit(nuv::TCurveFit& F, int n) {
  // The fixed seed gives every benchmark the same points.
  nuv::RandSeed(4321);
  for (int i = 0; i < n; ++i) {
    // Random() is scaled by 10 and shifted by 5. y is a quartic in x plus a second Random() draw
    // as noise.
    const double x = 10 * nuv::Random() - 5;
    F.EnterStatValue(x, 1 + x - 0.3 * x * x + 0.01 * x * x * x * x + nuv::Random());
  }
}

void BM_EnterStatValue(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  for (auto _ : State) {
    nuv::TCurveFit F;
    // A new TCurveFit is made each iteration, so the time includes construction and the growth of
    // its store.
    for (int i = 0; i < n; ++i) F.EnterStatValue(0.001 * i + 1, 2.0 - 0.0005 * i);
    benchmark::DoNotOptimize(F.NumData());
  }
  State.SetItemsProcessed(State.iterations() * n);
}
BENCHMARK(BM_EnterStatValue)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CalcPolyFit(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  nuv::TCurveFit F;
  FillFit(F, n);
  // k receives the kOrder + 1 coefficients; q and Sing are outputs of the fit.
  std::vector<double> k(kOrder + 1);
  double q = 0;
  bool Sing = false;
  for (auto _ : State) {
    benchmark::DoNotOptimize(F.CalcPolyFit(kOrder, k, q, Sing));
    benchmark::DoNotOptimize(k.data());
  }
  State.SetItemsProcessed(State.iterations() * n);
}
BENCHMARK(BM_CalcPolyFit)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CalcParabolFit(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  nuv::TCurveFit F;
  FillFit(F, n);
  double k0, k1, k2, q;
  for (auto _ : State) {
    F.CalcParabolFit(k0, k1, k2, q);
    benchmark::DoNotOptimize(k2);
  }
  State.SetItemsProcessed(State.iterations() * n);
}
BENCHMARK(BM_CalcParabolFit)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef NUV_HAVE_EIGEN
// The same design matrix (x^1..x^order, 1) solved by Eigen, building the matrix each time.
template <class Solver>
void EigenPolyFit(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  nuv::TCurveFit F;
  FillFit(F, n);
  for (auto _ : State) {
    // The design matrix is rebuilt inside the timed loop, so the Eigen times include filling n * 6
    // entries and n values of b.
    Eigen::MatrixXd A(n, kOrder + 1);
    Eigen::VectorXd b(n);
    for (int i = 0; i < n; ++i) {
      // DataX and DataY are 1-based, hence i + 1.
      const double x = F.DataX(i + 1);
      double p = x;
      // Columns 0 to kOrder - 1 get x, x^2 and so on. For x = 2 they are 2, 4, 8, 16, 32, and
      // column 5 is 1.
      for (int j = 0; j < kOrder; ++j) {
        A(i, j) = p;
        p *= x;
      }
      A(i, kOrder) = 1;
      b(i) = F.DataY(i + 1);
    }
    // The SVD solvers need the thin U and V factors to solve; thin keeps U at n by 6 rather than n
    // by n.
    Eigen::VectorXd c = Solver(A, Eigen::ComputeThinU | Eigen::ComputeThinV).solve(b);
    benchmark::DoNotOptimize(c.data());
  }
  State.SetItemsProcessed(State.iterations() * n);
}
void BM_EigenBDCSVDPolyFit(benchmark::State& State) { EigenPolyFit<Eigen::BDCSVD<Eigen::MatrixXd>>(State); }
BENCHMARK(BM_EigenBDCSVDPolyFit)->Arg(100000)->Unit(benchmark::kMillisecond);
void BM_EigenJacobiSVDPolyFit(benchmark::State& State) { EigenPolyFit<Eigen::JacobiSVD<Eigen::MatrixXd>>(State); }
BENCHMARK(BM_EigenJacobiSVDPolyFit)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_EigenQRPolyFit(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  nuv::TCurveFit F;
  FillFit(F, n);
  for (auto _ : State) {
    Eigen::MatrixXd A(n, kOrder + 1);
    Eigen::VectorXd b(n);
    for (int i = 0; i < n; ++i) {
      const double x = F.DataX(i + 1);
      double p = x;
      for (int j = 0; j < kOrder; ++j) {
        A(i, j) = p;
        p *= x;
      }
      A(i, kOrder) = 1;
      b(i) = F.DataY(i + 1);
    }
    // Column-pivoting QR takes no factor options and solves the same least-squares system.
    Eigen::VectorXd c = A.colPivHouseholderQr().solve(b);
    benchmark::DoNotOptimize(c.data());
  }
  State.SetItemsProcessed(State.iterations() * n);
}
BENCHMARK(BM_EigenQRPolyFit)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

void BM_SpearmanRankCorr(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  nuv::TCurveFit F;
  FillFit(F, n);
  for (auto _ : State) benchmark::DoNotOptimize(F.SpearmanRankCorr());
  State.SetItemsProcessed(State.iterations() * n);
}
BENCHMARK(BM_SpearmanRankCorr)->Arg(100000)->Unit(benchmark::kMillisecond);

// Kendall's tau with the pair counts rebuilt every time (the cache is cleared by
// entering and removing one pair).
void BM_KendallsTau(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  nuv::TCurveFit F;
  FillFit(F, n);
  // The extra pair is entered after FillFit, so NumData() is n + 1, while the item count below
  // still uses n.
  if (State.range(1) != 0) {  // a NaN pair forces the pairwise count
    F.EnterStatValue(std::nan(""), 0);
  }
  double p = 0;
  for (auto _ : State) {
    // The pair is removed at NumData(), the last index, so the data after each iteration match
    // those before it.
    F.EnterStatValue(0.5, 0.5);
    F.RemoveStatValue(F.NumData());
    benchmark::DoNotOptimize(F.KendallsTau(p));
  }
  State.SetItemsProcessed(State.iterations() * n);
}
// The plain count runs on 10^5 points; the NaN case runs on 10^4 points.
BENCHMARK(BM_KendallsTau)->Args({100000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
