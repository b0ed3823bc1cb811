// TIntVector: the integer twin's container, record, text file, statistics, histogram,
// ordering and its defined 32-bit overflow behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "nuv/Nuv_vector.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

// kMin has no positive counterpart, so it probes the absolute value and the 32-bit overflow cases.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Resizes first, then writes through Data(), which must point to NrOfElem contiguous ints.
void SetValues(TIntVector& V, const std::vector<int>& Values) {
  V.Resize(static_cast<int>(Values.size()));
  std::copy(Values.begin(), Values.end(), V.Data());
}

// Copies the elements out so they can be compared with std::vector literals.
std::vector<int> Elems(const TIntVector& V) { return std::vector<int>(V.Data(), V.Data() + V.NrOfElem()); }

// Counts OnChange calls. The callback captures this, so the counter must stay in place while V
// changes.
struct TChangeCounter {
  explicit TChangeCounter(TIntVector& V) {
    V.SetOnChange([this](TObject*) { ++Count; });
  }
  int Count = 0;
};

// A new vector holds one element, 0, and counts as empty.
TEST(TIntVector, NewVectorAndCheckSums) {
  TIntVector V;
  EXPECT_EQ(V.NrOfElem(), 1);
  EXPECT_EQ(V.Elem(1), 0);
  EXPECT_TRUE(V.IsEmpty());
  // References: zlib's crc32 of every byte position of the little-endian integers.
  EXPECT_EQ(V.CRCofData(), "D202EF8DD202EF8DD202EF8DD202EF8D");
  SetValues(V, {1, -2});
  EXPECT_EQ(V.CRCofData(), "02C7FCA56CDBFD726CDBFD726CDBFD72");
  // Index 0 and indices past the end read as 0.
  EXPECT_EQ(V.Elem(0), 0);
  EXPECT_EQ(V.Elem(3), 0);
  TChangeCounter C(V);
  // An out-of-range SetElem, SetNrOfElem(0) and SetIntVecSize to the current size fire no change
  // notification, and Resize(-1) is refused.
  V.SetElem(3, 9);
  V.SetNrOfElem(0);
  V.SetIntVecSize(2);
  EXPECT_EQ(C.Count, 0);
  EXPECT_FALSE(V.Resize(-1));
  // One in-range write fires exactly one notification.
  V.SetElem(2, 5);
  EXPECT_EQ(C.Count, 1);
  EXPECT_FALSE(V.IsEmpty());
}

TEST(TIntVector, CopyingFillingAndAbs) {
  TIntVector A, B;
  SetValues(A, {3, -4, kMin});
  TChangeCounter C(B);
  B.Clone(&A);
  EXPECT_EQ(Elems(B), Elems(A));
  // Five notifications for a three-element clone, written as 1 + 3 + 1.
  EXPECT_EQ(C.Count, 1 + 3 + 1);
  B.AbsVal();
  EXPECT_EQ(Elems(B), (std::vector<int>{3, 4, kMin}));  // the most negative stays
  // Only the second element changes, taking A's first value, 3.
  B.CopyFrom(&A, 0, 0, 2);
  EXPECT_EQ(Elems(B), (std::vector<int>{3, 3, kMin}));
  B.Fill(7);
  EXPECT_FALSE(B.IsEmpty());
  // Clear zeroes the elements but keeps the size 3.
  B.Clear();
  EXPECT_TRUE(B.IsEmpty());
  EXPECT_EQ(Elems(B), (std::vector<int>{0, 0, 0}));
  // kMin squared is 2^62 = 4611686018427387904, exact in a 64-bit integer.
  EXPECT_DOUBLE_EQ(A.Leng(), std::sqrt(9.0 + 16.0 + 4611686018427387904.0));  // squares exact in 64 bits
}

TEST(TIntVector, StreamRecordLayoutAndLoad) {
  TIntVector V;
  SetValues(V, {5, 6, 7});
  TMemoryStream* S = nullptr;
  // With a null stream pointer, SaveToStream creates the stream, and the test takes ownership of
  // it.
  V.SaveToStream(S, 0, 0);
  std::unique_ptr<TMemoryStream> Owned(S);
  ASSERT_EQ(S->Size(), 20);
  // Little-endian words 1 and 3, then the values 5, 6 and 7. The second record, saved for the
  // range (3, 2), reloads at positions 2 and 3, so these two words are the first and last index.
  const uint8_t Want[20] = {1, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0};
  EXPECT_EQ(std::memcmp(S->Memory(), Want, 20), 0);
  // The range 3..2 is exchanged to 2..3: two index words and two values, 16 bytes.
  V.SaveToStream(S, 3, 2);
  EXPECT_EQ(S->Size(), 20 + 16);
  S->SetPosition(0);
  TIntVector W;
  TChangeCounter C(W);
  EXPECT_TRUE(W.LoadFromStream(S, true));
  EXPECT_EQ(Elems(W), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(C.Count, 1 + 3 + 1);
  W.Clear();
  // Without adjusting the size, the record fills positions 2 and 3 of the cleared vector, and
  // position 1 stays 0.
  EXPECT_TRUE(W.LoadFromStream(S, false));
  EXPECT_EQ(Elems(W), (std::vector<int>{0, 6, 7}));
  EXPECT_FALSE(W.LoadFromStream(S, false));  // end of stream
}

TEST(TIntVector, HostileRecords) {
  struct Case {
    std::vector<int> Words;
    bool Adjust, WantResult;
    int WantSize;
  };
  // Each record is loaded over (10, 20, 30). WantSize shows whether the vector was resized: it
  // never grows for a record whose values are missing.
  const Case Cases[] = {
      {{1, kMax, 42}, true, false, 3},         // 12 bytes claiming 2^31 - 1 elements
      {{kMax, kMax, 42}, true, false, 3},
      {{1, 5, 1, 2}, true, false, 3},          // truncated: no growth
      {{1, 2, 1, 2}, true, true, 2},           // shrinking follows the record
      {{1, 4, 1, 2, 3, 4}, false, false, 3},   // beyond N
      {{kMin, 1, 9}, true, false, 1},          // huge count, one value: shrinks to 1, cut short
  };
  for (const Case& K : Cases) {
    TMemoryStream S;
    for (const int W : K.Words) WriteLongintToStream(S, W);
    S.SetPosition(0);
    TIntVector V;
    SetValues(V, {10, 20, 30});
    EXPECT_EQ(V.LoadFromStream(&S, K.Adjust), K.WantResult) << K.Words[0] << ' ' << K.Words[1];
    EXPECT_EQ(V.NrOfElem(), K.WantSize) << K.Words[0] << ' ' << K.Words[1];
  }
}

// The file holds a line "first last", then one value per line, each ending in CRLF.
TEST(TIntVector, TextFile) {
  nuvtest::TempDir Dir;
  TIntVector V;
  SetValues(V, {-3, 4});
  ASSERT_TRUE(V.StoreOnFile(1, 2, Dir.File("i.txt")));
  EXPECT_EQ(nuvtest::ReadBytes(Dir.File("i.txt")), "1 2\r\n-3\r\n4\r\n");
  // The range 5..-1 becomes 1..2.
  ASSERT_TRUE(V.StoreOnFile(5, -1, Dir.File("j.txt")));  // exchanged and clamped
  EXPECT_EQ(nuvtest::ReadBytes(Dir.File("j.txt")), "1 2\r\n-3\r\n4\r\n");
  EXPECT_FALSE(V.StoreOnFile(1, 2, Dir.File("no/dir/i.txt")));
  struct Case {
    const char* Bytes;
    bool WantResult;
    std::vector<int> Want;  // (10, 20, 30) before, AdjustVectorSize true
  };
  // Values are rounded half to even: 2.5 gives 2 and 3.5 gives 4. In the second case "x" leaves
  // element 2 at its earlier 20, and 1e20 saturates to kMax. The third file uses bare LF and
  // starts at index 2, so element 1 keeps 10. A header naming 9999999 with one value, or a header
  // that is not numeric, returns false and leaves the vector unchanged.
  const Case Cases[] = {
      {"1 2\r\n2.5\r\n3.5\r\n", true, {2, 4}},           // halves to even
      {"1 3\r\n-2.5 x 1e20\r\n", true, {-2, 20, kMax}},  // garbage skipped, saturated
      {"2 3\n-1.5000E+0000\n 7.49\n", true, {10, -2, 7}},
      {"1 9999999\r\n1", false, {10, 20, 30}},
      {"a b", false, {10, 20, 30}},
  };
  for (const Case& K : Cases) {
    nuvtest::WriteBytes(Dir.File("l.txt"), K.Bytes);
    TIntVector W;
    SetValues(W, {10, 20, 30});
    EXPECT_EQ(W.LoadFromFile(Dir.File("l.txt"), true), K.WantResult) << K.Bytes;
    EXPECT_EQ(Elems(W), K.Want) << K.Bytes;
  }
  // A file written by TVector::StoreOnFile loads into an integer vector.
  TVector D;
  D.Resize(3);
  D.SetElem(1, 1.5);
  D.SetElem(2, -0.5);
  D.SetElem(3, 1234.5678);
  ASSERT_TRUE(D.StoreOnFile(1, 3, -2, Dir.File("d.txt")));
  TIntVector W;
  ASSERT_TRUE(W.LoadFromFile(Dir.File("d.txt"), true));
  // 1.5 gives 2, -0.5 gives 0 and 1234.5678 gives 1235.
  EXPECT_EQ(Elems(W), (std::vector<int>{2, 0, 1235}));
}

TEST(TIntVector, Statistics) {
  TIntVector V;
  SetValues(V, {2, 4, 6});
  double Mean = 0, Var = 0;
  V.MeanVar(0, 0, Mean, Var);
  // For 2, 4 and 6 the squared deviations 4, 0 and 4 sum to 8; divided by n - 1 = 2 this gives 4.
  EXPECT_EQ(Mean, 4);
  EXPECT_EQ(Var, 4);
  V.MeanVar(1, 2, Mean, Var);
  EXPECT_EQ(Var, 1);
  EXPECT_EQ(V.Sum(0, 0), 12);
  // A reversed range is exchanged: 2..3 sums 4 + 6 = 10.
  EXPECT_EQ(V.Sum(3, 2), 10);
  SetValues(V, {5, 5, 1});
  int Min = 0, Max = 0, MinIx = 0, MaxIx = 0;
  V.MinMax(0, 0, Min, Max, MinIx, MaxIx);
  EXPECT_EQ(Min, 1);
  EXPECT_EQ(MinIx, 3);
  EXPECT_EQ(Max, 5);
  // With the tie at 5, the first index, 1, is kept.
  EXPECT_EQ(MaxIx, 1);
  SetValues(V, {kMin, kMin});  // the maximum starts at -2147483647
  V.MinMax(0, 0, Min, Max, MinIx, MaxIx);
  EXPECT_EQ(Min, kMin);
  EXPECT_EQ(Max, -2147483647);
  EXPECT_EQ(MaxIx, 0);
  SetValues(V, {4, 4, 1, 1});
  // The tie between 4 and 1 resolves to 1.
  EXPECT_EQ(V.Mode(0, 0), 1);
  SetValues(V, {1, 2});
  double Q1 = 0, Q2 = 0, Q3 = 0;
  EXPECT_TRUE(V.Quartiles(0, 0, Q1, Q2, Q3));
  EXPECT_EQ(Q1, 1);
  EXPECT_EQ(Q2, 1.5);
  EXPECT_EQ(Q3, 2);
  SetValues(V, {4, 1, 3, 2});
  // Sorted 1, 2, 3, 4; position 0.25 x (4 - 1) = 0.75 past the first element gives 1 + 0.75 =
  // 1.75. A percentile above 100 gives the maximum.
  EXPECT_EQ(V.Percentile(25, 0, 0), 1.75);
  EXPECT_EQ(V.Percentile(200, 0, 0), 4);
  SetValues(V, {kMin, kMax});  // the difference exceeds 32 bits but is exact
  V.Quartiles(0, 0, Q1, Q2, Q3);
  // (kMin + kMax) / 2 = -0.5 without 32-bit overflow.
  EXPECT_EQ(Q2, -0.5);
  EXPECT_EQ(V.Percentile(50, 0, 0), -0.5);
  SetValues(V, {2, 8});
  EXPECT_NEAR(V.GeometricMean(0, 0), 4, 1e-15);
  SetValues(V, {1, 2, 3, 4});
  double S = 1, K = 1;
  V.SkewKurtSample(0, 0, S, K);
  EXPECT_NEAR(S, 0, 1e-15);
  EXPECT_NEAR(K, -1.2, 1e-14);
  V.SetName("I");
  SetValues(V, {1, 0});
  try {
    V.HarmonicMean(0, 0);
    ADD_FAILURE();
  } catch (const ENUVVectorError& E) {
    EXPECT_EQ(E.Message(), "Component \"I\": negative or zero argument passed to HarmonicMean");
  }
}

TEST(TIntVector, Histogram) {
  TIntVector V, H;
  V.SetName("V1");
  SetValues(V, {1, 2, 2, 5, 9, 0});
  int U = -1, O = -1, M = -1;
  // Elements 1..6 into bins 1..5: 0 is underflow and 9 is overflow.
  ASSERT_TRUE(V.Histogram(1, 6, 1, 5, 1, &H, U, O, M));
  EXPECT_EQ(Elems(H), (std::vector<int>{1, 2, 0, 0, 1}));
  EXPECT_EQ(U, 1);
  EXPECT_EQ(O, 1);
  EXPECT_EQ(M, 2);
  ASSERT_TRUE(V.Histogram(1, 6, 1, 5, 0, &H, U, O, M));  // width 0 is width 1
  EXPECT_EQ(Elems(H), (std::vector<int>{1, 2, 0, 0, 1}));
  struct Case {
    int FirstBin, LastBin, BinWidth;
    bool Throws;  // K = |LastBin - FirstBin + 1| div BinWidth outside 1..500
  };
  // Examples: 1..1000 gives 1000 bins, over 500, so it throws; 6..5 gives |0| = 0 bins and throws;
  // 5..1 gives |-3| = 3 bins. kMin..kMax would give 2^32 bins and must throw rather than wrap, and
  // width kMax over a span of 1 gives 0 bins.
  const Case Cases[] = {{1, 1000, 1, true}, {1, 500, 1, false}, {6, 5, 1, true},  {5, 1, 1, false},
                        {1, 5, 10, true},   {1, 5, 5, false},   {kMin, kMax, 1, true}, {kMax, kMax, 1, false}, {kMin, kMin, kMax, true}};
  for (const Case& K : Cases) {
    try {
      EXPECT_TRUE(V.Histogram(1, 6, K.FirstBin, K.LastBin, K.BinWidth, &H, U, O, M));
      EXPECT_FALSE(K.Throws) << K.FirstBin << ' ' << K.LastBin;
      const std::vector<int> Bins = Elems(H);
      // Summed in 64 bits, so the under, over and bin counts cannot overflow.
      int64_t Total = int64_t{U} + O;
      for (const int B : Bins) Total += B;
      EXPECT_EQ(Total, 6);  // every value in exactly one place
    } catch (const ENUVVectorError& E) {
      EXPECT_TRUE(K.Throws) << K.FirstBin << ' ' << K.LastBin;
      EXPECT_EQ(E.Message(), "Component \"V1.Histogram\": invalid number of bins");
    }
  }
}

TEST(TIntVector, HistogramWidthNotDividingTheSpan) {
  // Bins 1..5 with width 2: K = 5 div 2 = 2 bins [1,3), [3,5); 5 and 6 would be bin 3
  // and count as overflow, as does everything from LastBin + BinWidth = 7 up.
  TIntVector V, H;
  SetValues(V, {1, 2, 3, 4, 5, 6, 7, 0});
  int U = 0, O = 0, M = 0;
  // Bins [1,3) and [3,5) each get 2 values; 0 is underflow and 5, 6, 7 are overflow.
  ASSERT_TRUE(V.Histogram(1, 8, 1, 5, 2, &H, U, O, M));
  EXPECT_EQ(Elems(H), (std::vector<int>{2, 2}));
  EXPECT_EQ(U, 1);
  EXPECT_EQ(O, 3);
  // The histogram may be the vector itself: its values are read first.
  SetValues(V, {1, 1, 2});
  // Counts of 1 and 2 among (1, 1, 2) overwrite V itself.
  ASSERT_TRUE(V.Histogram(1, 3, 1, 2, 1, &V, U, O, M));
  EXPECT_EQ(Elems(V), (std::vector<int>{2, 1}));
  EXPECT_FALSE(V.Histogram(1, 3, 1, 2, 1, nullptr, U, O, M));
}

TEST(TIntVector, Arithmetic) {
  TIntVector A, B, C;
  A.SetName("A");
  SetValues(A, {1, 2, 3});
  SetValues(B, {4, 5, 6});
  SetValues(C, {1});
  // 1·4 + 2·5 + 3·6 = 32.
  EXPECT_EQ(A.DotProduct(&B), 32);
  EXPECT_EQ(A.DotProduct(nullptr), 0);
  try {
    A.DotProduct(&C);
    ADD_FAILURE();
  } catch (const ENUVVectorError& E) {
    EXPECT_EQ(E.Message(), "Component \"A\": vectors have different dimensions");
  }
  TIntVector Ones;
  SetValues(Ones, {1, 1, 1});
  // At lag 1 the overlap gives 2 + 3 = 5. Lag kMin has no overlap and returns 0.
  EXPECT_EQ(Ones.Correlate(&A, 1), 5);
  EXPECT_EQ(Ones.Correlate(&A, kMin), 0);
  TIntVector Z, P;
  SetValues(Z, {0, 0});
  SetValues(P, {3, 4});
  EXPECT_EQ(Z.EuclideanDistance(&P), 5);
  EXPECT_THROW(Z.EuclideanDistance(&A), ENUVVectorError);
  TChangeCounter Counter(A);
  A.Add(&B);
  EXPECT_EQ(Elems(A), (std::vector<int>{5, 7, 9}));
  A.Subtract(&B);
  A.SMult(-3);
  EXPECT_EQ(Elems(A), (std::vector<int>{-3, -6, -9}));
  // One notification per Add, Subtract and SMult, not one per element.
  EXPECT_EQ(Counter.Count, 3);
  EXPECT_THROW(A.Add(&C), ENUVVectorError);
  SetValues(A, {3, 1, 2});
  // The value 2 sits at position 3.
  EXPECT_EQ(A.Find(0, 0, 2), 3);
  SetValues(A, {1, 2, 3});
  // A value above the sorted range gives the last index; a value below it, including kMin, gives
  // 1.
  EXPECT_EQ(A.FindInSortedVector(true, 10), 3);
  EXPECT_EQ(A.FindInSortedVector(true, -10), 1);
  EXPECT_EQ(A.FindInSortedVector(true, kMin), 1);
}

TEST(TIntVector, ThirtyTwoBitResultsWrap) {
  TIntVector A, B;
  SetValues(A, {kMax, 1});
  // kMax + 1 wraps to kMin.
  EXPECT_EQ(A.Sum(0, 0), kMin);
  SetValues(B, {1, 0});
  A.Add(&B);
  EXPECT_EQ(A.Elem(1), kMin);
  A.Subtract(&B);
  EXPECT_EQ(A.Elem(1), kMax);
  SetValues(A, {65536, 3});
  SetValues(B, {65536, 1});
  // 65536² = 2^32 wraps to 0, and 3·1 = 3.
  EXPECT_EQ(A.DotProduct(&B), 3);  // 2^32 wraps to 0
  A.SMult(65536);
  // 65536·65536 wraps to 0, and 3·65536 = 196608.
  EXPECT_EQ(Elems(A), (std::vector<int>{0, 196608}));
  // Squares feeding double results are exact.
  SetValues(A, {kMin});
  SetValues(B, {kMax});
  // kMax - kMin = 2^32 - 1 = 4294967295 is exact.
  EXPECT_DOUBLE_EQ(A.EuclideanDistance(&B), 4294967295.0);
  SetValues(A, {50000, 50000, 50000});
  double Mean = 0, Var = 0;
  A.MeanVar(0, 0, Mean, Var);
  EXPECT_EQ(Mean, 50000);
  EXPECT_EQ(Var, 0);
  // The sum of squares, 7.5e9, exceeds 32 bits.
  EXPECT_DOUBLE_EQ(A.Leng(), 50000 * std::sqrt(3.0));
}

TEST(TIntVector, Ordering) {
  TIntVector V;
  SetValues(V, {3, 1, 2});
  std::vector<std::vector<int>> Exchanges;
  V.SetOnSortExchange([&](TObject*, uint8_t What, int I1, int I2, int F, int L) {
    Exchanges.push_back({What, I1, I2, F, L});
  });
  TChangeCounter C(V);
  V.SortElems(true, 0, 0);
  EXPECT_EQ(Elems(V), (std::vector<int>{1, 2, 3}));
  // Sorting (3, 1, 2) exchanges positions 1 and 2, giving (1, 3, 2), then positions 2 and 3.
  EXPECT_EQ(Exchanges, (std::vector<std::vector<int>>{{0, 1, 2, 0, 0}, {0, 2, 3, 0, 0}}));
  // Descending over the range 3..1, which is exchanged to 1..3.
  V.SortElems(false, 3, 1);
  EXPECT_EQ(Elems(V), (std::vector<int>{3, 2, 1}));
  V.Mirror();
  EXPECT_EQ(Elems(V), (std::vector<int>{1, 2, 3}));
  // One notification per sort or mirror call, not per exchange.
  EXPECT_EQ(C.Count, 3);
  V.ShuffleElems();
  std::vector<int> E = Elems(V);
  std::sort(E.begin(), E.end());
  EXPECT_EQ(E, (std::vector<int>{1, 2, 3}));
  // ShuffleElems keeps the same values and fires no change notification.
  EXPECT_EQ(C.Count, 3);
}

}  // namespace
}  // namespace nuv
