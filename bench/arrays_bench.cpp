// Benchmarks of the 3-D/4-D arrays and the integer matrix: the 4-D block file (save,
// load, save + load, in MB/s of array data, wall-clock time), reductions over layers and
// time slots into a TMatrix, and TIntMatrix element access sparse against dense.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "nuv/Nuv_matrix.h"
#include "nuv/platform/Random.h"

namespace {

using nuv::TIntMatrix;
using nuv::TMat4D;
using nuv::TMatrix;

// A file name in the temporary directory, removed at the end of the benchmark.
class TempFile {
 public:
  explicit TempFile(const std::string& Stem)
      : FPath(std::filesystem::temp_directory_path() / (Stem + "_" + std::to_string(::getpid()) + ".bin")) {}
  ~TempFile() {
    std::error_code Ignored;
    std::filesystem::remove(FPath, Ignored);
  }
  std::string Name() const { return FPath.string(); }

 private:
  std::filesystem::path FPath;
};

// 64 x 64 x 16 x 16 doubles: 8 MiB of array data.
void FillArray(TMat4D& A, int Nc, int Nr, int Nl, int Nt) {
  A.Resize(Nc, Nr, Nl, Nt);
  nuv::RandSeed(7);
  A.FillRandomUniform(-1.0, 1.0);
}

void BM_Mat4DSaveBinary(benchmark::State& State) {
  TMat4D A;
  FillArray(A, 64, 64, 16, static_cast<int>(State.range(0)));
  TempFile F("nuv_bench_save");
  for (auto _ : State) A.SaveBinary(F.Name(), 0, 0);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(A.MemoryConsumed() * 1048576));
}
BENCHMARK(BM_Mat4DSaveBinary)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Mat4DLoadBinary(benchmark::State& State) {
  TMat4D A, B;
  FillArray(A, 64, 64, 16, static_cast<int>(State.range(0)));
  TempFile F("nuv_bench_load");
  A.SaveBinary(F.Name(), 0, 0);
  for (auto _ : State) B.LoadBinary(F.Name(), 0, 0);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(A.MemoryConsumed() * 1048576));
}
BENCHMARK(BM_Mat4DLoadBinary)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

// One save and one load per iteration; bytes counted once (the array's size).
void BM_Mat4DSaveAndLoad(benchmark::State& State) {
  TMat4D A, B;
  FillArray(A, 64, 64, 16, static_cast<int>(State.range(0)));
  TempFile F("nuv_bench_roundtrip");
  for (auto _ : State) {
    A.SaveBinary(F.Name(), 0, 0);
    B.LoadBinary(F.Name(), 0, 0);
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(A.MemoryConsumed() * 1048576));
}
BENCHMARK(BM_Mat4DSaveAndLoad)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);

// Loading the last 4 of 16 time slots: the skip costs nothing.
void BM_Mat4DLoadLastSlots(benchmark::State& State) {
  TMat4D A, B;
  FillArray(A, 64, 64, 16, 16);
  TempFile F("nuv_bench_part");
  A.SaveBinary(F.Name(), 0, 0);
  for (auto _ : State) B.LoadBinary(F.Name(), 13, 16);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(B.MemoryConsumed() * 1048576));
}
BENCHMARK(BM_Mat4DLoadLastSlots)->UseRealTime()->Unit(benchmark::kMillisecond);

// Reductions of a 128 x 128 x 16 x 16 array (32 MiB) into a 128 x 128 matrix.
void BM_Mat4DMeanOfLayers(benchmark::State& State) {
  TMat4D A;
  FillArray(A, 128, 128, 16, 16);
  TMatrix M;
  for (auto _ : State) A.MeanOfLayersToMatrix(&M, 0, 0, 0, 0, 0, 0, 0, 0);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(A.MemoryConsumed() * 1048576));
}
BENCHMARK(BM_Mat4DMeanOfLayers)->Unit(benchmark::kMillisecond);

void BM_Mat4DStdDevOfLayers(benchmark::State& State) {
  TMat4D A;
  FillArray(A, 128, 128, 16, 16);
  TMatrix M;
  for (auto _ : State) A.StdDevOfLayersToMatrix(&M, 0, 0, 0, 0, 0, 0, 0, 0);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(A.MemoryConsumed() * 1048576));
}
BENCHMARK(BM_Mat4DStdDevOfLayers)->Unit(benchmark::kMillisecond);

// The same reduction written as the plain loop over the store, for scale.
void BM_PlainLoopMeanOfLayers(benchmark::State& State) {
  TMat4D A;
  FillArray(A, 128, 128, 16, 16);
  std::vector<double> Out(128 * 128);
  for (auto _ : State) {
    const double* P = A.Data();
    std::fill(Out.begin(), Out.end(), 0.0);
    for (int t = 0; t < 16; ++t)
      for (int z = 0; z < 16; ++z, P += 128 * 128)
        for (int k = 0; k < 128 * 128; ++k) Out[static_cast<size_t>(k)] += P[k];
    benchmark::DoNotOptimize(Out.data());
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(A.MemoryConsumed() * 1048576));
}
BENCHMARK(BM_PlainLoopMeanOfLayers)->Unit(benchmark::kMillisecond);

// TIntMatrix: 2000 x 2000 cells, 1 % of them set; reads of 2^16 pseudo-random cells.
constexpr int kSide = 2000;

std::vector<std::pair<int, int>> Cells(int N, uint32_t Seed) {
  std::vector<std::pair<int, int>> Out(static_cast<size_t>(N));
  for (auto& P : Out) {
    Seed = Seed * 1664525u + 1013904223u;
    P.first = static_cast<int>((Seed >> 8) % kSide) + 1;
    Seed = Seed * 1664525u + 1013904223u;
    P.second = static_cast<int>((Seed >> 8) % kSide) + 1;
  }
  return Out;
}

void FillPercent(TIntMatrix& M) {
  for (const auto& [c, r] : Cells(kSide * kSide / 100, 99)) M.SetElem(c, r, c - r);
  M.SetElem(kSide, kSide, 1);
}

void BM_IntMatrixReadDense(benchmark::State& State) {
  TIntMatrix M;
  M.Resize(kSide, kSide);
  FillPercent(M);
  const auto Probe = Cells(1 << 16, 5);
  for (auto _ : State) {
    int64_t S = 0;
    for (const auto& [c, r] : Probe) S += M.Elem(c, r);
    benchmark::DoNotOptimize(S);
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Probe.size()));
}
BENCHMARK(BM_IntMatrixReadDense);

void BM_IntMatrixReadSparse(benchmark::State& State) {
  TIntMatrix M(nullptr, 4096);
  FillPercent(M);
  const auto Probe = Cells(1 << 16, 5);
  for (auto _ : State) {
    int64_t S = 0;
    for (const auto& [c, r] : Probe) S += M.Elem(c, r);
    benchmark::DoNotOptimize(S);
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Probe.size()));
}
BENCHMARK(BM_IntMatrixReadSparse);

// Building the 1 % matrix by writes: the sparse store inserts in order.
void BM_IntMatrixBuildDense(benchmark::State& State) {
  for (auto _ : State) {
    TIntMatrix M;
    M.Resize(kSide, kSide);
    FillPercent(M);
    benchmark::DoNotOptimize(M.Elem(1, 1));
  }
  State.SetItemsProcessed(State.iterations() * (kSide * kSide / 100));
}
BENCHMARK(BM_IntMatrixBuildDense)->Unit(benchmark::kMillisecond);

void BM_IntMatrixBuildSparse(benchmark::State& State) {
  for (auto _ : State) {
    TIntMatrix M(nullptr, 4096);
    FillPercent(M);
    benchmark::DoNotOptimize(M.Elem(1, 1));
  }
  State.SetItemsProcessed(State.iterations() * (kSide * kSide / 100));
}
BENCHMARK(BM_IntMatrixBuildSparse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
