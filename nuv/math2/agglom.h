// File: nuv/math2/agglom.h
// The merge sequence of hierarchical agglomerative clustering (library-internal):
// which two nodes merge at each step and at what height, found on a distance array.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "nuv/math2/clustering.h"

namespace nuv {

// The n - 1 merges of agglomerative clustering with the rule Method (Alpha already
// clamped) on the symmetric n x n distance array D (row-major and column-major alike;
// it is overwritten). At every step the active pair f < g of least distance is
// merged, the first pair in row-major order winning ties, slot g keeping the union;
// merges are what that rule gives, bit for bit, however they are found. Dend gets
// 2 ids per step (the ids of f and g; leaves 1..n, the node of step s n + s) and
// MDist the height of each step. BeforeStep(s) runs before step s (1-based) and
// stops the search by returning false; the function then returns false.
bool FindAgglomMerges(TClusterMethod Method, double Alpha, double* D, int n, std::vector<int>& Dend,
                      std::vector<double>& MDist, const std::function<bool(int)>& BeforeStep);

// Single linkage straight from the objects, without a distance array: the n rows of
// the column-major X (NCols columns, column stride Ld) under the Manhattan, Euclidean
// or squared Euclidean distance, each distance as CalcDistMat computes it. No value
// (and no step run) for another mode, n < 3 or a distance (or squared Euclidean
// distance) that FindAgglomMerges would hand to its plain search (not finite, or at
// least uc_MaxReal); else the result of FindAgglomMerges on those distances.
std::optional<bool> SingleLinkOfObjects(const double* X, int n, int NCols, size_t Ld, TDistMode Mode,
                                        std::vector<int>& Dend, std::vector<double>& MDist,
                                        const std::function<bool(int)>& BeforeStep);

}  // namespace nuv
