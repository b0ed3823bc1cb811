#include "nuv/matrix/svd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/matrix/MatCommon.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/vector/TVector.h"

namespace nuv {

namespace {

// The magnitude of Mag with the sign of SignSrc (+ for a zero SignSrc).
inline double SignOf(double Mag, double SignSrc) { return SignSrc >= 0.0 ? std::fabs(Mag) : -std::fabs(Mag); }

inline double MaxOf(double a, double b) { return a > b ? a : b; }

// sqrt(a^2 + b^2), computed directly.
inline double Hypot(double a, double b) { return std::sqrt(a * a + b * b); }

// One step of the progress protocol; true when the computation must stop.
inline bool ProgressAndAbort() {
  MathProgressStep();
  return AbortMathProc.load();
}

// The plane rotation of two columns of m elements: (a, b) <- (a c + b s, b c - a s).
inline void RotateColumns(double* a, double* b, std::ptrdiff_t m, double c, double s) {
  for (std::ptrdiff_t j = 0; j < m; ++j) {
    const double yy = a[j];
    const double zz = b[j];
    a[j] = yy * c + zz * s;
    b[j] = zz * c - yy * s;
  }
}

// Dots of x with the columns First..Last (0-based, inclusive) of the column-major
// array Base (leading dimension Ld), over the rows Row0..Row0+Len-1, into s[First..Last].
void ColumnDots(const double* x, const double* Base, std::ptrdiff_t Ld, std::ptrdiff_t Row0, std::ptrdiff_t Len,
                std::ptrdiff_t First, std::ptrdiff_t Last, double* s) {
  std::ptrdiff_t j = First;
  for (; j + 3 <= Last; j += 4) {
    const double* c = Base + j * Ld + Row0;
    Dot4(x, c, c + Ld, c + 2 * Ld, c + 3 * Ld, Len, s + j);
  }
  for (; j <= Last; ++j) s[j] = Dot1(x, Base + j * Ld + Row0, Len);
}

// The decomposition on an Ld x N column-major work array a (Ld >= N rows, the rows
// beyond the caller's M being zeros), with v (N x N) when WantUV.
bool SvdCore(std::ptrdiff_t m, std::ptrdiff_t n, double* a, double* w, double* v, bool WantUV) {
  const std::ptrdiff_t ld = m;
  // 1-based element access as in the usual statement of the algorithm.
  auto A = [a, ld](std::ptrdiff_t i, std::ptrdiff_t j) -> double& { return a[(j - 1) * ld + (i - 1)]; };
  auto V = [v, n](std::ptrdiff_t i, std::ptrdiff_t j) -> double& { return v[(j - 1) * n + (i - 1)]; };
  auto Col = [a, ld](std::ptrdiff_t j) { return a + (j - 1) * ld; };  // column j, row 1

  std::vector<double> rv1v(static_cast<size_t>(n) + 1, 0.0);
  std::vector<double> tmpv(static_cast<size_t>(std::max(m, n)) + 1, 0.0);
  double* rv1 = rv1v.data();  // 1-based
  double* tmp = tmpv.data();
  double* W = w - 1;          // 1-based view of w

  bool Result = true;
  double g = 0.0, scale = 0.0, anorm = 0.0, s = 0.0, f = 0.0, h = 0.0;
  std::ptrdiff_t l = 1;

  // ---- Householder reduction to bidiagonal form ----
  for (std::ptrdiff_t i = 1; i <= n; ++i) {
    if (ProgressAndAbort()) return false;
    l = i + 1;
    rv1[i] = scale * g;
    g = s = scale = 0.0;
    if (i <= m) {
      double* ci = Col(i);
      for (std::ptrdiff_t k = i; k <= m; ++k) scale += std::fabs(ci[k - 1]);
      if (scale != 0.0) {
        for (std::ptrdiff_t k = i; k <= m; ++k) {
          ci[k - 1] /= scale;
          s += ci[k - 1] * ci[k - 1];
        }
        f = A(i, i);
        g = -SignOf(std::sqrt(s), f);
        h = f * g - s;
        A(i, i) = f - g;
        // The column sums are independent of each other's updates: all first, then
        // the updates (each sum in ascending k as written).
        if (l <= n) {
          ColumnDots(ci + (i - 1), a, ld, i - 1, m - i + 1, l - 1, n - 1, tmp);
          for (std::ptrdiff_t j = l; j <= n; ++j) {
            f = tmp[j - 1] / h;
            double* cj = Col(j);
            for (std::ptrdiff_t k = i; k <= m; ++k) cj[k - 1] += f * ci[k - 1];
          }
        }
        for (std::ptrdiff_t k = i; k <= m; ++k) ci[k - 1] *= scale;
      }
    }
    W[i] = scale * g;
    g = s = scale = 0.0;
    if (i <= m && i != n) {
      for (std::ptrdiff_t k = l; k <= n; ++k) scale += std::fabs(A(i, k));
      if (scale != 0.0) {
        for (std::ptrdiff_t k = l; k <= n; ++k) {
          A(i, k) /= scale;
          s += A(i, k) * A(i, k);
        }
        f = A(i, l);
        g = -SignOf(std::sqrt(s), f);
        h = f * g - s;
        A(i, l) = f - g;
        for (std::ptrdiff_t k = l; k <= n; ++k) rv1[k] = A(i, k) / h;
        if (l <= m) {
          // Row sums s_j = sum_k a(j, k) * a(i, k) for j = l..m, accumulated column by
          // column (each s_j still in ascending k), then the row updates.
          double* sj = tmp;  // indexed by row j - 1
          for (std::ptrdiff_t j = l; j <= m; ++j) sj[j - 1] = 0.0;
          for (std::ptrdiff_t k = l; k <= n; ++k) {
            const double aik = A(i, k);
            const double* ck = Col(k);
            for (std::ptrdiff_t j = l; j <= m; ++j) sj[j - 1] += ck[j - 1] * aik;
          }
          for (std::ptrdiff_t k = l; k <= n; ++k) {
            const double r = rv1[k];
            double* ck = Col(k);
            for (std::ptrdiff_t j = l; j <= m; ++j) ck[j - 1] += sj[j - 1] * r;
          }
        }
        for (std::ptrdiff_t k = l; k <= n; ++k) A(i, k) *= scale;
      }
    }
    anorm = MaxOf(anorm, std::fabs(W[i]) + std::fabs(rv1[i]));
  }

  // ---- accumulation of the right-hand transformations ----
  for (std::ptrdiff_t i = n; i >= 1; --i) {
    if (ProgressAndAbort()) return false;
    if (WantUV) {
      if (i < n) {
        if (g != 0.0) {
          for (std::ptrdiff_t j = l; j <= n; ++j) V(j, i) = (A(i, j) / A(i, l)) / g;
          for (std::ptrdiff_t k = l; k <= n; ++k) tmp[k - 1] = A(i, k);  // row i, contiguous
          const double* vi = v + (i - 1) * n;
          for (std::ptrdiff_t j = l; j <= n; ++j) {
            double* vj = v + (j - 1) * n;
            s = Dot1(tmp + (l - 1), vj + (l - 1), n - l + 1);
            for (std::ptrdiff_t k = l; k <= n; ++k) vj[k - 1] += s * vi[k - 1];
          }
        }
        for (std::ptrdiff_t j = l; j <= n; ++j) V(i, j) = V(j, i) = 0.0;
      }
      V(i, i) = 1.0;
    }
    g = rv1[i];
    l = i;
  }

  // ---- accumulation of the left-hand transformations ----
  for (std::ptrdiff_t i = std::min(m, n); i >= 1; --i) {
    if (ProgressAndAbort()) return false;
    if (!WantUV) continue;
    l = i + 1;
    g = W[i];
    for (std::ptrdiff_t j = l; j <= n; ++j) A(i, j) = 0.0;
    double* ci = Col(i);
    if (g != 0.0) {
      g = 1.0 / g;
      if (l <= n) {
        ColumnDots(ci + (l - 1), a, ld, l - 1, m - l + 1, l - 1, n - 1, tmp);
        for (std::ptrdiff_t j = l; j <= n; ++j) {
          f = (tmp[j - 1] / A(i, i)) * g;
          double* cj = Col(j);
          for (std::ptrdiff_t k = i; k <= m; ++k) cj[k - 1] += f * ci[k - 1];
        }
      }
      for (std::ptrdiff_t j = i; j <= m; ++j) ci[j - 1] *= g;
    } else {
      for (std::ptrdiff_t j = i; j <= m; ++j) ci[j - 1] = 0.0;
    }
    ++A(i, i);
  }

  // ---- diagonalisation of the bidiagonal form ----
  for (std::ptrdiff_t k = n; k >= 1; --k) {
    if (ProgressAndAbort()) return false;
    for (int its = 1; its <= SVDMaxSweeps; ++its) {
      bool flag = true;
      std::ptrdiff_t nm = 0;
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        // rv1[1] is always 0, so l = 1 always splits; testing l == 1 first keeps a
        // NaN anorm from reaching w[0].
        if (l == 1 || std::fabs(rv1[l]) + anorm == anorm) {
          flag = false;
          break;
        }
        if (std::fabs(W[nm]) + anorm == anorm) break;
      }
      double c, x, y, z;
      if (flag) {
        c = 0.0;
        s = 1.0;
        for (std::ptrdiff_t i = l; i <= k; ++i) {
          f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm) break;
          g = W[i];
          h = Hypot(f, g);
          W[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          if (WantUV) RotateColumns(Col(nm), Col(i), m, c, s);
        }
      }
      z = W[k];
      if (l == k) {
        if (z < 0.0) {
          W[k] = -z;
          if (WantUV) {
            double* vk = v + (k - 1) * n;
            for (std::ptrdiff_t j = 0; j < n; ++j) vk[j] = -vk[j];
          }
        }
        break;
      }
      if (its == SVDMaxSweeps) Result = false;
      x = W[l];
      nm = k - 1;
      y = W[nm];
      g = rv1[nm];
      h = rv1[k];
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = Hypot(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + SignOf(g, f))) - h)) / x;
      c = s = 1.0;
      for (std::ptrdiff_t j = l; j <= nm; ++j) {
        const std::ptrdiff_t i = j + 1;
        g = rv1[i];
        y = W[i];
        h = s * g;
        g = c * g;
        z = Hypot(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        if (WantUV) {
          double* vj = v + (j - 1) * n;
          double* vi = v + (i - 1) * n;
          for (std::ptrdiff_t jj = 0; jj < n; ++jj) {
            const double xx = vj[jj];
            const double zz = vi[jj];
            vj[jj] = xx * c + zz * s;
            vi[jj] = zz * c - xx * s;
          }
        }
        z = Hypot(f, h);
        W[j] = z;
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        if (WantUV) RotateColumns(Col(j), Col(i), m, c, s);
      }
      rv1[l] = 0.0;
      rv1[k] = f;
      W[k] = x;
    }
  }
  return Result;
}

[[noreturn]] void SizeError() { throw ENUVMatrixError("GolubReinschSVD: array sizes do not match"); }

}  // namespace

bool GolubReinschSVD(int M, int N, std::span<double> A, std::span<double> W, std::span<double> V) {
  if (M < 0 || N < 0) SizeError();
  const size_t m = static_cast<size_t>(M);
  const size_t n = static_cast<size_t>(N);
  const bool WantUV = !V.empty();
  if (A.size() < m * n || W.size() < n || (WantUV && V.size() < n * n)) SizeError();
  if (N == 0) return true;
  try {
    if (M >= N) return SvdCore(M, N, A.data(), W.data(), WantUV ? V.data() : nullptr, WantUV);
    // Wider than tall: decompose the matrix padded with zero rows to N x N and hand
    // back the first M rows of U.
    std::vector<double> Work(n * n, 0.0);
    for (size_t j = 0; j < n; ++j)
      for (size_t i = 0; i < m; ++i) Work[j * n + i] = A[j * m + i];
    const bool Result = SvdCore(N, N, Work.data(), W.data(), WantUV ? V.data() : nullptr, WantUV);
    if (WantUV)
      for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < m; ++i) A[j * m + i] = Work[j * n + i];
    return Result;
  } catch (const std::bad_alloc&) {
    throw ENUVMatrixError("GolubReinschSVD: not enough memory");
  }
}

bool GolubReinschSVD(TMatrix* MatA, TMatrix* MatV, TVector* VecW) {
  if (MatA == nullptr || MatV == nullptr || VecW == nullptr || MatA == MatV) return false;
  const int M = MatA->NrOfRows();
  const int N = MatA->NrOfColumns();
  MatV->Resize(N, N);
  if (N == 0) {
    MatV->Changed();
    return true;
  }
  VecW->Resize(N);
  const size_t m = static_cast<size_t>(M);
  const size_t n = static_cast<size_t>(N);
  const bool Result = GolubReinschSVD(M, N, std::span<double>(MatA->Data(), m * n),
                                      std::span<double>(VecW->Data(), n), std::span<double>(MatV->Data(), n * n));
  VecW->SetIsEmpty(false);
  MatA->Changed();
  MatV->Changed();
  VecW->Changed();
  return Result;
}

}  // namespace nuv
