// Distribution functions per call: the normal distribution function, the incomplete
// beta function (fixed-tolerance and full-precision forms), the t quantile and the
// Kolmogorov-Smirnov p-value; Boost.Math as the peer where it has the function.
#include <benchmark/benchmark.h>

#include <array>

#include "nuv/Nuv_statis.h"

#ifdef NUV_HAVE_BOOST
#include <boost/math/distributions/fisher_f.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/beta.hpp>
#endif

namespace {

// Arguments cycled through, so that no call repeats the previous one's input.
constexpr std::array<double, 8> kZ = {-3.1, -1.7, -0.4, 0.2, 0.9, 1.6, 2.4, 5.3};
constexpr std::array<double, 8> kX = {0.05, 0.13, 0.27, 0.38, 0.51, 0.64, 0.79, 0.93};
constexpr std::array<double, 8> kP = {0.001, 0.025, 0.1, 0.3, 0.6, 0.9, 0.975, 0.999};

void BM_nDistriIntegral(benchmark::State& State) {
  size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(nuv::nDistriIntegral(kZ[i++ & 7]));
  }
}
BENCHMARK(BM_nDistriIntegral);

// IncompleteBeta(x, a, b) with a = 3.5, b = 12 (fixed tolerance 1e-8).
void BM_IncompleteBeta(benchmark::State& State) {
  size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(nuv::IncompleteBeta(kX[i++ & 7] * 0.5, 3.5, 12));
  }
}
BENCHMARK(BM_IncompleteBeta);

// The full-precision incomplete beta, reached through the F distribution with
// df1 = 7, df2 = 24 (a = 3.5, b = 12).
void BM_FDistriIntegral(benchmark::State& State) {
  size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(nuv::FDistriIntegral(kX[i++ & 7] * 3, 7, 24));
  }
}
BENCHMARK(BM_FDistriIntegral);

void BM_tDistriQuantile(benchmark::State& State) {
  const int df = static_cast<int>(State.range(0));
  size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(nuv::tDistriQuantile(kP[i++ & 7], df));
  }
}
BENCHMARK(BM_tDistriQuantile)->Arg(5)->Arg(30)->Arg(1000);

// The chi-squared and F quantiles (one solver on the log of the nearer tail) and
// densities.
void BM_chi2DistriQuantile(benchmark::State& State) {
  const int df = static_cast<int>(State.range(0));
  size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(nuv::chi2DistriQuantile(kP[i++ & 7], df));
  }
}
BENCHMARK(BM_chi2DistriQuantile)->Arg(3)->Arg(300);

void BM_FDistriQuantile(benchmark::State& State) {
  size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(nuv::FDistriQuantile(kP[i++ & 7], 7, 24));
  }
}
BENCHMARK(BM_FDistriQuantile);

void BM_Chi2AndFDensity(benchmark::State& State) {
  size_t i = 0;
  for (auto _ : State) {
    const double x = kX[i++ & 7] * 3;
    benchmark::DoNotOptimize(nuv::Chi2DistriDensity(x, 5) + nuv::FDistriDensity(x, 7, 24));
  }
}
BENCHMARK(BM_Chi2AndFDensity);

void BM_KSPValue(benchmark::State& State) {
  for (auto _ : State) {
    benchmark::DoNotOptimize(nuv::KSPValue(1000, 0.03));
  }
}
BENCHMARK(BM_KSPValue);

#ifdef NUV_HAVE_BOOST
void BM_Boost_NormalCdf(benchmark::State& State) {
  const boost::math::normal_distribution<double> N;
  size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(boost::math::cdf(N, kZ[i++ & 7]));
  }
}
BENCHMARK(BM_Boost_NormalCdf);

void BM_Boost_Ibeta(benchmark::State& State) {
  size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(boost::math::ibeta(3.5, 12.0, kX[i++ & 7] * 0.5));
  }
}
BENCHMARK(BM_Boost_Ibeta);

void BM_Boost_FCdf(benchmark::State& State) {
  const boost::math::fisher_f_distribution<double> F(7, 24);
  size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(boost::math::cdf(F, kX[i++ & 7] * 3));
  }
}
BENCHMARK(BM_Boost_FCdf);

void BM_Boost_tQuantile(benchmark::State& State) {
  const boost::math::students_t_distribution<double> T(static_cast<double>(State.range(0)));
  size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(boost::math::quantile(T, kP[i++ & 7]));
  }
}
BENCHMARK(BM_Boost_tQuantile)->Arg(5)->Arg(30)->Arg(1000);
#endif

}  // namespace

BENCHMARK_MAIN();
