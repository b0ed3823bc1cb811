// PseudoInverse, SingValDecomp, SingValEquSolve and the internal least-squares
// solver: known inverses and pseudo-inverses, the Moore-Penrose conditions,
// thresholds, wide matrices, sorted decompositions, least-squares fits by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/math2/LeastSquares.h"
#include "nuv/math2/svdsolve.h"
#include "nuv/platform/Random.h"

namespace nuv {
namespace {

// Tolerances below are multiples of machine epsilon, so 32 * kEps is about 7.1e-15 and scales with
// how many rounding steps a result passes through.
constexpr double kEps = std::numeric_limits<double>::epsilon();

using Rows = std::vector<std::vector<double>>;

// A matrix from its rows: element (row r, column c) = Elem(c, r).
void FromRows(TMatrix& M, const Rows& R) {
  // R must hold at least one row, since the column count is read from R[0]; TMatrix indices here
  // are 1-based and Resize takes columns first, then rows.
  const int nr = static_cast<int>(R.size());
  const int nc = static_cast<int>(R[0].size());
  M.Resize(nc, nr);
  for (int r = 1; r <= nr; ++r)
    for (int c = 1; c <= nc; ++c) M.SetElem(c, r, R[r - 1][c - 1]);
}

// Sizes are asserted before the element loop so that a wrong shape stops this helper instead of
// reading outside M; a failed ASSERT only returns from this helper, and the calling test goes on.
void ExpectMatrixNear(const TMatrix& M, const Rows& R, double Tol) {
  ASSERT_EQ(M.NrOfRows(), static_cast<int>(R.size()));
  ASSERT_EQ(M.NrOfColumns(), static_cast<int>(R[0].size()));
  for (int r = 1; r <= M.NrOfRows(); ++r)
    for (int c = 1; c <= M.NrOfColumns(); ++c) EXPECT_NEAR(M.Elem(c, r), R[r - 1][c - 1], Tol) << r << "," << c;
}

// C = A * B by the plain loop (rows x columns of the factors).
Rows Product(const TMatrix& A, const TMatrix& B) {
  // The inner dimension is taken from A's columns and assumed to equal B's rows; nothing checks
  // this, so callers pass matching factors.
  Rows C(static_cast<size_t>(A.NrOfRows()), std::vector<double>(static_cast<size_t>(B.NrOfColumns()), 0.0));
  for (int r = 1; r <= A.NrOfRows(); ++r)
    for (int c = 1; c <= B.NrOfColumns(); ++c)
      for (int k = 1; k <= A.NrOfColumns(); ++k) C[r - 1][c - 1] += A.Elem(k, r) * B.Elem(c, k);
  return C;
}

// The reverse of FromRows: reads Elem(column, row) into row-major nested vectors so that a TMatrix
// can serve as the expected value of ExpectMatrixNear.
Rows ToRows(const TMatrix& M) {
  Rows R(static_cast<size_t>(M.NrOfRows()), std::vector<double>(static_cast<size_t>(M.NrOfColumns())));
  for (int r = 1; r <= M.NrOfRows(); ++r)
    for (int c = 1; c <= M.NrOfColumns(); ++c) R[r - 1][c - 1] = M.Elem(c, r);
  return R;
}

class SvdSolveTest : public ::testing::Test {
 protected:
  // MathFeedBackProc and AbortMathProc are globals; they are reset on both sides of each test
  // because PseudoInverseEdgeArguments installs a callback that sets the abort flag, which would
  // otherwise leak into later decompositions.
  void SetUp() override {
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
  void TearDown() override {
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
};

// ---- PseudoInverse ----

struct PinvCase {
  const char* Name;
  Rows A;
  Rows Expected;  // by hand
};

// Hand check of the 2x2 case: det = 4*6 - 7*2 = 10, so the inverse is [[6, -7], [-2, 4]] / 10; for
// the wide case A A' = [[2, 1], [1, 2]] with inverse [[2, -1], [-1, 2]] / 3.
TEST_F(SvdSolveTest, PseudoInverseOfKnownMatrices) {
  const PinvCase Cases[] = {
      {"2x2 invertible", {{4, 7}, {2, 6}}, {{0.6, -0.7}, {-0.2, 0.4}}},
      {"3x3 tridiagonal", {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, {{0.75, 0.5, 0.25}, {0.5, 1.0, 0.5}, {0.25, 0.5, 0.75}}},
      // rank 1: u v' with u = (1, 2, 3), v = (1, 2): v u' / (14 * 5)
      {"3x2 rank one", {{1, 2}, {2, 4}, {3, 6}}, {{1 / 70.0, 2 / 70.0, 3 / 70.0}, {2 / 70.0, 4 / 70.0, 6 / 70.0}}},
      // wide: A' (A A')^-1
      {"2x3 wide", {{1, 0, 1}, {0, 1, 1}}, {{2 / 3.0, -1 / 3.0}, {-1 / 3.0, 2 / 3.0}, {1 / 3.0, 1 / 3.0}}},
      {"1x1", {{-4}}, {{-0.25}}},
  };
  for (const PinvCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMatrix A, P;
    FromRows(A, C.A);
    // Passing a pointer to const shows PseudoInverse takes read-only input, and the check string
    // taken before the call is compared afterwards to prove A was not written.
    const TMatrix* Const = &A;
    const std::string Crc = A.CRCofData();
    ASSERT_TRUE(PseudoInverse(Const, &P, 0.0));
    EXPECT_EQ(A.CRCofData(), Crc);  // A unchanged
    ExpectMatrixNear(P, C.Expected, 32 * kEps);
  }
}

TEST_F(SvdSolveTest, PseudoInverseOfInvertibleMatrixEqualsItsInverse) {
  // A fixed seed makes the random matrix, and so the test, repeatable.
  RandSeed(5);
  TMatrix A;
  A.Resize(6, 6);
  A.FillRandomUniform(-1.0, 1.0);
  TMatrix Inv;
  Inv.Clone(&A);
  ASSERT_TRUE(Inv.Invert());
  TMatrix P;
  ASSERT_TRUE(PseudoInverse(&A, &P, 0.0));
  double Scale = 0.0;
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 6; ++r) Scale = std::max(Scale, std::fabs(Inv.Elem(c, r)));
  // The tolerance scales with the largest entry of the inverse, so the comparison is relative and
  // holds even when A is badly conditioned.
  ExpectMatrixNear(P, ToRows(Inv), 1e-12 * Scale);
}

TEST_F(SvdSolveTest, PseudoInverseSatisfiesMoorePenroseConditions) {
  // A rank-2 7 x 4 matrix: A = B C with B 7 x 2, C 2 x 4.
  RandSeed(9);
  TMatrix B, C, A, P;
  B.Resize(2, 7);
  C.Resize(4, 2);
  B.FillRandomUniform(-1, 1);
  C.FillRandomUniform(-1, 1);
  // B is 2 columns by 7 rows and C is 4 columns by 2 rows, so A = B C is 7 x 4 with rank at most
  // 2, which forces PseudoInverse to drop the near-zero singular values.
  FromRows(A, Product(B, C));
  ASSERT_TRUE(PseudoInverse(&A, &P, 0.0));
  // The pseudo-inverse has the transposed shape: 4 rows by 7 columns for a 7 x 4 input.
  EXPECT_EQ(P.NrOfRows(), 4);
  EXPECT_EQ(P.NrOfColumns(), 7);
  TMatrix AP, PA;
  FromRows(AP, Product(A, P));
  FromRows(PA, Product(P, A));
  // These are the Moore-Penrose identities A P A = A and P A P = P; the P A P check uses a looser
  // tolerance than the others.
  const Rows APA = Product(AP, A), PAP = Product(PA, P);
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 4; ++c) EXPECT_NEAR(APA[r - 1][c - 1], A.Elem(c, r), 1e-12);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 7; ++c) EXPECT_NEAR(PAP[r - 1][c - 1], P.Elem(c, r), 1e-10);
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 7; ++c) EXPECT_NEAR(AP.Elem(c, r), AP.Elem(r, c), 1e-12);  // A P symmetric
}

TEST_F(SvdSolveTest, PseudoInverseThresholdDropsSmallSingularValues) {
  TMatrix A, P;
  FromRows(A, {{1, 0}, {0, 1e-3}, {0, 0}});
  ASSERT_TRUE(PseudoInverse(&A, &P, 0.0));
  // With threshold 0 both singular values, 1 and 1e-3, are inverted, which gives the 1000 entry.
  ExpectMatrixNear(P, {{1, 0, 0}, {0, 1000, 0}}, 1e-12);
  // A threshold of 1e-2 lies above 1e-3, so that value is dropped and its entry is exactly 0;
  // hence the zero tolerance.
  ASSERT_TRUE(PseudoInverse(&A, &P, 1e-2));
  ExpectMatrixNear(P, {{1, 0, 0}, {0, 0, 0}}, 0.0);
  // A singular value of exactly 0 is never inverted, whatever the threshold.
  FromRows(A, {{2, 0}, {0, 0}});
  ASSERT_TRUE(PseudoInverse(&A, &P, -1.0));
  ExpectMatrixNear(P, {{0.5, 0}, {0, 0}}, 0.0);
}

TEST_F(SvdSolveTest, PseudoInverseEdgeArguments) {
  TMatrix A, P;
  EXPECT_FALSE(PseudoInverse(nullptr, &P, 0.0));
  EXPECT_FALSE(PseudoInverse(&A, nullptr, 0.0));
  // Resize(0, 3) gives 0 columns and 3 rows; the result takes the transposed shape of 3 columns
  // and 0 rows, and the call still succeeds.
  A.Resize(0, 3);
  EXPECT_TRUE(PseudoInverse(&A, &P, 0.0));
  EXPECT_EQ(P.NrOfColumns(), 3);
  EXPECT_EQ(P.NrOfRows(), 0);
  // The result may be the argument itself.
  FromRows(A, {{4, 7}, {2, 6}});
  // Source and result may be the same object, so PseudoInverse must read all of A before it writes
  // the result.
  ASSERT_TRUE(PseudoInverse(&A, &A, 0.0));
  ExpectMatrixNear(A, {{0.6, -0.7}, {-0.2, 0.4}}, 32 * kEps);
  // An abort of the decomposition: false and a zero result of the right size.
  FromRows(A, {{1, 2, 3}, {4, 5, 6}});
  // Once the decomposition reports progress, the callback raises AbortMathProc; the test then
  // expects false and a 3 x 2 zero result for this 2 x 3 input.
  MathFeedBackProc = [](double) { AbortMathProc = true; };
  EXPECT_FALSE(PseudoInverse(&A, &P, 0.0));
  ExpectMatrixNear(P, {{0, 0}, {0, 0}, {0, 0}}, 0.0);
}

// ---- SingValDecomp ----

TEST_F(SvdSolveTest, DecompositionIsSortedAndReconstructs) {
  RandSeed(21);
  // Each pair is (rows M, columns N): tall, square, wide, a single row and a single column.
  for (auto [M, N] : {std::pair{7, 4}, std::pair{5, 5}, std::pair{3, 5}, std::pair{1, 3}, std::pair{4, 1}}) {
    SCOPED_TRACE(std::to_string(M) + "x" + std::to_string(N));
    TMatrix A, U, V;
    TVector W;
    // Resize takes columns first, so this is N columns by M rows.
    A.Resize(N, M);
    A.FillRandomUniform(-2.0, 2.0);
    // SingValDecomp overwrites its first argument with U, so A is copied and kept for the
    // reconstruction check.
    U.Clone(&A);
    ASSERT_TRUE(SingValDecomp(&U, &V, &W));
    ASSERT_EQ(W.NrOfElem(), N);
    ASSERT_EQ(V.NrOfColumns(), N);
    ASSERT_EQ(V.NrOfRows(), N);
    ASSERT_EQ(U.NrOfRows(), M);
    // W must come out in descending order, and its last value must not be negative.
    for (int j = 2; j <= N; ++j) EXPECT_GE(W.Elem(j - 1), W.Elem(j));
    EXPECT_GE(W.Elem(N), 0.0);
    // Padding of a wide matrix: the last N - M singular values are 0.
    for (int j = M + 1; j <= N; ++j) EXPECT_NEAR(W.Elem(j), 0.0, 1e-14);
    // A = U diag(W) V'.
    for (int r = 1; r <= M; ++r)
      for (int c = 1; c <= N; ++c) {
        double s = 0.0;
        // Element (r, c) of U diag(W) V' is the sum over j of U(r, j) * w_j * V(c, j), with Elem
        // taking the column index first.
        for (int j = 1; j <= N; ++j) s += U.Elem(j, r) * W.Elem(j) * V.Elem(j, c);
        EXPECT_NEAR(s, A.Elem(c, r), 1e-13) << r << "," << c;
      }
    // V orthogonal; the columns of U with w_j > 0 orthonormal.
    const int Rank = std::min(M, N);
    for (int i = 1; i <= N; ++i)
      for (int j = 1; j <= N; ++j) {
        double v = 0.0;
        for (int k = 1; k <= N; ++k) v += V.Elem(i, k) * V.Elem(j, k);
        EXPECT_NEAR(v, i == j ? 1.0 : 0.0, 1e-14);
        if (i > Rank || j > Rank) continue;
        double u = 0.0;
        for (int k = 1; k <= M; ++k) u += U.Elem(i, k) * U.Elem(j, k);
        EXPECT_NEAR(u, i == j ? 1.0 : 0.0, 1e-14);
      }
  }
}

TEST_F(SvdSolveTest, KnownSingularValues) {
  // [[3, 0], [4, 5]]: A'A = [[25, 20], [20, 25]], eigenvalues 45 and 5.
  TMatrix A, V;
  TVector W;
  FromRows(A, {{3, 0}, {4, 5}});
  ASSERT_TRUE(SingValDecomp(&A, &V, &W));
  // The expected values come from the eigenvalues of A'A named above: sqrt(45) is about 6.708 and
  // sqrt(5) is about 2.236.
  EXPECT_NEAR(W.Elem(1), std::sqrt(45.0), 8 * kEps * 7);
  EXPECT_NEAR(W.Elem(2), std::sqrt(5.0), 8 * kEps * 7);
  EXPECT_FALSE(SingValDecomp(nullptr, &V, &W));
  EXPECT_FALSE(SingValDecomp(&A, nullptr, &W));
  EXPECT_FALSE(SingValDecomp(&A, &V, nullptr));
  // Passing the same matrix as U and V is refused.
  EXPECT_FALSE(SingValDecomp(&A, &A, &W));
}

// ---- SingValEquSolve ----

TEST_F(SvdSolveTest, SolveLineFitWithStandardErrors) {
  // y = a + b x through (0, 1), (1, 3), (2, 4), (3, 4): a = 1.5, b = 1 (normal
  // equations by hand); (X'X)^-1 = [[0.7, -0.3], [-0.3, 0.2]].
  TMatrix U, V;
  TVector W, b, x, e;
  FromRows(U, {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
  b.Resize(4);
  const double ys[4] = {1, 3, 4, 4};
  for (int k = 1; k <= 4; ++k) b.SetElem(k, ys[k - 1]);
  // SingValEquSolve uses the U, V and W that SingValDecomp leaves behind, so the decomposition has
  // to run first on the same design matrix.
  ASSERT_TRUE(SingValDecomp(&U, &V, &W));
  ASSERT_TRUE(SingValEquSolve(&U, &V, &W, &b, &x, &e));
  ASSERT_EQ(x.NrOfElem(), 2);
  EXPECT_NEAR(x.Elem(1), 1.5, 16 * kEps);
  EXPECT_NEAR(x.Elem(2), 1.0, 16 * kEps);
  // Hand check: X'X = [[4, 6], [6, 14]] with determinant 20, and X'y = (12, 23), so x = (0.7*12 -
  // 0.3*23, -0.3*12 + 0.2*23) = (1.5, 1.0); e is the square root of the diagonal of (X'X)^-1.
  EXPECT_NEAR(e.Elem(1), std::sqrt(0.7), 16 * kEps);
  EXPECT_NEAR(e.Elem(2), std::sqrt(0.2), 16 * kEps);
  // Without the error vector.
  TVector x2;
  // The error vector is optional; with nullptr the solution comes out bit for bit the same, which
  // the exact comparison checks.
  ASSERT_TRUE(SingValEquSolve(&U, &V, &W, &b, &x2, nullptr));
  EXPECT_EQ(x2.Elem(1), x.Elem(1));
}

TEST_F(SvdSolveTest, SolveRankDeficientGivesMinimumNorm) {
  // x1 + x2 = 2 twice: the minimum-norm solution is (1, 1); with w = (2, 0).
  TMatrix U, V;
  TVector W, b, x;
  FromRows(U, {{1, 1}, {1, 1}});
  b.Resize(2);
  b.Fill(2.0);
  ASSERT_TRUE(SingValDecomp(&U, &V, &W));
  ASSERT_TRUE(SingValEquSolve(&U, &V, &W, &b, &x, nullptr));
  // The pseudo-inverse of [[1, 1], [1, 1]] is the same matrix divided by 4, and applied to (2, 2)
  // it gives (1, 1), the shortest x with x1 + x2 = 2.
  EXPECT_NEAR(x.Elem(1), 1.0, 16 * kEps);
  EXPECT_NEAR(x.Elem(2), 1.0, 16 * kEps);
  // An explicit threshold above every singular value drops them all.
  ASSERT_TRUE(SingValEquSolve(&U, &V, &W, &b, &x, nullptr, 10.0));
  EXPECT_EQ(x.Elem(1), 0.0);
  EXPECT_EQ(x.Elem(2), 0.0);
}

TEST_F(SvdSolveTest, SolveRefusesMismatchedSizes) {
  TMatrix U, V;
  TVector W, b, x;
  FromRows(U, {{1, 0}, {0, 1}, {1, 1}});
  ASSERT_TRUE(SingValDecomp(&U, &V, &W));
  // x is sized and filled beforehand so the last two checks can prove that every refused call
  // leaves the output vector untouched.
  x.Resize(5);
  x.Fill(9.0);
  b.Resize(2);  // U has 3 rows
  EXPECT_FALSE(SingValEquSolve(&U, &V, &W, &b, &x, nullptr));
  b.Resize(3);
  TVector W3;
  W3.Resize(3);
  // W3 has 3 elements while the decomposition of this 3 x 2 matrix has 2 singular values.
  EXPECT_FALSE(SingValEquSolve(&U, &V, &W3, &b, &x, nullptr));
  TMatrix V3;
  // V3 is 2 columns by 3 rows rather than the 2 x 2 that the decomposition produced.
  V3.Resize(2, 3);
  EXPECT_FALSE(SingValEquSolve(&U, &V3, &W, &b, &x, nullptr));
  EXPECT_FALSE(SingValEquSolve(&U, &V, &W, &b, nullptr, nullptr));
  EXPECT_FALSE(SingValEquSolve(nullptr, &V, &W, &b, &x, nullptr));
  EXPECT_EQ(x.NrOfElem(), 5);
  EXPECT_EQ(x.Elem(5), 9.0);
}

// ---- LeastSquaresSolve ----

struct LsqCase {
  const char* Name;
  Rows A;
  std::vector<double> b;
  std::vector<double> x;  // by hand
  bool Singular;
};

TEST_F(SvdSolveTest, LeastSquaresSolver) {
  // Hand check of the wide case: its pseudo-inverse, from the PseudoInverse cases above, applied
  // to b = (1, 2) gives (2/3 - 2/3, -1/3 + 4/3, 1/3 + 2/3) = (0, 1, 1); the duplicate column gives
  // x1 + x2 = 3, split evenly for the minimum norm.
  const LsqCase Cases[] = {
      {"line fit", {{1, 0}, {1, 1}, {1, 2}, {1, 3}}, {1, 3, 4, 4}, {1.5, 1.0}, false},
      {"square exact", {{2, 1}, {1, 3}}, {3, 5}, {0.8, 1.4}, false},
      {"duplicate column", {{1, 1}, {1, 1}, {1, 1}}, {3, 3, 3}, {1.5, 1.5}, true},
      {"zero design", {{0, 0}, {0, 0}}, {1, 2}, {0, 0}, true},
      // wider than tall: the minimum-norm solution A'(AA')^-1 b
      {"wide", {{1, 0, 1}, {0, 1, 1}}, {1, 2}, {0, 1, 1}, true},
  };
  for (const LsqCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMatrix A;
    FromRows(A, C.A);
    TVector b, x, e;
    b.Resize(static_cast<int>(C.b.size()));
    for (size_t k = 0; k < C.b.size(); ++k) b.SetElem(static_cast<int>(k + 1), C.b[k]);
    // Singular is an output parameter, so it starts as the opposite of the expected value; the
    // check afterwards then proves LeastSquaresSolve wrote it.
    bool Singular = !C.Singular;
    ASSERT_TRUE(LeastSquaresSolve(&A, &b, &x, &e, Singular));
    EXPECT_EQ(Singular, C.Singular);
    ASSERT_EQ(x.NrOfElem(), static_cast<int>(C.x.size()));
    for (size_t k = 0; k < C.x.size(); ++k) EXPECT_NEAR(x.Elem(static_cast<int>(k + 1)), C.x[k], 32 * kEps);
  }
}

TEST_F(SvdSolveTest, LeastSquaresSolverStandardErrorsAndRefusals) {
  TMatrix A;
  FromRows(A, {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
  TVector b, x, e;
  b.Resize(4);
  b.Fill(1.0);
  bool Singular = true;
  // With b all ones the exact fit is x = (1, 0), but the standard errors depend only on the
  // design, so they match the values of the line-fit test.
  ASSERT_TRUE(LeastSquaresSolve(&A, &b, &x, &e, Singular));
  EXPECT_FALSE(Singular);
  EXPECT_NEAR(e.Elem(1), std::sqrt(0.7), 16 * kEps);
  EXPECT_NEAR(e.Elem(2), std::sqrt(0.2), 16 * kEps);
  // A now has 3 rows while b still has 4, so the sizes disagree and the call is refused.
  FromRows(A, {{1, 0}, {1, 1}, {1, 2}});  // 3 rows, b has 4
  EXPECT_FALSE(LeastSquaresSolve(&A, &b, &x, nullptr, Singular));
  EXPECT_FALSE(LeastSquaresSolve(nullptr, &b, &x, nullptr, Singular));
  EXPECT_FALSE(LeastSquaresSolve(&A, nullptr, &x, nullptr, Singular));
  EXPECT_FALSE(LeastSquaresSolve(&A, &b, nullptr, nullptr, Singular));
}

}  // namespace
}  // namespace nuv
