// File: nuv/matrix/svd.h
// Singular value decomposition A = U * diag(W) * V^T by the Golub-Reinsch method
// (Householder bidiagonalisation, accumulation of both transformations, implicitly
// shifted QR sweeps), on column-major arrays or on TMatrix / TVector objects.
#pragma once

#include <span>

#include "nuv/platform/export.h"

namespace nuv {

class TMatrix;
class TVector;

// Most QR sweeps spent on one singular value before the decomposition reports failure.
inline constexpr int SVDMaxSweeps = 30;

// Golub-Reinsch SVD of the M x N matrix A (M rows, N columns), stored column-major:
// element (row i, column j), both 0-based, at A[j * M + i].
//
// Outputs:
//   A  is overwritten by U (M x N, orthonormal columns when M >= N);
//   W  (N values) receives the singular values, all >= 0, in the order the iteration
//      leaves them (not sorted);
//   V  (N * N values, column-major) receives the right singular vectors as columns,
//      so that A(input) = U * diag(W) * V^T.
// V may be an empty span: then only the singular values are computed; U and V are not
// accumulated (the arithmetic that yields W is the same) and A holds intermediate
// values afterwards.
//
// Arithmetic: doubles throughout; a value x is negligible when |x| + anorm == anorm,
// anorm being the largest |w_i| + |e_i| of the bidiagonal form (diagonal w,
// superdiagonal e); hypotenuses are sqrt(a*a + b*b) without rescaling. A singular
// value that converges negative is negated together with its column of V.
//
// A matrix wider than tall (M < N) is decomposed as if padded with N - M zero rows:
// W then holds at least N - M zeros, U receives the first M rows of the padded left
// factor (so A(input) = U * diag(W) * V^T still holds) and nothing outside the M x N
// array is read or written. M = 0 or N = 0 is accepted (N = 0: nothing to do).
//
// Progress: each outer step of the four phases (bidiagonalisation per column, right
// accumulation, left accumulation, diagonalisation per singular value) adds 1 to
// ProcStat and calls MathFeedBackProc; when AbortMathProc is then true the function
// returns false at once (AbortMathProc is not cleared). The two accumulation phases
// count their steps also when V is empty.
//
// Returns true on success; false after an abort, or when some singular value was not
// converged as its 30th sweep began (that sweep and the remaining values are still
// computed, so the outputs are complete but not trustworthy; NaN input ends this
// way). Spans shorter than M * N, N or N * N (non-empty V), or a negative M or N,
// raise ENUVMatrixError "GolubReinschSVD: array sizes do not match".
NUV_API bool GolubReinschSVD(int M, int N, std::span<double> A, std::span<double> W, std::span<double> V);

// The same on library objects: MatA (m x n, elements (column, row)) is overwritten by
// U and keeps its size; MatV is resized to n x n and receives V; VecW is resized to n
// elements and receives the singular values. Each of the three raises OnChange once
// at the end (besides the events of the resizes). With n = 0, MatV becomes 0 x 0 and
// VecW is left as it is. A null argument returns false and changes nothing.
NUV_API bool GolubReinschSVD(TMatrix* MatA, TMatrix* MatV, TVector* VecW);

}  // namespace nuv
