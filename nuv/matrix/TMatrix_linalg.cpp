// Linear algebra of TMatrix: products, element-wise and scalar arithmetic,
// transposition, trace, norms, LU decomposition, determinant, inversion, balancing.
//
// The matrix products accumulate every result element as the plain loop
//   s = 0.0; for i ascending: s += a(r, i) * b(i, c)
// does (one rounding for each product and each addition; the library is built
// without floating-point contraction), and are fast nevertheless: the operands are
// packed into panels and a register-blocked kernel keeps a small tile of result
// sums in registers while it runs through the inner index in ascending order. The
// inner index is cut into blocks processed in ascending order, the running sums
// living in the result between blocks, so no element's order of summation changes.
// The LU factorisation and the substitutions of the inversion are reorganised the
// same way (column sweeps that keep each element's order of subtractions). The tile
// kernel and the substitution kernel come in one variant per instruction-set level
// (nuv/platform/SimdVec.h): 2, 4 or 8 doubles per register, the same sums. The one
// packed product serves Multiply, MultiplyTransposed, TransposeAndMultiply and
// Square; the matrix-vector product runs the shared element-wise accumulation
// (nuv/platform/SimdKernels.h) over the columns.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/matrix/MatCommon.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/matrix/svd.h"
#include "nuv/platform/SimdKernels.h"
#include "nuv/platform/SimdVec.h"

namespace nuv {

namespace {

using Index = std::ptrdiff_t;

// Sign of the row permutation of the calling thread's last LU decomposition (+1 or -1).
thread_local int LUPermSign = 1;

// Pivots of smaller magnitude count as singular and are replaced by this value.
constexpr double LUTinyPivot = 1e-100;

[[noreturn]] void OutOfMemory(const TComponent* Sender) {
  throw ENUVMatrixError(ComponentMessage(Sender, "not enough memory on heap"));
}

template <class T>
std::vector<T> AllocOrThrow(const TComponent* Sender, size_t Count, T Value = T()) {
  try {
    return std::vector<T>(Count, Value);
  } catch (const std::bad_alloc&) {
    OutOfMemory(Sender);
  } catch (const std::length_error&) {
    OutOfMemory(Sender);
  }
}

// ===================================================================================
// Packed, register-blocked product kernel: C (m x p) += op(A) * op(B) (or -=).
// ===================================================================================

// A read-only operand: element (r, k) of op(X) is P[k * Ld + r], or P[r * Ld + k]
// when Trans (column-major storage with leading dimension Ld).
struct Operand {
  const double* P;
  Index Ld;
  bool Trans;
};

constexpr Index KC = 256;     // inner-index block
constexpr Index MC = 128;     // rows of a packed block of op(A)
constexpr Index NC = 512;     // columns of a packed block of op(B)
constexpr Index MaxTile = 24 * 8;  // largest register tile (rows x columns)

// Packs rows I0..I0+Mc-1, inner indices K0..K0+Kc-1 of op(A) into Mr-row slivers:
// sliver s holds, for each k, the Mr values of its rows (zeros beyond the block).
void PackA(const Operand& A, Index Mr, Index I0, Index Mc, Index K0, Index Kc, double* Dst) {
  for (Index ir = 0; ir < Mc; ir += Mr) {
    const Index mr = std::min(Mr, Mc - ir);
    if (!A.Trans) {
      const double* Src = A.P + K0 * A.Ld + I0 + ir;
      for (Index k = 0; k < Kc; ++k, Src += A.Ld, Dst += Mr) {
        Index r = 0;
        for (; r < mr; ++r) Dst[r] = Src[r];
        for (; r < Mr; ++r) Dst[r] = 0.0;
      }
    } else {
      for (Index r = 0; r < Mr; ++r) {
        if (r < mr) {
          const double* Src = A.P + (I0 + ir + r) * A.Ld + K0;
          for (Index k = 0; k < Kc; ++k) Dst[k * Mr + r] = Src[k];
        } else {
          for (Index k = 0; k < Kc; ++k) Dst[k * Mr + r] = 0.0;
        }
      }
      Dst += Kc * Mr;
    }
  }
}

// Packs inner indices K0..K0+Kc-1, columns J0..J0+Nc-1 of op(B) into Nr-column
// slivers, every value stored Rep times (Rep 2: a ready-made pair for the two-lane
// kernel; Rep 1: the wide kernels broadcast).
void PackB(const Operand& B, Index Nr, Index Rep, Index K0, Index Kc, Index J0, Index Nc, double* Dst) {
  for (Index jr = 0; jr < Nc; jr += Nr) {
    const Index nr = std::min(Nr, Nc - jr);
    for (Index k = 0; k < Kc; ++k)  // the sliver is written in order
      for (Index c = 0; c < Nr; ++c) {
        double v = 0.0;
        if (c < nr) v = B.Trans ? B.P[(K0 + k) * B.Ld + J0 + jr + c] : B.P[(J0 + jr + c) * B.Ld + K0 + k];
        for (Index t = 0; t < Rep; ++t) *Dst++ = v;
      }
  }
}

// C tile (MV * W rows x NR columns, column stride Ldc) op= the sum over k of the
// packed slivers, the running sums kept in registers, k ascending. With Dup the
// B values come as W-fold copies, otherwise one each.
#if defined(NUV_SIMD_VECTORS)
template <int W, int MV, int NR, bool Dup, bool Sub>
NUV_KERNEL_INLINE void TileKernel(Index Kc, const double* Pa, const double* Pb, double* C, Index Ldc) {
  using V = typename simd::Vec<W>::Type;
  V Acc[NR][MV];
  NUV_UNROLL for (int c = 0; c < NR; ++c)
    NUV_UNROLL for (int v = 0; v < MV; ++v) Acc[c][v] = NUV_VEC_LOAD(W, C + c * Ldc + v * W);
  for (Index k = 0; k < Kc; ++k, Pa += MV * W, Pb += NR * (Dup ? W : 1)) {
    V a[MV];
    NUV_UNROLL for (int v = 0; v < MV; ++v) a[v] = NUV_VEC_LOAD(W, Pa + v * W);
    NUV_UNROLL for (int c = 0; c < NR; ++c) {
      if constexpr (Dup) {
        const V b = NUV_VEC_LOAD(W, Pb + c * W);
        NUV_UNROLL for (int v = 0; v < MV; ++v) {
          if constexpr (Sub)
            Acc[c][v] -= a[v] * b;
          else
            Acc[c][v] += a[v] * b;
        }
      } else {
        const double b = Pb[c];  // a scalar operand is spread over the lanes
        NUV_UNROLL for (int v = 0; v < MV; ++v) {
          if constexpr (Sub)
            Acc[c][v] -= a[v] * b;
          else
            Acc[c][v] += a[v] * b;
        }
      }
    }
  }
  NUV_UNROLL for (int c = 0; c < NR; ++c)
    NUV_UNROLL for (int v = 0; v < MV; ++v) NUV_VEC_AT(W, C + c * Ldc + v * W) = Acc[c][v];
}
#endif

using TileFn = void (*)(Index Kc, const double* Pa, const double* Pb, double* C, Index Ldc);

// The register tile of one instruction-set level.
struct TileSpec {
  Index MR;   // rows
  Index NR;   // columns
  Index Rep;  // copies of each packed B value
  TileFn Add;
  TileFn Sub;
};

#if defined(NUV_SIMD_VECTORS)
template <bool Sub>
void TileBaseline(Index Kc, const double* Pa, const double* Pb, double* C, Index Ldc) {
  TileKernel<2, 2, 4, true, Sub>(Kc, Pa, Pb, C, Ldc);
}
template <bool Sub>
NUV_TARGET_AVX2 void TileAVX2(Index Kc, const double* Pa, const double* Pb, double* C, Index Ldc) {
  TileKernel<4, 2, 4, false, Sub>(Kc, Pa, Pb, C, Ldc);
}
template <bool Sub>
NUV_TARGET_AVX512 void TileAVX512(Index Kc, const double* Pa, const double* Pb, double* C, Index Ldc) {
  TileKernel<8, 3, 8, false, Sub>(Kc, Pa, Pb, C, Ldc);
}
const TileSpec& ActiveTile() {
  static const TileSpec Baseline{4, 4, 2, TileBaseline<false>, TileBaseline<true>};
  static const TileSpec AVX2{8, 4, 1, TileAVX2<false>, TileAVX2<true>};
  static const TileSpec AVX512{24, 8, 1, TileAVX512<false>, TileAVX512<true>};
  return *simd::SimdPick(&Baseline, &AVX2, &AVX512);
}
#else
template <bool Sub>
void TilePlain(Index Kc, const double* Pa, const double* Pb, double* C, Index Ldc) {
  double Acc[4][4];
  for (Index c = 0; c < 4; ++c)
    for (Index r = 0; r < 4; ++r) Acc[c][r] = C[c * Ldc + r];
  for (Index k = 0; k < Kc; ++k, Pa += 4, Pb += 4)
    for (Index c = 0; c < 4; ++c)
      for (Index r = 0; r < 4; ++r) {
        if constexpr (Sub)
          Acc[c][r] -= Pa[r] * Pb[c];
        else
          Acc[c][r] += Pa[r] * Pb[c];
      }
  for (Index c = 0; c < 4; ++c)
    for (Index r = 0; r < 4; ++r) C[c * Ldc + r] = Acc[c][r];
}
const TileSpec& ActiveTile() {
  static const TileSpec Plain{4, 4, 1, TilePlain<false>, TilePlain<true>};
  return Plain;
}
#endif

// C (M x P, column-major, leading dimension Ldc) op= op(A) (M x K) * op(B) (K x P).
// Every C element receives its K products in ascending k, one rounding per step, on
// top of the value it holds, whatever the tile. C must not overlap A or B.
template <bool Sub>
void Gemm(Index M, Index P, Index K, const Operand& A, const Operand& B, double* C, Index Ldc) {
  if (M <= 0 || P <= 0 || K <= 0) return;
  const TileSpec& T = ActiveTile();
  const TileFn Tile = Sub ? T.Sub : T.Add;
  const Index MR = T.MR, NR = T.NR;
  const Index Kb = std::min(K, KC);
  const Index Mb = std::min((M + MR - 1) / MR, (MC + MR - 1) / MR) * MR;
  const Index Nb = std::min((P + NR - 1) / NR, (NC + NR - 1) / NR) * NR;
  std::vector<double> BufA(static_cast<size_t>(Mb * Kb));
  std::vector<double> BufB(static_cast<size_t>(Nb * Kb * T.Rep));
  double Edge[MaxTile];
  for (Index j0 = 0; j0 < P; j0 += Nb) {
    const Index nc = std::min(Nb, P - j0);
    for (Index k0 = 0; k0 < K; k0 += KC) {
      const Index kc = std::min(KC, K - k0);
      PackB(B, NR, T.Rep, k0, kc, j0, nc, BufB.data());
      for (Index i0 = 0; i0 < M; i0 += Mb) {
        const Index mc = std::min(Mb, M - i0);
        PackA(A, MR, i0, mc, k0, kc, BufA.data());
        for (Index jr = 0; jr < nc; jr += NR) {
          const Index nr = std::min(NR, nc - jr);
          const double* Pb = BufB.data() + jr * kc * T.Rep;
          for (Index ir = 0; ir < mc; ir += MR) {
            const Index mr = std::min(MR, mc - ir);
            const double* Pa = BufA.data() + ir * kc;
            double* Ct = C + (j0 + jr) * Ldc + i0 + ir;
            if (mr == MR && nr == NR) {
              Tile(kc, Pa, Pb, Ct, Ldc);
            } else {
              for (Index c = 0; c < NR; ++c)
                for (Index r = 0; r < MR; ++r) Edge[c * MR + r] = (c < nr && r < mr) ? Ct[c * Ldc + r] : 0.0;
              Tile(kc, Pa, Pb, Edge, MR);
              for (Index c = 0; c < nr; ++c)
                for (Index r = 0; r < mr; ++r) Ct[c * Ldc + r] = Edge[c * MR + r];
            }
          }
        }
      }
    }
  }
}

// Columns solved side by side by the substitutions of the inversion.
constexpr Index SubstWidth = 16;

// S[c] -= Row[j] * Y[j * SubstWidth + c] for j = J0..J1-1 ascending, every c its own
// chain of subtractions (c = 0..SubstWidth-1).
#if defined(NUV_SIMD_VECTORS)
template <int W>
NUV_KERNEL_INLINE void SubtractRowTermsW(double* S, const double* Row, const double* Y, Index J0, Index J1) {
  using V = typename simd::Vec<W>::Type;
  constexpr int MV = SubstWidth / W;
  V s[MV];
  NUV_UNROLL for (int v = 0; v < MV; ++v) s[v] = NUV_VEC_LOAD(W, S + v * W);
  for (Index j = J0; j < J1; ++j) {
    const double l = Row[j];
    const double* y = Y + j * SubstWidth;
    NUV_UNROLL for (int v = 0; v < MV; ++v) s[v] -= l * NUV_VEC_LOAD(W, y + v * W);
  }
  NUV_UNROLL for (int v = 0; v < MV; ++v) NUV_VEC_AT(W, S + v * W) = s[v];
}
void SubtractRowTermsBaseline(double* S, const double* Row, const double* Y, Index J0, Index J1) {
  SubtractRowTermsW<simd::WidthBaseline>(S, Row, Y, J0, J1);
}
NUV_TARGET_AVX2 void SubtractRowTermsAVX2(double* S, const double* Row, const double* Y, Index J0, Index J1) {
  SubtractRowTermsW<simd::WidthAVX2>(S, Row, Y, J0, J1);
}
NUV_TARGET_AVX512 void SubtractRowTermsAVX512(double* S, const double* Row, const double* Y, Index J0, Index J1) {
  SubtractRowTermsW<simd::WidthAVX512>(S, Row, Y, J0, J1);
}
using SubtractRowTermsFn = void (*)(double*, const double*, const double*, Index, Index);
SubtractRowTermsFn SubtractRowTermsKernel() {
  return simd::SimdPick<SubtractRowTermsFn>(SubtractRowTermsBaseline, SubtractRowTermsAVX2, SubtractRowTermsAVX512);
}
#else
void SubtractRowTermsPlain(double* S, const double* Row, const double* Y, Index J0, Index J1) {
  for (Index j = J0; j < J1; ++j) {
    const double l = Row[j];
    const double* y = Y + j * SubstWidth;
    for (Index c = 0; c < SubstWidth; ++c) S[c] -= l * y[c];
  }
}
using SubtractRowTermsFn = void (*)(double*, const double*, const double*, Index, Index);
SubtractRowTermsFn SubtractRowTermsKernel() { return SubtractRowTermsPlain; }
#endif
// y[c] = sum over k ascending of b[k] * A(k, c), each from 0.0, for the columns
// c = 0..n-1 of the m-row column-major A. The wide variants take 2W columns at a
// time (two independent sums per lane) and W rows at a time: the W x W block of each
// W columns is turned in registers, so that a vector holds one row of W columns and
// the sums advance in row order.
void TransposedTimesTail(const double* A, Index m, Index c, Index n, const double* b, double* y) {
  for (; c + 3 < n; c += 4) {
    const double* Col = A + c * m;
    Dot4(b, Col, Col + m, Col + 2 * m, Col + 3 * m, m, y + c);
  }
  for (; c < n; ++c) y[c] = Dot1(b, A + c * m, m);
}
#if defined(NUV_SIMD_VECTORS)
// One step of the transposition of W vectors of W lanes: the lanes whose index has
// bit H set are exchanged between vectors i and i + H.
template <int W, int H, size_t... L>
NUV_KERNEL_INLINE void ExchangeLanes(typename simd::Vec<W>::Type& a, typename simd::Vec<W>::Type& b,
                                     std::index_sequence<L...>) {
  const typename simd::Vec<W>::Type x = a, z = b;
  a = __builtin_shufflevector(x, z, ((L & H) ? W + L - H : L)...);
  b = __builtin_shufflevector(x, z, ((L & H) ? W + L : L + H)...);
}
template <int W, int H = W / 2>
NUV_KERNEL_INLINE void TransposeBlock(typename simd::Vec<W>::Type* T) {
  if constexpr (H >= 1) {
    NUV_UNROLL for (int i = 0; i < W; ++i)
      if ((i & H) == 0) ExchangeLanes<W, H>(T[i], T[i + H], std::make_index_sequence<W>());
    TransposeBlock<W, H / 2>(T);
  }
}
template <int W>
NUV_KERNEL_INLINE void TransposedTimesW(const double* A, Index m, Index n, const double* b, double* y) {
  using V = typename simd::Vec<W>::Type;
  constexpr int G = 2;  // groups of W columns, each with its own sums
  Index c = 0;
  for (; c + G * W <= n; c += G * W) {
    V Acc[G];
    NUV_UNROLL for (int g = 0; g < G; ++g) Acc[g] = V{};
    Index k = 0;
    for (; k + W <= m; k += W)
      NUV_UNROLL for (int g = 0; g < G; ++g) {
        V T[W];
        NUV_UNROLL for (int l = 0; l < W; ++l) T[l] = NUV_VEC_LOAD(W, A + (c + g * W + l) * m + k);
        TransposeBlock<W>(T);
        NUV_UNROLL for (int l = 0; l < W; ++l) Acc[g] += b[k + l] * T[l];
      }
    for (; k < m; ++k)
      NUV_UNROLL for (int g = 0; g < G; ++g) {
        V Row;
        NUV_UNROLL for (int l = 0; l < W; ++l) Row[l] = A[(c + g * W + l) * m + k];
        Acc[g] += b[k] * Row;
      }
    NUV_UNROLL for (int g = 0; g < G; ++g) NUV_VEC_AT(W, y + c + g * W) = Acc[g];
  }
  TransposedTimesTail(A, m, c, n, b, y);
}
void TransposedTimesBaseline(const double* A, Index m, Index n, const double* b, double* y) {
  TransposedTimesW<simd::WidthBaseline>(A, m, n, b, y);
}
NUV_TARGET_AVX2 void TransposedTimesAVX2(const double* A, Index m, Index n, const double* b, double* y) {
  TransposedTimesW<simd::WidthAVX2>(A, m, n, b, y);
}
NUV_TARGET_AVX512 void TransposedTimesAVX512(const double* A, Index m, Index n, const double* b, double* y) {
  TransposedTimesW<simd::WidthAVX512>(A, m, n, b, y);
}
using TransposedTimesFn = void (*)(const double*, Index, Index, const double*, double*);
TransposedTimesFn TransposedTimesKernel() {
  return simd::SimdPick<TransposedTimesFn>(TransposedTimesBaseline, TransposedTimesAVX2, TransposedTimesAVX512);
}
#else
void TransposedTimesPlain(const double* A, Index m, Index n, const double* b, double* y) {
  TransposedTimesTail(A, m, 0, n, b, y);
}
using TransposedTimesFn = void (*)(const double*, Index, Index, const double*, double*);
TransposedTimesFn TransposedTimesKernel() { return TransposedTimesPlain; }
#endif

// ===================================================================================
// Crout LU factorisation (implicit scaling, partial pivoting, ties to the later row)
// ===================================================================================

// Row scales of the n x n column-major array a: s_i = 1 / max_c |a(i, c)|. Returns
// false when some row's maximum is 0.0 (a zero row; NaN entries are never a maximum).
bool RowScales(const double* a, Index n, double* s) {
  std::fill(s, s + n, 0.0);  // holds the row maxima first
  for (Index c = 0; c < n; ++c) {
    const double* Col = a + c * n;
    for (Index i = 0; i < n; ++i) {
      const double t = std::fabs(Col[i]);
      if (t > s[i]) s[i] = t;
    }
  }
  for (Index i = 0; i < n; ++i) {
    if (s[i] == 0.0) return false;
    s[i] = 1.0 / s[i];
  }
  return true;
}

// Columns processed together by the factorisation (their updates from the columns
// before them run as one packed product).
constexpr Index LUGroup = 64;

// Factorises the n x n column-major array a in place (Crout's method in the order of
// its sums: a(i, j) -= a(i, k) * a(k, j) for k = 0, 1, ... ascending, then the pivot
// search over s_i * |a(i, j)| with >=, the exchange of whole rows with the exchange of
// the scales, the pivot floor and the division of the column below the pivot). Pivot
// rows are recorded in Indx (0-based), Sign is negated per exchange. BeforeColumn(j)
// runs before column j; when it returns true the factorisation stops (Aborted).
// Returns false when a pivot was below LUTinyPivot (it was replaced by LUTinyPivot
// and the factorisation went on) or on an abort.
template <class FBefore>
bool CroutFactor(double* a, Index n, double* s, int* Indx, int& Sign, FBefore&& BeforeColumn, bool& Aborted) {
  bool Result = true;
  Aborted = false;
  auto ColP = [a, n](Index j) { return a + j * n; };
  const simd::TAccumFn SubtractMultiple = simd::ProductSubtract();  // y[i] -= x * z[i]
  for (Index J0 = 0; J0 < n; J0 += LUGroup) {
    const Index J1 = std::min(n, J0 + LUGroup);
    // Updates of the group's columns from the columns 0..J0-1, each element's terms
    // in ascending k: first the rows above J0 (whose final values feed the rest), a
    // unit lower triangular solve done in row blocks: the terms of the rows before
    // the block as one product, then the triangle inside the block ...
    for (Index B0 = 0; B0 < J0; B0 += LUGroup) {
      const Index B1 = std::min(J0, B0 + LUGroup);
      if (B0 > 0)
        Gemm<true>(B1 - B0, J1 - J0, B0, Operand{a + B0, n, false}, Operand{a + J0 * n, n, false},
                   a + J0 * n + B0, n);
      for (Index k = B0; k + 1 < B1; ++k) {
        const double* Lk = ColP(k);
        for (Index j = J0; j < J1; ++j) {
          double* Cj = ColP(j);
          SubtractMultiple(Cj + k + 1, Lk + k + 1, Cj[k], static_cast<size_t>(B1 - k - 1));
        }
      }
    }
    // ... then the rows J0..n-1 as one product.
    if (J0 > 0)
      Gemm<true>(n - J0, J1 - J0, J0, Operand{a + J0, n, false}, Operand{a + J0 * n, n, false}, a + J0 * n + J0, n);
    // The group's columns one by one.
    for (Index j = J0; j < J1; ++j) {
      if (BeforeColumn(j)) {
        Aborted = true;
        return false;
      }
      double* Cj = ColP(j);
      for (Index k = J0; k < j; ++k) {
        SubtractMultiple(Cj + k + 1, ColP(k) + k + 1, Cj[k], static_cast<size_t>(n - k - 1));
      }
      double Big = 0.0;
      Index IMax = j;
      for (Index i = j; i < n; ++i) {
        const double Dum = s[i] * std::fabs(Cj[i]);
        if (Dum >= Big) {
          Big = Dum;
          IMax = i;
        }
      }
      if (IMax != j) {
        for (Index c = 0; c < n; ++c) std::swap(a[c * n + IMax], a[c * n + j]);
        Sign = -Sign;
        s[IMax] = s[j];
      }
      Indx[j] = static_cast<int>(IMax);
      if (std::fabs(Cj[j]) < LUTinyPivot) {
        Result = false;
        Cj[j] = LUTinyPivot;
      }
      if (j < n - 1) {
        const double Piv = Cj[j];
        for (Index i = j + 1; i < n; ++i) Cj[i] /= Piv;
      }
    }
  }
  return Result;
}

}  // namespace

// ===================================================================================
// products
// ===================================================================================

namespace {

// Stores the column-major Nc x Nr block Store into Res: resize, then every element
// through SetElem when Res has an OnChange handler (columns outer, rows inner), or a
// plain copy.
void PutResult(TMatrix* Res, int Nc, int Nr, const std::vector<double>& Store) {
  Res->Resize(Nc, Nr);
  if (Res->OnChange()) {
    for (int c = 1; c <= Nc; ++c)
      for (int r = 1; r <= Nr; ++r)
        Res->SetElem(c, r, Store[static_cast<size_t>(c - 1) * static_cast<size_t>(Nr) + static_cast<size_t>(r - 1)]);
  } else if (!Store.empty()) {
    std::copy(Store.begin(), Store.end(), Res->Data());
  }
}

void PutResult(TVector* Res, int N, const std::vector<double>& Store) {
  Res->SetNrOfElem(N);
  if (Res->OnChange()) {
    for (int i = 1; i <= N; ++i) Res->SetElem(i, Store[static_cast<size_t>(i - 1)]);
  } else {
    const int Count = std::min(N, Res->NrOfElem());
    if (Count > 0) {
      std::copy(Store.begin(), Store.begin() + Count, Res->Data());
      Res->SetIsEmpty(false);  // as SetElem would
    }
  }
}

// Res := op(A) (M x K) * op(B) (K x P), computed into a store of its own (Res may be
// an operand) and then stored as PutResult does; then OnChange of Self (the matrix
// whose product it is). Returns true.
bool PutProduct(TMatrix* Self, TMatrix* Res, Index M, Index P, Index K, const Operand& A, const Operand& B) {
  std::vector<double> C = AllocOrThrow<double>(Self, static_cast<size_t>(M) * static_cast<size_t>(P));
  Gemm<false>(M, P, K, A, B, C.data(), M);
  PutResult(Res, static_cast<int>(P), static_cast<int>(M), C);
  Self->Changed();
  return true;
}

// Res := the N-element vector that Compute(y) writes into a zeroed store, stored as
// PutResult does; then OnChange of Self. Returns true.
template <class F>
bool PutVectorProduct(TMatrix* Self, TVector* Res, Index N, F&& Compute) {
  std::vector<double> y = AllocOrThrow<double>(Self, static_cast<size_t>(N));
  Compute(y.data());
  PutResult(Res, static_cast<int>(N), y);
  Self->Changed();
  return true;
}

}  // namespace

bool TMatrix::Multiply(const TMatrix* MatB, TMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr || FNCol != MatB->FNRow) return false;
  return PutProduct(this, MatRes, FNRow, MatB->FNCol, FNCol, Operand{Mat.data(), FNRow, false},
                    Operand{MatB->Mat.data(), FNCol, false});
}

bool TMatrix::MultiplyTransposed(const TMatrix* MatB, TMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr || FNCol != MatB->FNCol) return false;
  return PutProduct(this, MatRes, FNRow, MatB->FNRow, FNCol, Operand{Mat.data(), FNRow, false},
                    Operand{MatB->Mat.data(), MatB->FNRow, true});
}

bool TMatrix::TransposeAndMultiply(const TMatrix* MatB, TMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr || FNRow != MatB->FNRow) return false;
  return PutProduct(this, MatRes, FNCol, MatB->FNCol, FNRow, Operand{Mat.data(), FNRow, true},
                    Operand{MatB->Mat.data(), FNRow, false});
}

bool TMatrix::EMult(const TMatrix* MatB, TMatrix* MatRes) {
  if (MatB == nullptr || MatRes == nullptr || FNCol != MatB->FNCol || FNRow != MatB->FNRow) return false;
  const size_t N = NElem();
  std::vector<double> C = AllocOrThrow<double>(this, N);
  for (size_t k = 0; k < N; ++k) C[k] = Mat[k] * MatB->Mat[k];
  PutResult(MatRes, FNCol, FNRow, C);
  Changed();
  return true;
}

bool TMatrix::Multiply(const TVector* VecB, TVector* VecRes) {
  if (VecB == nullptr || VecRes == nullptr || FNCol != VecB->NrOfElem()) return false;
  const Index m = FNRow, n = FNCol;
  return PutVectorProduct(this, VecRes, m, [&](double* y) {
    // y += b(i) * column i, i ascending, so that each y(r) sums in ascending i; a
    // chunk of y at a time, which stays in the first-level cache.
    constexpr Index RowChunk = 1024;
    const simd::TAccumFn Accum = simd::ProductAccum();
    for (Index r0 = 0; r0 < m; r0 += RowChunk) {
      const Index mr = std::min(RowChunk, m - r0);
      for (Index i = 0; i < n; ++i) Accum(y + r0, Mat.data() + i * m + r0, VecB->Data()[i], static_cast<size_t>(mr));
    }
  });
}

bool TMatrix::TransposeAndMultiply(const TVector* VecB, TVector* VecRes) {
  if (VecB == nullptr || VecRes == nullptr || FNRow != VecB->NrOfElem()) return false;
  return PutVectorProduct(this, VecRes, FNCol,
                          [&](double* y) { TransposedTimesKernel()(Mat.data(), FNRow, FNCol, VecB->Data(), y); });
}

// ===================================================================================
// in-place arithmetic
// ===================================================================================

bool TMatrix::Add(const TMatrix* MatB) {
  if (MatB == nullptr || MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  const size_t N = NElem();
  for (size_t k = 0; k < N; ++k) Mat[k] += MatB->Mat[k];
  Changed();
  return true;
}

bool TMatrix::Subtract(const TMatrix* MatB) {
  if (MatB == nullptr || MatB->FNCol != FNCol || MatB->FNRow != FNRow) return false;
  const size_t N = NElem();
  for (size_t k = 0; k < N; ++k) Mat[k] -= MatB->Mat[k];
  Changed();
  return true;
}

void TMatrix::SMult(double Scalar) {
  const size_t N = NElem();
  for (size_t k = 0; k < N; ++k) Mat[k] *= Scalar;
  Changed();
}

void TMatrix::SAdd(double Scalar) {
  const size_t N = NElem();
  for (size_t k = 0; k < N; ++k) Mat[k] += Scalar;
  Changed();
}

bool TMatrix::Transpose() {
  const int Nc = FNRow, Nr = FNCol;  // the new extents
  std::vector<double> Store = NewStore(Nc, Nr);
  const size_t m = static_cast<size_t>(FNRow), n = static_cast<size_t>(FNCol);
  // new (column r, row c) = old (column c, row r)
  for (size_t c = 0; c < n; ++c)
    for (size_t r = 0; r < m; ++r) Store[r * n + c] = Mat[c * m + r];
  TakeStore(Nc, Nr, std::move(Store));
  Changed();
  return true;
}

// ===================================================================================
// inversion, LU decomposition, determinant
// ===================================================================================

bool TMatrix::Invert() {
  if (FNCol != FNRow || FNCol <= 0) return false;
  const Index n = FNCol;
  const size_t nn = static_cast<size_t>(n);
  std::vector<int> Indx = AllocOrThrow<int>(this, nn);
  std::vector<double> Scale = AllocOrThrow<double>(this, nn);
  std::vector<double> Res = AllocOrThrow<double>(this, nn * nn);
  double* a = Mat.data();
  bool Result = true;

  // 1. Scaling; AbortMathProc is tested before each row.
  for (Index i = 0; i < n && Result; ++i)
    if (AbortMathProc.load()) Result = false;
  if (Result) Result = RowScales(a, n, Scale.data());

  // 2. Crout factorisation in place, the progress protocol before each column.
  if (Result) {
    int Sign = 1;
    bool Aborted = false;
    Result = CroutFactor(
        a, n, Scale.data(), Indx.data(), Sign,
        [](Index) {
          MathProgressStep();
          return AbortMathProc.load();
        },
        Aborted);
  }

  // 3. Substitution for the columns of the identity. The row exchanges recorded in
  // Indx move the 1 of identity column q to row Orig^-1(q); the columns are solved in
  // the order of these rows, solve column k holding its 1 at row k. The forward
  // substitution of a column starts at its first non-zero entry (row k) and the back
  // substitution runs from the last row up, each sum in ascending order, exactly as
  // one column at a time; SubstWidth columns are solved side by side, with the
  // factors read from a row-major copy.
  if (Result) {
    std::vector<int> Orig(nn);  // Orig[k]: the identity column whose 1 ends at row k
    for (Index k = 0; k < n; ++k) Orig[static_cast<size_t>(k)] = static_cast<int>(k);
    for (Index i = 0; i < n; ++i) std::swap(Orig[static_cast<size_t>(i)], Orig[static_cast<size_t>(Indx[i])]);
    std::vector<double> T = AllocOrThrow<double>(this, nn * nn);  // row i: L(i, j < i), U(i, j >= i)
    for (Index j = 0; j < n; ++j)
      for (Index i = 0; i < n; ++i) T[static_cast<size_t>(i * n + j)] = a[j * n + i];

    constexpr Index NB = SubstWidth;
    const SubtractRowTermsFn SubtractRowTerms = SubtractRowTermsKernel();
    std::vector<double> Y = AllocOrThrow<double>(this, nn * NB);  // rows of the NB columns
    for (Index c0 = 0; c0 < n && Result; c0 += NB) {
      const Index nb = std::min(NB, n - c0);
      for (Index q = 0; q < nb; ++q) {
        MathProgressStep();
        if (AbortMathProc.load()) {
          Result = false;
          break;
        }
      }
      if (!Result) break;
      // Forward substitution L y = e (unit lower triangle).
      std::fill(Y.begin(), Y.begin() + static_cast<std::ptrdiff_t>(c0 * NB), 0.0);
      for (Index i = c0; i < n; ++i) {
        const double* Row = T.data() + i * n;
        double S[NB];
        for (Index c = 0; c < NB; ++c) S[c] = (c0 + c == i) ? 1.0 : 0.0;
        // Terms j < c0 + NB reach only the columns c <= j (column c starts at row c).
        const Index jt = std::min(i, c0 + NB);
        for (Index j = c0; j < jt; ++j) {
          const double l = Row[j];
          const double* Yj = Y.data() + j * NB;
          for (Index c = 0; c <= j - c0; ++c) S[c] -= l * Yj[c];
        }
        SubtractRowTerms(S, Row, Y.data(), c0 + NB, i);
        std::copy(S, S + NB, Y.data() + i * NB);
      }
      // Back substitution U x = y, from the last row up, in place.
      for (Index i = n - 1; i >= 0; --i) {
        const double* Row = T.data() + i * n;
        double S[NB];
        std::copy(Y.data() + i * NB, Y.data() + (i + 1) * NB, S);
        SubtractRowTerms(S, Row, Y.data(), i + 1, n);
        const double Piv = Row[i];
        for (Index c = 0; c < NB; ++c) Y[static_cast<size_t>(i * NB + c)] = S[c] / Piv;
      }
      for (Index c = 0; c < nb; ++c) {
        double* Dst = Res.data() + static_cast<size_t>(Orig[static_cast<size_t>(c0 + c)]) * nn;
        for (Index i = 0; i < n; ++i) Dst[i] = Y[static_cast<size_t>(i * NB + c)];
      }
    }
    if (Result) std::copy(Res.begin(), Res.end(), Mat.begin());
  }

  // 4. One OnChange, whatever the result.
  Changed();
  return Result;
}

bool TMatrix::LUdecomposition(TMatrix* MatL, TMatrix* MatU) const {
  if (FNCol != FNRow || MatL == nullptr || MatU == nullptr) return false;
  const int N = FNCol;
  const size_t nn = static_cast<size_t>(N);
  LUPermSign = 1;
  // A copy of A first, so that a result object that is A itself reads the old values.
  const std::vector<double> ACopy(Mat.begin(), Mat.begin() + static_cast<std::ptrdiff_t>(nn * nn));
  MatL->Resize(N, N);
  MatL->Fill(0.0);
  MatU->Resize(N, N);
  if (MatU->OnChange()) {
    for (int c = 1; c <= N; ++c)
      for (int r = 1; r <= N; ++r) MatU->SetElem(c, r, ACopy[static_cast<size_t>(c - 1) * nn + static_cast<size_t>(r - 1)]);
  } else if (N > 0) {
    std::copy(ACopy.begin(), ACopy.end(), MatU->Data());
  }
  MatU->Changed();
  if (N == 0) return true;

  std::vector<double> Scale = AllocOrThrow<double>(this, nn);
  std::vector<int> Indx = AllocOrThrow<int>(this, nn);
  double* u = MatU->Data();
  if (!RowScales(u, N, Scale.data())) return false;
  bool Aborted = false;
  int Sign = 1;
  bool Result = CroutFactor(u, N, Scale.data(), Indx.data(), Sign, [](Index) { return false; }, Aborted);
  LUPermSign = Sign;
  if (Result) {
    for (int i = 1; i <= N; ++i) MatL->SetElem(i, i, 1.0);
    for (int c = 1; c < N; ++c)
      for (int r = c + 1; r <= N; ++r) {
        MatL->SetElem(c, r, MatU->Elem(c, r));
        MatU->SetElem(c, r, 0.0);
      }
  }
  return Result;
}

double TMatrix::Determinant() const {
  if (FNCol != FNRow) return 0.0;
  if (FNCol == 0) {
    LUPermSign = 1;
    return 1.0;
  }
  // The decomposition of LUdecomposition on a private copy; the product of U's
  // diagonal in ascending order, times the permutation sign.
  const Index n = FNCol;
  const size_t nn = static_cast<size_t>(n);
  std::vector<double> U = AllocOrThrow<double>(this, nn * nn);
  std::copy(Mat.begin(), Mat.begin() + static_cast<std::ptrdiff_t>(nn * nn), U.begin());
  std::vector<double> Scale = AllocOrThrow<double>(this, nn);
  std::vector<int> Indx = AllocOrThrow<int>(this, nn);
  LUPermSign = 1;
  if (!RowScales(U.data(), n, Scale.data())) return 0.0;
  bool Aborted = false;
  int Sign = 1;
  const bool Ok = CroutFactor(U.data(), n, Scale.data(), Indx.data(), Sign, [](Index) { return false; }, Aborted);
  LUPermSign = Sign;
  if (!Ok) return 0.0;
  double Prod = 1.0;
  for (Index i = 0; i < n; ++i) Prod *= U[static_cast<size_t>(i * n + i)];
  return LUPermSign * Prod;
}

// ===================================================================================
// balancing, Gram matrix, trace, norms
// ===================================================================================

bool TMatrix::Balance() {
  if (FNCol != FNRow) return false;
  const Index n = FNCol;
  double* a = Mat.data();
  constexpr int MaxPasses = 1000;
  for (int Pass = 0; Pass < MaxPasses; ++Pass) {
    double MaxF = 0.0;
    for (Index i = 0; i < n; ++i) {
      double r = 0.0, c = 0.0;
      for (Index j = 0; j < n; ++j) {
        if (j == i) continue;
        r += std::fabs(a[j * n + i]);  // A(i, j): row i
        c += std::fabs(a[i * n + j]);  // A(j, i): column i
      }
      if (r == 0.0 || c == 0.0) continue;
      const double f = std::sqrt(r / c);
      if (f > MaxF) MaxF = f;
      for (Index j = 0; j < n; ++j) {
        if (j == i) continue;
        a[j * n + i] /= f;
        a[i * n + j] *= f;
      }
    }
    if (!(MaxF >= 1.05)) break;
  }
  return true;
}

bool TMatrix::Square(TMatrix* MatRes, double Norm) {
  if (MatRes == nullptr) return false;
  const Index m = FNRow, n = FNCol;
  // A result object that is A itself reads a copy.
  std::vector<double> Copy;
  const double* a = Mat.data();
  if (MatRes == this) {
    Copy.assign(Mat.begin(), Mat.end());
    a = Copy.data();
  }
  if (MatRes->FNCol != n || MatRes->FNRow != n) MatRes->TakeStore(static_cast<int>(n), static_cast<int>(n), NewStore(static_cast<int>(n), static_cast<int>(n)));
  double* C = MatRes->Mat.data();
  // Rows I0..I1-1 of the upper triangle at a time, as the product of columns I0..I1-1
  // of A (transposed) with columns I0..n-1 (the triangle below the block's diagonal
  // comes along and is overwritten by the mirror), each sum from 0.0 in ascending k;
  // then divided by Norm and mirrored. The abort test and the progress step of every
  // column of the block come first; an abort keeps the columns before it.
  constexpr Index SquareBlock = 144;  // a multiple of every level's tile rows
  bool Aborted = false;
  for (Index I0 = 0; I0 < n && !Aborted; I0 += SquareBlock) {
    Index I1 = std::min(n, I0 + SquareBlock);
    for (Index i = I0; i < I1; ++i) {
      if (AbortMathProc.load()) {
        I1 = i;
        Aborted = true;
        break;
      }
      MathProgressStep();
    }
    for (Index j = I0; j < n; ++j) std::fill(C + j * n + I0, C + j * n + I1, 0.0);
    Gemm<false>(I1 - I0, n - I0, m, Operand{a + I0 * m, m, true}, Operand{a + I0 * m, m, false}, C + I0 * n + I0, n);
    for (Index i = I0; i < I1; ++i)
      for (Index j = i; j < n; ++j) {
        const double v = C[j * n + i] / Norm;
        C[j * n + i] = v;
        C[i * n + j] = v;
      }
  }
  return !Aborted;
}

double TMatrix::Trace() const {
  if (FNCol != FNRow || FNCol == 0) return 0.0;
  const size_t n = static_cast<size_t>(FNCol);
  double Sum = 0.0;
  for (size_t i = 0; i < n; ++i) Sum += Mat[i * n + i];
  return Sum;
}

double TMatrix::Norm(TNormType nt) const {
  const size_t m = static_cast<size_t>(FNRow), n = static_cast<size_t>(FNCol);
  double Result = 0.0;
  switch (nt) {
    case TNormType::ntColwise:
      for (size_t c = 0; c < n; ++c) {
        double s = 0.0;
        for (size_t r = 0; r < m; ++r) s += std::fabs(Mat[c * m + r]);
        if (s > Result) Result = s;
      }
      break;
    case TNormType::ntRowwise: {
      std::vector<double> Rows = AllocOrThrow<double>(this, m);
      for (size_t c = 0; c < n; ++c)
        for (size_t r = 0; r < m; ++r) Rows[r] += std::fabs(Mat[c * m + r]);
      for (size_t r = 0; r < m; ++r)
        if (Rows[r] > Result) Result = Rows[r];
      break;
    }
    case TNormType::ntSpectral: {
      if (n == 0) break;
      std::vector<double> Work = AllocOrThrow<double>(this, m * n);
      std::copy(Mat.begin(), Mat.begin() + static_cast<std::ptrdiff_t>(m * n), Work.begin());
      std::vector<double> W = AllocOrThrow<double>(this, n);
      if (!GolubReinschSVD(FNRow, FNCol, Work, W, std::span<double>()))
        throw ENUVMatrixError("near singular covariance matrix");
      for (size_t i = 0; i < n; ++i)
        if (W[i] > Result) Result = W[i];
      break;
    }
    case TNormType::ntFrobenius: {
      const size_t N = m * n;
      double s = 0.0;
      for (size_t k = 0; k < N; ++k) s += Mat[k] * Mat[k];
      Result = std::sqrt(s);
      break;
    }
    default:
      break;
  }
  return Result;
}

}  // namespace nuv
