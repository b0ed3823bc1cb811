// Pseudo-inverse, the public decomposition with sorted singular values, the solution
// of a system from a decomposition, and the module's least-squares solver; all on the
// library's one Golub-Reinsch decomposition (nuv/matrix/svd.h).
#include "nuv/math2/svdsolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <span>
#include <vector>

#include "nuv/math2/LeastSquares.h"
#include "nuv/matrix/svd.h"

namespace nuv {

namespace {

// x = V t, and optionally the standard errors, from t and the kept singular values
// (a dropped one is 0 in Kept). V is N x N column-major: V(i, j) at j * N + i.
void BackSubstitute(int M, int N, const double* U, const double* V, const std::vector<double>& Kept,
                    const double* b, double* x, double* StdErr) {
  // The coefficients are found in two passes: first t_j = (column j of U · b) / Kept[j], with U
  // read column by column at offset j * M, then x = V t. For example, Kept = {2, 0} and U column 0
  // · b = 4 give t = {2, 0}, so x is twice column 0 of V.
  const size_t n = static_cast<size_t>(N);
  const size_t m = static_cast<size_t>(M);
  std::vector<double> t(n, 0.0);
  for (size_t j = 0; j < n; ++j) {
    // A dropped value leaves t[j] at 0, so its column of V adds nothing to x and there is no
    // division by zero.
    if (Kept[j] == 0.0) continue;
    const double* Uj = U + j * m;
    double s = 0.0;
    for (size_t i = 0; i < m; ++i) s += Uj[i] * b[i];
    t[j] = s / Kept[j];
  }
  for (size_t i = 0; i < n; ++i) {
    double s = 0.0;
    for (size_t j = 0; j < n; ++j) s += V[j * n + i] * t[j];
    x[i] = s;
  }
  // For unit observation variance, the variance of x_i is the sum over the kept j of V(i, j)^2 /
  // w_j^2; dropped values are skipped in the same way as above.
  if (StdErr != nullptr) {
    for (size_t i = 0; i < n; ++i) {
      double s = 0.0;
      for (size_t j = 0; j < n; ++j)
        if (Kept[j] != 0.0) s += V[j * n + i] * V[j * n + i] / (Kept[j] * Kept[j]);
      StdErr[i] = std::sqrt(s);
    }
  }
}

// The maximum starts at 0, so an empty vector, or one with no positive entry, gives 0, and any
// threshold derived from it is then 0.
double MaxOf(const std::vector<double>& W) {
  double Max = 0.0;
  for (double w : W)
    if (w > Max) Max = w;
  return Max;
}

// BackSubstitute into VecX (resized to N, then OnChange) and, when VecStdErr is not
// null, the standard errors into it likewise.
void SolveInto(int M, int N, const double* U, const double* V, const std::vector<double>& Kept, const double* b,
               TVector* VecX, TVector* VecStdErr) {
  // Both results are finished before VecX or VecStdErr is resized or written, so U, V and b are
  // only read while they are still intact.
  std::vector<double> x(static_cast<size_t>(N)), e(static_cast<size_t>(N));
  BackSubstitute(M, N, U, V, Kept, b, x.data(), VecStdErr != nullptr ? e.data() : nullptr);
  VecX->Resize(N);
  std::copy(x.begin(), x.end(), VecX->Data());
  VecX->Changed();
  if (VecStdErr != nullptr) {
    VecStdErr->Resize(N);
    std::copy(e.begin(), e.end(), VecStdErr->Data());
    VecStdErr->Changed();
  }
}

}  // namespace

bool PseudoInverse(const TMatrix* MatA, TMatrix* MatPInv, double Threshold) {
  if (MatA == nullptr || MatPInv == nullptr) return false;
  const int M = MatA->NrOfRows();
  const int N = MatA->NrOfColumns();
  // The work copy first: the result may be MatA itself.
  TMatrix Work;
  // Resize takes columns first, so the work copy has MatA's M rows x N columns, and the memcpy
  // copies all M * N values into it.
  Work.Resize(N, M);
  std::memcpy(Work.Data(), MatA->Data(), static_cast<size_t>(M) * static_cast<size_t>(N) * sizeof(double));
  // The result is resized before the empty check, so an empty MatA still gives an N x M result.
  MatPInv->Resize(M, N);  // M columns, N rows
  if (M == 0 || N == 0) return true;
  TMatrix V;
  TVector W;
  if (!GolubReinschSVD(&Work, &V, &W)) {
    MatPInv->Fill(0.0);
    return false;
  }
  const std::vector<double> w(W.Data(), W.Data() + N);
  // Example: M = 3, N = 2 and max(w) = 5 give 3 * 5 * 1.2e-16 = 1.8e-15.
  if (Threshold == 0.0) Threshold = static_cast<double>(std::max(M, N)) * MaxOf(w) * 1.2e-16;
  double* Vd = V.Data();
  for (int j = 0; j < N; ++j) {
    double* Col = Vd + static_cast<size_t>(j) * static_cast<size_t>(N);
    // The explicit test for 0 also drops an exact zero when the caller passes a negative
    // threshold.
    if (std::fabs(w[static_cast<size_t>(j)]) > Threshold && w[static_cast<size_t>(j)] != 0.0) {
      for (int k = 0; k < N; ++k) Col[k] = Col[k] / w[static_cast<size_t>(j)];
    } else {
      std::fill(Col, Col + N, 0.0);
    }
  }
  // The columns of V now hold V_j / w_j, so V times U^T is V diag(1/w) U^T.
  Work.Transpose();
  V.Multiply(&Work, MatPInv);
  return true;
}

bool SingValDecomp(TMatrix* MatA, TMatrix* MatV, TVector* VecW) {
  // The same object cannot serve as both MatA and MatV, because U is left in MatA while V goes to
  // MatV.
  if (MatA == nullptr || MatV == nullptr || VecW == nullptr || MatA == MatV) return false;
  const int M = MatA->NrOfRows();
  const int N = MatA->NrOfColumns();
  const size_t m = static_cast<size_t>(M);
  const size_t n = static_cast<size_t>(N);
  std::vector<double> W(n), V(n * n);
  double* A = MatA->Data();
  // This call overwrites A with U in place and fills the local W and V.
  const bool Ok = GolubReinschSVD(M, N, std::span<double>(A, m * n), W, V);
  if (Ok) {
    // Descending singular values; equal ones keep their order.
    std::vector<size_t> Order(n);
    std::iota(Order.begin(), Order.end(), size_t{0});
    // Example: W = {1, 3, 3} gives Order = {1, 2, 0}; the stable sort keeps the two 3s in their
    // first order.
    std::stable_sort(Order.begin(), Order.end(), [&](size_t a, size_t b) { return W[a] > W[b]; });
    // Snapshots are taken first because the columns are permuted back into the same storage they
    // are read from.
    const std::vector<double> U0(A, A + m * n), V0(V), W0(W);
    for (size_t k = 0; k < n; ++k) {
      const size_t j = Order[k];
      W[k] = W0[j];
      std::copy(U0.begin() + static_cast<std::ptrdiff_t>(j * m), U0.begin() + static_cast<std::ptrdiff_t>((j + 1) * m),
                A + k * m);
      std::copy(V0.begin() + static_cast<std::ptrdiff_t>(j * n), V0.begin() + static_cast<std::ptrdiff_t>((j + 1) * n),
                V.begin() + static_cast<std::ptrdiff_t>(k * n));
    }
  }
  MatV->Resize(N, N);
  if (n > 0) std::copy(V.begin(), V.end(), MatV->Data());
  MatV->Changed();
  // With N = 0, VecW keeps its size and contents and raises no event.
  if (n > 0) {
    VecW->Resize(N);
    std::copy(W.begin(), W.end(), VecW->Data());
    VecW->Changed();
  }
  MatA->Changed();
  return Ok;
}

bool SingValEquSolve(const TMatrix* MatU, const TMatrix* MatV, const TVector* VecW, const TVector* VecB, TVector* VecX,
                     TVector* VecStdErr, double Threshold) {
  if (MatU == nullptr || MatV == nullptr || VecW == nullptr || VecB == nullptr || VecX == nullptr) return false;
  const int N = VecW->NrOfElem();
  const int M = MatU->NrOfRows();
  if (MatU->NrOfColumns() != N || MatV->NrOfColumns() != N || MatV->NrOfRows() != N || VecB->NrOfElem() != M)
    return false;
  std::vector<double> Kept(VecW->Data(), VecW->Data() + N);
  const double WMax = MaxOf(Kept);
  for (double& w : Kept) {
    // The relative test uses >= and the explicit one uses >; a value of 0 that is kept here is
    // still skipped during back substitution.
    const bool Keep = Threshold == 0.0 ? w >= 1e-14 * WMax : w > Threshold;
    if (!Keep) w = 0.0;
  }
  SolveInto(M, N, MatU->Data(), MatV->Data(), Kept, VecB->Data(), VecX, VecStdErr);
  return true;
}

bool LeastSquaresSolve(TMatrix* DesignMat, const TVector* VecB, TVector* VecX, TVector* VecStdErr, bool& Singular) {
  Singular = false;
  if (DesignMat == nullptr || VecB == nullptr || VecX == nullptr) return false;
  const int M = DesignMat->NrOfRows();
  const int N = DesignMat->NrOfColumns();
  if (N == 0 || VecB->NrOfElem() != M) return false;
  TMatrix V;
  TVector W;
  if (!GolubReinschSVD(DesignMat, &V, &W)) return false;
  std::vector<double> w(W.Data(), W.Data() + N);
  // Example: max(w) = 2 gives Limit = 2e-14, so w_j = 1e-15 is zeroed and Singular becomes true.
  const double Limit = 1e-14 * MaxOf(w);
  for (double& wj : w) {
    if (wj < Limit) wj = 0.0;
    if (wj == 0.0) Singular = true;
  }
  // DesignMat's data is passed as U, because the decomposition above has left U in it.
  SolveInto(M, N, DesignMat->Data(), V.Data(), w, VecB->Data(), VecX, VecStdErr);
  return true;
}

}  // namespace nuv
