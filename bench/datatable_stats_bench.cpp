// TDataTable statistics and check sums on a table of 1000 columns by 10^4 rows (column
// 2 nominal, the rest interval; uniform random values; every 13th row of every 97th
// column marked or invalid): whole-table mean/variance, extremes, marked sums, the
// percentile of 100 columns, column standardization, row standardization and mean
// centering, both check sums, the covariance
// and correlation matrices of 100 columns (with an Eigen correlation as the peer when
// available), Serialize and the XML/ASC texts of a 100-column table.
#include <benchmark/benchmark.h>

#include <memory>

#include "nuv/Nuv_datatable.h"

#ifdef NUV_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

constexpr int kCols = 1000;
constexpr int kRows = 10000;

std::unique_ptr<nuv::TDataTable> MakeTable(int Cols = kCols) {
  auto T = std::make_unique<nuv::TDataTable>();
  T->Resize(Cols, kRows);
  nuv::RandSeed(7);
  T->NumericData->FillRandomUniform(0, 1000);
  T->SetMScaleType(2, nuv::TMScaleType::stNominal);
  for (int c = 1; c <= Cols; c += 97)
    for (int r = 1; r <= kRows; r += 13) T->SetCellState(c, r, static_cast<uint8_t>(r % 2 == 0 ? 64 : 1));
  return T;
}

void BM_MeanVarOfNumCells(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) {
    double Mean = 0, Var = 0;
    benchmark::DoNotOptimize(T->MeanVarOfNumCells(0, 0, 0, 0, Mean, Var));
    benchmark::DoNotOptimize(Var);
  }
  State.SetItemsProcessed(State.iterations() * int64_t(kCols) * kRows);
}

void BM_MinMaxOfValidCells(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) {
    double Min = 0, Max = 0;
    benchmark::DoNotOptimize(T->MinMaxOfValidCells(0, 0, 0, 0, Min, Max));
  }
  State.SetItemsProcessed(State.iterations() * int64_t(kCols) * kRows);
}

void BM_SumOfMarkedCells(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) {
    int n = 0;
    benchmark::DoNotOptimize(T->SumOfMarkedCells(0, 0, 0, 0, 64, n));
  }
  State.SetItemsProcessed(State.iterations() * int64_t(kCols) * kRows);
}

// The comb sort of 10^6 values dominates.
void BM_PercentileOf100Columns(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) {
    int n = 0;
    benchmark::DoNotOptimize(T->PercentileOfNumCells(90, 1, 0, 100, 0, n));
  }
}

void BM_StandardizeNumCellColumns(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) T->StandardizeNumCellColumns(nullptr, nullptr);
  State.SetItemsProcessed(State.iterations() * int64_t(kCols) * kRows);
}

// Row standardization and row mean centering (no nominal column: the table is made
// interval throughout); each iteration works on the result of the one before.
void BM_RowOperations(benchmark::State& State) {
  auto T = MakeTable();
  T->SetMScaleType(2, nuv::TMScaleType::stInterval);
  for (auto _ : State) {
    if (State.range(0) == 0)
      T->StandardizeNumCellRows(nullptr, nullptr);
    else
      T->MeanCenterNumCellRows(nullptr);
  }
  State.SetItemsProcessed(State.iterations() * int64_t(kCols) * kRows);
}

void BM_CRCofCellStates(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) benchmark::DoNotOptimize(T->CRCofCellStates());
  State.SetBytesProcessed(State.iterations() * int64_t(kCols) * kRows);
}

void BM_CRCofNamesAndAttributes(benchmark::State& State) {
  auto T = MakeTable();
  for (auto _ : State) benchmark::DoNotOptimize(T->CRCofNamesAndAttributes());
}

// CalcCovar over columns 3..102 (dense, interval) in Mode range(0): 0 covariance about
// 0, 1 covariance, 2 correlation.
void BM_CalcCovar100Columns(benchmark::State& State) {
  auto T = MakeTable();
  nuv::TMatrix M;
  M.Resize(100, 100);
  const int Mode = static_cast<int>(State.range(0));
  for (auto _ : State) benchmark::DoNotOptimize(T->CalcCovar(&M, 3, 102, 0, 0, Mode));
  State.SetItemsProcessed(State.iterations() * int64_t(100) * 101 / 2 * kRows);
}

// The same 100 columns with some invalid cells (every pair takes the masked path).
void BM_CalcCovar100ColumnsWithGaps(benchmark::State& State) {
  auto T = MakeTable();
  for (int c = 3; c <= 102; ++c) T->SetCellState(c, c * 7, 2);
  nuv::TMatrix M;
  M.Resize(100, 100);
  for (auto _ : State) benchmark::DoNotOptimize(T->CalcCovar(&M, 3, 102, 0, 0, 2));
  State.SetItemsProcessed(State.iterations() * int64_t(100) * 101 / 2 * kRows);
}

#ifdef NUV_HAVE_EIGEN
// Peer: the correlation matrix of the same 100 columns with Eigen (centred product).
void BM_EigenCorrelation100Columns(benchmark::State& State) {
  auto T = MakeTable();
  Eigen::Map<const Eigen::MatrixXd> All(T->NumericData->Data(), kRows, kCols);
  for (auto _ : State) {
    Eigen::MatrixXd X = All.middleCols(2, 100);
    X.rowwise() -= X.colwise().mean();
    Eigen::MatrixXd C = X.transpose() * X;
    const Eigen::VectorXd d = C.diagonal().cwiseSqrt().cwiseInverse();
    C = d.asDiagonal() * C * d.asDiagonal();
    benchmark::DoNotOptimize(C.data());
  }
  State.SetItemsProcessed(State.iterations() * int64_t(100) * 101 / 2 * kRows);
}
BENCHMARK(BM_EigenCorrelation100Columns)->Unit(benchmark::kMillisecond);
#endif

void BM_Serialize100Columns(benchmark::State& State) {
  auto Src = MakeTable(100);
  nuv::TDataTable T;
  for (auto _ : State) {
    State.PauseTiming();
    T.CopyContentsFrom(Src.get());
    State.ResumeTiming();
    T.Serialize(true, true);
  }
}

void BM_XmlWriteRead100Columns(benchmark::State& State) {
  auto Src = MakeTable(100);
  nuv::TDataTable T;
  for (auto _ : State) {
    nuv::TMemoryStream M;
    Src->WriteToXMLStream(&M, true, -1, "b");
    M.SetPosition(0);
    benchmark::DoNotOptimize(T.ReadFromXMLStream(&M, "b"));
  }
  State.SetItemsProcessed(State.iterations() * int64_t(100) * kRows);
}

void BM_AscWriteRead100Columns(benchmark::State& State) {
  auto Src = MakeTable(100);
  nuv::TDataTable T;
  for (auto _ : State) {
    nuv::TMemoryStream M;
    Src->ExportAsASC(&M, -1);
    M.SetPosition(0);
    benchmark::DoNotOptimize(T.ImportASC(&M));
  }
  State.SetItemsProcessed(State.iterations() * int64_t(100) * kRows);
}

BENCHMARK(BM_MeanVarOfNumCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinMaxOfValidCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumOfMarkedCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PercentileOf100Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardizeNumCellColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowOperations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CRCofCellStates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CRCofNamesAndAttributes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalcCovar100Columns)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcCovar100ColumnsWithGaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialize100Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlWriteRead100Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AscWriteRead100Columns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
