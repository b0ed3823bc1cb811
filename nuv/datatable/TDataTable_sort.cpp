// Sorting a TDataTable by values: the matrix sorts, and the table follows every
// exchange it reports (states, and with IncludeHeaders names, attributes and scales).
#include <algorithm>
#include <utility>
#include <vector>

#include "nuv/datatable/TDataTable.h"
#include "nuv/matrix/MatCommon.h"

namespace nuv {

namespace {

// Entries Lo..Lo + Perm.size() - 1 (1-based) of V rearranged so that position Lo + k
// receives the former entry Perm[k].
template <class T>
void Permute(std::vector<T>& V, int Lo, const std::vector<int>& Perm) {
  std::vector<T> Tmp;
  Tmp.reserve(Perm.size());
  for (const int From : Perm) Tmp.push_back(std::move(V[static_cast<size_t>(From - 1)]));
  std::move(Tmp.begin(), Tmp.end(), V.begin() + (Lo - 1));
}

// The same for a strided line of a column-major store: element i at Base[(i - 1) * Stride].
template <class T>
void PermuteStrided(T* Base, size_t Stride, int Lo, const std::vector<int>& Perm, std::vector<T>& Tmp) {
  Tmp.resize(Perm.size());
  for (size_t k = 0; k < Perm.size(); ++k) Tmp[k] = Base[static_cast<size_t>(Perm[k] - 1) * Stride];
  for (size_t k = 0; k < Perm.size(); ++k) Base[(static_cast<size_t>(Lo - 1) + k) * Stride] = Tmp[k];
}

// Segments of Len elements, segment k of the block at First + k * Stride, rearranged so
// that the segment of line Lo + k receives the former segment of line Perm[k].
template <class T>
void PermuteSegments(T* First, size_t Stride, size_t Len, int Lo, const std::vector<int>& Perm) {
  std::vector<T> Block(Perm.size() * Len);
  for (size_t k = 0; k < Perm.size(); ++k) std::copy_n(First + k * Stride, Len, Block.data() + k * Len);
  for (size_t k = 0; k < Perm.size(); ++k)
    std::copy_n(Block.data() + static_cast<size_t>(Perm[k] - Lo) * Len, Len, First + k * Stride);
}

}  // namespace

bool TDataTable::SortExchangesUnobserved() const {
  if (FOnSortExchange) return false;
  const TSortHook* Hook = NumericData.FMat->OnSortExchange().target<TSortHook>();
  return Hook != nullptr && Hook->Table == this;
}

void TDataTable::SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                          bool IncludeHeaders) {
  SortByValues(false, SortColIx, Ascending, LowCol, LowRow, HighCol, HighRow, IncludeHeaders);
}

void TDataTable::SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                          bool IncludeHeaders) {
  SortByValues(true, SortRowIx, Ascending, LowCol, LowRow, HighCol, HighRow, IncludeHeaders);
}

// The rows by the values of column KeyIx, or the columns (ByCols) by those of row KeyIx:
// at once when nobody watches the exchanges, otherwise by the matrix's own sort.
void TDataTable::SortByValues(bool ByCols, int KeyIx, bool Ascending, int LowCol, int LowRow, int HighCol,
                              int HighRow, bool IncludeHeaders) {
  AdoptMatrixSize();
  FSortIncludeHd = IncludeHeaders;
  const bool AtOnce = SortExchangesUnobserved();
  if (ByCols && AtOnce)
    SortColsAtOnce(KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow);
  else if (ByCols)
    NumericData.FMat->SortCols(KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow);
  else if (AtOnce)
    SortRowsAtOnce(KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow);
  else
    NumericData.FMat->SortRows(KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow);
  if (IncludeHeaders) {
    ChangedNames();
    ChangedAttrib();
  }
}

// The arrangement the matrix's comb sort gives the rows Lo..Hi by the values of column
// KeyIx (the columns by those of row KeyIx with ByCols): Perm[k] is the line that ends
// at Lo + k.
std::vector<int> TDataTable::KeyPermutation(bool ByCols, int KeyIx, bool Ascending, int Lo, int Hi) const {
  const double* Values = NumericData.FMat->Data();
  std::vector<double> Keys(static_cast<size_t>(Hi - Lo + 1));
  for (int k = Lo; k <= Hi; ++k)
    Keys[static_cast<size_t>(k - Lo)] = Values[ByCols ? CellIx(k, KeyIx) : CellIx(KeyIx, k)];
  return CombSortPermutation(Lo, Hi, Ascending, Keys);
}

// What TMatrix::SortRows with ExchangeDuringSort attached leaves behind, without an
// exchange of whole rows per step: the key column alone is sorted by the matrix's own
// comb sort (so every comparison and exchange is the same), its exchanges give the
// permutation, and the permutation moves the block's values and states (and the key
// column's values when it lies outside the block, and the row headers when they travel
// with the sort) once. OnChange of the matrix at the end, as after its own sort.
void TDataTable::SortRowsAtOnce(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  if (SortColIx < 1 || SortColIx > FNrOfCols) return;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighRow - LowRow <= 0) return;
  double* Values = NumericData.FMat->Data();
  const std::vector<int> Perm = KeyPermutation(false, SortColIx, Ascending, LowRow, HighRow);
  std::vector<double> TmpV;
  std::vector<uint8_t> TmpS;
  for (int c = LowCol; c <= HighCol; ++c) {
    PermuteStrided(Values + CellIx(c, 1), 1, LowRow, Perm, TmpV);
    PermuteStrided(FCState.data() + CellIx(c, 1), 1, LowRow, Perm, TmpS);
  }
  if (SortColIx < LowCol || SortColIx > HighCol) PermuteStrided(Values + CellIx(SortColIx, 1), 1, LowRow, Perm, TmpV);
  if (FSortIncludeHd) {
    Permute(FRowAtt, LowRow, Perm);
    Permute(FRowName, LowRow, Perm);
  }
  NumericData.FMat->Changed();
}

void TDataTable::SortColsAtOnce(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow) {
  if (SortRowIx < 1 || SortRowIx > FNrOfRows) return;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighCol - LowCol <= 0) return;
  const size_t NR = static_cast<size_t>(FNrOfRows);
  double* Values = NumericData.FMat->Data();
  const std::vector<int> Perm = KeyPermutation(true, SortRowIx, Ascending, LowCol, HighCol);
  // The rows LowRow..HighRow of a column are contiguous: move them as segments.
  const size_t Len = static_cast<size_t>(HighRow - LowRow + 1);
  PermuteSegments(Values + CellIx(LowCol, LowRow), NR, Len, LowCol, Perm);
  PermuteSegments(FCState.data() + CellIx(LowCol, LowRow), NR, Len, LowCol, Perm);
  if (SortRowIx < LowRow || SortRowIx > HighRow) {
    std::vector<double> TmpV;
    PermuteStrided(Values + CellIx(1, SortRowIx), NR, LowCol, Perm, TmpV);
  }
  if (FSortIncludeHd) {
    Permute(FColAtt, LowCol, Perm);
    Permute(FVType, LowCol, Perm);
    Permute(FColName, LowCol, Perm);
  }
  NumericData.FMat->Changed();
}

}  // namespace nuv
