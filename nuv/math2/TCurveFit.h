// File: nuv/math2/TCurveFit.h
// TCurveFit: bivariate statistics of a stream of (x, y) pairs kept as running sums in
// 80-bit extended precision plus the stored pairs: means, deviations, Pearson,
// Spearman and Kendall correlations, line, parabola, polynomial, circle, transformed-
// variable and spline fits, regression ANOVA, and the ASC text export and import.
//
// ASC text file (written by ExportAsASC, read by ImportASC and ReadHeaderOfASC), every
// line ended by CR LF, fields separated by one TAB:
//   1. comment
//   2. "2" TAB ";nr. of columns"
//   3. number of pairs TAB ";nr. of rows"
//   4. "FALSE TRUE FALSE" TAB ";row attributes, column names, row names"
//   5. "x   y" (the column names)
//   6. one line per pair: x TAB y, fixed-point with the chosen number of decimals.
//
// The regression and spline functions on matrices are in nuv/math2/regression.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "nuv/base/Types.h"
#include "nuv/math2/Math2Error.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Runtime.h"
#include "nuv/platform/TObject.h"
#include "nuv/vector/TVector.h"

namespace nuv {

// Reasons why a family of transformed sums is unusable: some x <= 0 (no ln x), some
// y <= 0 (no ln y), some |x| <= 1e-30 (no 1/x), some |y| <= 1e-30 (no 1/y).
enum class TCurveFitError : uint8_t { cfeXLE0, cfeYLE0, cfeXEQ0, cfeYEQ0 };

// A set of TCurveFitError values.
class TCurveFitErrors {
 public:
  constexpr TCurveFitErrors() = default;
  constexpr bool Contains(TCurveFitError E) const { return (FBits & Bit(E)) != 0; }
  constexpr void Include(TCurveFitError E) { FBits = static_cast<uint8_t>(FBits | Bit(E)); }
  constexpr void Exclude(TCurveFitError E) { FBits = static_cast<uint8_t>(FBits & ~Bit(E)); }
  constexpr void Clear() { FBits = 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr bool operator==(const TCurveFitErrors&) const = default;

 private:
  static constexpr uint8_t Bit(TCurveFitError E) { return static_cast<uint8_t>(1u << (static_cast<unsigned>(E) & 7u)); }
  uint8_t FBits = 0;
};

class NUV_API TCurveFit : public TComponent {
 public:
  // Data matrix of 2 columns x 1000 rows, Kendall counts 0, all caches invalid,
  // SplineSmoothingFactor 0.5, natural spline ends with end derivatives 0, then Init.
  explicit TCurveFit(TComponent* AOwner = nullptr);
  ~TCurveFit() override;
  std::string ClassName() const override { return "TCurveFit"; }

  // ---- data entry ----
  // All sums 0, no pairs, the data matrix filled with 0 (its size is kept), extremes
  // at +-1.7976931348623157e308 (MinX = MinY = largest double, MaxX = MaxY = its
  // negative), no error flags.
  void Init();
  // Adds the pair to the sums (AdjustSums) and stores it as pair NumData + 1 (the data
  // matrix grows by 1000 rows when full); clears the spline and Kendall caches.
  // Returns the new number of pairs.
  int EnterStatValue(double x, double y);
  // Adds one pair to the extremes and to every running sum (see TCurveFit.cpp for the
  // terms and the error flags). Does not store the pair.
  void AdjustSums(double x, double y);
  // Removes pair Index (1..NumData): every sum loses exactly the terms AdjustSums added
  // for it, later pairs move up by one. Extremes and error flags stay as they are. Any
  // Index clears the spline and Kendall caches; an Index outside 1..NumData changes
  // nothing else.
  void RemoveStatValue(int Index);
  // Exchanges x and y in the extremes, in the sums (x-sums with their y-twins, the
  // sum of x - y negated) and in every row of the data matrix. Error flags and caches
  // are not changed.
  void FlipXY();

  // Stored x (y) of pair i; 0 outside 1..NumData.
  double DataX(int i) const;
  double DataY(int i) const;
  // The data matrix: column 1 x, column 2 y, row i pair i (rows beyond NumData are 0;
  // the matrix grows in steps of 1000 rows).
  const TMatrix& DataMatrix() const { return FData; }
  // Which transformed sums are unusable (set while entering, never cleared by removal).
  TCurveFitErrors ErrIndic() const { return FErrIndic; }

  // ---- read-only properties ----
  int NumData() const { return FNumData; }
  double MinX() const { return FMinX; }
  double MaxX() const { return FMaxX; }
  double MinY() const { return FMinY; }
  double MaxY() const { return FMaxY; }
  // sum / n; 0 without pairs.
  double MeanX() const;
  double MeanY() const;
  double MeanDiff() const;
  // sqrt|(S2 - S1^2 / n) / (n - 1)| of x, y and x - y from the running sums; 0 for
  // fewer than 3 pairs.
  double StdDevX() const;
  double StdDevY() const;
  double StdDevDiff() const;
  // Small-sample skewness and kurtosis of the stored x (y) (TMatrix::SkewKurtSample
  // over rows 1..NumData); 0 for fewer than 4 pairs.
  double SkewnessX() const;
  double SkewnessY() const;
  double KurtosisX() const;
  double KurtosisY() const;
  // Pearson's r (GetRxy).
  double CorrCoeff() const { return GetRxy(); }
  // Pearson's r from the running sums: 0 for n < 3, for sum x^2 <= 0 or sum y^2 <= 0,
  // and when Sxx = sum x^2 - (sum x)^2/n or Syy is exactly 0; else
  // (sum xy - sum x sum y / n) / sqrt|Sxx Syy|.
  double GetRxy() const;
  // Spearman's rank correlation with mid-ranks and the tie correction; 0 for n < 3.
  double SpearmanRankCorr() const;
  // Kruskal's gamma (C - D) / (C + D) of the pair counts; 0 when C + D = 0.
  double KruskalGamma();
  // Mean direction of the stored x (y) taken as angles in degrees (CalcMeanDegrees).
  double MeanAngleX() const { return CalcMeanDegrees(1); }
  double MeanAngleY() const { return CalcMeanDegrees(2); }

  // ---- spline parameters (setters invalidate the cached spline) ----
  bool SplineNatural1() const { return FNatural1; }
  void SetSplineNatural1(bool Value);
  bool SplineNaturalN() const { return FNaturalN; }
  void SetSplineNaturalN(bool Value);
  double SplineDerivY1() const { return FY1Dash; }
  void SetSplineDerivY1(double Value);
  double SplineDerivYN() const { return FYNDash; }
  void SetSplineDerivYN(double Value);
  double SplineSmoothingFactor() const { return FPSplineSmooth; }
  void SetSplineSmoothingFactor(double Value);

  // ---- statistics and fits ----
  // Quartiles of the stored x (y) by TMatrix::Quartiles over rows 1..NumData; its
  // result. Without pairs: false with all three 0.
  bool QuartilesX(double& Q1, double& Q2, double& Q3) const;
  bool QuartilesY(double& Q1, double& Q2, double& Q3) const;
  // n = NumData always; means for n > 0; deviations and r (GetRxy rules) for n >= 3;
  // every other output 0.
  void CalcStatistics(int& n, double& MeanX, double& MeanY, double& StdevX, double& StdevY, double& MeanDiff,
                      double& StdevDiff, double& rxy) const;
  // y = k x + d by least squares on the data centred at the means (TMatrix::MeanVar);
  // FitQual = r^2 (1 when y is constant). Outputs 0 when all x are equal. Fewer than
  // 2 pairs: ENUVMath2Error "CalcLinFit: not enough data points".
  void CalcLinFit(double& k, double& d, double& FitQual) const;
  // y = k0 + k1 x + k2 x^2 by least squares on centred data; FitQual = r^2 (1 when y
  // is constant). Fewer than 3 pairs: ENUVMath2Error "CalcParabolFit: not enough data
  // points".
  void CalcParabolFit(double& k0, double& k1, double& k2, double& FitQual) const;
  // y = k[0] + sum_j k[j] x^j (j = 1..Order) by the SVD least-squares solver (singular
  // values below 1e-14 of the largest are dropped and set NearSingular); FitQual =
  // r^2 between y and the fitted values (0 when either is constant). Returns the
  // solver's result. k must hold Order + 1 elements: a shorter k, or no pairs, gives
  // false with nothing written but FitQual = 0 and NearSingular = false.
  bool CalcPolyFit(uint8_t Order, std::span<double> k, double& FitQual, bool& NearSingular) const;
  // y = k[0] + sum_j k[j] (x - XShift)^j, solved on ((x - XShift)/s)^j with s the
  // standard deviation of x (1 when that is 0 or not positive) against y - mean y.
  // XShift = 0 on entry selects (and returns) the mean of x. Same results and
  // failures as CalcPolyFit; FitQual is r^2 between y - mean y and the fitted values.
  bool CalcCenteredPolyFit(uint8_t Order, std::span<double> k, double& XShift, double& FitQual,
                           bool& NearSingular) const;
  // Algebraic least-squares circle (Kasa) from the running sums. All outputs are set
  // to 0 first. ENUVMath2Error "CalcCircleFit: not enough data points" for fewer
  // than 3 pairs, "CalcCircleFit: radius is infinite" for collinear data.
  void CalcCircleFit(double& Radius, double& CenterX, double& CenterY) const;
  // Analysis of variance of a regression whose observed values were entered as x and
  // estimated values as y, with NumRegressors regressors (plus a constant when
  // InclConst). dfReg = NumRegressors, dfTot = n - 1 (n without constant), dfRes =
  // dfTot - dfReg; SS and MS as usual, MS = 0 when its df is not positive; F = 0 when
  // MSReg = 0, 1e10 when MSRes = 0, else MSReg / MSRes.
  void CalcAnovaReg(int NumRegressors, bool InclConst, int& dfReg, int& dfRes, int& dfTot, double& SSRes,
                    double& SSReg, double& SSTot, double& MSRes, double& MSReg, double& F) const;
  // Kendall's tau-b from the pair counts; p = two-sided normal p-value
  // ErfcApprox(|tau / sigma| / sqrt 2) (= 1 - ErfApprox(..) without its cancellation,
  // relative accuracy about 1e-7 down to the smallest doubles), sigma = sqrt((4n + 10)
  // / (9 n (n - 1))). 0 (and p = 0) when the denominator is 0.
  double KendallsTau(double& p);
  // Counts the concordant and discordant pairs, the pairs tied in y only and those
  // tied in x only (all 0 for n < 3) and marks the counts valid.
  void BasicRankCounts();
  // Mean direction in degrees, in [0, 360), of the values of data column 1 or 2 taken
  // as angles in degrees: atan(S/C) of the sine and cosine sums, moved into its
  // quadrant. 90 for C = 0 < S, 270 for C = 0 > S, and 0 when both sums are 0 (no
  // pairs, or directions that cancel). Any other column: 0.
  double CalcMeanDegrees(int Column) const;

  // ---- transformed-variable fits from the running sums ----
  // Each is a straight-line (or, Hoerl and Gauss, three-parameter) least-squares fit
  // in transformed variables; FitQual is r^2 of that transformed fit (1 when the
  // transformed response is constant). Too few pairs (2, 3 for Hoerl and Gauss)
  // raise ENUVMath2Error "<name>: not enough data points"; data outside the domain of
  // the transformation (see ErrIndic) raise "<name>: data are out of range for this
  // transformation". A singular system (all x equal) leaves every output 0.
  // y = k0 + k1 / x                 (no x practically 0)
  void CalcHyperbolFit(double& k0, double& k1, double& FitQual) const;
  // y = 1 / (k0 + k1 x)              (no y practically 0)
  void CalcReciLinFit(double& k0, double& k1, double& FitQual) const;
  // y = x / (k0 x + k1), i.e. 1/y = k0 + k1 / x   (no x or y practically 0)
  void CalcReciHyperbolFit(double& k0, double& k1, double& FitQual) const;
  // y = k0 + k1 ln x                 (x > 0)
  void CalcLogFit(double& k0, double& k1, double& FitQual) const;
  // y = 1 / (k0 + k1 ln x)           (x > 0, no y practically 0)
  void CalcReciLogFit(double& k0, double& k1, double& FitQual) const;
  // y = k0 x^k1, fitted as ln y = ln k0 + k1 ln x   (x > 0, y > 0)
  void CalcPowerFit(double& k0, double& k1, double& FitQual) const;
  // y = k0 e^(k1 x), fitted as ln y = ln k0 + k1 x   (y > 0)
  void CalcExponentialFit(double& k0, double& k1, double& FitQual) const;
  // y = a b^x x^c, fitted as ln y = ln a + x ln b + c ln x   (x > 0, y > 0)
  void CalcHoerlFit(double& a, double& b, double& c, double& FitQual) const;
  // y = Height exp(-(x - Center)^2 / (2 Width^2)), fitted as a parabola in ln y
  // (y > 0). A parabola that does not open downwards is no peak: all outputs 0.
  void CalcGaussFit(double& Height, double& Center, double& Width, double& FitQual) const;

  // ---- splines through the stored pairs ----
  // Knots are the distinct x in ascending order; pairs with equal x count as one knot
  // at the mean of their y (and, for the smoothing spline, with their number as weight).
  // Interpolating cubic spline at x with the end conditions SplineNatural1 (second
  // derivative 0, else first derivative SplineDerivY1) and SplineNaturalN /
  // SplineDerivYN. Beyond the end knots the spline continues as the straight line with
  // its end slope. One knot: its y; no pairs: 0. Cached until the data or a spline
  // parameter changes.
  double CubicSpline(double x);
  // Smoothing spline at x: the natural cubic spline f minimising
  //   sum_k w_k (ybar_k - f(x_k))^2 + SplineSmoothingFactor * integral f''(x)^2 dx
  // (PenalizedCubicSpline; w_k = pairs at knot k). FitQual receives r^2 between the
  // stored y and the spline at their x. Beyond the end knots: the straight line with
  // the end slope. Valid is false (result 0, FitQual 0) for fewer than 3 knots.
  double SmoothedSpline(double x, double& FitQual, bool& Valid);

  // ---- ASC text files ----
  // Writes the pairs as an ASC file (see above); control line feeds (CR, LF) in
  // Comment become blanks; an empty Comment is replaced by "Exported by NUV TCurveFit
  // component: " + FileName. Values by strff(v, 1, Precision). Returns "" on success,
  // else the message of the failure (a file that cannot be created is not written).
  std::string ExportAsASC(const std::string& FileName, const std::string& Comment, int Precision) const;
  // Reads an ASC file of two columns, replacing the pairs, sums, extremes and error
  // flags on success. 0 on success; the non-zero codes of ReadHeaderOfASC; -7 for a
  // file with column attributes; -5 when a row attribute cannot be read; -6 when a
  // value, a row name or a column name cannot be read (also at the end of the file).
  // A failed import keeps the pairs and sums it had. Another column count raises
  // ENUVMath2Error "TCurveFit.ImportASC: number of columns must be 2 (is actually
  // <count>).". A file that cannot be opened after its header was read raises
  // EInOutError. Every call clears the caches.
  int ImportASC(const std::string& FileName);

 private:
  // The running sums: terms of one pair, added with Sign = +1 or removed with -1.
  void ApplyPair(double x, double y, int Sign, bool SetFlags);
  void InvalidateCaches();
  double SkewOrKurt(int Column, bool Kurt) const;
  bool Quartiles(int Column, double& Q1, double& Q2, double& Q3) const;
  // Distinct x ascending with the mean y (and count) of each; false for none.
  void MergedKnots(std::vector<double>& X, std::vector<double>& Y, std::vector<double>& W) const;
  bool BuildCubicSpline();
  bool BuildSmoothedSpline();
  void CheckFit(const char* Name, int MinPoints, TCurveFitErrors Forbidden) const;
  // The fits of a straight line to transformed data: CheckFit(Name, 2, Forbidden), the
  // line from the sums; k0 = a (exp(a) with ExpOfK0), k1 = b, FitQual = r^2, all 0
  // when there is no line.
  void LineFit(const char* Name, TCurveFitErrors Forbidden, Extended Su, Extended Sv, Extended Suu, Extended Svv,
               Extended Suv, bool ExpOfK0, double& k0, double& k1, double& FitQual) const;
  bool PolyFitCore(uint8_t Order, std::span<double> k, double Shift, double Scale, double YShift,
                   double& FitQual, bool& NearSingular) const;

  // running sums (80-bit)
  Extended sumx = 0, sumy = 0, sumxq = 0, sumyq = 0, sumDiff = 0, SumDiffq = 0, sumxy = 0, sumx2y = 0, sumxy2 = 0,
           sumx3 = 0, sumy3 = 0, sumx4 = 0, sumy4 = 0, sum1byy = 0, sum1byxy = 0, sum1byyq = 0, sumxbyy = 0,
           sumybyx = 0, sum1byx = 0, sum1byxq = 0, sumlnx = 0, sumlnxlny = 0, sumlnxq = 0, sumylny = 0,
           sumylnx = 0, sumxlnx = 0, sumlnxbyy = 0, sumlnybyx = 0, sumlny = 0, sumlnyq = 0, sumxlny = 0,
           sumxqlny = 0, sumyqlnx = 0;
  int FNumData = 0;
  double FMinX = 0, FMaxX = 0, FMinY = 0, FMaxY = 0;
  bool FNatural1 = true, FNaturalN = true;
  double FY1Dash = 0, FYNDash = 0;
  int FVNState = 0;
  std::string FVNName;
  TCurveFitErrors FErrIndic;
  TVector Spl2Deriv, SplSortedX, SplSortedY;
  int FSplN = 0;  // knots of the cached interpolating spline
  TMatrix FData;
  bool FSplineValid = false, FPenSplineValid = false;
  double FPSplineSmooth = 0.5;
  double FPSplineFQ = 0;
  // Kendall pair counts (64-bit: n (n - 1) / 2 exceeds 32 bits beyond 65536 pairs).
  bool FKendallValid = false;
  int64_t FKendallConcord = 0, FKendallDiscord = 0, FKendallTies1 = 0, FKendallTies2 = 0;
  // smoothing-spline knots and coefficients (a + b h + c h^2 + d h^3 on [x_k, x_k+1])
  std::vector<double> FPenX, FPenA, FPenB, FPenC, FPenD;
};

}  // namespace nuv
