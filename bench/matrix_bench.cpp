// TMatrix container throughput on a 2000 x 2000 matrix (32 MB of doubles): CRCofData,
// Clone without a change handler, Fill, the binary file's save and load, the stream
// record's load and Find, as bytes of matrix data per second (the file benchmarks on
// wall-clock time).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "nuv/Nuv_matrix.h"

namespace {

constexpr int kSide = 2000;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 8;

std::unique_ptr<nuv::TMatrix> MakeMatrix() {
  auto M = std::make_unique<nuv::TMatrix>();
  M->Resize(kSide, kSide);
  nuv::RandSeed(1);
  M->FillRandomUniform(-1000, 1000);
  return M;
}

std::string TempFile(const char* Stem) {
  return (std::filesystem::temp_directory_path() / (std::string(Stem) + std::to_string(::getpid()) + ".bin"))
      .string();
}

void BM_MatrixCRCofData(benchmark::State& State) {
  auto M = MakeMatrix();
  for (auto _ : State) benchmark::DoNotOptimize(M->CRCofData());
  State.SetBytesProcessed(State.iterations() * kBytes);
}

void BM_MatrixClone(benchmark::State& State) {
  auto M = MakeMatrix();
  nuv::TMatrix Dest;
  Dest.Resize(kSide, kSide);
  for (auto _ : State) {
    Dest.Clone(M.get());
    benchmark::DoNotOptimize(Dest.Data());
  }
  State.SetBytesProcessed(State.iterations() * kBytes);
}

void BM_MatrixFill(benchmark::State& State) {
  auto M = MakeMatrix();
  for (auto _ : State) {
    M->Fill(1.5);
    benchmark::DoNotOptimize(M->Data());
  }
  State.SetBytesProcessed(State.iterations() * kBytes);
}

void BM_MatrixSaveBinary(benchmark::State& State) {
  auto M = MakeMatrix();
  const std::string Name = TempFile("nuv_matrix_bench_save_");
  for (auto _ : State)
    if (!M->SaveBinary(Name)) State.SkipWithError("save failed");
  std::filesystem::remove(Name);
  State.SetBytesProcessed(State.iterations() * kBytes);
}

void BM_MatrixLoadBinary(benchmark::State& State) {
  auto M = MakeMatrix();
  const std::string Name = TempFile("nuv_matrix_bench_load_");
  M->SaveBinary(Name);
  nuv::TMatrix Dest;
  for (auto _ : State)
    if (!Dest.LoadBinary(Name)) State.SkipWithError("load failed");
  std::filesystem::remove(Name);
  State.SetBytesProcessed(State.iterations() * kBytes);
}

// One save followed by one load; the matrix's 32 MB count once per round trip.
void BM_MatrixBinaryRoundTrip(benchmark::State& State) {
  auto M = MakeMatrix();
  const std::string Name = TempFile("nuv_matrix_bench_trip_");
  nuv::TMatrix Dest;
  for (auto _ : State)
    if (!M->SaveBinary(Name) || !Dest.LoadBinary(Name)) State.SkipWithError("round trip failed");
  std::filesystem::remove(Name);
  State.SetBytesProcessed(State.iterations() * kBytes);
}

// The stream record: the whole matrix written once, then read back into a matrix of
// another size (a new store keeping nothing) per iteration.
void BM_MatrixLoadFromStream(benchmark::State& State) {
  auto M = MakeMatrix();
  nuv::TMemoryStream* S = nullptr;
  M->SaveToStream(S, 0, 0, 0, 0);
  std::unique_ptr<nuv::TMemoryStream> Owned(S);
  nuv::TMatrix Dest;
  for (auto _ : State) {
    State.PauseTiming();
    Dest.Resize(1, 1);
    S->Seek(0, nuv::TSeekOrigin::soBeginning);
    State.ResumeTiming();
    if (!Dest.LoadFromStream(S, true)) State.SkipWithError("load failed");
  }
  State.SetBytesProcessed(State.iterations() * kBytes);
}

// Find: the cell nearest to a value absent from the matrix, over the whole matrix.
void BM_MatrixFind(benchmark::State& State) {
  auto M = MakeMatrix();
  for (auto _ : State) {
    int c = 0, r = 0;
    M->Find(0, 0, 0, 0, 1234.5678, c, r);
    benchmark::DoNotOptimize(c + r);
  }
  State.SetBytesProcessed(State.iterations() * kBytes);
}

}  // namespace

BENCHMARK(BM_MatrixCRCofData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixClone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixSaveBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatrixLoadBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatrixBinaryRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatrixLoadFromStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixFind)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
