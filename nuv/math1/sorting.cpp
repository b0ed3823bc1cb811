#include "nuv/math1/sorting.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "nuv/base/Hooks.h"

namespace nuv {

namespace {

// ---- element access ----

// Elements of an aligned typed array.
template <typename T>
struct TDirectAccess {
  T* P;
  T Get(size_t i) const { return P[i]; }
  void Set(size_t i, T Value) const { P[i] = Value; }
};

// Elements of an untyped block that may be unaligned: every access is a memcpy.
template <typename T>
struct TByteAccess {
  uint8_t* P;
  T Get(size_t i) const {
    T Value;
    std::memcpy(&Value, P + i * sizeof(T), sizeof(T));
    return Value;
  }
  void Set(size_t i, T Value) const { std::memcpy(P + i * sizeof(T), &Value, sizeof(T)); }
};

template <typename T>
inline bool OutOfOrder(T X, T Y, bool Ascending) {
  return Ascending ? (X > Y) : (X < Y);
}

// The next comb-sort gap: trunc(Gap / 1.3), at least 1.
inline size_t NextGap(size_t Gap) {
  const size_t G = static_cast<size_t>(static_cast<double>(Gap) / 1.3);
  return G == 0 ? 1 : G;
}

// ---- comb sort, fast path for aligned arrays ----

// Compare-exchange of the pairs (P[j], Q[j]), j < Len. The caller guarantees that the
// two ranges do not overlap, so the pairs are independent (integer blocks vectorise);
// the selects exchange exactly the pairs that are out of order.
template <bool Asc, typename T>
inline bool CombBlockScalar(T* __restrict P, T* __restrict Q, size_t Len) {
  unsigned Any = 0;
  for (size_t j = 0; j < Len; ++j) {
    const T X = P[j];
    const T Y = Q[j];
    const bool Out = Asc ? (X > Y) : (X < Y);
    P[j] = Out ? Y : X;
    Q[j] = Out ? X : Y;
    Any |= static_cast<unsigned>(Out);
  }
  return Any != 0;
}

#if defined(__SSE2__)
// Floating-point blocks with SSE2. The compiler turns the selects above into
// conditional stores (a branch per pair); MINPD/MAXPD give the same selection without
// one: MIN(a, b) = a < b ? a : b and MAX(a, b) = a > b ? a : b, so with the operands in
// this order equal elements (+0 and -0 alike) and NaN pairs stay where they are.
template <bool Asc>
inline bool CombBlockPd(double* __restrict P, double* __restrict Q, size_t Len) {
  __m128d Any = _mm_setzero_pd();
  size_t j = 0;
  for (; j + 2 <= Len; j += 2) {
    const __m128d X = _mm_loadu_pd(P + j);
    const __m128d Y = _mm_loadu_pd(Q + j);
    if (Asc) {
      Any = _mm_or_pd(Any, _mm_cmplt_pd(Y, X));
      _mm_storeu_pd(P + j, _mm_min_pd(Y, X));  // Y < X ? Y : X
      _mm_storeu_pd(Q + j, _mm_max_pd(X, Y));  // X > Y ? X : Y
    } else {
      Any = _mm_or_pd(Any, _mm_cmplt_pd(X, Y));
      _mm_storeu_pd(P + j, _mm_max_pd(Y, X));  // Y > X ? Y : X
      _mm_storeu_pd(Q + j, _mm_min_pd(X, Y));  // X < Y ? X : Y
    }
  }
  const bool Swapped = _mm_movemask_pd(Any) != 0;
  return CombBlockScalar<Asc>(P + j, Q + j, Len - j) || Swapped;
}

template <bool Asc>
inline bool CombBlockPs(float* __restrict P, float* __restrict Q, size_t Len) {
  __m128 Any = _mm_setzero_ps();
  size_t j = 0;
  for (; j + 4 <= Len; j += 4) {
    const __m128 X = _mm_loadu_ps(P + j);
    const __m128 Y = _mm_loadu_ps(Q + j);
    if (Asc) {
      Any = _mm_or_ps(Any, _mm_cmplt_ps(Y, X));
      _mm_storeu_ps(P + j, _mm_min_ps(Y, X));
      _mm_storeu_ps(Q + j, _mm_max_ps(X, Y));
    } else {
      Any = _mm_or_ps(Any, _mm_cmplt_ps(X, Y));
      _mm_storeu_ps(P + j, _mm_max_ps(Y, X));
      _mm_storeu_ps(Q + j, _mm_min_ps(X, Y));
    }
  }
  const bool Swapped = _mm_movemask_ps(Any) != 0;
  return CombBlockScalar<Asc>(P + j, Q + j, Len - j) || Swapped;
}

#endif

template <bool Asc, typename T>
inline bool CombBlock(T* __restrict P, T* __restrict Q, size_t Len) {
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, double>)
    return CombBlockPd<Asc>(P, Q, Len);
  else if constexpr (std::is_same_v<T, float>)
    return CombBlockPs<Asc>(P, Q, Len);
  else
#endif
    return CombBlockScalar<Asc>(P, Q, Len);
}

// One pass with gap Gap over A[0..N-1], pairs in increasing i. Pairs i and i + Gap
// share an element, so the pass runs in blocks of Gap consecutive pairs: the pairs
// of one block touch distinct elements, and block after block keeps the order.
template <bool Asc, typename T>
bool CombPass(T* A, size_t N, size_t Gap) {
  bool Swapped = false;
  if (Gap < 8) {
    for (size_t i = 0; i + Gap < N; ++i) {
      const T X = A[i];
      const T Y = A[i + Gap];
      const bool Out = Asc ? (X > Y) : (X < Y);
      A[i] = Out ? Y : X;
      A[i + Gap] = Out ? X : Y;
      Swapped |= Out;
    }
    return Swapped;
  }
  for (size_t s = 0; s + Gap < N; s += Gap) {
    const size_t Len = std::min(Gap, N - Gap - s);
    Swapped |= CombBlock<Asc>(A + s, A + s + Gap, Len);
  }
  return Swapped;
}

template <bool Asc, typename T>
void CombSortDirect(T* A, size_t N) {
  size_t Gap = N;
  bool Swapped;
  do {
    Gap = NextGap(Gap);
    Swapped = CombPass<Asc>(A, N, Gap);
    MathProgressStep();
  } while (Gap != 1 || Swapped);
}

template <typename T>
void CombSort(std::span<T> Data, bool Ascending) {
  if (Data.size() < 2) return;
  if (Ascending)
    CombSortDirect<true>(Data.data(), Data.size());
  else
    CombSortDirect<false>(Data.data(), Data.size());
}

// ---- comb sort through an accessor (unaligned untyped blocks) ----

template <typename T, typename Access>
void CombSortGeneric(Access A, size_t N, bool Ascending) {
  if (N < 2) return;
  size_t Gap = N;
  bool Swapped;
  do {
    Gap = NextGap(Gap);
    Swapped = false;
    for (size_t i = 0; i + Gap < N; ++i) {
      const T X = A.Get(i);
      const T Y = A.Get(i + Gap);
      if (OutOfOrder(X, Y, Ascending)) {
        A.Set(i, Y);
        A.Set(i + Gap, X);
        Swapped = true;
      }
    }
    MathProgressStep();
  } while (Gap != 1 || Swapped);
}

// ---- insertion ----

// Moves elements Pos..N-2 up by one and stores Value at Pos (0 <= Pos < N).
template <typename T, typename Access>
void InsertAt(Access A, size_t N, size_t Pos, T Value) {
  for (size_t i = N - 1; i > Pos; --i) A.Set(i, A.Get(i - 1));
  A.Set(Pos, Value);
}

// SortIntoArray on N >= 1 elements; returns the 0-based position or -1.
template <typename T, typename Access>
int SortInto(Access A, size_t N, T Value, bool Ascending, bool AllowDuplicates) {
  size_t p = 0;
  while (p < N - 1) {
    const T X = A.Get(p);
    if (Ascending ? (X >= Value) : (X <= Value)) break;
    ++p;
  }
  const T X = A.Get(p);
  if (!AllowDuplicates && X == Value) return -1;
  if (Ascending ? (X < Value) : (X > Value)) return -1;
  InsertAt(A, N, p, Value);
  return static_cast<int>(p);
}

template <typename T>
int SortIntoSpan(std::span<T> Data, T Value, bool Ascending, bool AllowDuplicates) {
  if (Data.empty()) return -1;
  return SortInto(TDirectAccess<T>{Data.data()}, Data.size(), Value, Ascending, AllowDuplicates);
}

template <typename T>
void InsertIntoSpan(std::span<T> Data, T Value, int Position) {
  if (Position < 0 || static_cast<size_t>(Position) >= Data.size()) return;
  InsertAt(TDirectAccess<T>{Data.data()}, Data.size(), static_cast<size_t>(Position), Value);
}

// Element size of an untyped kind by ordinal: 8 (double), 4 (single or integer), or 0
// for a kind the untyped operations do not support.
enum class TUntypedKind { ukNone, ukDouble, ukSingle, ukInteger };

TUntypedKind KindOf(TVarKind Kind) {
  switch (static_cast<int>(Kind)) {
    case 0:
    case 1: return TUntypedKind::ukDouble;
    case 2: return TUntypedKind::ukSingle;
    case 3:
    case 4: return TUntypedKind::ukInteger;
    default: return TUntypedKind::ukNone;
  }
}

template <typename T>
void SortUntyped(void* Data, size_t N, bool Ascending) {
  if (reinterpret_cast<uintptr_t>(Data) % alignof(T) == 0)
    CombSort(std::span<T>(static_cast<T*>(Data), N), Ascending);
  else
    CombSortGeneric<T>(TByteAccess<T>{static_cast<uint8_t*>(Data)}, N, Ascending);
}

template <typename T>
int SortIntoUntyped(void* Data, size_t N, const void* Value, bool Ascending, bool AllowDuplicates) {
  T V;
  std::memcpy(&V, Value, sizeof(T));
  return SortInto(TByteAccess<T>{static_cast<uint8_t*>(Data)}, N, V, Ascending, AllowDuplicates) + 1;
}

template <typename T>
void InsertUntyped(void* Data, size_t N, size_t Pos, const void* Value) {
  T V;
  std::memcpy(&V, Value, sizeof(T));
  InsertAt(TByteAccess<T>{static_cast<uint8_t*>(Data)}, N, Pos, V);
}

// Lomuto partition of A[Low..High] around the element at Mid; returns the pivot's
// final index. Left of it every element is < the pivot, right of it every one >=.
int Partition(double* A, int Low, int High, int Mid) {
  std::swap(A[Low], A[Mid]);
  const double P = A[Low];
  int i = Low + 1;
  while (i <= High && A[i] < P) ++i;
  for (int j = i + 1; j <= High; ++j) {
    if (A[j] < P) {
      std::swap(A[j], A[i]);
      ++i;
    }
  }
  std::swap(A[Low], A[i - 1]);
  return i - 1;
}

template <typename T>
void SwapValues(T& a, T& b) {
  T Temp = std::move(a);
  a = std::move(b);
  b = std::move(Temp);
}

}  // namespace

// ---- SortArray ----

void SortArray(std::span<double> Data, bool Ascending) { CombSort(Data, Ascending); }
void SortArray(std::span<float> Data, bool Ascending) { CombSort(Data, Ascending); }
void SortArray(std::span<int> Data, bool Ascending) { CombSort(Data, Ascending); }

void SortArray(void* Data, int NData, TVarKind Kind, bool Ascending) {
  if (Data == nullptr || NData < 2) return;
  const size_t N = static_cast<size_t>(NData);
  switch (KindOf(Kind)) {
    case TUntypedKind::ukDouble: SortUntyped<double>(Data, N, Ascending); break;
    case TUntypedKind::ukSingle: SortUntyped<float>(Data, N, Ascending); break;
    case TUntypedKind::ukInteger: SortUntyped<int32_t>(Data, N, Ascending); break;
    case TUntypedKind::ukNone: break;
  }
}

// ---- SortIntoArray ----

int SortIntoArray(std::span<double> Data, double Value, bool Ascending, bool AllowDuplicates) {
  return SortIntoSpan(Data, Value, Ascending, AllowDuplicates);
}
int SortIntoArray(std::span<float> Data, float Value, bool Ascending, bool AllowDuplicates) {
  return SortIntoSpan(Data, Value, Ascending, AllowDuplicates);
}
int SortIntoArray(std::span<int> Data, int Value, bool Ascending, bool AllowDuplicates) {
  return SortIntoSpan(Data, Value, Ascending, AllowDuplicates);
}

int SortIntoArray(void* Data, int NData, TVarKind Kind, const void* Value, bool Ascending, bool AllowDuplicates) {
  if (Data == nullptr || Value == nullptr || NData < 1) return 0;
  const size_t N = static_cast<size_t>(NData);
  switch (KindOf(Kind)) {
    case TUntypedKind::ukDouble: return SortIntoUntyped<double>(Data, N, Value, Ascending, AllowDuplicates);
    case TUntypedKind::ukSingle: return SortIntoUntyped<float>(Data, N, Value, Ascending, AllowDuplicates);
    case TUntypedKind::ukInteger: return SortIntoUntyped<int32_t>(Data, N, Value, Ascending, AllowDuplicates);
    case TUntypedKind::ukNone: break;
  }
  return 0;
}

// ---- InsertIntoArray ----

void InsertIntoArray(std::span<double> Data, double Value, int Position) { InsertIntoSpan(Data, Value, Position); }
void InsertIntoArray(std::span<float> Data, float Value, int Position) { InsertIntoSpan(Data, Value, Position); }
void InsertIntoArray(std::span<int> Data, int Value, int Position) { InsertIntoSpan(Data, Value, Position); }

void InsertIntoArray(void* Data, int NData, TVarKind Kind, int Position, const void* Value) {
  if (Data == nullptr || Value == nullptr || Position < 1 || Position > NData) return;
  const size_t N = static_cast<size_t>(NData);
  const size_t Pos = static_cast<size_t>(Position - 1);
  switch (KindOf(Kind)) {
    case TUntypedKind::ukDouble: InsertUntyped<double>(Data, N, Pos, Value); break;
    case TUntypedKind::ukSingle: InsertUntyped<float>(Data, N, Pos, Value); break;
    case TUntypedKind::ukInteger: InsertUntyped<int32_t>(Data, N, Pos, Value); break;
    case TUntypedKind::ukNone: break;
  }
}

// ---- QuickSelect ----

double QuickSelect(std::span<double> Data, int k, int LowIndex, int HighIndex) {
  if (Data.empty()) return 0.0;
  const int Last = static_cast<int>(std::min<size_t>(Data.size() - 1, static_cast<size_t>(INT32_MAX)));
  int Low = std::clamp(LowIndex, 0, Last);
  int High = std::clamp(HighIndex, 0, Last);
  if (Low > High) std::swap(Low, High);
  k = std::clamp(k, Low, High);
  double* A = Data.data();
  for (;;) {
    // Low + (High - Low) / 2 equals (Low + High) div 2 for these non-negative bounds
    // and cannot overflow.
    const int Mid = Low + (High - Low) / 2;
    const int c = Partition(A, Low, High, Mid);
    if (c > k)
      High = c;
    else if (c < k)
      Low = c + 1;
    else
      return A[k];
  }
}

// ---- ExChange ----

void ExChange(int& a, int& b) { SwapValues(a, b); }
void ExChange(uint8_t& a, uint8_t& b) { SwapValues(a, b); }
void ExChange(float& a, float& b) { SwapValues(a, b); }
void ExChange(double& a, double& b) { SwapValues(a, b); }
void ExChange(Extended& a, Extended& b) { SwapValues(a, b); }
void ExChange(std::string& a, std::string& b) { a.swap(b); }
void ExChange(bool& a, bool& b) { SwapValues(a, b); }
void ExChange(char16_t& a, char16_t& b) { SwapValues(a, b); }
void ExChange(wchar_t& a, wchar_t& b) { SwapValues(a, b); }
void ExChange(uint16_t& a, uint16_t& b) { SwapValues(a, b); }
void ExChange(int8_t& a, int8_t& b) { SwapValues(a, b); }
void ExChange(uint32_t& a, uint32_t& b) { SwapValues(a, b); }
void ExChange(int64_t& a, int64_t& b) { SwapValues(a, b); }

void ExChange(void* a, void* b, uint16_t Size) {
  if (a == nullptr || b == nullptr) return;
  auto* Pa = static_cast<uint8_t*>(a);
  auto* Pb = static_cast<uint8_t*>(b);
  for (uint16_t i = 0; i < Size; ++i) {
    const uint8_t T = Pa[i];
    Pa[i] = Pb[i];
    Pb[i] = T;
  }
}

}  // namespace nuv
