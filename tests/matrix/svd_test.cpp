/*
 * Tests GolubReinschSVD, which takes a column-major M x N array, overwrites it with the left
 * factor U, fills W with N singular values and fills V with an N x N right factor. Inputs come
 * from FromRows for hand-checked values or from RandomMatrix with a fixed seed, so every run sees
 * the same numbers. ExpectValidDecomposition then checks the product, the orthonormality and the
 * signs. The SvdTest fixture clears the shared progress globals ProcStat, MathFeedBackProc and
 * AbortMathProc before and after each test, because the progress and abort tests need them to
 * start at zero.
 */
#include "nuv/matrix/svd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Random.h"
#include "nuv/vector/TVector.h"

namespace nuv {
namespace {

// Unit for every tolerance below, which multiplies it by a size or magnitude factor.
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Column-major M x N matrix from rows listed top to bottom.
std::vector<double> FromRows(int M, int N, std::initializer_list<double> Rows) {
  // The size_t cast makes the product M * N in size_t rather than int.
  std::vector<double> A(static_cast<size_t>(M) * N);
  // Rows must hold at least M * N values, because the iterator is advanced without a bound check.
  auto it = Rows.begin();
  for (int i = 0; i < M; ++i)
    for (int j = 0; j < N; ++j) A[static_cast<size_t>(j) * M + i] = *it++;
  return A;
}

std::vector<double> RandomMatrix(int M, int N, uint64_t Seed) {
  // Reseeds the shared generator, so the same seed gives the same matrix whatever Random calls ran
  // before.
  RandSeed(Seed);
  std::vector<double> A(static_cast<size_t>(M) * N);
  // Maps Random() from [0, 1) onto [-1, 1).
  for (double& x : A) x = 2.0 * Random() - 1.0;
  return A;
}

// Resets the progress hooks around each test.
class SvdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcStat = 0;
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
  // Runs SetUp again so that a hook or abort flag a test leaves set cannot reach the next test.
  void TearDown() override { SetUp(); }
};

// Checks A0 = U diag(W) V^T, U^T U = I (when M >= N), V^T V = I and W >= 0.
void ExpectValidDecomposition(int M, int N, const std::vector<double>& A0, const std::vector<double>& U,
                              const std::vector<double>& W, const std::vector<double>& V) {
  double Scale = 1.0;
  for (double x : A0) Scale = std::max(Scale, std::fabs(x));
  // Scale is the largest entry magnitude, but at least 1. For a 40 x 25 matrix with entries in
  // [-1, 1), Tol = 64 * 40 * eps, about 5.7e-13.
  const double Tol = 64 * kEps * std::max(M, N) * Scale;
  for (int j = 0; j < N; ++j) EXPECT_GE(W[j], 0.0);
  for (int i = 0; i < M; ++i)
    for (int j = 0; j < N; ++j) {
      double s = 0;
      // V is read at column k, row j, so s is row i, column j of U diag(W) V^T.
      for (int k = 0; k < N; ++k) s += U[static_cast<size_t>(k) * M + i] * W[k] * V[static_cast<size_t>(k) * N + j];
      EXPECT_NEAR(s, A0[static_cast<size_t>(j) * M + i], Tol) << "element " << i << "," << j;
    }
  // Columns should have unit length whatever the entries of A0, so this tolerance does not use
  // Scale.
  const double OTol = 64 * kEps * std::max(M, N);
  for (int a = 0; a < N; ++a)
    for (int b = 0; b < N; ++b) {
      double vv = 0;
      for (int k = 0; k < N; ++k) vv += V[static_cast<size_t>(a) * N + k] * V[static_cast<size_t>(b) * N + k];
      EXPECT_NEAR(vv, a == b ? 1.0 : 0.0, OTol) << "V columns " << a << "," << b;
      // When M < N, U has only M rows for N columns, so its columns cannot all be orthonormal;
      // only V is checked.
      if (M >= N) {
        double uu = 0;
        for (int k = 0; k < M; ++k) uu += U[static_cast<size_t>(a) * M + k] * U[static_cast<size_t>(b) * M + k];
        EXPECT_NEAR(uu, a == b ? 1.0 : 0.0, OTol) << "U columns " << a << "," << b;
      }
    }
}

struct ShapeCase {
  int M, N;
};

class SvdShapes : public SvdTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(SvdShapes, ReconstructsRandomMatrices) {
  const auto [M, N] = GetParam();
  // The seed depends on the shape, so each case gets its own matrix. For example, 7 x 4 gives seed
  // 1000 + 217 + 4 = 1221.
  const std::vector<double> A0 = RandomMatrix(M, N, 1000u + static_cast<uint64_t>(M) * 31u + static_cast<uint64_t>(N));
  // U starts as a copy of A0 because the routine overwrites its input array with U.
  std::vector<double> U = A0, W(static_cast<size_t>(N)), V(static_cast<size_t>(N) * N);
  ASSERT_TRUE(GolubReinschSVD(M, N, U, W, V));
  ExpectValidDecomposition(M, N, A0, U, W, V);
  if (M < N) {
    // A wide matrix has at least N - M zero singular values.
    std::vector<double> Sorted = W;
    std::sort(Sorted.begin(), Sorted.end());
    // A wide matrix has rank at most M, so after an ascending sort the first N - M values must be
    // zero. For 4 x 7 that is three values.
    for (int k = 0; k < N - M; ++k) EXPECT_NEAR(Sorted[k], 0.0, 64 * kEps * N);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SvdShapes,
                         ::testing::Values(ShapeCase{1, 1}, ShapeCase{5, 1}, ShapeCase{1, 4}, ShapeCase{3, 3},
                                           ShapeCase{7, 4}, ShapeCase{4, 7}, ShapeCase{40, 25}, ShapeCase{30, 30}));

TEST_F(SvdTest, KnownSingularValues) {
  struct Case {
    int M, N;
    std::vector<double> A;
    std::vector<double> Expected;  // ascending
  };
  // [[1, -2], [3, 4]]: A^T A = [[10, 10], [10, 20]], eigenvalues 15 -+ sqrt(125).
  // [[1, 2], [2, 4], [3, 6]]: rank 1, the non-zero value is sqrt(14 * 5).
  // [[3, 0], [0, -2]]: |diagonal|, the negative one made positive.
  // [[1, 1, 1]] (one row): sqrt(3), 0, 0.
  const Case Cases[] = {
      {2, 2, FromRows(2, 2, {1, -2, 3, 4}), {std::sqrt(15 - std::sqrt(125.0)), std::sqrt(15 + std::sqrt(125.0))}},
      {3, 2, FromRows(3, 2, {1, 2, 2, 4, 3, 6}), {0.0, std::sqrt(70.0)}},
      {2, 2, FromRows(2, 2, {3, 0, 0, -2}), {2.0, 3.0}},
      {1, 3, FromRows(1, 3, {1, 1, 1}), {0.0, 0.0, std::sqrt(3.0)}},
  };
  for (const Case& c : Cases) {
    std::vector<double> U = c.A, W(static_cast<size_t>(c.N)), V(static_cast<size_t>(c.N) * c.N);
    ASSERT_TRUE(GolubReinschSVD(c.M, c.N, U, W, V));
    ExpectValidDecomposition(c.M, c.N, c.A, U, W, V);
    // The expected values are listed ascending, so W is sorted rather than assuming the routine's
    // output order.
    std::sort(W.begin(), W.end());
    // This is an absolute bound of 160 eps, which is enough because the largest expected value is
    // sqrt(70), about 8.4.
    for (int k = 0; k < c.N; ++k) EXPECT_NEAR(W[k], c.Expected[k], 16 * kEps * 10) << "value " << k;
  }
}

TEST_F(SvdTest, ZeroMatrixGivesZeroValuesAndOrthonormalFactors) {
  // A zero matrix gives no directions, yet U and V must still come out orthonormal and every W
  // exactly 0.
  const std::vector<double> A0(12, 0.0);
  std::vector<double> U = A0, W(3), V(9);
  ASSERT_TRUE(GolubReinschSVD(4, 3, U, W, V));
  for (double w : W) EXPECT_EQ(w, 0.0);
  ExpectValidDecomposition(4, 3, A0, U, W, V);
}

TEST_F(SvdTest, ValuesOnlyEqualFullDecompositionBitForBit) {
  for (const ShapeCase s : {ShapeCase{9, 6}, ShapeCase{6, 9}, ShapeCase{25, 25}}) {
    const std::vector<double> A0 = RandomMatrix(s.M, s.N, 77);
    std::vector<double> U = A0, W1(static_cast<size_t>(s.N)), V(static_cast<size_t>(s.N) * s.N);
    std::vector<double> A2 = A0, W2(static_cast<size_t>(s.N));
    ASSERT_TRUE(GolubReinschSVD(s.M, s.N, U, W1, V));
    // An empty span for V asks for values only. The exact comparison below requires that skipping
    // V does not change any arithmetic that feeds W.
    ASSERT_TRUE(GolubReinschSVD(s.M, s.N, A2, W2, std::span<double>()));
    EXPECT_EQ(W1, W2);
  }
}

TEST_F(SvdTest, NaNInputFailsAfterTheSweepLimit) {
  std::vector<double> A = FromRows(2, 2, {1, 2, std::nan(""), 4});
  std::vector<double> W(2), V(4);
  // Bad input is reported as a false result rather than an exception.
  EXPECT_FALSE(GolubReinschSVD(2, 2, A, W, V));
}

TEST_F(SvdTest, ProgressStepsPerPhase) {
  // Four phases: N bidiagonalisation steps, N right and min(M, N) left accumulation
  // steps, N diagonalisation steps.
  for (const ShapeCase s : {ShapeCase{6, 4}, ShapeCase{3, 5}}) {
    ProcStat = 0;
    int Calls = 0;
    MathFeedBackProc = [&](double Progress) {
      ++Calls;
      // Progress values count up from 1, one per callback.
      EXPECT_EQ(Progress, Calls);
    };
    std::vector<double> A = RandomMatrix(s.M, s.N, 5), W(static_cast<size_t>(s.N)), V(static_cast<size_t>(s.N) * s.N);
    ASSERT_TRUE(GolubReinschSVD(s.M, s.N, A, W, V));
    // Wide matrices are decomposed padded to N x N.
    const int Expected = 3 * s.N + std::min(std::max(s.M, s.N), s.N);
    EXPECT_EQ(Calls, Expected);
    // ProcStat ends at the callback count, so the routine advances the global once per reported
    // step.
    EXPECT_EQ(ProcStat, Expected);
  }
}

TEST_F(SvdTest, AbortStopsAtOnceWithoutClearingTheFlag) {
  int Calls = 0;
  MathFeedBackProc = [&](double) {
    // The flag is raised during the 7th callback. The call returning right after it shows the flag
    // is checked after every step.
    if (++Calls == 7) AbortMathProc = true;
  };
  std::vector<double> A = RandomMatrix(5, 5, 9), W(5), V(25);
  EXPECT_FALSE(GolubReinschSVD(5, 5, A, W, V));
  EXPECT_EQ(Calls, 7);
  // The routine leaves the flag set; the second call below relies on that.
  EXPECT_TRUE(AbortMathProc.load());
  // Set before the call: stops after the first step.
  Calls = 0;
  MathFeedBackProc = nullptr;
  ProcStat = 0;
  // AbortMathProc is still true, so this call stops after one step, which ProcStat shows.
  EXPECT_FALSE(GolubReinschSVD(5, 5, A, W, V));
  EXPECT_EQ(ProcStat, 1);
}

TEST_F(SvdTest, BadArraySizesRaise) {
  std::vector<double> A(6), W(3), V(9), Short(2);
  // A 3 x 3 matrix needs 9 elements but A has only 6.
  EXPECT_THROW(GolubReinschSVD(3, 3, A, W, V), ENUVMatrixError);       // A too short
  // W needs N = 3 elements.
  EXPECT_THROW(GolubReinschSVD(2, 3, A, Short, V), ENUVMatrixError);   // W too short
  // V needs N * N = 9 elements.
  EXPECT_THROW(GolubReinschSVD(2, 3, A, W, Short), ENUVMatrixError);   // V too short
  EXPECT_THROW(GolubReinschSVD(-1, 3, A, W, V), ENUVMatrixError);
  try {
    GolubReinschSVD(3, 3, A, W, V);
  } catch (const ENUVMatrixError& e) {
    EXPECT_EQ(e.Message(), "GolubReinschSVD: array sizes do not match");
  }
  // Empty sizes with empty spans succeed.
  EXPECT_TRUE(GolubReinschSVD(0, 0, std::span<double>(), std::span<double>(), std::span<double>()));
  // No rows and two columns: the padded square matrix is all zero, so both values are zero.
  EXPECT_TRUE(GolubReinschSVD(0, 2, std::span<double>(), W, V));  // padded: all zero
  EXPECT_EQ(W[0], 0.0);
  EXPECT_EQ(W[1], 0.0);
}

TEST_F(SvdTest, MatrixFormResizesOutputsAndRaisesOneEventEach) {
  TMatrix A, V;
  TVector W;
  // TMatrix indexes by (column, row), both 1-based, as the SetElem and Elem calls show.
  A.Resize(3, 4);  // 3 columns, 4 rows
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 4; ++r) A.SetElem(c, r, std::sin(c * 1.3 + r * 0.7));
  TMatrix A0;
  // Keeps a copy, because the call overwrites A with U.
  A0.Assign(&A);
  int EvA = 0, EvV = 0, EvW = 0;
  A.SetOnChange([&](TObject*) { ++EvA; });
  V.SetOnChange([&](TObject*) { ++EvV; });
  W.SetOnChange([&](TObject*) { ++EvW; });
  // The object overload sizes V and W from A itself.
  ASSERT_TRUE(GolubReinschSVD(&A, &V, &W));
  EXPECT_EQ(A.NrOfColumns(), 3);
  EXPECT_EQ(A.NrOfRows(), 4);
  EXPECT_EQ(V.NrOfColumns(), 3);
  EXPECT_EQ(V.NrOfRows(), 3);
  EXPECT_EQ(W.NrOfElem(), 3);
  EXPECT_EQ(EvA, 1);
  // Each output fires an OnChange event twice, while A fires only once.
  EXPECT_EQ(EvV, 2);  // resize and the end
  EXPECT_EQ(EvW, 2);
  // A0(r, c) = sum_k U(r, k) W(k) V(c, k)
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 4; ++r) {
      double s = 0;
      // The same reconstruction as ExpectValidDecomposition, with U read from A.Elem(k, r) and V
      // from V.Elem(k, c).
      for (int k = 1; k <= 3; ++k) s += A.Elem(k, r) * W.Elem(k) * V.Elem(k, c);
      // The sines keep every entry in [-1, 1], so an unscaled 32 eps bound is used.
      EXPECT_NEAR(s, A0.Elem(c, r), 32 * kEps);
    }
  // A null argument, or A passed as V, gives false rather than an exception.
  EXPECT_FALSE(GolubReinschSVD(nullptr, &V, &W));
  EXPECT_FALSE(GolubReinschSVD(&A, nullptr, &W));
  EXPECT_FALSE(GolubReinschSVD(&A, &V, nullptr));
  EXPECT_FALSE(GolubReinschSVD(&A, &A, &W));
}

}  // namespace
}  // namespace nuv
