#include "nuv/matrix/MatCommon.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace nuv {

void MakeValidIndexRange(int Extent, int& Low, int& High) {
  if (Extent <= 0) {
    Low = 1;
    High = 0;
    return;
  }
  if (Low == 0 && High == 0) {
    Low = 1;
    High = Extent;
    return;
  }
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
  if (!(prob >= 0.0)) prob = 0.0;
  if (prob > 100.0) prob = 100.0;
  const int k = static_cast<int>(std::nearbyint(static_cast<double>(n) * prob / 100.0));
  return std::min(k, n - 1);
}

std::vector<int> CombSortPermutation(int Lo, int Hi, bool Ascending, const std::vector<double>& Keys) {
  struct Item {
    double Key;
    int Pos;
  };
  std::vector<Item> Items(Keys.size());
  for (size_t k = 0; k < Keys.size(); ++k) Items[k] = {Keys[k], Lo + static_cast<int>(k)};
  Item* It = Items.data();
  CombSortPositionsByKey(
      Lo, Hi, Ascending, [It, Lo](int i) { return It[i - Lo].Key; },
      [It, Lo](int i, int j) {
        std::swap(It[i - Lo], It[j - Lo]);
        return true;
      });
  std::vector<int> Perm(Items.size());
  for (size_t k = 0; k < Items.size(); ++k) Perm[k] = Items[k].Pos;
  return Perm;
}

}  // namespace nuv
