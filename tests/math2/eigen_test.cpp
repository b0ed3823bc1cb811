// CalcEigVec and the eigen state: diagonal input, known spectra, the matrix left
// behind, reconstruction of random symmetric matrices, the state's accessors and
// lifecycle, the size limit, the pass limit, abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/math2/multivariate.h"
#include "nuv/platform/Random.h"

namespace nuv {
namespace {

// Tolerances below are multiples of this machine epsilon, scaled by the size of the values
// compared.
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Each test starts and ends with no feedback callback and the abort flag cleared, so a callback or
// abort set in one test cannot reach the next one's CalcEigVec call.
class EigenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
  void TearDown() override {
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
};

// A square matrix from its rows (element (row r, column c) = Elem(c, r)).
TMatrix* MakeSquare(TMatrix& M, const std::vector<std::vector<double>>& Rows) {
  const int n = static_cast<int>(Rows.size());
  M.Resize(n, n);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) M.SetElem(c, r, Rows[r - 1][c - 1]);
  // Returning the matrix's address lets the result go straight into CalcEigVec; every row of Rows
  // must have at least n entries.
  return &M;
}

std::vector<double> Eigenvalues() {
  std::vector<double> w;
  // Component 0 of each eigen number holds its eigenvalue, read in the state's own order, which is
  // not sorted, so callers sort before comparing with ascending references.
  for (int i = 1; i <= GetEigenSize(); ++i) w.push_back(GetEigenResult(i, 0));
  return w;
}

// max_i |A v_i - lambda_i v_i| over the eigen state, A given by its rows.
double MaxResidual(const std::vector<std::vector<double>>& A) {
  const int n = static_cast<int>(A.size());
  double Worst = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int r = 1; r <= n; ++r) {
      double Av = 0.0;
      // Row r of A times eigenvector i, whose components are 1..n of the state (component 0 is the
      // eigenvalue).
      for (int k = 1; k <= n; ++k) Av += A[r - 1][k - 1] * GetEigenResult(i, k);
      Worst = std::max(Worst, std::fabs(Av - GetEigenResult(i, 0) * GetEigenResult(i, r)));
    }
  return Worst;
}

// max |V'V - I| over the eigen state.
double MaxOrthoError(int n) {
  double Worst = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      // Dot product of eigenvectors i and j; an orthonormal set gives 1 on the diagonal and 0
      // elsewhere.
      for (int k = 1; k <= n; ++k) s += GetEigenResult(i, k) * GetEigenResult(j, k);
      Worst = std::max(Worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
    }
  return Worst;
}

TEST_F(EigenTest, DiagonalMatrixFinishesAtOnceWithTheIdentity) {
  TMatrix M;
  MakeSquare(M, {{3, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, 7, 0}, {0, 0, 0, 0.5}});
  ProcStat = 0;
  ASSERT_TRUE(CalcEigVec(&M));
  // The off-diagonal sum is already zero on the first pass, so ProcStat rises by the single pass
  // step and no pair is ever reported.
  EXPECT_EQ(ProcStat, 1);  // one pass, no sweep
  EXPECT_EQ(GetEigenSize(), 4);
  EXPECT_EQ(Eigenvalues(), (std::vector<double>{3, -1, 7, 0.5}));  // not sorted
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(GetEigenResult(i, k), i == k ? 1.0 : 0.0);
}

struct SpectrumCase {
  const char* Name;
  std::vector<std::vector<double>> A;
  std::vector<double> Ascending;  // numpy.linalg.eigvalsh
  // Example: for the 4x4 case the largest magnitude is 6.8446..., so eigenvalues may differ by up
  // to 32 * epsilon * 6.8446.
  double Tol;                     // absolute, in multiples of epsilon times the largest |lambda|
};

TEST_F(EigenTest, KnownSpectra) {
  const SpectrumCase Cases[] = {
      {"2x2", {{2, 1}, {1, 2}}, {1.0, 3.0}, 8},
      {"4x4",
       {{4, 1, -2, 2}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}},
       {-2.1975169774394243, 1.0843644637732166, 2.2685314064312423, 6.844621107234965},
       32},
      {"3x3 indefinite", {{1, 2, 3}, {2, 5, 6}, {3, 6, 0}}, {-4.418679635903487, 0.19930850081126314, 10.21937113509223},
       32},
  };
  for (const SpectrumCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMatrix M;
    ASSERT_TRUE(CalcEigVec(MakeSquare(M, C.A)));
    std::vector<double> w = Eigenvalues();
    std::sort(w.begin(), w.end());
    ASSERT_EQ(w.size(), C.Ascending.size());
    // The references are ascending, so the larger of the first and last magnitudes is the largest
    // |lambda|.
    const double Scale = std::max(std::fabs(C.Ascending.front()), std::fabs(C.Ascending.back()));
    for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], C.Ascending[i], C.Tol * kEps * Scale);
    EXPECT_LT(MaxResidual(C.A), 64 * kEps * Scale);
    EXPECT_LT(MaxOrthoError(static_cast<int>(w.size())), 16 * kEps);
  }
}

TEST_F(EigenTest, EigenvectorsOfTheFourByFourMatchAnIndependentSolver) {
  // numpy.linalg.eigh: columns are the eigenvectors of the ascending eigenvalues.
  const double Ref[4][4] = {{-0.17670517062447652, -0.6422600067660328, -0.20171109662094225, -0.7180459594506796},
                            {-0.17810046990630077, 0.5441878481946866, -0.7894499124874398, -0.2211529881551807},
                            {0.28766803431970117, -0.520221850938615, -0.5796341693167877, 0.5573513771375096},
                            {0.9242849167461132, 0.14398227457619128, -0.01028099868633048, -0.3533564748939929}};
  const double Ascending[4] = {-2.1975169774394243, 1.0843644637732166, 2.2685314064312423, 6.844621107234965};
  TMatrix M;
  ASSERT_TRUE(CalcEigVec(MakeSquare(M, {{4, 1, -2, 2}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}})));
  for (int m = 0; m < 4; ++m) {
    // The eigenvalues are distinct, so matching by value within 1e-12 finds the single state entry
    // for each ascending reference.
    int i = 1;  // the state's number of this eigenvalue
    while (i <= 4 && std::fabs(GetEigenResult(i, 0) - Ascending[m]) > 1e-12) ++i;
    ASSERT_LE(i, 4);
    double Dot = 0.0;
    for (int k = 1; k <= 4; ++k) Dot += GetEigenResult(i, k) * Ref[k - 1][m];
    // An eigenvector's sign is arbitrary, so two unit vectors agree when the absolute value of
    // their dot product is 1.
    EXPECT_NEAR(std::fabs(Dot), 1.0, 16 * kEps);
  }
}

TEST_F(EigenTest, UpperTriangleIsZeroedTheRestKept) {
  // Lower triangle deliberately different: only the upper one is read.
  TMatrix M;
  MakeSquare(M, {{4, 1, -2}, {99, 2, 0.5}, {-7, 8, 3}});
  ASSERT_TRUE(CalcEigVec(&M));
  // Elem takes column then row, so these three cells are the strict upper triangle (row below
  // column), which CalcEigVec overwrites with zeros; the diagonal and lower triangle keep their
  // input.
  EXPECT_EQ(M.Elem(2, 1), 0.0);
  EXPECT_EQ(M.Elem(3, 1), 0.0);
  EXPECT_EQ(M.Elem(3, 2), 0.0);
  EXPECT_EQ(M.Elem(1, 2), 99.0);
  EXPECT_EQ(M.Elem(1, 3), -7.0);
  EXPECT_EQ(M.Elem(2, 3), 8.0);
  EXPECT_EQ(M.Elem(1, 1), 4.0);
  EXPECT_EQ(M.Elem(2, 2), 2.0);
  EXPECT_EQ(M.Elem(3, 3), 3.0);
  // The residual is measured against the symmetric matrix built from the upper triangle (1, -2,
  // 0.5), since that is the part that was read.
  EXPECT_LT(MaxResidual({{4, 1, -2}, {1, 2, 0.5}, {-2, 0.5, 3}}), 64 * kEps * 6);
}

TEST_F(EigenTest, RandomSymmetricMatricesAreDiagonalised) {
  RandSeed(11);
  for (int n : {1, 2, 7, 40}) {
    SCOPED_TRACE(n);
    std::vector<std::vector<double>> A(n, std::vector<double>(n));
    for (int r = 0; r < n; ++r)
      for (int c = r; c < n; ++c) A[r][c] = A[c][r] = 2.0 * Random() - 1.0;
    TMatrix M;
    ASSERT_TRUE(CalcEigVec(MakeSquare(M, A)));
    EXPECT_EQ(GetEigenSize(), n);
    double Trace = 0.0, Sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      Trace += A[i - 1][i - 1];
      Sum += GetEigenResult(i, 0);
    }
    // Rotations keep the trace, so the eigenvalues must add up to the diagonal sum.
    EXPECT_NEAR(Sum, Trace, 64 * n * kEps);
    EXPECT_LT(MaxResidual(A), 256 * n * kEps);
    EXPECT_LT(MaxOrthoError(n), 64 * n * kEps);
  }
}

// The cyclic Jacobi method as the textbook writes it, on the full matrix a (rows of
// n values; the strict upper triangle is used): eigenvalues d, eigenvectors as the
// columns of v, and the pass limit and the threshold rules of CalcEigVec.
struct TTextbookJacobi {
  std::vector<std::vector<double>> a, v;
  std::vector<double> d;
  bool Converged = false;

  explicit TTextbookJacobi(std::vector<std::vector<double>> A) : a(std::move(A)) {
    const size_t n = a.size();
    v.assign(n, std::vector<double>(n, 0.0));
    d.assign(n, 0.0);
    // b holds the diagonal as it stood at the start of a pass and z collects that pass's shifts; d
    // is updated at once, and all three are brought together again after the pass.
    std::vector<double> b(n), z(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
      v[i][i] = 1.0;
      b[i] = d[i] = a[i][i];
    }
    // At most 99 passes; Converged becomes true only when the off-diagonal sum is exactly zero.
    for (int Pass = 1; Pass <= 99; ++Pass) {
      double sm = 0.0;
      for (size_t p = 0; p + 1 < n; ++p)
        for (size_t q = p + 1; q < n; ++q) sm += std::fabs(a[p][q]);
      if (sm == 0.0) {
        Converged = true;
        return;
      }
      // During the first three passes only elements larger than 0.2 * sm / n^2 are rotated, e.g. n
      // = 3 and sm = 1.5 give 0.2 * 1.5 / 9 = 0.0333; later every nonzero element qualifies.
      const double Tresh = Pass < 4 ? 0.2 * sm / (static_cast<double>(n) * static_cast<double>(n)) : 0.0;
      auto Rot = [](double& g, double& h, double s, double tau) {
        const double g0 = g, h0 = h;
        // With tau = s / (1 + c) this equals c*g - s*h, and the next line s*g + c*h, the plane
        // rotation by (c, s).
        g = g0 - s * (h0 + g0 * tau);
        h = h0 + s * (g0 - h0 * tau);
      };
      for (size_t p = 0; p + 1 < n; ++p)
        for (size_t q = p + 1; q < n; ++q) {
          const double g = 200.0 * std::fabs(a[p][q]);
          const long double dp = std::fabs(d[p]), dq = std::fabs(d[q]);
          // From pass 5 on, an element whose 200-fold value does not change |d[p]| or |d[q]| is
          // dropped without a rotation; the sums are taken in long double, so where that type is
          // wider than double the test compares at that precision.
          if (Pass > 4 && dp + static_cast<long double>(g) == dp && dq + static_cast<long double>(g) == dq) {
            a[p][q] = 0.0;
          } else if (std::fabs(a[p][q]) > Tresh) {
            double h = d[q] - d[p];
            double t;
            // When |h| swamps the element, t = a/h is used; otherwise t is the smaller root of t^2
            // + 2*theta*t - 1 = 0. Example {{2,1},{1,2}}: h = 0, theta = 0, t = 1, c = s =
            // 1/sqrt(2), and d becomes 2 - 1 = 1 and 2 + 1 = 3.
            if (std::fabs(h) + g == std::fabs(h)) {
              t = a[p][q] / h;
            } else {
              const double theta = h / (2.0 * a[p][q]);
              t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
              if (theta < 0.0) t = -t;
            }
            const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c, tau = s / (1.0 + c);
            h = t * a[p][q];
            z[p] -= h;
            z[q] += h;
            d[p] -= h;
            d[q] += h;
            a[p][q] = 0.0;
            // The three ranges j < p, p < j < q and j > q address each element by (smaller index,
            // larger index), so only the strict upper triangle is read or written.
            for (size_t j = 0; j < p; ++j) Rot(a[j][p], a[j][q], s, tau);
            for (size_t j = p + 1; j < q; ++j) Rot(a[p][j], a[j][q], s, tau);
            for (size_t j = q + 1; j < n; ++j) Rot(a[p][j], a[q][j], s, tau);
            // Columns p and q of v are rotated, so eigenvector i ends up as column i of v.
            for (size_t j = 0; j < n; ++j) Rot(v[j][p], v[j][q], s, tau);
          }
        }
      // The pass's accumulated shifts are added to b, and d is reset from b, which replaces any
      // rounding gathered by the updates made during the pass.
      for (size_t i = 0; i < n; ++i) {
        b[i] += z[i];
        d[i] = b[i];
        z[i] = 0.0;
      }
    }
  }
};

// Compares bit patterns, so 0.0 and -0.0 differ and identical NaNs are equal, unlike ==.
bool SameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Eigenvalues, eigenvectors and the matrix left behind equal the textbook loop's bit
// for bit, at sizes that leave every remainder of the rotation kernels' widths.
TEST_F(EigenTest, SameBitsAsTheTextbookLoop) {
  RandSeed(23);
  for (int n : {2, 3, 9, 17, 31, 64}) {
    SCOPED_TRACE(n);
    std::vector<std::vector<double>> A(n, std::vector<double>(n));
    for (int r = 0; r < n; ++r)
      for (int c = r; c < n; ++c) A[r][c] = A[c][r] = 2.0 * Random() - 1.0;
    const TTextbookJacobi Ref(A);
    TMatrix M;
    EXPECT_EQ(CalcEigVec(MakeSquare(M, A)), Ref.Converged);
    int Bad = 0;
    for (int i = 1; i <= n; ++i) {
      Bad += !SameBits(GetEigenResult(i, 0), Ref.d[i - 1]);
      // Ref.v holds eigenvectors as columns, hence row k, column i; Ref.a is by row, while M.Elem
      // takes column then row.
      for (int k = 1; k <= n; ++k) Bad += !SameBits(GetEigenResult(i, k), Ref.v[k - 1][i - 1]);
      for (int c = 1; c <= n; ++c) Bad += !SameBits(M.Elem(c, i), Ref.a[i - 1][c - 1]);
    }
    EXPECT_EQ(Bad, 0);
  }
}

TEST_F(EigenTest, ResultAccessorsAndLifecycle) {
  TMatrix M;
  ASSERT_TRUE(CalcEigVec(MakeSquare(M, {{2, 0, 0}, {0, 5, 0}, {0, 0, -1}})));
  struct Read {
    int EigNum, Component;
    double Expected;
  };
  // Eigen number 0, a number beyond the size, a negative number, a negative component or a
  // component beyond n all read 0.0.
  const Read Reads[] = {{2, 0, 5.0}, {3, 0, -1.0}, {2, 2, 1.0}, {2, 1, 0.0}, {2, 4, 0.0},
                        {0, 1, 0.0}, {4, 0, 0.0},  {-1, 0, 0.0}, {1, -1, 0.0}};
  for (const Read& R : Reads) EXPECT_EQ(GetEigenResult(R.EigNum, R.Component), R.Expected) << R.EigNum << "," << R.Component;
  RemoveEigenMatrix();
  // After removal every read gives 0.0, yet the recorded size stays 3.
  EXPECT_EQ(GetEigenResult(2, 0), 0.0);
  EXPECT_EQ(GetEigenResult(2, 2), 0.0);
  EXPECT_EQ(GetEigenSize(), 3);
  RemoveEigenMatrix();  // twice is harmless
  // Sizes are replaced on every call.
  ASSERT_TRUE(CalcEigVec(MakeSquare(M, {{1, 2}, {2, 1}})));
  EXPECT_EQ(GetEigenSize(), 2);
  EXPECT_EQ(GetEigenResult(3, 0), 0.0);
  EXPECT_EQ(GetEigenResult(1, 3), 0.0);
  ASSERT_TRUE(CalcEigVec(MakeSquare(M, {{1, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 0, 4, 0}, {0, 0, 0, 0, 5}})));
  EXPECT_EQ(GetEigenSize(), 5);
  EXPECT_EQ(GetEigenResult(5, 0), 5.0);
  EXPECT_EQ(GetEigenResult(5, 5), 1.0);
  // An empty matrix: size 0, nothing to read.
  M.Resize(0, 0);
  EXPECT_TRUE(CalcEigVec(&M));
  EXPECT_EQ(GetEigenSize(), 0);
  EXPECT_EQ(GetEigenResult(1, 0), 0.0);
}

TEST_F(EigenTest, MoreThanTenThousandColumnsIsRefusedStateUntouched) {
  TMatrix M;
  ASSERT_TRUE(CalcEigVec(MakeSquare(M, {{4, 0}, {0, 9}})));
  TMatrix Wide;
  // One more column than MaxEigenSize, with a single row, is refused, and the eigen state from the
  // 2x2 call is left as it was.
  Wide.Resize(MaxEigenSize + 1, 1);
  EXPECT_FALSE(CalcEigVec(&Wide));
  EXPECT_EQ(GetEigenSize(), 2);
  EXPECT_EQ(GetEigenResult(2, 0), 9.0);
  EXPECT_FALSE(CalcEigVec(nullptr));
  EXPECT_EQ(GetEigenSize(), 2);
}

TEST_F(EigenTest, MissingRowsReadAsZero) {
  // 3 columns, 2 rows: the upper triangle is (1,2) = 2, (1,3) = 3, (2,3) = 6, the
  // diagonal 1, 5 and (beyond the rows) 0.
  TMatrix M;
  M.Resize(3, 2);
  // Indexed [column][row]: row 1 is 1, 2, 3 and row 2 is 42, 5, 6, so the triangle read matches
  // the 3x3 indefinite case, whose eigenvalues are reused.
  const double Cells[3][2] = {{1, 42}, {2, 5}, {3, 6}};
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) M.SetElem(c, r, Cells[c - 1][r - 1]);
  ASSERT_TRUE(CalcEigVec(&M));
  std::vector<double> w = Eigenvalues();
  std::sort(w.begin(), w.end());
  const double Ref[3] = {-4.418679635903487, 0.19930850081126314, 10.21937113509223};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], Ref[i], 64 * kEps * 10);
  // The matrix is not grown to square; only existing upper cells are zeroed, and the 42 in the
  // lower triangle stays.
  EXPECT_EQ(M.NrOfRows(), 2);
  EXPECT_EQ(M.Elem(2, 1), 0.0);
  EXPECT_EQ(M.Elem(3, 2), 0.0);
  EXPECT_EQ(M.Elem(1, 2), 42.0);
}

TEST_F(EigenTest, NoConvergenceEndsAfterOneHundredPasses) {
  // A NaN never rotates away: 100 passes, each one progress step plus one pair.
  TMatrix M;
  MakeSquare(M, {{1, std::nan("")}, {std::nan(""), 2}});
  ProcStat = 0;
  // The off-diagonal sum is NaN, so it never equals zero; with n = 2 each pass reports one step
  // for the pass and one for its only pair.
  EXPECT_FALSE(CalcEigVec(&M));
  EXPECT_EQ(ProcStat, 200);
  EXPECT_EQ(GetEigenSize(), 2);  // the state holds the unfinished iteration
}

TEST_F(EigenTest, AbortStopsTheIterationAndIsClearedNextTime) {
  TMatrix M;
  const std::vector<std::vector<double>> A = {{4, 1, -2, 2}, {1, 2, 0, 1}, {-2, 0, 3, -2}, {2, 1, -2, -1}};
  int Calls = 0;
  MathFeedBackProc = [&](double) {
    // The third feedback call, after the pass step and two of the six pairs, sets the abort flag.
    if (++Calls == 3) AbortMathProc = true;
  };
  ProcStat = 0;
  EXPECT_FALSE(CalcEigVec(MakeSquare(M, A)));
  EXPECT_EQ(Calls, 3);  // the pass, two pairs, then the stop
  EXPECT_EQ(GetEigenSize(), 4);
  MathFeedBackProc = nullptr;
  // The abort flag is still set when this call starts, yet the call succeeds, so CalcEigVec clears
  // the flag on entry.
  EXPECT_TRUE(CalcEigVec(MakeSquare(M, A)));
}

}  // namespace
}  // namespace nuv
