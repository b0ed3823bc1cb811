// Kohonen map: training a 10 x 10 map with 8 inputs on 10^4 standardised objects drawn
// around a few centres (a whole Trainit of NrOfTrnSteps steps: 10 and the default
// 200), and recall (ApplyIt) of one object. Counters give objects per second.
#include <benchmark/benchmark.h>

#include <cmath>

#include "nuv/Nuv_kohonen.h"
#include "nuv/platform/Random.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kInputs = 8;

// 10^4 x 8 data: five centres in [0, 10)^8 with uniform noise of width 2.
void MakeData(nuv::TMatrix& D) {
  nuv::RandSeed(42);
  double Centre[5][kInputs];
  for (auto& C : Centre)
    for (double& v : C) v = 10 * nuv::Random();
  D.Resize(kInputs, kObjects);
  double* P = D.Data();
  for (int r = 0; r < kObjects; ++r) {
    const int c = nuv::Random(5);
    for (int v = 0; v < kInputs; ++v) P[static_cast<size_t>(v) * kObjects + r] = Centre[c][v] + 2 * nuv::Random() - 1;
  }
}

void BM_KohonenTrain(benchmark::State& State) {
  const int Steps = static_cast<int>(State.range(0));
  nuv::TMatrix D;
  MakeData(D);
  nuv::TKohonen K;
  K.SetSizeX(10);
  K.SetSizeY(10);
  K.SetNrOfTrnSteps(Steps);
  K.SetTrainData(&D);
  K.StandardizeData();
  for (auto _ : State) {
    nuv::RandSeed(7);
    K.Trainit();
    benchmark::DoNotOptimize(K.Weights(1, 1, 1));
  }
  // Object presentations: (steps - 1) steps over all objects.
  State.counters["objects/s"] = benchmark::Counter(static_cast<double>(Steps - 1) * kObjects,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_KohonenTrain)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_KohonenApplyIt(benchmark::State& State) {
  nuv::TMatrix D;
  MakeData(D);
  nuv::TKohonen K;
  K.SetSizeX(10);
  K.SetSizeY(10);
  K.SetNrOfTrnSteps(10);
  K.SetTrainData(&D);
  K.StandardizeData();
  nuv::RandSeed(7);
  K.Trainit();
  nuv::TVector In;
  In.Resize(kInputs);
  int r = 0;
  for (auto _ : State) {
    r = r % kObjects + 1;
    for (int v = 1; v <= kInputs; ++v) In.SetElem(v, 5.0 + std::sin(r + v));
    int x = 0, y = 0;
    double d = 0;
    K.ApplyIt(&In, x, y, d);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_KohonenApplyIt);

}  // namespace

BENCHMARK_MAIN();
