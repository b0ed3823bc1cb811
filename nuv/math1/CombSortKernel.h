// File: nuv/math1/CombSortKernel.h
// Library-internal: the blocked comb sort of a key array with an optional payload
// array that moves with the keys (SortArray, the unwatched vector sort, the sort
// permutation of the matrix lines, the convex hull's angle order). Included by
// sources only; not exported.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nuv::combsort {

// Stands for a missing payload array: CombSortKeys(Key, NoPayload, ...).
struct TNoPayload {};
inline constexpr TNoPayload* NoPayload = nullptr;

// The next gap: trunc(Gap / 1.3), at least 1.
inline size_t NextGap(size_t Gap) {
  const size_t G = static_cast<size_t>(static_cast<double>(Gap) / 1.3);
  return G == 0 ? 1 : G;
}

// Compare-exchange of the pairs (P[j], Q[j]), j < Len, the payload pairs (IP[j],
// IQ[j]) along. The caller guarantees that the two ranges do not overlap, so the pairs
// are independent (integer blocks vectorise); the selects exchange exactly the pairs
// that are out of order (ascending: P[j] > Q[j]; descending: P[j] < Q[j]).
template <bool Asc, typename T, typename TPay>
inline bool BlockScalar(T* __restrict P, T* __restrict Q, TPay* __restrict IP, TPay* __restrict IQ, size_t Len) {
  unsigned Any = 0;
  for (size_t j = 0; j < Len; ++j) {
    const T X = P[j];
    const T Y = Q[j];
    const bool Out = Asc ? (X > Y) : (X < Y);
    P[j] = Out ? Y : X;
    Q[j] = Out ? X : Y;
    if constexpr (!std::is_same_v<TPay, TNoPayload>) {
      const TPay A = IP[j];
      const TPay B = IQ[j];
      IP[j] = Out ? B : A;
      IQ[j] = Out ? A : B;
    }
    Any |= static_cast<unsigned>(Out);
  }
  return Any != 0;
}

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define NUV_COMBSORT_VECTORS 1
// 16 bytes of T in the GCC/Clang vector extension (an SSE2 register).
template <typename T>
struct TVec16 {
  typedef T V __attribute__((vector_size(16)));
};

// MIN(a, b) = a < b ? a : b and MAX(a, b) = a > b ? a : b of SSE2, which the compiler
// does not derive from the selects.
inline __m128d VMin(__m128d a, __m128d b) { return _mm_min_pd(a, b); }
inline __m128d VMax(__m128d a, __m128d b) { return _mm_max_pd(a, b); }
inline __m128 VMin(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
inline __m128 VMax(__m128 a, __m128 b) { return _mm_max_ps(a, b); }

// Floating-point keys 16 bytes at a time. The compiler turns the selects of
// BlockScalar into conditional stores (a branch per pair); MIN/MAX make the same
// selection without one: with the operands in the order below, equal elements (+0
// and -0 alike) and NaN pairs stay where they are. A payload of the keys' width
// follows the comparison mask.
template <bool Asc, typename T, typename TPay>
inline bool BlockVec(T* __restrict P, T* __restrict Q, TPay* __restrict IP, TPay* __restrict IQ, size_t Len) {
  using V = typename TVec16<T>::V;
  constexpr size_t Width = 16 / sizeof(T);
  decltype(V{} < V{}) Any{};
  size_t j = 0;
  for (; j + Width <= Len; j += Width) {
    V X, Y;
    std::memcpy(&X, P + j, 16);
    std::memcpy(&Y, Q + j, 16);
    const auto M = Asc ? (Y < X) : (X < Y);  // out of order
    Any |= M;
    const V Lo = Asc ? VMin(Y, X) : VMax(Y, X);  // Y < X ? Y : X, or Y > X ? Y : X
    const V Hi = Asc ? VMax(X, Y) : VMin(X, Y);  // X > Y ? X : Y, or X < Y ? X : Y
    std::memcpy(P + j, &Lo, 16);
    std::memcpy(Q + j, &Hi, 16);
    if constexpr (!std::is_same_v<TPay, TNoPayload>) {
      using PV = typename TVec16<TPay>::V;
      PV A, B;
      std::memcpy(&A, IP + j, 16);
      std::memcpy(&B, IQ + j, 16);
      const PV NewA = M ? B : A;
      const PV NewB = M ? A : B;
      std::memcpy(IP + j, &NewA, 16);
      std::memcpy(IQ + j, &NewB, 16);
    }
  }
  bool Swapped = false;
  for (size_t k = 0; k < Width; ++k) Swapped |= Any[k] != 0;
  if constexpr (std::is_same_v<TPay, TNoPayload>)
    return BlockScalar<Asc>(P + j, Q + j, IP, IQ, Len - j) || Swapped;
  else
    return BlockScalar<Asc>(P + j, Q + j, IP + j, IQ + j, Len - j) || Swapped;
}
#endif

template <bool Asc, typename T, typename TPay>
inline bool Block(T* __restrict P, T* __restrict Q, TPay* __restrict IP, TPay* __restrict IQ, size_t Len) {
#if defined(NUV_COMBSORT_VECTORS)
  constexpr bool Keys = std::is_same_v<T, double> || std::is_same_v<T, float>;
  constexpr bool Payload = std::is_same_v<TPay, TNoPayload> ||
                           (std::is_integral_v<TPay> && sizeof(TPay) == sizeof(T));
  if constexpr (Keys && Payload) return BlockVec<Asc>(P, Q, IP, IQ, Len);
  else
#endif
    return BlockScalar<Asc>(P, Q, IP, IQ, Len);
}

// Ascending or descending comb sort of Key[0..N-1], Payload[0..N-1] (NoPayload for
// none) moving with it. The gap starts at Gap0 (N for SortArray, N - 1 for the sorts
// of positions Lo..Hi) and shrinks to trunc(gap / 1.3), at least 1, before each pass;
// a pass exchanges every pair (i, i + gap) that is out of order, for i = 0, 1, ... in
// turn; the passes end after a pass with gap 1 that made no exchange. Equal keys are
// never exchanged (not stable; a NaN compares false and never moves by its own
// comparisons). AfterPass() runs after every pass. A pass with a gap of 8 or more runs
// in blocks of gap consecutive pairs: the pairs of one block touch distinct elements,
// and block after block keeps the order, so the exchanges are exactly those of the
// pair-by-pair order. Fewer than two elements: nothing.
template <bool Asc, typename T, typename TPay, typename FAfterPass>
void CombSortKeys(T* Key, TPay* Payload, size_t N, size_t Gap0, FAfterPass&& AfterPass) {
  if (N < 2) return;
  constexpr bool HasPayload = !std::is_same_v<TPay, TNoPayload>;
  auto At = [Payload](size_t i) { return HasPayload ? Payload + i : Payload; };
  size_t Gap = Gap0;
  bool Swapped;
  do {
    Gap = NextGap(Gap);
    Swapped = false;
    if (Gap < 8) {
      for (size_t i = 0; i + Gap < N; ++i) Swapped |= BlockScalar<Asc>(Key + i, Key + i + Gap, At(i), At(i + Gap), 1);
    } else {
      for (size_t s = 0; s + Gap < N; s += Gap)
        Swapped |= Block<Asc>(Key + s, Key + s + Gap, At(s), At(s + Gap), std::min(Gap, N - Gap - s));
    }
    AfterPass();
  } while (Gap != 1 || Swapped);
}

// CombSortKeys in the direction Ascending.
template <typename T, typename TPay, typename FAfterPass>
void CombSortKeys(T* Key, TPay* Payload, size_t N, size_t Gap0, bool Ascending, FAfterPass&& AfterPass) {
  if (Ascending)
    CombSortKeys<true>(Key, Payload, N, Gap0, AfterPass);
  else
    CombSortKeys<false>(Key, Payload, N, Gap0, AfterPass);
}

}  // namespace nuv::combsort
