/*
 * Exercises the TMatrix statistics, transformations, sorts, searches and distance routines with
 * gtest, building small matrices whose results can be worked out by hand and checking them exactly
 * or within a few multiples of machine epsilon. The helpers at the top fill a matrix row by row or
 * as a single column, compare doubles bit for bit, and capture the message of a thrown
 * ENUVMatrixError. Elements are addressed as (column, row) from 1, and Resize takes the column
 * count first. Most block routines here take low column, low row, high column and high row, where
 * zeros select the whole extent; Find uses LowCol, HighCol, LowRow, HighRow instead. Recorder
 * attaches handlers that log sort exchanges and change events, so the sort cases can check both
 * the final order and the events it produced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Random.h"
#include "nuv/vector/TIntVector.h"
#include "nuv/vector/TVector.h"

namespace nuv {
namespace {

// Tolerances below are small multiples of kEps, sized to the few rounding steps each statistic
// takes; kNaN supplies a value that fails every comparison.
constexpr double kEps = std::numeric_limits<double>::epsilon();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets a matrix from rows listed top to bottom.
void SetRows(TMatrix& M, int NRows, int NCols, std::initializer_list<double> Rows) {
  // Columns come first in Resize, while the list is read row by row, so each literal reads like
  // the matrix printed top to bottom; Rows must hold at least NRows * NCols values.
  M.Resize(NCols, NRows);
  auto it = Rows.begin();
  for (int r = 1; r <= NRows; ++r)
    for (int c = 1; c <= NCols; ++c) M.SetElem(c, r, *it++);
}

// One column holding the values.
void SetColumn(TMatrix& M, std::initializer_list<double> Values) {
  // Gives a single column with one row per value, used where only the set of values matters and
  // not its shape.
  M.Resize(1, static_cast<int>(Values.size()));
  int r = 1;
  for (double v : Values) M.SetElem(1, r++, v);
}

// Compares the stored bytes rather than using ==, so a NaN matches an identical NaN, and 0.0 and
// -0.0 count as different.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Only ENUVMatrixError is caught; any other exception type passes through to the test framework.
std::string MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const ENUVMatrixError& e) {
    return e.Message();
  }
  return "(no exception)";
}

// ---------------------------------------------------------------------------------
// block statistics
// ---------------------------------------------------------------------------------

TEST(TMatrixStats, SumAndBlocks) {
  TMatrix M;
  SetRows(M, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(M.Sum(0, 0, 0, 0), 45);
  // Columns 2..3 of rows 2..3, the lower-right 2 x 2 block.
  EXPECT_EQ(M.Sum(2, 2, 3, 3), 5 + 6 + 8 + 9);
  EXPECT_EQ(M.Sum(3, 3, 2, 2), 28);     // reversed bounds are put in order
  // Row 1 only; columns -4..99 are clamped to 1..3, giving 1 + 2 + 3.
  EXPECT_EQ(M.Sum(-4, 1, 99, 1), 6);    // limited to the extent
  EXPECT_EQ(M.Sum(2, 0, 2, 0), 15);     // (0, 0) rows: all rows
  // Three columns and no rows, so the whole-matrix block is empty and the sum is 0.
  M.Resize(3, 0);
  EXPECT_EQ(M.Sum(0, 0, 0, 0), 0.0);
}

TEST(TMatrixStats, MeanVarRules) {
  struct Case {
    std::vector<double> Values;
    double Mean, Var;
  };
  // The variance uses n - 1: for 2, 4, 4, 4, 5, 5, 7, 9 the mean is 5 and the squared deviations
  // add to 32, so 32 / 7. The last case is computed from running sums and comes out slightly
  // negative.
  const Case Cases[] = {
      {{1, 3}, 2, 1.0},                   // fewer than three values: exactly 1.0
      {{5}, 5, 1.0},
      {{1, 2, 3}, 2, 1.0},                // by the formula
      {{2, 4, 4, 4, 5, 5, 7, 9}, 5, 32.0 / 7},
      {{0.1, 0.1, 0.1}, 0.30000000000000004 / 3, -1.734723475976807e-18},  // not clamped
  };
  for (const Case& c : Cases) {
    TMatrix M;
    M.Resize(1, static_cast<int>(c.Values.size()));
    for (size_t k = 0; k < c.Values.size(); ++k) M.SetElem(1, static_cast<int>(k) + 1, c.Values[k]);
    // The outputs start at -1 so each case shows that MeanVar wrote them.
    double Mean = -1, Var = -1;
    M.MeanVar(0, 0, 0, 0, Mean, Var);
    EXPECT_DOUBLE_EQ(Mean, c.Mean);
    // Exact equality is required because the rules for fewer than three values give exactly 1.0.
    EXPECT_EQ(Var, c.Var) << c.Values.size() << " values";
  }
  // Over a 2 x 2 block of a larger matrix, columns outer.
  TMatrix M;
  SetRows(M, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  double Mean, Var;
  // Columns 1..2 of rows 2..3.
  M.MeanVar(1, 2, 2, 3, Mean, Var);  // 4, 7, 5, 8
  EXPECT_EQ(Mean, 6);
  // The sum of squares is 16 + 49 + 25 + 64 = 154 and the sum is 24, so (154 - 24^2 / 4) / 3 = 10
  // / 3.
  EXPECT_EQ(Var, (154 - 576.0 / 4) / 3);
  // Empty block: 0 and 0.
  M.Resize(0, 4);
  M.MeanVar(0, 0, 0, 0, Mean, Var);
  EXPECT_EQ(Mean, 0.0);
  EXPECT_EQ(Var, 0.0);
}

TEST(TMatrixStats, MinMaxSentinelsAndNaN) {
  TMatrix M;
  // Whole matrix: the minimum is -1 in column 2 of row 1, and the maximum is 7 in column 1 of row
  // 2.
  SetRows(M, 2, 2, {3, -1, 7, 2});
  double Mn, Mx;
  M.MinMax(0, 0, 0, 0, Mn, Mx);
  EXPECT_EQ(Mn, -1);
  EXPECT_EQ(Mx, 7);
  // A NaN is not comparable and replaces the minimum; so does every later element.
  SetColumn(M, {2, kNaN, 5});
  M.MinMax(0, 0, 0, 0, Mn, Mx);
  EXPECT_EQ(Mn, 5.0);
  EXPECT_EQ(Mx, 5.0);
  // For an empty matrix the start values come back unchanged: the minimum starts at the top of the
  // range and the maximum at its negative.
  M.Resize(0, 0);
  M.MinMax(0, 0, 0, 0, Mn, Mx);
  EXPECT_EQ(Mn, uc_MaxReal);
  EXPECT_EQ(Mx, -uc_MaxReal);
}

TEST(TMatrixStats, GeometricAndHarmonicMeans) {
  TMatrix M;
  // The name set here appears in the messages of the exceptions thrown below.
  M.SetName("M");
  SetRows(M, 1, 3, {1, 2, 4});
  // The cube root of 1 * 2 * 4 = 8 is 2; the harmonic mean is 3 / (1 + 0.5 + 0.25).
  EXPECT_NEAR(M.GeometricMean(0, 0, 0, 0), 2.0, 4 * kEps);
  EXPECT_NEAR(M.HarmonicMean(0, 0, 0, 0), 3 / 1.75, 4 * kEps);
  SetRows(M, 2, 2, {1, 0, 4, 9});
  // A zero element gives a geometric mean of 0 without an exception, while the harmonic mean
  // rejects it.
  EXPECT_EQ(M.GeometricMean(0, 0, 0, 0), 0.0);
  EXPECT_EQ(MessageOf([&] { M.HarmonicMean(0, 0, 0, 0); }),
            "Component \"M\": negative or zero argument passed to HarmonicMean");
  SetRows(M, 2, 2, {1, 0, -4, 9});
  EXPECT_EQ(MessageOf([&] { M.GeometricMean(0, 0, 0, 0); }),
            "Component \"M\": negative argument passed to GeometricMean");
  // Column 2 of row 2 is the single value 9, so the negative element in column 1 is never read.
  EXPECT_NEAR(M.GeometricMean(2, 2, 2, 2), 9.0, 16 * kEps);  // the block avoids the bad values
  M.Resize(0, 0);
  // An empty block gives 0 for both means, without an exception.
  EXPECT_EQ(M.GeometricMean(0, 0, 0, 0), 0.0);
  EXPECT_EQ(M.HarmonicMean(0, 0, 0, 0), 0.0);
}

TEST(TMatrixStats, SkewnessAndKurtosis) {
  // 1, 2, 3, 4, 10: mean 4, deviations -3 -2 -1 0 6, s^2 = 50 / 4,
  // skewness 180 / 5 / s^3, kurtosis 1394 / 5 / s^4 - 3.
  TMatrix M;
  SetRows(M, 1, 5, {1, 2, 3, 4, 10});
  const double s = std::sqrt(12.5);
  const double S = 36 / (s * s * s), K = 278.8 / 156.25 - 3;
  double Sk, Ku;
  M.SkewKurt(0, 0, 0, 0, Sk, Ku);
  EXPECT_NEAR(Sk, S, 16 * kEps);
  EXPECT_NEAR(Ku, K, 16 * kEps);
  M.SkewKurtSample(0, 0, 0, 0, Sk, Ku);
  // The sample forms rescale the same central sums; for n = 5 the skewness is 25/12 of the plain
  // value and the kurtosis is 6.25 (K + 3) - 8.
  EXPECT_NEAR(Sk, 25 * S / 12, 16 * kEps);
  EXPECT_NEAR(Ku, 6.25 * (K + 3) - 8, 64 * kEps);
  // Fewer than four values: the sample form gives zeros; constant data: zeros.
  M.SkewKurtSample(1, 1, 3, 1, Sk, Ku);
  EXPECT_EQ(Sk, 0.0);
  EXPECT_EQ(Ku, 0.0);
  SetColumn(M, {2, 2, 2, 2});
  M.SkewKurt(0, 0, 0, 0, Sk, Ku);
  EXPECT_EQ(Sk, 0.0);
  EXPECT_EQ(Ku, 0.0);
  SetColumn(M, {7});
  // A single value has no spread, so the skewness is 0.
  M.SkewKurt(0, 0, 0, 0, Sk, Ku);
  EXPECT_EQ(Sk, 0.0);
}

TEST(TMatrixStats, Quartiles) {
  struct Case {
    int NCols, NRows;
    // Values are stored column by column, so for the 5 x 1 case they run along the single row.
    std::vector<double> Values;  // column by column
    double Q1, Q2, Q3;
  };
  const Case Cases[] = {
      {1, 5, {5, 3, 1, 4, 2}, 1.5, 3, 4.5},
      {5, 1, {2, 4, 1, 5, 3}, 1.5, 3, 4.5},
      {2, 1, {2, 1}, 1, 1.5, 2},
      {1, 1, {7.5}, 7.5, 7.5, 7.5},
      {2, 2, {4, 1, 3, 2}, 1.25, 2.5, 3.75},
  };
  for (const Case& c : Cases) {
    TMatrix M;
    M.Resize(c.NCols, c.NRows);
    size_t k = 0;
    for (int col = 1; col <= c.NCols; ++col)
      for (int r = 1; r <= c.NRows; ++r) M.SetElem(col, r, c.Values[k++]);
    double Q1, Q2, Q3;
    // All cases share the sorted pattern: for 1..5 the quartiles are 1.5, 3 and 4.5, and for 1..4
    // they are 1.25, 2.5 and 3.75.
    ASSERT_TRUE(M.Quartiles(0, 0, 0, 0, Q1, Q2, Q3));
    EXPECT_EQ(Q1, c.Q1);
    EXPECT_EQ(Q2, c.Q2);
    EXPECT_EQ(Q3, c.Q3);
    EXPECT_EQ(M.Elem(1, 1), c.Values[0]);  // the matrix is not sorted
  }
  TMatrix E;
  E.Resize(2, 0);
  double Q1 = 1, Q2 = 1, Q3 = 1;
  // An empty block returns false and sets the outputs to 0 instead of leaving them at 1.
  EXPECT_FALSE(E.Quartiles(0, 0, 0, 0, Q1, Q2, Q3));
  EXPECT_EQ(Q1, 0.0);
}

TEST(TMatrixStats, PercentileSelectsWithoutInterpolation) {
  TMatrix M;
  // The sorted values are 1..5, so rank k, counting from 0, selects the value k + 1.
  SetRows(M, 1, 5, {5, 1, 4, 2, 3});
  struct Case {
    double prob, expected;
  };
  // rank round(5 prob / 100) with halves to even, at most 4.
  const Case Cases[] = {{100, 5}, {0, 1}, {-5, 1}, {250, 5}, {50, 3},  // 2.5 -> 2
                        {30, 3},                                        // 1.5 -> 2
                        {10, 1},                                        // 0.5 -> 0
                        {70, 5},                                        // 3.5 -> 4
                        {90, 5},                                        // 4.5 -> 4
                        {kNaN, 1}};
  // A NaN probability selects rank 0, the same as 0 or a negative probability.
  for (const Case& c : Cases) EXPECT_EQ(M.Percentile(c.prob, 0, 0, 0, 0), c.expected) << "prob " << c.prob;
  EXPECT_EQ(M.Elem(1, 1), 5.0);  // selection works on a copy
  EXPECT_EQ(M.Percentile(50, 0, 0, 0, 0, 0), 3.0);   // SampleSize 0: the plain form
  EXPECT_EQ(M.Percentile(50, 0, 0, 0, 0, -7), 3.0);  // negative: likewise
  EXPECT_EQ(M.Percentile(50, 2, 1, 3, 1), 4.0);      // block of 1 and 4: rank 1
  M.Resize(0, 3);
  // An empty block gives 0 in both the plain and the sampled form.
  EXPECT_EQ(M.Percentile(50, 0, 0, 0, 0), 0.0);
  EXPECT_EQ(M.Percentile(50, 0, 0, 0, 0, 100), 0.0);
}

TEST(TMatrixStats, SampledPercentileDrawsFromTheBlock) {
  TMatrix M;
  SetRows(M, 2, 3, {1, 2, 3, 4, 5, 6});
  // Only the block's values can be drawn; with 2000 draws the extremes appear.
  EXPECT_EQ(M.Percentile(0, 2, 1, 3, 2, 2000), 2.0);
  EXPECT_EQ(M.Percentile(100, 2, 1, 3, 2, 2000), 6.0);
  const double Med = M.Percentile(50, 2, 1, 3, 2, 2000);
  // The median of a random sample can be any value in the block, so only membership is checked.
  EXPECT_TRUE(Med == 3.0 || Med == 5.0 || Med == 2.0 || Med == 6.0);
  SetRows(M, 1, 1, {4.25});
  // With one element every draw gives 4.25, whatever the probability or the sample size.
  EXPECT_EQ(M.Percentile(37, 0, 0, 0, 0, 9), 4.25);
}

TEST(TMatrixStats, HistogramSpecimenAndRefusals) {
  TMatrix M;
  SetRows(M, 2, 3, {0, 0.5, 1, 2.99, 3, -1});
  TIntVector H;
  int Under = -1, Over = -1, MaxCnt = -1;
  // The arguments after the block are the low bound, the high bound, the bin width and the target
  // vector; the bins are [0,1), [1,2) and [2,3), with 3 counted as overflow and -1 as underflow.
  ASSERT_TRUE(M.Histogram(0, 0, 0, 0, 0, 2, 1, &H, Under, Over, MaxCnt));
  ASSERT_EQ(H.NrOfElem(), 3);
  EXPECT_EQ(H.Elem(1), 2);
  EXPECT_EQ(H.Elem(2), 1);
  EXPECT_EQ(H.Elem(3), 1);
  EXPECT_EQ(Under, 1);
  EXPECT_EQ(Over, 1);
  EXPECT_EQ(MaxCnt, 2);
  EXPECT_FALSE(H.IsEmpty());

  // 1000 intervals, a width of 0 or less, a NaN bound, no histogram: false, nothing changed.
  for (double Width : {0.01, 0.0, -1.0}) {
    Under = Over = MaxCnt = -1;
    EXPECT_FALSE(M.Histogram(0, 0, 0, 0, 0, 10, Width, &H, Under, Over, MaxCnt));
    EXPECT_EQ(H.NrOfElem(), 3);
    EXPECT_EQ(H.Elem(1), 2);
    EXPECT_EQ(Under, -1);
  }
  // A NaN bound is refused even with a valid width.
  EXPECT_FALSE(M.Histogram(0, 0, 0, 0, kNaN, 10, 1, &H, Under, Over, MaxCnt));
  EXPECT_FALSE(M.Histogram(0, 0, 0, 0, 0, 2, 1, nullptr, Under, Over, MaxCnt));
  // 500 intervals are accepted.
  EXPECT_TRUE(M.Histogram(0, 0, 0, 0, 0, 5, 0.01, &H, Under, Over, MaxCnt));
  // The 500 intervals give 501 bins, one more than the interval count, like the three bins for
  // 0..2.
  EXPECT_EQ(H.NrOfElem(), 501);

  // Bounds 2.4 apart with width 1: K = 2, three bins [0,1) [1,2) [2,3); 3.2 lies
  // below LastBin + BinWidth = 3.4 but beyond the last bin: overflow.
  SetColumn(M, {0.2, 2.7, 3.2, 3.5, 1.0});
  ASSERT_TRUE(M.Histogram(0, 0, 0, 0, 0, 2.4, 1, &H, Under, Over, MaxCnt));
  ASSERT_EQ(H.NrOfElem(), 3);
  EXPECT_EQ(H.Elem(1), 1);
  EXPECT_EQ(H.Elem(2), 1);
  EXPECT_EQ(H.Elem(3), 1);
  EXPECT_EQ(Over, 2);
  EXPECT_EQ(Under, 0);
  EXPECT_EQ(MaxCnt, 1);

  // With a handler on the histogram every increment is stored through SetElem.
  SetColumn(M, {0.5, 0.7, 1.5});
  int Ev = 0;
  // The handler lets the test count change events on H while Histogram stores its counts.
  H.SetOnChange([&](TObject*) { ++Ev; });
  ASSERT_TRUE(M.Histogram(0, 0, 0, 0, 0, 2, 1, &H, Under, Over, MaxCnt));
  EXPECT_EQ(H.Elem(1), 2);
  EXPECT_EQ(H.Elem(2), 1);
  EXPECT_EQ(MaxCnt, 2);
  // There are three values to count, so at least three events are expected; the exact number
  // depends on how the counts are cleared and written.
  EXPECT_GE(Ev, 3);
}

TEST(TMatrixStats, Correlate) {
  TMatrix X, Y;
  X.SetName("X");
  SetRows(X, 2, 2, {1, 2, 3, 4});
  SetRows(Y, 2, 2, {2, 4, 5, 4});
  // Sx 10, Sy 15, Sxx 30, Syy 61, Sxy 41 (storage order pairs (1,2) (3,5) (2,4) (4,4)).
  EXPECT_NEAR(X.Correlate(&Y), 3.5 / std::sqrt(5 * 4.75), 4 * kEps);
  EXPECT_NEAR(X.Correlate(&X), 1.0, 4 * kEps);
  TMatrix Neg;
  SetRows(Neg, 2, 2, {-1, -2, -3, -4});
  EXPECT_NEAR(X.Correlate(&Neg), -1.0, 4 * kEps);
  TMatrix Const;
  SetRows(Const, 2, 2, {3, 3, 3, 3});
  EXPECT_EQ(X.Correlate(&Const), 0.0);  // Sxx of the constant is 0
  TMatrix Zero;
  // A matrix that is resized but never written.
  Zero.Resize(2, 2);
  EXPECT_EQ(X.Correlate(&Zero), 0.0);
  TMatrix Two, Two2;
  SetRows(Two, 1, 2, {1, 2});
  SetRows(Two2, 1, 2, {2, 1});
  EXPECT_EQ(Two.Correlate(&Two2), 0.0);  // n <= 2
  TMatrix Other;
  Other.Resize(3, 2);
  // Both operands must have the same shape; the message uses the name of the matrix Correlate was
  // called on.
  EXPECT_EQ(MessageOf([&] { X.Correlate(&Other); }), "Component \"X\": matrices do not match");
  // A null partner gives 0 without an exception.
  EXPECT_EQ(X.Correlate(nullptr), 0.0);
}

// ---------------------------------------------------------------------------------
// transformations
// ---------------------------------------------------------------------------------

TEST(TMatrixTransform, StandardizeColumnsAndRows) {
  TMatrix M;
  // column 1: 1..5 (mean 3, variance 2.5); column 2 constant; column 3: 0, 10, 20, 30, 40
  SetRows(M, 5, 3, {1, 7, 0, 2, 7, 10, 3, 7, 20, 4, 7, 30, 5, 7, 40});
  TVector Means, Sds;
  Means.Resize(3);
  Sds.Resize(3);
  int Ev = 0;
  M.SetOnChange([&](TObject*) { ++Ev; });
  M.StandardizeColumns(&Means, &Sds);
  // One change event for the whole call, not one per element.
  EXPECT_EQ(Ev, 1);
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(M.Elem(1, r), (r - 3) / std::sqrt(2.5));
    EXPECT_EQ(M.Elem(2, r), 7.0);  // variance 0: unchanged
    EXPECT_EQ(M.Elem(3, r), (10.0 * (r - 1) - 20) / std::sqrt(250.0));
  }
  EXPECT_EQ(Means.Elem(1), 3.0);
  EXPECT_EQ(Means.Elem(2), 7.0);
  EXPECT_EQ(Sds.Elem(1), std::sqrt(2.5));
  EXPECT_EQ(Sds.Elem(2), 0.0);
  // Vectors are not resized: a short one receives what fits; null ones are skipped.
  TVector Short;
  Short.Resize(1);
  SetRows(M, 2, 2, {1, 10, 3, 20});
  // With two rows MeanVar's fixed variance of 1.0 applies: column 1 {1, 3} becomes -1 and 1, and
  // column 2 {10, 20} becomes -5 and 5. Short receives only the first mean, 2.
  M.StandardizeColumns(&Short, nullptr);  // two rows: variance 1.0 -> x - m
  EXPECT_EQ(Short.NrOfElem(), 1);
  EXPECT_EQ(Short.Elem(1), 2.0);
  EXPECT_EQ(M.Elem(1, 1), -1.0);
  EXPECT_EQ(M.Elem(2, 2), 5.0);

  // Row 1 is {1, 2, 3}, with mean 2 and variance (14 - 36 / 3) / 2 = 1; row 2 is constant.
  SetRows(M, 2, 3, {1, 2, 3, 5, 5, 5});
  TVector RM, RS;
  RM.Resize(2);
  RS.Resize(2);
  M.StandardizeRows(&RM, &RS);
  EXPECT_EQ(M.Elem(1, 1), -1.0);  // variance 1.0 by the formula
  EXPECT_EQ(M.Elem(3, 1), 1.0);
  EXPECT_EQ(M.Elem(2, 2), 5.0);   // constant row unchanged
  EXPECT_EQ(RM.Elem(1), 2.0);
  EXPECT_EQ(RS.Elem(2), 0.0);
}

TEST(TMatrixTransform, QNormalize) {
  TMatrix M;
  SetRows(M, 5, 2, {1, 4, 2, 4, 3, 4, 4, 4, 5, 4});
  TVector Med, Diff;
  Med.Resize(2);
  Diff.Resize(2);
  // With probability 25 on five values the rank is round(1.25) = 1, which selects 2; the median at
  // rank 2 is 3, so the scale is 1 and column 1 becomes x - 3.
  M.QNormalizeColumns(25, &Med, &Diff);  // column 1: q = rank 1 = 2, median = rank 2 = 3
  EXPECT_EQ(Med.Elem(1), 3.0);
  EXPECT_EQ(Diff.Elem(1), 1.0);
  EXPECT_EQ(Med.Elem(2), 4.0);
  // Column 2 is constant, so its difference is 0 and its values stay 4.
  EXPECT_EQ(Diff.Elem(2), 0.0);
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(M.Elem(1, r), r - 3.0);
    EXPECT_EQ(M.Elem(2, r), 4.0);
  }
  SetRows(M, 1, 5, {10, 30, 50, 20, 40});
  // Probability 100 selects rank 4, which is 50; with median 30 the scale is 20, so 10 maps to -1
  // and 50 to 1.
  M.QNormalizeRows(100, &Med, nullptr);  // q = 50, median = 30, d = 20
  EXPECT_EQ(Med.Elem(1), 30.0);
  EXPECT_EQ(M.Elem(1, 1), -1.0);
  EXPECT_EQ(M.Elem(3, 1), 1.0);
}

TEST(TMatrixTransform, MeanCenterAndMeanVec) {
  TMatrix M;
  SetRows(M, 2, 3, {1, 2, 3, 5, 8, 13});
  TVector V;
  // Unlike the Standardize routines, MeanVec resizes V to one entry per column and then one per
  // row, as the size checks show.
  M.MeanVec(TDims::dimColumns, &V);
  ASSERT_EQ(V.NrOfElem(), 3);
  EXPECT_EQ(V.Elem(1), 3.0);
  EXPECT_EQ(V.Elem(3), 8.0);
  M.MeanVec(TDims::dimRows, &V);
  ASSERT_EQ(V.NrOfElem(), 2);
  EXPECT_EQ(V.Elem(1), 2.0);
  // Row 2 is {5, 8, 13}, which sums to 26.
  EXPECT_EQ(V.Elem(2), 26.0 / 3);

  TMatrix C;
  C.Assign(&M);
  TVector Means;
  C.MeanCenterColumns(&Means);
  ASSERT_EQ(Means.NrOfElem(), 3);
  EXPECT_EQ(Means.Elem(2), 5.0);
  // Column 2 holds 2 and 8 with mean 5, so 2 becomes -3; column 3 holds 3 and 13, so 13 becomes 5.
  EXPECT_EQ(C.Elem(2, 1), -3.0);
  EXPECT_EQ(C.Elem(3, 2), 5.0);
  // Re-copying M undoes the column centring before the rows are centred.
  C.Assign(&M);
  C.MeanCenterRows(&Means);
  ASSERT_EQ(Means.NrOfElem(), 2);
  EXPECT_EQ(C.Elem(1, 1), -1.0);
  EXPECT_EQ(C.Elem(3, 1), 1.0);
  C.MeanCenterRows(nullptr);  // allowed

  TMatrix E;
  E.Resize(2, 0);
  TVector W;
  W.Resize(4);
  // W shrinks from 4 to 2 entries, and with no rows each mean is 0.
  E.MeanVec(TDims::dimColumns, &W);  // 0 rows: means 0.0
  EXPECT_EQ(W.NrOfElem(), 2);
  EXPECT_EQ(W.Elem(1), 0.0);
}

// ---------------------------------------------------------------------------------
// sorting
// ---------------------------------------------------------------------------------

using Exchange = std::tuple<int, int, int, int, int>;

// Collects each reported exchange as (code, first index, second index, low, high) and counts
// change events, so the sort cases can compare the full event history.
struct Recorder {
  std::vector<Exchange> Exchanges;
  int Changes = 0;
  void Attach(TMatrix& M) {
    M.SetOnSortExchange([this](TObject*, uint8_t What, int i1, int i2, int lo, int hi) {
      Exchanges.emplace_back(What, i1, i2, lo, hi);
    });
    M.SetOnChange([this](TObject*) { ++Changes; });
  }
};

TEST(TMatrixSort, RowsReportEveryExchange) {
  // keys 5 4 3 2 1: gap 3 exchanges (1,4) and (2,5), gap 2 none, gap 1 (1,2) and (4,5).
  TMatrix M;
  SetRows(M, 5, 2, {5, 50, 4, 40, 3, 30, 2, 20, 1, 10});
  Recorder Rec;
  Rec.Attach(M);
  M.SortRows(1, true, 0, 0, 0, 0);
  // Code 2 marks a row exchange; 1..2 is the range of columns swapped.
  const std::vector<Exchange> Expected = {{2, 1, 4, 1, 2}, {2, 2, 5, 1, 2}, {2, 1, 2, 1, 2}, {2, 4, 5, 1, 2}};
  EXPECT_EQ(Rec.Exchanges, Expected);
  // The sort raises one change event for the whole call, not one per exchange.
  EXPECT_EQ(Rec.Changes, 1);
  for (int r = 1; r <= 5; ++r) {
    EXPECT_EQ(M.Elem(1, r), r);
    EXPECT_EQ(M.Elem(2, r), 10 * r);
  }
  // Already ordered: no exchange, but OnChange.
  Rec.Exchanges.clear();
  Rec.Changes = 0;
  M.SortRows(1, true, 0, 0, 0, 0);
  EXPECT_TRUE(Rec.Exchanges.empty());
  EXPECT_EQ(Rec.Changes, 1);
  // One row: nothing at all.
  Rec.Changes = 0;
  // Rows 3..3 form a one-row block, so no sort runs and no event is raised.
  M.SortRows(1, true, 0, 3, 0, 3);
  EXPECT_EQ(Rec.Changes, 0);
  // Key column outside the matrix: nothing at all.
  M.SortRows(3, true, 0, 0, 0, 0);
  M.SortRows(0, false, 0, 0, 0, 0);
  EXPECT_EQ(Rec.Changes, 0);
  EXPECT_TRUE(Rec.Exchanges.empty());
  // Descending.
  M.SortRows(2, false, 0, 0, 0, 0);
  // Sorting by column 2 descending, 50 down to 10, reverses column 1 as well.
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(M.Elem(1, r), 6 - r);
}

TEST(TMatrixSort, KeyOutsideTheBlockMovesAlong) {
  // Sort rows 1..3 by column 3, exchanging columns 1..2: the key column moves too,
  // column 4 stays; row 4 is outside the block.
  TMatrix M;
  SetRows(M, 4, 4, {1, 11, 3, 100, 2, 12, 1, 200, 3, 13, 2, 300, 4, 14, 0, 400});
  Recorder Rec;
  Rec.Attach(M);
  // The block is columns 1..2 of rows 1..3; the keys 3, 1, 2 put original rows 2, 3, 1 first.
  M.SortRows(3, true, 1, 1, 2, 3);
  EXPECT_EQ(M.Elem(1, 1), 2);
  EXPECT_EQ(M.Elem(2, 1), 12);
  EXPECT_EQ(M.Elem(3, 1), 1);
  EXPECT_EQ(M.Elem(4, 1), 100);  // outside: stays
  EXPECT_EQ(M.Elem(1, 3), 1);
  EXPECT_EQ(M.Elem(3, 3), 3);
  EXPECT_EQ(M.Elem(3, 4), 0);    // row 4 outside the block
  // The reported range stays at the block's columns 1..2, even though the key column 3 is swapped
  // too.
  for (const Exchange& e : Rec.Exchanges) {
    EXPECT_EQ(std::get<3>(e), 1);
    EXPECT_EQ(std::get<4>(e), 2);
  }
}

TEST(TMatrixSort, ColumnsReportCodeOne) {
  // key row 2: 3 1 2 -> gap 1: (1,2) then (2,3).
  TMatrix M;
  SetRows(M, 2, 3, {30, 10, 20, 3, 1, 2});
  Recorder Rec;
  Rec.Attach(M);
  M.SortCols(2, true, 0, 0, 0, 0);
  // Code 1 marks a column exchange; 1..2 is the range of rows swapped.
  const std::vector<Exchange> Expected = {{1, 1, 2, 1, 2}, {1, 2, 3, 1, 2}};
  EXPECT_EQ(Rec.Exchanges, Expected);
  EXPECT_EQ(Rec.Changes, 1);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(M.Elem(c, 1), 10.0 * c);
    EXPECT_EQ(M.Elem(c, 2), c);
  }
  // Block rows 1..1 with key row 2 outside: the key row moves along.
  SetRows(M, 2, 3, {30, 10, 20, 3, 1, 2});
  // Descending keys 3, 1, 2 give the column order 1, 3, 2, and the key row moves with the block
  // row.
  M.SortCols(2, false, 0, 1, 0, 1);
  EXPECT_EQ(M.Elem(1, 1), 30);
  EXPECT_EQ(M.Elem(1, 2), 3);
  EXPECT_EQ(M.Elem(2, 2), 2);
  EXPECT_EQ(M.Elem(2, 1), 20);
  Rec.Changes = 0;
  M.SortCols(5, true, 0, 0, 0, 0);  // key row outside the matrix
  EXPECT_EQ(Rec.Changes, 0);
}

// The exchanges reported during a sort, replayed on a copy, give the sorted matrix;
// and sorting without a handler arrives at exactly the same arrangement.
TEST(TMatrixSort, ReplayedExchangesAndHandlerFreeSortAgree) {
  for (bool Ascending : {true, false})
    for (bool ByRows : {true, false}) {
      TMatrix A, B, Replay;
      // 300 entries along the sorted dimension, 5 across it, filled from a fixed seed so each run
      // sees the same data.
      A.Resize(ByRows ? 5 : 300, ByRows ? 300 : 5);
      RandSeed(Ascending ? 11 : 12);
      for (int c = 1; c <= A.NrOfColumns(); ++c)
        for (int r = 1; r <= A.NrOfRows(); ++r) A.SetElem(c, r, static_cast<double>(Random(40)));  // many ties
      if (ByRows)
        A.SetElem(2, 17, kNaN);
      else
        A.SetElem(17, 2, kNaN);
      B.Assign(&A);
      Replay.Assign(&A);
      std::vector<Exchange> Ex;
      A.SetOnSortExchange([&](TObject*, uint8_t What, int i1, int i2, int lo, int hi) {
        Ex.emplace_back(What, i1, i2, lo, hi);
      });
      if (ByRows) {
        // Sorting rows by key column 2 swaps columns 2..4 of rows 3..250; the column case below is
        // the same with rows and columns exchanged.
        A.SortRows(2, Ascending, 2, 3, 4, 250);
        B.SortRows(2, Ascending, 2, 3, 4, 250);
      } else {
        A.SortCols(2, Ascending, 3, 2, 250, 4);
        B.SortCols(2, Ascending, 3, 2, 250, 4);
      }
      // B was sorted without an exchange handler, so equal checksums show that the handler does
      // not change the result.
      EXPECT_EQ(A.CRCofData(), B.CRCofData());
      ASSERT_FALSE(Ex.empty());
      for (const Exchange& e : Ex) {
        const auto [What, i1, i2, lo, hi] = e;
        EXPECT_EQ(What, ByRows ? 2 : 1);
        // Each logged exchange is replayed by swapping entries lo..hi of the two rows, or columns,
        // in the untouched copy.
        for (int k = lo; k <= hi; ++k) {
          if (ByRows) {
            const double t = Replay.Elem(k, i1);
            Replay.SetElem(k, i1, Replay.Elem(k, i2));
            Replay.SetElem(k, i2, t);
          } else {
            const double t = Replay.Elem(i1, k);
            Replay.SetElem(i1, k, Replay.Elem(i2, k));
            Replay.SetElem(i2, k, t);
          }
        }
      }
      EXPECT_EQ(Replay.CRCofData(), A.CRCofData());
      // Ordered outside the NaN, which never moves by its own comparisons.
      int Bad = 0;
      // The key pairs 3..250 lie inside the sorted block; pairs with a NaN are skipped.
      for (int i = 3; i < 250; ++i) {
        const double a = ByRows ? A.Elem(2, i) : A.Elem(i, 2);
        const double b = ByRows ? A.Elem(2, i + 1) : A.Elem(i + 1, 2);
        if (std::isnan(a) || std::isnan(b)) continue;
        Bad += Ascending ? (a > b) : (a < b);
      }
      EXPECT_LE(Bad, 2);  // at most the pair around the NaN is out of order
    }
}

// ---------------------------------------------------------------------------------
// edge vectors and searching
// ---------------------------------------------------------------------------------

TEST(TMatrixSearch, EdgeVector) {
  TMatrix M;
  SetRows(M, 4, 2, {1, -5, 2, 6, 3, 7, 4, 8});
  TVector V;
  // orColumns gives one value per column: (1 + 2 + 3 + 4) / 4 and (-5 + 6 + 7 + 8) / 4.
  M.EdgeVector(TOrientation::orColumns, TEdgeOp::eopMean, &V);
  ASSERT_EQ(V.NrOfElem(), 2);
  EXPECT_EQ(V.Elem(1), 10.0 / 4);
  EXPECT_EQ(V.Elem(2), 16.0 / 4);
  M.EdgeVector(TOrientation::orRows, TEdgeOp::eopMin, &V);
  ASSERT_EQ(V.NrOfElem(), 4);
  EXPECT_EQ(V.Elem(1), -5.0);
  EXPECT_EQ(V.Elem(4), 4.0);
  M.EdgeVector(TOrientation::orRows, TEdgeOp::eopMax, &V);
  EXPECT_EQ(V.Elem(1), 1.0);
  EXPECT_EQ(V.Elem(2), 6.0);
  M.EdgeVector(TOrientation::orColumns, TEdgeOp::eopSum, &V);
  EXPECT_EQ(V.Elem(2), 16.0);
  M.EdgeVector(TOrientation::orRows, TEdgeOp::eopMean, &V);
  // Row 1 holds 1 and -5, so its mean is -2.
  EXPECT_EQ(V.Elem(1), -2.0);
  M.EdgeVector(TOrientation::orRows, TEdgeOp::eopMean, nullptr);  // nothing
  // All elements NaN: min and max keep their start values.
  SetColumn(M, {kNaN, kNaN});
  M.EdgeVector(TOrientation::orColumns, TEdgeOp::eopMin, &V);
  // Every NaN fails its comparison, so the minimum stays at its start value.
  EXPECT_EQ(V.Elem(1), uc_MaxDouble);
}

TEST(TMatrixSearch, FindNearest) {
  TMatrix M;
  SetRows(M, 3, 3, {1, 5, 9, 2, 6, 10, 3, 7, 11});
  int c = -1, r = -1;
  // 6 sits at column 2, row 2, closest to 6.2.
  M.Find(0, 0, 0, 0, 6.2, c, r);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 2);
  M.Find(0, 0, 0, 0, 4.0, c, r);  // 3 (col 1, row 3) and 5 (col 2, row 1) tie: first met
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 3);
  M.Find(3, 3, 1, 3, 0.0, c, r);  // bounds: LowCol, HighCol, LowRow, HighRow
  EXPECT_EQ(c, 3);
  EXPECT_EQ(r, 1);
  // No distance to a NaN is smaller than another, so nothing is found and both indices are 0.
  M.Find(0, 0, 0, 0, kNaN, c, r);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 0);
  M.Resize(0, 3);
  // With no columns the search also gives column 0.
  M.Find(0, 0, 0, 0, 1.0, c, r);
  EXPECT_EQ(c, 0);
}

TEST(TMatrixSearch, FindInSortedColumn) {
  TMatrix M;
  SetRows(M, 5, 2, {1, 50, 2, 40, 3, 30, 4, 20, 5, 10});
  struct Case {
    int Col;
    bool Asc;
    double Value;
    int Row;
  };
  const Case Cases[] = {
      {1, true, 2.4, 2}, {1, true, 2.5, 3}, {1, true, 4.0, 4}, {1, true, -9, 1},  {1, true, 99, 5},
      {2, false, 24, 4}, {2, false, 25, 4},  // tie: the higher row
      {2, false, 50, 1}, {2, false, 0, 5},  {2, false, 40, 2},
      {3, true, 1, 0},   {0, true, 1, 0},    // column outside: 0
  };
  for (const Case& c : Cases) EXPECT_EQ(M.FindInSortedColumn(c.Col, c.Asc, c.Value), c.Row) << c.Value;
  SetColumn(M, {7});
  // A single row is returned for any value.
  EXPECT_EQ(M.FindInSortedColumn(1, true, 100), 1);
  M.Resize(1, 0);
  EXPECT_EQ(M.FindInSortedColumn(1, true, 1), 0);
}

// ---------------------------------------------------------------------------------
// distances
// ---------------------------------------------------------------------------------

TEST(TMatrixDistance, Modes) {
  TMatrix M;
  // Rows are (0,0), (3,4), (1,2), (2,4) and (0,0).
  SetRows(M, 5, 2, {0, 0, 3, 4, 1, 2, 2, 4, 0, 0});
  struct Case {
    TDistMode Mode;
    int a, b;
    double d;
  };
  const Case Cases[] = {
      {TDistMode::dmEuclid, 1, 2, 5.0},       {TDistMode::dmEuclidSqr, 1, 2, 25.0},
      {TDistMode::dmManhattan, 1, 2, 7.0},    {TDistMode::dmManhattan, 2, 3, 4.0},
      {TDistMode::dmJaccard, 3, 4, 10.0 / 15}, {TDistMode::dmDice, 3, 4, 0.8},
      {TDistMode::dmJaccard, 3, 3, 1.0},      {TDistMode::dmDice, 4, 4, 1.0},
      {TDistMode::dmJaccard, 1, 5, 1.0},      {TDistMode::dmDice, 1, 5, 1.0},  // two zero rows
      {TDistMode::dmJaccard, 1, 2, 0.0},      {TDistMode::dmEuclid, 2, 9, 5.0},  // row 9 reads zeros
      {TDistMode::dmUserDef, 1, 2, 0.0},      {static_cast<TDistMode>(6), 1, 2, 0.0},
  };
  for (const Case& c : Cases)
    EXPECT_DOUBLE_EQ(M.DistanceOfObjects(c.Mode, c.a, c.b), c.d) << static_cast<int>(c.Mode) << " " << c.a << c.b;
  int Calls = 0;
  // In user-defined mode the handler receives the two row indices and a distance preset to 0, and
  // whatever it writes there is returned.
  M.SetOnCalcDistance([&](TObject* Sender, int r1, int r2, double& D) {
    ++Calls;
    EXPECT_EQ(Sender, &M);
    EXPECT_EQ(D, 0.0);
    D = 100.0 * r1 + r2;
  });
  // 100 * 3 + 4 = 304.
  EXPECT_EQ(M.DistanceOfObjects(TDistMode::dmUserDef, 3, 4), 304.0);
  EXPECT_EQ(Calls, 1);
}

TEST(TMatrixDistance, DistModeIdNames) {
  EXPECT_EQ(DistModeId[static_cast<size_t>(TDistMode::dmJaccard)], "Jaccard coefficient");
  EXPECT_EQ(DistModeId[static_cast<size_t>(TDistMode::dmManhattan)], "Manhattan");
  EXPECT_EQ(DistModeId[static_cast<size_t>(TDistMode::dmEuclid)], "Euclidean");
  EXPECT_EQ(DistModeId[static_cast<size_t>(TDistMode::dmEuclidSqr)], "squared Euclidean");
  EXPECT_EQ(DistModeId[static_cast<size_t>(TDistMode::dmDice)], "Dice coefficient");
  EXPECT_EQ(DistModeId[static_cast<size_t>(TDistMode::dmUserDef)], "user defined");
}

TEST(TMatrixDistance, CalcDistMatStatusAndSpecimen) {
  TMatrix M, D;
  SetRows(M, 2, 2, {0, 0, 3, 4});
  D.Resize(2, 2);
  D.Fill(9.0);
  // A square target with one row and one column per object row gets a symmetric matrix with a zero
  // diagonal, overwriting the 9s.
  ASSERT_EQ(M.CalcDistMat(TDistMode::dmEuclid, &D), 0);
  EXPECT_EQ(D.Elem(1, 2), 5.0);
  EXPECT_EQ(D.Elem(2, 1), 5.0);
  EXPECT_EQ(D.Elem(1, 1), 0.0);
  EXPECT_EQ(D.Elem(2, 2), 0.0);

  TMatrix D3;
  D3.Resize(3, 3);
  D3.Fill(9.0);
  // A square target of the wrong size returns -2 and leaves the target unchanged.
  EXPECT_EQ(M.CalcDistMat(TDistMode::dmEuclid, &D3), -2);
  EXPECT_EQ(D3.Elem(1, 1), 9.0);
  TMatrix D23;
  D23.Resize(2, 3);  // 2 columns, 3 rows: right column count, not square
  D23.Fill(9.0);
  // The right column count but too many rows returns -1, also leaving the target unchanged.
  EXPECT_EQ(M.CalcDistMat(TDistMode::dmEuclid, &D23), -1);
  EXPECT_EQ(D23.Elem(1, 2), 9.0);
  EXPECT_EQ(M.CalcDistMat(TDistMode::dmEuclid, nullptr), -2);
  EXPECT_EQ(D.NrOfColumns(), 2);
}

TEST(TMatrixDistance, CalcDistMatEqualsDistanceOfObjectsForEveryMode) {
  TMatrix M;
  M.Resize(6, 40);
  RandSeed(3);
  M.FillRandomUniform(-2, 2);
  for (int c = 1; c <= 6; ++c) M.SetElem(c, 7, 0.0);  // two zero rows for the coefficients
  for (int c = 1; c <= 6; ++c) M.SetElem(c, 30, 0.0);
  // The handler's result depends on argument order, so equal entries on both sides of the diagonal
  // show that each pair is computed once, lower row first, and stored in both places.
  M.SetOnCalcDistance([](TObject*, int r1, int r2, double& D) { D = r1 * 0.5 + r2; });
  for (TDistMode Mode : {TDistMode::dmJaccard, TDistMode::dmManhattan, TDistMode::dmEuclid, TDistMode::dmEuclidSqr,
                         TDistMode::dmDice, TDistMode::dmUserDef}) {
    TMatrix D;
    D.Resize(40, 40);
    D.Fill(-1);
    ASSERT_EQ(M.CalcDistMat(Mode, &D), 0);
    int Bad = 0;
    for (int i = 1; i <= 40; ++i)
      for (int j = 1; j <= 40; ++j) {
        const double Expected = i == j ? 0.0 : M.DistanceOfObjects(Mode, std::min(i, j), std::max(i, j));
        // Bitwise comparison, so any different rounding path in the matrix routine shows up.
        Bad += !SameBits(D.Elem(i, j), Expected);
      }
    EXPECT_EQ(Bad, 0) << DistModeId[static_cast<size_t>(Mode)];
  }
}

TEST(TMatrixDistance, CalcDistMatStoresThroughTheSetter) {
  TMatrix M, D;
  SetRows(M, 3, 1, {1, 4, 6});
  D.Resize(3, 3);
  int Ev = 0;
  D.SetOnChange([&](TObject*) { ++Ev; });
  ASSERT_EQ(M.CalcDistMat(TDistMode::dmManhattan, &D), 0);
  // Nine events: one per element stored, three on the diagonal plus two for each of the three
  // pairs.
  EXPECT_EQ(Ev, 3 + 6);  // the diagonal and both places of each pair
  EXPECT_EQ(D.Elem(1, 3), 5.0);
  EXPECT_EQ(D.Elem(3, 2), 2.0);
  TMatrix E, ED;
  E.Resize(2, 0);
  ED.Resize(0, 0);
  // No rows give an empty distance matrix, which the 0 x 0 target matches.
  EXPECT_EQ(E.CalcDistMat(TDistMode::dmEuclid, &ED), 0);
}

}  // namespace
}  // namespace nuv
