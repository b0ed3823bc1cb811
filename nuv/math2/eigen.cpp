// Cyclic Jacobi eigen decomposition into the calling thread's eigen state, and principal
// components.
//
// The solver works on private copies laid out for speed, with the same arithmetic as
// the textbook loop on the upper triangle: the triangle is held column-major, so that
// the element pairs above row p and between p and q are contiguous, and row p is
// gathered into a contiguous buffer for all pairs (p, q); only the pairs right of
// column q walk a row with a stride. The eigenvectors are held one per row (the
// transpose of the state's layout), so that a rotation updates two contiguous rows.
// The contiguous runs are rotated 2, 4 or 8 pairs at a time by the instruction-set
// level in use (nuv/platform/SimdVec.h). Every element update is the one of the
// textbook loop, so the results are the same bit for bit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/math2/multivariate.h"
#include "nuv/platform/Runtime.h"
#include "nuv/platform/SimdVec.h"

namespace nuv {

namespace {

// The eigen state belongs to the calling thread: each thread reads back the results
// of its own last CalcEigVec.
thread_local std::vector<double> EigVals;  // N eigenvalues
thread_local std::vector<double> EigVecs;  // N * N: component k of vector i at (k - 1) * N + (i - 1)
thread_local int EigSize = 0;

void FreeState() {
  std::vector<double>().swap(EigVals);
  std::vector<double>().swap(EigVecs);
}

// The rotation of one element pair.
inline void Rotate(double& g, double& h, double s, double tau) {
  const double g0 = g;
  const double h0 = h;
  g = g0 - s * (h0 + g0 * tau);
  h = h0 + s * (g0 - h0 * tau);
}

// Rotates the pairs (a[j], b[j]) for j = 0..n-1, W pairs at a time.
template <int W>
NUV_KERNEL_INLINE void RotateRowsW(double* __restrict a, double* __restrict b, size_t n, double s, double tau) {
  size_t j = 0;
#if defined(NUV_SIMD_VECTORS)
  using V = typename simd::Vec<W>::Type;
  for (; j + W <= n; j += W) {
    const V g = NUV_VEC_LOAD(W, a + j);
    const V h = NUV_VEC_LOAD(W, b + j);
    NUV_VEC_AT(W, a + j) = g - s * (h + g * tau);
    NUV_VEC_AT(W, b + j) = h + s * (g - h * tau);
  }
#endif
  for (; j < n; ++j) {
    const double g = a[j];
    const double h = b[j];
    a[j] = g - s * (h + g * tau);
    b[j] = h + s * (g - h * tau);
  }
}
void RotateRowsBaseline(double* a, double* b, size_t n, double s, double tau) {
  RotateRowsW<simd::WidthBaseline>(a, b, n, s, tau);
}
NUV_TARGET_AVX2 void RotateRowsAVX2(double* a, double* b, size_t n, double s, double tau) {
  RotateRowsW<simd::WidthAVX2>(a, b, n, s, tau);
}
NUV_TARGET_AVX512 void RotateRowsAVX512(double* a, double* b, size_t n, double s, double tau) {
  RotateRowsW<simd::WidthAVX512>(a, b, n, s, tau);
}
using RotateRowsFn = void (*)(double*, double*, size_t, double, double);

}  // namespace

bool CalcEigVec(TMatrix* Mat) {
  if (Mat == nullptr) return false;
  const int N = Mat->NrOfColumns();
  if (N > MaxEigenSize) return false;
  EigSize = N;
  const size_t n = static_cast<size_t>(N);

  // Working storage: the strict upper triangle U (column-major, a_rc at c * n + r for
  // r < c), row p of it gathered into RowP while the pairs (p, q) are worked on, the
  // eigenvectors one per row (kept in the state's vector array and transposed at the
  // end), the running diagonal d, the sums b and the corrections z.
  std::vector<double> U, RowP, d, b, z;
  try {
    FreeState();
    U.assign(n * n, 0.0);
    RowP.assign(n, 0.0);
    d.assign(n, 0.0);
    b.assign(n, 0.0);
    z.assign(n, 0.0);
    EigVals.assign(n, 0.0);
    EigVecs.assign(n * n, 0.0);
  } catch (const std::bad_alloc&) {
    FreeState();
    throw ENUVMath2Error("CalcEigVec: not enough memory");
  }
  AbortMathProc = false;

  // Read the diagonal and the strict upper triangle (row r < column c); cells beyond
  // the matrix's rows read as 0.
  const size_t MatRows = static_cast<size_t>(Mat->NrOfRows());
  double* A = Mat->Data();
  for (size_t c = 0; c < n; ++c) {
    const double* Column = A + c * MatRows;
    std::copy(Column, Column + std::min(c, MatRows), U.begin() + static_cast<std::ptrdiff_t>(c * n));
    d[c] = c < MatRows ? Column[c] : 0.0;
  }
  double* V = EigVecs.data();  // row i = eigenvector i during the iteration
  for (size_t i = 0; i < n; ++i) {
    V[i * n + i] = 1.0;
    b[i] = d[i];
  }

  const RotateRowsFn RotateRows =
      simd::SimdPick<RotateRowsFn>(RotateRowsBaseline, RotateRowsAVX2, RotateRowsAVX512);
  bool Converged = false;
  bool Finished = false;
  int Pass = 1;
  while (!Finished && !AbortMathProc) {
    MathProgressStep();
    double sm = 0.0;
    for (size_t p = 0; p + 1 < n; ++p)
      for (size_t q = p + 1; q < n; ++q) sm += std::fabs(U[q * n + p]);
    if (sm == 0.0) {
      Finished = true;
      Converged = true;
    } else {
      const double Tresh = Pass < 4 ? 0.2 * sm / (static_cast<double>(N) * static_cast<double>(N)) : 0.0;
      bool Stop = false;
      for (size_t p = 0; p + 1 < n && !Stop; ++p) {
        double* Colp = U.data() + p * n;
        for (size_t j = p + 1; j < n; ++j) RowP[j] = U[j * n + p];
        for (size_t q = p + 1; q < n; ++q) {
          if (AbortMathProc) {
            Stop = true;
            break;
          }
          MathProgressStep();
          const double apq = RowP[q];
          const double g = 200.0 * std::fabs(apq);
          const Extended dp = std::fabs(d[p]);
          const Extended dq = std::fabs(d[q]);
          if (Pass > 4 && dp + static_cast<Extended>(g) == dp && dq + static_cast<Extended>(g) == dq) {
            RowP[q] = 0.0;
          } else if (std::fabs(apq) > Tresh) {
            double h = d[q] - d[p];
            double t;
            if (std::fabs(h) + g == std::fabs(h)) {
              t = apq / h;
            } else {
              const double theta = h / (2.0 * apq);
              t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
              if (theta < 0.0) t = -t;
            }
            const double c = 1.0 / std::sqrt(t * t + 1.0);
            const double s = t * c;
            const double tau = s / (1.0 + c);
            h = t * apq;
            z[p] -= h;
            z[q] += h;
            d[p] -= h;
            d[q] += h;
            RowP[q] = 0.0;
            double* Colq = U.data() + q * n;
            // The pairs (a_jp, a_jq) for j < p, (a_pj, a_jq) for p < j < q, (a_pj, a_qj) for
            // j > q, then the eigenvectors p and q.
            RotateRows(Colp, Colq, p, s, tau);
            RotateRows(RowP.data() + p + 1, Colq + p + 1, q - p - 1, s, tau);
            for (size_t j = q + 1; j < n; ++j) Rotate(RowP[j], U[j * n + q], s, tau);
            RotateRows(V + p * n, V + q * n, n, s, tau);
          }
        }
        for (size_t j = p + 1; j < n; ++j) U[j * n + p] = RowP[j];
      }
      for (size_t i = 0; i < n; ++i) {
        b[i] += z[i];
        d[i] = b[i];
        z[i] = 0.0;
      }
    }
    ++Pass;
    if (Pass > 100) {
      Finished = true;
      Converged = false;
    }
  }

  // Results into the state (the eigenvectors into their columns) and the upper
  // triangle back into the matrix.
  std::copy(d.begin(), d.end(), EigVals.begin());
  for (size_t i = 0; i < n; ++i)
    for (size_t k = i + 1; k < n; ++k) std::swap(V[i * n + k], V[k * n + i]);
  for (size_t c = 0; c < n; ++c)
    std::copy(U.begin() + static_cast<std::ptrdiff_t>(c * n),
              U.begin() + static_cast<std::ptrdiff_t>(c * n + std::min(c, MatRows)), A + c * MatRows);
  Mat->Changed();
  return Converged;
}

double GetEigenResult(int EigNum, int Component) {
  const int N = static_cast<int>(EigVals.size());
  if (N == 0 || EigVecs.size() != static_cast<size_t>(N) * static_cast<size_t>(N)) return 0.0;
  if (EigNum < 1 || EigNum > N || Component < 0 || Component > N) return 0.0;
  if (Component == 0) return EigVals[static_cast<size_t>(EigNum - 1)];
  return EigVecs[static_cast<size_t>(Component - 1) * static_cast<size_t>(N) + static_cast<size_t>(EigNum - 1)];
}

int GetEigenSize() { return EigSize; }

void RemoveEigenMatrix() { FreeState(); }

bool CalcPrincComp(const TMatrix* DataMat, int LoCol, int HiCol, int LoRow, int HiRow, int CovarMode, bool Normalise) {
  if (DataMat == nullptr) return false;
  const int64_t NCov = static_cast<int64_t>(HiCol) - static_cast<int64_t>(LoCol) + 1;
  if (NCov > MaxEigenSize) return false;
  bool Ok;
  {
    TMatrix Covar;
    const int Size = static_cast<int>(std::max<int64_t>(NCov, 0));
    Covar.Resize(Size, Size);
    Ok = CalcCovar(DataMat, &Covar, LoCol, HiCol, LoRow, HiRow, CovarMode);
    if (Ok) Ok = CalcEigVec(&Covar);
  }
  if (!Ok) return false;

  const size_t n = EigVals.size();
  if (Normalise) {
    double s = 0.0;
    for (size_t i = 0; i < n; ++i) s += std::fabs(EigVals[i]);
    if (s != 0.0)
      for (size_t i = 0; i < n; ++i) EigVals[i] = EigVals[i] / s;
  }
  // Selection sort, descending; a non-positive eigenvalue is never moved forward.
  for (size_t i = 0; i < n; ++i) {
    double Max = 0.0;
    size_t Best = n;
    for (size_t j = i; j < n; ++j) {
      if (EigVals[j] > Max) {
        Max = EigVals[j];
        Best = j;
      }
    }
    if (Best < n && Best != i) {
      std::swap(EigVals[i], EigVals[Best]);
      for (size_t k = 0; k < n; ++k) std::swap(EigVecs[k * n + i], EigVecs[k * n + Best]);
    }
  }
  return true;
}

bool CalcPrincComp(const TMatrix* DataMat, int LoCol, int HiCol, int LoRow, int HiRow, int CovarMode) {
  return CalcPrincComp(DataMat, LoCol, HiCol, LoRow, HiRow, CovarMode, true);
}

}  // namespace nuv
