// Covariance family of a data matrix and the Mahalanobis distance.
//
// CalcCovar keeps the summation order of the plain pair-by-pair loop (each element a
// double sum over the observations in row order) but computes several pairs at once:
// the rows are taken in chunks, a chunk of the needed columns is copied into a small
// row-major buffer (centred for modes 1 to 3, as x - mean exactly as the plain loop
// computes it), and for every variable i of a group the accumulators of the pairs
// (i, 1..i) advance together over the chunk's rows. Each accumulator still sees its
// own terms in row order, so the results equal those of the plain loop bit for bit;
// the accumulators advance 2, 4 or 8 at a time by the instruction-set level.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/math2/multivariate.h"
#include "nuv/platform/SimdVec.h"

namespace nuv {

namespace {

// Variables whose pairs are computed together (one pass over the data per group; the
// whole data in one pass up to this many variables).
constexpr int kGroup = 64;

// One progress report of a finished pair: ProcStat grows by the number of observations.
inline void PairProgress(double NObs) { MathProgressStep(NObs); }

// The kinds of term of pair (i, j) in row k: x_i * x_j (modes 0, 1), x_i * x_j / f
// (modes 2, 3; f per pair) or (x_i - x_j)^2 (mode 4).
enum TTermKind { tkProduct, tkScaledProduct, tkSquaredDiff };

template <int Kind>
inline double Term(double bi, double bj, const double* f, int j) {
  if constexpr (Kind == tkProduct) {
    return bi * bj;
  } else if constexpr (Kind == tkScaledProduct) {
    return (bi * bj) / f[j];
  } else {
    const double t = bi - bj;
    return t * t;
  }
}

// Adds the terms of rows 0..nr-1 of the chunk (row k at Buf + k * Ld) for the pairs
// (i, 0..np-1) to a[0..np-1]. Four rows at a time, each accumulator still adding its
// terms one by one in row order; W accumulators side by side.
template <int Kind, int W>
NUV_KERNEL_INLINE void AccumChunkW(double* __restrict a, const double* __restrict Buf, size_t Ld, int nr, int i,
                                   int np, const double* __restrict f) {
  int k = 0;
  for (; k + 4 <= nr; k += 4) {
    const double* r0 = Buf + static_cast<size_t>(k) * Ld;
    const double* r1 = r0 + Ld;
    const double* r2 = r1 + Ld;
    const double* r3 = r2 + Ld;
    const double b0 = r0[i], b1 = r1[i], b2 = r2[i], b3 = r3[i];
    int j = 0;
#if defined(NUV_SIMD_VECTORS)
    using V = typename simd::Vec<W>::Type;
    for (; j + W <= np; j += W) {
      V s = NUV_VEC_LOAD(W, a + j);
      if constexpr (Kind == tkProduct) {
        s += b0 * NUV_VEC_LOAD(W, r0 + j);
        s += b1 * NUV_VEC_LOAD(W, r1 + j);
        s += b2 * NUV_VEC_LOAD(W, r2 + j);
        s += b3 * NUV_VEC_LOAD(W, r3 + j);
      } else if constexpr (Kind == tkScaledProduct) {
        const V fj = NUV_VEC_LOAD(W, f + j);
        s += (b0 * NUV_VEC_LOAD(W, r0 + j)) / fj;
        s += (b1 * NUV_VEC_LOAD(W, r1 + j)) / fj;
        s += (b2 * NUV_VEC_LOAD(W, r2 + j)) / fj;
        s += (b3 * NUV_VEC_LOAD(W, r3 + j)) / fj;
      } else {
        V t = b0 - NUV_VEC_LOAD(W, r0 + j);
        s += t * t;
        t = b1 - NUV_VEC_LOAD(W, r1 + j);
        s += t * t;
        t = b2 - NUV_VEC_LOAD(W, r2 + j);
        s += t * t;
        t = b3 - NUV_VEC_LOAD(W, r3 + j);
        s += t * t;
      }
      NUV_VEC_AT(W, a + j) = s;
    }
#endif
    for (; j < np; ++j) {
      double s = a[j];
      s += Term<Kind>(b0, r0[j], f, j);
      s += Term<Kind>(b1, r1[j], f, j);
      s += Term<Kind>(b2, r2[j], f, j);
      s += Term<Kind>(b3, r3[j], f, j);
      a[j] = s;
    }
  }
  for (; k < nr; ++k) {
    const double* r0 = Buf + static_cast<size_t>(k) * Ld;
    const double b0 = r0[i];
    for (int j = 0; j < np; ++j) a[j] += Term<Kind>(b0, r0[j], f, j);
  }
}

using AccumFn = void (*)(double*, const double*, size_t, int, int, int, const double*);
template <int Kind>
void AccumBaseline(double* a, const double* Buf, size_t Ld, int nr, int i, int np, const double* f) {
  AccumChunkW<Kind, simd::WidthBaseline>(a, Buf, Ld, nr, i, np, f);
}
template <int Kind>
NUV_TARGET_AVX2 void AccumAVX2(double* a, const double* Buf, size_t Ld, int nr, int i, int np, const double* f) {
  AccumChunkW<Kind, simd::WidthAVX2>(a, Buf, Ld, nr, i, np, f);
}
template <int Kind>
NUV_TARGET_AVX512 void AccumAVX512(double* a, const double* Buf, size_t Ld, int nr, int i, int np, const double* f) {
  AccumChunkW<Kind, simd::WidthAVX512>(a, Buf, Ld, nr, i, np, f);
}
template <int Kind>
AccumFn AccumKernel() {
  return simd::SimdPick<AccumFn>(AccumBaseline<Kind>, AccumAVX2<Kind>, AccumAVX512<Kind>);
}

}  // namespace

bool CalcCovar(const TMatrix* DataMat, TMatrix* CovarMat, int LoCol, int HiCol, int LoRow, int HiRow, int Mode) {
  AbortMathProc = false;
  if (DataMat == nullptr || CovarMat == nullptr) return false;
  DataMat->MakeValidColRange(LoCol, HiCol);
  DataMat->MakeValidRowRange(LoRow, HiRow);
  const int NVar = HiCol - LoCol + 1;  // >= 0 after MakeValidColRange
  const int NObs = HiRow - LoRow + 1;
  if (CovarMat->NrOfColumns() < NVar || CovarMat->NrOfRows() < NVar) return false;

  const double n = static_cast<double>(NObs);
  const double d = n - 1.0;
  const size_t DataRows = static_cast<size_t>(DataMat->NrOfRows());

  // The data of the range; a private copy when the result overwrites the data.
  std::vector<double> DataCopy;
  const double* X = DataMat->Data();
  if (DataMat == CovarMat) {
    DataCopy.assign(X, X + DataRows * static_cast<size_t>(std::max(DataMat->NrOfColumns(), 1)));
    X = DataCopy.data();
  }
  // Column v (0-based within the range) starts at Col(v); rows are 0-based within the range.
  auto Col = [&](int v) {
    return X + static_cast<size_t>(LoCol - 1 + v) * DataRows + static_cast<size_t>(LoRow - 1);
  };

  // Means and variances: one pass over the rows, progress per row.
  std::vector<double> Mean(static_cast<size_t>(NVar), 0.0);
  std::vector<double> Var(static_cast<size_t>(NVar), 0.0);
  if (Mode >= 1) {
    std::vector<double> S(static_cast<size_t>(NVar), 0.0);
    std::vector<double> Q(static_cast<size_t>(NVar), 0.0);
    std::vector<const double*> Cols(static_cast<size_t>(NVar));
    for (int v = 0; v < NVar; ++v) Cols[static_cast<size_t>(v)] = Col(v);
    // Blocks of rows and of columns, so that few columns are read at a time; each sum
    // still runs over the rows in ascending order. The progress steps of a block's
    // rows follow it.
    constexpr int RowBlock = 1024, ColBlock = 8;
    for (int r0 = 0; r0 < NObs; r0 += RowBlock) {
      const int r1 = std::min(NObs, r0 + RowBlock);
      for (int v0 = 0; v0 < NVar; v0 += ColBlock) {
        const int v1 = std::min(NVar, v0 + ColBlock);
        for (int r = r0; r < r1; ++r)
          for (int v = v0; v < v1; ++v) {
            const double x = Cols[static_cast<size_t>(v)][r];
            S[static_cast<size_t>(v)] += x;
            Q[static_cast<size_t>(v)] += x * x;
          }
      }
      for (int r = r0; r < r1; ++r) MathProgressStep();
    }
    for (int v = 0; v < NVar; ++v) {
      const size_t k = static_cast<size_t>(v);
      Var[k] = (Q[k] - S[k] * S[k] / n) / d;
      Mean[k] = S[k] / n;
      // A constant column: its deviations are exactly 0 (the formulas above may leave a
      // rounding residue that a correlation divisor of 1e-38 would blow up).
      const double* c = Cols[k];
      bool Constant = NObs > 0;
      for (int r = 1; r < NObs && Constant; ++r) Constant = c[r] == c[0];
      if (Constant) {
        Mean[k] = c[0];
        Var[k] = 0.0;
      }
    }
  }

  const bool Centred = Mode >= 1 && Mode <= 3;
  const bool Computed = Mode >= 0 && Mode <= 4;
  double* R = CovarMat->Data();
  const size_t ResRows = static_cast<size_t>(CovarMat->NrOfRows());
  auto Store = [&](int i, int j, double Value) {  // 0-based variables
    R[static_cast<size_t>(j) * ResRows + static_cast<size_t>(i)] = Value;
    R[static_cast<size_t>(i) * ResRows + static_cast<size_t>(j)] = Value;
  };

  // Working storage: accumulators and divisors of one group, and one row chunk.
  std::vector<double> Acc;
  std::vector<double> F;
  std::vector<double> Buf;
  if (Computed && NVar > 0) {
    Acc.resize(static_cast<size_t>(kGroup) * static_cast<size_t>(NVar));
    if (Mode == 2 || Mode == 3) F.resize(Acc.size());
  }

  // The terms with a division (modes 2 and 3) take the two-lane variant at every
  // level: a divider delivers as many quotients per cycle at every vector width, and
  // the narrow variant measured faster (it keeps the wide units' clock out of it).
  const AccumFn Accum = Mode <= 1 ? AccumKernel<tkProduct>()
                        : Mode <= 3 ? AccumBaseline<tkScaledProduct>
                                    : AccumKernel<tkSquaredDiff>();
  bool Aborted = false;
  for (int i0 = 0; i0 < NVar && !Aborted; i0 += kGroup) {
    const int i1 = std::min(NVar, i0 + kGroup);  // variables i0..i1-1, pairs with j <= i
    if (Computed) {
      std::fill(Acc.begin(), Acc.end(), 0.0);
      if (!F.empty()) {
        for (int i = i0; i < i1; ++i) {
          double* f = F.data() + static_cast<size_t>(i - i0) * static_cast<size_t>(NVar);
          for (int j = 0; j <= i; ++j) {
            double fij = std::sqrt(Var[static_cast<size_t>(i)] * Var[static_cast<size_t>(j)]);
            if (fij == 0.0) fij = 1e-38;
            f[j] = fij;
          }
        }
      }
      // Rows per chunk: the chunk of i1 columns stays near 1 MiB (long runs of each
      // column are read at a time).
      const int Chunk = std::clamp(131072 / i1, 8, 2048);
      Buf.resize(static_cast<size_t>(Chunk) * static_cast<size_t>(i1));
      for (int r0 = 0; r0 < NObs; r0 += Chunk) {
        const int nr = std::min(Chunk, NObs - r0);
        for (int v = 0; v < i1; ++v) {
          const double* c = Col(v) + r0;
          double* b = Buf.data() + v;
          if (Centred) {
            const double m = Mean[static_cast<size_t>(v)];
            for (int k = 0; k < nr; ++k) b[static_cast<size_t>(k) * static_cast<size_t>(i1)] = c[k] - m;
          } else {
            for (int k = 0; k < nr; ++k) b[static_cast<size_t>(k) * static_cast<size_t>(i1)] = c[k];
          }
        }
        for (int i = i0; i < i1; ++i) {
          double* a = Acc.data() + static_cast<size_t>(i - i0) * static_cast<size_t>(NVar);
          const double* f = F.empty() ? nullptr : F.data() + static_cast<size_t>(i - i0) * static_cast<size_t>(NVar);
          // Mode 2 leaves out the pair (i, i): its correlation is 1.0 whatever the sum.
          Accum(a, Buf.data(), static_cast<size_t>(i1), nr, i, Mode == 2 ? i : i + 1, f);
        }
        // An abort from another thread stops the group early; no pair of it is stored.
        if (AbortMathProc) {
          Aborted = true;
          break;
        }
      }
    }
    if (Aborted) break;
    // Store the group's pairs in order, with their progress reports.
    for (int i = i0; i < i1 && !Aborted; ++i) {
      const double* a = Computed ? Acc.data() + static_cast<size_t>(i - i0) * static_cast<size_t>(NVar) : nullptr;
      for (int j = 0; j <= i; ++j) {
        if (AbortMathProc) {
          Aborted = true;
          break;
        }
        double Value = 0.0;
        if (Computed) {
          Value = a[j] / d;
          if (Mode == 3) Value = Value * Value;
          if (Mode == 2 && i == j) Value = 1.0;
        }
        Store(i, j, Value);
        PairProgress(n);
      }
    }
  }
  CovarMat->Changed();
  return !AbortMathProc;
}

double MahalanobisDistance(const TVector* x, const TVector* y, const TMatrix* InvCovar) {
  if (x == nullptr || y == nullptr || x->NrOfElem() != y->NrOfElem())
    throw ENUVVectorError("MahalanobisDistance: dimensions of vectors do not match");
  if (InvCovar == nullptr || InvCovar->NrOfColumns() != InvCovar->NrOfRows())
    throw ENUVVectorError("MahalanobisDistance: inverse covariance matrix is not quadratric");
  const int N = x->NrOfElem();
  if (InvCovar->NrOfColumns() != N)
    throw ENUVVectorError("MahalanobisDistance: dimension of vectors and inverse covariance matrix do not match");
  const double* xs = x->Data();
  const double* ys = y->Data();
  const double* S = InvCovar->Data();
  std::vector<double> Diff(static_cast<size_t>(N));
  for (int k = 0; k < N; ++k) Diff[static_cast<size_t>(k)] = xs[k] - ys[k];
  double D2 = 0.0;
  for (int i = 0; i < N; ++i) {
    // Row i of S: element (column j, row i) at j * N + i.
    double Inner = 0.0;
    for (int j = 0; j < N; ++j)
      Inner += S[static_cast<size_t>(j) * static_cast<size_t>(N) + static_cast<size_t>(i)] * Diff[static_cast<size_t>(j)];
    D2 += Diff[static_cast<size_t>(i)] * Inner;
  }
  if (D2 < 0.0)
    throw ENUVVectorError("MahalanobisDistance: the inverse covariance matrix must be symmetric and positive definite");
  return std::sqrt(D2);
}

}  // namespace nuv
