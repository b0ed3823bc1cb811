// TDataTable statistics: cell classes (valid, numeric, marked), counts, sums, means and
// variances, geometric and harmonic means, quartiles and percentiles, extremes, copies
// into a vector, covariance and correlation with progress and abort, standardization
// and centering, filling marked cells, attribute levels and extremes, scale levels and
// column tests. Expected values are hand computations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TableTestUtil.h"
#include "nuv/Nuv_datatable.h"
#include "nuv/base/Hooks.h"

namespace nuv {
namespace {

using nuvtest::EventLog;
using Strings = std::vector<std::string>;

constexpr double kEps = std::numeric_limits<double>::epsilon();

// Three columns by four rows (cell states in brackets; 1 invalid, 2 empty, 32 imputed,
// 64 and 128 markings):
//   col 1 stInterval:  2 [0]     4 [64]    4 [0]   10 [1]
//   col 2 stNominal: 8.5 [64]  0.5 [0]     3 [2]    1 [0]
//   col 3 stRatio:     1 [128]   8 [0]     3 [0]    5 [32]
// Numeric cells in visiting order: 2 4 4 1 8 3 5 (n 7, sum 27, sum of squares 135).
void StatTable(TDataTable& T) {
  T.SetName("T");
  T.Resize(3, 4);
  const double V[3][4] = {{2, 4, 4, 10}, {8.5, 0.5, 3, 1}, {1, 8, 3, 5}};
  const uint8_t S[3][4] = {{0, 64, 0, 1}, {64, 0, 2, 0}, {128, 0, 0, 32}};
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 4; ++r) {
      T.NumericData->SetElem(c, r, V[c - 1][r - 1]);
      T.SetCellState(c, r, S[c - 1][r - 1]);
    }
  T.SetMScaleType(2, TMScaleType::stNominal);
  T.SetMScaleType(3, TMScaleType::stRatio);
}

// A one-column interval table holding Values (all states 0).
void ColumnTable(TDataTable& T, const std::vector<double>& Values) {
  T.Resize(1, static_cast<int>(Values.size()));
  for (size_t i = 0; i < Values.size(); ++i) T.NumericData->SetElem(1, static_cast<int>(i) + 1, Values[i]);
}

// ---- counts, sums, means ----

TEST(TDataTableStats, CountsFollowTheCellClasses) {
  TDataTable T;
  StatTable(T);
  EXPECT_EQ(T.CountNumCells(0, 0, 0, 0), 7);
  EXPECT_EQ(T.CountValidCells(0, 0, 0, 0), 10);
  EXPECT_EQ(T.CountEmptyCells(0, 0, 0, 0), 1);
  EXPECT_EQ(T.CountImputedCells(0, 0, 0, 0), 1);
  // A range of the nominal column alone: no numeric cell, three valid ones.
  EXPECT_EQ(T.CountNumCells(2, 1, 2, 4), 0);
  EXPECT_EQ(T.CountValidCells(2, 1, 2, 4), 3);
  // Bounds are clamped and put in order: (3, 9) .. (1, 2) is columns 1-3, rows 2-4.
  EXPECT_EQ(T.CountNumCells(3, 9, 1, 2), 5);
  EXPECT_EQ(T.CountValidCells(-7, 2, 99, 2), 3);
}

TEST(TDataTableStats, SumsAndMeansOfNumericAndMarkedCells) {
  TDataTable T;
  StatTable(T);
  int n = -1;
  EXPECT_EQ(T.SumOfNumCells(0, 0, 0, 0, n), 27.0);
  EXPECT_EQ(n, 7);
  double Mean = 0, Var = 0;
  EXPECT_EQ(T.MeanVarOfNumCells(0, 0, 0, 0, Mean, Var), 7);
  EXPECT_NEAR(Mean, 27.0 / 7.0, 2 * kEps * 4);
  EXPECT_NEAR(Var, 36.0 / 7.0, 8 * kEps * 6);  // (135 - 27^2/7) / 6

  struct Case {
    uint8_t Mask;
    double Sum;
    int n;
    double Mean, Var;
  };
  // Only bits 4..128 of mask and state count; the marked nominal cell (2, 1) is not
  // numeric; the imputed bit 32 is a marking bit like the others.
  const Case Cases[] = {
      {64, 4.0, 1, 4.0, 1.0},         {64 | 128, 5.0, 2, 2.5, 1.0}, {128 | 3, 1.0, 1, 1.0, 1.0},
      {3, 0.0, 0, 0.0, 1.0},          {32, 5.0, 1, 5.0, 1.0},       {255, 10.0, 3, 10.0 / 3, 13.0 / 3},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Mask));
    EXPECT_EQ(T.SumOfMarkedCells(0, 0, 0, 0, C.Mask, n), C.Sum);
    EXPECT_EQ(n, C.n);
    EXPECT_EQ(T.MeanVarOfMarkedCells(0, 0, 0, 0, C.Mask, Mean, Var), C.n);
    EXPECT_NEAR(Mean, C.Mean, 4 * kEps);
    EXPECT_NEAR(Var, C.Var, 16 * kEps);  // 4, 1, 5: (42 - 100/3) / 2 = 13/3
  }
}

TEST(TDataTableStats, VarianceIsOneBelowThreeCells) {
  TDataTable T;
  ColumnTable(T, {3.0, 8.0});
  double Mean = 0, Var = 0;
  EXPECT_EQ(T.MeanVarOfNumCells(0, 0, 0, 0, Mean, Var), 2);
  EXPECT_EQ(Mean, 5.5);
  EXPECT_EQ(Var, 1.0);
  T.SetCellState(1, 1, 1);
  T.SetCellState(1, 2, 2);
  EXPECT_EQ(T.MeanVarOfNumCells(0, 0, 0, 0, Mean, Var), 0);
  EXPECT_EQ(Mean, 0.0);
  EXPECT_EQ(Var, 1.0);
}

TEST(TDataTableStats, GeometricAndHarmonicMeans) {
  TDataTable T;
  StatTable(T);
  int n = 0;
  // 2 * 4 * 4 * 1 * 8 * 3 * 5 = 3840
  EXPECT_NEAR(T.GeometricMeanOfNumCells(0, 0, 0, 0, n), std::pow(3840.0, 1.0 / 7.0), 3.26 * 8 * kEps);
  EXPECT_EQ(n, 7);
  // 7 / (1/2 + 1/4 + 1/4 + 1 + 1/8 + 1/3 + 1/5) = 7 / (319/120) = 840/319
  EXPECT_NEAR(T.HarmonicMeanOfNumCells(0, 0, 0, 0, n), 840.0 / 319.0, 2.64 * 8 * kEps);
  EXPECT_EQ(n, 7);

  TDataTable Z;
  ColumnTable(Z, {1.0, 0.0, 4.0});
  EXPECT_EQ(Z.GeometricMeanOfNumCells(0, 0, 0, 0, n), 0.0);
  EXPECT_EQ(n, 2);
  EXPECT_NEAR(Z.GeometricMeanOfNumCells(1, 1, 1, 1, n) + Z.GeometricMeanOfNumCells(1, 3, 1, 3, n), 5.0, 8 * kEps);
  Z.SetCellState(1, 2, 2);  // the zero is empty now
  EXPECT_NEAR(Z.GeometricMeanOfNumCells(0, 0, 0, 0, n), 2.0, 4 * kEps);
  EXPECT_EQ(n, 2);
  // No cell at all: 0 and 0.
  Z.SetAllCellStates(1);
  EXPECT_EQ(Z.GeometricMeanOfNumCells(0, 0, 0, 0, n), 0.0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(Z.HarmonicMeanOfNumCells(0, 0, 0, 0, n), 0.0);
  EXPECT_EQ(n, 0);
}

TEST(TDataTableStats, GeometricAndHarmonicMeansRefuseTheirDomainErrors) {
  TDataTable T;
  T.SetName("Tab");
  ColumnTable(T, {4.0, -1.0, 0.0});
  int n = 0;
  try {
    T.GeometricMeanOfNumCells(0, 0, 0, 0, n);
    ADD_FAILURE() << "no exception";
  } catch (const ENUVMatrixError& E) {
    EXPECT_STREQ(E.what(), "Component \"Tab\": negative argument passed to GeometricMean");
  }
  try {
    T.HarmonicMeanOfNumCells(1, 3, 1, 3, n);  // the zero alone
    ADD_FAILURE() << "no exception";
  } catch (const ENUVMatrixError& E) {
    EXPECT_STREQ(E.what(), "Component \"Tab\": negative or zero argument passed to HarmonicMean");
  }
  // Invalid cells are not looked at.
  T.SetCellState(1, 2, 1);
  T.SetCellState(1, 3, 2);
  EXPECT_EQ(T.HarmonicMeanOfNumCells(0, 0, 0, 0, n), 4.0);
  EXPECT_NEAR(T.GeometricMeanOfNumCells(0, 0, 0, 0, n), 4.0, 16 * kEps);
}

// ---- quartiles and percentiles ----

TEST(TDataTableStats, Quartiles) {
  struct Case {
    std::vector<double> Values;
    double Q1, Q2, Q3;
  };
  const Case Cases[] = {
      {{3, 1, 2}, 1, 2, 3},
      {{2, 1}, 1, 1.5, 2},
      {{7}, 7, 7, 7},
      {{6, 1, 4, 2}, 1.25, 3, 5.5},  // pos 1.25, 2.5, 3.75 over 1 2 4 6
  };
  for (const Case& C : Cases) {
    TDataTable T;
    ColumnTable(T, C.Values);
    double Q1 = -1, Q2 = -1, Q3 = -1;
    int n = -1;
    EXPECT_TRUE(T.QuartilesOfNumCells(0, 0, 0, 0, Q1, Q2, Q3, n));
    EXPECT_EQ(n, static_cast<int>(C.Values.size()));
    EXPECT_EQ(Q1, C.Q1);
    EXPECT_EQ(Q2, C.Q2);
    EXPECT_EQ(Q3, C.Q3);
  }
  TDataTable T;
  StatTable(T);  // 1 2 3 4 4 5 8: positions 2, 4, 6
  double Q1 = -1, Q2 = -1, Q3 = -1;
  int n = -1;
  EXPECT_TRUE(T.QuartilesOfNumCells(0, 0, 0, 0, Q1, Q2, Q3, n));
  EXPECT_EQ(n, 7);
  EXPECT_EQ(Q1, 2.0);
  EXPECT_EQ(Q2, 4.0);
  EXPECT_EQ(Q3, 5.0);
  EXPECT_TRUE(T.QuartilesOfNumCells(2, 1, 2, 4, Q1, Q2, Q3, n));  // nominal column only
  EXPECT_EQ(n, 0);
  EXPECT_EQ(Q1, 0.0);
  EXPECT_EQ(Q2, 0.0);
  EXPECT_EQ(Q3, 0.0);
}

TEST(TDataTableStats, Percentiles) {
  TDataTable T;
  ColumnTable(T, {4, 1, 3, 2});
  struct Case {
    double Prob, Expected;
  };
  const Case Cases[] = {
      {50, 2.5},  {150, 4},   {100, 4}, {0, 1}, {-5, 1}, {25, 1.75}, {std::nan(""), 1},
      {99.99999999999999, 4},  // just below 100: stays inside the data
  };
  for (const Case& C : Cases) {
    int n = -1;
    const double P = T.PercentileOfNumCells(C.Prob, 0, 0, 0, 0, n);
    EXPECT_NEAR(P, C.Expected, 1e-12) << C.Prob;
    EXPECT_EQ(n, 4);
  }
  int n = -1;
  TDataTable S;
  StatTable(S);
  EXPECT_EQ(S.PercentileOfNumCells(25, 0, 0, 0, 0, n), 2.5);  // 1 2 3 4 4 5 8: pos 1.5
  EXPECT_EQ(n, 7);
  EXPECT_EQ(S.PercentileOfMarkedCells(50, 0, 0, 0, 0, 64 | 128, n), 2.5);  // 1 and 4
  EXPECT_EQ(n, 2);
  EXPECT_EQ(S.PercentileOfMarkedCells(50, 0, 0, 0, 0, 3, n), 0.0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(S.PercentileOfMarkedCells(80, 0, 0, 0, 0, 64, n), 4.0);
  EXPECT_EQ(n, 1);
}

TEST(TDataTableStats, PercentileJustBelowHundredOnManyCellsStaysInBounds) {
  // prob (n - 1) / 100 may round up to n - 1 for prob just below 100.
  for (int N : {3, 7, 10, 49, 100, 1001}) {
    std::vector<double> V;
    for (int i = 1; i <= N; ++i) V.push_back(i);
    TDataTable T;
    ColumnTable(T, V);
    int n = 0;
    const double P = T.PercentileOfNumCells(std::nextafter(100.0, 0.0), 0, 0, 0, 0, n);
    EXPECT_LE(P, N);
    EXPECT_GE(P, N - 1e-9);
  }
}

// ---- extremes and copies ----

TEST(TDataTableStats, Extremes) {
  TDataTable T;
  StatTable(T);
  double Min = 0, Max = 0;
  EXPECT_EQ(T.MinMaxOfNumCells(0, 0, 0, 0, Min, Max), 7);
  EXPECT_EQ(Min, 1.0);
  EXPECT_EQ(Max, 8.0);
  // Valid cells of any scale: the nominal 8.5 and 0.5 read as 8 and 0 (halves to even).
  EXPECT_EQ(T.MinMaxOfValidCells(0, 0, 0, 0, Min, Max), 10);
  EXPECT_EQ(Min, 0.0);
  EXPECT_EQ(Max, 8.0);
  // Marked valid cells of any scale (stored values): 4, 8.5 and 1.
  EXPECT_EQ(T.MinMaxOfMarkedCells(0, 0, 0, 0, 64 | 128, Min, Max), 3);
  EXPECT_EQ(Min, 1.0);
  EXPECT_EQ(Max, 8.5);
  // The invalid 10 in (1, 4) is never seen; an empty selection gives the sentinels.
  EXPECT_EQ(T.MinMaxOfNumCells(1, 4, 1, 4, Min, Max), 0);
  EXPECT_EQ(Min, uc_MaxReal);
  EXPECT_EQ(Max, -uc_MaxReal);
  EXPECT_EQ(T.MinMaxOfMarkedCells(0, 0, 0, 0, 1 | 2, Min, Max), 0);
  EXPECT_EQ(Min, uc_MaxReal);
  EXPECT_EQ(Max, -uc_MaxReal);
}

TEST(TDataTableStats, CopyCellsToVector) {
  TDataTable T;
  StatTable(T);
  TVector V;
  int Events = 0;
  V.SetOnChange([&](TObject*) { ++Events; });
  EXPECT_EQ(T.CopyCellsToVector(0, 0, 0, 0, 255, &V), 10);
  const std::vector<double> All = {2, 4, 4, 8, 0, 1, 1, 8, 3, 5};
  ASSERT_EQ(V.NrOfElem(), 10);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(V.Elem(i), All[static_cast<size_t>(i - 1)]) << i;
  EXPECT_FALSE(V.IsEmpty());
  // Sized to the 12 cells of the range, ten elements written, sized to 10.
  EXPECT_EQ(Events, 12);
  V.SetOnChange(nullptr);
  EXPECT_EQ(T.CopyCellsToVector(0, 0, 0, 0, 64, &V), 2);
  ASSERT_EQ(V.NrOfElem(), 2);
  EXPECT_EQ(V.Elem(1), 4.0);
  EXPECT_EQ(V.Elem(2), 8.0);
  // Mask 32: the imputed cell (3, 4); bits 1 and 2 of a state never select an invalid cell.
  EXPECT_EQ(T.CopyCellsToVector(1, 1, 3, 4, 32 | 1, &V), 1);
  EXPECT_EQ(V.Elem(1), 5.0);
  EXPECT_EQ(T.CopyCellsToVector(0, 0, 0, 0, 4, &V), 0);
  EXPECT_EQ(V.NrOfElem(), 1);
  EXPECT_EQ(V.Elem(1), 0.0);
  EXPECT_TRUE(V.IsEmpty());
  EXPECT_EQ(T.CopyCellsToVector(0, 0, 0, 0, 255, nullptr), 0);
}

// ---- covariance ----

// x = 1 2 3 4 5, y = 2 4 5 4 5, z = 5 3 (invalid) 1 0.
void CovTable(TDataTable& T) {
  T.Resize(3, 5);
  const double V[3][5] = {{1, 2, 3, 4, 5}, {2, 4, 5, 4, 5}, {5, 3, 99, 1, 0}};
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 5; ++r) T.NumericData->SetElem(c, r, V[c - 1][r - 1]);
  T.SetCellState(3, 3, 1);
}

TEST(TDataTableStats, CalcCovarModes) {
  TDataTable T;
  CovTable(T);
  const double r_xy = 6.0 / std::sqrt(60.0);
  const double r_xz = -12.0 / std::sqrt(10.0 * 14.75);
  const double r_yz = -7.75 / std::sqrt(4.75 * 14.75);  // rows 1 2 4 5: SSy = 61 - 225/4
  struct Case {
    int Mode;
    double E[3][3];  // lower triangle [a][b], a >= b
  };
  const Case Cases[] = {
      {0, {{13.75, 0, 0}, {16.5, 21.5, 0}, {5.0, 26.0 / 3, 35.0 / 3}}},
      {1, {{2.5, 0, 0}, {1.5, 1.5, 0}, {-4.0, -7.75 / 3, 14.75 / 3}}},
      {2, {{1, 0, 0}, {r_xy, 1, 0}, {r_xz, r_yz, 1}}},
      {3, {{1, 0, 0}, {r_xy * r_xy, 1, 0}, {r_xz * r_xz, r_yz * r_yz, 1}}},
      {4, {{0, 0, 0}, {2.25, 0, 0}, {(16.0 + 1 + 9 + 25) / 3, (9.0 + 1 + 9 + 25) / 3, 0}}},
      {7, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Mode);
    TMatrix M;
    M.Resize(4, 4);
    M.Fill(-9);
    ASSERT_TRUE(T.CalcCovar(&M, 0, 0, 0, 0, C.Mode));
    for (int a = 1; a <= 3; ++a)
      for (int b = 1; b <= a; ++b) {
        EXPECT_NEAR(M.Elem(a, b), C.E[a - 1][b - 1], 64 * kEps) << a << ',' << b;
        EXPECT_EQ(M.Elem(b, a), M.Elem(a, b));
      }
    EXPECT_EQ(M.Elem(4, 4), -9.0);  // outside the m x m block
    EXPECT_EQ(M.Elem(1, 4), -9.0);
  }
}

TEST(TDataTableStats, CalcCovarEdgeCases) {
  TDataTable T;
  T.Resize(2, 4);
  for (int r = 1; r <= 4; ++r) {
    T.NumericData->SetElem(1, r, r * r);
    T.NumericData->SetElem(2, r, r * r);
  }
  TMatrix M;
  M.Resize(2, 2);
  ASSERT_TRUE(T.CalcCovar(&M, 0, 0, 0, 0, 2));
  for (int a = 1; a <= 2; ++a)
    for (int b = 1; b <= 2; ++b) EXPECT_NEAR(M.Elem(a, b), 1.0, 4 * kEps);
  // Too small a result matrix: false, unchanged; null: false.
  TMatrix Small;
  Small.Resize(2, 1);
  Small.Fill(5);
  EXPECT_FALSE(T.CalcCovar(&Small, 0, 0, 0, 0, 2));
  EXPECT_EQ(Small.Elem(1, 1), 5.0);
  EXPECT_EQ(Small.Elem(2, 1), 5.0);
  EXPECT_FALSE(T.CalcCovar(nullptr, 0, 0, 0, 0, 0));
  // Fewer than two common valid rows: 0 in Modes 0, 1 and 4 (no division by zero);
  // fewer than three: correlation 0 off the diagonal.
  T.SetCellState(1, 1, 1);
  T.SetCellState(1, 2, 1);
  T.SetCellState(2, 3, 2);
  for (int Mode : {0, 1, 4}) {
    ASSERT_TRUE(T.CalcCovar(&M, 0, 0, 0, 0, Mode));
    EXPECT_EQ(M.Elem(1, 2), 0.0) << Mode;
    EXPECT_EQ(M.Elem(2, 1), 0.0) << Mode;
    EXPECT_TRUE(std::isfinite(M.Elem(1, 1))) << Mode;
  }
  ASSERT_TRUE(T.CalcCovar(&M, 0, 0, 0, 0, 2));
  EXPECT_EQ(M.Elem(1, 2), 0.0);
  EXPECT_EQ(M.Elem(1, 1), 1.0);
  // A constant column correlates 0 with anything.
  TDataTable K;
  K.Resize(2, 4);
  for (int r = 1; r <= 4; ++r) {
    K.NumericData->SetElem(1, r, 3.0);
    K.NumericData->SetElem(2, r, r);
  }
  ASSERT_TRUE(K.CalcCovar(&M, 0, 0, 0, 0, 2));
  EXPECT_EQ(M.Elem(2, 1), 0.0);
  EXPECT_EQ(M.Elem(1, 1), 1.0);
}

TEST(TDataTableStats, CalcCovarOfManyColumnsMatchesPairByPairSums) {
  // Twelve columns (a nominal one, some with invalid cells), every mode: each entry
  // equals the plain row-order sums of its pair.
  const int NC = 12, NR = 37;
  TDataTable T;
  T.Resize(NC, NR);
  RandSeed(11);
  T.NumericData->FillRandomUniform(-3, 5);
  T.SetMScaleType(5, TMScaleType::stNominal);
  T.SetCellState(9, 17, 2);
  T.SetCellState(3, 5, 1);
  T.SetCellState(12, 5, 2);
  T.SetCellState(11, 30, 65);
  for (int Mode = 0; Mode <= 4; ++Mode) {
    SCOPED_TRACE(Mode);
    TMatrix M;
    M.Resize(NC - 1, NC - 1);
    ASSERT_TRUE(T.CalcCovar(&M, 2, NC, 0, 0, Mode));
    std::vector<double> Mean(NC + 1, 0.0);
    for (int c = 2; c <= NC; ++c) {
      double v = 0;
      T.MeanVarOfNumCells(c, 1, c, NR, Mean[c], v);
    }
    for (int a = 2; a <= NC; ++a)
      for (int b = 2; b <= a; ++b) {
        int n = 0;
        double Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0, P = 0;
        for (int r = 1; r <= NR; ++r) {
          if (!T.IsNumber(a, r) || !T.IsNumber(b, r)) continue;
          const double x = T.Elem(a, r), y = T.Elem(b, r);
          ++n;
          Sx += x;
          Sy += y;
          Sxx += x * x;
          Syy += y * y;
          Sxy += x * y;
          P += Mode == 1 ? (x - Mean[a]) * (y - Mean[b]) : Mode == 4 ? (x - y) * (x - y) : x * y;
        }
        double E = P / (n - 1);
        if (Mode >= 2 && Mode <= 3) {
          const double SSx = Sxx - Sx * Sx / n, SSy = Syy - Sy * Sy / n;
          E = (Sxy - Sx * Sy / n) / std::sqrt(std::fabs(SSx * SSy));
          if (Mode == 3) E *= E;
          if (a == b) E = 1.0;
        }
        EXPECT_EQ(M.Elem(a - 1, b - 1), E) << a << ',' << b;
      }
  }
}

TEST(TDataTableStats, CalcCovarProgressAndAbort) {
  TDataTable T;
  CovTable(T);
  TMatrix M;
  M.Resize(3, 3);
  int Calls = 0;
  const double Start = ProcStat;
  MathFeedBackProc = [&](double) { ++Calls; };
  AbortMathProc = true;  // cleared at the start
  EXPECT_TRUE(T.CalcCovar(&M, 0, 0, 0, 0, 1));
  EXPECT_EQ(ProcStat - Start, 6.0);  // three means, three rows of the result
  EXPECT_EQ(Calls, 6);
  EXPECT_TRUE(T.CalcCovar(&M, 0, 0, 0, 0, 0));
  EXPECT_EQ(Calls, 9);
  // Abort during the second row of the result: false, only row 1 stored.
  M.Fill(-1);
  Calls = 0;
  MathFeedBackProc = [&](double) {
    if (++Calls == 2) AbortMathProc = true;
  };
  EXPECT_FALSE(T.CalcCovar(&M, 0, 0, 0, 0, 0));
  EXPECT_EQ(Calls, 2);
  EXPECT_EQ(M.Elem(1, 1), 13.75);
  EXPECT_EQ(M.Elem(2, 1), -1.0);
  EXPECT_EQ(M.Elem(2, 2), -1.0);
  MathFeedBackProc = nullptr;
  AbortMathProc = false;
}

TEST(TDataTableStats, CalcCovarStopsWhenTheFeedbackResizesTheTable) {
  TDataTable T;
  CovTable(T);
  TMatrix M;
  M.Resize(3, 3);
  MathFeedBackProc = [&](double) { T.Resize(1, 1); };
  EXPECT_FALSE(T.CalcCovar(&M, 0, 0, 0, 0, 0));
  MathFeedBackProc = nullptr;
}

// ---- standardization and centering ----

TEST(TDataTableStats, StandardizeColumns) {
  TDataTable T;
  T.Resize(3, 4);
  // col 1 interval: 2 4 6 (100 invalid) -> mean 4, variance 4; col 2 nominal;
  // col 3 ratio constant 3 3 3 3 -> variance 0, untouched.
  const double V[3][4] = {{2, 4, 6, 100}, {1, 2, 1, 2}, {3, 3, 3, 3}};
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 4; ++r) T.NumericData->SetElem(c, r, V[c - 1][r - 1]);
  T.SetCellState(1, 4, 1);
  T.SetMScaleType(2, TMScaleType::stNominal);
  T.SetMScaleType(3, TMScaleType::stRatio);
  TVector Means, Sds;
  Means.Resize(2);
  Means.Fill(99);
  Sds.Resize(4);
  Sds.Fill(99);
  EventLog Log(T);
  T.StandardizeNumCellColumns(&Means, &Sds);
  EXPECT_EQ(Log.Count("data"), 1);
  EXPECT_EQ(T.Elem(1, 1), -1.0);
  EXPECT_EQ(T.Elem(1, 2), 0.0);
  EXPECT_EQ(T.Elem(1, 3), 1.0);
  EXPECT_EQ(T.Elem(1, 4), 100.0);
  EXPECT_EQ(T.NumericData->Elem(2, 1), 1.0);
  EXPECT_EQ(T.Elem(3, 2), 3.0);
  EXPECT_EQ(Means.Elem(1), 4.0);
  EXPECT_EQ(Means.Elem(2), 99.0);  // nominal column: entry untouched
  EXPECT_EQ(Means.NrOfElem(), 2);  // not resized
  EXPECT_EQ(Sds.Elem(1), 2.0);
  EXPECT_EQ(Sds.Elem(2), 99.0);
  EXPECT_EQ(Sds.Elem(3), 0.0);  // constant column: deviation 0 stored, values stay
  EXPECT_EQ(Sds.Elem(4), 99.0);

  // Nothing transformed: no ChangedData.
  TDataTable K;
  ColumnTable(K, {3, 3, 3});
  EventLog LogK(K);
  K.StandardizeNumCellColumns(nullptr, nullptr);
  EXPECT_TRUE(LogK.Events.empty());
}

TEST(TDataTableStats, StandardizeAndCenterRows) {
  TDataTable T;
  T.Resize(4, 3);
  // Rows: 1 2 3 | 10 (col 4 stUnknown, valid: transformed too, not counted)
  //       5 5 5 | 7  (variance 0: untouched by standardization)
  //       1 (empty) 5 | 0
  const double V[4][3] = {{1, 5, 1}, {2, 5, 50}, {3, 5, 5}, {10, 7, 0}};
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 3; ++r) T.NumericData->SetElem(c, r, V[c - 1][r - 1]);
  T.SetMScaleType(4, TMScaleType::stUnknown);
  T.SetCellState(2, 3, 2);
  TDataTable C;
  C.CopyContentsFrom(&T);

  TVector Means, Sds;
  Means.Resize(3);
  Sds.Resize(3);
  T.StandardizeNumCellRows(&Means, &Sds);
  // Row 1: mean 2, variance 1; row 2: variance 0; row 3: two numeric cells 1 and 5,
  // mean 3 and variance 1 (fewer than three cells), the empty cell stays.
  const double E[4][3] = {{-1, 5, -2}, {0, 5, 50}, {1, 5, 2}, {8, 7, -3}};
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(T.NumericData->Elem(c, r), E[c - 1][r - 1]) << c << ',' << r;
  EXPECT_EQ(Means.Elem(1), 2.0);
  EXPECT_EQ(Means.Elem(2), 5.0);
  EXPECT_EQ(Means.Elem(3), 3.0);
  EXPECT_EQ(Sds.Elem(1), 1.0);
  EXPECT_EQ(Sds.Elem(2), 0.0);
  EXPECT_EQ(Sds.Elem(3), 1.0);

  C.MeanCenterNumCellRows(&Means);
  const double F[4][3] = {{-1, 0, -2}, {0, 0, 50}, {1, 0, 2}, {8, 2, -3}};
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(C.NumericData->Elem(c, r), F[c - 1][r - 1]) << c << ',' << r;
}

TEST(TDataTableStats, RowOperationsRefuseCategoricalColumnsBeforeChangingAnything) {
  TDataTable T;
  T.SetName("T");
  ColumnTable(T, {1, 2, 3});
  T.Resize(2, 3);
  T.SetMScaleType(2, TMScaleType::stOrdinal);
  const nuvtest::TableSnapshot Before = nuvtest::Snap(T);
  try {
    T.StandardizeNumCellRows(nullptr, nullptr);
    ADD_FAILURE();
  } catch (const ENUVDataTableError& E) {
    EXPECT_STREQ(E.what(), "Component \"T\": standardization of rows is not possible with nominal or ordinal variables");
  }
  try {
    T.MeanCenterNumCellRows(nullptr);
    ADD_FAILURE();
  } catch (const ENUVDataTableError& E) {
    EXPECT_STREQ(E.what(), "Component \"T\": mean centering of rows is not possible with nominal or ordinal variables");
  }
  EXPECT_EQ(nuvtest::Snap(T), Before);
}

TEST(TDataTableStats, MeanCenterColumns) {
  TDataTable T;
  StatTable(T);
  TVector Means;
  Means.Resize(3);
  Means.Fill(-1);
  EventLog Log(T);
  T.MeanCenterNumCellColumns(&Means);
  EXPECT_EQ(Log.Events, Strings{"data"});
  // col 1: mean of 2 4 4 = 10/3; the invalid 10 stays; col 3: mean 17/4.
  EXPECT_EQ(T.Elem(1, 1), 2 - 10.0 / 3);
  EXPECT_EQ(T.Elem(1, 4), 10.0);
  EXPECT_EQ(T.Elem(3, 2), 8 - 4.25);
  EXPECT_EQ(T.NumericData->Elem(2, 1), 8.5);
  EXPECT_EQ(Means.Elem(1), 10.0 / 3);
  EXPECT_EQ(Means.Elem(2), -1.0);
  EXPECT_EQ(Means.Elem(3), 4.25);
}

TEST(TDataTableStats, FillMarkedCells) {
  TDataTable T;
  StatTable(T);
  EventLog Log(T);
  EXPECT_EQ(T.FillMarkedCells(7.5, 64 | 1), 3);  // (1,2), (2,1), and the invalid (1,4)
  EXPECT_EQ(Log.Events, Strings{"data"});
  EXPECT_EQ(T.NumericData->Elem(1, 2), 7.5);
  EXPECT_EQ(T.NumericData->Elem(2, 1), 7.5);
  EXPECT_EQ(T.NumericData->Elem(1, 4), 7.5);
  EXPECT_EQ(T.NumericData->Elem(3, 1), 1.0);
  Log.Clear();
  EXPECT_EQ(T.FillMarkedCells(0, 16), 0);
  EXPECT_TRUE(Log.Events.empty());
}

// ---- attributes, scale levels, column tests ----

TEST(TDataTableStats, AttributeLevelsAndExtremes) {
  TDataTable T;
  T.Resize(3, 6);
  const int RA[6] = {3, 3, 300, -1, 300, 0};
  for (int r = 1; r <= 6; ++r) T.SetRowAttrib(r, RA[r - 1]);
  EXPECT_EQ(T.RowAttribLevels(), 4);
  EXPECT_EQ(T.ColAttribLevels(), 1);
  T.SetColAttrib(2, 255);
  T.SetColAttrib(3, 256);
  EXPECT_EQ(T.ColAttribLevels(), 3);

  int Ix = -1;
  EXPECT_EQ(T.MaxRowAttrib(0, 0, Ix), 300);
  EXPECT_EQ(Ix, 3);  // the first row holding it
  EXPECT_EQ(T.MinRowAttrib(0, 0, Ix), -1);
  EXPECT_EQ(Ix, 4);
  EXPECT_EQ(T.MaxRowAttrib(2, 1, Ix), 3);  // reversed bounds; the first row holds it
  EXPECT_EQ(Ix, 1);
  EXPECT_EQ(T.MinRowAttrib(6, 5, Ix), 0);
  EXPECT_EQ(Ix, 6);
  EXPECT_EQ(T.MaxColAttrib(0, 0, Ix), 256);
  EXPECT_EQ(Ix, 3);
  EXPECT_EQ(T.MinColAttrib(-3, 99, Ix), 0);
  EXPECT_EQ(Ix, 1);
  T.Resize(0, 0);
  EXPECT_EQ(T.MaxRowAttrib(0, 0, Ix), 0);
  EXPECT_EQ(Ix, 0);
  EXPECT_EQ(T.RowAttribLevels(), 0);
}

TEST(TDataTableStats, ScaleLevels) {
  TDataTable T;
  T.Resize(4, 1);
  const TMScaleType S[4] = {TMScaleType::stUnknown, TMScaleType::stOrdinal, TMScaleType::stRatio,
                            TMScaleType::stInterval};
  for (int c = 1; c <= 4; ++c) T.SetMScaleType(c, S[c - 1]);
  EXPECT_EQ(T.FindHighestMLevel(0, 0), TMScaleType::stRatio);
  EXPECT_EQ(T.FindHighestMLevel(1, 2), TMScaleType::stOrdinal);
  EXPECT_EQ(T.FindHighestMLevel(1, 1), TMScaleType::stNominal);  // stUnknown never wins
  EXPECT_EQ(T.FindLowestMLevel(0, 0), TMScaleType::stUnknown);
  EXPECT_EQ(T.FindLowestMLevel(4, 3), TMScaleType::stInterval);
  EXPECT_EQ(T.FindLowestMLevel(3, 3), TMScaleType::stRatio);
}

TEST(TDataTableStats, ColumnTests) {
  struct Case {
    std::vector<double> Values;
    bool Dichotomous;
    double v1, v2;
    bool Constant;
  };
  const Case Cases[] = {
      {{3, 5, 3, 5}, true, 3, 5, false}, {{3, 3, 3}, false, 3, 0, true}, {{3, 5, 7}, false, 3, 5, false},
      {{4}, false, 0, 0, true},          {{5, 5, 2}, true, 5, 2, false},
  };
  for (const Case& C : Cases) {
    TDataTable T;
    ColumnTable(T, C.Values);
    T.SetCellState(1, 1, 3);  // states are ignored
    double v1 = -1, v2 = -1;
    EXPECT_EQ(T.CheckDichotomousColumn(1, v1, v2), C.Dichotomous);
    EXPECT_EQ(v1, C.v1);
    EXPECT_EQ(v2, C.v2);
    EXPECT_EQ(T.IsConstantColumn(1), C.Constant);
  }
  TDataTable T;
  ColumnTable(T, {2.5, 1.5, 2.0});
  T.SetMScaleType(1, TMScaleType::stNominal);  // reads 2 2 2
  EXPECT_TRUE(T.IsConstantColumn(1));
  double v1 = -1, v2 = -1;
  EXPECT_FALSE(T.CheckDichotomousColumn(2, v1, v2));
  EXPECT_EQ(v1, 0.0);
  EXPECT_EQ(v2, 0.0);
  EXPECT_FALSE(T.IsConstantColumn(0));
}

}  // namespace
}  // namespace nuv
