// Array sorting and selection: comb sort passes and progress, sorted insertion,
// positional insertion, quick select with unsafe bounds, the ExChange family.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "nuv/Nuv_math1.h"

namespace nuv {
namespace {

// Records the array after every comb-sort pass (the progress hook runs once per pass).
template <typename T>
class PassRecorder {
 public:
  // Keeps a reference to the vector the sort will change and installs a global progress hook. Each
  // hook call appends the reported value and a copy of the vector as it is at that moment, so
  // Passes holds one snapshot per pass. The hook is global and captures this, so only one recorder
  // may be live at a time, and it must not be copied or moved.
  explicit PassRecorder(const std::vector<T>& Data) : FData(Data) {
    // ProcStat is a running counter that outlives each sort. Its value at construction is kept so
    // that Steps reports only the progress made afterwards.
    FStart = ProcStat;
    MathFeedBackProc = [this](double Stat) {
      FStats.push_back(Stat);
      FPasses.push_back(FData);
    };
  }
  // Clears the global hook so that sorts run after this recorder is gone do not call into a
  // destroyed object.
  ~PassRecorder() { MathFeedBackProc = nullptr; }
  // Counter difference since construction, truncated to int. For the three-element case below it
  // is 3, one per pass.
  int Steps() const { return static_cast<int>(ProcStat - FStart); }
  const std::vector<std::vector<T>>& Passes() const { return FPasses; }
  const std::vector<double>& Stats() const { return FStats; }

 private:
  // A reference, not a copy: it must be the vector being sorted and must outlive the recorder, or
  // every snapshot would show stale data.
  const std::vector<T>& FData;
  double FStart = 0;
  std::vector<double> FStats;
  std::vector<std::vector<T>> FPasses;
};

// The recorder watches One but counts any progress, including from sorting Empty. A zero step
// count therefore shows that neither call ran a pass.
TEST(SortArray, EmptyAndSingleElementReportNoProgress) {
  std::vector<double> Empty;
  std::vector<double> One{4.0};
  PassRecorder<double> Rec(One);
  SortArray(std::span<double>(Empty), true);
  SortArray(One, false);
  EXPECT_EQ(Rec.Steps(), 0);
  EXPECT_EQ(One[0], 4.0);
}

// Hand-traced passes: gaps trunc(n / 1.3), ... down to 1, then gap-1 passes until one
// makes no exchange; the hook sees the array after each pass.
TEST(SortArray, PassesFollowTheGapSequence) {
  // AfterPass holds the expected array after each pass, so its size is also the expected number of
  // hook calls and counter steps.
  struct Case {
    std::vector<double> Input;
    bool Ascending;
    std::vector<std::vector<double>> AfterPass;
  };
  // First case traced: n = 3 gives gap trunc(3 / 1.3) = 2, which swaps 3 and 2 to 2, 1, 3. The
  // gap-1 pass swaps 2 and 1, and a second gap-1 pass exchanges nothing and ends the sort: three
  // snapshots. In the second case the gap-2 pass exchanges nothing yet is still recorded, so
  // passes with a gap above 1 run regardless of exchanges.
  const Case Cases[] = {
      {{3, 1, 2}, true, {{2, 1, 3}, {1, 2, 3}, {1, 2, 3}}},
      // gaps 3, 2, 1, 1
      {{5, 4, 3, 2, 1}, true, {{2, 1, 3, 5, 4}, {2, 1, 3, 5, 4}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}},
      {{1, 3, 2}, false, {{2, 3, 1}, {3, 2, 1}, {3, 2, 1}}},
      // already sorted, n = 10: gaps 7, 5, 3, 2, 1 and no exchange at all
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, true, std::vector<std::vector<double>>(5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
  };
  for (const Case& C : Cases) {
    std::vector<double> Data = C.Input;
    PassRecorder<double> Rec(Data);
    SortArray(Data, C.Ascending);
    EXPECT_EQ(Rec.Passes(), C.AfterPass);
    EXPECT_EQ(Rec.Steps(), static_cast<int>(C.AfterPass.size()));
    ASSERT_EQ(Rec.Stats().size(), C.AfterPass.size());
    // The hook's argument rises by exactly 1 per pass, in step with the counter.
    for (size_t k = 1; k < Rec.Stats().size(); ++k) EXPECT_EQ(Rec.Stats()[k], Rec.Stats()[k - 1] + 1);
  }
}

// A wide first gap (20 elements: gap 15) exchanges the five pairs (i, i + 15).
TEST(SortArray, FirstPassWithWideGap) {
  // Values descend from 20 to 1. Gap trunc(20 / 1.3) = 15 compares positions 0..4 with 15..19, and
  // every such pair is out of order. So positions 0..4 become 5..1 and 15..19 become 20..16, while
  // the middle stays.
  std::vector<int> Data(20);
  for (int i = 0; i < 20; ++i) Data[static_cast<size_t>(i)] = 20 - i;
  PassRecorder<int> Rec(Data);
  SortArray(Data, true);
  const std::vector<int> Want{5, 4, 3, 2, 1, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 20, 19, 18, 17, 16};
  ASSERT_FALSE(Rec.Passes().empty());
  EXPECT_EQ(Rec.Passes().front(), Want);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Data[static_cast<size_t>(i)], i + 1);
}

// Equal elements are never exchanged: +0 and -0 compare equal and keep their places.
TEST(SortArray, EqualElementsStayInPlace) {
  for (const bool Ascending : {true, false}) {
    // Alternating signs make any exchange visible: the values compare equal, but signbit tells
    // them apart, so a moved -0 would land on an even index.
    std::vector<double> Data{0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0, 0.0, -0.0};
    SortArray(Data, Ascending);
    for (size_t i = 0; i < Data.size(); ++i) EXPECT_EQ(std::signbit(Data[i]), i % 2 == 1) << i;
  }
}

// Draws integers in [-Spread/2, Spread - 1 - Spread/2] and divides by 4, giving exact quarter
// steps for float and double. For int the division truncates toward zero, so Spread 3 yields all
// zeros. The fixed seed makes every call reproducible.
template <typename T>
std::vector<T> RandomData(size_t N, uint32_t Seed, int Spread) {
  std::mt19937 Gen(Seed);
  std::vector<T> Data(N);
  for (T& X : Data) X = static_cast<T>(static_cast<int>(Gen() % static_cast<uint32_t>(Spread)) - Spread / 2) / T(4);
  return Data;
}

template <typename T>
void ExpectSortsLikeStdSort() {
  // Sizes run from the smallest sortable count up to 4099. Each size is tried with heavy ties
  // (Spread 3) and with few ties (Spread 1000000), in both directions.
  for (const size_t N : {2u, 7u, 8u, 9u, 31u, 1000u, 4099u}) {
    for (const int Spread : {3, 1000000}) {
      for (const bool Ascending : {true, false}) {
        // The seed depends on N and Spread, so each combination gets its own fixed data, shared by
        // both directions.
        std::vector<T> Data = RandomData<T>(N, static_cast<uint32_t>(N * 31 + static_cast<size_t>(Spread)), Spread);
        std::vector<T> Want = Data;
        if (Ascending)
          std::sort(Want.begin(), Want.end());
        else
          std::sort(Want.begin(), Want.end(), [](T a, T b) { return a > b; });
        SortArray(std::span<T>(Data), Ascending);
        EXPECT_EQ(Data, Want) << N << ' ' << Spread << ' ' << Ascending;
      }
    }
  }
}

TEST(SortArray, TypedFormsSortLikeStdSort) {
  ExpectSortsLikeStdSort<double>();
  ExpectSortsLikeStdSort<float>();
  ExpectSortsLikeStdSort<int>();
}

TEST(SortArray, IntegersCompareSigned) {
  // The extreme 32-bit values must end at the two ends, which needs them compared as signed
  // values.
  std::vector<int> Data{INT32_MAX, -1, INT32_MIN, 0, 1};
  SortArray(Data, true);
  EXPECT_EQ(Data, (std::vector<int>{INT32_MIN, -1, 0, 1, INT32_MAX}));
}

TEST(SortArray, UntypedKindsByOrdinal) {
  std::vector<float> Singles{3.5f, -1.0f, 2.0f, 0.25f};
  // The untyped form takes a raw pointer, an element count and a TVarKind that decides element
  // size and comparison.
  SortArray(Singles.data(), 4, TVarKind::vkSingle, true);
  EXPECT_EQ(Singles, (std::vector<float>{-1.0f, 0.25f, 2.0f, 3.5f}));

  // Ordinals 0 and 1 are expected to sort 8-byte doubles, here descending.
  for (const int Ordinal : {0, 1}) {
    std::vector<double> D{2, 9, -4, 1};
    SortArray(D.data(), 4, static_cast<TVarKind>(Ordinal), false);
    EXPECT_EQ(D, (std::vector<double>{9, 2, 1, -4}));
  }
  // Ordinals 3 and 4 are expected to sort 32-bit signed integers, here ascending.
  for (const int Ordinal : {3, 4}) {
    std::vector<int32_t> I{2, 9, -4, 1};
    SortArray(I.data(), 4, static_cast<TVarKind>(Ordinal), true);
    EXPECT_EQ(I, (std::vector<int32_t>{-4, 1, 2, 9}));
  }
  // Unsupported kinds (also ordinals outside the enumeration) do nothing, report nothing.
  for (const int Ordinal : {5, 9, 200}) {
    std::vector<double> D{2, 9, -4, 1};
    // The recorder shows that no pass runs at all, not only that the values end unchanged.
    PassRecorder<double> Rec(D);
    SortArray(D.data(), 4, static_cast<TVarKind>(Ordinal), true);
    EXPECT_EQ(D, (std::vector<double>{2, 9, -4, 1}));
    EXPECT_EQ(Rec.Steps(), 0);
  }
  // A count below 2 or a null block does nothing.
  std::vector<double> D{2, 1};
  // Counts 1 and -5 are below 2. The null block must return without touching memory.
  SortArray(D.data(), 1, TVarKind::vkDouble, true);
  SortArray(D.data(), -5, TVarKind::vkDouble, true);
  SortArray(nullptr, 2, TVarKind::vkDouble, true);
  EXPECT_EQ(D, (std::vector<double>{2, 1}));
}

TEST(SortArray, UntypedUnalignedBlock) {
  const std::vector<double> Values{5, -2, 7, 7, 0.5, -9, 3};
  // One extra leading byte moves the doubles off their natural alignment. Copying in and out with
  // memcpy keeps the test itself from reading misaligned doubles.
  std::vector<uint8_t> Buffer(1 + Values.size() * sizeof(double));
  std::memcpy(Buffer.data() + 1, Values.data(), Values.size() * sizeof(double));
  const double Start = ProcStat;
  SortArray(Buffer.data() + 1, 7, TVarKind::vkDouble, true);
  std::vector<double> Out(Values.size());
  std::memcpy(Out.data(), Buffer.data() + 1, Out.size() * sizeof(double));
  EXPECT_EQ(Out, (std::vector<double>{-9, -2, 0.5, 3, 5, 7, 7}));
  // The same passes as an aligned sort: gaps 5, 3, 2, 1 and gap-1 passes until clean.
  std::vector<double> Aligned = Values;
  const double Mid = ProcStat;
  SortArray(Aligned, true);
  // With n = 7 the gaps are trunc(7 / 1.3) = 5, then 3, 2 and 1. Equal step counts show that the
  // misaligned block took the same passes as the aligned copy.
  EXPECT_EQ(Mid - Start, ProcStat - Mid);
}

// ---- SortIntoArray ----

TEST(SortIntoArray, TypedDoubleCases) {
  // WantPos is the 0-based landing position, or -1 when nothing is inserted. Want is the array
  // after the call, whose length never changes.
  struct Case {
    std::vector<double> Input;
    double Value;
    bool Ascending, AllowDuplicates;
    int WantPos;
    std::vector<double> Want;
  };
  // Insertion shifts later elements right and drops the last one. So 2.5 lands at 2 and pushes 4
  // out, while 9 would land past the end and returns -1. An allowed duplicate 2 goes before the
  // existing 2. An allowed 4 lands at 3 and replaces the old 4, so the array looks unchanged.
  const Case Cases[] = {
      {{1, 2, 3, 4}, 2.5, true, false, 2, {1, 2, 2.5, 3}},
      {{1, 2, 3, 4}, 9, true, false, -1, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, 2, true, false, -1, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, 2, true, true, 1, {1, 2, 2, 3}},
      {{1, 2, 3, 4}, 0, true, false, 0, {0, 1, 2, 3}},
      {{1, 2, 3, 4}, 4, true, true, 3, {1, 2, 3, 4}},
      {{1, 2, 3, 4}, 3.5, true, false, 3, {1, 2, 3, 3.5}},
      {{4, 3, 2, 1}, 2.5, false, false, 2, {4, 3, 2.5, 2}},
      {{4, 3, 2, 1}, 0, false, false, -1, {4, 3, 2, 1}},
      {{4, 3, 2, 1}, 5, false, false, 0, {5, 4, 3, 2}},
      {{4, 3, 2, 1}, 3, false, false, -1, {4, 3, 2, 1}},
      {{7}, 3, true, false, 0, {3}},
      {{7}, 8, true, false, -1, {7}},
  };
  for (const Case& C : Cases) {
    std::vector<double> Data = C.Input;
    EXPECT_EQ(SortIntoArray(Data, C.Value, C.Ascending, C.AllowDuplicates), C.WantPos) << C.Value;
    EXPECT_EQ(Data, C.Want) << C.Value;
  }
  std::vector<double> Empty;
  // An empty array offers no position, so even an allowed value returns -1.
  EXPECT_EQ(SortIntoArray(std::span<double>(Empty), 1.0, true, true), -1);
}

TEST(SortIntoArray, SingleAndIntegerForms) {
  std::vector<float> F{1, 2, 3, 4};
  EXPECT_EQ(SortIntoArray(F, 2.5f, true, false), 2);
  EXPECT_EQ(F, (std::vector<float>{1, 2, 2.5f, 3}));
  std::vector<int> I{40, 30, 20, 10};
  // In descending order the allowed duplicate 30 lands before the existing 30 and pushes 10 out.
  // Then 5 falls below the last element, 20, and returns -1.
  EXPECT_EQ(SortIntoArray(I, 30, false, true), 1);
  EXPECT_EQ(I, (std::vector<int>{40, 30, 30, 20}));
  EXPECT_EQ(SortIntoArray(I, 5, false, true), -1);
}

// Keeping the n best values: the array ends as the n largest of the stream.
TEST(SortIntoArray, KeepsTheBestValues) {
  const std::vector<int> Stream{5, 17, 3, 99, 42, 8, 42, 61, 1, 77};
  // INT32_MIN fills the unused slots so every streamed value beats them. Trace: after the second
  // 42 the array is 99, 42, 42, 17. Then 61 pushes out 17, 1 is refused, and 77 pushes out one 42.
  std::vector<int> Best(4, INT32_MIN);
  for (const int X : Stream) SortIntoArray(Best, X, false, true);
  EXPECT_EQ(Best, (std::vector<int>{99, 77, 61, 42}));
}

// The untyped form reports 1-based positions and uses 0, not -1, for no insertion. So 2.5 at
// 0-based 2 reports 3.
TEST(SortIntoArray, UntypedFormIsOneBased) {
  std::vector<double> D{1, 2, 3, 4};
  const double V = 2.5;
  EXPECT_EQ(SortIntoArray(D.data(), 4, TVarKind::vkDouble, &V, true, false), 3);
  EXPECT_EQ(D, (std::vector<double>{1, 2, 2.5, 3}));
  const double Big = 9;
  // 9 falls past the end of 1, 2, 2.5, 3, so nothing is inserted.
  EXPECT_EQ(SortIntoArray(D.data(), 4, TVarKind::vkReal, &Big, true, false), 0);

  std::vector<int32_t> I{1, 5, 9};
  const int32_t Iv = 5;
  // Without duplicates 5 is refused. With them it lands at 0-based 1 (reported 2) and pushes 9
  // out.
  EXPECT_EQ(SortIntoArray(I.data(), 3, TVarKind::vkLongint, &Iv, true, false), 0);
  EXPECT_EQ(SortIntoArray(I.data(), 3, TVarKind::vkInteger, &Iv, true, true), 2);
  EXPECT_EQ(I, (std::vector<int32_t>{1, 5, 5}));

  std::vector<float> F{4, 3, 1};
  const float Fv = 2;
  // In descending 4, 3, 1 the value 2 belongs before 1, at 0-based 2, reported as 3.
  EXPECT_EQ(SortIntoArray(F.data(), 3, TVarKind::vkSingle, &Fv, false, false), 3);
  EXPECT_EQ(F, (std::vector<float>{4, 3, 2}));

  // An unsupported kind, an ordinal outside the enumeration, a zero count and a null value pointer
  // each return 0. The final check shows none of them changed D.
  EXPECT_EQ(SortIntoArray(D.data(), 4, TVarKind::vkByte, &V, true, false), 0);
  EXPECT_EQ(SortIntoArray(D.data(), 4, static_cast<TVarKind>(77), &V, true, false), 0);
  EXPECT_EQ(SortIntoArray(D.data(), 0, TVarKind::vkDouble, &V, true, false), 0);
  EXPECT_EQ(SortIntoArray(D.data(), 4, TVarKind::vkDouble, nullptr, true, false), 0);
  EXPECT_EQ(D, (std::vector<double>{1, 2, 2.5, 3}));
}

// ---- InsertIntoArray ----

TEST(InsertIntoArray, TypedPositions) {
  struct Case {
    int Position;
    std::vector<double> Want;
  };
  // Position is 0-based: the value goes in, the rest shift right and the last element drops out.
  // Position 3 (the length) and -1 change nothing.
  const Case Cases[] = {{0, {9, 1, 2}}, {1, {1, 9, 2}}, {2, {1, 2, 9}}, {3, {1, 2, 3}}, {-1, {1, 2, 3}}};
  for (const Case& C : Cases) {
    std::vector<double> D{1, 2, 3};
    InsertIntoArray(D, 9.0, C.Position);
    EXPECT_EQ(D, C.Want) << C.Position;
  }
  std::vector<int> I{1, 2, 3};
  InsertIntoArray(I, 7, 1);
  EXPECT_EQ(I, (std::vector<int>{1, 7, 2}));
  std::vector<float> F{1, 2};
  InsertIntoArray(F, 0.5f, 0);
  EXPECT_EQ(F, (std::vector<float>{0.5f, 1}));
}

TEST(InsertIntoArray, UntypedPositionsAreOneBased) {
  struct Case {
    int Position;
    std::vector<int32_t> Want;
  };
  // Here positions are 1-based: 1 inserts at the front and 3 replaces the last slot. 0, 4 and -2
  // lie outside 1..3 and change nothing.
  const Case Cases[] = {{1, {9, 1, 2}}, {3, {1, 2, 9}}, {0, {1, 2, 3}}, {4, {1, 2, 3}}, {-2, {1, 2, 3}}};
  const int32_t V = 9;
  for (const Case& C : Cases) {
    std::vector<int32_t> D{1, 2, 3};
    InsertIntoArray(D.data(), 3, TVarKind::vkInteger, C.Position, &V);
    EXPECT_EQ(D, C.Want) << C.Position;
  }
  std::vector<double> D{1, 2, 3};
  const double Dv = 9;
  InsertIntoArray(D.data(), 3, TVarKind::vkDouble, 2, &Dv);
  EXPECT_EQ(D, (std::vector<double>{1, 9, 2}));
  // An unsupported kind and a null value pointer both leave D as the previous call left it.
  InsertIntoArray(D.data(), 3, TVarKind::vkWord, 1, &Dv);
  InsertIntoArray(D.data(), 3, TVarKind::vkDouble, 1, nullptr);
  EXPECT_EQ(D, (std::vector<double>{1, 9, 2}));
}

// ---- QuickSelect ----

TEST(QuickSelect, SmallCases) {
  // k indexes the whole array, not an offset into Low..High. Want is the value that would sit at
  // index k if only Low..High were sorted in place.
  struct Case {
    std::vector<double> Data;
    int k, Low, High;
    double Want;
  };
  // For 9, 4, 7, 1, 8 with Low 1 and High 3, sorting 4, 7, 1 in place puts 1, 4, 7 at indices
  // 1..3. Indices 0 and 4 are never considered.
  const Case Cases[] = {
      {{5, 1, 2, 3}, 3, 0, 3, 5}, {{5, 1, 2, 3}, 0, 0, 3, 1}, {{5, 1, 2, 3}, 1, 0, 3, 2},
      {{2, 2, 2}, 0, 0, 2, 2},    {{2, 2, 2}, 1, 0, 2, 2},    {{2, 2, 2}, 2, 0, 2, 2},
      {{9, 4, 7, 1, 8}, 1, 1, 3, 1},  // sub-range 4, 7, 1 -> sorted 1, 4, 7; index 1 holds 1
      {{9, 4, 7, 1, 8}, 2, 1, 3, 4},  // index 2 holds 4
      {{9, 4, 7, 1, 8}, 3, 1, 3, 7},
  };
  for (const Case& C : Cases) {
    std::vector<double> D = C.Data;
    EXPECT_EQ(QuickSelect(D, C.k, C.Low, C.High), C.Want) << C.k;
  }
}

TEST(QuickSelect, MatchesSortedOrderAndPartitions) {
  // Fixed seed for reproducible data. Spread 4 gives many duplicates and 100000 few.
  std::mt19937 Gen(7);
  for (const int N : {1, 2, 3, 10, 101, 1000}) {
    for (const int Spread : {4, 100000}) {
      std::vector<double> D(static_cast<size_t>(N));
      for (double& X : D) X = static_cast<double>(Gen() % static_cast<uint32_t>(Spread));
      std::vector<double> Sorted = D;
      std::sort(Sorted.begin(), Sorted.end());
      for (const int k : {0, N / 3, N / 2, N - 1}) {
        std::vector<double> W = D;
        const double R = QuickSelect(W, k, 0, N - 1);
        EXPECT_EQ(R, Sorted[static_cast<size_t>(k)]) << N << ' ' << k;
        // Beyond the return value, index k must hold it, with nothing larger before it and nothing
        // smaller after it.
        EXPECT_EQ(W[static_cast<size_t>(k)], R);
        for (int i = 0; i < k; ++i) EXPECT_LE(W[static_cast<size_t>(i)], R);
        for (int i = k + 1; i < N; ++i) EXPECT_GE(W[static_cast<size_t>(i)], R);
        // Sorting W and comparing it with Sorted shows the call only rearranged elements.
        std::sort(W.begin(), W.end());
        EXPECT_EQ(W, Sorted);  // a permutation of the input
      }
    }
  }
}

// Unsafe bounds are clamped into the array and k into the range; nothing outside the
// array is touched (ASan would report it).
TEST(QuickSelect, BoundsAreClampedIntoTheArray) {
  struct Case {
    int k, Low, High;
    double Want;
  };
  // Data 5, 1, 4, 2, 3 (sorted 1..5).
  const Case Cases[] = {
      {2, -7, 99, 3},    // whole array, k = 2
      {9, 0, 4, 5},      // k above High -> High
      {-3, 0, 4, 1},     // k below Low -> Low
      {1, 4, 0, 2},      // reversed bounds are put in order
      {0, 3, 3, 2},      // single-element range: k -> 3, element 2
      {50, 60, 70, 3},   // both bounds above the array: range 4..4 holds 3
      {-50, -9, -2, 5},  // both bounds below: range 0..0 holds 5
  };
  for (const Case& C : Cases) {
    // Fresh data per case, since each call reorders the array.
    std::vector<double> D{5, 1, 4, 2, 3};
    EXPECT_EQ(QuickSelect(D, C.k, C.Low, C.High), C.Want) << C.k << ' ' << C.Low << ' ' << C.High;
  }
  std::vector<double> Empty;
  // An empty array has no element to return, and the expected result is 0.
  EXPECT_EQ(QuickSelect(std::span<double>(Empty), 0, 0, 0), 0.0);
}

// ---- ExChange ----

template <typename T>
void ExpectExchanged(T a, T b) {
  // The copies are exchanged, so a and b remain available as the expected values.
  T x = a, y = b;
  ExChange(x, y);
  EXPECT_EQ(x, b);
  EXPECT_EQ(y, a);
}

TEST(ExChange, EveryTypedForm) {
  ExpectExchanged<int>(-3, 70000);
  ExpectExchanged<uint8_t>(1, 255);
  ExpectExchanged<float>(1.5f, -2.25f);
  ExpectExchanged<double>(1e300, -0.5);
  ExpectExchanged<Extended>(1.0L / 3.0L, -7.0L);
  ExpectExchanged<std::string>("first value", "second");
  ExpectExchanged<bool>(true, false);
  ExpectExchanged<char16_t>(u'\u00e4', u'z');
  ExpectExchanged<wchar_t>(L'a', L'\u20ac');
  ExpectExchanged<uint16_t>(65535, 1);
  ExpectExchanged<int8_t>(-128, 127);
  ExpectExchanged<uint32_t>(4000000000u, 3);
  ExpectExchanged<int64_t>(INT64_MIN, 42);
}

TEST(ExChange, UntypedBytes) {
  uint8_t A[4] = {1, 2, 3, 4};
  uint8_t B[4] = {9, 8, 7, 6};
  // A size of 0 exchanges nothing.
  ExChange(A, B, 0);
  EXPECT_EQ(A[0], 1);
  EXPECT_EQ(B[0], 9);
  // Size 3 exchanges only the first three bytes, so the fourth bytes, 4 and 6, stay put.
  ExChange(A, B, 3);
  EXPECT_EQ(std::vector<uint8_t>(A, A + 4), (std::vector<uint8_t>{9, 8, 7, 4}));
  EXPECT_EQ(std::vector<uint8_t>(B, B + 4), (std::vector<uint8_t>{1, 2, 3, 6}));
  double x = 1.5, y = -4;
  ExChange(&x, &y, sizeof(double));
  EXPECT_EQ(x, -4);
  EXPECT_EQ(y, 1.5);
  // With a null pointer the other operand is left untouched.
  ExChange(nullptr, &y, 8);
  EXPECT_EQ(y, 1.5);
}

}  // namespace
}  // namespace nuv
