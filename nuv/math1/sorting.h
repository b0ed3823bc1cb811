// File: nuv/math1/sorting.h
// In-place operations on plain arrays: comb sort (SortArray), insertion into a sorted
// fixed-length array (SortIntoArray), insertion at a position (InsertIntoArray),
// k-th smallest selection (QuickSelect) and the ExChange family.
//
// Typed forms take a std::span and number its elements from 0. Untyped forms take a
// memory block, an element count NData and a TVarKind read by ordinal (0, 1: 8-byte
// doubles; 2: 4-byte singles; 3, 4: 4-byte signed integers; any other kind: the
// operation does nothing) and number the elements from 1 to NData. A null block or
// NData <= 0 does nothing. Untyped blocks need not be aligned. Nothing allocates.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "nuv/base/Types.h"
#include "nuv/platform/Runtime.h"

namespace nuv {

// ---- SortArray ----
// Comb sort with the shrink factor 1.3: gap = n, then per pass gap = trunc(gap / 1.3)
// (at least 1) and every pair (i, i + gap) that is out of order is exchanged
// (ascending: a[i] > a[i + gap]; descending: a[i] < a[i + gap]); the passes end after
// a pass with gap 1 that made no exchange. Equal elements are never exchanged (not
// stable; a NaN compares false and so never moves by its own comparisons). Each pass
// is one progress step (ProcStat += 1, MathFeedBackProc(ProcStat) when assigned);
// AbortMathProc is not consulted. Fewer than two elements: nothing, no progress.
NUV_API void SortArray(std::span<double> Data, bool Ascending);
NUV_API void SortArray(std::span<float> Data, bool Ascending);
NUV_API void SortArray(std::span<int> Data, bool Ascending);
NUV_API void SortArray(void* Data, int NData, TVarKind Kind, bool Ascending);

// ---- comb sort of positions ----
// The comb sort of the containers (vectors, matrix rows and columns, table lines) on
// the positions Lo..Hi, the data reached through two functions: OutOfOrder(i, j)
// (i < j) tells whether the two are to be exchanged, Exchange(i, j) exchanges them and
// returns false to end the sort at once (a handler changed the container). The gap
// starts at Hi - Lo, per pass gap = trunc(gap / 1.3) (at least 1), the pairs (i, i +
// gap) are taken for increasing i, and the passes end after a pass with gap 1 that
// made no exchange. Hi - Lo < 1: nothing. The functions are taken by value: a copy
// no one else can reach keeps its captures in registers across a handler's call.
template <class FOutOfOrder, class FExchange>
void CombSortPositions(int Lo, int Hi, FOutOfOrder OutOfOrder, FExchange Exchange) {
  int Gap = Hi - Lo;
  if (Gap <= 0) return;
  bool Exchanged;
  do {
    Gap = static_cast<int>(std::trunc(Gap / 1.3));
    if (Gap < 1) Gap = 1;
    Exchanged = false;
    for (int i = Lo; i + Gap <= Hi; ++i) {
      if (!OutOfOrder(i, i + Gap)) continue;
      Exchanged = true;
      if (!Exchange(i, i + Gap)) return;
    }
  } while (Gap > 1 || Exchanged);
}

// The same by the key of a position, Key(i) (ascending: exchanged when Key(i) >
// Key(j); descending: when Key(i) < Key(j)).
template <class FKey, class FExchange>
void CombSortPositionsByKey(int Lo, int Hi, bool Ascending, FKey Key, FExchange Exchange) {
  CombSortPositions(
      Lo, Hi,
      [Key, Ascending](int i, int j) {
        const auto a = Key(i), b = Key(j);
        return Ascending ? a > b : a < b;
      },
      Exchange);
}

// ---- SortIntoArray ----
// Inserts Value into an array already sorted in the given direction, keeping its
// length (the last element falls off). The position p is the first whose element is
// >= Value (ascending) or <= Value (descending), else the last one. Nothing is
// inserted when the element at p equals Value and AllowDuplicates is false, or when it
// lies on the wrong side of Value (Value belongs behind the end). Returns p (0-based),
// or -1 when nothing was inserted (also for an empty array).
NUV_API int SortIntoArray(std::span<double> Data, double Value, bool Ascending, bool AllowDuplicates);
NUV_API int SortIntoArray(std::span<float> Data, float Value, bool Ascending, bool AllowDuplicates);
NUV_API int SortIntoArray(std::span<int> Data, int Value, bool Ascending, bool AllowDuplicates);
// Untyped form: *Value is read as the element kind; returns the 1-based position, or
// 0 when nothing was inserted (also for an unsupported kind or a null Value).
NUV_API int SortIntoArray(void* Data, int NData, TVarKind Kind, const void* Value, bool Ascending,
                          bool AllowDuplicates);

// ---- InsertIntoArray ----
// Moves the elements Position..High-1 up by one (the last element falls off) and
// stores Value at Position (0-based). A position outside 0..High does nothing.
NUV_API void InsertIntoArray(std::span<double> Data, double Value, int Position);
NUV_API void InsertIntoArray(std::span<float> Data, float Value, int Position);
NUV_API void InsertIntoArray(std::span<int> Data, int Value, int Position);
// Untyped form: Position is 1-based (outside 1..NData: nothing); *Value is read as the
// element kind (a null Value does nothing).
NUV_API void InsertIntoArray(void* Data, int NData, TVarKind Kind, int Position, const void* Value);

// ---- QuickSelect ----
// The value that would stand at 0-based index k if the elements LowIndex..HighIndex
// (inclusive) were sorted ascending (Hoare's selection with a Lomuto partition around
// the middle element). The elements of the range are reordered in place: afterwards
// those left of k are < the result and those right of it are >= it.
// Bounds are made safe before anything is touched: LowIndex below 0 becomes 0,
// HighIndex above the last index becomes the last index, a reversed pair is put in
// order, and k is clamped into LowIndex..HighIndex. An empty array gives 0.0.
NUV_API double QuickSelect(std::span<double> Data, int k, int LowIndex, int HighIndex);

// ---- ExChange ----
// Exchanges the contents of the two variables.
NUV_API void ExChange(int& a, int& b);
NUV_API void ExChange(uint8_t& a, uint8_t& b);
NUV_API void ExChange(float& a, float& b);
NUV_API void ExChange(double& a, double& b);
NUV_API void ExChange(Extended& a, Extended& b);
NUV_API void ExChange(std::string& a, std::string& b);
NUV_API void ExChange(bool& a, bool& b);
// Wide characters: the 16-bit code unit, and the host's wchar_t.
NUV_API void ExChange(char16_t& a, char16_t& b);
NUV_API void ExChange(wchar_t& a, wchar_t& b);
NUV_API void ExChange(uint16_t& a, uint16_t& b);
NUV_API void ExChange(int8_t& a, int8_t& b);
NUV_API void ExChange(uint32_t& a, uint32_t& b);
NUV_API void ExChange(int64_t& a, int64_t& b);
// Untyped form: exchanges Size bytes one by one (from the first byte upwards). A size
// of 0 or a null pointer does nothing.
NUV_API void ExChange(void* a, void* b, uint16_t Size);

}  // namespace nuv
