// File: nuv/math2/multivariate.h
// Covariance and correlation matrices of a data matrix (CalcCovar), eigenvalues and
// eigenvectors of a symmetric matrix by cyclic Jacobi rotations (CalcEigVec) kept in
// the calling thread's eigen state, principal components (CalcPrincComp) and the
// Mahalanobis distance.
//
// Data matrices hold one variable per column and one observation per row; TMatrix
// elements are addressed (column, row), 1-based. "Row r, column c" of a square matrix
// below is the element Elem(c, r).
//
// Eigen state (one per thread: threads decompose side by side, and each reads back its
// own results; a new thread starts with none): N eigenvalues and N eigenvectors of the
// thread's last CalcEigVec, read with GetEigenResult and GetEigenSize, released with
// RemoveEigenMatrix (and when the thread ends). Flat layout: eigenvalue i (1-based)
// at position i - 1 of the value array; component k of eigenvector i at position
// (k - 1) * N + (i - 1) of the N * N vector array, so that each eigenvector is a
// column of a row-major N x N matrix. Every CalcEigVec replaces both arrays (their
// sizes follow the new N); nothing leaks however often it is called.
//
// Progress and abort (nuv/base/Hooks.h): CalcCovar and CalcEigVec clear
// AbortMathProc when they start, add to ProcStat and call MathFeedBackProc as stated
// below, and stop with a false result once AbortMathProc is set.
#pragma once

#include "nuv/math2/Math2Error.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/vector/TVector.h"

namespace nuv {

// Largest matrix that CalcEigVec accepts (columns).
inline constexpr int MaxEigenSize = 10000;

// ---- CalcCovar ----
// An n x n matrix over the variables of columns LoCol..HiCol (n = HiCol - LoCol + 1)
// and the observations of rows LoRow..HiRow of DataMat: (0, 0) selects every column
// (row); any other pair is clamped into the matrix and put in order. With m
// observations and d = m - 1, element (i, j) is a sum over the observations in row
// order, accumulated in double, divided by d:
//   Mode 0: sum x_i * x_j                                 (raw cross products)
//   Mode 1: sum (x_i - mean_i) * (x_j - mean_j)           (covariance)
//   Mode 2: sum (x_i - mean_i) * (x_j - mean_j) / f, f = sqrt(var_i * var_j), f = 1e-38
//           when it is exactly 0; the diagonal is exactly 1.0  (Pearson correlation)
//   Mode 3: the mode-2 value squared, diagonal included   (squared correlation)
//   Mode 4: sum (x_i - x_j)^2                             (mean squared difference)
//   any other mode: 0.
// mean_j = s / m and var_j = (q - s * s / m) / d come from one pass over the rows
// accumulating s = sum x and q = sum x^2 (modes 1 and above; ProcStat += 1 per row).
// A column whose values in the row range are all identical has its mean exactly that
// value and its variance exactly 0, so its covariances and (modes 2 and 3) off-diagonal
// correlations are exactly 0. The pairs run i = 1..n, j = 1..i; after each pair the
// value is stored at (j, i) and (i, j) of CovarMat, ProcStat grows by m and
// MathFeedBackProc is called; AbortMathProc is tested before each pair.
// CovarMat must already have at least n columns and n rows (it is not resized); only
// its top-left n x n block is written (raw storage, then one OnChange). It may be
// DataMat itself (the data is then copied first). With a single observation d is 0
// and the values are the IEEE quotients (infinities or NaN).
// Returns false, writing nothing, when either matrix is null or CovarMat is too small;
// false with a partial result when aborted; true otherwise.
NUV_API bool CalcCovar(const TMatrix* DataMat, TMatrix* CovarMat, int LoCol, int HiCol, int LoRow, int HiRow,
                       int Mode);

// ---- CalcEigVec ----
// Eigenvalues and eigenvectors of the symmetric N x N matrix Mat (N = NrOfColumns) by
// cyclic Jacobi rotations, into the eigen state. Only the diagonal and the strict
// upper triangle (row < column, the elements Elem(c, r) with c > r) are read; the
// upper triangle is overwritten with what the iteration leaves there (zeros after
// success); the diagonal and the lower triangle stay. Elements beyond the matrix's
// rows read as 0 (and are not written). One OnChange at the end.
// Each pass: ProcStat += 1 and feedback; sm = sum of |a_pq| over the upper triangle;
// sm = 0 ends with success; otherwise one sweep over the pairs p < q (ProcStat += 1
// and feedback per pair, AbortMathProc tested before each) with the threshold
// 0.2 * sm / N^2 in passes 1 to 3 and 0 later, and from pass 5 on an element that is
// negligible against both diagonal elements (|d| + 200 |a_pq| = |d| in 80-bit
// extended arithmetic) set to 0 without a rotation. At most 100 passes: success
// needs an exactly zero upper triangle after at most 98 sweeps. Eigenvalues are not
// sorted; eigenvectors have unit length and are not re-signed.
// Returns false, with the state untouched, for a null matrix or N > MaxEigenSize;
// false, with the state holding the unfinished iteration, when the iteration did not
// converge or was aborted; true otherwise. Failure to allocate the working storage
// raises ENUVMath2Error "CalcEigVec: not enough memory" (the state is then empty).
NUV_API bool CalcEigVec(TMatrix* Mat);

// Component 0: the eigenvalue number EigNum; component k in 1..N: the k-th component
// of eigenvector EigNum. 0 when the state is empty, EigNum is outside 1..N or
// Component outside 0..N.
NUV_API double GetEigenResult(int EigNum, int Component);
// N of the last CalcEigVec that was not refused (0 before the first; RemoveEigenMatrix
// leaves it).
NUV_API int GetEigenSize();
// Frees both arrays of the eigen state; GetEigenResult then returns 0.
NUV_API void RemoveEigenMatrix();

// ---- CalcPrincComp ----
// Principal component analysis of DataMat: a covariance matrix of
// (HiCol - LoCol + 1)^2 elements is filled by CalcCovar (DataMat, it, LoCol, HiCol,
// LoRow, HiRow, CovarMode) and decomposed by CalcEigVec. The column range is taken as
// given to size that matrix, so it must be explicit: with both column bounds 0 the
// matrix is 1 x 1 while CalcCovar widens the range to every column, and the call
// fails unless DataMat has one column. A range wider than DataMat gives zero rows and
// columns (and zero eigenvalues) for the columns outside it. Then, when Normalise is
// true and s = sum |lambda_i| is not 0, every eigenvalue becomes lambda_i / s. Last a
// selection sort into descending order: for i = 1..N the first lambda_j (j >= i)
// strictly greater than a running maximum that starts at 0 is exchanged with lambda_i,
// its eigenvector with eigenvector i; a non-positive eigenvalue is never moved
// forward. Results are read with GetEigenResult and GetEigenSize.
// Returns false when DataMat is null, when the range asks for more than MaxEigenSize
// columns (nothing is allocated or computed then) or when CalcCovar or CalcEigVec
// failed (an abort through AbortMathProc included); true otherwise.
NUV_API bool CalcPrincComp(const TMatrix* DataMat, int LoCol, int HiCol, int LoRow, int HiRow, int CovarMode,
                           bool Normalise);
// The same with Normalise = true.
NUV_API bool CalcPrincComp(const TMatrix* DataMat, int LoCol, int HiCol, int LoRow, int HiRow, int CovarMode);

// ---- MahalanobisDistance ----
// sqrt((x - y)' S (x - y)) with S = InvCovar (S(row i, column j) = InvCovar->Elem(j, i)):
// D^2 = sum_i (x_i - y_i) * sum_j S(i, j) * (x_j - y_j), both sums in index order in
// double. Raises ENUVVectorError, checked in this order:
//   "MahalanobisDistance: dimensions of vectors do not match" (also for a null vector);
//   "MahalanobisDistance: inverse covariance matrix is not quadratric" (also for a null
//   matrix);
//   "MahalanobisDistance: dimension of vectors and inverse covariance matrix do not match";
//   "MahalanobisDistance: the inverse covariance matrix must be symmetric and positive
//   definite" when D^2 < 0.
NUV_API double MahalanobisDistance(const TVector* x, const TVector* y, const TMatrix* InvCovar);

}  // namespace nuv
