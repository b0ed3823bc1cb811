// File: nuv/matrix/MatCommon.h
// Module-internal helpers shared by the sources of the matrix classes: index ranges,
// checked store sizes and allocation, target indices of block copies, the percentile
// rank and the progress counter of the block statistics. Not exported.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/math1/RandomNumbers.h"
#include "nuv/math1/sorting.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Random.h"

namespace nuv {

// The range rule of MakeValidColRange and its kin on an extent: (0, 0) gives the whole
// extent; otherwise, in this order, low <= 0 becomes 1, low above the extent the
// extent, high <= 0 becomes 1, high above the extent the extent, and a reversed pair
// is exchanged. An extent <= 0 always gives the empty range (1, 0).
void MakeValidIndexRange(int Extent, int& Low, int& High);

// The number of cells of a store with the given extents (each counted as at least
// Floor); false when the product does not fit into a store of elements of ElemSize
// bytes (beyond the address space).
bool StoreCellCount(std::initializer_list<int> Extents, int Floor, size_t ElemSize, size_t& Count);

// A store of N zero elements; ENUVMatrixError "Component "Name": not enough memory on
// heap" when it cannot be allocated.
template <class T>
std::vector<T> NewMatStore(const TComponent* Sender, size_t N) {
  try {
    return std::vector<T>(N, T(0));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  throw ENUVMatrixError(ComponentMessage(Sender, "not enough memory on heap"));
}

// A copy of the store Src, allocated as NewMatStore does.
template <class T>
std::vector<T> CopyOfMatStore(const TComponent* Sender, const std::vector<T>& Src) {
  std::vector<T> Store = NewMatStore<T>(Sender, Src.size());
  std::copy(Src.begin(), Src.end(), Store.begin());
  return Store;
}

// The search of the Find operations along one run P[Lo - 1..Hi - 1]: each value
// nearer to Value than Best (|x - Value| < Best, so NaN never counts) makes its
// distance the new Best. Returns the position of the last one, which is the first of
// the nearest values of the run, or 0 when none was nearer.
inline int NearerInRun(const double* P, int Lo, int Hi, double Value, double& Best) {
  int Ix = 0;
  for (int i = Lo; i <= Hi; ++i) {
    const double d = std::fabs(P[i - 1] - Value);
    if (d < Best) {
      Best = d;
      Ix = i;
    }
  }
  return Ix;
}

// Raises ENUVMatrixError "Component "Name": not enough memory on heap".
[[noreturn]] void ThrowOutOfMemory(const TComponent* Sender);

// An index computed in 64 bits as a 32-bit index when it can be one; else 0, which
// every element setter drops.
inline int TargetIndex(int64_t Index) { return (Index >= 1 && Index <= INT32_MAX) ? static_cast<int>(Index) : 0; }

// The bounds rule of the CopyFrom operations for a source of SC columns and SR rows:
// each bound is limited to 1..its extent (a bound <= 0 becomes 1; (0, 0) is not the
// whole range) and each pair is put in order. False when the source has no element.
inline bool ClampCopySource(int SC, int SR, int& ColLo, int& RowLo, int& ColHi, int& RowHi) {
  if (SC <= 0 || SR <= 0) return false;
  ColLo = std::clamp(ColLo, 1, SC);
  ColHi = std::clamp(ColHi, 1, SC);
  RowLo = std::clamp(RowLo, 1, SR);
  RowHi = std::clamp(RowHi, 1, SR);
  if (ColLo > ColHi) std::swap(ColLo, ColHi);
  if (RowLo > RowHi) std::swap(RowLo, RowHi);
  return true;
}

// The random fillings of the matrix classes, N values of a store in order: RangeLow +
// u (RangeHigh - RangeLow) with u from Random(), or g StdDev + Mean with g from GRandom().
inline void FillStoreUniform(double* P, size_t N, double RangeLow, double RangeHigh) {
  for (size_t k = 0; k < N; ++k) P[k] = RangeLow + Random() * (RangeHigh - RangeLow);
}

inline void FillStoreGauss(double* P, size_t N, double Mean, double StdDev) {
  for (size_t k = 0; k < N; ++k) P[k] = GRandom() * StdDev + Mean;
}

// The dot products of the linear algebra: s[j] = sum_k x[k] * cj[k] for four columns
// at once (each sum in ascending k from 0.0; four independent chains hide the adder
// latency), and one such sum alone.
inline void Dot4(const double* x, const double* c0, const double* c1, const double* c2, const double* c3,
                 std::ptrdiff_t Len, double* s) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (std::ptrdiff_t k = 0; k < Len; ++k) {
    const double xk = x[k];
    s0 += xk * c0[k];
    s1 += xk * c1[k];
    s2 += xk * c2[k];
    s3 += xk * c3[k];
  }
  s[0] = s0;
  s[1] = s1;
  s[2] = s2;
  s[3] = s3;
}

inline double Dot1(const double* x, const double* y, std::ptrdiff_t Len) {
  double s = 0.0;
  for (std::ptrdiff_t k = 0; k < Len; ++k) s += x[k] * y[k];
  return s;
}

// The rearrangements of the matrix classes on a column-major store P of NC columns and
// NR rows: two columns or two rows exchanged (false, nothing done, for an index
// outside 1..extent), the columns or the rows mirrored (i <-> extent + 1 - i).
template <class T>
bool ExchangeStoreColumns(T* P, int NC, int NR, int c1, int c2) {
  if (c1 < 1 || c1 > NC || c2 < 1 || c2 > NC) return false;
  const size_t R = static_cast<size_t>(NR);
  if (c1 != c2) std::swap_ranges(P + static_cast<size_t>(c1 - 1) * R, P + static_cast<size_t>(c1) * R,
                                 P + static_cast<size_t>(c2 - 1) * R);
  return true;
}

template <class T>
bool ExchangeStoreRows(T* P, int NC, int NR, int r1, int r2) {
  if (r1 < 1 || r1 > NR || r2 < 1 || r2 > NR) return false;
  const size_t R = static_cast<size_t>(NR);
  if (r1 != r2)
    for (T* Col = P; Col < P + static_cast<size_t>(NC) * R; Col += R) std::swap(Col[r1 - 1], Col[r2 - 1]);
  return true;
}

template <class T>
void MirrorStoreColumns(T* P, int NC, int NR) {
  const size_t R = static_cast<size_t>(NR);
  for (int i = 1, j = NC; i < j; ++i, --j)
    std::swap_ranges(P + static_cast<size_t>(i - 1) * R, P + static_cast<size_t>(i) * R,
                     P + static_cast<size_t>(j - 1) * R);
}

template <class T>
void MirrorStoreRows(T* P, int NC, int NR) {
  const size_t R = static_cast<size_t>(NR);
  for (int c = 0; c < NC; ++c) std::reverse(P + static_cast<size_t>(c) * R, P + static_cast<size_t>(c + 1) * R);
}

// CopyRowToVec (AlongRow: columns First..Last of row Line) and CopyColToVec (rows
// First..Last of column Line) of the matrix classes: the range made valid, Line
// limited to the other extent, the vector filled with 0, then element k receives the
// k-th value through its SetElem, the range cut to the vector's length. Null: nothing.
template <class TMat, class TVec>
void CopyMatLineToVec(const TMat& M, TVec* DestVec, bool AlongRow, int Line, int First, int Last) {
  if (DestVec == nullptr) return;
  if (AlongRow) {
    M.MakeValidColRange(First, Last);
    Line = std::min(std::max(Line, 1), M.NrOfRows());
  } else {
    M.MakeValidRowRange(First, Last);
    Line = std::min(std::max(Line, 1), M.NrOfColumns());
  }
  const int Count = std::min(Last - First + 1, DestVec->NrOfElem());
  DestVec->Fill(0);
  for (int k = 1; k <= Count; ++k)
    DestVec->SetElem(k, AlongRow ? M.Elem(First + k - 1, Line) : M.Elem(Line, First + k - 1));
}

// The 0-based rank of the percentile prob (in percent, limited to 0..100, NaN as 0)
// among n >= 1 values: round(n * prob / 100), halves to even, at most n - 1.
int PercentileRank(int n, double prob);

// The same sort on a copy of the keys (Keys[k] belongs to position Lo + k), returning
// the final arrangement: Perm[i - Lo] is the original position now at position i. No
// handler can watch the exchanges then, so the lines themselves move once at the end.
std::vector<int> CombSortPermutation(int Lo, int Hi, bool Ascending, const std::vector<double>& Keys);

// The two halves of SortStoreLines, on valid ranges (R: the rows of the store).
template <class T, class FReport>
void SortStoreRows(T* P, size_t R, int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                   bool Watched, FReport& Report) {
  T* Key = P + static_cast<size_t>(SortColIx - 1) * R;  // row r at Key[r - 1]
  const bool KeyOutside = SortColIx < LowCol || SortColIx > HighCol;
  if (Watched) {
    CombSortPositionsByKey(
        LowRow, HighRow, Ascending, [Key](int r) { return static_cast<double>(Key[r - 1]); },
        [P, R, Key, KeyOutside, LowCol, HighCol, Report](int r1, int r2) {
          for (int c = LowCol; c <= HighCol; ++c) {
            T* Col = P + static_cast<size_t>(c - 1) * R;
            std::swap(Col[r1 - 1], Col[r2 - 1]);
          }
          if (KeyOutside) std::swap(Key[r1 - 1], Key[r2 - 1]);
          Report(r1, r2, LowCol, HighCol);
          return true;
        });
  } else {
    std::vector<double> Keys(static_cast<size_t>(HighRow - LowRow + 1));
    for (int r = LowRow; r <= HighRow; ++r) Keys[static_cast<size_t>(r - LowRow)] = static_cast<double>(Key[r - 1]);
    const std::vector<int> Perm = CombSortPermutation(LowRow, HighRow, Ascending, Keys);
    std::vector<T> Tmp(Perm.size());
    auto Permute = [&](int c) {
      T* Col = P + static_cast<size_t>(c - 1) * R;
      for (size_t k = 0; k < Perm.size(); ++k) Tmp[k] = Col[Perm[k] - 1];
      std::copy(Tmp.begin(), Tmp.end(), Col + (LowRow - 1));
    };
    for (int c = LowCol; c <= HighCol; ++c) Permute(c);
    if (KeyOutside) Permute(SortColIx);
  }
}

template <class T, class FReport>
void SortStoreCols(T* P, size_t R, int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                   bool Watched, FReport& Report) {
  auto KeyCell = [&](int c) -> T& { return P[static_cast<size_t>(c - 1) * R + static_cast<size_t>(SortRowIx - 1)]; };
  const bool KeyOutside = SortRowIx < LowRow || SortRowIx > HighRow;
  const size_t Len = static_cast<size_t>(HighRow - LowRow + 1);
  auto Seg = [&](int c) { return P + static_cast<size_t>(c - 1) * R + static_cast<size_t>(LowRow - 1); };
  if (Watched) {
    CombSortPositionsByKey(
        LowCol, HighCol, Ascending, [&](int c) { return static_cast<double>(KeyCell(c)); },
        [&](int c1, int c2) {
          std::swap_ranges(Seg(c1), Seg(c1) + Len, Seg(c2));
          if (KeyOutside) std::swap(KeyCell(c1), KeyCell(c2));
          Report(c1, c2, LowRow, HighRow);
          return true;
        });
  } else {
    std::vector<double> Keys;
    Keys.reserve(static_cast<size_t>(HighCol - LowCol + 1));
    for (int c = LowCol; c <= HighCol; ++c) Keys.push_back(static_cast<double>(KeyCell(c)));
    const std::vector<int> Perm = CombSortPermutation(LowCol, HighCol, Ascending, Keys);
    std::vector<T> Block(Perm.size() * Len);
    std::vector<T> KeyCopy(Perm.size());
    for (size_t k = 0; k < Perm.size(); ++k) {
      std::copy(Seg(LowCol + static_cast<int>(k)), Seg(LowCol + static_cast<int>(k)) + Len, Block.data() + k * Len);
      KeyCopy[k] = KeyCell(LowCol + static_cast<int>(k));
    }
    for (size_t k = 0; k < Perm.size(); ++k) {
      const size_t From = static_cast<size_t>(Perm[k] - LowCol);
      std::copy(Block.data() + From * Len, Block.data() + (From + 1) * Len, Seg(LowCol + static_cast<int>(k)));
      if (KeyOutside) KeyCell(LowCol + static_cast<int>(k)) = KeyCopy[From];
    }
  }
}

// The row and column sorts of the matrix classes on a column-major store P of NC
// columns and NR rows (row r of column c at (c - 1) * NR + (r - 1)). ByRows: the rows
// LowRow..HighRow are comb-sorted by the key column KeyIx, each exchange swapping the
// two rows over the columns LowCol..HighCol, and in the key column too when that lies
// outside them; reported as Report(r1, r2, LowCol, HighCol). Otherwise the columns
// LowCol..HighCol by the key row KeyIx, swapped over the rows LowRow..HighRow and
// reported as Report(c1, c2, LowRow, HighRow). The ranges are made valid first.
// Watched: every exchange is made at once and reported; otherwise the lines move once
// at the end. Returns false, touching nothing, when the key lies outside the other
// extent or the sorted range holds fewer than two lines.
template <class T, class FReport>
bool SortStoreLines(T* P, int NC, int NR, bool ByRows, int KeyIx, bool Ascending, int LowCol, int LowRow,
                    int HighCol, int HighRow, bool Watched, FReport&& Report) {
  if (KeyIx < 1 || KeyIx > (ByRows ? NC : NR)) return false;
  MakeValidIndexRange(NC, LowCol, HighCol);
  MakeValidIndexRange(NR, LowRow, HighRow);
  if (ByRows ? HighRow - LowRow <= 0 : HighCol - LowCol <= 0) return false;
  if (ByRows)
    SortStoreRows(P, static_cast<size_t>(NR), KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow, Watched, Report);
  else
    SortStoreCols(P, static_cast<size_t>(NR), KeyIx, Ascending, LowCol, LowRow, HighCol, HighRow, Watched, Report);
  return true;
}

// The progress report of the block statistics of the 3-D and 4-D arrays: over P
// (column, row) pairs, each pair whose running count is a multiple of P div 100 + 1
// adds 1 to ProcStat and calls MathFeedBackProc with it when assigned.
class TBlockProgress {
 public:
  explicit TBlockProgress(int64_t P) : FStep(P / 100 + 1) {}
  void Next() {
    if (++FCount % FStep == 0) MathProgressStep();
  }

 private:
  int64_t FStep;
  int64_t FCount = 0;
};

}  // namespace nuv
