/*
 * Implements the out-of-line helpers of the matrix classes: the range rule for index pairs, the
 * overflow-checked cell count of a store, the out-of-memory error, the percentile rank and the
 * comb sort that returns a permutation.
 */
#include "nuv/matrix/MatCommon.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "nuv/math1/CombSortKernel.h"

namespace nuv {

void MakeValidIndexRange(int Extent, int& Low, int& High) {
  if (Extent <= 0) {
    Low = 1;
    High = 0;
    return;
  }
  // The (0, 0) case must be checked before clamping, or it would turn into (1, 1).
  if (Low == 0 && High == 0) {
    Low = 1;
    High = Extent;
    return;
  }
  // With extent 10, (-3, 15) becomes (1, 10). (12, 4) first becomes (10, 4) and is then exchanged
  // to (4, 10).
  if (Low <= 0) Low = 1;
  if (Low > Extent) Low = Extent;
  if (High <= 0) High = 1;
  if (High > Extent) High = Extent;
  if (High < Low) std::swap(Low, High);
}

bool StoreCellCount(std::initializer_list<int> Extents, int Floor, size_t ElemSize, size_t& Count) {
  // The largest element count whose bytes a pointer difference can span.
  const size_t Limit = static_cast<size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / ElemSize;
  size_t N = 1;
  for (const int E : Extents) {
    const size_t e = static_cast<size_t>(std::max(E, Floor));
    // N * e <= Limit is checked by division before multiplying, so the product never wraps; e == 0
    // skips the division.
    if (e != 0 && N > Limit / e) return false;
    N *= e;
  }
  Count = N;
  return true;
}

void ThrowOutOfMemory(const TComponent* Sender) {
  throw ENUVMatrixError(ComponentMessage(Sender, "not enough memory on heap"));
}

int PercentileRank(int n, double prob) {
  // The negated test catches NaN as well as negative values.
  if (!(prob >= 0.0)) prob = 0.0;
  if (prob > 100.0) prob = 100.0;
  // In the default rounding mode, halves go to even: n = 5 and prob = 50 give 2.5, which becomes
  // 2. With prob = 100 the result 5 is cut to 4.
  const int k = static_cast<int>(std::nearbyint(static_cast<double>(n) * prob / 100.0));
  return std::min(k, n - 1);
}

std::vector<int> CombSortPermutation(int Lo, int Hi, bool Ascending, const std::vector<double>& Keys) {
  std::vector<double> Sorted(Keys);
  std::vector<uint64_t> Pos(Keys.size());
  // Positions start at Lo, so the sort moves original indices, not offsets.
  for (size_t k = 0; k < Pos.size(); ++k) Pos[k] = static_cast<uint64_t>(Lo) + k;
  combsort::CombSortKeys(Sorted.data(), Pos.data(), Sorted.size(), static_cast<size_t>(std::max(Hi - Lo, 0)), Ascending,
                         [] {});
  return std::vector<int>(Pos.begin(), Pos.end());
}

}  // namespace nuv
