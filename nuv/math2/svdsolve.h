// File: nuv/math2/svdsolve.h
// Uses of the singular value decomposition A = U * diag(W) * V^T (Golub-Reinsch,
// nuv/matrix/svd.h): the Moore-Penrose pseudo-inverse, and a public decomposition
// with singular values in descending order plus the solution of A x = b from it.
//
// Matrices are TMatrix objects addressed (column, row); an M x N matrix has M rows
// (NrOfRows) and N columns (NrOfColumns). A matrix wider than tall (M < N) is
// decomposed as if padded with N - M zero rows: nothing outside it is read, at least
// N - M singular values are 0, and A = U * diag(W) * V^T still holds with U of M rows.
// Progress and abort follow the decomposition's protocol (nuv/base/Hooks.h:
// ProcStat += 1 and feedback per outer step of each phase; AbortMathProc gives false
// and is not cleared).
#pragma once

#include "nuv/matrix/TMatrix.h"
#include "nuv/vector/TVector.h"

namespace nuv {

// ---- PseudoInverse ----
// Moore-Penrose pseudo-inverse of MatA (M x N) into MatPInv, which is resized to
// N rows x M columns. MatA is not changed. From the decomposition of a copy of MatA:
// a threshold of exactly 0 selects max(M, N) * max(W) * 1.2e-16; every column j of V
// whose |w_j| exceeds the threshold is divided by w_j, every other column is set to 0
// (so is the column of a w_j of exactly 0, also under a negative threshold); then
// MatPInv = V * U^T (TMatrix::Multiply, with its events). An empty MatA gives an
// empty result. Returns the success of the decomposition; on failure MatPInv is the
// zero N x M matrix. A null argument returns false and changes nothing.
NUV_API bool PseudoInverse(const TMatrix* MatA, TMatrix* MatPInv, double Threshold);

// ---- SingValDecomp ----
// Singular value decomposition of MatA (M x N): MatA is overwritten by U (it keeps
// its M x N size), MatV is resized to N x N and receives V (the right singular
// vectors as columns), VecW is resized to N elements and receives the singular
// values w_1 >= w_2 >= ... >= w_N >= 0, the columns of U and V in the same order, so
// that A = U * diag(W) * V^T. The columns of U belonging to non-zero singular values
// are orthonormal; V is orthogonal. Each of the three objects raises OnChange once
// (besides the events of resizing). N = 0: MatV becomes 0 x 0, VecW is unchanged.
// Returns false when an argument is null (nothing changed), when the iteration did
// not converge (the outputs are then complete but untrustworthy and unsorted) or
// when AbortMathProc stopped it; true otherwise.
NUV_API bool SingValDecomp(TMatrix* MatA, TMatrix* MatV, TVector* VecW);

// ---- SingValEquSolve ----
// Least-squares solution x of A x = b from a decomposition A = U * diag(W) * V^T as
// SingValDecomp delivers it (U: M x N, V: N x N, W: N elements, b: M elements):
//   t_j = (sum_i U(i, j) * b_i) / w_j for the kept w_j, else 0;  x_i = sum_j V(i, j) * t_j
// (sums in ascending index, double). Kept are the w_j > Threshold that are not 0;
// Threshold = 0 selects the relative threshold w_j >= 1e-14 * max(W) (and not 0).
// Dropping the small singular values gives the minimum-norm least-squares solution
// of the truncated system. VecX is resized to N. When VecStdErr is not null it is
// resized to N and receives the standard errors of the coefficients for unit
// observation variance, e_i = sqrt(sum_j V(i, j)^2 / w_j^2) over the kept w_j.
// U, V, W and b are not changed. Returns false, changing nothing, when a required
// argument is null or the sizes do not fit (U not N columns, V not N x N, b not the
// rows of U); true otherwise.
NUV_API bool SingValEquSolve(const TMatrix* MatU, const TMatrix* MatV, const TVector* VecW, const TVector* VecB,
                             TVector* VecX, TVector* VecStdErr, double Threshold = 0.0);

}  // namespace nuv
