/*
 * Tests the dense matrix class against plain reference computations. Products must match the
 * textbook summation order bit for bit, and LU factors, determinants and inverses must match a
 * reference Crout factorisation kept in this file. Helpers build matrices from row lists or from
 * seeded awkward values, and compare doubles by their bit pattern, so a changed summation order or
 * a lost negative zero fails. Elements are addressed column first and 1-based throughout, and
 * Resize takes the column count before the row count. Tests that touch the global progress
 * counter, feedback callback or abort flag derive from a fixture that resets all three before and
 * after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Random.h"
#include "nuv/vector/TVector.h"

namespace nuv {
namespace {

// Machine epsilon of double, the base of the tolerances in tests whose results cannot be exact.
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Sets a matrix from rows listed top to bottom.
void SetRows(TMatrix& M, int NRows, int NCols, std::initializer_list<double> Rows) {
  // Columns come first, so SetRows(M, 2, 3, ...) gives 2 rows of 3 columns. Values are taken row
  // by row, so {1, 2, 3, 4, 5, 6} puts 4 at Elem(1, 2). The list must hold NRows * NCols values.
  M.Resize(NCols, NRows);
  auto it = Rows.begin();
  for (int r = 1; r <= NRows; ++r)
    for (int c = 1; c <= NCols; ++c) M.SetElem(c, r, *it++);
}

// Values of widely spread magnitudes and both signs, with some zeros, so that any
// change of the order of summation shows in the last bits.
void FillAwkward(TMatrix& M, int NCols, int NRows, uint64_t Seed) {
  M.Resize(NCols, NRows);
  // Reseeding makes the contents depend only on the seed and the extents, so a failing size
  // reproduces.
  RandSeed(Seed);
  for (int c = 1; c <= NCols; ++c)
    for (int r = 1; r <= NRows; ++r) {
      // Kind 0 forces +0.0 and kind 1 forces -0.0. Every other kind keeps a signed random factor
      // times a power of two from Random(41) shifted down by 20, so magnitudes span many binades.
      const int Kind = Random(20);
      double v = (2.0 * Random() - 1.0) * std::ldexp(1.0, Random(41) - 20);
      if (Kind == 0) v = 0.0;
      if (Kind == 1) v = -0.0;
      M.SetElem(c, r, v);
    }
}

// Compares the object representations, so -0.0 and +0.0 differ where == would call them equal.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Element (c, r) of the plain loops, the sum from 0.0 in ascending inner index.
double PlainAB(const TMatrix& A, const TMatrix& B, int c, int r) {
  // Reference for A * B: start at 0.0 and add the products for i = 1, 2, ... in that order. The
  // tested products must reproduce exactly these roundings.
  double s = 0.0;
  for (int i = 1; i <= A.NrOfColumns(); ++i) s += A.Elem(i, r) * B.Elem(c, i);
  return s;
}
double PlainABt(const TMatrix& A, const TMatrix& B, int c, int r) {
  double s = 0.0;
  for (int i = 1; i <= A.NrOfColumns(); ++i) s += A.Elem(i, r) * B.Elem(i, c);
  return s;
}
// Reference for A^T * B: the dot product of column r of A with column c of B, over the rows in
// ascending order.
double PlainAtB(const TMatrix& A, const TMatrix& B, int c, int r) {
  double s = 0.0;
  for (int k = 1; k <= A.NrOfRows(); ++k) s += A.Elem(r, k) * B.Elem(c, k);
  return s;
}

// Fixture for tests that use ProcStat, MathFeedBackProc or AbortMathProc. Clearing them in both
// SetUp and TearDown keeps a flag or callback left by one test from reaching the next.
class HookGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcStat = 0;
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
  void TearDown() override { SetUp(); }
};

// ---------------------------------------------------------------------------------
// products: bit-identical with the plain triple loop
// ---------------------------------------------------------------------------------

struct ProdSize {
  int m, k, p;  // C (m x p) = A (m x k) * B (k x p)
};

class ProductBits : public ::testing::TestWithParam<ProdSize> {};

TEST_P(ProductBits, EqualPlainLoopBitForBit) {
  const auto [m, k, p] = GetParam();
  // The seed mixes the three extents: m = 7, k = 1, p = 65 gives 7000021 + 1009 + 65 = 7001095.
  // The four operands take Seed to Seed + 3, so no two share contents.
  const uint64_t Seed = static_cast<uint64_t>(m) * 1000003u + static_cast<uint64_t>(k) * 1009u + static_cast<uint64_t>(p);
  TMatrix A, B, Bt, At, C;
  FillAwkward(A, k, m, Seed);       // m rows, k columns
  FillAwkward(B, p, k, Seed + 1);   // k rows, p columns
  FillAwkward(Bt, k, p, Seed + 2);  // p rows, k columns
  FillAwkward(At, m, k, Seed + 3);  // k rows, m columns

  ASSERT_TRUE(A.Multiply(&B, &C));
  ASSERT_EQ(C.NrOfRows(), m);
  ASSERT_EQ(C.NrOfColumns(), p);
  // Mismatches are counted rather than asserted one by one, so a 300-sized case reports a single
  // failure.
  int Bad = 0;
  for (int c = 1; c <= p; ++c)
    for (int r = 1; r <= m; ++r) Bad += !SameBits(C.Elem(c, r), PlainAB(A, B, c, r));
  EXPECT_EQ(Bad, 0) << "Multiply";

  ASSERT_TRUE(A.MultiplyTransposed(&Bt, &C));
  ASSERT_EQ(C.NrOfRows(), m);
  ASSERT_EQ(C.NrOfColumns(), p);
  Bad = 0;
  for (int c = 1; c <= p; ++c)
    for (int r = 1; r <= m; ++r) Bad += !SameBits(C.Elem(c, r), PlainABt(A, Bt, c, r));
  EXPECT_EQ(Bad, 0) << "MultiplyTransposed";

  ASSERT_TRUE(At.TransposeAndMultiply(&B, &C));
  ASSERT_EQ(C.NrOfRows(), m);
  ASSERT_EQ(C.NrOfColumns(), p);
  Bad = 0;
  for (int c = 1; c <= p; ++c)
    for (int r = 1; r <= m; ++r) Bad += !SameBits(C.Elem(c, r), PlainAtB(At, B, c, r));
  EXPECT_EQ(Bad, 0) << "TransposeAndMultiply";

  // Vector forms: y = A b and y = At^T b.
  TVector b, y;
  b.Resize(k);
  // b is column 1 of B, so it carries the same awkward values, signed zeros included.
  for (int i = 1; i <= k; ++i) b.SetElem(i, B.Elem(1, i));
  ASSERT_TRUE(A.Multiply(&b, &y));
  ASSERT_EQ(y.NrOfElem(), m);
  Bad = 0;
  for (int r = 1; r <= m; ++r) {
    double s = 0.0;
    for (int i = 1; i <= k; ++i) s += A.Elem(i, r) * b.Elem(i);
    Bad += !SameBits(y.Elem(r), s);
  }
  EXPECT_EQ(Bad, 0) << "Multiply (vector)";
  // At is k x m, so At^T b has m elements. The reference takes column c of At against b.
  ASSERT_TRUE(At.TransposeAndMultiply(&b, &y));
  ASSERT_EQ(y.NrOfElem(), m);
  Bad = 0;
  for (int c = 1; c <= m; ++c) {
    double s = 0.0;
    for (int i = 1; i <= k; ++i) s += At.Elem(c, i) * b.Elem(i);
    Bad += !SameBits(y.Elem(c), s);
  }
  EXPECT_EQ(Bad, 0) << "TransposeAndMultiply (vector)";

  // Square: A^T A (k x k) over a divisor whose quotients round.
  ASSERT_TRUE(A.Square(&C, 3.0));
  ASSERT_EQ(C.NrOfRows(), k);
  ASSERT_EQ(C.NrOfColumns(), k);
  Bad = 0;
  for (int c = 1; c <= k; ++c)
    for (int r = 1; r <= k; ++r) Bad += !SameBits(C.Elem(c, r), PlainAtB(A, A, std::min(c, r), std::max(c, r)) / 3.0);
  EXPECT_EQ(Bad, 0) << "Square";
}

// All 27 combinations of 1, 7 and 65, then eight cases each with 300 in at least one extent: 35
// sizes in all.
std::vector<ProdSize> ProductSizes() {
  std::vector<ProdSize> Sizes;
  for (int m : {1, 7, 65})
    for (int k : {1, 7, 65})
      for (int p : {1, 7, 65}) Sizes.push_back({m, k, p});
  for (ProdSize s : {ProdSize{300, 300, 300}, ProdSize{300, 65, 7}, ProdSize{7, 300, 65}, ProdSize{65, 7, 300},
                     ProdSize{1, 300, 1}, ProdSize{300, 1, 300}, ProdSize{300, 7, 1}, ProdSize{1, 65, 300}})
    Sizes.push_back(s);
  return Sizes;
}

INSTANTIATE_TEST_SUITE_P(AwkwardSizes, ProductBits, ::testing::ValuesIn(ProductSizes()),
                         [](const ::testing::TestParamInfo<ProdSize>& Info) {
                           // Names each instance after its extents, e.g. m7_k1_p65, so a failing
                           // size shows in the test name.
                           return "m" + std::to_string(Info.param.m) + "_k" + std::to_string(Info.param.k) + "_p" +
                                  std::to_string(Info.param.p);
                         });

TEST(TMatrixProducts, SizesAndMismatch) {
  TMatrix A, B, C;
  // 3 columns and 2 rows, so A (2 x 3) times B (3 x 4) is 2 x 4.
  A.Resize(3, 2);  // 2 rows, 3 columns
  B.Resize(4, 3);  // 3 rows, 4 columns
  ASSERT_TRUE(A.Multiply(&B, &C));
  EXPECT_EQ(C.NrOfRows(), 2);
  EXPECT_EQ(C.NrOfColumns(), 4);

  // Two 2 x 3 matrices: false, the result object as it was.
  TMatrix A2, R;
  A2.Resize(3, 2);
  R.Resize(5, 5);
  R.Fill(7.0);
  // The inner extents 3 and 2 differ, so the call fails before touching R, which keeps its 5
  // columns and its fill of 7.0.
  EXPECT_FALSE(A.Multiply(&A2, &R));
  EXPECT_EQ(R.NrOfColumns(), 5);
  EXPECT_EQ(R.Elem(3, 3), 7.0);
  EXPECT_FALSE(A.MultiplyTransposed(&B, &R));    // 3 columns vs 4 columns
  EXPECT_FALSE(A.TransposeAndMultiply(&B, &R));  // 2 rows vs 3 rows
  EXPECT_FALSE(A.EMult(&B, &R));
  // A null operand or a null result gives false, and R keeps its shape through every failing call.
  EXPECT_FALSE(A.Multiply(static_cast<const TMatrix*>(nullptr), &R));
  EXPECT_FALSE(A.Multiply(&B, static_cast<TMatrix*>(nullptr)));
  EXPECT_EQ(R.NrOfColumns(), 5);

  TVector v, y;
  v.Resize(2);
  y.Resize(9);
  // v has 2 elements but A has 3 columns, so the product fails and y keeps its 9 elements.
  EXPECT_FALSE(A.Multiply(&v, &y));              // needs 3 elements
  EXPECT_FALSE(A.TransposeAndMultiply(&B, &C));  // rows differ
  EXPECT_EQ(y.NrOfElem(), 9);
  // A^T v needs as many elements as A has rows, 2. y is then resized from 9 to A's 3 columns.
  EXPECT_TRUE(A.TransposeAndMultiply(&v, &y));   // 2 rows = 2 elements
  EXPECT_EQ(y.NrOfElem(), 3);
}

TEST(TMatrixProducts, ExactSmallProducts) {
  TMatrix A, B, C;
  SetRows(A, 2, 3, {1, 2, 3, 4, 5, 6});
  SetRows(B, 3, 2, {7, 8, 9, 10, 11, 12});
  ASSERT_TRUE(A.Multiply(&B, &C));  // [[58, 64], [139, 154]]
  EXPECT_EQ(C.Elem(1, 1), 58);
  EXPECT_EQ(C.Elem(2, 1), 64);
  EXPECT_EQ(C.Elem(1, 2), 139);
  EXPECT_EQ(C.Elem(2, 2), 154);
  ASSERT_TRUE(A.MultiplyTransposed(&A, &C));  // A A^T = [[14, 32], [32, 77]]
  EXPECT_EQ(C.Elem(1, 1), 14);
  EXPECT_EQ(C.Elem(2, 1), 32);
  EXPECT_EQ(C.Elem(2, 2), 77);
  // Column i of A dotted with column j: (1,1) = 1 + 16 = 17, (3,2) = 3*2 + 6*5 = 36, (3,3) = 9 +
  // 36 = 45.
  ASSERT_TRUE(A.TransposeAndMultiply(&A, &C));  // A^T A, 3 x 3
  EXPECT_EQ(C.NrOfColumns(), 3);
  EXPECT_EQ(C.Elem(1, 1), 17);
  EXPECT_EQ(C.Elem(3, 2), 36);
  EXPECT_EQ(C.Elem(3, 3), 45);
  // EMult works element by element: Elem(3, 2) is 6*6 = 36 and Elem(2, 1) is 2*2 = 4.
  ASSERT_TRUE(A.EMult(&A, &C));
  EXPECT_EQ(C.Elem(3, 2), 36);
  EXPECT_EQ(C.Elem(2, 1), 4);
}

TEST(TMatrixProducts, EventsPerResultElementAndOnceForA) {
  TMatrix A, B, C, Plain;
  FillAwkward(A, 5, 4, 3);
  FillAwkward(B, 6, 5, 4);
  // Plain is computed before any handler is attached and serves as the checksum reference for C.
  ASSERT_TRUE(A.Multiply(&B, &Plain));
  int EvA = 0, EvC = 0;
  A.SetOnChange([&](TObject*) { ++EvA; });
  C.SetOnChange([&](TObject*) { ++EvC; });
  ASSERT_TRUE(A.Multiply(&B, &C));
  EXPECT_EQ(EvA, 1);
  EXPECT_EQ(EvC, 1 + 4 * 6);  // the resize, then one per element
  // Raising events per element must not change the values: the data checksum matches the product
  // computed without handlers.
  EXPECT_EQ(C.CRCofData(), Plain.CRCofData());
  EvA = EvC = 0;
  ASSERT_TRUE(A.Multiply(&B, &C));  // same size: no resize event
  // C already has 4 rows and 6 columns, so only the 24 element events remain.
  EXPECT_EQ(EvC, 24);
  EXPECT_EQ(EvA, 1);

  TVector b, y;
  b.Resize(5);
  b.Fill(1.0);
  y.Resize(4);
  int EvY = 0;
  y.SetOnChange([&](TObject*) { ++EvY; });
  EvA = 0;
  ASSERT_TRUE(A.Multiply(&b, &y));
  EXPECT_EQ(EvY, 4);
  EXPECT_EQ(EvA, 1);
}

TEST(TMatrixProducts, EmptyInnerDimensionGivesZeros) {
  TMatrix A, B, C;
  A.Resize(0, 3);  // 3 rows, 0 columns
  B.Resize(2, 0);  // 0 rows, 2 columns
  // With inner extent 0 every element is the empty sum 0.0, and the result still takes A's 3 rows
  // and B's 2 columns.
  ASSERT_TRUE(A.Multiply(&B, &C));
  EXPECT_EQ(C.NrOfRows(), 3);
  EXPECT_EQ(C.NrOfColumns(), 2);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(C.Elem(c, r), 0.0);
}

// ---------------------------------------------------------------------------------
// in-place arithmetic and transposition
// ---------------------------------------------------------------------------------

TEST(TMatrixArithmetic, AddSubtractScalars) {
  TMatrix A, B;
  SetRows(A, 2, 2, {1, 2, 3, 4});
  SetRows(B, 2, 2, {0.5, -1, 2, 8});
  // Each of Add, Subtract, SMult and SAdd raises one OnChange for the whole matrix: 4 in all.
  int Ev = 0;
  A.SetOnChange([&](TObject*) { ++Ev; });
  ASSERT_TRUE(A.Add(&B));
  EXPECT_EQ(A.Elem(1, 1), 1.5);
  EXPECT_EQ(A.Elem(2, 2), 12);
  ASSERT_TRUE(A.Subtract(&B));
  EXPECT_EQ(A.Elem(2, 1), 2);
  A.SMult(3);
  EXPECT_EQ(A.Elem(1, 2), 9);
  A.SAdd(-1);
  EXPECT_EQ(A.Elem(2, 2), 11);
  EXPECT_EQ(Ev, 4);
  TMatrix Other;
  Other.Resize(3, 2);
  // A 2-row, 3-column operand and a null operand both fail without an event and without changing
  // A.
  EXPECT_FALSE(A.Add(&Other));
  EXPECT_FALSE(A.Subtract(nullptr));
  EXPECT_EQ(Ev, 4);
  EXPECT_EQ(A.Elem(2, 2), 11);
}

TEST(TMatrixArithmetic, TransposeExchangesExtents) {
  TMatrix A;
  SetRows(A, 2, 3, {1, 2, 3, 4, 5, 6});
  int Ev = 0;
  A.SetOnChange([&](TObject*) { ++Ev; });
  // Transposing the 2 x 3 matrix gives 3 x 2 with one event. Former row c, column r, which held (c
  // - 1) * 3 + r, is now at Elem(c, r).
  ASSERT_TRUE(A.Transpose());
  EXPECT_EQ(A.NrOfRows(), 3);
  EXPECT_EQ(A.NrOfColumns(), 2);
  EXPECT_EQ(Ev, 1);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(A.Elem(c, r), (c - 1) * 3 + r);
}

TEST(TMatrixArithmetic, TraceRules) {
  TMatrix A;
  A.Resize(3, 2);
  A.Fill(1.0);
  // A non-square matrix has trace 0.0. The 3 x 3 case sums its diagonal, 1 + 2.5 - 4 = -0.5, and
  // an empty matrix gives 0.0.
  EXPECT_EQ(A.Trace(), 0.0);
  SetRows(A, 3, 3, {1, 9, 9, 9, 2.5, 9, 9, 9, -4});
  EXPECT_EQ(A.Trace(), -0.5);
  A.Resize(0, 0);
  EXPECT_EQ(A.Trace(), 0.0);
}

// ---------------------------------------------------------------------------------
// norms
// ---------------------------------------------------------------------------------

TEST(TMatrixNorm, FourKinds) {
  TMatrix A;
  SetRows(A, 2, 2, {1, -2, 3, 4});
  // Columnwise is the largest absolute column sum, max(1 + 3, 2 + 4) = 6. Rowwise is the largest
  // absolute row sum, max(1 + 2, 3 + 4) = 7. Frobenius is sqrt(1 + 4 + 9 + 16).
  EXPECT_EQ(A.Norm(TNormType::ntColwise), 6.0);
  EXPECT_EQ(A.Norm(TNormType::ntRowwise), 7.0);
  EXPECT_EQ(A.Norm(TNormType::ntFrobenius), std::sqrt(30.0));
  // sigma_max^2 is the larger eigenvalue of A^T A = [[10, 10], [10, 20]].
  EXPECT_NEAR(A.Norm(TNormType::ntSpectral), std::sqrt(15 + std::sqrt(125.0)), 8 * kEps * 6);
  // A value outside the four norm kinds yields 0.0 and leaves the data alone.
  EXPECT_EQ(A.Norm(static_cast<TNormType>(4)), 0.0);
  EXPECT_EQ(A.Elem(2, 1), -2.0);  // A untouched
  // A 3 x 2 matrix of rank 1 (rows (1, 2), (2, 4), (3, 6)): sqrt(70).
  SetRows(A, 3, 2, {1, 2, 2, 4, 3, 6});
  // A rank-1 matrix u v^T with u = (1, 2, 3) and v = (1, 2) has one singular value, |u| |v| =
  // sqrt(14) * sqrt(5) = sqrt(70).
  EXPECT_NEAR(A.Norm(TNormType::ntSpectral), std::sqrt(70.0), 8 * kEps * 9);
  // wider than tall
  SetRows(A, 1, 3, {2, -1, 2});
  // A single row (2, -1, 2) has a spectral norm equal to its length, sqrt(4 + 1 + 4) = 3.
  EXPECT_NEAR(A.Norm(TNormType::ntSpectral), 3.0, 8 * kEps * 3);
  A.Resize(0, 0);
  EXPECT_EQ(A.Norm(TNormType::ntSpectral), 0.0);
  EXPECT_EQ(A.Norm(TNormType::ntColwise), 0.0);
}

TEST(TMatrixNorm, SpectralFailureRaises) {
  TMatrix A;
  // One NaN makes the spectral computation fail. The failure is reported by ENUVMatrixError with
  // this message, not by a return value.
  SetRows(A, 2, 2, {1, 2, std::nan(""), 4});
  try {
    A.Norm(TNormType::ntSpectral);
    FAIL() << "no exception";
  } catch (const ENUVMatrixError& e) {
    EXPECT_EQ(e.Message(), "near singular covariance matrix");
  }
}

TEST_F(HookGuard, SpectralNormAbortRaises) {
  TMatrix A;
  FillAwkward(A, 4, 4, 8);
  // The abort flag, set before the call, makes the spectral norm throw.
  AbortMathProc = true;
  EXPECT_THROW(A.Norm(TNormType::ntSpectral), ENUVMatrixError);
}

// ---------------------------------------------------------------------------------
// LU decomposition, determinant, inversion
// ---------------------------------------------------------------------------------

// The textbook statement of Crout's method, one element at a time, for comparison:
// sums a(i, j) - a(i, 1) a(1, j) - a(i, 2) a(2, j) - ..., pivot by s_i |a(i, j)| with
// >=, exchange of whole rows, pivot floor 1e-100, division below the pivot.
struct RefLU {
  int n = 0;
  std::vector<double> a;  // column-major
  // indx[j] is the row exchanged with row j at step j, the record that Solve replays in the same
  // order.
  std::vector<int> indx;
  // Flips at each exchange; times the product of the diagonal it gives the determinant.
  int sign = 1;
  // Set false either by a zero row, which stops the factorisation, or by a pivot below the floor,
  // after which it continues.
  bool ok = true;
  // Row i, column j, both 0-based. After the constructor the store holds L strictly below the
  // diagonal (unit diagonal implied) and U on and above it.
  double& A(int i, int j) { return a[static_cast<size_t>(j) * n + i]; }

  // Copies M from its 1-based (column, row) addressing into 0-based (row, column) indices.
  explicit RefLU(const TMatrix& M) : n(M.NrOfColumns()), a(static_cast<size_t>(n) * n), indx(n) {
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) A(i, j) = M.Elem(j + 1, i + 1);
    std::vector<double> vv(n);
    // Implicit scaling: vv[i] is 1 over the largest magnitude in row i, so pivots are judged
    // relative to their row. A zero row leaves ok false and the factors unfinished.
    for (int i = 0; i < n; ++i) {
      double big = 0;
      for (int j = 0; j < n; ++j)
        if (std::fabs(A(i, j)) > big) big = std::fabs(A(i, j));
      if (big == 0) {
        ok = false;
        return;
      }
      vv[i] = 1 / big;
    }
    for (int j = 0; j < n; ++j) {
      // Entries above the diagonal of column j: subtract the products with the finished rows and
      // columns in ascending k.
      for (int i = 0; i < j; ++i) {
        double sum = A(i, j);
        for (int k = 0; k < i; ++k) sum -= A(i, k) * A(k, j);
        A(i, j) = sum;
      }
      double big = 0;
      int imax = j;
      // Each entry on or below the diagonal is a scaled pivot candidate. Because of >=, a later
      // row wins a tie: rows (4, 3) and (6, 3) both scale to 1, and row 2 is taken.
      for (int i = j; i < n; ++i) {
        double sum = A(i, j);
        for (int k = 0; k < j; ++k) sum -= A(i, k) * A(k, j);
        A(i, j) = sum;
        if (vv[i] * std::fabs(sum) >= big) {
          big = vv[i] * std::fabs(sum);
          imax = i;
        }
      }
      // Whole rows are exchanged, including the L part already stored. The scale of the row that
      // moves down follows it to imax.
      if (imax != j) {
        for (int k = 0; k < n; ++k) std::swap(A(imax, k), A(j, k));
        sign = -sign;
        vv[imax] = vv[j];
      }
      indx[j] = imax;
      // A pivot below 1e-100 marks the matrix singular, but it is replaced by 1e-100 so the
      // division below still runs.
      if (std::fabs(A(j, j)) < 1e-100) {
        ok = false;
        A(j, j) = 1e-100;
      }
      if (j < n - 1)
        for (int i = j + 1; i < n; ++i) A(i, j) /= A(j, j);
    }
  }

  // Forward substitution in the recorded order from the first non-zero entry, then
  // back substitution.
  void Solve(std::vector<double>& b) {
    // ii is the first index with a non-zero value after the exchanges. Until it is found no
    // subtraction runs, so leading zeros add no products to the sums.
    int ii = -1;
    for (int i = 0; i < n; ++i) {
      const int ip = indx[i];
      double sum = b[ip];
      // Undoes the exchange of step i on the right side, in the order recorded.
      b[ip] = b[i];
      if (ii >= 0)
        for (int j = ii; j < i; ++j) sum -= A(i, j) * b[j];
      else if (sum != 0)
        ii = i;
      b[i] = sum;
    }
    // Back substitution from the last row, subtracting in ascending j and dividing by the diagonal
    // of U.
    for (int i = n - 1; i >= 0; --i) {
      double sum = b[i];
      for (int j = i + 1; j < n; ++j) sum -= A(i, j) * b[j];
      b[i] = sum / A(i, i);
    }
  }
};

TEST(TMatrixLU, SpecimenWithTieToLaterRow) {
  TMatrix A, L, U;
  SetRows(A, 2, 2, {4, 3, 6, 3});
  // Both rows scale to 1 in column 1, so the tie goes to row 2. That gives L(2,1) = 4/6 = 2/3 and
  // U(2,2) = 3 - (2/3) * 3 = 1, and the one exchange makes the determinant -(6 * 1) = -6.
  ASSERT_TRUE(A.LUdecomposition(&L, &U));
  EXPECT_EQ(L.Elem(1, 1), 1.0);
  EXPECT_EQ(L.Elem(2, 1), 0.0);
  EXPECT_EQ(L.Elem(1, 2), 2.0 / 3.0);
  EXPECT_EQ(L.Elem(2, 2), 1.0);
  EXPECT_EQ(U.Elem(1, 1), 6.0);
  EXPECT_EQ(U.Elem(2, 1), 3.0);
  EXPECT_EQ(U.Elem(1, 2), 0.0);
  EXPECT_EQ(U.Elem(2, 2), 1.0);
  EXPECT_EQ(A.Determinant(), -6.0);
}

TEST(TMatrixLU, Determinants) {
  struct Case {
    int n;
    std::vector<double> rows;
    double det;
  };
  // For {1, 2, 2, 4} the second pivot is 0, and the determinant is then exactly 0.0, not a product
  // with 1e-100. The permutation matrix needs one exchange, giving -(1 * 3 * 2) = -6.
  const Case Cases[] = {
      {2, {1, 2, 3, 4}, -2.0},
      {2, {0, 1, 1, 0}, -1.0},
      {2, {1, 2, 0, 0}, 0.0},                 // zero row
      {2, {1, 2, 2, 4}, 0.0},                 // singular: pivot 0 < 1e-100
      {3, {2, 0, 0, 0, 3, 0, 0, 0, 4}, 24.0},
      {3, {0, 0, 2, 0, 3, 0, 1, 0, 0}, -6.0},  // one exchange
      {1, {-2.5}, -2.5},
  };
  for (const Case& c : Cases) {
    TMatrix A;
    A.Resize(c.n, c.n);
    for (int r = 1; r <= c.n; ++r)
      for (int col = 1; col <= c.n; ++col) A.SetElem(col, r, c.rows[static_cast<size_t>((r - 1) * c.n + col - 1)]);
    EXPECT_EQ(A.Determinant(), c.det);
  }
  TMatrix NS;
  NS.Resize(3, 2);
  NS.Fill(1.0);
  // A non-square matrix gives 0.0. A 0 x 0 matrix gives 1.0, the empty product.
  EXPECT_EQ(NS.Determinant(), 0.0);
  TMatrix Empty;
  Empty.Resize(0, 0);
  EXPECT_EQ(Empty.Determinant(), 1.0);
}

TEST(TMatrixLU, FailuresAndArguments) {
  TMatrix A, L, U;
  A.Resize(3, 2);
  L.Resize(1, 1);
  L.SetElem(1, 1, 5.0);
  // A non-square matrix fails before L or U is touched, so L keeps its single element 5.0.
  EXPECT_FALSE(A.LUdecomposition(&L, &U));  // not square: nothing changes
  EXPECT_EQ(L.Elem(1, 1), 5.0);
  SetRows(A, 2, 2, {1, 2, 3, 4});
  EXPECT_FALSE(A.LUdecomposition(nullptr, &U));
  EXPECT_FALSE(A.LUdecomposition(&L, nullptr));
  EXPECT_EQ(L.NrOfRows(), 1);

  // A zero row: false, L zero, U a copy of A.
  SetRows(A, 2, 2, {1, 2, 0, 0});
  // A zero row stops the factorisation during scaling. L becomes n x n zeros and U a copy of A, as
  // their equal data checksums show.
  EXPECT_FALSE(A.LUdecomposition(&L, &U));
  EXPECT_EQ(L.NrOfColumns(), 2);
  EXPECT_EQ(L.Elem(1, 1), 0.0);
  EXPECT_EQ(L.Elem(2, 2), 0.0);
  EXPECT_EQ(U.CRCofData(), A.CRCofData());

  // A singular matrix: the zero pivot becomes 1e-100 and the result false.
  SetRows(A, 2, 2, {1, 2, 2, 4});
  // The rows tie and row 2 becomes the pivot row. The second pivot, 2 - 0.5 * 4 = 0, is stored as
  // the floor 1e-100.
  EXPECT_FALSE(A.LUdecomposition(&L, &U));
  EXPECT_EQ(U.Elem(2, 2), 1e-100);

  TMatrix E, EL, EU;
  E.Resize(0, 0);
  EXPECT_TRUE(E.LUdecomposition(&EL, &EU));
}

class LUSizes : public HookGuard, public ::testing::WithParamInterface<int> {};

TEST_P(LUSizes, FactorsDeterminantAndInverseEqualTheTextbookOrder) {
  const int n = GetParam();
  TMatrix A;
  FillAwkward(A, n, n, 4242u + static_cast<uint64_t>(n));
  // Adding 0.5 to the diagonal leaves no row all zero, which RefLU needs for ok.
  for (int i = 1; i <= n; ++i) A.SetElem(i, i, A.Elem(i, i) + 0.5);  // keep every row non-zero
  RefLU Ref(A);
  ASSERT_TRUE(Ref.ok);

  TMatrix L, U;
  ASSERT_TRUE(A.LUdecomposition(&L, &U));
  int Bad = 0;
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r <= n; ++r) {
      // Both factors come from RefLU's single store, in its exchanged row order.
      const double Lv = r > c ? Ref.A(r - 1, c - 1) : (r == c ? 1.0 : 0.0);
      const double Uv = r <= c ? Ref.A(r - 1, c - 1) : 0.0;
      Bad += !SameBits(L.Elem(c, r), Lv) + !SameBits(U.Elem(c, r), Uv);
    }
  EXPECT_EQ(Bad, 0);

  double Prod = 1.0;
  // Multiplies the pivots from first to last; the determinant must use the same order to match bit
  // for bit.
  for (int i = 0; i < n; ++i) Prod *= Ref.A(i, i);
  EXPECT_TRUE(SameBits(A.Determinant(), Ref.sign * Prod));

  TMatrix Inv;
  // Invert works in place, so it runs on a copy and A stays intact for the reference.
  Inv.Assign(&A);
  ProcStat = 0;
  ASSERT_TRUE(Inv.Invert());
  EXPECT_EQ(ProcStat, 2 * n);  // one step per column of the factorisation and of the identity
  Bad = 0;
  // Column q of the inverse must equal, bit for bit, the reference solve of the unit vector e_q.
  for (int q = 0; q < n; ++q) {
    std::vector<double> b(n, 0.0);
    b[q] = 1.0;
    Ref.Solve(b);
    for (int i = 0; i < n; ++i) Bad += !SameBits(Inv.Elem(q + 1, i + 1), b[i]);
  }
  EXPECT_EQ(Bad, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LUSizes, ::testing::Values(1, 2, 7, 33, 65, 150));

TEST(TMatrixInvert, SmallCasesAndFailures) {
  TMatrix A;
  SetRows(A, 2, 2, {2, 0, 0, 4});
  int Ev = 0;
  A.SetOnChange([&](TObject*) { ++Ev; });
  // The diagonal matrix inverts to 1/2 and 1/4, with one event for the whole matrix.
  ASSERT_TRUE(A.Invert());
  EXPECT_EQ(Ev, 1);
  EXPECT_EQ(A.Elem(1, 1), 0.5);
  EXPECT_EQ(A.Elem(2, 1), 0.0);
  EXPECT_EQ(A.Elem(1, 2), 0.0);
  EXPECT_EQ(A.Elem(2, 2), 0.25);

  TMatrix NS;
  NS.Resize(3, 2);
  NS.Fill(2.0);
  int EvNS = 0;
  NS.SetOnChange([&](TObject*) { ++EvNS; });
  // A non-square matrix fails with no event, and its data stays as it was.
  EXPECT_FALSE(NS.Invert());
  EXPECT_EQ(EvNS, 0);
  EXPECT_EQ(NS.Elem(3, 2), 2.0);

  // A zero row: false, A unchanged, one OnChange.
  SetRows(A, 2, 2, {1, 2, 0, 0});
  Ev = 0;
  // The zero row fails during scaling. The values stay unchanged, yet one event is raised, unlike
  // the non-square case.
  EXPECT_FALSE(A.Invert());
  EXPECT_EQ(Ev, 1);
  EXPECT_EQ(A.Elem(2, 1), 2.0);

  // Singular: false.
  SetRows(A, 2, 2, {1, 2, 2, 4});
  EXPECT_FALSE(A.Invert());

  // A well-conditioned 3 x 3 matrix times its inverse is the identity.
  TMatrix B, Binv, P;
  SetRows(B, 3, 3, {4, -2, 1, 3, 6, -4, 2, 1, 8});
  Binv.Assign(&B);
  ASSERT_TRUE(Binv.Invert());
  ASSERT_TRUE(B.Multiply(&Binv, &P));
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_NEAR(P.Elem(c, r), c == r ? 1.0 : 0.0, 16 * kEps);
}

TEST_F(HookGuard, InvertAbortDuringScalingLeavesAUnchanged) {
  TMatrix A;
  SetRows(A, 2, 2, {1, 2, 3, 4});
  // With the flag already set, Invert returns false before any progress step and before writing A.
  // It leaves the flag set.
  AbortMathProc = true;
  EXPECT_FALSE(A.Invert());
  EXPECT_EQ(A.Elem(1, 1), 1.0);
  EXPECT_EQ(A.Elem(2, 2), 4.0);
  EXPECT_EQ(ProcStat, 0);
  EXPECT_TRUE(AbortMathProc.load());  // not cleared
}

TEST_F(HookGuard, InvertAbortFromFeedback) {
  TMatrix A;
  FillAwkward(A, 20, 20, 99);
  for (int i = 1; i <= 20; ++i) A.SetElem(i, i, A.Elem(i, i) + 2.0);
  // For this 20 x 20 matrix, steps 1 to 20 belong to the factorisation and 21 to 40 to the solves
  // for the identity columns, so 3 and 25 stop in each phase.
  for (int StopAt : {3, 25}) {  // during the factorisation, during the substitution
    TMatrix B;
    B.Assign(&A);
    ProcStat = 0;
    AbortMathProc = false;
    // Setting the flag at step StopAt makes Invert return false with ProcStat still at StopAt, so
    // no further step runs.
    MathFeedBackProc = [&](double p) {
      if (p == StopAt) AbortMathProc = true;
    };
    EXPECT_FALSE(B.Invert());
    EXPECT_EQ(ProcStat, StopAt);
  }
}

// ---------------------------------------------------------------------------------
// balancing and Gram matrix
// ---------------------------------------------------------------------------------

TEST(TMatrixBalance, Cases) {
  TMatrix A;
  SetRows(A, 3, 3, {1, 0, 0, 0, 2, 0, 0, 0, 3});
  int Ev = 0;
  A.SetOnChange([&](TObject*) { ++Ev; });
  // A diagonal matrix has zero off-diagonal sums and is left unchanged, with no event.
  ASSERT_TRUE(A.Balance());
  EXPECT_EQ(A.Elem(2, 2), 2.0);
  EXPECT_EQ(A.Elem(2, 1), 0.0);
  EXPECT_EQ(Ev, 0);
  // [[1, 100], [0.01, 1]]: f = sqrt(100 / 0.01) = 100 balances it in one step.
  SetRows(A, 2, 2, {1, 100, 0.01, 1});
  // A similarity keeps the product of the two off-diagonal entries, 100 * 0.01 = 1, so equal
  // entries must both be 1.
  ASSERT_TRUE(A.Balance());
  EXPECT_EQ(A.Elem(1, 1), 1.0);
  EXPECT_EQ(A.Elem(2, 1), 1.0);
  EXPECT_EQ(A.Elem(1, 2), 1.0);
  EXPECT_EQ(A.Elem(2, 2), 1.0);
  TMatrix NS;
  NS.Resize(2, 3);
  // 2 columns and 3 rows: Balance refuses a non-square matrix.
  EXPECT_FALSE(NS.Balance());
  // Non-finite data ends (bounded number of passes).
  SetRows(A, 2, 2, {1, std::numeric_limits<double>::infinity(), 1e-300, 1});
  // An infinite entry beside 1e-300 cannot balance, yet the call still returns, and returns true.
  EXPECT_TRUE(A.Balance());
}

TEST(TMatrixBalance, KeepsEigenvaluesOfAGeneralMatrix) {
  // Similarity transform: trace and determinant stay (up to rounding).
  TMatrix A;
  SetRows(A, 3, 3, {1, 1000, 3, 0.001, 2, 0.5, 40, 0.02, 3});
  // Trace and determinant are taken before balancing, since a similarity transform keeps both.
  const double Tr = A.Trace(), Det = A.Determinant();
  ASSERT_TRUE(A.Balance());
  EXPECT_NEAR(A.Trace(), Tr, 1e-12);
  EXPECT_NEAR(A.Determinant(), Det, 1e-9 * std::fabs(Det));
  // Balanced: every row sum off the diagonal within a factor 1.05^2 of its column sum.
  for (int i = 1; i <= 3; ++i) {
    double r = 0, c = 0;
    for (int j = 1; j <= 3; ++j)
      if (j != i) {
        r += std::fabs(A.Elem(j, i));
        c += std::fabs(A.Elem(i, j));
      }
    EXPECT_LT(r / c, 1.05 * 1.05);
    EXPECT_GT(r / c, 1 / (1.05 * 1.05));
  }
}

TEST_F(HookGuard, SquareIsGramMatrixOverNorm) {
  TMatrix A, C;
  // A has 13 rows and 9 columns, so A^T A is 9 x 9. C starts as 2 x 2 with a handler attached.
  FillAwkward(A, 9, 13, 5);
  C.Resize(2, 2);
  int Ev = 0;
  C.SetOnChange([&](TObject*) { ++Ev; });
  ASSERT_TRUE(A.Square(&C, 4.0));
  // Square resizes and fills C without raising OnChange on it, and advances ProcStat once per
  // column, 9 times.
  EXPECT_EQ(Ev, 0);
  EXPECT_EQ(ProcStat, 9);
  ASSERT_EQ(C.NrOfColumns(), 9);
  ASSERT_EQ(C.NrOfRows(), 9);
  int Bad = 0;
  for (int i = 1; i <= 9; ++i)
    for (int j = i; j <= 9; ++j) {
      double s = 0.0;
      for (int k = 1; k <= 13; ++k) s += A.Elem(i, k) * A.Elem(j, k);
      // Each 13-term sum is divided by 4.0 once it is complete, and both triangles hold that same
      // value.
      Bad += !SameBits(C.Elem(i, j), s / 4.0) + !SameBits(C.Elem(j, i), s / 4.0);
    }
  EXPECT_EQ(Bad, 0);
  EXPECT_FALSE(A.Square(nullptr, 1.0));
  // Abort: tested before each column, false.
  ProcStat = 0;
  // Step 2 raises the abort, and Square checks the flag before the next column, so it returns
  // false with ProcStat at 2.
  MathFeedBackProc = [&](double p) {
    if (p == 2) AbortMathProc = true;
  };
  EXPECT_FALSE(A.Square(&C, 1.0));
  EXPECT_EQ(ProcStat, 2);
}

TEST_F(HookGuard, SquareAbortKeepsTheColumnsBeforeIt) {
  // An abort raised at the progress step of column 100 (1-based) of 150: columns and
  // rows 1..100 are computed, the rest of the result keeps its former values.
  TMatrix A, C;
  FillAwkward(A, 150, 40, 17);
  C.Resize(150, 150);
  C.Fill(-7.0);
  MathFeedBackProc = [&](double p) {
    if (p == 100) AbortMathProc = true;
  };
  EXPECT_FALSE(A.Square(&C, 3.0));
  EXPECT_EQ(ProcStat, 100);
  int Bad = 0;
  for (int c = 1; c <= 150; ++c)
    for (int r = 1; r <= 150; ++r) {
      // An element is computed when the smaller of its indices is at most 100. C already has the
      // result's size and is not cleared, so every other element keeps -7.0.
      const double Expected = std::min(c, r) <= 100 ? PlainAtB(A, A, std::min(c, r), std::max(c, r)) / 3.0 : -7.0;
      Bad += !SameBits(C.Elem(c, r), Expected);
    }
  EXPECT_EQ(Bad, 0);
}

TEST(TMatrixSquare, ResultMayBeTheMatrixItself) {
  TMatrix A;
  SetRows(A, 3, 2, {1, 2, 3, 4, 5, 6});
  // The result may be the operand itself: the 3 x 2 A is replaced by its own 2 x 2 Gram matrix,
  // e.g. 1*2 + 3*4 + 5*6 = 44.
  ASSERT_TRUE(A.Square(&A, 1.0));  // A^T A = [[35, 44], [44, 56]]
  EXPECT_EQ(A.NrOfColumns(), 2);
  EXPECT_EQ(A.Elem(1, 1), 35);
  EXPECT_EQ(A.Elem(2, 1), 44);
  EXPECT_EQ(A.Elem(2, 2), 56);
}

}  // namespace
}  // namespace nuv
