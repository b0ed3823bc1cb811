// Structure operations of TDataTable: resizing, inserting and removing rows and
// columns, exchanging, mirroring, sorting by attributes and names, clearing, copying.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "nuv/datatable/TDataTable.h"
#include "nuv/math1/sorting.h"

namespace nuv {

namespace {

[[noreturn]] void NoMemory(const TComponent* Table) {
  throw ENUVDataTableError(ComponentMessage(Table, "not enough memory on heap"));
}

// Storage prepared for growing a per-column or per-row array to N entries, so that
// the growth cannot fail once the table has started to change.
template <class T>
class TGrowth {
 public:
  // May throw std::bad_alloc / std::length_error; changes nothing.
  void Prepare(const std::vector<T>& V, size_t N) {
    if (N > V.size()) {
      FStore.reserve(N);
      FGrow = true;
    }
  }
  // V gets N entries: the first ones stay, new ones come from Make(index) (1-based).
  template <class MakeNew>
  void Commit(std::vector<T>& V, size_t N, MakeNew Make) {
    if (!FGrow) {
      V.erase(V.begin() + static_cast<std::ptrdiff_t>(N), V.end());
      return;
    }
    for (T& Item : V) FStore.push_back(std::move(Item));
    while (FStore.size() < N) FStore.push_back(Make(FStore.size() + 1));
    V.swap(FStore);
  }

 private:
  std::vector<T> FStore;
  bool FGrow = false;
};

std::string DefaultName(const char* Prefix, size_t Index) { return Prefix + std::to_string(Index); }

// -1, 0, 1 as A sorts before, with, after B: unsigned bytes, a shorter text before a
// longer one that starts with it; with IgnoreCase ASCII capitals count as small letters.
int CompareNames(const std::string& A, const std::string& B, bool IgnoreCase) {
  const size_t N = std::min(A.size(), B.size());
  for (size_t k = 0; k < N; ++k) {
    uint8_t a = static_cast<uint8_t>(A[k]);
    uint8_t b = static_cast<uint8_t>(B[k]);
    if (IgnoreCase) {
      if (a >= 'A' && a <= 'Z') a = static_cast<uint8_t>(a + 32);
      if (b >= 'A' && b <= 'Z') b = static_cast<uint8_t>(b + 32);
    }
    if (a != b) return a < b ? -1 : 1;
  }
  return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

// The header items of a line inserted at ix (1-based): items ix..n-1 move one place
// up (the last falls off) and item ix becomes Empty.
template <class T>
void OpenItem(std::vector<T>& A, int ix, T Empty) {
  const auto From = static_cast<std::ptrdiff_t>(ix - 1);
  std::move_backward(A.begin() + From, A.end() - 1, A.end());
  A[static_cast<size_t>(ix - 1)] = std::move(Empty);
}

// The header items of a line removed at ix: items ix + 1..n move one place down (the
// last keeps its value until the table shrinks).
template <class T>
void CloseItem(std::vector<T>& A, int ix) {
  const auto From = static_cast<std::ptrdiff_t>(ix);
  std::move(A.begin() + From, A.end(), A.begin() + From - 1);
}

}  // namespace

// ---- resizing ----

void TDataTable::ResizeTable(int Nc, int Nr, bool ResizeMatrix) {
  const int OldC = FNrOfCols;
  const int OldR = FNrOfRows;
  const size_t NC = static_cast<size_t>(Nc);
  const size_t NR = static_cast<size_t>(Nr);
  // A value store beyond 2^44 cells (128 TiB) cannot exist in a 64-bit address space:
  // refused before anything is allocated.
  if (static_cast<uint64_t>(std::max(Nc, 1)) * static_cast<uint64_t>(std::max(Nr, 1)) > (uint64_t{1} << 44))
    NoMemory(this);
  // Everything that allocates comes first, so that a failure leaves the table as it was.
  // The state array grows in place (its old layout stays in front until the commit).
  const size_t OldCells = FCState.size();
  const size_t Cells = NC * NR;
  TGrowth<int> ColAtt, RowAtt;
  TGrowth<TVTypeSpec> VType;
  TGrowth<TDTNameStr> ColName, RowName;
  try {
    if (Cells > OldCells) FCState.resize(Cells, 0);
    ColAtt.Prepare(FColAtt, NC);
    VType.Prepare(FVType, NC);
    ColName.Prepare(FColName, NC);
    RowAtt.Prepare(FRowAtt, NR);
    RowName.Prepare(FRowName, NR);
  } catch (const std::bad_alloc&) {
    FCState.resize(OldCells);
    NoMemory(this);
  } catch (const std::length_error&) {
    FCState.resize(OldCells);
    NoMemory(this);
  }
  if (ResizeMatrix) {
    TMatrixChangeDetach Detach(*this);
    try {
      NumericData.FMat->Resize(Nc, Nr);
    } catch (const ENUVMatrixError&) {
      FCState.resize(OldCells);
      NoMemory(this);
    }
  }
  // Commit: nothing below allocates.
  const size_t OldNR = static_cast<size_t>(OldR);
  const size_t KeepR = std::min(OldNR, NR);
  const int KeepC = std::min(OldC, Nc);
  uint8_t* St = FCState.data();
  if (NR > OldNR) {
    for (int c = KeepC - 1; c >= 0; --c) {
      uint8_t* To = St + static_cast<size_t>(c) * NR;
      std::memmove(To, St + static_cast<size_t>(c) * OldNR, KeepR);
      std::memset(To + KeepR, 0, NR - KeepR);
    }
  } else if (NR < OldNR) {
    for (int c = 1; c < KeepC; ++c)
      std::memmove(St + static_cast<size_t>(c) * NR, St + static_cast<size_t>(c) * OldNR, KeepR);
  }
  const size_t KeptCells = std::min(static_cast<size_t>(KeepC) * NR, Cells);
  if (Cells > KeptCells) std::memset(St + KeptCells, 0, Cells - KeptCells);
  if (Cells < FCState.size()) {
    FCState.resize(Cells);
    if (FCState.capacity() / 2 > Cells) FCState.shrink_to_fit();
  }
  ColAtt.Commit(FColAtt, NC, [](size_t) { return 0; });
  VType.Commit(FVType, NC, [](size_t) { return TVTypeSpec(); });
  ColName.Commit(FColName, NC, [](size_t k) { return DefaultName("C-", k); });
  RowAtt.Commit(FRowAtt, NR, [](size_t) { return 0; });
  RowName.Commit(FRowName, NR, [](size_t k) { return DefaultName("R-", k); });
  FNrOfCols = Nc;
  FNrOfRows = Nr;
  FireResize(OldC, OldR, Nc, Nr);
}

void TDataTable::Resize(int NrCols, int NrRows) {
  NrCols = std::max(NrCols, 0);
  NrRows = std::max(NrRows, 0);
  AdoptMatrixSize();
  if (NrCols == FNrOfCols && NrRows == FNrOfRows) return;
  ResizeTable(NrCols, NrRows, true);
}

void TDataTable::SetNrCols(int Nc) { Resize(Nc, FNrOfRows); }

void TDataTable::SetNrRows(int Nr) { Resize(FNrOfCols, Nr); }

// ---- inserting and removing ----

void TDataTable::ShiftRowsDown(int ix) {
  const int N = FNrOfRows;
  const size_t NR = static_cast<size_t>(N);
  OpenItem(FRowAtt, ix, 0);
  OpenItem(FRowName, ix, TDTNameStr());
  const size_t Moved = static_cast<size_t>(N - ix);
  double* Values = NumericData.FMat->Data();
  for (int c = 1; c <= FNrOfCols; ++c) {
    double* Col = Values + static_cast<size_t>(c - 1) * NR;
    std::memmove(Col + ix, Col + ix - 1, Moved * sizeof(double));
    Col[ix - 1] = 0.0;
    if (IsCategorical(c))  // moved values are read through GetElem: rounded
      for (int r = ix; r < N; ++r) Col[r] = std::nearbyint(Col[r]);
    uint8_t* St = FCState.data() + static_cast<size_t>(c - 1) * NR;
    std::memmove(St + ix, St + ix - 1, Moved);
    St[ix - 1] = 0;
  }
}

void TDataTable::ShiftRowsUp(int ix) {
  const int N = FNrOfRows;
  const size_t NR = static_cast<size_t>(N);
  CloseItem(FRowAtt, ix);
  CloseItem(FRowName, ix);
  const size_t Moved = static_cast<size_t>(N - ix);
  double* Values = NumericData.FMat->Data();
  for (int c = 1; c <= FNrOfCols; ++c) {
    double* Col = Values + static_cast<size_t>(c - 1) * NR;
    std::memmove(Col + ix - 1, Col + ix, Moved * sizeof(double));
    if (IsCategorical(c))
      for (int r = ix - 1; r < N - 1; ++r) Col[r] = std::nearbyint(Col[r]);
    uint8_t* St = FCState.data() + static_cast<size_t>(c - 1) * NR;
    std::memmove(St + ix - 1, St + ix, Moved);
  }
}

void TDataTable::ShiftColsRight(int ix) {
  const int N = FNrOfCols;
  const size_t NR = static_cast<size_t>(FNrOfRows);
  OpenItem(FColAtt, ix, 0);
  OpenItem(FColName, ix, TDTNameStr());
  // A moved column takes its scale; its labels arrive only when it is categorical.
  for (int c = N; c > ix; --c) {
    TVTypeSpec& To = FVType[static_cast<size_t>(c - 1)];
    TVTypeSpec& Src = FVType[static_cast<size_t>(c - 2)];
    To.MScaleType = Src.MScaleType;
    if (IsCategorical(c))
      To.IDs = std::move(Src.IDs);
    else
      for (TNominalIDStr& S : To.IDs) S.clear();
  }
  FVType[static_cast<size_t>(ix - 1)] = TVTypeSpec();
  const size_t Moved = static_cast<size_t>(N - ix) * NR;
  double* Values = NumericData.FMat->Data();
  std::memmove(Values + static_cast<size_t>(ix) * NR, Values + static_cast<size_t>(ix - 1) * NR,
               Moved * sizeof(double));
  std::fill_n(Values + static_cast<size_t>(ix - 1) * NR, NR, 0.0);
  for (int c = ix + 1; c <= N; ++c)
    if (IsCategorical(c)) {
      double* Col = Values + static_cast<size_t>(c - 1) * NR;
      for (size_t r = 0; r < NR; ++r) Col[r] = std::nearbyint(Col[r]);
    }
  uint8_t* St = FCState.data();
  std::memmove(St + static_cast<size_t>(ix) * NR, St + static_cast<size_t>(ix - 1) * NR, Moved);
  std::fill_n(St + static_cast<size_t>(ix - 1) * NR, NR, uint8_t{0});
}

void TDataTable::ShiftColsLeft(int ix) {
  const int N = FNrOfCols;
  const size_t NR = static_cast<size_t>(FNrOfRows);
  CloseItem(FColAtt, ix);
  CloseItem(FColName, ix);
  // Labels move only with categorical columns; a numeric column keeps the labels
  // that its new place held.
  for (int c = ix; c < N; ++c) {
    TVTypeSpec& To = FVType[static_cast<size_t>(c - 1)];
    const TVTypeSpec& Src = FVType[static_cast<size_t>(c)];
    To.MScaleType = Src.MScaleType;
    if (IsCategorical(c)) To.IDs = Src.IDs;
  }
  const size_t Moved = static_cast<size_t>(N - ix) * NR;
  double* Values = NumericData.FMat->Data();
  std::memmove(Values + static_cast<size_t>(ix - 1) * NR, Values + static_cast<size_t>(ix) * NR,
               Moved * sizeof(double));
  for (int c = ix; c < N; ++c)
    if (IsCategorical(c)) {
      double* Col = Values + static_cast<size_t>(c - 1) * NR;
      for (size_t r = 0; r < NR; ++r) Col[r] = std::nearbyint(Col[r]);
    }
  uint8_t* St = FCState.data();
  std::memmove(St + static_cast<size_t>(ix - 1) * NR, St + static_cast<size_t>(ix) * NR, Moved);
}

// Whether the bulk body may stand for the item setters: none of the handlers that they
// would call is assigned (the scale-type setter of a column also calls OnChangeSetup).
bool TDataTable::NoItemHandlers(bool ByCols) const {
  return !FOnChange && !(ByCols && FOnChangeSetup) && !FOnChangeNames && !FOnChangeAttrib && !FOnChangeCellSt;
}

// The values, then the states of line To through SetElem and SetCellState: those of
// line From, or 0 (From = 0, outside the table).
void TDataTable::SetLineCells(bool ByCols, int To, int From) {
  for (int k = 1; k <= (ByCols ? FNrOfRows : FNrOfCols); ++k)
    ByCols ? SetElem(To, k, GetElem(From, k)) : SetElem(k, To, GetElem(k, From));
  for (int k = 1; k <= (ByCols ? FNrOfRows : FNrOfCols); ++k)
    ByCols ? SetCellState(To, k, GetCellState(From, k)) : SetCellState(k, To, GetCellState(k, From));
}

// Line To takes the items of line From through the setters, so that every
// notification fires: attribute, name (a column also its scale type and, with
// AllLabels or when it is categorical, its labels), values and states.
void TDataTable::MoveLineItems(bool ByCols, int To, int From, bool AllLabels) {
  if (ByCols) {
    SetColAttrib(To, GetColAttrib(From));
    SetColName(To, GetColName(From));
    SetMScaleType(To, GetMScaleType(From));
    const TMScaleType Moved = GetMScaleType(From);
    if (AllLabels || Moved == TMScaleType::stNominal || Moved == TMScaleType::stOrdinal)
      for (int k = 1; k <= MaxNominalIDs; ++k) SetNominalID(To, k, GetNominalID(From, k));
  } else {
    SetRowAttrib(To, GetRowAttrib(From));
    SetRowName(To, GetRowName(From));
  }
  SetLineCells(ByCols, To, From);
}

void TDataTable::InsertLine(bool ByCols, int ix) {
  AdoptMatrixSize();
  const int N = ByCols ? FNrOfCols : FNrOfRows;
  if (ix < 1 || static_cast<int64_t>(ix) > static_cast<int64_t>(N) + 1 || N == INT32_MAX) return;
  {
    TMatrixChangeDetach Detach(*this);
    if (ByCols)
      SetNrCols(FNrOfCols + 1);
    else
      SetNrRows(FNrOfRows + 1);
    const int Last = ByCols ? FNrOfCols : FNrOfRows;
    if (NoItemHandlers(ByCols) && MatrixInStep() && ix <= Last) {
      if (ByCols)
        ShiftColsRight(ix);
      else
        ShiftRowsDown(ix);
    } else {
      // Item by item through the setters, so that every notification fires.
      for (int i = Last; i > ix; --i) MoveLineItems(ByCols, i, i - 1, true);
      if (ByCols) {
        SetColAttrib(ix, 0);
        SetColName(ix, "");
        SetMScaleType(ix, TMScaleType::stInterval);
        ClearNominalIDs(ix);
      } else {
        SetRowAttrib(ix, 0);
        SetRowName(ix, "");
      }
      SetLineCells(ByCols, ix, 0);
    }
  }
  ChangedSetup();
}

void TDataTable::RemoveLine(bool ByCols, int ix) {
  AdoptMatrixSize();
  const int N = ByCols ? FNrOfCols : FNrOfRows;
  if (ix < 1 || ix > N || N < 2) return;
  {
    TMatrixChangeDetach Detach(*this);
    if (NoItemHandlers(ByCols)) {
      if (ByCols)
        ShiftColsLeft(ix);
      else
        ShiftRowsUp(ix);
    } else {
      for (int i = ix; i < N; ++i) MoveLineItems(ByCols, i, i + 1, false);
    }
    if (ByCols)
      SetNrCols(FNrOfCols - 1);
    else
      SetNrRows(FNrOfRows - 1);
  }
  ChangedSetup();
}

void TDataTable::InsertRow(int ix) { InsertLine(false, ix); }

void TDataTable::RemoveRow(int ix) { RemoveLine(false, ix); }

void TDataTable::InsertColumn(int ix) { InsertLine(true, ix); }

void TDataTable::RemoveColumn(int ix) { RemoveLine(true, ix); }

// ---- exchanging and mirroring ----

void TDataTable::ExchangeLines(bool ByCols, int i1, int i2) {
  const auto Valid = [this, ByCols](int i) { return ByCols ? ValidCol(i) : ValidRow(i); };
  if (!Valid(i1) || !Valid(i2)) return;
  AdoptMatrixSize();
  {
    TMatrixChangeDetach Detach(*this);
    if (ByCols)
      NumericData.FMat->ExchangeColumns(i1, i2);
    else
      NumericData.FMat->ExchangeRows(i1, i2);
    const auto GetAttrib = ByCols ? &TDataTable::GetColAttrib : &TDataTable::GetRowAttrib;
    const auto SetAttrib = ByCols ? &TDataTable::SetColAttrib : &TDataTable::SetRowAttrib;
    const auto GetName = ByCols ? &TDataTable::GetColName : &TDataTable::GetRowName;
    const auto SetName = ByCols ? &TDataTable::SetColName : &TDataTable::SetRowName;
    const int A1 = (this->*GetAttrib)(i1);
    const int A2 = (this->*GetAttrib)(i2);
    (this->*SetAttrib)(i1, A2);
    (this->*SetAttrib)(i2, A1);
    const TDTNameStr N1 = (this->*GetName)(i1);
    const TDTNameStr N2 = (this->*GetName)(i2);
    (this->*SetName)(i1, N2);
    (this->*SetName)(i2, N1);
    // A handler of the setters may have resized the table meanwhile.
    if (Valid(i1) && Valid(i2) && i1 != i2) {
      if (ByCols) {
        std::swap(FVType[static_cast<size_t>(i1 - 1)], FVType[static_cast<size_t>(i2 - 1)]);
        const auto S1 = FCState.begin() + static_cast<std::ptrdiff_t>(CellIx(i1, 1));
        const auto S2 = FCState.begin() + static_cast<std::ptrdiff_t>(CellIx(i2, 1));
        std::swap_ranges(S1, S1 + FNrOfRows, S2);
      } else {
        for (int c = 1; c <= FNrOfCols; ++c) std::swap(FCState[CellIx(c, i1)], FCState[CellIx(c, i2)]);
      }
    }
  }
  ChangedLayout();
}

void TDataTable::ExchangeColumns(int c1, int c2) { ExchangeLines(true, c1, c2); }

void TDataTable::ExchangeRows(int r1, int r2) { ExchangeLines(false, r1, r2); }

// Line i <-> line N + 1 - i while i is below its partner; columns are exchanged as
// (high, low), rows as (low, high).
void TDataTable::MirrorLines(bool ByCols) {
  {
    TMatrixChangeDetach Detach(*this);
    for (int Lo = 1, Hi = ByCols ? FNrOfCols : FNrOfRows; Hi > Lo; ++Lo, --Hi) {
      if (ByCols)
        ExchangeLines(true, Hi, Lo);
      else
        ExchangeLines(false, Lo, Hi);
    }
  }
  ChangedLayout();
}

void TDataTable::MirrorColumns() { MirrorLines(true); }

void TDataTable::MirrorRows() { MirrorLines(false); }

void TDataTable::ChangedLayout() {
  ChangedData();
  ChangedCellStates();
  ChangedAttrib();
  ChangedNames();
  ChangedSetup();
}

// ---- sort exchanges ----

void TDataTable::ExchangeDuringSort(TObject* /*Sender*/, uint8_t ExchgWhat, int Index1, int Index2, int First,
                                    int Last) {
  if (ExchgWhat == 1) {
    if (ValidCol(Index1) && ValidCol(Index2) && Index1 != Index2) {
      if (FSortIncludeHd) {
        std::swap(FColAtt[static_cast<size_t>(Index1 - 1)], FColAtt[static_cast<size_t>(Index2 - 1)]);
        std::swap(FVType[static_cast<size_t>(Index1 - 1)], FVType[static_cast<size_t>(Index2 - 1)]);
        std::swap(FColName[static_cast<size_t>(Index1 - 1)], FColName[static_cast<size_t>(Index2 - 1)]);
      }
      const int Lo = std::max(First, 1);
      const int Hi = std::min(Last, FNrOfRows);
      if (Lo <= Hi) {
        const auto S1 = FCState.begin() + static_cast<std::ptrdiff_t>(CellIx(Index1, Lo));
        const auto S2 = FCState.begin() + static_cast<std::ptrdiff_t>(CellIx(Index2, Lo));
        std::swap_ranges(S1, S1 + (Hi - Lo + 1), S2);
      }
    }
  } else if (ValidRow(Index1) && ValidRow(Index2) && Index1 != Index2) {
    if (FSortIncludeHd) {
      std::swap(FRowAtt[static_cast<size_t>(Index1 - 1)], FRowAtt[static_cast<size_t>(Index2 - 1)]);
      std::swap(FRowName[static_cast<size_t>(Index1 - 1)], FRowName[static_cast<size_t>(Index2 - 1)]);
    }
    const int Lo = std::max(First, 1);
    const int Hi = std::min(Last, FNrOfCols);
    for (int c = Lo; c <= Hi; ++c) std::swap(FCState[CellIx(c, Index1)], FCState[CellIx(c, Index2)]);
  }
  if (FOnSortExchange) FOnSortExchange(this, ExchgWhat, Index1, Index2, First, Last);
}

// ---- sorting by attributes and names ----

void TDataTable::SwapRowItems(int i, int j, int LowCol, int HighCol) {
  std::swap(FRowAtt[static_cast<size_t>(i - 1)], FRowAtt[static_cast<size_t>(j - 1)]);
  std::swap(FRowName[static_cast<size_t>(i - 1)], FRowName[static_cast<size_t>(j - 1)]);
  double* Values = NumericData.FMat->Data();
  for (int c = LowCol; c <= HighCol; ++c) {
    std::swap(Values[CellIx(c, i)], Values[CellIx(c, j)]);
    std::swap(FCState[CellIx(c, i)], FCState[CellIx(c, j)]);
  }
}

void TDataTable::SwapColItems(int i, int j, int LowRow, int HighRow) {
  std::swap(FColAtt[static_cast<size_t>(i - 1)], FColAtt[static_cast<size_t>(j - 1)]);
  std::swap(FColName[static_cast<size_t>(i - 1)], FColName[static_cast<size_t>(j - 1)]);
  std::swap(FVType[static_cast<size_t>(i - 1)], FVType[static_cast<size_t>(j - 1)]);
  if (LowRow > HighRow) return;
  double* Values = NumericData.FMat->Data();
  const auto N = static_cast<std::ptrdiff_t>(HighRow - LowRow + 1);
  std::swap_ranges(Values + CellIx(i, LowRow), Values + CellIx(i, LowRow) + N, Values + CellIx(j, LowRow));
  const auto S1 = FCState.begin() + static_cast<std::ptrdiff_t>(CellIx(i, LowRow));
  std::swap_ranges(S1, S1 + N, FCState.begin() + static_cast<std::ptrdiff_t>(CellIx(j, LowRow)));
}

// Comb sort of the rows (columns when ByCols) of the valid block; KeyLess(a, b) tells
// whether the key of line a is below that of line b. A handler of OnSortExchange that
// changes the table's size ends the sort. OnChange of the data follows a sort.
template <class Less>
bool TDataTable::SortLines(bool ByCols, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                           Less KeyLess) {
  AdoptMatrixSize();
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  const int Lo = ByCols ? LowCol : LowRow;
  const int Hi = ByCols ? HighCol : HighRow;
  // The other dimension's range, exchanged along and reported.
  const int OtherLo = ByCols ? LowRow : LowCol;
  const int OtherHi = ByCols ? HighRow : HighCol;
  if (Hi - Lo < 1) return false;
  const int Nc = FNrOfCols;
  const int Nr = FNrOfRows;
  CombSortPositions(
      Lo, Hi, [&](int i, int j) { return Ascending ? KeyLess(j, i) : KeyLess(i, j); },
      [&](int i, int j) {
        if (ByCols)
          SwapColItems(i, j, OtherLo, OtherHi);
        else
          SwapRowItems(i, j, OtherLo, OtherHi);
        if (!FOnSortExchange) return true;
        FOnSortExchange(this, ByCols ? 1 : 2, i, j, OtherLo, OtherHi);
        return FNrOfCols == Nc && FNrOfRows == Nr && MatrixInStep();
      });
  ChangedData();
  return true;
}

bool TDataTable::SortByAttributes(bool ByCols, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  const std::vector<int>& Att = ByCols ? FColAtt : FRowAtt;
  return SortLines(ByCols, Ascending, LowCol, LowRow, HighCol, HighRow, [&Att](int a, int b) {
    return Att[static_cast<size_t>(a - 1)] < Att[static_cast<size_t>(b - 1)];
  });
}

bool TDataTable::SortByNames(bool ByCols, bool Ascending, bool IgnoreCase, int LowCol, int LowRow, int HighCol,
                             int HighRow) {
  const std::vector<TDTNameStr>& Names = ByCols ? FColName : FRowName;
  return SortLines(ByCols, Ascending, LowCol, LowRow, HighCol, HighRow, [&Names, IgnoreCase](int a, int b) {
    return CompareNames(Names[static_cast<size_t>(a - 1)], Names[static_cast<size_t>(b - 1)], IgnoreCase) < 0;
  });
}

void TDataTable::SortRowAttributes(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  if (SortByAttributes(false, Ascending, LowCol, LowRow, HighCol, HighRow)) ChangedAttrib();
}

void TDataTable::SortColAttributes(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  if (SortByAttributes(true, Ascending, LowCol, LowRow, HighCol, HighRow)) ChangedAttrib();
}

void TDataTable::SortRowNames(bool Ascending, bool IgnoreCase, int LowCol, int LowRow, int HighCol, int HighRow) {
  if (SortByNames(false, Ascending, IgnoreCase, LowCol, LowRow, HighCol, HighRow)) ChangedNames();
}

void TDataTable::SortRowNames(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  SortRowNames(Ascending, false, LowCol, LowRow, HighCol, HighRow);
}

void TDataTable::SortColNames(bool Ascending, bool IgnoreCase, int LowCol, int LowRow, int HighCol, int HighRow) {
  if (SortByNames(true, Ascending, IgnoreCase, LowCol, LowRow, HighCol, HighRow)) ChangedNames();
}

void TDataTable::SortColNames(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  SortColNames(Ascending, false, LowCol, LowRow, HighCol, HighRow);
}

// ---- clearing and copying ----

void TDataTable::Clear() {
  AdoptMatrixSize();
  for (int c = 1; c <= FNrOfCols; ++c) FColName[static_cast<size_t>(c - 1)] = DefaultName("C-", static_cast<size_t>(c));
  for (int r = 1; r <= FNrOfRows; ++r) FRowName[static_cast<size_t>(r - 1)] = DefaultName("R-", static_cast<size_t>(r));
  std::fill(FCState.begin(), FCState.end(), uint8_t{0});
  std::fill(FColAtt.begin(), FColAtt.end(), 0);
  std::fill(FRowAtt.begin(), FRowAtt.end(), 0);
  for (TVTypeSpec& Spec : FVType) Spec = TVTypeSpec();
  FComment.clear();
  NumericData.FMat->Fill(0.0);
  ChangedNames();
  ChangedAttrib();
  ChangedCellStates();
  ChangedSetup();
}

void TDataTable::CopyContentsFrom(const TDataTable* ExtTab) {
  if (ExtTab == nullptr) return;
  const int OldC = FNrOfCols;
  const int OldR = FNrOfRows;
  {
    TChangeHandlersPause Pause(*this, true);
    Resize(ExtTab->FNrOfCols, ExtTab->FNrOfRows);
    // Equal sizes unless a handler of OnResize changed one of the tables.
    const int Nc = std::min(FNrOfCols, ExtTab->FNrOfCols);
    const int Nr = std::min(FNrOfRows, ExtTab->FNrOfRows);
    if (ExtTab != this) FComment = ExtTab->FComment;
    for (int c = 1; c <= Nc; ++c) {
      const size_t k = static_cast<size_t>(c - 1);
      if (ExtTab != this) {
        FColName[k] = ExtTab->FColName[k];
        FColAtt[k] = ExtTab->FColAtt[k];
        FVType[k].MScaleType = ExtTab->FVType[k].MScaleType;
      }
      if (ExtTab->IsCategorical(c)) {
        if (ExtTab != this) FVType[k].IDs = ExtTab->FVType[k].IDs;
      } else {
        for (TNominalIDStr& S : FVType[k].IDs) S.clear();
      }
    }
    if (ExtTab != this)
      for (int r = 1; r <= Nr; ++r) {
        const size_t k = static_cast<size_t>(r - 1);
        FRowName[k] = ExtTab->FRowName[k];
        FRowAtt[k] = ExtTab->FRowAtt[k];
      }
    // Values as ExtTab reads them (categorical values rounded), then the states.
    TMatrixChangeDetach Detach(*this);
    const bool Raw = MatrixInStep() && ExtTab->MatrixInStep();
    for (int c = 1; c <= Nc; ++c) {
      const bool Round = ExtTab->IsCategorical(c);
      if (Raw) {
        const double* From = ExtTab->NumericData.FMat->Data() + ExtTab->CellIx(c, 1);
        double* To = NumericData.FMat->Data() + CellIx(c, 1);
        if (Round)
          for (int r = 0; r < Nr; ++r) To[r] = std::nearbyint(From[r]);
        else if (From != To)
          std::memcpy(To, From, static_cast<size_t>(Nr) * sizeof(double));
      } else {
        for (int r = 1; r <= Nr; ++r) NumericData.FMat->SetElem(c, r, ExtTab->GetElem(c, r));
      }
      if (ExtTab != this)
        std::memcpy(FCState.data() + CellIx(c, 1), ExtTab->FCState.data() + ExtTab->CellIx(c, 1),
                    static_cast<size_t>(Nr));
    }
  }
  ChangedAll();
  FireResize(OldC, OldR, FNrOfCols, FNrOfRows);
}

bool TDataTable::CopyCellStatesFrom(const TDataTable* ExtTab) {
  if (ExtTab == nullptr || ExtTab->FNrOfCols != FNrOfCols || ExtTab->FNrOfRows != FNrOfRows) return false;
  if (ExtTab != this) std::copy(ExtTab->FCState.begin(), ExtTab->FCState.end(), FCState.begin());
  ChangedCellStates();
  return true;
}

void TDataTable::CopyFrom(const TDataTable* ExtTab, int SourceColLo, int SourceRowLo, int SourceColHi,
                          int SourceRowHi, int DestCol, int DestRow) {
  if (ExtTab == nullptr) return;
  {
    TChangeHandlersPause Pause(*this, true);
    const int SC = ExtTab->FNrOfCols;
    const int SR = ExtTab->FNrOfRows;
    if (SC > 0 && SR > 0) {
      int CLo = std::clamp(SourceColLo, 1, SC);
      int CHi = std::clamp(SourceColHi, 1, SC);
      int RLo = std::clamp(SourceRowLo, 1, SR);
      int RHi = std::clamp(SourceRowHi, 1, SR);
      if (CLo > CHi) std::swap(CLo, CHi);
      if (RLo > RHi) std::swap(RLo, RHi);
      // The block is read completely before anything is written, so that a copy of a
      // table into itself reads the cells as they were.
      const size_t NR = static_cast<size_t>(RHi - RLo + 1);
      const size_t NC = static_cast<size_t>(CHi - CLo + 1);
      std::vector<double> Values(NC * NR);
      std::vector<uint8_t> States(NC * NR);
      for (int c = CLo; c <= CHi; ++c)
        for (int r = RLo; r <= RHi; ++r) {
          const size_t k = static_cast<size_t>(c - CLo) * NR + static_cast<size_t>(r - RLo);
          Values[k] = ExtTab->GetElem(c, r);
          States[k] = ExtTab->FCState[ExtTab->CellIx(c, r)];
        }
      TMatrixChangeDetach Detach(*this);
      for (int c = CLo; c <= CHi; ++c) {
        const int64_t Dc = static_cast<int64_t>(DestCol) + (c - CLo);
        if (Dc < 1 || Dc > FNrOfCols) continue;
        for (int r = RLo; r <= RHi; ++r) {
          const int64_t Dr = static_cast<int64_t>(DestRow) + (r - RLo);
          if (Dr < 1 || Dr > FNrOfRows) continue;
          const size_t k = static_cast<size_t>(c - CLo) * NR + static_cast<size_t>(r - RLo);
          NumericData.FMat->SetElem(static_cast<int>(Dc), static_cast<int>(Dr), Values[k]);
          FCState[CellIx(static_cast<int>(Dc), static_cast<int>(Dr))] = States[k];
        }
      }
    }
  }
  ChangedData();
  ChangedCellStates();
}

}  // namespace nuv
