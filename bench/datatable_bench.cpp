// TDataTable structure operations on a table of 1000 columns by 10^4 rows (column 2
// nominal, the rest interval; random values and states): SortRows by one column (the
// table is refilled before every sort, outside the timing), InsertRow(1), RemoveRow(1),
// InsertColumn(1), RemoveColumn(1) (each undone outside the timing), the bare matrix
// growing by one row for reference, and CopyContentsFrom into a table of that size.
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

// SortRows by column 1 over the whole table, with IncludeHeaders. Without a handler of
// OnSortExchange the table applies the sort's permutation at once; with one it follows
// the matrix exchange by exchange (every exchange moves a whole row of values and
// states and is reported), measured on tables of range(0) rows.
void BM_SortRows(benchmark::State& State) {
  auto T = MakeTable();
  nuv::TDataTable Fresh;
  Fresh.CopyContentsFrom(T.get());
  for (auto _ : State) {
    State.PauseTiming();
    T->CopyContentsFrom(&Fresh);
    State.ResumeTiming();
    T->SortRows(1, true, 0, 0, 0, 0, true);
  }
}

void BM_SortRowsReportingEachExchange(benchmark::State& State) {
  auto T = MakeTable();
  T->Resize(kCols, static_cast<int>(State.range(0)));
  nuv::TDataTable Fresh;
  Fresh.CopyContentsFrom(T.get());
  int64_t Exchanges = 0;
  T->SetOnSortExchange([&Exchanges](nuv::TObject*, uint8_t, int, int, int, int) { ++Exchanges; });
  for (auto _ : State) {
    State.PauseTiming();
    T->CopyContentsFrom(&Fresh);
    State.ResumeTiming();
    T->SortRows(1, true, 0, 0, 0, 0, true);
  }
  State.counters["exchanges"] = static_cast<double>(Exchanges) / static_cast<double>(State.iterations());
}

BENCHMARK(BM_SortRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRowsReportingEachExchange)->Arg(1000)->Arg(kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRow1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixGrowOneRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveRow1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertColumn1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveColumn1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyContentsFrom)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
