/*
 * Sorts, inserts into and selects from plain arrays in place. Typed spans go straight to the
 * blocked comb-sort kernel. Untyped blocks are mapped by KindOf to double, float or int32_t; they
 * use that kernel when the block is aligned for the type, and otherwise CombSortGeneric, which
 * reads and writes each element through a TByteAccess memcpy. The insertion helpers SortInto and
 * InsertAt are written once against an accessor with Get and Set, so TDirectAccess (typed spans,
 * 0-based) and TByteAccess (untyped blocks, 1-based at the public boundary) share them.
 * QuickSelect narrows a clamped range by repeated Lomuto partitions, and the ExChange overloads
 * swap by move or byte by byte.
 */
#include "nuv/math1/sorting.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "nuv/base/Hooks.h"
#include "nuv/math1/CombSortKernel.h"

namespace nuv {

namespace {

// ---- element access ----

// Elements of an aligned typed array.
template <typename T>
struct TDirectAccess {
  // P must point at enough elements of T; Get and Set do no bounds checks.
  T* P;
  T Get(size_t i) const { return P[i]; }
  void Set(size_t i, T Value) const { P[i] = Value; }
};

// Elements of an untyped block that may be unaligned: every access is a memcpy.
template <typename T>
struct TByteAccess {
  // Element i starts at byte i * sizeof(T); copying through memcpy avoids a misaligned typed
  // access.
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
  // Strict comparison, so equal elements never count as out of order, and any comparison involving
  // NaN is false.
  return Ascending ? (X > Y) : (X < Y);
}

// ---- comb sort, fast path for aligned arrays ----

// The blocked kernel, its gap starting at n; every pass is one progress step.
template <typename T>
void CombSort(std::span<T> Data, bool Ascending) {
  combsort::CombSortKeys(Data.data(), combsort::NoPayload, Data.size(), Data.size(), Ascending,
                         [] { MathProgressStep(); });
}

// ---- comb sort through an accessor (unaligned untyped blocks) ----

template <typename T, typename Access>
void CombSortGeneric(Access A, size_t N, bool Ascending) {
  // Fewer than two elements: no pass and no progress step.
  if (N < 2) return;
  size_t Gap = N;
  bool Swapped;
  do {
    // NextGap is applied before each pass, the first one included.
    Gap = combsort::NextGap(Gap);
    Swapped = false;
    // The condition i + Gap < N keeps both indices inside the block; each pair is read through the
    // accessor and written back exchanged only when out of order.
    for (size_t i = 0; i + Gap < N; ++i) {
      const T X = A.Get(i);
      const T Y = A.Get(i + Gap);
      if (OutOfOrder(X, Y, Ascending)) {
        A.Set(i, Y);
        A.Set(i + Gap, X);
        Swapped = true;
      }
    }
    // One progress step per pass; the loop ends only after a pass with gap 1 that exchanged
    // nothing, which leaves the block fully ordered.
    MathProgressStep();
  } while (Gap != 1 || Swapped);
}

// ---- insertion ----

// Moves elements Pos..N-2 up by one and stores Value at Pos (0 <= Pos < N).
template <typename T, typename Access>
void InsertAt(Access A, size_t N, size_t Pos, T Value) {
  // Walks downwards from the end, so each element is copied before its slot is overwritten; the
  // old last element is lost. With Pos = N - 1 the loop does nothing and only the last element is
  // replaced.
  for (size_t i = N - 1; i > Pos; --i) A.Set(i, A.Get(i - 1));
  A.Set(Pos, Value);
}

// SortIntoArray on N >= 1 elements; returns the 0-based position or -1.
template <typename T, typename Access>
int SortInto(Access A, size_t N, T Value, bool Ascending, bool AllowDuplicates) {
  // Requires N >= 1: for N = 0 the bound N - 1 would wrap around.
  size_t p = 0;
  // Stops at the first element >= Value (ascending) or <= Value (descending), but never beyond N -
  // 1, so p always indexes a valid element.
  while (p < N - 1) {
    const T X = A.Get(p);
    if (Ascending ? (X >= Value) : (X <= Value)) break;
    ++p;
  }
  const T X = A.Get(p);
  // Example, ascending {1, 3, 5}: Value 4 stops at p = 2 (5 >= 4) and gives {1, 3, 4}; Value 3
  // stops at p = 1 and is rejected when duplicates are not allowed.
  if (!AllowDuplicates && X == Value) return -1;
  // Only possible at p = N - 1, when even the last element lies before Value; ascending {1, 3, 5}
  // with Value 6 returns -1 and leaves the array unchanged.
  if (Ascending ? (X < Value) : (X > Value)) return -1;
  InsertAt(A, N, p, Value);
  return static_cast<int>(p);
}

template <typename T>
int SortIntoSpan(std::span<T> Data, T Value, bool Ascending, bool AllowDuplicates) {
  // SortInto needs at least one element.
  if (Data.empty()) return -1;
  return SortInto(TDirectAccess<T>{Data.data()}, Data.size(), Value, Ascending, AllowDuplicates);
}

template <typename T>
void InsertIntoSpan(std::span<T> Data, T Value, int Position) {
  // Typed positions are 0-based; a negative or past-the-end position does nothing.
  if (Position < 0 || static_cast<size_t>(Position) >= Data.size()) return;
  InsertAt(TDirectAccess<T>{Data.data()}, Data.size(), static_cast<size_t>(Position), Value);
}

// Element size of an untyped kind by ordinal: 8 (double), 4 (single or integer), or 0
// for a kind the untyped operations do not support.
enum class TUntypedKind { ukNone, ukDouble, ukSingle, ukInteger };

// Reads TVarKind by ordinal only: 0 and 1 are 8-byte doubles, 2 is 4-byte singles, 3 and 4 are
// 4-byte integers; every other ordinal maps to ukNone and the callers then do nothing.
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
  // An aligned block can be viewed as a T array and take the kernel; otherwise every element
  // access goes through memcpy.
  if (reinterpret_cast<uintptr_t>(Data) % alignof(T) == 0)
    CombSort(std::span<T>(static_cast<T*>(Data), N), Ascending);
  else
    CombSortGeneric<T>(TByteAccess<T>{static_cast<uint8_t*>(Data)}, N, Ascending);
}

template <typename T>
int SortIntoUntyped(void* Data, size_t N, const void* Value, bool Ascending, bool AllowDuplicates) {
  T V;
  // Value may be unaligned too, so it is copied into a local T before any comparison.
  std::memcpy(&V, Value, sizeof(T));
  // Adding 1 turns SortInto's 0-based position into the 1-based one and its -1 into the 0 that
  // means nothing was inserted.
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
  // The pivot is parked at Low during the scan and moved to its final place at the end.
  std::swap(A[Low], A[Mid]);
  const double P = A[Low];
  // i first skips the leading run of elements already below P, so those are not swapped with
  // themselves.
  int i = Low + 1;
  while (i <= High && A[i] < P) ++i;
  // Invariant: Low+1..i-1 hold elements < P and i..j-1 elements >= P; an element < P found at j is
  // swapped to i and the boundary moves up.
  for (int j = i + 1; j <= High; ++j) {
    if (A[j] < P) {
      std::swap(A[j], A[i]);
      ++i;
    }
  }
  // Example [5, 1, 4, 2, 3] with Mid = 2: pivot 4 goes to Low, the scan ends with [4, 1, 2, 3, 5]
  // and i = 4, and this swap gives [3, 1, 2, 4, 5] with the pivot at index 3.
  std::swap(A[Low], A[i - 1]);
  return i - 1;
}

template <typename T>
void SwapValues(T& a, T& b) {
  // Moves rather than copies; for the arithmetic types used here this is a plain three-way
  // exchange.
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
  // A null block or fewer than two elements leave nothing to sort.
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
  // A null block or value, or an empty block, reports 0 (nothing inserted).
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
  // Position is 1-based here; anything outside 1..NData does nothing, so Pos below is always a
  // valid 0-based index.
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
  // Index of the last element, capped at INT32_MAX so that it fits the int bounds used by the
  // search.
  const int Last = static_cast<int>(std::min<size_t>(Data.size() - 1, static_cast<size_t>(INT32_MAX)));
  int Low = std::clamp(LowIndex, 0, Last);
  int High = std::clamp(HighIndex, 0, Last);
  // A reversed range is put in order instead of being rejected.
  if (Low > High) std::swap(Low, High);
  // A k outside the range could never be reached by the partitions, so it is clamped into it.
  k = std::clamp(k, Low, High);
  double* A = Data.data();
  for (;;) {
    // Low + (High - Low) / 2 equals (Low + High) div 2 for these non-negative bounds
    // and cannot overflow.
    const int Mid = Low + (High - Low) / 2;
    // After Partition, index c holds its final sorted value; only the side that contains k is
    // searched further.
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
// std::string exchanges its contents without copying characters.
void ExChange(std::string& a, std::string& b) { a.swap(b); }
void ExChange(bool& a, bool& b) { SwapValues(a, b); }
void ExChange(char16_t& a, char16_t& b) { SwapValues(a, b); }
void ExChange(wchar_t& a, wchar_t& b) { SwapValues(a, b); }
void ExChange(uint16_t& a, uint16_t& b) { SwapValues(a, b); }
void ExChange(int8_t& a, int8_t& b) { SwapValues(a, b); }
void ExChange(uint32_t& a, uint32_t& b) { SwapValues(a, b); }
void ExChange(int64_t& a, int64_t& b) { SwapValues(a, b); }

void ExChange(void* a, void* b, uint16_t Size) {
  // Null pointers do nothing; a Size of 0 makes the loop below run zero times.
  if (a == nullptr || b == nullptr) return;
  auto* Pa = static_cast<uint8_t*>(a);
  auto* Pb = static_cast<uint8_t*>(b);
  // Byte by byte, so the two blocks need no alignment.
  for (uint16_t i = 0; i < Size; ++i) {
    const uint8_t T = Pa[i];
    Pa[i] = Pb[i];
    Pb[i] = T;
  }
}

}  // namespace nuv
