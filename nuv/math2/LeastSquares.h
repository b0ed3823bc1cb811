// File: nuv/math2/LeastSquares.h
// The module's internal linear least-squares solver on the singular value
// decomposition, shared by the nearest-neighbour estimator and the polynomial fits.
// Not part of the module header nuv/Nuv_math2.h; applications use SingValDecomp and
// SingValEquSolve (nuv/math2/svdsolve.h).
#pragma once

#include "nuv/matrix/TMatrix.h"
#include "nuv/vector/TVector.h"

namespace nuv {

// Minimises |A x - b| for the design matrix DesignMat (M rows x N columns, destroyed:
// it holds U afterwards) and the right-hand side VecB (M elements):
//   1. A = U * diag(W) * V^T by GolubReinschSVD (a wider-than-tall A counts as padded
//      with zero rows, giving the minimum-norm solution); its failure returns false.
//   2. w_max = the largest w_j (from 0); every w_j < 1e-14 * w_max is set to 0 and
//      sets Singular, and so does a w_j that is 0 already.
//   3. t_j = (sum_i U(i, j) * b_i) / w_j for w_j != 0, else 0; x_i = sum_j V(i, j) * t_j.
//   4. When VecStdErr is not null: e_i = sqrt(sum_j V(i, j)^2 / w_j^2) over w_j != 0.
// Sums run in ascending index in double. VecX (and VecStdErr) are resized to N.
// Singular is set to false first. Returns false when DesignMat, VecB or VecX is null,
// when VecB does not have M elements, when N is 0, or when the decomposition failed
// (no convergence, or an abort through AbortMathProc); true otherwise.
NUV_API bool LeastSquaresSolve(TMatrix* DesignMat, const TVector* VecB, TVector* VecX, TVector* VecStdErr,
                               bool& Singular);

}  // namespace nuv
