/*
 * Implements the fitting routines declared in regression.h: the smoothing spline, vertex component
 * analysis, SIMPLS, multiple linear regression and the two ridge regressions. Matrix data is
 * copied out into column-major std::vector stores (column c of an n-row block at offset c * n) and
 * all the arithmetic runs on those copies. Decompositions go through SingValDecomp and
 * LeastSquaresSolve. Results are written back through ToMatrix and ToVector, which resize the
 * target and call Changed. Each routine touches its output objects only after every check and
 * decomposition has passed; the Singular flag is the one output set first.
 */
#include "nuv/math2/regression.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nuv/math1/RandomNumbers.h"
#include "nuv/math2/LeastSquares.h"
#include "nuv/math2/svdsolve.h"

namespace nuv {

namespace {

// Column-major n x m copy of a matrix block (element (c, r) at c * n + r).
std::vector<double> CopyStore(const TMatrix* M) {
  // Copies NrOfColumns * NrOfRows values starting at the first element of Data(), so the copy has
  // the same layout that every index expression below (c * n + r) assumes.
  const double* P = M->Data();
  return std::vector<double>(P, P + static_cast<size_t>(M->NrOfColumns()) * static_cast<size_t>(M->NrOfRows()));
}

void ToVector(TVector* V, const std::vector<double>& Values) {
  V->Resize(static_cast<int>(Values.size()));
  std::copy(Values.begin(), Values.end(), V->Data());
  V->Changed();
}

// Resizes Mat to Cols x Rows and copies the column-major Values into it.
void ToMatrix(TMatrix* Mat, int Cols, int Rows, const std::vector<double>& Values) {
  // Resize takes columns first, then rows, here and in every other Resize call in this file, so a
  // Values store of Cols * Rows elements fills the matrix exactly.
  Mat->Resize(Cols, Rows);
  std::copy(Values.begin(), Values.end(), Mat->Data());
  Mat->Changed();
}

// Means and standard deviations (divisor n - 1, at least 2 values) of the columns of a
// column-major n x m store. A standard deviation of 0 (or a single value) gives 0.
void ColumnMoments(const std::vector<double>& S, size_t n, size_t m, std::vector<double>& Mean,
                   std::vector<double>& Sd) {
  // Two passes: the mean first, then the squared deviations from it, which avoids the cancellation
  // of a sum-of-squares formula; e.g. 1, 2, 3 give Mu = 2, Q = 2, Sd = sqrt(2 / 2) = 1.
  Mean.assign(m, 0.0);
  Sd.assign(m, 0.0);
  for (size_t c = 0; c < m; ++c) {
    const double* Col = S.data() + c * n;
    double Sum = 0;
    for (size_t i = 0; i < n; ++i) Sum += Col[i];
    const double Mu = Sum / static_cast<double>(n);
    double Q = 0;
    for (size_t i = 0; i < n; ++i) Q += (Col[i] - Mu) * (Col[i] - Mu);
    Mean[c] = Mu;
    // Callers replace a zero standard deviation with 1 before dividing by it.
    Sd[c] = n > 1 ? std::sqrt(Q / static_cast<double>(n - 1)) : 0.0;
  }
}

// Right singular vectors of a column-major Rows x Cols store (columns of V, ordered by
// descending singular value), through SingValDecomp.
bool RightSingularVectors(const std::vector<double>& S, int Rows, int Cols, std::vector<double>& V) {
  TMatrix A, MatV;
  TVector W;
  A.Resize(Cols, Rows);
  std::copy(S.begin(), S.end(), A.Data());
  // SingValDecomp works on the local copy A, so the caller's store S is not altered; column k of
  // the result starts at V[k * Cols].
  if (!SingValDecomp(&A, &MatV, &W)) return false;
  V.assign(MatV.Data(), MatV.Data() + static_cast<size_t>(Cols) * static_cast<size_t>(Cols));
  return true;
}

// Ridge (or, with Lambda = 0, plain) least squares of Rhs (n) on the column-major
// n x m store Xs: minimises |Rhs - Xs b|^2 + Lambda |b|^2 through the SVD solver on
// the design stacked with sqrt(Lambda) I.
bool RidgeSolve(const std::vector<double>& Xs, const std::vector<double>& Rhs, size_t n, size_t m, double Lambda,
                std::vector<double>& b, bool& Singular) {
  // With Lambda > 0 the design gains m rows, and row n + c of column c holds sqrt(Lambda); its
  // squared residual is Lambda * b_c^2 (e.g. Lambda = 4 gives (2 b_c)^2 = 4 b_c^2), which adds the
  // ridge penalty to the ordinary sum of squares.
  const size_t Rows = Lambda > 0 ? n + m : n;
  TMatrix Design;
  Design.Resize(static_cast<int>(m), static_cast<int>(Rows));
  double* D = Design.Data();
  for (size_t c = 0; c < m; ++c) {
    // The destination column stride is Rows (n + m when penalised), not n, so each column of Xs
    // lands above its own block of penalty rows.
    std::copy(Xs.begin() + static_cast<std::ptrdiff_t>(c * n), Xs.begin() + static_cast<std::ptrdiff_t>((c + 1) * n),
              D + c * Rows);
    if (Lambda > 0) D[c * Rows + n + c] = std::sqrt(Lambda);
  }
  TVector B, X;
  B.Resize(static_cast<int>(Rows));
  std::copy(Rhs.begin(), Rhs.end(), B.Data());
  if (!LeastSquaresSolve(&Design, &B, &X, nullptr, Singular)) return false;
  b.assign(X.Data(), X.Data() + m);
  return true;
}

}  // namespace

// ---- smoothing spline (Reinsch) ----

bool PenalizedCubicSpline(int First, int Last, double Lambda, std::span<const double> X, std::span<const double> Y,
                          std::span<const double> Sigma, std::span<double> A, std::span<double> B,
                          std::span<double> C, std::span<double> D) {
  // The negated comparison !(Lambda >= 0) also rejects NaN; Last - First >= 2 demands at least
  // three points, so at least one inner knot is unknown.
  if (First < 0 || Last < First || Last - First < 2 || !(Lambda >= 0) || !std::isfinite(Lambda)) return false;
  const size_t Need = static_cast<size_t>(Last) + 1;
  for (const size_t Size : {X.size(), Y.size(), Sigma.size(), A.size(), B.size(), C.size(), D.size()})
    if (Size < Need) return false;
  const size_t m = static_cast<size_t>(Last - First) + 1;
  const double* x = X.data() + First;
  const double* y = Y.data() + First;
  std::vector<double> h(m - 1), s2(m);
  for (size_t i = 0; i < m; ++i) {
    if (!(Sigma[static_cast<size_t>(First) + i] > 0) || !std::isfinite(Sigma[static_cast<size_t>(First) + i]) ||
        !std::isfinite(x[i]))
      return false;
    s2[i] = Sigma[static_cast<size_t>(First) + i] * Sigma[static_cast<size_t>(First) + i];
    if (i + 1 < m) {
      h[i] = x[i + 1] - x[i];
      // !(h > 0) rejects equal and decreasing abscissas and NaN spacings, which would otherwise
      // divide by zero below.
      if (!(h[i] > 0) || !std::isfinite(h[i])) return false;
    }
  }
  // Second derivatives g_1..g_{m-2} at the inner knots (g_0 = g_{m-1} = 0) from the
  // pentadiagonal system (R + Lambda Q' S^2 Q) g = Q' y, solved by L D L'.
  const size_t p = m - 2;
  std::vector<double> d0(p), d1(p, 0.0), d2(p, 0.0), rhs(p);
  // Row k of the symmetric pentadiagonal matrix: a, -(a + b) and b are the coefficients of column
  // j of the second-difference matrix Q, so d0 collects their squares weighted by sigma^2, d1 the
  // overlap with column j + 1 and d2 the single overlap with column j + 2 at knot j + 1.
  for (size_t k = 0; k < p; ++k) {
    const size_t j = k + 1;  // knot index of unknown k
    const double a = 1 / h[j - 1], b = 1 / h[j];
    d0[k] = (h[j - 1] + h[j]) / 3 + Lambda * (a * a * s2[j - 1] + (a + b) * (a + b) * s2[j] + b * b * s2[j + 1]);
    if (k + 1 < p) {
      const double c = 1 / h[j + 1];
      d1[k] = h[j] / 6 + Lambda * (-(a + b) * b * s2[j] - b * (b + c) * s2[j + 1]);
    }
    if (k + 2 < p) d2[k] = Lambda * b * s2[j + 1] / h[j + 1];
    // Q' y: the difference of neighbouring divided differences of y around knot j.
    rhs[k] = (y[j + 1] - y[j]) / h[j] - (y[j] - y[j - 1]) / h[j - 1];
  }
  std::vector<double> Dg(p), l1(p, 0.0), l2(p, 0.0);
  // L D L' factorisation with two subdiagonals l1 and l2; a pivot Dk that is not positive
  // (including NaN) returns false before any output is written.
  for (size_t k = 0; k < p; ++k) {
    double Dk = d0[k];
    if (k >= 1) Dk -= l1[k - 1] * l1[k - 1] * Dg[k - 1];
    if (k >= 2) Dk -= l2[k - 2] * l2[k - 2] * Dg[k - 2];
    Dg[k] = Dk;
    if (!(Dk > 0)) return false;
    double o1 = d1[k];
    if (k >= 1) o1 -= l1[k - 1] * l2[k - 1] * Dg[k - 1];
    l1[k] = o1 / Dk;
    l2[k] = d2[k] / Dk;
  }
  std::vector<double> z(rhs);
  // Forward substitution L z = rhs, then division by D, then back substitution L' g = z.
  for (size_t k = 0; k < p; ++k) {
    if (k >= 1) z[k] -= l1[k - 1] * z[k - 1];
    if (k >= 2) z[k] -= l2[k - 2] * z[k - 2];
  }
  for (size_t k = 0; k < p; ++k) z[k] /= Dg[k];
  std::vector<double> g(m, 0.0);
  // k-- > 0 counts k from p - 1 down to 0 without wrapping the unsigned index; unknown k is stored
  // at knot k + 1, so g[0] and g[m - 1] keep the 0 of natural end conditions.
  for (size_t k = p; k-- > 0;) {
    double v = z[k];
    if (k + 1 < p) v -= l1[k] * g[k + 2];
    if (k + 2 < p) v -= l2[k] * g[k + 3];
    g[k + 1] = v;
  }
  // Smoothed values a_i = y_i - Lambda sigma_i^2 (Q g)_i, then the piecewise cubics.
  std::vector<double> a(m);
  for (size_t i = 0; i < m; ++i) {
    double Qg = 0;
    if (i + 1 < m) Qg += (g[i + 1] - g[i]) / h[i];
    if (i >= 1) Qg -= (g[i] - g[i - 1]) / h[i - 1];
    // With Lambda = 0 this gives a = y, so the spline interpolates.
    a[i] = y[i] - Lambda * s2[i] * Qg;
  }
  const size_t o = static_cast<size_t>(First);
  for (size_t i = 0; i + 1 < m; ++i) {
    A[o + i] = a[i];
    // B is the slope at the left end of interval i from the two end values and the second
    // derivatives g; C = g / 2 because f'' = 2C at h = 0, and D makes f'' reach g[i + 1] at the
    // right end.
    B[o + i] = (a[i + 1] - a[i]) / h[i] - h[i] * (2 * g[i] + g[i + 1]) / 6;
    C[o + i] = g[i] / 2;
    D[o + i] = (g[i + 1] - g[i]) / (6 * h[i]);
  }
  const size_t l = m - 2;
  A[o + m - 1] = a[m - 1];
  // Slope of the last piece at its right end, B + 2 C h + 3 D h^2, evaluated for interval l = m -
  // 2.
  B[o + m - 1] = B[o + l] + h[l] * (2 * C[o + l] + 3 * D[o + l] * h[l]);
  C[o + m - 1] = 0.0;
  D[o + m - 1] = 0.0;
  return true;
}

// ---- vertex component analysis ----

bool VertexCompAnalysis(const TMatrix* Data, int NumEndMembers, bool ProjectiveProj, TMatrix* EndMembers,
                        TIntVector* Indices, TMatrix* Projected) {
  if (Data == nullptr || EndMembers == nullptr || Indices == nullptr || Projected == nullptr) return false;
  const int L = Data->NrOfColumns();
  const int N = Data->NrOfRows();
  const int p = NumEndMembers;
  // The principal-component mode works in p - 1 dimensions, so it needs p >= 2 to have any
  // direction at all.
  if (p < 1 || p > L || p > N || (!ProjectiveProj && p < 2)) return false;
  const size_t Ls = static_cast<size_t>(L), Ns = static_cast<size_t>(N), ps = static_cast<size_t>(p);
  const double* R = Data->Data();  // R[c * N + r]: variable c of object r
  // Subspace: d leading singular directions of the (centred) second-moment matrix.
  std::vector<double> Mean(Ls, 0.0);
  // In projective mode Mean stays zero, so K below is the raw second-moment matrix R'R / N and all
  // projections are taken about the origin.
  if (!ProjectiveProj) {
    for (size_t c = 0; c < Ls; ++c) {
      double S = 0;
      for (size_t r = 0; r < Ns; ++r) S += R[c * Ns + r];
      Mean[c] = S / static_cast<double>(N);
    }
  }
  // K is symmetric L x L; only b <= a is computed and mirrored.
  std::vector<double> K(Ls * Ls, 0.0);
  for (size_t a = 0; a < Ls; ++a) {
    for (size_t b = 0; b <= a; ++b) {
      double S = 0;
      for (size_t r = 0; r < Ns; ++r) S += (R[a * Ns + r] - Mean[a]) * (R[b * Ns + r] - Mean[b]);
      K[a * Ls + b] = K[b * Ls + a] = S / static_cast<double>(N);
    }
  }
  std::vector<double> V;
  if (!RightSingularVectors(K, L, L, V)) return false;
  const size_t d = ProjectiveProj ? ps : ps - 1;
  // Coordinates Xp (d per object) and the projected data in the original space.
  std::vector<double> Xp(Ns * d), Proj(Ls * Ns);
  for (size_t r = 0; r < Ns; ++r) {
    for (size_t k = 0; k < d; ++k) {
      double S = 0;
      // Column k of V starts at V[k * Ls]; Xp holds the d coordinates of object r and Proj
      // reconstructs Mean + V_d Xp in the original L variables.
      for (size_t c = 0; c < Ls; ++c) S += V[k * Ls + c] * (R[c * Ns + r] - Mean[c]);
      Xp[r * d + k] = S;
    }
    for (size_t c = 0; c < Ls; ++c) {
      double S = Mean[c];
      for (size_t k = 0; k < d; ++k) S += V[k * Ls + c] * Xp[r * d + k];
      Proj[c * Ns + r] = S;
    }
  }
  // Points Y (p per object) whose extremes are the vertices.
  std::vector<double> Yp(Ns * ps);
  // Projective mode: every coordinate row is divided by its dot product with the mean row u, so
  // the points lie on the hyperplane Dot = 1; a row with a zero dot product is left unscaled.
  if (ProjectiveProj) {
    std::vector<double> u(d, 0.0);
    for (size_t r = 0; r < Ns; ++r)
      for (size_t k = 0; k < d; ++k) u[k] += Xp[r * d + k] / static_cast<double>(N);
    for (size_t r = 0; r < Ns; ++r) {
      double Dot = 0;
      for (size_t k = 0; k < d; ++k) Dot += Xp[r * d + k] * u[k];
      for (size_t k = 0; k < d; ++k) Yp[r * ps + k] = (Dot != 0) ? Xp[r * d + k] / Dot : Xp[r * d + k];
    }
  } else {
    // Otherwise each row gets a p-th coordinate equal to the largest norm c over all rows, lifting
    // the p - 1 dimensional points onto a common level.
    double c = 0;
    for (size_t r = 0; r < Ns; ++r) {
      double S = 0;
      for (size_t k = 0; k < d; ++k) S += Xp[r * d + k] * Xp[r * d + k];
      c = std::max(c, std::sqrt(S));
    }
    for (size_t r = 0; r < Ns; ++r) {
      for (size_t k = 0; k < d; ++k) Yp[r * ps + k] = Xp[r * d + k];
      Yp[r * ps + d] = c;
    }
  }
  // Iterative projections onto random directions orthogonal to the vertices found.
  std::vector<std::vector<double>> Basis;  // orthonormal basis of the vertices' span
  // The first direction is drawn orthogonal to the unit vector e_p; that vector is removed after
  // the first vertex is found.
  std::vector<double> Init(ps, 0.0);
  Init[ps - 1] = 1.0;
  Basis.push_back(Init);
  std::vector<int> Chosen;
  std::vector<double> f(ps);
  for (size_t i = 0; i < ps; ++i) {
    double Norm = 0;
    // Up to 100 random draws, each orthogonalised against Basis twice to damp rounding; f need not
    // be normalised because only the argmax of |f . y| is used.
    for (int Try = 0; Try < 100 && !(Norm > 1e-12); ++Try) {
      for (size_t k = 0; k < ps; ++k) f[k] = GRandom();
      for (int Pass = 0; Pass < 2; ++Pass) {
        for (const auto& q : Basis) {
          double Dot = 0;
          for (size_t k = 0; k < ps; ++k) Dot += q[k] * f[k];
          for (size_t k = 0; k < ps; ++k) f[k] -= Dot * q[k];
        }
      }
      Norm = 0;
      for (size_t k = 0; k < ps; ++k) Norm += f[k] * f[k];
      Norm = std::sqrt(Norm);
    }
    if (!(Norm > 1e-12)) return false;
    // BestV starts at -1, so row 0 is taken when every projection is zero; the strict > keeps the
    // earliest row on ties.
    size_t Best = 0;
    double BestV = -1;
    for (size_t r = 0; r < Ns; ++r) {
      double v = 0;
      for (size_t k = 0; k < ps; ++k) v += f[k] * Yp[r * ps + k];
      v = std::fabs(v);
      if (v > BestV) {
        BestV = v;
        Best = r;
      }
    }
    // Chosen holds 1-based rows, as Indices reports them; the -1 below converts back.
    Chosen.push_back(static_cast<int>(Best) + 1);
    if (i == 0) Basis.clear();  // the start direction is replaced by the first vertex
    // The chosen point is orthonormalised against Basis; if it is within 1e-12 of the span, Basis
    // is not extended.
    std::vector<double> q(Yp.begin() + static_cast<std::ptrdiff_t>(Best * ps),
                          Yp.begin() + static_cast<std::ptrdiff_t>((Best + 1) * ps));
    for (int Pass = 0; Pass < 2; ++Pass) {
      for (const auto& b : Basis) {
        double Dot = 0;
        for (size_t k = 0; k < ps; ++k) Dot += b[k] * q[k];
        for (size_t k = 0; k < ps; ++k) q[k] -= Dot * b[k];
      }
    }
    double qn = 0;
    for (size_t k = 0; k < ps; ++k) qn += q[k] * q[k];
    qn = std::sqrt(qn);
    if (qn > 1e-12) {
      for (size_t k = 0; k < ps; ++k) q[k] /= qn;
      Basis.push_back(q);
    }
  }
  // E is column-major with p rows: element (variable c, end member e) at c * ps + e, so row e of
  // EndMembers is the projected spectrum of end member e.
  std::vector<double> E(Ls * ps);
  for (size_t e = 0; e < ps; ++e)
    for (size_t c = 0; c < Ls; ++c) E[c * ps + e] = Proj[c * Ns + static_cast<size_t>(Chosen[e] - 1)];
  ToMatrix(EndMembers, L, p, E);
  ToMatrix(Projected, L, N, Proj);
  Indices->Resize(p);
  for (int e = 0; e < p; ++e) Indices->SetElem(e + 1, Chosen[static_cast<size_t>(e)]);
  return true;
}

// ---- SIMPLS ----

bool SimPLS(const TMatrix* X, const TMatrix* Y, int NumComp, bool Scale, TMatrix* Weights, TMatrix* XScores,
            TMatrix* XLoadings, TMatrix* YLoadings, TMatrix* YScores, TMatrix* Basis, TVector* MeanX, TVector* MeanY,
            TMatrix* RegCoeff) {
  if (X == nullptr || Y == nullptr || Weights == nullptr || XScores == nullptr || XLoadings == nullptr ||
      YLoadings == nullptr || YScores == nullptr || Basis == nullptr || MeanX == nullptr || MeanY == nullptr ||
      RegCoeff == nullptr)
    return false;
  const int n = X->NrOfRows(), m = X->NrOfColumns(), k = Y->NrOfColumns();
  // NumComp <= n - 1 because centring leaves at most n - 1 independent score directions.
  if (Y->NrOfRows() != n || m < 1 || k < 1 || NumComp < 1 || NumComp > m || NumComp > n - 1) return false;
  const size_t ns = static_cast<size_t>(n), ms = static_cast<size_t>(m), ks = static_cast<size_t>(k);
  const size_t A = static_cast<size_t>(NumComp);
  std::vector<double> X0 = CopyStore(X), Y0 = CopyStore(Y);
  std::vector<double> Mx, Sx, My, Sy;
  ColumnMoments(X0, ns, ms, Mx, Sx);
  ColumnMoments(Y0, ns, ks, My, Sy);
  // Prepare overwrites Sd with 1 where no scaling is wanted or a column is constant, so Sx and Sy
  // afterwards hold the divisors actually used, which the back-transformation of B relies on.
  auto Prepare = [ns](std::vector<double>& S, size_t Cols, const std::vector<double>& Mu, std::vector<double>& Sd,
                      bool DoScale) {
    for (size_t c = 0; c < Cols; ++c) {
      if (!DoScale || !(Sd[c] > 0)) Sd[c] = 1.0;
      for (size_t i = 0; i < ns; ++i) S[c * ns + i] = (S[c * ns + i] - Mu[c]) / Sd[c];
    }
  };
  Prepare(X0, ms, Mx, Sx, Scale);
  Prepare(Y0, ks, My, Sy, Scale);
  // S = X0' Y0 (m x k, column-major)
  std::vector<double> S(ms * ks, 0.0);
  for (size_t c = 0; c < ks; ++c)
    for (size_t j = 0; j < ms; ++j) {
      double Sum = 0;
      for (size_t i = 0; i < ns; ++i) Sum += X0[j * ns + i] * Y0[c * ns + i];
      S[c * ms + j] = Sum;
    }
  std::vector<double> Rw(ms * A), T(ns * A), P(ms * A), Q(ks * A), U(ns * A), Vb(ms * A);
  std::vector<double> q(ks), r(ms), t(ns), pv(ms), u(ns), v(ms);
  for (size_t a = 0; a < A; ++a) {
    // With one response q is 1; otherwise q is the leading right singular vector of the current S,
    // treated as m rows by k columns, and its first k values are the first column of V.
    if (ks == 1) {
      q[0] = 1.0;
    } else {
      std::vector<double> Vs;
      if (!RightSingularVectors(S, m, k, Vs)) return false;
      std::copy(Vs.begin(), Vs.begin() + static_cast<std::ptrdiff_t>(ks), q.begin());
    }
    // r = S q is the weight vector; t = X0 r is scaled to unit length and r by the same factor, so
    // t = X0 r still holds.
    for (size_t j = 0; j < ms; ++j) {
      double Sum = 0;
      for (size_t c = 0; c < ks; ++c) Sum += S[c * ms + j] * q[c];
      r[j] = Sum;
    }
    double tn = 0;
    for (size_t i = 0; i < ns; ++i) {
      double Sum = 0;
      for (size_t j = 0; j < ms; ++j) Sum += X0[j * ns + i] * r[j];
      t[i] = Sum;
      tn += Sum * Sum;
    }
    tn = std::sqrt(tn);
    // A zero or non-finite score norm, e.g. once S has been deflated to zero, ends the whole fit
    // with false.
    if (!(tn > 0) || !std::isfinite(tn)) return false;
    for (double& e : t) e /= tn;
    for (double& e : r) e /= tn;
    for (size_t j = 0; j < ms; ++j) {
      double Sum = 0;
      for (size_t i = 0; i < ns; ++i) Sum += X0[j * ns + i] * t[i];
      pv[j] = Sum;
    }
    for (size_t c = 0; c < ks; ++c) {
      double Sum = 0;
      for (size_t i = 0; i < ns; ++i) Sum += Y0[c * ns + i] * t[i];
      q[c] = Sum;
    }
    for (size_t i = 0; i < ns; ++i) {
      double Sum = 0;
      for (size_t c = 0; c < ks; ++c) Sum += Y0[c * ns + i] * q[c];
      u[i] = Sum;
    }
    v = pv;
    // One Gram-Schmidt pass makes v orthogonal to the earlier basis vectors and u orthogonal to
    // the earlier scores.
    for (size_t b = 0; b < a; ++b) {
      double Dv = 0, Du = 0;
      for (size_t j = 0; j < ms; ++j) Dv += Vb[b * ms + j] * pv[j];
      for (size_t i = 0; i < ns; ++i) Du += T[b * ns + i] * u[i];
      for (size_t j = 0; j < ms; ++j) v[j] -= Dv * Vb[b * ms + j];
      for (size_t i = 0; i < ns; ++i) u[i] -= Du * T[b * ns + i];
    }
    double vn = 0;
    for (const double e : v) vn += e * e;
    vn = std::sqrt(vn);
    if (!(vn > 0)) return false;
    for (double& e : v) e /= vn;
    // S <- S - v (v' S)
    for (size_t c = 0; c < ks; ++c) {
      double Dot = 0;
      for (size_t j = 0; j < ms; ++j) Dot += v[j] * S[c * ms + j];
      for (size_t j = 0; j < ms; ++j) S[c * ms + j] -= v[j] * Dot;
    }
    std::copy(r.begin(), r.end(), Rw.begin() + static_cast<std::ptrdiff_t>(a * ms));
    std::copy(t.begin(), t.end(), T.begin() + static_cast<std::ptrdiff_t>(a * ns));
    std::copy(pv.begin(), pv.end(), P.begin() + static_cast<std::ptrdiff_t>(a * ms));
    std::copy(q.begin(), q.end(), Q.begin() + static_cast<std::ptrdiff_t>(a * ks));
    std::copy(u.begin(), u.end(), U.begin() + static_cast<std::ptrdiff_t>(a * ns));
    std::copy(v.begin(), v.end(), Vb.begin() + static_cast<std::ptrdiff_t>(a * ms));
  }
  // B = R Q' in the original units: row j (variable), column c (response).
  std::vector<double> Bm(ms * ks);
  for (size_t c = 0; c < ks; ++c)
    for (size_t j = 0; j < ms; ++j) {
      double Sum = 0;
      for (size_t a = 0; a < A; ++a) Sum += Rw[a * ms + j] * Q[a * ks + c];
      // Undoes the scaling: e.g. with Scale, Sx[j] = 2 and Sy[c] = 10, a standardised coefficient
      // of 0.3 becomes 1.5; without Scale both divisors are 1.
      Bm[c * ms + j] = Sum * Sy[c] / Sx[j];
    }
  const int Ac = NumComp;
  ToMatrix(Weights, Ac, m, Rw);
  ToMatrix(XScores, Ac, n, T);
  ToMatrix(XLoadings, Ac, m, P);
  ToMatrix(YLoadings, Ac, k, Q);
  ToMatrix(YScores, Ac, n, U);
  ToMatrix(Basis, Ac, m, Vb);
  ToVector(MeanX, Mx);
  ToVector(MeanY, My);
  // RegCoeff has k columns and m rows, element (response c, variable j) at c * ms + j.
  ToMatrix(RegCoeff, k, m, Bm);
  return true;
}

// ---- multiple linear and ridge regression ----

bool MultiLinReg(const TMatrix* IndepVar, const TVector* DepVar, TVector* RegCoeff, TVector* StdErrCoeff,
                 bool& Singular) {
  Singular = false;
  if (IndepVar == nullptr || DepVar == nullptr || RegCoeff == nullptr || StdErrCoeff == nullptr) return false;
  const int n = IndepVar->NrOfRows(), m = IndepVar->NrOfColumns();
  if (n < 1 || m < 1 || DepVar->NrOfElem() != n) return false;
  const size_t ns = static_cast<size_t>(n), ms = static_cast<size_t>(m);
  TMatrix Design;
  // m + 1 columns: the predictors, then a column of ones, so b[m] is the constant b_0.
  Design.Resize(m + 1, n);
  std::copy(IndepVar->Data(), IndepVar->Data() + ns * ms, Design.Data());
  std::fill(Design.Data() + ns * ms, Design.Data() + ns * (ms + 1), 1.0);
  TVector Coef, Err;
  if (!LeastSquaresSolve(&Design, DepVar, &Coef, &Err, Singular)) return false;
  const double* X = IndepVar->Data();
  const double* y = DepVar->Data();
  const double* b = Coef.Data();
  double Rss = 0;
  // The residual sum of squares is recomputed from the original data and the fitted coefficients.
  for (size_t i = 0; i < ns; ++i) {
    double f = b[m];
    for (size_t j = 0; j < ms; ++j) f += b[j] * X[j * ns + i];
    Rss += (y[i] - f) * (y[i] - f);
  }
  // Residual degrees of freedom n - m - 1 (m slopes plus the constant); e.g. n = 10, m = 2, Rss =
  // 14 gives s = sqrt(14 / 7) = sqrt(2). With no degrees left every standard error is 0.
  const double s = (n > m + 1) ? std::sqrt(Rss / (n - m - 1)) : 0.0;
  std::vector<double> Se(ms + 1);
  for (size_t j = 0; j <= ms; ++j) Se[j] = s * Err.Data()[j];
  ToVector(RegCoeff, std::vector<double>(b, b + ms + 1));
  ToVector(StdErrCoeff, Se);
  return true;
}

namespace {

// The data of the ridge regressions: the design store and the dependent values copied,
// with the means and standard deviations of their columns (ColumnMoments).
void RidgeData(const TMatrix* IndepVar, const TVector* DepVar, std::vector<double>& Xs, std::vector<double>& Ys,
               std::vector<double>& Mx, std::vector<double>& Sx, std::vector<double>& My, std::vector<double>& Sy) {
  const size_t ns = static_cast<size_t>(IndepVar->NrOfRows()), ms = static_cast<size_t>(IndepVar->NrOfColumns());
  Xs = CopyStore(IndepVar);
  Ys.assign(DepVar->Data(), DepVar->Data() + ns);
  ColumnMoments(Xs, ns, ms, Mx, Sx);
  ColumnMoments(Ys, ns, 1, My, Sy);
}

}  // namespace

bool RidgeRegStd(const TMatrix* IndepVar, const TVector* DepVar, double RidgeFact, TVector* Means, TVector* StdDevs,
                 TVector* StdRegCoeff, TVector* RegCoeff, bool& Singular) {
  Singular = false;
  if (IndepVar == nullptr || DepVar == nullptr || Means == nullptr || StdDevs == nullptr || StdRegCoeff == nullptr ||
      RegCoeff == nullptr)
    return false;
  const int n = IndepVar->NrOfRows(), m = IndepVar->NrOfColumns();
  // n >= 2 is needed for the n - 1 divisor of the standard deviations.
  if (n < 2 || m < 1 || DepVar->NrOfElem() != n || !(RidgeFact >= 0) || !std::isfinite(RidgeFact)) return false;
  const size_t ns = static_cast<size_t>(n), ms = static_cast<size_t>(m);
  std::vector<double> Xs, Ys, Mx, Sx, My, Sy;
  RidgeData(IndepVar, DepVar, Xs, Ys, Mx, Sx, My, Sy);
  // Only the working copies ScX and ScY get 1 for a zero deviation; StdDevs later reports the
  // unmodified Sx and Sy, so a constant predictor shows 0 there.
  std::vector<double> ScX(Sx), ScY(Sy);
  for (double& s : ScX)
    if (!(s > 0)) s = 1.0;
  if (!(ScY[0] > 0)) ScY[0] = 1.0;
  for (size_t c = 0; c < ms; ++c)
    for (size_t i = 0; i < ns; ++i) Xs[c * ns + i] = (Xs[c * ns + i] - Mx[c]) / ScX[c];
  for (size_t i = 0; i < ns; ++i) Ys[i] = (Ys[i] - My[0]) / ScY[0];
  std::vector<double> bs;
  // The data are centred, so no constant column is added and the constant is not penalised.
  if (!RidgeSolve(Xs, Ys, ns, ms, RidgeFact, bs, Singular)) return false;
  std::vector<double> b(ms + 1);
  double Const = My[0];
  // Back to original units: b_j = b*_j * sy / sx_j and constant = mean y - sum b_j mean x_j; e.g.
  // b* = 0.5, sy = 4, sx = 2 gives b = 1, and with mean x 3 and mean y 10 the constant is 7.
  for (size_t j = 0; j < ms; ++j) {
    b[j] = bs[j] * ScY[0] / ScX[j];
    Const -= b[j] * Mx[j];
  }
  b[ms] = Const;
  std::vector<double> Mo(Mx), So(Sx);
  Mo.push_back(My[0]);
  So.push_back(Sy[0]);
  ToVector(Means, Mo);
  ToVector(StdDevs, So);
  ToVector(StdRegCoeff, bs);
  ToVector(RegCoeff, b);
  return true;
}

bool RidgeReg(const TMatrix* IndepVar, const TVector* DepVar, double RidgeFact, TVector* RegCoeff, TVector* Fitted,
              bool& Singular) {
  Singular = false;
  if (IndepVar == nullptr || DepVar == nullptr || RegCoeff == nullptr || Fitted == nullptr) return false;
  const int n = IndepVar->NrOfRows(), m = IndepVar->NrOfColumns();
  if (n < 1 || m < 1 || DepVar->NrOfElem() != n || !(RidgeFact >= 0) || !std::isfinite(RidgeFact)) return false;
  const size_t ns = static_cast<size_t>(n), ms = static_cast<size_t>(m);
  std::vector<double> Xs, Ys, Mx, Sx, My, Sy;
  RidgeData(IndepVar, DepVar, Xs, Ys, Mx, Sx, My, Sy);
  // Centring only: the penalty acts on the coefficients in the original units, so rescaling a
  // predictor changes how strongly it is shrunk.
  for (size_t c = 0; c < ms; ++c)
    for (size_t i = 0; i < ns; ++i) Xs[c * ns + i] -= Mx[c];
  for (size_t i = 0; i < ns; ++i) Ys[i] -= My[0];
  std::vector<double> b;
  if (!RidgeSolve(Xs, Ys, ns, ms, RidgeFact, b, Singular)) return false;
  double Const = My[0];
  for (size_t j = 0; j < ms; ++j) Const -= b[j] * Mx[j];
  std::vector<double> Fit(ns);
  const double* X = IndepVar->Data();
  // Fitted values are computed from the uncentred IndepVar with the recovered constant, which
  // matches the centred fit.
  for (size_t i = 0; i < ns; ++i) {
    double f = Const;
    for (size_t j = 0; j < ms; ++j) f += b[j] * X[j * ns + i];
    Fit[i] = f;
  }
  b.push_back(Const);
  ToVector(RegCoeff, b);
  ToVector(Fitted, Fit);
  return true;
}

}  // namespace nuv
