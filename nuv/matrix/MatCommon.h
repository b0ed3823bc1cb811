// File: nuv/matrix/MatCommon.h
// Module-internal helpers shared by the sources of the matrix classes: index ranges,
// checked store sizes and allocation, target indices of block copies, the percentile
// rank and the progress counter of the block statistics. Not exported.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/matrix/TMatrix.h"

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

// Raises ENUVMatrixError "Component "Name": not enough memory on heap".
[[noreturn]] void ThrowOutOfMemory(const TComponent* Sender);

// An index computed in 64 bits as a 32-bit index when it can be one; else 0, which
// every element setter drops.
inline int TargetIndex(int64_t Index) { return (Index >= 1 && Index <= INT32_MAX) ? static_cast<int>(Index) : 0; }

// The 0-based rank of the percentile prob (in percent, limited to 0..100, NaN as 0)
// among n >= 1 values: round(n * prob / 100), halves to even, at most n - 1.
int PercentileRank(int n, double prob);

// Comb sort of the positions Lo..Hi by Key (a function of the position), calling
// Exchange(i, j) for every exchange: gap = Hi - Lo, per pass gap = trunc(gap / 1.3) (at
// least 1), until a pass with gap 1 made no exchange. Key must follow the exchanges.
template <class FKey, class FExchange>
void CombSortPositions(int Lo, int Hi, bool Ascending, FKey&& Key, FExchange&& Exchange) {
  int Gap = Hi - Lo;
  if (Gap <= 0) return;
  bool Exchanged;
  do {
    Gap = static_cast<int>(std::trunc(Gap / 1.3));
    if (Gap < 1) Gap = 1;
    Exchanged = false;
    for (int i = Lo; i + Gap <= Hi; ++i) {
      const double a = Key(i), b = Key(i + Gap);
      if (Ascending ? (a > b) : (a < b)) {
        Exchange(i, i + Gap);
        Exchanged = true;
      }
    }
  } while (Gap > 1 || Exchanged);
}

// The same sort on a copy of the keys (Keys[k] belongs to position Lo + k), returning
// the final arrangement: Perm[i - Lo] is the original position now at position i. No
// handler can watch the exchanges then, so the lines themselves move once at the end.
std::vector<int> CombSortPermutation(int Lo, int Hi, bool Ascending, const std::vector<double>& Keys);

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
