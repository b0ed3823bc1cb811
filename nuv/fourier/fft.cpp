// The radix-2 FFT kernel: plain order for small sizes and portable builds, and a
// wide variant per instruction-set level that does the same butterflies in an
// order kinder to registers and caches.
#include "nuv/fourier/fft.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

#include "nuv/platform/SimdVec.h"

namespace nuv::fft {

namespace {

// (a, b) -> (a + w b, a - w b) on the interleaved points at A and B.
inline void Butterfly(double* A, double* B, double Wr, double Wi) {
  const double Br = B[0];
  const double Bi = B[1];
  const double Tr = Wr * Br - Wi * Bi;
  const double Ti = Wr * Bi + Wi * Br;
  const double Ar = A[0];
  const double Ai = A[1];
  B[0] = Ar - Tr;
  B[1] = Ai - Ti;
  A[0] = Ar + Tr;
  A[1] = Ai + Ti;
}

// The plain order: the bit-reversal permutation (j runs through the bit-reversed
// values of i, each pair exchanged once), then stage after stage over all blocks.
void TransformPlain(double* D, size_t N, const double* Tw, bool Inverse) {
  size_t j = 0;
  for (size_t i = 0; i + 1 < N; ++i) {
    if (i < j) {
      std::swap(D[2 * i], D[2 * j]);
      std::swap(D[2 * i + 1], D[2 * j + 1]);
    }
    size_t Bit = N >> 1;
    while ((j & Bit) != 0) {
      j ^= Bit;
      Bit >>= 1;
    }
    j |= Bit;
  }
  for (size_t m = 2; m <= N; m <<= 1) {
    const size_t Half = m >> 1;
    const double* W = Tw + 2 * (Half - 1);
    for (size_t b = 0; b < N; b += m) {
      double* A = D + 2 * b;
      double* B = D + 2 * (b + Half);
      for (size_t k = 0; k < Half; ++k) Butterfly(A + 2 * k, B + 2 * k, W[2 * k], W[2 * k + 1]);
    }
  }
  if (Inverse) {
    const double InvN = 1.0 / static_cast<double>(N);
    for (size_t i = 0; i < 2 * N; ++i) D[i] *= InvN;
  }
}

#if defined(NUV_SIMD_VECTORS)
// ---- the wide order ----
// A vector of W doubles holds P = W/2 interleaved points. The butterflies of a vector
// compute exactly what Butterfly does: w b as (wr br + (-wi) bi, wr bi + wi br), where
// (-wi) bi is -(wi bi) and x + (-y) is x - y, both exactly.
//
// The transform runs in three parts, every point seeing the same operations in the
// same order as in the plain one (butterflies of one stage are independent):
// 1. Tiles: the bit-reversal permutation fused with the stages of 2, 4 and 8 points.
//    With i = a (N/8) + b 8 + c (a, c < 8), the reversed index is rev(c) (N/8) +
//    rev(b) 8 + rev(a), so the 8 x 8 tiles b and rev(b) exchange their points among
//    themselves; each row of 8 output points is gathered and transformed in registers.
// 2. The stages of 16 .. kChunkPoints points, chunk by chunk so that a chunk stays in
//    the cache, two stages per pass over the data.
// 3. The larger stages over all points, two per pass. The last pass scales the
//    inverse transform.

// Points of the chunks through which the smaller stages run (64 KiB).
constexpr size_t kChunkPoints = size_t{1} << 12;
// The tile pass needs N >= 64; smaller transforms run in the plain order.
constexpr size_t kMinWidePoints = 64;

template <int W>
using Vec = typename simd::Vec<W>::Type;

// Exchanges the real and the imaginary part of every point.
template <int W>
NUV_KERNEL_INLINE void SwapParts(const Vec<W>& x, Vec<W>& Out) {
  if constexpr (W == 2) {
    Out = __builtin_shufflevector(x, x, 1, 0);
  } else if constexpr (W == 4) {
    Out = __builtin_shufflevector(x, x, 1, 0, 3, 2);
  } else {
    static_assert(W == 8);
    Out = __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
  }
}

// A factor per point as (wr, wr) and (-wi, wi) in each point's two lanes.
template <int W>
struct TFactor {
  Vec<W> Re, NegIm;
};

// The factors of the P points held interleaved (wr, wi) in w, spread as TFactor.
template <int W>
NUV_KERNEL_INLINE void SplitFactor(const Vec<W>& w, TFactor<W>& F) {
  Vec<W> Sign;
  for (int l = 0; l < W; ++l) Sign[l] = l % 2 == 0 ? -1.0 : 1.0;
  Vec<W> Im;
  if constexpr (W == 2) {
    F.Re = __builtin_shufflevector(w, w, 0, 0);
    Im = __builtin_shufflevector(w, w, 1, 1);
  } else if constexpr (W == 4) {
    F.Re = __builtin_shufflevector(w, w, 0, 0, 2, 2);
    Im = __builtin_shufflevector(w, w, 1, 1, 3, 3);
  } else {
    F.Re = __builtin_shufflevector(w, w, 0, 0, 2, 2, 4, 4, 6, 6);
    Im = __builtin_shufflevector(w, w, 1, 1, 3, 3, 5, 5, 7, 7);
  }
  F.NegIm = Sign * Im;
}

// The factors of the P points at Tw.
template <int W>
NUV_KERNEL_INLINE void LoadFactor(const double* Tw, TFactor<W>& F) {
  const Vec<W> w = NUV_VEC_LOAD(W, Tw);
  SplitFactor<W>(w, F);
}

// (a, b) -> (a + w b, a - w b) for P points at once.
template <int W>
NUV_KERNEL_INLINE void Bfly(Vec<W>& a, Vec<W>& b, const TFactor<W>& F) {
  Vec<W> bs;
  SwapParts<W>(b, bs);
  const Vec<W> t = F.Re * b + F.NegIm * bs;
  b = a - t;
  a = a + t;
}

template <int W, bool Scale>
NUV_KERNEL_INLINE void Store(double* p, const Vec<W>& x, const Vec<W>& InvN) {
  if constexpr (Scale)
    NUV_VEC_AT(W, p) = x * InvN;
  else
    NUV_VEC_AT(W, p) = x;
}

// ---- 1. tiles ----

// Four points held in 4/P vectors.
template <int W>
struct TQuad {
  static constexpr int K = 8 / W;
  Vec<W> v[K];
};

// The points at p0..p3 (2 doubles each) into Q, in this order.
template <int W>
NUV_KERNEL_INLINE void Gather(const double* p0, const double* p1, const double* p2, const double* p3, TQuad<W>& Q) {
  const Vec<2> x0 = NUV_VEC_LOAD(2, p0), x1 = NUV_VEC_LOAD(2, p1), x2 = NUV_VEC_LOAD(2, p2), x3 = NUV_VEC_LOAD(2, p3);
  if constexpr (W == 2) {
    Q.v[0] = x0, Q.v[1] = x1, Q.v[2] = x2, Q.v[3] = x3;
  } else if constexpr (W == 4) {
    Q.v[0] = __builtin_shufflevector(x0, x1, 0, 1, 2, 3);
    Q.v[1] = __builtin_shufflevector(x2, x3, 0, 1, 2, 3);
  } else {
    const Vec<4> lo = __builtin_shufflevector(x0, x1, 0, 1, 2, 3), hi = __builtin_shufflevector(x2, x3, 0, 1, 2, 3);
    Q.v[0] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
  }
}

// With A = (a0, a1, a2, a3) and B = (b0, b1, b2, b3): A <- (a0, a2, b0, b2), B <- (a1, a3, b1, b3).
template <int W>
NUV_KERNEL_INLINE void Regroup(TQuad<W>& A, TQuad<W>& B) {
  if constexpr (W == 2) {
    const TQuad<W> a = A, b = B;
    A.v[0] = a.v[0], A.v[1] = a.v[2], A.v[2] = b.v[0], A.v[3] = b.v[2];
    B.v[0] = a.v[1], B.v[1] = a.v[3], B.v[2] = b.v[1], B.v[3] = b.v[3];
  } else if constexpr (W == 4) {
    const TQuad<W> a = A, b = B;
    A.v[0] = __builtin_shufflevector(a.v[0], a.v[1], 0, 1, 4, 5);
    A.v[1] = __builtin_shufflevector(b.v[0], b.v[1], 0, 1, 4, 5);
    B.v[0] = __builtin_shufflevector(a.v[0], a.v[1], 2, 3, 6, 7);
    B.v[1] = __builtin_shufflevector(b.v[0], b.v[1], 2, 3, 6, 7);
  } else {
    const Vec<8> a = A.v[0], b = B.v[0];
    A.v[0] = __builtin_shufflevector(a, b, 0, 1, 4, 5, 8, 9, 12, 13);
    B.v[0] = __builtin_shufflevector(a, b, 2, 3, 6, 7, 10, 11, 14, 15);
  }
}

template <int W>
NUV_KERNEL_INLINE void BflyQuad(TQuad<W>& A, TQuad<W>& B, const TFactor<W> (&F)[TQuad<W>::K]) {
  for (int k = 0; k < TQuad<W>::K; ++k) Bfly<W>(A.v[k], B.v[k], F[k]);
}

// The factors of the three tile stages, per lane of a quad: stage 2 (w0 everywhere),
// stage 4 on the points (0, 4, 1, 5) (w0, w0, w1, w1), stage 8 on (0, 1, 2, 3).
template <int W>
struct TTileFactors {
  TFactor<W> S2[TQuad<W>::K], S4[TQuad<W>::K], S8[TQuad<W>::K];
};

template <int W>
NUV_KERNEL_INLINE void LoadTileFactors(const double* Tw, TTileFactors<W>& T) {
  const double* W2 = Tw;      // stage 2 at complex offset 0
  const double* W4 = Tw + 2;  // stage 4 at 1
  const double* W8 = Tw + 6;  // stage 8 at 3
  TQuad<W> q;
  Gather<W>(W2, W2, W2, W2, q);
  for (int k = 0; k < TQuad<W>::K; ++k) SplitFactor<W>(q.v[k], T.S2[k]);
  Gather<W>(W4, W4, W4 + 2, W4 + 2, q);
  for (int k = 0; k < TQuad<W>::K; ++k) SplitFactor<W>(q.v[k], T.S4[k]);
  Gather<W>(W8, W8 + 2, W8 + 4, W8 + 6, q);
  for (int k = 0; k < TQuad<W>::K; ++k) SplitFactor<W>(q.v[k], T.S8[k]);
}

constexpr size_t kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Output row a of a tile whose source is the tile at Src (point (r, c) of the source
// at Src + 2 (r Stride + c), Stride = N/8): its points c = 0..7 are the source points
// (rev(c), rev(a)); they go through the stages of 2, 4 and 8 points into Out.
template <int W>
NUV_KERNEL_INLINE void TileRow(const double* Src, size_t Stride, size_t a, const TTileFactors<W>& T, double* Out) {
  const double* S = Src + 2 * kRev3[a];
  const auto P = [S, Stride](size_t c) { return S + 2 * kRev3[c] * Stride; };
  // Stage 2 pairs (c, c + 1): A holds the points 0, 2, 4, 6 and B the points 1, 3, 5, 7.
  TQuad<W> A, B;
  Gather<W>(P(0), P(2), P(4), P(6), A);
  Gather<W>(P(1), P(3), P(5), P(7), B);
  BflyQuad<W>(A, B, T.S2);
  Regroup<W>(A, B);  // A: points 0, 4, 1, 5; B: 2, 6, 3, 7 (stage 4 pairs)
  BflyQuad<W>(A, B, T.S4);
  Regroup<W>(A, B);  // A: points 0..3; B: 4..7 (stage 8 pairs)
  BflyQuad<W>(A, B, T.S8);
  for (int k = 0; k < TQuad<W>::K; ++k) {
    NUV_VEC_AT(W, Out + k * W) = A.v[k];
    NUV_VEC_AT(W, Out + 8 + k * W) = B.v[k];
  }
}

// Reverses the lowest Bits bits of x.
inline size_t ReverseBits(size_t x, int Bits) {
  size_t r = 0;
  for (int i = 0; i < Bits; ++i, x >>= 1) r = (r << 1) | (x & 1);
  return r;
}

template <int W>
NUV_KERNEL_INLINE void Tiles(double* D, size_t N, int LogN, const double* Tw) {
  TTileFactors<W> T;
  LoadTileFactors<W>(Tw, T);
  const size_t Stride = N >> 3;
  alignas(64) double Buf[8 * 16];
  for (size_t b = 0; b < (N >> 6); ++b) {
    const size_t Rb = ReverseBits(b, LogN - 6);
    if (Rb < b) continue;
    // Tile Rb takes its points from tile b: into Buf first, as tile b is overwritten
    // next when the two differ (tile b from the still untouched tile Rb).
    for (size_t a = 0; a < 8; ++a) TileRow<W>(D + 16 * b, Stride, a, T, Buf + 16 * a);
    if (Rb != b)
      for (size_t a = 0; a < 8; ++a) TileRow<W>(D + 16 * Rb, Stride, a, T, D + 2 * (a * Stride + 8 * b));
    for (size_t a = 0; a < 8; ++a) {
      double* Out = D + 2 * (a * Stride + 8 * Rb);
      for (int k = 0; k < 16; k += W) NUV_VEC_AT(W, Out + k) = NUV_VEC_LOAD(W, Buf + 16 * a + k);
    }
  }
}

// ---- 2. and 3. stages ----

// The stage of m points over the points [First, First + Count).
template <int W, bool Scale>
NUV_KERNEL_INLINE void Stage(double* D, const double* Tw, size_t m, size_t First, size_t Count, const Vec<W>& InvN) {
  const size_t Half = m >> 1;
  const double* Wm = Tw + 2 * (Half - 1);
  for (size_t Blk = First; Blk < First + Count; Blk += m) {
    double* A = D + 2 * Blk;
    double* B = A + 2 * Half;
    for (size_t j = 0; j < 2 * Half; j += W) {
      TFactor<W> F;
      LoadFactor<W>(Wm + j, F);
      Vec<W> a = NUV_VEC_LOAD(W, A + j), b = NUV_VEC_LOAD(W, B + j);
      Bfly<W>(a, b, F);
      Store<W, Scale>(A + j, a, InvN);
      Store<W, Scale>(B + j, b, InvN);
    }
  }
}

// The stages of m and 2m points in one pass over [First, First + Count): per block of
// 2m points, quarters q0..q3 of m/2 points; stage m pairs (q0, q1) and (q2, q3) with
// its factors j, stage 2m pairs (q0, q2) with its factors j and (q1, q3) with j + m/2.
template <int W, bool Scale>
NUV_KERNEL_INLINE void StagePair(double* D, const double* Tw, size_t m, size_t First, size_t Count,
                                 const Vec<W>& InvN) {
  const size_t Q = m >> 1;
  const double* W1 = Tw + 2 * (Q - 1);
  const double* W2 = Tw + 2 * (m - 1);
  for (size_t Blk = First; Blk < First + Count; Blk += 2 * m) {
    double* P0 = D + 2 * Blk;
    double* P1 = P0 + 2 * Q;
    double* P2 = P1 + 2 * Q;
    double* P3 = P2 + 2 * Q;
    for (size_t j = 0; j < 2 * Q; j += W) {
      Vec<W> a = NUV_VEC_LOAD(W, P0 + j), b = NUV_VEC_LOAD(W, P1 + j);
      Vec<W> c = NUV_VEC_LOAD(W, P2 + j), d = NUV_VEC_LOAD(W, P3 + j);
      TFactor<W> F;
      LoadFactor<W>(W1 + j, F);
      Bfly<W>(a, b, F);
      Bfly<W>(c, d, F);
      LoadFactor<W>(W2 + j, F);
      Bfly<W>(a, c, F);
      LoadFactor<W>(W2 + 2 * Q + j, F);
      Bfly<W>(b, d, F);
      Store<W, Scale>(P0 + j, a, InvN);
      Store<W, Scale>(P1 + j, b, InvN);
      Store<W, Scale>(P2 + j, c, InvN);
      Store<W, Scale>(P3 + j, d, InvN);
    }
  }
}

// The stages mFirst, 2 mFirst, ..., mLast over [First, First + Count), two per pass;
// ScaleLast scales the results of the last one.
template <int W>
NUV_KERNEL_INLINE void Stages(double* D, const double* Tw, size_t mFirst, size_t mLast, size_t First, size_t Count,
                              bool ScaleLast, const Vec<W>& InvN) {
  size_t m = mFirst;
  for (; 2 * m <= mLast; m <<= 2) {
    if (ScaleLast && 2 * m == mLast)
      StagePair<W, true>(D, Tw, m, First, Count, InvN);
    else
      StagePair<W, false>(D, Tw, m, First, Count, InvN);
  }
  if (m == mLast) {
    if (ScaleLast)
      Stage<W, true>(D, Tw, m, First, Count, InvN);
    else
      Stage<W, false>(D, Tw, m, First, Count, InvN);
  }
}

template <int W>
NUV_KERNEL_INLINE void TransformW(double* D, size_t N, const double* Tw, bool Inverse) {
  int LogN = 0;
  while ((size_t{1} << LogN) < N) ++LogN;
  Tiles<W>(D, N, LogN, Tw);
  Vec<W> InvN;
  for (int l = 0; l < W; ++l) InvN[l] = 1.0 / static_cast<double>(N);
  const size_t Chunk = N < kChunkPoints ? N : kChunkPoints;
  for (size_t c = 0; c < N; c += Chunk) Stages<W>(D, Tw, 16, Chunk, c, Chunk, Inverse && Chunk == N, InvN);
  if (Chunk < N) Stages<W>(D, Tw, 2 * Chunk, N, 0, N, Inverse, InvN);
}

void TransformBaseline(double* D, size_t N, const double* Tw, bool Inverse) {
  TransformW<simd::WidthBaseline>(D, N, Tw, Inverse);
}
NUV_TARGET_AVX2 void TransformAVX2(double* D, size_t N, const double* Tw, bool Inverse) {
  TransformW<simd::WidthAVX2>(D, N, Tw, Inverse);
}
NUV_TARGET_AVX512 void TransformAVX512(double* D, size_t N, const double* Tw, bool Inverse) {
  TransformW<simd::WidthAVX512>(D, N, Tw, Inverse);
}
#endif

}  // namespace

void BuildTwiddles(double s, size_t N, double* Tw) {
  for (size_t m = 2; m <= N; m <<= 1) {
    const size_t Half = m >> 1;
    double* W = Tw + 2 * (Half - 1);
    const double Theta = s * (2.0 * std::numbers::pi) / static_cast<double>(m);
    const double SinHalf = std::sin(0.5 * Theta);
    const double Wpr = -2.0 * SinHalf * SinHalf;
    const double Wpi = std::sin(Theta);
    double Wr = 1.0;
    double Wi = 0.0;
    for (size_t j = 0; j < Half; ++j) {
      W[2 * j] = Wr;
      W[2 * j + 1] = Wi;
      const double T = Wr;
      Wr = Wr + (Wr * Wpr - Wi * Wpi);
      Wi = Wi + (Wi * Wpr + T * Wpi);
    }
  }
}

void Transform(double* D, size_t N, const double* Tw, bool Inverse) {
#if defined(NUV_SIMD_VECTORS)
  if (N >= kMinWidePoints) {
    using Fn = void (*)(double*, size_t, const double*, bool);
    simd::SimdPick<Fn>(TransformBaseline, TransformAVX2, TransformAVX512)(D, N, Tw, Inverse);
    return;
  }
#endif
  TransformPlain(D, N, Tw, Inverse);
}

}  // namespace nuv::fft
