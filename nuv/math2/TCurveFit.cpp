/*
 * Collects (x, y) pairs and fits curves and statistics to them. Each pair entered is stored in
 * FData, a two-column matrix whose columns lie contiguously NrOfRows apart (x first, y second) and
 * which grows by 1000 rows at a time. ApplyPair folds each pair into about three dozen running
 * sums in extended precision (powers, reciprocals, logarithms and their products), while flags
 * record pairs that make a transformation impossible. The transformed line and plane fits, the
 * circle and the regression ANOVA read only these sums; the centred line and parabola, the
 * polynomial fits, the rank statistics and the splines scan the stored pairs. The Kendall counts
 * and both splines are cached, dropped by InvalidateCaches whenever the data change, and rebuilt
 * on the next query.
 */
#include "nuv/math2/TCurveFit.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

#include "nuv/base/AscHeader.h"
#include "nuv/base/Strings.h"
#include "nuv/math1/TKahanSum.h"
#include "nuv/math2/LeastSquares.h"
#include "nuv/math2/regression.h"
#include "nuv/platform/TextFile.h"
#include "nuv/statis/gammabeta.h"

namespace nuv {

namespace {

// A value whose magnitude is at or below this counts as zero when reciprocals are formed; the
// reciprocal is then replaced by uc_MaxReal and the pair is flagged.
constexpr double kPracticallyZero = 1e-30;
// Rows added at each growth of FData; also its initial capacity.
constexpr int kGrowRows = 1000;
constexpr double kPi = 3.14159265358979323846;
// A transformed regressor whose spread is below this share of its mean square counts
// as constant (the raw running sums cannot resolve it).
constexpr Extended kSingularTol = 1e-12L;

// Least-squares line v = k0 + k1 u from raw sums; r2 = squared correlation of u and v
// (1 when v is constant). False (outputs untouched) when u is practically constant.
bool LineFromSums(Extended n, Extended Su, Extended Sv, Extended Suu, Extended Svv, Extended Suv, Extended& k0,
                  Extended& k1, Extended& r2) {
  // Centred sum of squares of u. Example u = 1, 2, 3 and v = 2, 4, 6: Cuu = 14 - 36/3 = 2, Cuv =
  // 28 - 72/3 = 4, Cvv = 56 - 144/3 = 8, so k1 = 2, k0 = (12 - 2 * 6) / 3 = 0 and r2 = 16 / 16 =
  // 1.
  const Extended Cuu = Suu - Su * Su / n;
  // A relative test, because Cuu is a difference of two large raw sums; the negated form also
  // rejects NaN.
  if (!(Cuu > kSingularTol * Suu)) return false;
  const Extended Cuv = Suv - Su * Sv / n;
  const Extended Cvv = Svv - Sv * Sv / n;
  k1 = Cuv / Cuu;
  k0 = (Sv - k1 * Su) / n;
  r2 = (Cvv == 0) ? 1.0L : Cuv * Cuv / (Cuu * Cvv);
  return true;
}

// Least-squares plane v = b0 + b1 u1 + b2 u2 from raw sums; r2 as above. False when a
// regressor is practically constant or the two are practically collinear.
bool PlaneFromSums(Extended n, Extended S1, Extended S2, Extended S11, Extended S12, Extended S22, Extended Sv,
                   Extended S1v, Extended S2v, Extended Svv, Extended& b0, Extended& b1, Extended& b2,
                   Extended& r2) {
  const Extended C11 = S11 - S1 * S1 / n;
  const Extended C22 = S22 - S2 * S2 / n;
  if (!(C11 > kSingularTol * S11) || !(C22 > kSingularTol * S22)) return false;
  const Extended C12 = S12 - S1 * S2 / n;
  const Extended Det = C11 * C22 - C12 * C12;
  // Det / (C11 * C22) is one minus the squared correlation of the two regressors, so this fails
  // once that squared correlation exceeds 1 - 1e-12.
  if (!(Det > kSingularTol * C11 * C22)) return false;
  const Extended C1v = S1v - S1 * Sv / n;
  const Extended C2v = S2v - S2 * Sv / n;
  const Extended Cvv = Svv - Sv * Sv / n;
  // Cramer's rule on the centred 2x2 normal equations; the intercept then follows from the means.
  b1 = (C1v * C22 - C2v * C12) / Det;
  b2 = (C2v * C11 - C1v * C12) / Det;
  b0 = (Sv - b1 * S1 - b2 * S2) / n;
  // The explained share of the centred sum of squares of v.
  r2 = (Cvv == 0) ? 1.0L : (b1 * C1v + b2 * C2v) / Cvv;
  return true;
}

// r^2 between observed and fitted values: with sum y^2 and sum f^2 both > 0 and both
// sums of squares about the mean non-zero, r = (sum f y - sum f sum y / n) /
// sqrt|Syy Sff|; otherwise 0.
double RSquared(const std::vector<double>& Obs, const std::vector<double>& Fit) {
  // Fit is indexed with the same positions as Obs and must be at least as long.
  const size_t n = Obs.size();
  if (n == 0) return 0.0;
  double Sy = 0, Sf = 0, Syy = 0, Sff = 0, Sfy = 0;
  for (size_t i = 0; i < n; ++i) {
    Sy += Obs[i];
    Sf += Fit[i];
    Syy += Obs[i] * Obs[i];
    Sff += Fit[i] * Fit[i];
    Sfy += Fit[i] * Obs[i];
  }
  if (!(Syy > 0) || !(Sff > 0)) return 0.0;
  const double dn = static_cast<double>(n);
  const double Cyy = Syy - Sy * Sy / dn;
  const double Cff = Sff - Sf * Sf / dn;
  if (Cyy == 0 || Cff == 0) return 0.0;
  const double r = (Sfy - Sf * Sy / dn) / std::sqrt(std::fabs(Cyy * Cff));
  return r * r;
}

// Index k of the interval [X[k], X[k+1]] that holds x (0 <= k <= m - 2), X ascending.
size_t FindInterval(const double* X, size_t m, double x) {
  // upper_bound finds the first knot above x, so an x equal to a knot starts its interval there.
  // An x below X[0] gives 0 and an x at or above the last knot is clamped to m - 2: with X = {0,
  // 1, 2}, both x = 1 and x = 2 give 1. Requires m >= 2.
  const double* It = std::upper_bound(X, X + m, x);
  size_t k = (It == X) ? 0 : static_cast<size_t>(It - X) - 1;
  return std::min(k, m - 2);
}

}  // namespace

// ---- construction ----

TCurveFit::TCurveFit(TComponent* AOwner) : TComponent(AOwner) {
  // Resize takes the column count first; Init then zeroes the store and all sums.
  FData.Resize(2, kGrowRows);
  Init();
}

TCurveFit::~TCurveFit() = default;

void TCurveFit::Init() {
  sumx = sumy = sumxq = sumyq = sumDiff = SumDiffq = sumxy = sumx2y = sumxy2 = 0;
  sumx3 = sumy3 = sumx4 = sumy4 = sum1byy = sum1byxy = sum1byyq = sumxbyy = 0;
  sumybyx = sum1byx = sum1byxq = sumlnx = sumlnxlny = sumlnxq = sumylny = 0;
  sumylnx = sumxlnx = sumlnxbyy = sumlnybyx = sumlny = sumlnyq = sumxlny = 0;
  sumxqlny = sumyqlnx = 0;
  FNumData = 0;
  FPSplineFQ = 0;
  FData.Fill(0.0);
  // The extremes start at the opposite ends of the double range, so the first pair sets all four.
  FMinX = FMinY = std::numeric_limits<double>::max();
  FMaxX = FMaxY = -std::numeric_limits<double>::max();
  FErrIndic.Clear();
  InvalidateCaches();
}

void TCurveFit::InvalidateCaches() {
  FSplineValid = false;
  FKendallValid = false;
  FPenSplineValid = false;
}

// The terms of one pair, in the order extremes, polynomial sums, reciprocals of y,
// reciprocals of x, logarithms of x, logarithms of y. Products and quotients are
// formed in extended precision. Removal (Sign < 0) subtracts the same terms under the
// same conditions and leaves extremes and flags alone.
void TCurveFit::ApplyPair(double x, double y, int Sign, bool SetFlags) {
  // Only the sign of Sign matters: it selects adding or subtracting.
  const bool Add = Sign > 0;
  auto Acc = [Add](Extended& Sum, Extended Term) {
    if (Add)
      Sum += Term;
    else
      Sum -= Term;
  };
  // Flags are only ever added: nothing here clears them, so they stay set after the offending pair
  // is removed, until Init.
  auto Flag = [this, SetFlags](TCurveFitError E) {
    if (SetFlags) FErrIndic.Include(E);
  };
  if (SetFlags) {
    if (!(x >= FMinX)) FMinX = x;
    if (!(y >= FMinY)) FMinY = y;
    if (x > FMaxX) FMaxX = x;
    if (y > FMaxY) FMaxY = y;
  }
  const Extended ex = x;
  const Extended ey = y;
  // The reciprocal of a practically zero value is replaced by this largest real, keeping the sums
  // finite; the fits that would use such terms are refused through the flags.
  const Extended M = uc_MaxReal;
  const Extended dxy = ex - ey;
  Acc(sumx, ex);
  Acc(sumy, ey);
  Acc(sumxq, ex * ex);
  Acc(sumyq, ey * ey);
  Acc(sumDiff, dxy);
  Acc(SumDiffq, dxy * dxy);
  Acc(sumxy, ex * ey);
  Acc(sumx2y, ex * ex * ey);
  Acc(sumxy2, ex * ey * ey);
  Acc(sumx3, ex * ex * ex);
  Acc(sumy3, ey * ey * ey);
  Acc(sumx4, ex * ex * ex * ex);
  Acc(sumy4, ey * ey * ey * ey);

  const bool XZero = std::fabs(x) <= kPracticallyZero;
  const bool YZero = std::fabs(y) <= kPracticallyZero;
  // For y practically zero, 1/y becomes M, 1/y^2 becomes M*M and x/y becomes x*M.
  if (YZero) {
    Flag(TCurveFitError::cfeYEQ0);
    Acc(sum1byy, M);
    Acc(sum1byyq, M * M);
    Acc(sumxbyy, ex * M);
    // When both values are practically zero, 1/(xy) is taken as M itself, not M*M.
    if (XZero) {
      Acc(sum1byxy, M);
      Flag(TCurveFitError::cfeXEQ0);
    } else {
      Acc(sum1byxy, M / ex);
    }
  } else {
    Acc(sum1byy, 1.0L / ey);
    Acc(sum1byyq, 1.0L / (ey * ey));
    Acc(sumxbyy, ex / ey);
    if (XZero) {
      Acc(sum1byxy, M / ey);
      Flag(TCurveFitError::cfeXEQ0);
    } else {
      Acc(sum1byxy, 1.0L / (ex * ey));
    }
  }

  if (XZero) {
    Flag(TCurveFitError::cfeXEQ0);
    Acc(sum1byx, M);
    Acc(sum1byxq, M * M);
    Acc(sumybyx, ey * M);
  } else {
    Acc(sum1byx, 1.0L / ex);
    Acc(sum1byxq, 1.0L / (ex * ex));
    Acc(sumybyx, ey / ex);
  }

  // Logarithms exist only for positive x, so the log sums cover only such pairs; CheckFit refuses
  // the logarithmic fits once cfeXLE0 is set.
  if (x <= 0) {
    Flag(TCurveFitError::cfeXLE0);
  } else {
    const Extended lnx = std::log(ex);
    Acc(sumlnx, lnx);
    Acc(sumlnxq, lnx * lnx);
    Acc(sumylnx, ey * lnx);
    Acc(sumxlnx, ex * lnx);
    Acc(sumyqlnx, ey * ey * lnx);
    // An exact zero test here, unlike the kPracticallyZero test used for 1/y above.
    if (y != 0)
      Acc(sumlnxbyy, lnx / ey);
    else
      Flag(TCurveFitError::cfeYEQ0);
    // ln x * ln y needs both values positive.
    if (y <= 0)
      Flag(TCurveFitError::cfeYLE0);
    else
      Acc(sumlnxlny, lnx * std::log(ey));
  }

  // The same for y: the ln y sums cover only pairs with positive y.
  if (y <= 0) {
    Flag(TCurveFitError::cfeYLE0);
  } else {
    const Extended lny = std::log(ey);
    Acc(sumlny, lny);
    Acc(sumylny, ey * lny);
    Acc(sumlnyq, lny * lny);
    Acc(sumxlny, ex * lny);
    Acc(sumxqlny, ex * ex * lny);
    if (x != 0)
      Acc(sumlnybyx, lny / ex);
    else
      Flag(TCurveFitError::cfeXEQ0);
  }
}

void TCurveFit::AdjustSums(double x, double y) { ApplyPair(x, y, +1, true); }

int TCurveFit::EnterStatValue(double x, double y) {
  // Keeps FData.NrOfRows() + kGrowRows within the int range for the growth below.
  if (FNumData >= INT_MAX - kGrowRows)
    throw ENUVMath2Error(ComponentMessage(this, "not enough memory on heap"));
  // Grow first, so that a failed allocation leaves sums and pairs consistent.
  if (FNumData + 1 > FData.NrOfRows()) FData.Resize(2, FData.NrOfRows() + kGrowRows);
  // Sums and flags first, then the count, then the stored pair.
  AdjustSums(x, y);
  ++FNumData;
  const size_t Rows = static_cast<size_t>(FData.NrOfRows());
  double* P = FData.Data();
  // x goes to column 1 and y to column 2 of the same row; the returned count is the 1-based index
  // of this pair.
  P[static_cast<size_t>(FNumData - 1)] = x;
  P[Rows + static_cast<size_t>(FNumData - 1)] = y;
  InvalidateCaches();
  return FNumData;
}

void TCurveFit::RemoveStatValue(int Index) {
  // The caches are dropped even when the index is then rejected.
  InvalidateCaches();
  // 1-based index; out of range does nothing.
  if (Index < 1 || Index > FNumData) return;
  const size_t Rows = static_cast<size_t>(FData.NrOfRows());
  double* P = FData.Data();
  const size_t i = static_cast<size_t>(Index - 1);
  const size_t n = static_cast<size_t>(FNumData);
  // Subtracts the pair's terms before the pair is overwritten; extremes and flags stay as they
  // were.
  ApplyPair(P[i], P[Rows + i], -1, false);
  for (size_t c = 0; c < 2; ++c) {
    double* Col = P + c * Rows;
    // Both columns shift up by one below the removed row, and the freed last row is set to zero.
    std::copy(Col + i + 1, Col + n, Col + i);
    Col[n - 1] = 0.0;
  }
  --FNumData;
}

// Exchanges the roles of x and y: each sum is swapped with its mirror (sum x with sum y, sum x^2 y
// with sum x y^2, and so on); sums symmetric in x and y, such as sum xy, the squared differences
// and sum 1/(xy), stay as they are.
void TCurveFit::FlipXY() {
  std::swap(FMinX, FMinY);
  std::swap(FMaxX, FMaxY);
  std::swap(sumx, sumy);
  std::swap(sumxq, sumyq);
  std::swap(sumx2y, sumxy2);
  std::swap(sumx3, sumy3);
  std::swap(sumx4, sumy4);
  std::swap(sum1byy, sum1byx);
  std::swap(sum1byyq, sum1byxq);
  std::swap(sumxbyy, sumybyx);
  std::swap(sumlnx, sumlny);
  std::swap(sumlnxq, sumlnyq);
  std::swap(sumylnx, sumxlny);
  std::swap(sumxlnx, sumylny);
  std::swap(sumlnxbyy, sumlnybyx);
  std::swap(sumxqlny, sumyqlnx);
  // sum(x - y) becomes sum(y - x).
  sumDiff = -sumDiff;
  const size_t Rows = static_cast<size_t>(FData.NrOfRows());
  double* P = FData.Data();
  // Swaps the whole stored columns, spare capacity included.
  std::swap_ranges(P, P + Rows, P + Rows);
  // The Kendall counts stay valid (ties in x only and in y only change places); the
  // splines were built on the other variable and must be rebuilt.
  std::swap(FKendallTies1, FKendallTies2);
  FSplineValid = false;
  FPenSplineValid = false;
}

// 1-based; 0 outside 1..FNumData.
double TCurveFit::DataX(int i) const { return (i >= 1 && i <= FNumData) ? FData.Elem(1, i) : 0.0; }

double TCurveFit::DataY(int i) const { return (i >= 1 && i <= FNumData) ? FData.Elem(2, i) : 0.0; }

// ---- simple statistics ----

double TCurveFit::MeanX() const { return FNumData > 0 ? static_cast<double>(sumx / FNumData) : 0.0; }
double TCurveFit::MeanY() const { return FNumData > 0 ? static_cast<double>(sumy / FNumData) : 0.0; }
double TCurveFit::MeanDiff() const { return FNumData > 0 ? static_cast<double>(sumDiff / FNumData) : 0.0; }

namespace {
double StdDevFromSums(Extended S1, Extended S2, int n) {
  // Fewer than three pairs give 0; fabs guards against a slightly negative difference from
  // rounding. Example x = 1, 2, 3: (14 - 36/3) / 2 = 1, so the result is 1.
  if (n < 3) return 0.0;
  return static_cast<double>(std::sqrt(std::fabs((S2 - S1 * S1 / n) / (n - 1))));
}
}  // namespace

double TCurveFit::StdDevX() const { return StdDevFromSums(sumx, sumxq, FNumData); }
double TCurveFit::StdDevY() const { return StdDevFromSums(sumy, sumyq, FNumData); }
double TCurveFit::StdDevDiff() const { return StdDevFromSums(sumDiff, SumDiffq, FNumData); }

double TCurveFit::SkewOrKurt(int Column, bool Kurt) const {
  if (FNumData < 1) return 0.0;
  double Skew = 0, Kurtosis = 0;
  // Column 1 is x and column 2 is y; the sample spans rows 1..FNumData only, not the spare
  // capacity.
  FData.SkewKurtSample(Column, 1, Column, FNumData, Skew, Kurtosis);
  return Kurt ? Kurtosis : Skew;
}

double TCurveFit::SkewnessX() const { return SkewOrKurt(1, false); }
double TCurveFit::SkewnessY() const { return SkewOrKurt(2, false); }
double TCurveFit::KurtosisX() const { return SkewOrKurt(1, true); }
double TCurveFit::KurtosisY() const { return SkewOrKurt(2, true); }

double TCurveFit::GetRxy() const {
  const int n = FNumData;
  // Pearson's r from the raw sums; 0 with fewer than three pairs or when either variable is
  // constant.
  if (n < 3 || !(sumxq > 0) || !(sumyq > 0)) return 0.0;
  const Extended Sxx = sumxq - sumx * sumx / n;
  const Extended Syy = sumyq - sumy * sumy / n;
  if (Sxx == 0 || Syy == 0) return 0.0;
  return static_cast<double>((sumxy - sumx * sumy / n) / std::sqrt(std::fabs(Sxx * Syy)));
}

bool TCurveFit::Quartiles(int Column, double& Q1, double& Q2, double& Q3) const {
  if (FNumData < 1) {
    Q1 = Q2 = Q3 = 0.0;
    return false;
  }
  // Only the filled rows are used; an empty store gives zeros and false.
  return FData.Quartiles(Column, 1, Column, FNumData, Q1, Q2, Q3);
}

bool TCurveFit::QuartilesX(double& Q1, double& Q2, double& Q3) const { return Quartiles(1, Q1, Q2, Q3); }
bool TCurveFit::QuartilesY(double& Q1, double& Q2, double& Q3) const { return Quartiles(2, Q1, Q2, Q3); }

void TCurveFit::CalcStatistics(int& n, double& MeanX, double& MeanY, double& StdevX, double& StdevY,
                               double& MeanDiff, double& StdevDiff, double& rxy) const {
  // Every output is zeroed first; the means need one pair, the spreads and r need three.
  MeanX = MeanY = StdevX = StdevY = MeanDiff = StdevDiff = rxy = 0.0;
  n = FNumData;
  if (n > 0) {
    MeanX = this->MeanX();
    MeanY = this->MeanY();
    MeanDiff = this->MeanDiff();
  }
  if (n >= 3) {
    StdevX = StdDevX();
    StdevY = StdDevY();
    StdevDiff = StdDevDiff();
    rxy = GetRxy();
  }
}

// ---- line and parabola on centred data ----

void TCurveFit::CalcLinFit(double& k, double& d, double& FitQual) const {
  const int n = FNumData;
  // Throws before the outputs are touched.
  if (n < 2) throw ENUVMath2Error("CalcLinFit: not enough data points");
  k = d = FitQual = 0.0;
  double MeanX = 0, MeanY = 0, Var = 0;
  // Centring on the means first keeps the sums small; Var is only a required output and is not
  // used.
  FData.MeanVar(1, 1, 1, n, MeanX, Var);
  FData.MeanVar(2, 1, 2, n, MeanY, Var);
  const double* X = FData.Data();
  const double* Y = X + FData.NrOfRows();
  double Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0;
  for (int i = 0; i < n; ++i) {
    const double dx = X[i] - MeanX;
    const double dy = Y[i] - MeanY;
    Sx += dx;
    Sy += dy;
    Sxx += dx * dx;
    Syy += dy * dy;
    Sxy += dx * dy;
  }
  // D is zero when all x are equal; k, d and FitQual then stay 0.
  const double D = n * Sxx - Sx * Sx;
  if (D == 0) return;
  k = (n * Sxy - Sx * Sy) / D;
  // The intercept of the centred line moved back: y - MeanY = k (x - MeanX) + dc gives d = dc - k
  // MeanX + MeanY.
  d = (Sxx * Sy - Sx * Sxy) / D - k * MeanX + MeanY;
  const double Q = Syy - Sy * Sy / n;
  // FitQual is 1 when all y are equal (Q = 0).
  FitQual = (Q != 0) ? (Sy * d + k * Sxy - Sy * Sy / n) / Q : 1.0;
}

void TCurveFit::CalcParabolFit(double& k0, double& k1, double& k2, double& FitQual) const {
  const int n = FNumData;
  if (n < 3) throw ENUVMath2Error("CalcParabolFit: not enough data points");
  k0 = k1 = k2 = FitQual = 0.0;
  double MeanX = 0, MeanY = 0, Var = 0;
  FData.MeanVar(1, 1, 1, n, MeanX, Var);
  FData.MeanVar(2, 1, 2, n, MeanY, Var);
  const double* X = FData.Data();
  const double* Y = X + FData.NrOfRows();
  double Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0, Sx2y = 0, Sx3 = 0, Sx4 = 0;
  for (int i = 0; i < n; ++i) {
    const double dx = X[i] - MeanX;
    const double dy = Y[i] - MeanY;
    const double dx2 = dx * dx;
    Sx += dx;
    Sy += dy;
    Sxx += dx2;
    Syy += dy * dy;
    Sxy += dx * dy;
    Sx2y += dx2 * dy;
    Sx3 += dx2 * dx;
    Sx4 += dx2 * dx2;
  }
  const double c = n * Sxx - Sx * Sx;
  const double d = n * Sx2y - Sxx * Sy;
  const double e = n * Sx3 - Sxx * Sx;
  const double f = n * Sxy - Sx * Sy;
  const double g = n * Sx4 - Sxx * Sxx;
  // a2 comes from eliminating a1 from the centred normal equations; it is 0 when that system is
  // singular.
  const double a2 = (e * e != c * g) ? (c * d - e * f) / (c * g - e * e) : 0.0;
  const double a1 = (c != 0) ? (f - e * a2) / c : 0.0;
  const double a0 = (Sy - a1 * Sx - a2 * Sxx) / n;
  k2 = a2;
  // Expanding a0 + a1 dx + a2 dx^2 + MeanY with dx = x - MeanX gives k2 = a2, k1 = a1 - 2 a2 MeanX
  // and k0 = a2 MeanX^2 - a1 MeanX + a0 + MeanY.
  k1 = a1 - 2 * a2 * MeanX;
  k0 = MeanX * MeanX * a2 + a0 - MeanX * a1 + MeanY;
  const double Q = Syy - Sy * Sy / n;
  FitQual = (Q != 0) ? (Sy * a0 + a1 * Sxy + a2 * Sx2y - Sy * Sy / n) / Q : 1.0;
}

// ---- polynomial fits through the SVD least-squares solver ----

bool TCurveFit::PolyFitCore(uint8_t Order, std::span<double> k, double Shift, double Scale, double YShift,
                            double& FitQual, bool& NearSingular) const {
  const int n = FNumData;
  const int NCoef = Order + 1;
  const double* X = FData.Data();
  const double* Y = X + FData.NrOfRows();
  TMatrix Design;
  // n rows and Order + 1 columns, each column stored contiguously, so column j starts at (j - 1) *
  // n.
  Design.Resize(NCoef, n);
  TVector Rhs;
  Rhs.Resize(n);
  double* Dm = Design.Data();
  double* B = Rhs.Data();
  const size_t Rows = static_cast<size_t>(n);
  for (int i = 0; i < n; ++i) {
    // u = (x - Shift) / Scale; columns 1..Order hold u^1..u^Order and the last column the constant
    // 1.
    const double u = (X[i] - Shift) / Scale;
    double p = u;
    for (int j = 1; j <= Order; ++j) {
      Dm[static_cast<size_t>(j - 1) * Rows + static_cast<size_t>(i)] = p;
      p *= u;
    }
    Dm[static_cast<size_t>(Order) * Rows + static_cast<size_t>(i)] = 1.0;
    B[i] = Y[i] - YShift;
  }
  TVector Coef;
  // A failed solve leaves k as the caller filled it (zeros) and FitQual at 0.
  if (!LeastSquaresSolve(&Design, &Rhs, &Coef, nullptr, NearSingular)) return false;
  const double* Cf = Coef.Data();
  // Fitted values in the solved coordinates, then r^2 against the right-hand side.
  std::vector<double> Obs(Rows), Fit(Rows);
  for (int i = 0; i < n; ++i) {
    const double u = (X[i] - Shift) / Scale;
    double p = u, f = 0;
    for (int j = 1; j <= Order; ++j) {
      f += Cf[j - 1] * p;
      p *= u;
    }
    Fit[static_cast<size_t>(i)] = f + Cf[Order];
    Obs[static_cast<size_t>(i)] = Y[i] - YShift;
  }
  // r^2 does not change when observed and fitted values share the same shift YShift.
  FitQual = RSquared(Obs, Fit);
  double ScalePow = 1.0;
  // Coefficients of powers of u become coefficients of powers of (x - Shift): c_j u^j = (c_j /
  // Scale^j)(x - Shift)^j, so with Scale = 2 and c_1 = 4, k[1] = 2.
  for (int j = 1; j <= Order; ++j) {
    ScalePow *= Scale;
    k[static_cast<size_t>(j)] = Cf[j - 1] / ScalePow;
  }
  // The constant column's coefficient plus the y shift removed before solving.
  k[0] = Cf[Order] + YShift;
  return true;
}

bool TCurveFit::CalcPolyFit(uint8_t Order, std::span<double> k, double& FitQual, bool& NearSingular) const {
  FitQual = 0.0;
  NearSingular = false;
  // Too few pairs or a k too short for Order + 1 coefficients: false, with k untouched.
  if (FNumData < 1 || k.size() < static_cast<size_t>(Order) + 1) return false;
  std::fill(k.begin(), k.begin() + Order + 1, 0.0);
  // No shift or scaling, so k holds the coefficients of plain powers of x.
  return PolyFitCore(Order, k, 0.0, 1.0, 0.0, FitQual, NearSingular);
}

bool TCurveFit::CalcCenteredPolyFit(uint8_t Order, std::span<double> k, double& XShift, double& FitQual,
                                    bool& NearSingular) const {
  FitQual = 0.0;
  NearSingular = false;
  if (FNumData < 1 || k.size() < static_cast<size_t>(Order) + 1) return false;
  std::fill(k.begin(), k.begin() + Order + 1, 0.0);
  double MeanX = 0, VarX = 0, MeanY = 0, VarY = 0;
  FData.MeanVar(1, 1, 1, FNumData, MeanX, VarX);
  FData.MeanVar(2, 1, 2, FNumData, MeanY, VarY);
  // XShift is in and out: 0 on entry means the mean of x, and the shift actually used is returned.
  if (XShift == 0) XShift = MeanX;
  // x is scaled by its standard deviation, or by 1 when that is 0 or not finite, so that the
  // powers in the design matrix stay of similar size.
  double s = (VarX > 0) ? std::sqrt(VarX) : 0.0;
  if (s == 0 || !std::isfinite(s)) s = 1.0;
  // k then holds coefficients of powers of (x - XShift), the form CenteredPolynomial evaluates; y
  // is centred on its mean.
  return PolyFitCore(Order, k, XShift, s, MeanY, FitQual, NearSingular);
}

// ---- circle and regression ANOVA from the running sums ----

void TCurveFit::CalcCircleFit(double& Radius, double& CenterX, double& CenterY) const {
  Radius = CenterX = CenterY = 0.0;
  const int n = FNumData;
  if (n < 3) throw ENUVMath2Error("CalcCircleFit: not enough data points");
  // Algebraic circle fit from the raw sums: t and m are -n times the centred sums of squares of y
  // and x, and s is n times the centred sum of products.
  const Extended t = sumy * sumy - n * sumyq;
  const Extended m = sumx * sumx - n * sumxq;
  const Extended s = n * sumxy - sumx * sumy;
  const Extended u = t * m - s * s;
  // u = n^2 (Cxx Cyy - Cxy^2) is zero exactly when the centred x and y are proportional, that is,
  // when all points lie on one line or coincide.
  if (u == 0) throw ENUVMath2Error("CalcCircleFit: radius is infinite");
  const Extended b = (sumxq + sumyq) * sumy - n * (sumx2y + sumy3);
  const Extended c = (sumxq + sumyq) * sumx - n * (sumxy2 + sumx3);
  const Extended cx = (s * b + t * c) / (2 * u);
  const Extended cy = (s * c + m * b) / (2 * u);
  // The mean of (x - cx)^2 + (y - cy)^2 over the pairs, expanded into the running sums.
  const Extended R2 = (sumxq + sumyq - 2 * (sumx * cx + sumy * cy) + n * (cx * cx + cy * cy)) / n;
  CenterX = static_cast<double>(cx);
  CenterY = static_cast<double>(cy);
  // A negative value from rounding is clamped to 0.
  Radius = static_cast<double>(std::sqrt(R2 > 0 ? R2 : 0.0L));
}

void TCurveFit::CalcAnovaReg(int NumRegressors, bool InclConst, int& dfReg, int& dfRes, int& dfTot, double& SSRes,
                             double& SSReg, double& SSTot, double& MSRes, double& MSReg, double& F) const {
  const int n = FNumData;
  dfReg = NumRegressors;
  // Without a constant term, the total degrees of freedom are n.
  dfTot = InclConst ? n - 1 : n;
  // 64-bit difference: NumRegressors may be any int.
  const int64_t Res = static_cast<int64_t>(dfTot) - NumRegressors;
  dfRes = static_cast<int>(std::clamp<int64_t>(Res, INT_MIN, INT_MAX));
  // The mean of x, or 0 without a constant.
  const Extended m = (InclConst && n > 0) ? sumx / n : 0.0L;
  // SSRes is the sum of (x - y)^2; SSReg sums (y - m)^2 and SSTot sums (x - m)^2, both expanded
  // from the raw sums.
  SSRes = static_cast<double>(SumDiffq);
  SSReg = static_cast<double>(sumyq - 2 * m * sumy + n * m * m);
  SSTot = static_cast<double>(sumxq - 2 * m * sumx + n * m * m);
  MSRes = (dfRes > 0) ? SSRes / dfRes : 0.0;
  MSReg = (dfReg > 0) ? SSReg / dfReg : 0.0;
  // A zero MSReg gives F = 0 even when MSRes is 0; a non-zero MSReg over a zero MSRes gives 1e10.
  if (MSReg == 0)
    F = 0.0;
  else if (MSRes == 0)
    F = 1e10;
  else
    F = MSReg / MSRes;
}

// ---- rank statistics ----

void TCurveFit::BasicRankCounts() {
  // Counts are reset; fewer than three pairs keep them at 0 and still mark them valid.
  FKendallConcord = FKendallDiscord = FKendallTies1 = FKendallTies2 = 0;
  const int n = FNumData;
  if (n >= 3) {
    const double* X = FData.Data();
    const double* Y = X + FData.NrOfRows();
    const size_t N = static_cast<size_t>(n);
    // Knight's O(n log n) counting gives exactly the pairwise counts (h = dx * dy)
    // when every value is finite, no difference overflows and no product of two
    // non-zero differences can round to zero; otherwise the pairs are visited.
    bool Fast = true;
    // The <= 1e307 test also fails for NaN and infinities, which sends such data to the pairwise
    // loop.
    for (size_t i = 0; i < N && Fast; ++i)
      Fast = std::fabs(X[i]) <= 1e307 && std::fabs(Y[i]) <= 1e307;
    std::vector<double> Sx, Sy;
    if (Fast) {
      Sx.assign(X, X + N);
      Sy.assign(Y, Y + N);
      std::sort(Sx.begin(), Sx.end());
      std::sort(Sy.begin(), Sy.end());
      auto MinGap = [](const std::vector<double>& V) {
        double g = std::numeric_limits<double>::infinity();
        for (size_t i = 1; i < V.size(); ++i)
          if (V[i] != V[i - 1]) g = std::min(g, V[i] - V[i - 1]);
        return g;
      };
      const double gx = MinGap(Sx), gy = MinGap(Sy);
      const double Inf = std::numeric_limits<double>::infinity();
      // The product of the two smallest non-zero gaps bounds every product of non-zero differences
      // from below; a variable whose values are all equal has gap infinity and no non-zero
      // differences.
      Fast = gx == Inf || gy == Inf || gx * gy >= 1e-300;
    }
    if (Fast) {
      std::vector<std::pair<double, double>> P(N);
      for (size_t i = 0; i < N; ++i) P[i] = {X[i], Y[i]};
      // Sorted by x, then by y within equal x, so pairs tied in x can never appear as inversions
      // below.
      std::sort(P.begin(), P.end());
      // n0 counts all pairs, n1 the pairs tied in x and n3 the pairs tied in both (runs of equal y
      // within a run of equal x).
      const int64_t n0 = static_cast<int64_t>(N) * static_cast<int64_t>(N - 1) / 2;
      int64_t n1 = 0, n3 = 0;
      for (size_t i = 0; i < N;) {
        size_t j = i;
        while (j < N && P[j].first == P[i].first) ++j;
        const int64_t t = static_cast<int64_t>(j - i);
        n1 += t * (t - 1) / 2;
        for (size_t a = i; a < j;) {
          size_t b = a;
          while (b < j && P[b].second == P[a].second) ++b;
          const int64_t v = static_cast<int64_t>(b - a);
          n3 += v * (v - 1) / 2;
          a = b;
        }
        i = j;
      }
      // Bottom-up merge sort of the y sequence counting strict inversions.
      std::vector<double> A(N), Buf(N);
      for (size_t i = 0; i < N; ++i) A[i] = P[i].second;
      int64_t Disc = 0;
      for (size_t Width = 1; Width < N; Width *= 2) {
        for (size_t Lo = 0; Lo < N; Lo += 2 * Width) {
          const size_t Mid = std::min(Lo + Width, N), Hi = std::min(Lo + 2 * Width, N);
          size_t i = Lo, j = Mid, o = Lo;
          while (i < Mid && j < Hi) {
            if (A[j] < A[i]) {
              // Every element still waiting in the left half is greater than A[j], so each forms a
              // discordant pair with it; equal values are taken from the left first and count
              // nothing.
              Disc += static_cast<int64_t>(Mid - i);
              Buf[o++] = A[j++];
            } else {
              Buf[o++] = A[i++];
            }
          }
          while (i < Mid) Buf[o++] = A[i++];
          while (j < Hi) Buf[o++] = A[j++];
        }
        // The merged sequence becomes the input of the next width.
        A.swap(Buf);
      }
      // A is now y in sorted order, so its runs of equal values give n2, the pairs tied in y.
      int64_t n2 = 0;
      for (size_t i = 0; i < N;) {
        size_t j = i;
        while (j < N && A[j] == A[i]) ++j;
        const int64_t u = static_cast<int64_t>(j - i);
        n2 += u * (u - 1) / 2;
        i = j;
      }
      FKendallDiscord = Disc;
      // Example x = 1, 2, 3 and y = 1, 3, 2: n0 = 3, no ties and one inversion, so 1 discordant
      // and 2 concordant pairs.
      FKendallConcord = n0 - n1 - n2 + n3 - Disc;
      // Ties1 counts pairs tied in y only and Ties2 pairs tied in x only; pairs tied in both are
      // counted in neither, as in the pairwise loop below.
      FKendallTies1 = n2 - n3;
      FKendallTies2 = n1 - n3;
    } else {
      for (size_t i = 0; i + 1 < N; ++i) {
        for (size_t j = i + 1; j < N; ++j) {
          const double dx = X[i] - X[j];
          const double dy = Y[i] - Y[j];
          // A NaN product fails all three tests, so such a pair is counted nowhere.
          const double h = dx * dy;
          if (h > 0) {
            ++FKendallConcord;
          } else if (h < 0) {
            ++FKendallDiscord;
          } else if (h == 0) {
            if (dx != 0) ++FKendallTies1;
            if (dy != 0) ++FKendallTies2;
          }
        }
      }
    }
  }
  FKendallValid = true;
}

double TCurveFit::KendallsTau(double& p) {
  if (!FKendallValid) BasicRankCounts();
  const double C = static_cast<double>(FKendallConcord);
  const double D = static_cast<double>(FKendallDiscord);
  // Tau-b: each factor counts the pairs not tied in one of the variables; a zero denominator gives
  // tau 0 and p 0.
  const double den = std::sqrt((C + D + static_cast<double>(FKendallTies1)) *
                               (C + D + static_cast<double>(FKendallTies2)));
  if (den == 0) {
    p = 0.0;
    return 0.0;
  }
  const double n = FNumData;
  const double tau = (C - D) / den;
  // p is the two-sided normal approximation with variance (4n + 10) / (9n(n - 1)).
  const double sigma = std::sqrt((4 * n + 10) / (9 * n * (n - 1)));
  // For the three-pair example above, tau = (2 - 1) / 3 = 1/3.
  p = ErfcApprox(std::fabs(tau / sigma) / uc_sqrt2);
  return tau;
}

double TCurveFit::KruskalGamma() {
  if (!FKendallValid) BasicRankCounts();
  // Gamma ignores every tied pair; it is 0 when no pair is untied.
  const int64_t S = FKendallConcord + FKendallDiscord;
  if (S == 0) return 0.0;
  return static_cast<double>(FKendallConcord - FKendallDiscord) / static_cast<double>(S);
}

double TCurveFit::SpearmanRankCorr() const {
  const int n = FNumData;
  if (n < 3) return 0.0;
  TMatrix Work;
  Work.Resize(4, n);
  const size_t N = static_cast<size_t>(n);
  // Columns 1 and 2 get x and y; columns 3 and 4 receive their ranks.
  std::copy(FData.Data(), FData.Data() + N, Work.Data());
  std::copy(FData.Data() + FData.NrOfRows(), FData.Data() + FData.NrOfRows() + N, Work.Data() + N);
  // Ranks of the sorted key column into RankCol, mid-ranks for runs of equal keys;
  // returns the tie correction sum t (t^2 - 1) / 12.
  auto Rank = [&Work, N](int KeyCol, int RankCol) {
    // Sorting whole rows keeps each x, y and their ranks together, so ranking y afterwards does
    // not disturb the x ranks already in column 3.
    Work.SortRows(KeyCol, true, 1, 1, 4, static_cast<int>(N));
    const double* Key = Work.Data() + static_cast<size_t>(KeyCol - 1) * N;
    double* R = Work.Data() + static_cast<size_t>(RankCol - 1) * N;
    double T = 0;
    for (size_t i = 0; i < N;) {
      size_t j = i + 1;
      while (j < N && Key[j] == Key[i]) ++j;
      const double t = static_cast<double>(j - i);
      const double Mid = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2;
      // Runs of equal keys share the mean of their ranks: keys 5, 5, 7 get 1.5, 1.5 and 3, and add
      // 2 * 3 / 12 = 0.5 to T.
      for (size_t r = i; r < j; ++r) R[r] = (t > 1) ? Mid : static_cast<double>(r + 1);
      if (t > 1) T += t * (t * t - 1) / 12;
      i = j;
    }
    return T;
  };
  const double Tx = Rank(1, 3);
  const double Ty = Rank(2, 4);
  TKahanSum Sum;
  const double* R3 = Work.Data() + 2 * N;
  const double* R4 = Work.Data() + 3 * N;
  for (size_t i = 0; i < N; ++i) {
    const double d = R3[i] - R4[i];
    Sum.Add(d * d);
  }
  const double D = Sum.Sum;
  const double dn = n;
  const double w = dn * (dn * dn - 1);
  // Without ties the classic formula applies: ranks (1, 1), (2, 3), (3, 2) give D = 2, w = 24 and
  // a result of 1 - 12/24 = 0.5.
  if (Tx == 0 && Ty == 0) return 1 - 6 * D / w;
  // A variable whose values are all equal has 12T = n(n^2 - 1) = w, which would make the
  // denominator 0.
  if (12 * Tx == w || 12 * Ty == w) return 0.0;
  return (w - 6 * (D + Tx + Ty)) / std::sqrt((w - 12 * Tx) * (w - 12 * Ty));
}

double TCurveFit::CalcMeanDegrees(int Column) const {
  // Only column 1 (x) or 2 (y); any other column gives 0.
  if (Column != 1 && Column != 2) return 0.0;
  const double* V = FData.Data() + static_cast<size_t>(Column - 1) * static_cast<size_t>(FData.NrOfRows());
  double S = 0, C = 0;
  // Circular mean: the unit vectors of all angles are added, so 350 and 10 average near 0 rather
  // than 180.
  for (int i = 0; i < FNumData; ++i) {
    S += std::sin(V[i] * kPi / 180);
    C += std::cos(V[i] * kPi / 180);
  }
  // A zero resultant, from opposite angles or an empty store, gives 0.
  if (C == 0 && S == 0) return 0.0;
  // atan yields -90..90; C < 0 adds 180, and a negative sine with C >= 0 adds 360, so the result
  // lies in [0, 360). Example 30 and 90: S = 1.5, C = 0.866, atan(1.732) = 60.
  const double a = std::atan(S / C) * 180 / kPi;
  if (C < 0) return a + 180;
  if (S < 0) return a + 360;
  return a;
}

// ---- transformed-variable fits ----

void TCurveFit::CheckFit(const char* Name, int MinPoints, TCurveFitErrors Forbidden) const {
  // The point count is checked before the flags.
  if (FNumData < MinPoints) throw ENUVMath2Error(std::string(Name) + ": not enough data points");
  // A forbidden flag set by any pair entered since Init refuses the fit, even after that pair was
  // removed.
  for (const TCurveFitError E : {TCurveFitError::cfeXLE0, TCurveFitError::cfeYLE0, TCurveFitError::cfeXEQ0,
                                 TCurveFitError::cfeYEQ0})
    if (Forbidden.Contains(E) && FErrIndic.Contains(E))
      throw ENUVMath2Error(std::string(Name) + ": data are out of range for this transformation");
}

namespace {
TCurveFitErrors Errs(std::initializer_list<TCurveFitError> L) {
  TCurveFitErrors S;
  for (const TCurveFitError E : L) S.Include(E);
  return S;
}

}  // namespace

void TCurveFit::LineFit(const char* Name, TCurveFitErrors Forbidden, Extended Su, Extended Sv, Extended Suu,
                        Extended Svv, Extended Suv, bool ExpOfK0, double& k0, double& k1, double& FitQual) const {
  CheckFit(Name, 2, Forbidden);
  Extended a = 0, b = 0, r2 = 0;
  // A practically constant regressor or collinear data give zeros for all three outputs, without
  // an exception.
  const bool Ok = LineFromSums(FNumData, Su, Sv, Suu, Svv, Suv, a, b, r2);
  // ExpOfK0 turns the intercept of a fit on ln y back into a factor.
  k0 = Ok ? static_cast<double>(ExpOfK0 ? std::exp(a) : a) : 0.0;
  k1 = Ok ? static_cast<double>(b) : 0.0;
  FitQual = Ok ? static_cast<double>(r2) : 0.0;
}

void TCurveFit::CalcHyperbolFit(double& k0, double& k1, double& FitQual) const {
  // y = k0 + k1 / x, a line in u = 1/x.
  LineFit("CalcHyperbolFit", Errs({TCurveFitError::cfeXEQ0}),
          sum1byx, sumy, sum1byxq, sumyq, sumybyx, false, k0, k1, FitQual);
}

void TCurveFit::CalcReciLinFit(double& k0, double& k1, double& FitQual) const {
  // 1/y = k0 + k1 x.
  LineFit("CalcReciLinFit", Errs({TCurveFitError::cfeYEQ0}),
          sumx, sum1byy, sumxq, sum1byyq, sumxbyy, false, k0, k1, FitQual);
}

void TCurveFit::CalcReciHyperbolFit(double& k0, double& k1, double& FitQual) const {
  // 1/y = k0 + k1 / x.
  LineFit("CalcReciHyperbolFit", Errs({TCurveFitError::cfeXEQ0, TCurveFitError::cfeYEQ0}),
          sum1byx, sum1byy, sum1byxq, sum1byyq, sum1byxy, false, k0, k1, FitQual);
}

void TCurveFit::CalcLogFit(double& k0, double& k1, double& FitQual) const {
  // y = k0 + k1 ln x.
  LineFit("CalcLogFit", Errs({TCurveFitError::cfeXLE0}),
          sumlnx, sumy, sumlnxq, sumyq, sumylnx, false, k0, k1, FitQual);
}

void TCurveFit::CalcReciLogFit(double& k0, double& k1, double& FitQual) const {
  // 1/y = k0 + k1 ln x.
  LineFit("CalcReciLogFit", Errs({TCurveFitError::cfeXLE0, TCurveFitError::cfeYEQ0}),
          sumlnx, sum1byy, sumlnxq, sum1byyq, sumlnxbyy, false, k0, k1, FitQual);
}

void TCurveFit::CalcPowerFit(double& k0, double& k1, double& FitQual) const {
  // ln y = ln k0 + k1 ln x, so y = k0 x^k1.
  LineFit("CalcPowerFit", Errs({TCurveFitError::cfeXLE0, TCurveFitError::cfeYLE0}),
          sumlnx, sumlny, sumlnxq, sumlnyq, sumlnxlny, true, k0, k1, FitQual);
}

void TCurveFit::CalcExponentialFit(double& k0, double& k1, double& FitQual) const {
  // ln y = ln k0 + k1 x, so y = k0 exp(k1 x).
  LineFit("CalcExponentialFit", Errs({TCurveFitError::cfeYLE0}),
          sumx, sumlny, sumxq, sumlnyq, sumxlny, true, k0, k1, FitQual);
}

void TCurveFit::CalcHoerlFit(double& a, double& b, double& c, double& FitQual) const {
  CheckFit("CalcHoerlFit", 3, Errs({TCurveFitError::cfeXLE0, TCurveFitError::cfeYLE0}));
  a = b = c = FitQual = 0.0;
  Extended b0 = 0, b1 = 0, b2 = 0, r2 = 0;
  // ln y = b0 + b1 x + b2 ln x, so y = a b^x x^c with a = e^b0, b = e^b1 and c = b2.
  if (!PlaneFromSums(FNumData, sumx, sumlnx, sumxq, sumxlnx, sumlnxq, sumlny, sumxlny, sumlnxlny, sumlnyq, b0, b1,
                     b2, r2))
    return;
  a = static_cast<double>(std::exp(b0));
  b = static_cast<double>(std::exp(b1));
  c = static_cast<double>(b2);
  FitQual = static_cast<double>(r2);
}

void TCurveFit::CalcGaussFit(double& Height, double& Center, double& Width, double& FitQual) const {
  CheckFit("CalcGaussFit", 3, Errs({TCurveFitError::cfeYLE0}));
  Height = Center = Width = FitQual = 0.0;
  Extended b0 = 0, b1 = 0, b2 = 0, r2 = 0;
  // ln y = b0 + b1 x + b2 x^2 with the regressors x and x^2, whose cross and square sums are sum
  // x^3 and sum x^4.
  if (!PlaneFromSums(FNumData, sumx, sumxq, sumxq, sumx3, sumx4, sumlny, sumxlny, sumxqlny, sumlnyq, b0, b1, b2, r2))
    return;
  // Only a parabola in ln y that opens downwards is a bell; otherwise all outputs stay 0.
  if (!(b2 < 0)) return;
  // Completing the square: b0 + b1 x + b2 x^2 = ln Height - (x - Center)^2 / (2 Width^2).
  Center = static_cast<double>(-b1 / (2 * b2));
  Width = static_cast<double>(std::sqrt(-1 / (2 * b2)));
  Height = static_cast<double>(std::exp(b0 - b1 * b1 / (4 * b2)));
  FitQual = static_cast<double>(r2);
}

// ---- splines ----

void TCurveFit::SetSplineNatural1(bool Value) {
  // The boundary settings affect only the interpolating spline.
  FNatural1 = Value;
  FSplineValid = false;
}
void TCurveFit::SetSplineNaturalN(bool Value) {
  FNaturalN = Value;
  FSplineValid = false;
}
void TCurveFit::SetSplineDerivY1(double Value) {
  FY1Dash = Value;
  FSplineValid = false;
}
void TCurveFit::SetSplineDerivYN(double Value) {
  FYNDash = Value;
  FSplineValid = false;
}
void TCurveFit::SetSplineSmoothingFactor(double Value) {
  // The smoothing factor affects only the penalised spline.
  FPSplineSmooth = Value;
  FPenSplineValid = false;
}

void TCurveFit::MergedKnots(std::vector<double>& X, std::vector<double>& Y, std::vector<double>& W) const {
  X.clear();
  Y.clear();
  W.clear();
  const double* Px = FData.Data();
  const double* Py = Px + FData.NrOfRows();
  std::vector<std::pair<double, double>> P;
  P.reserve(static_cast<size_t>(FNumData));
  for (int i = 0; i < FNumData; ++i)
    if (std::isfinite(Px[i]) && std::isfinite(Py[i])) P.emplace_back(Px[i], Py[i]);
  std::sort(P.begin(), P.end());
  for (size_t i = 0; i < P.size();) {
    size_t j = i;
    double S = 0;
    while (j < P.size() && P[j].first == P[i].first) S += P[j++].second;
    X.push_back(P[i].first);
    Y.push_back(S / static_cast<double>(j - i));
    W.push_back(static_cast<double>(j - i));
    i = j;
  }
}

bool TCurveFit::BuildCubicSpline() {
  std::vector<double> X, Y, W;
  MergedKnots(X, Y, W);
  const size_t m = X.size();
  FSplN = static_cast<int>(m);
  // With no usable pairs, FSplN is 0 and CubicSpline returns 0.
  if (m == 0) return true;
  SplSortedX.Resize(static_cast<int>(m));
  SplSortedY.Resize(static_cast<int>(m));
  Spl2Deriv.Resize(static_cast<int>(m));
  std::copy(X.begin(), X.end(), SplSortedX.Data());
  std::copy(Y.begin(), Y.end(), SplSortedY.Data());
  double* y2 = Spl2Deriv.Data();
  // A single knot keeps y2[0] = 0.
  y2[0] = 0.0;
  if (m >= 2) {
    std::vector<double> u(m, 0.0);
    // A natural end has second derivative 0; otherwise the first derivative FY1Dash is prescribed.
    if (FNatural1) {
      y2[0] = u[0] = 0.0;
    } else {
      const double h = X[1] - X[0];
      y2[0] = -0.5;
      u[0] = (3 / h) * ((Y[1] - Y[0]) / h - FY1Dash);
    }
    // Forward elimination of the tridiagonal system for the second derivatives; y2 temporarily
    // holds the elimination factors and u the reduced right-hand sides.
    for (size_t i = 1; i + 1 < m; ++i) {
      const double sig = (X[i] - X[i - 1]) / (X[i + 1] - X[i - 1]);
      const double p = sig * y2[i - 1] + 2;
      y2[i] = (sig - 1) / p;
      const double du = (Y[i + 1] - Y[i]) / (X[i + 1] - X[i]) - (Y[i] - Y[i - 1]) / (X[i] - X[i - 1]);
      u[i] = (6 * du / (X[i + 1] - X[i - 1]) - sig * u[i - 1]) / p;
    }
    double qn = 0, un = 0;
    if (!FNaturalN) {
      const double h = X[m - 1] - X[m - 2];
      qn = 0.5;
      un = (3 / h) * (FYNDash - (Y[m - 1] - Y[m - 2]) / h);
    }
    // The last row with its end condition: qn = un = 0 for a natural end, otherwise the slope
    // FYNDash.
    y2[m - 1] = (un - qn * u[m - 2]) / (qn * y2[m - 2] + 1);
    // Back substitution from the end down to index 0.
    for (size_t k = m - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
  }
  return true;
}

double TCurveFit::CubicSpline(double x) {
  if (!FSplineValid) {
    // Built lazily; the result stays cached until the data or a boundary setting change.
    BuildCubicSpline();
    FSplineValid = true;
  }
  const size_t m = static_cast<size_t>(FSplN);
  if (m == 0) return 0.0;
  const double* X = SplSortedX.Data();
  const double* Y = SplSortedY.Data();
  const double* y2 = Spl2Deriv.Data();
  // A single knot gives a constant.
  if (m == 1) return Y[0];
  if (x < X[0]) {
    const double h = X[1] - X[0];
    // Outside the knots the spline continues as a straight line with the cubic's slope at the end
    // knot.
    const double Slope = (Y[1] - Y[0]) / h - h * (2 * y2[0] + y2[1]) / 6;
    return Y[0] + Slope * (x - X[0]);
  }
  if (x > X[m - 1]) {
    const double h = X[m - 1] - X[m - 2];
    const double Slope = (Y[m - 1] - Y[m - 2]) / h + h * (y2[m - 2] + 2 * y2[m - 1]) / 6;
    return Y[m - 1] + Slope * (x - X[m - 1]);
  }
  const size_t k = FindInterval(X, m, x);
  const double h = X[k + 1] - X[k];
  const double a = (X[k + 1] - x) / h;
  const double b = (x - X[k]) / h;
  // The cubic on [X[k], X[k+1]] from the end values and second derivatives; at a knot a or b is 1
  // and the value is that knot's y.
  return a * Y[k] + b * Y[k + 1] + ((a * a * a - a) * y2[k] + (b * b * b - b) * y2[k + 1]) * (h * h) / 6;
}

bool TCurveFit::BuildSmoothedSpline() {
  std::vector<double> X, Y, W;
  MergedKnots(X, Y, W);
  const size_t m = X.size();
  FPenX.clear();
  FPSplineFQ = 0.0;
  if (m < 3) return false;
  std::vector<double> Sigma(m);
  // Knots merged from more pairs get a smaller sigma and so more weight.
  for (size_t i = 0; i < m; ++i) Sigma[i] = 1 / std::sqrt(W[i]);
  FPenA.assign(m, 0.0);
  FPenB.assign(m, 0.0);
  FPenC.assign(m, 0.0);
  FPenD.assign(m, 0.0);
  // A non-positive or non-finite smoothing factor becomes 0.
  const double Lambda = (FPSplineSmooth > 0 && std::isfinite(FPSplineSmooth)) ? FPSplineSmooth : 0.0;
  // On failure FPenX stays empty, so SmoothedSpline reports Valid as false.
  if (!PenalizedCubicSpline(0, static_cast<int>(m) - 1, Lambda, X, Y, Sigma, FPenA, FPenB, FPenC, FPenD))
    return false;
  FPenX = std::move(X);
  // Fit quality over the stored pairs that took part.
  std::vector<double> Obs, Fit;
  const double* Px = FData.Data();
  const double* Py = Px + FData.NrOfRows();
  for (int i = 0; i < FNumData; ++i) {
    if (!std::isfinite(Px[i]) || !std::isfinite(Py[i])) continue;
    const size_t k = FindInterval(FPenX.data(), m, Px[i]);
    // Each piece is a + b h + c h^2 + d h^3, with h measured from the piece's left knot.
    const double h = Px[i] - FPenX[k];
    Obs.push_back(Py[i]);
    Fit.push_back(FPenA[k] + h * (FPenB[k] + h * (FPenC[k] + h * FPenD[k])));
  }
  // r^2 over all finite stored pairs, not over the merged knots.
  FPSplineFQ = RSquared(Obs, Fit);
  return true;
}

double TCurveFit::SmoothedSpline(double x, double& FitQual, bool& Valid) {
  if (!FPenSplineValid) {
    // Marked valid even after a failed build, so the build is not retried until the data or the
    // smoothing factor change.
    BuildSmoothedSpline();
    FPenSplineValid = true;
  }
  const size_t m = FPenX.size();
  Valid = m >= 3;
  FitQual = Valid ? FPSplineFQ : 0.0;
  if (!Valid) return 0.0;
  const double* X = FPenX.data();
  // Linear continuation with the end knot's coefficients a and b.
  if (x < X[0]) return FPenA[0] + FPenB[0] * (x - X[0]);
  if (x > X[m - 1]) return FPenA[m - 1] + FPenB[m - 1] * (x - X[m - 1]);
  const size_t k = FindInterval(X, m, x);
  const double h = x - X[k];
  return FPenA[k] + h * (FPenB[k] + h * (FPenC[k] + h * FPenD[k]));
}

// ---- ASC text files ----

std::string TCurveFit::ExportAsASC(const std::string& FileName, const std::string& Comment, int Precision) const {
  TTextFile F;
  // errno is cleared so that the message carries a system error only when the failed create set
  // one.
  errno = 0;
  if (!F.Rewrite(FileName)) {
    const int Err = errno;
    std::string Msg = "Cannot create file \"" + FileName + "\"";
    if (Err != 0) Msg += std::string(": ") + std::strerror(Err);
    return Msg;
  }
  std::string Line1 = Comment;
  // Line breaks in the comment would split the header's first line.
  std::replace(Line1.begin(), Line1.end(), '\n', ' ');
  std::replace(Line1.begin(), Line1.end(), '\r', ' ');
  if (Line1.empty()) Line1 = "Exported by NUV TCurveFit component: " + FileName;
  F.WriteLine(Line1);
  // Header after the comment line: column count, row count, the three flags, then the column
  // names.
  F.WriteLine("2\t;nr. of columns");
  F.WriteLine(std::to_string(FNumData) + "\t;nr. of rows");
  F.WriteLine("FALSE TRUE FALSE\t;row attributes, column names, row names");
  F.WriteLine("x   y");
  const double* X = FData.Data();
  const double* Y = X + FData.NrOfRows();
  std::string Line;
  for (int i = 0; i < FNumData; ++i) {
    Line = strff(X[i], 1, Precision);
    Line += '\t';
    Line += strff(Y[i], 1, Precision);
    // A failed write ends the loop; Close then reports the error.
    if (!F.WriteLine(Line)) break;
  }
  if (!F.Close()) return "Error while writing file \"" + FileName + "\"";
  // An empty string means success.
  return "";
}

int TCurveFit::ImportASC(const std::string& FileName) {
  InvalidateCaches();
  std::string Comment;
  int NCols = 0, NRows = 0;
  bool RowAttr = false, ColNames = false, RowNames = false, ColAttr = false;
  const int Head = ReadHeaderOfASC(FileName, Comment, NCols, NRows, RowAttr, ColNames, RowNames, ColAttr);
  // Non-zero codes from the header reader are passed through unchanged; -7 rejects files with
  // column attributes.
  if (Head != 0) return Head;
  if (ColAttr) return -7;
  if (NCols != 2)
    throw ENUVMath2Error("TCurveFit.ImportASC: number of columns must be 2 (is actually " + std::to_string(NCols) +
                         ").");
  TTextFile F;
  if (!F.Reset(FileName)) throw EInOutError("Cannot open file \"" + FileName + "\"");
  std::string Skip;
  // Skips the comment, column count, row count and flag lines, the first four header lines.
  for (int i = 0; i < 4; ++i) F.ReadLine(Skip, 0);
  // One possibly quoted name, character by character; false at the end of the file
  // before the name was complete (a pending unquoted name is completed by it).
  auto ReadName = [this, &F]() {
    // The parser state lives in the members FVNState and FVNName and is reset for each name.
    FVNState = 0;
    FVNName.clear();
    char C = 0;
    while (F.ReadChar(C))
      if (ParseQuotedName(C, '"', FVNName, FVNState)) return true;
    // At end of file, only an unfinished unquoted name (state 1) is completed by feeding it a
    // blank.
    return FVNState == 1 && ParseQuotedName(' ', '"', FVNName, FVNState);
  };
  if (ColNames)
    for (int c = 0; c < NCols; ++c)
      if (!ReadName()) return -6;
  // The values go to a separate store first: a failed import leaves the pairs as
  // they were. The header reader has checked the row count against the file size.
  std::vector<double> Xs, Ys;
  // Pre-allocation is capped at 2^20 values, so a large declared row count does not reserve
  // everything up front.
  Xs.reserve(static_cast<size_t>(std::min(NRows, 1 << 20)));
  Ys.reserve(static_cast<size_t>(std::min(NRows, 1 << 20)));
  for (int r = 0; r < NRows; ++r) {
    double v = 0;
    // The row attribute is read and discarded; a failed read gives -5.
    if (RowAttr && !F.ReadDouble(v)) return -5;
    if (RowNames && !ReadName()) return -6;
    double x = 0, y = 0;
    // A missing name or value gives -6; on any early return the existing pairs and sums are
    // unchanged.
    if (!F.ReadDouble(x) || !F.ReadDouble(y)) return -6;
    Xs.push_back(x);
    Ys.push_back(y);
  }
  F.Close();
  // Only now are the old data replaced: Init clears the sums, flags and extremes.
  Init();
  // The store is sized to exactly NRows; later entries grow it by kGrowRows.
  FData.Resize(2, NRows);
  const size_t Rows = static_cast<size_t>(NRows);
  double* P = FData.Data();
  std::copy(Xs.begin(), Xs.end(), P);
  std::copy(Ys.begin(), Ys.end(), P + Rows);
  // Rebuilds sums, extremes and flags for the imported pairs.
  for (size_t i = 0; i < Rows; ++i) AdjustSums(Xs[i], Ys[i]);
  FNumData = NRows;
  InvalidateCaches();
  return 0;
}

}  // namespace nuv
