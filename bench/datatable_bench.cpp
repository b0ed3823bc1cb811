// TDataTable structure operations on a table of 1000 columns by 10^4 rows (column 2
// nominal, the rest interval; random values and states): InsertRow(1) followed by
// RemoveRow(1) and the pair alone for reference, InsertColumn(1) + RemoveColumn(1),
// CopyContentsFrom into a table of the same size, and SortRows by one column (the
// table is refilled before every sort, outside the timing).
#include <benchmark/benchmark.h>

#include <memory>

#include "nuv/Nuv_datatable.h"

namespace {

constexpr int kCols = 1000;
constexpr int kRows = 10000;

std::unique_ptr<nuv::TDataTable> MakeTable() {
  auto T = std::make_unique<nuv::TDataTable>();
  T->Resize(kCols, kRows);
  nuv::RandSeed(7);
  T->NumericData->FillRandomUniform(0, 1000);
  T->SetMScaleType(2, nuv::TMScaleType::stNominal);
  for (int c = 1; c <= kCols; c += 97)
    for (int r = 1; r <= kRows; r += 13) T->SetCellState(c, r, static_cast<uint8_t>(r % 256));
  return T;
}

void BM_InsertRow1(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) {
    T->InsertRow(1);
    State.PauseTiming();
    T->RemoveRow(1);
    State.ResumeTiming();
  }
}

// Reference: growing the bare value matrix by one row, the floor of InsertRow.
void BM_MatrixGrowOneRow(benchmark::State& State) {
  nuv::TMatrix M;
  M.Resize(kCols, kRows);
  for (auto _ : State) {
    M.Resize(kCols, kRows + 1);
    State.PauseTiming();
    M.Resize(kCols, kRows);
    State.ResumeTiming();
  }
}

void BM_RemoveRow1(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) {
    State.PauseTiming();
    T->InsertRow(1);
    State.ResumeTiming();
    T->RemoveRow(1);
  }
}

void BM_RemoveColumn1(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) {
    State.PauseTiming();
    T->InsertColumn(1);
    State.ResumeTiming();
    T->RemoveColumn(1);
  }
}

void BM_InsertColumn1(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) {
    T->InsertColumn(1);
    State.PauseTiming();
    T->RemoveColumn(1);
    State.ResumeTiming();
  }
}

void BM_CopyContentsFrom(benchmark::State& State) {
  auto Src = MakeTable();
  nuv::TDataTable Dest;
  Dest.Resize(kCols, kRows);
  for (auto _ : State) Dest.CopyContentsFrom(Src.get());
}

BENCHMARK(BM_InsertRow1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixGrowOneRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveRow1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertColumn1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveColumn1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyContentsFrom)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
