// TRandGen draws per second for each built-in shape (standardised, 4000 cells; the
// rejection rate depends on how much of the interval the shape fills), and a cross
// validation round trip of TCrossValidator with a trivial model. std::normal_distribution
// on mt19937_64 is a reference point for the normal draw; a draw from a local
// mt19937_64 is the reference of the library's per-thread uniform draw.
#include <benchmark/benchmark.h>

#include <functional>
#include <random>

#include "nuv/Nuv_statis.h"
#include "nuv/platform/Random.h"

namespace {

struct Shape {
  double Low, High;
  std::function<void(nuv::TRandGen&)> Fill;
};

void BM_RandGen(benchmark::State& State, const Shape& S) {
  nuv::TRandGen Gen;
  Gen.SetLowBorder(S.Low);
  Gen.SetHighBorder(S.High);
  Gen.SetResolution(4000);
  S.Fill(Gen);
  Gen.Standardize();
  nuv::RandSeed(1);
  for (auto _ : State) benchmark::DoNotOptimize(Gen.Random());
  State.SetItemsProcessed(State.iterations());
}

BENCHMARK_CAPTURE(BM_RandGen, uniform, Shape{0, 10, [](nuv::TRandGen& G) { G.UniformDistri(); }});
BENCHMARK_CAPTURE(BM_RandGen, normal, Shape{-6, 6, [](nuv::TRandGen& G) { G.NormalDistri(0, 1); }});
BENCHMARK_CAPTURE(BM_RandGen, t5, Shape{-10, 10, [](nuv::TRandGen& G) { G.tDistri(5); }});
BENCHMARK_CAPTURE(BM_RandGen, chi2_4, Shape{0, 30, [](nuv::TRandGen& G) { G.Chi2Distri(4); }});
BENCHMARK_CAPTURE(BM_RandGen, F_5_10, Shape{0, 12, [](nuv::TRandGen& G) { G.FDistri(5, 10); }});
BENCHMARK_CAPTURE(BM_RandGen, weibull_2_1_5, Shape{0, 6, [](nuv::TRandGen& G) { G.WeibullDistri(2, 1.5); }});

// Filling a 4000-cell shape from a density (the cost of a shape change).
void BM_RandGenFillF(benchmark::State& State) {
  nuv::TRandGen Gen;
  Gen.SetHighBorder(12);
  Gen.SetResolution(4000);
  for (auto _ : State) {
    Gen.FDistri(5, 10);
    benchmark::DoNotOptimize(Gen.Probability(100));
  }
}
BENCHMARK(BM_RandGenFillF);

void BM_StdNormal(benchmark::State& State) {
  std::mt19937_64 Engine(1);
  std::normal_distribution<double> Dist(0, 1);
  for (auto _ : State) benchmark::DoNotOptimize(Dist(Engine));
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_StdNormal);

// One uniform draw of the calling thread's generator (nuv::Random, a thread-local
// mt19937_64), beside the same draw from a local engine.
void BM_UniformDraw(benchmark::State& State) {
  nuv::RandSeed(1);
  for (auto _ : State) benchmark::DoNotOptimize(nuv::Random());
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_UniformDraw);

void BM_UniformDrawLocalEngine(benchmark::State& State) {
  std::mt19937_64 Engine(1);
  for (auto _ : State) benchmark::DoNotOptimize(static_cast<double>(Engine() >> 11) * 0x1.0p-53);
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_UniformDrawLocalEngine);

// Cross validation of n objects in test sets of 10 with a model that predicts the
// mean response: the validator's own overhead per object.
void BM_CrossValidator(benchmark::State& State) {
  const int n = static_cast<int>(State.range(0));
  nuv::TMatrix X;
  nuv::TMatrix Y;
  X.Resize(5, n);
  Y.Resize(2, n);
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= 5; ++c) X.SetElem(c, r, r * 0.1 + c);
    Y.SetElem(1, r, r % 2);
    Y.SetElem(2, r, r * 0.5);
  }
  nuv::TCrossValidator CV;
  CV.SetXMat(&X);
  CV.SetYMat(&Y);
  CV.SetTestSize(10);
  double M1 = 0.5;
  double M2 = n * 0.25;
  CV.SetOnModelCreateRequest([](nuv::TObject*, int, const nuv::TIntArray&, bool& Success) { Success = true; });
  CV.SetOnModelApplyRequest([&](nuv::TObject*, int, const nuv::TDoubleArray&, nuv::TDoubleArray& Resp) {
    Resp[0] = M1;
    Resp[1] = M2;
  });
  nuv::RandSeed(1);
  for (auto _ : State) benchmark::DoNotOptimize(CV.Execute());
  State.SetItemsProcessed(State.iterations() * n);
}
BENCHMARK(BM_CrossValidator)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
