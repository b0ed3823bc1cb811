// File: nuv/math2/knn.h
// Nearest-neighbour questions about the objects (rows) of a data matrix: the k nearest
// neighbours of a query, kNN estimation with five weighting schemes, mean kNN
// distances, and Gaussian kernels of two vectors or of a vector and a matrix row.
#pragma once

#include <cstdint>
#include <functional>

#include "nuv/math2/Math2Error.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/vector/TVector.h"

namespace nuv {

// Weighting schemes of EstimateByKNN.
enum class TKnnWMode : uint8_t { kwmGauss, kwmAverage, kwmMedian, kwmLinear, kwmBiQuad };

// The distance of object (row) ObjIx to the query, in place of the Euclidean distance.
using TCalcDistFunc = std::function<double(int ObjIx)>;

// Largest number of neighbours FindNearestNeighbors reports.
inline constexpr int MaxKnnNeighbors = 100;

// ---- FindNearestNeighbors ----
// The k nearest objects of rows FirstRow..LastRow of DataMat (through
// MakeValidRowRange: (0, 0) = all rows) to a query. k is capped at 100 and at
// DataMat's number of rows. The distance of row r is DistFunc(r) when DistFunc is
// given, else the Euclidean distance between row r and Query over Query's length
// (squares summed in ascending column order, columns beyond DataMat's read as 0).
// Two lists of 101 entries (distance from uc_MaxReal, object index from 0) keep the
// smallest distances in ascending order through SortIntoArray / InsertIntoArray
// (duplicates allowed: of equal distances the later row stands first).
// Result row i (i = 1..k) receives the index of the i-th nearest object (column 1,
// as a double) and its distance (column 2), through SetElem; Result is not resized
// (2 columns x k rows expected; what lies outside is dropped). When the range holds
// fewer than k objects the remaining rows get index 0 and distance uc_MaxReal.
// Nothing is done when DataMat or Result is null, k < 1, the row range is empty, or
// neither Query nor DistFunc is given.
NUV_API void FindNearestNeighbors(int k, const TMatrix* DataMat, int FirstRow, int LastRow, const TVector* Query,
                                  TMatrix* Result, const TCalcDistFunc& DistFunc = nullptr);

// ---- EstimateByKNN ----
// Estimates the target value at Query from its k nearest rows of DataMat (all rows,
// Euclidean, FindNearestNeighbors). k < 1 counts as 1; k is capped at the number of
// rows and at 100. MeanDist receives r, the mean of the k distances (summed in order,
// divided by k); for the weights r = 0 counts as 0.001. With t(i) = TargetValues
// element (the neighbour's row), d_i its distance and p = Param:
//   kwmGauss:   w_i = exp(-(p d_i / r)^2), estimate = sum w_i t(i) / sum w_i (0 when
//               every weight underflows to 0);
//   kwmAverage: sum t(i) / k;
//   kwmMedian:  the median of the k targets (TVector::Quartiles);
//   kwmLinear:  w_i = 1 - d_i / (r p), only w_i > 0 count, sum w_i t(i) / sum w_i, or
//               0 when no weight is positive;
//   kwmBiQuad:  a local quadratic regression: with q = data columns each neighbour
//               gives a design row of 1 + 2q + q(q - 1) / 2 terms 1, x_1..x_q,
//               x_1^2..x_q^2, x_i x_j (i < j, in the order (1,2), (1,3), ...,
//               (q-1,q)) with right-hand side t(i), solved by the SVD least-squares
//               solver; the estimate is the fitted polynomial at the query (terms in
//               the same order, query elements beyond its length read 0), or 0 when
//               the solver fails or the design would have more than
//               MaxKnnBiQuadTerms terms.
// Any other mode value gives 0. A null DataMat, TargetValues or Query, or a matrix
// without rows, gives Estimate = MeanDist = 0.
NUV_API void EstimateByKNN(const TMatrix* DataMat, const TVector* TargetValues, int k, TKnnWMode Mode, double Param,
                           const TVector* Query, double& Estimate, double& MeanDist);

// Largest number of terms (1 + 2q + q(q - 1) / 2, that is q <= 43 variables) of the
// local quadratic regression of EstimateByKNN.
inline constexpr int MaxKnnBiQuadTerms = 1000;

// ---- MeanDistanceKNN ----
// For every object o of rows FirstRow..LastRow: the mean Euclidean distance (over all
// columns) to its k nearest objects of the same rows, o itself included (distance 0).
// FirstRow <= 0 and LastRow <= 0 become 1, both are capped at the number of rows and
// exchanged when reversed. k <= 0 becomes 1, k > 50 becomes 50, and k is capped at the
// number of objects in the range. The distances of o are kept in a sorted list of 51
// entries (SortIntoArray, from uc_MaxReal); element o of MeanDists (through SetElem,
// not resized) becomes the mean of the k smallest. Nothing for a null argument or a
// matrix without rows.
NUV_API void MeanDistanceKNN(const TMatrix* DataMat, int k, int FirstRow, int LastRow, TVector* MeanDists);

// ---- Gaussian kernels ----
// exp(-min(sum_i (a_i - b_i)^2 / Width^2, 20)) over b's elements (a's beyond its
// length read 0): 1 for identical vectors, never below exp(-20). A term whose
// difference is 0 adds 0 (also for Width 0, where any other difference gives
// exp(-20)). A null vector gives 0.
NUV_API double CalcGaussKernel(const TVector* a, const TVector* b, double Width);
// exp(-min(sum_c (a_c - Mat(c, Row))^2 / Width^2, 20)) over Mat's columns, with the
// rules of CalcGaussKernel (a row outside Mat reads 0). A null argument gives 0.
NUV_API double CalcGaussKernelMat(const TVector* a, const TMatrix* Mat, int Row, double Width);

}  // namespace nuv
