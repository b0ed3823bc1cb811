// TVector container throughput: Fill, CRCofData, stream record save+load (memory
// stream) and text file store+load, as bytes per second (the vector's 8 bytes per
// element for Fill and CRCofData, the record's or file's bytes for the round trips).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "nuv/Nuv_vector.h"

namespace {

// RandSeed(1) before filling makes the contents reproducible across benchmarks and runs.
std::unique_ptr<nuv::TVector> MakeVector(int64_t N) {
  auto V = std::make_unique<nuv::TVector>();
  V->Resize(static_cast<int>(N));
  nuv::RandSeed(1);
  V->FillRandomGauss(0, 1000);
  return V;
}

void BM_Fill(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  for (auto _ : State) {
    V->Fill(1.5);
    benchmark::DoNotOptimize(V->Data());
  }
  // 8 bytes per double. For example, 10^7 elements count as 8·10^7 bytes per iteration.
  State.SetBytesProcessed(State.iterations() * State.range(0) * 8);
}

void BM_CRCofData(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(V->CRCofData());
  State.SetBytesProcessed(State.iterations() * State.range(0) * 8);
}

void BM_StreamRoundTrip(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  nuv::TVector W;
  nuv::TMemoryStream Stream;
  nuv::TMemoryStream* P = &Stream;
  for (auto _ : State) {
    // Truncating first keeps the stream from growing across iterations.
    Stream.SetSize(0);
    V->SaveToStream(P, 0, 0);
    // Rewinding is needed so that LoadFromStream reads the record from its start and not from the
    // end just written.
    Stream.SetPosition(0);
    if (!W.LoadFromStream(&Stream, true)) State.SkipWithError("load failed");
  }
  // The byte count is computed as (N + 2) · 10, not measured. For N = 10^6 that is 10,000,020
  // bytes per iteration.
  State.SetBytesProcessed(State.iterations() * (State.range(0) + 2) * 10);
}

void BM_TextRoundTrip(benchmark::State& State) {
  auto V = MakeVector(State.range(0));
  nuv::TVector W;
  // The process id in the name keeps concurrent runs from sharing one file.
  const std::string Name = (std::filesystem::temp_directory_path() /
                            ("nuv_vector_bench_" + std::to_string(::getpid()) + ".txt"))
                               .string();
  int64_t Bytes = 0;
  for (auto _ : State) {
    V->StoreOnFile(1, V->NrOfElem(), -2, Name);
    if (!W.LoadFromFile(Name, true)) State.SkipWithError("load failed");
    // The size is read every round, but only the last value feeds the byte total.
    Bytes = static_cast<int64_t>(std::filesystem::file_size(Name));
  }
  // The file is removed only after all iterations finish.
  std::filesystem::remove(Name);
  State.SetBytesProcessed(State.iterations() * Bytes);
}

}  // namespace

BENCHMARK(BM_Fill)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CRCofData)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamRoundTrip)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRoundTrip)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
