// TVector statistics, arithmetic, searching and ordering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "nuv/Nuv_vector.h"

namespace nuv {
namespace {

// Resizes before copying so that Data() has room for every value. The copy through the pointer
// raises no change event, so a TChangeCounter on V counts only resizes that alter the size.
void SetValues(TVector& V, const std::vector<double>& Values) {
  V.Resize(static_cast<int>(Values.size()));
  std::copy(Values.begin(), Values.end(), V.Data());
}

// Copies all NrOfElem values out of Data() so that a whole vector can be compared with one
// EXPECT_EQ.
std::vector<double> Elems(const TVector& V) { return std::vector<double>(V.Data(), V.Data() + V.NrOfElem()); }

// The handler captures this, so the counter must stay where it was built for as long as V can fire
// OnChange.
struct TChangeCounter {
  explicit TChangeCounter(TVector& V) {
    V.SetOnChange([this](TObject*) { ++Count; });
  }
  int Count = 0;
};

// Ranges are 1-based, and 0, 0 selects the whole vector. A reversed pair is swapped: 4, 2 acts as
// 2..4 and sums 2 + 4 + 6 = 12. A low end of -7 is clamped to 1, which leaves only the first
// element, 9.
TEST(TVectorStats, SumAndMeanVar) {
  struct Case {
    std::vector<double> X;
    int Lo, Hi;
    double Sum, Mean, Variance;
  };
  // For three or more values, the expected variance divides the squared deviations by n - 1. For
  // example, (2, 4, 6) gives (4 + 0 + 4) / 2 = 4. A single element is expected to give 1.
  const Case Cases[] = {
      {{4}, 0, 0, 4, 4, 1},
      {{1, 3}, 0, 0, 4, 2, 1},            // n = 2: variance 1
      {{1, 2, 3}, 0, 0, 6, 2, 1},
      {{2, 4, 6}, 0, 0, 12, 4, 4},
      {{9, 2, 4, 6, 9}, 2, 4, 12, 4, 4},
      {{9, 2, 4, 6, 9}, 4, 2, 12, 4, 4},  // reversed range
      {{9, 2, 4, 6, 9}, -7, 1, 9, 9, 1},
      {{0.1, 0.1, 0.1}, 0, 0, 0.30000000000000004, 0.10000000000000002, 0},  // negative rounding clamped
  };
  for (const Case& C : Cases) {
    TVector V;
    SetValues(V, C.X);
    double Mean = -1, Variance = -1;
    V.MeanVar(C.Lo, C.Hi, Mean, Variance);
    EXPECT_EQ(V.Sum(C.Lo, C.Hi), C.Sum);
    EXPECT_EQ(Mean, C.Mean);
    EXPECT_EQ(Variance, C.Variance);
  }
}

TEST(TVectorStats, MeanCenterAndStandardize) {
  TVector V;
  SetValues(V, {2, 4, 6});
  TChangeCounter C(V);
  double Mean = 0, StdDev = 0;
  // Each element becomes (x - Mean) / StdDev: (2 - 4) / 2 = -1, (4 - 4) / 2 = 0 and (6 - 4) / 2 =
  // 1.
  V.Standardize(Mean, StdDev);
  EXPECT_EQ(Mean, 4);
  EXPECT_EQ(StdDev, 2);
  EXPECT_EQ(Elems(V), (std::vector<double>{-1, 0, 1}));
  SetValues(V, {1, 3});  // variance 1 for n = 2: only centred
  V.Standardize(Mean, StdDev);
  EXPECT_EQ(StdDev, 1);
  EXPECT_EQ(Elems(V), (std::vector<double>{-1, 1}));
  // With a standard deviation of 0, the elements are expected to stay as they are, not centred.
  SetValues(V, {5, 5, 5});
  V.Standardize(Mean, StdDev);
  EXPECT_EQ(StdDev, 0);
  EXPECT_EQ(Elems(V), (std::vector<double>{5, 5, 5}));
  // The size stays 3 here, so this fill adds no event. Neither Standardize nor MeanCenter raises
  // one either.
  SetValues(V, {1, 2, 6});
  // MeanCenter returns the mean, (1 + 2 + 6) / 3 = 3, and subtracts it from each element.
  EXPECT_EQ(V.MeanCenter(), 3);
  EXPECT_EQ(Elems(V), (std::vector<double>{-2, -1, 3}));
  EXPECT_EQ(C.Count, 2);  // only the two resizes that changed the size
}

TEST(TVectorStats, QNormalize) {
  TVector V;
  SetValues(V, {5, 1, 3, 2, 4});
  double Median = 0, QuantDiff = 0;
  V.QNormalize(25, Median, QuantDiff);  // q = 2, median 3
  EXPECT_EQ(Median, 3);
  EXPECT_EQ(QuantDiff, 1);
  // Each element is expected as (x - Median) / QuantDiff, so 5 becomes (5 - 3) / 1 = 2 and 1
  // becomes -2.
  EXPECT_EQ(Elems(V), (std::vector<double>{2, -2, 0, -1, 1}));
  // Two equal values give QuantDiff 0, and the vector is then expected to be left unchanged.
  SetValues(V, {7, 7});
  V.QNormalize(10, Median, QuantDiff);
  EXPECT_EQ(QuantDiff, 0);
  EXPECT_EQ(Elems(V), (std::vector<double>{7, 7}));
}

TEST(TVectorStats, GeometricAndHarmonicMeans) {
  TVector V;
  V.SetName("G");
  SetValues(V, {1, 0, 4});
  // A zero element makes the geometric mean 0 without raising an error.
  EXPECT_EQ(V.GeometricMean(0, 0), 0);
  SetValues(V, {2, 8});
  // sqrt(2 * 8) = 4. The tolerance allows a few units in the last place.
  EXPECT_NEAR(V.GeometricMean(0, 0), 4, 4 * 4e-16);
  SetValues(V, {1, 2, 4});
  // 3 / (1 + 1/2 + 1/4) = 3 / 1.75 = 12/7.
  EXPECT_NEAR(V.HarmonicMean(0, 0), 12.0 / 7, 1e-15);
  // Only elements 2 and 3, the values 2 and 4, are in range, so the result is sqrt(2 * 4).
  EXPECT_NEAR(V.GeometricMean(2, 3), std::sqrt(8.0), 1e-15);
  SetValues(V, {2, -1});
  try {
    V.GeometricMean(0, 0);
    ADD_FAILURE();
  } catch (const ENUVVectorError& E) {
    EXPECT_EQ(E.Message(), "Component \"G\": negative argument passed to GeometricMean");
  }
  EXPECT_EQ(V.GeometricMean(1, 1), 2);  // the range excludes the negative element
  // HarmonicMean rejects zero, whereas GeometricMean above accepts it.
  SetValues(V, {1, 0});
  try {
    V.HarmonicMean(0, 0);
    ADD_FAILURE();
  } catch (const ENUVVectorError& E) {
    EXPECT_EQ(E.Message(), "Component \"G\": negative or zero argument passed to HarmonicMean");
  }
}

TEST(TVectorStats, SkewnessAndKurtosis) {
  // References by hand: d = x - mean, s^2 = sum d^2 / (n - 1); skewness sum d^3 / n / s^3,
  // kurtosis sum d^4 / n / s^4 - 3; sample forms as Excel's SKEW and KURT.
  struct Case {
    std::vector<double> X;
    double Skew, Kurt, SkewSample, KurtSample;
  };
  // Worked row (1, 2, 3, 4): the mean is 2.5 and sum d^2 = 5, so s^2 = 5/3. Then sum d^4 / n =
  // 10.25 / 4 = 2.5625, and 2.5625 / (25/9) - 3 = -2.0775.
  const Case Cases[] = {
      {{1, 2, 3}, 0, 0, 0, 0},               // n < 4
      // s = 0: the sums (0) stay, and the sample correction of K = 0 is
      // 3 * 16 * 5 / (3 * 2 * 1) - 3 * 9 / (2 * 1) = 26.5
      {{5, 5, 5, 5}, 0, 0, 0, 26.5},
      {{1, 2, 3, 4}, 0, -2.0775, 0, -1.2},
      {{1, 2, 3, 4, 10}, 0.8145870119269027, -1.21568, 1.697056274847714, 3.152},
  };
  for (const Case& C : Cases) {
    TVector V;
    SetValues(V, C.X);
    // Both outputs start at -9, so a call that left them unwritten would fail the row.
    double S = -9, K = -9;
    V.SkewKurt(0, 0, S, K);
    EXPECT_NEAR(S, C.Skew, 1e-14);
    EXPECT_NEAR(K, C.Kurt, 1e-14);
    V.SkewKurtSample(0, 0, S, K);
    EXPECT_NEAR(S, C.SkewSample, 1e-14);
    EXPECT_NEAR(K, C.KurtSample, 1e-13);
  }
}

TEST(TVectorStats, SampleKurtosisOfALargeVectorIsSound) {
  // With n = 100000, (n - 1)^2 exceeds 32 bits; uniform data has excess kurtosis -1.2.
  TVector V;
  V.Resize(100000);
  // The values 1..100000 are spread evenly, so the skewness must be 0.
  for (int k = 1; k <= 100000; ++k) V.Data()[k - 1] = k;
  double S = 0, K = 0;
  V.SkewKurtSample(0, 0, S, K);
  EXPECT_NEAR(S, 0, 1e-9);
  EXPECT_NEAR(K, -1.2, 1e-6);
}

TEST(TVectorStats, MinMax) {
  TVector V;
  SetValues(V, {5, 5, 1, 7, 1, 7});
  double Min = 0, Max = 0;
  int MinIx = -1, MaxIx = -1;
  // Indices are 1-based: 1 sits at positions 3 and 5, and 7 at positions 4 and 6.
  V.MinMax(0, 0, Min, Max, MinIx, MaxIx);
  EXPECT_EQ(Min, 1);
  EXPECT_EQ(MinIx, 3);  // the first occurrence wins
  EXPECT_EQ(Max, 7);
  EXPECT_EQ(MaxIx, 4);
  V.MinMax(1, 2, Min, Max);
  EXPECT_EQ(Min, 5);
  EXPECT_EQ(Max, 5);
  SetValues(V, {std::numeric_limits<double>::infinity()});
  V.MinMax(0, 0, Min, Max, MinIx, MaxIx);  // the start values are +-1.7e308
  // Infinity is not below the start value 1.7e308, so Min keeps that value and MinIx stays 0.
  // Infinity is above -1.7e308, so MaxIx becomes 1.
  EXPECT_EQ(Min, 1.7e308);
  EXPECT_EQ(MinIx, 0);
  EXPECT_EQ(MaxIx, 1);
}

TEST(TVectorStats, QuartilesAndPercentiles) {
  struct Case {
    std::vector<double> X;
    double Q1, Q2, Q3;
  };
  // The expected quartiles take quantile p at position (n + 1) p in the sorted values, interpolate
  // linearly and clamp to the ends. For (1, 2, 3, 4), Q1 sits at position 1.25 and gives 1.25. For
  // (5, 1), sorted to 1, 5, Q1 at 0.75 clamps to 1 and Q2 at 1.5 gives 3.
  const Case Cases[] = {
      {{1, 2, 3, 4}, 1.25, 2.5, 3.75}, {{5, 1}, 1, 3, 5}, {{7}, 7, 7, 7}, {{1, 2, 3}, 1, 2, 3},
      {{4, 3, 2, 1, 0}, 0.5, 2, 3.5},
  };
  for (const Case& C : Cases) {
    TVector V;
    SetValues(V, C.X);
    double Q1 = -1, Q2 = -1, Q3 = -1;
    EXPECT_TRUE(V.Quartiles(0, 0, Q1, Q2, Q3));
    EXPECT_EQ(Q1, C.Q1);
    EXPECT_EQ(Q2, C.Q2);
    EXPECT_EQ(Q3, C.Q3);
    EXPECT_EQ(Elems(V), C.X);  // the vector is untouched
  }
  TVector V;
  SetValues(V, {4, 1, 3, 2});
  struct PCase {
    double Prob, Want;
  };
  // Percentile instead takes position 1 + (n - 1) Prob / 100 in the sorted (1, 2, 3, 4): 25 gives
  // 1.75 and 50 gives 2.5. Probabilities outside 0..100 clamp to the ends.
  const PCase PCases[] = {{25, 1.75}, {50, 2.5}, {150, 4}, {-5, 1}, {100, 4}, {0, 1}, {99.99999999999999, 4}};
  for (const PCase& C : PCases) EXPECT_DOUBLE_EQ(V.Percentile(C.Prob, 0, 0), C.Want) << C.Prob;
  EXPECT_TRUE(std::isnan(V.Percentile(std::nan(""), 0, 0)));
  // The range 2..2 holds only element 2, whose value is 1.
  EXPECT_EQ(V.Percentile(50, 2, 2), 1);
}

TEST(TVectorStats, PercentileJustBelow100NeverReadsPastTheEnd) {
  TVector V;
  V.Resize(1000003);
  for (int k = 0; k < V.NrOfElem(); ++k) V.Data()[k] = k;
  // P steps one representable double at a time towards 100. These are the values whose position
  // could round onto the index just past the end of the 1000003 elements.
  for (double P = 99.999999999999; P < 100; P = std::nextafter(P, 200.0)) {
    const double R = V.Percentile(P, 0, 0);
    EXPECT_LE(R, 1000002.0);
    // Near 100 each step is about 1.4e-14, so this limit keeps the loop to some seventy calls.
    if (P > 99.99999999999997) break;
  }
}

TEST(TVectorStats, Mode) {
  struct Case {
    std::vector<double> X;
    double Want;
  };
  // Ties go to the smallest value. In the first row, 2 and 3 each occur twice. In the fourth, 1
  // and 7 each occur three times. When all counts are equal, (5, 4, 6) gives 4.
  const Case Cases[] = {{{3, 1, 3, 2, 2}, 2}, {{5, 4, 6}, 4}, {{9}, 9}, {{1, 7, 7, 7, 1, 1, 2}, 1}, {{2, 2, 2}, 2}};
  for (const Case& C : Cases) {
    TVector V;
    SetValues(V, C.X);
    EXPECT_EQ(V.Mode(0, 0), C.Want);
  }
}

TEST(TVectorStats, Histogram) {
  TVector V;
  SetValues(V, {0, 0.5, 1, 2.99, 3, -1});
  TIntVector H;
  int U = -1, O = -1, M = -1;
  // The arguments are element range 1..6, bin range 0..2 and width 1, giving (2 - 0) / 1 + 1 = 3
  // bins. 0 and 0.5 go to bin 1, 1 to bin 2 and 2.99 to bin 3. The value 3 overflows, -1
  // underflows, and M receives the largest bin count, 2.
  ASSERT_TRUE(V.Histogram(1, 6, 0, 2, 1, &H, U, O, M));
  EXPECT_EQ(H.NrOfElem(), 3);
  EXPECT_EQ((std::vector<int>{H.Elem(1), H.Elem(2), H.Elem(3)}), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(U, 1);
  EXPECT_EQ(O, 1);
  EXPECT_EQ(M, 2);
  EXPECT_FALSE(H.IsEmpty());
  // 1000 intervals: false, outputs untouched.
  U = O = M = 77;
  EXPECT_FALSE(V.Histogram(1, 6, 0, 1, 0.001, &H, U, O, M));
  EXPECT_EQ(H.NrOfElem(), 3);
  EXPECT_EQ(U, 77);
  // Bin widths of 0 or less and a null Histo: false.
  EXPECT_FALSE(V.Histogram(1, 6, 0, 2, 0, &H, U, O, M));
  EXPECT_FALSE(V.Histogram(1, 6, 0, 2, -1, &H, U, O, M));
  EXPECT_FALSE(V.Histogram(1, 6, 0, 2, 1, nullptr, U, O, M));
  EXPECT_FALSE(V.Histogram(1, 6, std::nan(""), 2, 1, &H, U, O, M));
  EXPECT_EQ(U, 77);
}

TEST(TVectorStats, HistogramPlacesEveryValueOnce) {
  // LastBin 2.4: K = round(2.4) = 2, bins [0,1), [1,2), [2,3); values in [3, 3.4) would be
  // bin 4 and count as overflow, as do NaN and values from 3.4 up.
  TVector V;
  SetValues(V, {3.2, 2.9, 3.4, std::nan(""), -std::numeric_limits<double>::infinity(), 0, 1.5});
  TIntVector H;
  int U = 0, O = 0, M = 0;
  ASSERT_TRUE(V.Histogram(1, 7, 0, 2.4, 1, &H, U, O, M));
  ASSERT_EQ(H.NrOfElem(), 3);
  EXPECT_EQ(H.Elem(1), 1);
  EXPECT_EQ(H.Elem(2), 1);
  EXPECT_EQ(H.Elem(3), 1);
  EXPECT_EQ(U, 1);
  EXPECT_EQ(O, 3);
  // Underflow, overflow and the bins together account for each of the seven values exactly once.
  EXPECT_EQ(U + O + H.Elem(1) + H.Elem(2) + H.Elem(3), 7);
}

TEST(TVectorStats, HistogramRangeOutsideTheVector) {
  TVector V;
  SetValues(V, {5, 6});
  TIntVector H;
  int U = 0, O = 0, M = 0;
  // Bins 0..6 with width 1 give 7 bins. The value 5 lands in bin 6 and 6 in bin 7.
  ASSERT_TRUE(V.Histogram(-1, 4, 0, 6, 1, &H, U, O, M));  // indices -1, 0, 3, 4 read 0.0
  EXPECT_EQ(H.Elem(1), 4);
  EXPECT_EQ(H.Elem(6), 1);
  EXPECT_EQ(H.Elem(7), 1);
  EXPECT_EQ(M, 4);
  // Unlike the statistics above, a reversed range here is empty, yet H is still cleared and M
  // reset to 0.
  ASSERT_TRUE(V.Histogram(3, 1, 0, 6, 1, &H, U, O, M));  // empty range
  EXPECT_EQ(M, 0);
  EXPECT_EQ(H.Elem(1), 0);
  // The widest range finishes at once; counts saturate at the 32-bit maximum.
  ASSERT_TRUE(V.Histogram(INT32_MIN, INT32_MAX, 1, 6, 1, &H, U, O, M));
  // Every index except 1 and 2 reads 0.0, which lies below the first bin edge 1. The underflow
  // count of 2^32 - 2 is therefore held at INT32_MAX. The value 5 lands in bin 5, [5, 6).
  EXPECT_EQ(U, INT32_MAX);
  EXPECT_EQ(H.Elem(5), 1);
}

TEST(TVectorStats, HistogramWithAHandlerCountsOneByOne) {
  TVector V;
  SetValues(V, {0.5, 0.5, 1.5, 9});
  TIntVector H;
  // Two bins already match LastBin 1 with width 1, so the call raises no resize event.
  H.Resize(2);
  int Events = 0;
  H.SetOnChange([&](TObject*) { ++Events; });
  int U = 0, O = 0, M = 0;
  ASSERT_TRUE(V.Histogram(1, 4, 0, 1, 1, &H, U, O, M));
  EXPECT_EQ(Events, 1 + 3);  // Clear, then one per counted value (the size was right)
  EXPECT_EQ(H.Elem(1), 2);
  EXPECT_EQ(H.Elem(2), 1);
  EXPECT_EQ(O, 1);
  EXPECT_EQ(M, 2);
}

TEST(TVectorStats, DotProductCorrelateDistance) {
  TVector A, B, C;
  A.SetName("A");
  SetValues(A, {1, 2, 3});
  SetValues(B, {4, 5, 6});
  SetValues(C, {3, 4});
  // 1*4 + 2*5 + 3*6 = 32. A null vector gives 0 instead of an error.
  EXPECT_EQ(A.DotProduct(&B), 32);
  EXPECT_EQ(A.DotProduct(nullptr), 0);
  try {
    A.DotProduct(&C);
    ADD_FAILURE();
  } catch (const ENUVVectorError& E) {
    EXPECT_EQ(E.Message(), "Component \"A\": vectors have different dimensions");
  }
  TVector Ones;
  SetValues(Ones, {1, 1, 1});
  struct Case {
    int Shift;
    double Want;
  };
  // Correlate(&A, k) sums this[i] * A[i + k] over the overlapping indices. Shift 1 gives 2 + 3 = 5
  // and shift -1 gives 1 + 2 = 3. Shifts past the length, or at the int limits, give 0.
  const Case Cases[] = {{1, 5}, {0, 6}, {-1, 3}, {5, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}};
  for (const Case& K : Cases) EXPECT_EQ(Ones.Correlate(&A, K.Shift), K.Want) << K.Shift;
  EXPECT_EQ(Ones.Correlate(&C, 0), 7);  // other sizes are fine
  EXPECT_EQ(Ones.Correlate(nullptr, 0), 0);
  TVector Z, P;
  SetValues(Z, {0, 0});
  SetValues(P, {3, 4});
  EXPECT_EQ(Z.EuclideanDistance(&P), 5);
  // A size mismatch and a null vector both throw, and the message carries no component name.
  for (const TVector* Other : {static_cast<const TVector*>(&A), static_cast<const TVector*>(nullptr)}) {
    try {
      Z.EuclideanDistance(Other);
      ADD_FAILURE();
    } catch (const ENUVVectorError& E) {
      EXPECT_EQ(E.Message(), "EuclideanDistance: dimensions of vectors do not match");
    }
  }
}

TEST(TVectorStats, FindAndFindInSortedVector) {
  TVector V;
  SetValues(V, {1, 2, 3});
  // Find returns the 1-based index of the closest value in the range. 100 is closest to 3, at
  // index 3, and the range 3..3 can only give 3.
  EXPECT_EQ(V.Find(0, 0, 2.5), 2);  // tie: the lower index
  EXPECT_EQ(V.Find(0, 0, 100), 3);
  EXPECT_EQ(V.Find(3, 3, -7), 3);
  struct Case {
    std::vector<double> X;
    bool Ascending;
    double Value;
    int Want;
  };
  // FindInSortedVector also picks the nearest element, but ties go to the later index. 2.5 gives 3
  // in (1, 2, 3), 2 gives 2 in (1, 3), and 2.5 gives 2 in (3, 2, 1). 8.9 finds 9 at index 5.
  const Case Cases[] = {
      {{1, 2, 3}, true, 2.5, 3},  {{1, 2, 3}, true, 10, 3},    {{1, 2, 3}, true, -10, 1},
      {{1, 2, 3}, true, 2, 2},    {{1, 2, 3}, true, 1.2, 1},   {{7}, true, 100, 1},
      {{3, 2, 1}, false, 2.5, 2}, {{3, 2, 1}, false, 0, 3},    {{3, 2, 1}, false, 9, 1},
      {{1, 3, 5, 7, 9, 11, 13}, true, 8.9, 5}, {{1, 3}, true, 2, 2},
  };
  for (const Case& C : Cases) {
    TVector W;
    SetValues(W, C.X);
    EXPECT_EQ(W.FindInSortedVector(C.Ascending, C.Value), C.Want) << C.Value;
  }
}

TEST(TVectorStats, AddSubtractSMult) {
  TVector A, B, C;
  A.SetName("A");
  SetValues(A, {1, 2});
  SetValues(B, {10, 20});
  SetValues(C, {1, 2, 3});
  TChangeCounter Counter(A);
  A.Add(&B);
  EXPECT_EQ(Elems(A), (std::vector<double>{11, 22}));
  A.Subtract(&B);
  A.Subtract(&B);
  // 11 - 10 - 10 = -9 and 22 - 20 - 20 = -18.
  EXPECT_EQ(Elems(A), (std::vector<double>{-9, -18}));
  A.SMult(-0.5);
  EXPECT_EQ(Elems(A), (std::vector<double>{4.5, 9}));
  // Add, the two Subtracts and SMult each raise one change event.
  EXPECT_EQ(Counter.Count, 4);
  // A null operand is ignored. A size mismatch throws before any element changes or any event is
  // raised.
  A.Add(nullptr);
  EXPECT_THROW(A.Add(&C), ENUVVectorError);
  EXPECT_THROW(A.Subtract(&C), ENUVVectorError);
  EXPECT_EQ(Elems(A), (std::vector<double>{4.5, 9}));
  EXPECT_EQ(Counter.Count, 4);
}

TEST(TVectorStats, SortElemsReportsEveryExchange) {
  TVector V;
  SetValues(V, {3, 1, 2});
  std::vector<std::vector<int>> Exchanges;
  // The handler receives the exchanged 1-based indices, followed by the First and Last range as
  // passed to SortElems.
  V.SetOnSortExchange([&](TObject*, uint8_t What, int I1, int I2, int F, int L) {
    Exchanges.push_back({What, I1, I2, F, L});
  });
  TChangeCounter C(V);
  V.SortElems(true, 0, 0);
  // gap 2 -> 1: (3,1) then (3,2) exchanged; a last pass with gap 1 finds nothing.
  EXPECT_EQ(Elems(V), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Exchanges, (std::vector<std::vector<int>>{{0, 1, 2, 0, 0}, {0, 2, 3, 0, 0}}));
  // The whole sort raises a single change event, not one per exchange.
  EXPECT_EQ(C.Count, 1);
  Exchanges.clear();
  // A one-element range exchanges nothing and raises no change event.
  V.SortElems(true, 2, 2);
  EXPECT_TRUE(Exchanges.empty());
  EXPECT_EQ(C.Count, 1);
}

TEST(TVectorStats, SortElemsRangesAndDirections) {
  struct Case {
    bool Ascending;
    int First, Last;
    std::vector<double> Want;  // from (5, 3, 9, 1, 7)
  };
  // One row gives a reversed range, which is swapped: 4, 2 sorts elements 2..4, turning 3, 9, 1
  // into 1, 3, 9. A range beyond both ends is clamped to the whole vector. A range wholly past the
  // end leaves everything as it is.
  const Case Cases[] = {
      {true, 0, 0, {1, 3, 5, 7, 9}},   {false, 0, 0, {9, 7, 5, 3, 1}}, {true, 4, 2, {5, 1, 3, 9, 7}},
      {true, -5, 100, {1, 3, 5, 7, 9}}, {false, 2, 3, {5, 9, 3, 1, 7}}, {true, 9, 12, {5, 3, 9, 1, 7}},
  };
  for (const Case& C : Cases) {
    TVector V;
    SetValues(V, {5, 3, 9, 1, 7});
    V.SortElems(C.Ascending, C.First, C.Last);
    EXPECT_EQ(Elems(V), C.Want) << C.First << ' ' << C.Last;
  }
}

TEST(TVectorStats, SortElemsAgreesWithStdSortAndNeverSwapsEquals) {
  TVector V;
  V.Resize(5000);
  RandSeed(3);
  for (int k = 0; k < 5000; ++k) V.Data()[k] = Random(50);  // many equal values
  std::vector<double> Want = Elems(V);
  std::sort(Want.begin(), Want.end());
  int Exchanges = 0;
  bool EqualSwapped = false;
  // Each reported exchange must leave its pair strictly ascending. A pair left equal or descending
  // would mean equal values were swapped.
  V.SetOnSortExchange([&](TObject*, uint8_t, int I1, int I2, int, int) {
    ++Exchanges;
    // after the exchange the pair is in order and was out of order before
    if (V.Elem(I1) >= V.Elem(I2)) EqualSwapped = true;
  });
  V.SortElems(true, 0, 0);
  EXPECT_EQ(Elems(V), Want);
  EXPECT_GT(Exchanges, 0);
  EXPECT_FALSE(EqualSwapped);
}

TEST(TVectorStats, MirrorAndShuffle) {
  TVector V;
  SetValues(V, {1, 2, 3, 4});
  TChangeCounter C(V);
  int Exchanges = 0;
  V.SetOnSortExchange([&](TObject*, uint8_t, int, int, int, int) { ++Exchanges; });
  // Mirror reverses the elements in place without reporting any sort exchange.
  V.Mirror();
  EXPECT_EQ(Elems(V), (std::vector<double>{4, 3, 2, 1}));
  TVector One;
  TChangeCounter C1(One);
  // Even on a freshly built vector, Mirror raises one change event.
  One.Mirror();
  EXPECT_EQ(C1.Count, 1);
  SetValues(V, {1, 2, 3, 4, 5, 6, 7, 8});
  C.Count = 0;
  RandSeed(1);
  const double FirstOfSeed1 = Random();
  RandSeed(1);
  // ShuffleElems only permutes the elements, as the sorted copy confirms. It raises neither change
  // nor exchange events.
  V.ShuffleElems();
  EXPECT_NE(Random(), FirstOfSeed1);  // reseeded from the clock
  std::vector<double> Sorted = Elems(V);
  std::sort(Sorted.begin(), Sorted.end());
  EXPECT_EQ(Sorted, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(C.Count, 0);
  EXPECT_EQ(Exchanges, 0);
}

}  // namespace
}  // namespace nuv
