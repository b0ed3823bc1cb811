// File: nuv/matrix/MatCommon.h
// Module-internal helpers shared by the sources of the matrix classes: index ranges,
// checked store sizes and allocation, target indices of block copies, the percentile
// rank and the progress counter of the block statistics. Not exported.
#pragma once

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
