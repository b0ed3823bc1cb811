// Statistics of blocks of a TMatrix, column and row transformations, sorting of rows
// and columns, edge vectors, searching and distances between objects (rows).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <stdexcept>
#include <vector>

#include "nuv/math1/sorting.h"
#include "nuv/matrix/MatCommon.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/SimdKernels.h"
#include "nuv/vector/TIntVector.h"

namespace nuv {

// Computes statistics over rectangular blocks of the matrix, transforms whole columns or rows in
// place, builds per-line summary vectors, searches values, and computes distances between rows
// treated as objects. Storage is column-major: element (column c, row r) sits at Mat[(c - 1) *
// FNRow + r - 1], so most loops take one column pointer and walk its rows. Every block statistic
// first clamps its 1-based bounds through NUV_BLOCK, and an empty block yields zeros or false
// instead of touching storage. The line transformations compute a statistic for each line through
// those block functions, rewrite the line with TransformLine, and call Changed() once at the end.
// CalcDistMat fills a symmetric distance matrix, writing raw storage when the destination has no
// OnChange handler and going through SetVal otherwise.
const std::array<std::string, 6> DistModeId = {"Jaccard coefficient", "Manhattan",        "Euclidean",
                                               "squared Euclidean",   "Dice coefficient", "user defined"};

namespace {

// A validated block: columns C0..C1, rows R0..R1 (1-based, inclusive; empty when the
// matrix has no columns or no rows).
struct TBlock {
  int C0, C1, R0, R1;
  int NCols() const { return C1 >= C0 ? C1 - C0 + 1 : 0; }
  int NRows() const { return R1 >= R0 ? R1 - R0 + 1 : 0; }
  // The multiplication is done in size_t so that large blocks cannot overflow int; for example,
  // 100000 columns by 100000 rows gives 1e10 elements.
  size_t Count() const { return static_cast<size_t>(NCols()) * static_cast<size_t>(NRows()); }
};

// Values above INT_MAX come back as INT_MAX. The callers only pass counts, so v is never negative
// here.
int SaturateToInt(int64_t v) {
  return v > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(v);
}

}  // namespace

// The block of the public statistics.
#define NUV_BLOCK(B, LC, LR, HC, HR) \
  int B##c0 = (LC), B##c1 = (HC), B##r0 = (LR), B##r1 = (HR); \
  MakeValidColRange(B##c0, B##c1);                            \
  MakeValidRowRange(B##r0, B##r1);                            \
  const TBlock B{B##c0, B##c1, B##r0, B##r1}

// ===================================================================================
// block statistics
// ===================================================================================

double TMatrix::Sum(int LoC, int LoR, int HiC, int HiR) const {
  // An empty block returns 0.0.
  NUV_BLOCK(B, LoC, LoR, HiC, HiR);
  double s = 0.0;
  for (int c = B.C0; c <= B.C1; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
    for (int r = B.R0; r <= B.R1; ++r) s += Col[r - 1];
  }
  return s;
}

// Uses one pass of running sums: Variance is (S2 - S1^2/n)/(n - 1), the n - 1 form. For the values
// 1, 2, 3 this gives S1 = 6, S2 = 14, Mean = 2 and Variance = (14 - 12)/2 = 1.
void TMatrix::MeanVar(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean, double& Variance) const {
  NUV_BLOCK(B, LowCol, LowRow, HighCol, HighRow);
  Mean = 0.0;
  Variance = 0.0;
  const size_t N = B.Count();
  if (N == 0) return;
  double S1 = 0.0, S2 = 0.0;
  for (int c = B.C0; c <= B.C1; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
    for (int r = B.R0; r <= B.R1; ++r) {
      const double x = Col[r - 1];
      S1 += x;
      S2 += x * x;
    }
  }
  const double n = static_cast<double>(N);
  Mean = S1 / n;
  // Blocks of one or two elements report a Variance of 1.0 instead of computing it. An empty block
  // has already returned with both outputs at 0.
  Variance = N >= 3 ? (S2 - S1 * S1 / n) / (n - 1.0) : 1.0;
}

void TMatrix::MinMax(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum, double& Maximum) const {
  NUV_BLOCK(B, LowCol, LowRow, HighCol, HighRow);
  // For an empty block the extremes stay at these starting values, so Minimum > Maximum tells the
  // caller that nothing was scanned.
  Minimum = uc_MaxReal;
  Maximum = -uc_MaxReal;
  for (int c = B.C0; c <= B.C1; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
    for (int r = B.R0; r <= B.R1; ++r) {
      const double x = Col[r - 1];
      if (!(x >= Minimum)) Minimum = x;  // smaller, or not comparable
      if (x > Maximum) Maximum = x;
    }
  }
}

// Computes exp(mean of log x). For the values 1 and 4: (0 + ln 4)/2 = ln 2, so the result is 2.
double TMatrix::GeometricMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  NUV_BLOCK(B, LowCol, LowRow, HighCol, HighRow);
  if (B.Count() == 0) return 0.0;
  bool AnyZero = false;
  double s = 0.0;
  for (int c = B.C0; c <= B.C1; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
    for (int r = B.R0; r <= B.R1; ++r) {
      const double x = Col[r - 1];
      if (x < 0.0) throw ENUVMatrixError(ComponentMessage(this, "negative argument passed to GeometricMean"));
      // A zero does not stop the scan, so a negative value later in the block still throws.
      if (x == 0.0)
        AnyZero = true;
      else
        s += std::log(x);
    }
  }
  if (AnyZero) return 0.0;
  // Dividing by the two sizes one after the other avoids forming their int product.
  return std::exp(s / B.NRows() / B.NCols());
}

// Returns the element count divided by the sum of reciprocals; for the values 1 and 4 that is
// 2/1.25 = 1.6. The first non-positive element throws.
double TMatrix::HarmonicMean(int LowCol, int LowRow, int HighCol, int HighRow) const {
  NUV_BLOCK(B, LowCol, LowRow, HighCol, HighRow);
  if (B.Count() == 0) return 0.0;
  double s = 0.0;
  for (int c = B.C0; c <= B.C1; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
    for (int r = B.R0; r <= B.R1; ++r) {
      const double x = Col[r - 1];
      if (x <= 0.0)
        throw ENUVMatrixError(ComponentMessage(this, "negative or zero argument passed to HarmonicMean"));
      s += 1.0 / x;
    }
  }
  return static_cast<double>(B.NRows()) * static_cast<double>(B.NCols()) / s;
}

// Makes two passes: the first finds the mean, the second accumulates the central moments. NumData
// is set before any early return, so callers always get the count.
void TMatrix::SkewKurtIntern(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis,
                             int& NumData) const {
  NUV_BLOCK(B, LowCol, LowRow, HighCol, HighRow);
  Skewness = 0.0;
  Kurtosis = 0.0;
  const size_t N = B.Count();
  NumData = SaturateToInt(static_cast<int64_t>(N));
  if (N < 2) return;
  const double n = static_cast<double>(N);
  double S1 = 0.0;
  for (int c = B.C0; c <= B.C1; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
    for (int r = B.R0; r <= B.R1; ++r) S1 += Col[r - 1];
  }
  const double m = S1 / n;
  double D1 = 0.0, D2 = 0.0, D3 = 0.0, D4 = 0.0;
  for (int c = B.C0; c <= B.C1; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
    for (int r = B.R0; r <= B.R1; ++r) {
      const double d = Col[r - 1] - m;
      const double d2 = d * d;
      D1 += d;
      D2 += d2;
      D3 += d2 * d;
      D4 += d2 * d2;
    }
  }
  // D1 would be zero in exact arithmetic; subtracting D1^2/n removes its rounding residue. The
  // spread uses n - 1 while the moments below are divided by n.
  const double s = std::sqrt((D2 - D1 * D1 / n) / (n - 1.0));
  // A constant block has zero spread, so both outputs stay at 0 rather than dividing by zero.
  if (s == 0.0) return;
  const double s2 = s * s;
  Skewness = D3 / n / (s2 * s);
  // The 3 is subtracted so that Kurtosis is excess kurtosis.
  Kurtosis = D4 / n / (s2 * s2) - 3.0;
}

void TMatrix::SkewKurt(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness, double& Kurtosis) const {
  int N = 0;
  SkewKurtIntern(LowCol, LowRow, HighCol, HighRow, Skewness, Kurtosis, N);
}

// Rescales the results of SkewKurtIntern with factors for small samples. For example, with n = 4
// the Skewness becomes 16 S/(3 * 2), which is 8/3 times the plain value. Fewer than four elements
// give 0 for both outputs.
void TMatrix::SkewKurtSample(int LowCol, int LowRow, int HighCol, int HighRow, double& Skewness,
                             double& Kurtosis) const {
  int N = 0;
  double S = 0.0, K = 0.0;
  SkewKurtIntern(LowCol, LowRow, HighCol, HighRow, S, K, N);
  Skewness = 0.0;
  Kurtosis = 0.0;
  if (N < 4) return;
  const double n = N;
  Skewness = n * (n * S) / ((n - 1) * (n - 2));
  Kurtosis = n * (n * (K + 3)) * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
}

// Copies the block into a buffer, sorts it, and reads each quartile at position (n + 1)p with
// linear interpolation. For 1, 2, 3, 4 the positions are 1.25, 2.5 and 3.75, giving 1.25, 2.5 and
// 3.75. Returns false only for an empty block.
bool TMatrix::Quartiles(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2, double& Q3) const {
  NUV_BLOCK(B, LowCol, LowRow, HighCol, HighRow);
  Q1 = Q2 = Q3 = 0.0;
  const size_t N = B.Count();
  if (N == 0) return false;
  std::vector<double> a = NewMatStore<double>(this, N);
  size_t k = 0;
  for (int c = B.C0; c <= B.C1; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
    for (int r = B.R0; r <= B.R1; ++r) a[k++] = Col[r - 1];
  }
  SortArray(std::span<double>(a), true);
  if (N < 2) {
    Q1 = Q2 = Q3 = a[0];
    return true;
  }
  const double n = static_cast<double>(N);
  auto Quart = [&](double p) {
    const double pos = (n + 1.0) * p;
    const double kd = std::trunc(pos);
    const double f = pos - kd;
    // A position below 1 uses the first element; for N = 2, Q1 has position 0.75. A position at or
    // beyond n uses the last element, so a[kk] is never read out of range.
    if (kd == 0.0) return a[0];
    if (kd >= n) return a[N - 1];
    const size_t kk = static_cast<size_t>(kd);  // 1-based a_k is a[kk - 1]
    return a[kk - 1] + (a[kk] - a[kk - 1]) * f;
  };
  Q1 = Quart(0.25);
  Q2 = Quart(0.5);
  Q3 = Quart(0.75);
  return true;
}

// Copies the block and lets QuickSelect place only the element at the rank PercentileRank gives,
// without a full sort. QNormalizeLines asks for the median with 50.0, so prob is taken on a
// percent scale.
double TMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow) const {
  NUV_BLOCK(B, LowCol, LowRow, HighCol, HighRow);
  const size_t N = B.Count();
  if (N == 0) return 0.0;
  // The element count must fit in int because the rank and the selection bounds are int.
  if (N > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw ENUVMatrixError(ComponentMessage(this, "not enough memory on heap"));
  std::vector<double> a = NewMatStore<double>(this, N);
  size_t k = 0;
  for (int c = B.C0; c <= B.C1; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
    for (int r = B.R0; r <= B.R1; ++r) a[k++] = Col[r - 1];
  }
  const int n = static_cast<int>(N);
  return QuickSelect(std::span<double>(a), PercentileRank(n, prob), 0, n - 1);
}

// Draws SampleSize elements with replacement, picking column and row offsets independently. The
// exact version is used when SampleSize is not positive.
double TMatrix::Percentile(double prob, int LowCol, int LowRow, int HighCol, int HighRow, int SampleSize) const {
  if (SampleSize <= 0) return Percentile(prob, LowCol, LowRow, HighCol, HighRow);
  NUV_BLOCK(B, LowCol, LowRow, HighCol, HighRow);
  if (B.Count() == 0) return 0.0;
  std::vector<double> a = NewMatStore<double>(this, static_cast<size_t>(SampleSize));
  // The generator is reseeded on every call, so repeated calls can return different values.
  Randomize();
  const int NC = B.NCols(), NR = B.NRows();
  for (int s = 0; s < SampleSize; ++s) {
    const int c = B.C0 + Random(NC);
    const int r = B.R0 + Random(NR);
    a[static_cast<size_t>(s)] = Mat[static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow) + static_cast<size_t>(r - 1)];
  }
  return QuickSelect(std::span<double>(a), PercentileRank(SampleSize, prob), 0, SampleSize - 1);
}

// Bins are 1-based: bin b covers [FirstBin + (b - 1)w, FirstBin + bw). For example, FirstBin 0,
// LastBin 10 and width 2 give 5 intervals, 6 bins and Upper = 12: the value 11.9 goes to bin 6, 12
// counts as overflow and -0.1 as underflow. Returns false for a null Histo, a width that is not
// positive, or more than 500 intervals.
bool TMatrix::Histogram(int LoX, int LoY, int HiX, int HiY, double FirstBin, double LastBin, double BinWidth,
                        TIntVector* Histo, int& Underflow, int& Overflow, int& MaxCnt) const {
  if (Histo == nullptr || !(BinWidth > 0.0)) return false;
  const double Intervals = std::nearbyint(std::fabs(LastBin - FirstBin) / BinWidth);
  if (!(Intervals <= 500.0)) return false;  // also NaN and infinite bounds
  const int K = static_cast<int>(Intervals);
  NUV_BLOCK(B, LoX, LoY, HiX, HiY);
  const int NBins = K + 1;
  if (Histo->NrOfElem() != NBins) Histo->Resize(NBins);
  Histo->Clear();
  Underflow = Overflow = MaxCnt = 0;
  const double Upper = LastBin + BinWidth;
  // When Histo has an OnChange handler, each count goes through SetElem so the handler sees every
  // increment. Otherwise the counts gather in local 64-bit slots and are written in one pass at
  // the end.
  const bool PerIncrement = static_cast<bool>(Histo->OnChange());
  // There is one extra slot so that the 1-based Bin can index the vector directly.
  std::vector<int64_t> Counts(static_cast<size_t>(NBins) + 1, 0);
  int64_t Under = 0, Over = 0, Max = 0;
  for (int c = B.C0; c <= B.C1; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow);
    for (int r = B.R0; r <= B.R1; ++r) {
      const double v = Col[r - 1];
      // A NaN fails this comparison and is therefore counted as underflow.
      if (!(v >= FirstBin)) {
        ++Under;
        continue;
      }
      if (v >= Upper) {
        ++Over;
        continue;
      }
      const double T = std::trunc((v - FirstBin) / BinWidth);
      // With FirstBin 0, LastBin 9 and width 2, nearbyint(4.5) rounds to 4, which gives 5 bins and
      // Upper = 11. The value 10.5 then has T = 5 and lands here as overflow.
      if (!(T < NBins)) {  // beyond the last bin when the bounds are not whole widths apart
        ++Over;
        continue;
      }
      const int Bin = static_cast<int>(T) + 1;
      if (PerIncrement) {
        const int New = SaturateToInt(static_cast<int64_t>(Histo->Elem(Bin)) + 1);
        Histo->SetElem(Bin, New);
        Max = std::max<int64_t>(Max, New);
      } else {
        Max = std::max(Max, ++Counts[static_cast<size_t>(Bin)]);
      }
    }
  }
  Underflow = SaturateToInt(Under);
  Overflow = SaturateToInt(Over);
  MaxCnt = SaturateToInt(Max);
  if (!PerIncrement) {
    for (int b = 1; b <= NBins; ++b) Histo->Data()[b - 1] = SaturateToInt(Counts[static_cast<size_t>(b)]);
    // The empty flag is cleared only when at least one value fell into a bin.
    if (Max > 0) Histo->SetIsEmpty(false);
  }
  return true;
}

// Computes the Pearson correlation over all elements, pairing elements at the same storage
// position. A null argument or fewer than three elements gives 0; unequal shapes throw.
double TMatrix::Correlate(const TMatrix* OtherMat) const {
  if (OtherMat == nullptr) return 0.0;
  if (OtherMat->FNCol != FNCol || OtherMat->FNRow != FNRow)
    throw ENUVMatrixError(ComponentMessage(this, "matrices do not match"));
  const size_t N = NElem();
  if (N <= 2) return 0.0;
  double Sx = 0.0, Sy = 0.0, Sxx = 0.0, Syy = 0.0, Sxy = 0.0;
  const double* X = Mat.data();
  const double* Y = OtherMat->Mat.data();
  for (size_t k = 0; k < N; ++k) {
    const double x = X[k], y = Y[k];
    Sx += x;
    Sy += y;
    Sxx += x * x;
    Syy += y * y;
    Sxy += x * y;
  }
  // An all-zero matrix on either side returns 0 before any division.
  if (Sxx <= 0.0 || Syy <= 0.0) return 0.0;
  const double n = static_cast<double>(N);
  const double Qx = Sxx - Sx * Sx / n;
  const double Qy = Syy - Sy * Sy / n;
  // A constant matrix has zero spread, so it returns 0. fabs keeps the square root real when
  // rounding leaves one of the two factors slightly negative.
  if (Qx == 0.0 || Qy == 0.0) return 0.0;
  return (Sxy - Sx * Sy / n) / std::sqrt(std::fabs(Qx * Qy));
}

// ===================================================================================
// column and row transformations
// ===================================================================================

// The line transformations: line i is column i, or row i with ByRows. LineBlock gives
// its block for the statistics, TransformLine applies x <- F(x) to its elements.
void TMatrix::LineBlock(bool ByRows, int i, int& LoC, int& LoR, int& HiC, int& HiR) const {
  // Column i becomes the block of columns i..i and rows 1..FNRow; row i becomes columns 1..FNCol
  // and rows i..i.
  LoC = ByRows ? 1 : i;
  HiC = ByRows ? FNCol : i;
  LoR = ByRows ? i : 1;
  HiR = ByRows ? i : FNRow;
}

// Walking a row steps through memory by FNRow, while a column is contiguous. The index i is not
// checked here, so callers pass 1..FNRow or 1..FNCol.
template <class F>
void TMatrix::TransformLine(bool ByRows, int i, F&& Fn) {
  const size_t NR = static_cast<size_t>(FNRow);
  if (ByRows) {
    for (int c = 0; c < FNCol; ++c) {
      double& x = Mat[static_cast<size_t>(c) * NR + static_cast<size_t>(i - 1)];
      x = Fn(x);
    }
  } else {
    double* Col = Mat.data() + static_cast<size_t>(i - 1) * NR;
    for (size_t r = 0; r < NR; ++r) Col[r] = Fn(Col[r]);
  }
}

// A line of 1, 2, 3 has mean 2 and sd 1 and becomes -1, 0, 1. Because MeanVar reports variance 1
// for lines of one or two elements, such lines are only centred. Means and StdDevs are not resized
// here, unlike in MeanCenterLines.
void TMatrix::StandardizeLines(bool ByRows, TVector* Means, TVector* StdDevs) {
  for (int i = 1; i <= (ByRows ? FNRow : FNCol); ++i) {
    int LoC, LoR, HiC, HiR;
    LineBlock(ByRows, i, LoC, LoR, HiC, HiR);
    double m = 0.0, v = 0.0;
    MeanVar(LoC, LoR, HiC, HiR, m, v);
    const double sd = std::sqrt(v);
    // A constant line (v = 0) is left unchanged, but its mean and an sd of 0 are still stored.
    if (v > 0.0) TransformLine(ByRows, i, [m, sd](double x) { return (x - m) / sd; });
    if (Means != nullptr) Means->SetElem(i, m);
    if (StdDevs != nullptr) StdDevs->SetElem(i, sd);
  }
  Changed();
}

void TMatrix::StandardizeColumns(TVector* Means, TVector* StdDevs) { StandardizeLines(false, Means, StdDevs); }

void TMatrix::StandardizeRows(TVector* Means, TVector* StdDevs) { StandardizeLines(true, Means, StdDevs); }

// Subtracts each line's median and divides by the distance between the median and the RefQuant
// percentile. Both percentiles are taken on copies, so the order of lines does not matter.
void TMatrix::QNormalizeLines(bool ByRows, double RefQuant, TVector* Medians, TVector* QuantDiffs) {
  for (int i = 1; i <= (ByRows ? FNRow : FNCol); ++i) {
    int LoC, LoR, HiC, HiR;
    LineBlock(ByRows, i, LoC, LoR, HiC, HiR);
    const double q = Percentile(RefQuant, LoC, LoR, HiC, HiR);
    const double med = Percentile(50.0, LoC, LoR, HiC, HiR);
    const double d = std::fabs(med - q);
    // When that distance is 0 the line is left unchanged, but its median and a difference of 0 are
    // still stored.
    if (d > 0.0) TransformLine(ByRows, i, [med, d](double x) { return (x - med) / d; });
    if (Medians != nullptr) Medians->SetElem(i, med);
    if (QuantDiffs != nullptr) QuantDiffs->SetElem(i, d);
  }
  Changed();
}

void TMatrix::QNormalizeColumns(double RefQuant, TVector* Medians, TVector* QuantDiffs) {
  QNormalizeLines(false, RefQuant, Medians, QuantDiffs);
}

void TMatrix::QNormalizeRows(double RefQuant, TVector* Medians, TVector* QuantDiffs) {
  QNormalizeLines(true, RefQuant, Medians, QuantDiffs);
}

// Means is resized to the line count before filling. MeanVar gives the true mean for any non-empty
// line, so even short lines are centred.
void TMatrix::MeanCenterLines(bool ByRows, TVector* Means) {
  const int N = ByRows ? FNRow : FNCol;
  if (Means != nullptr) Means->SetNrOfElem(N);
  for (int i = 1; i <= N; ++i) {
    int LoC, LoR, HiC, HiR;
    LineBlock(ByRows, i, LoC, LoR, HiC, HiR);
    double m = 0.0, v = 0.0;
    MeanVar(LoC, LoR, HiC, HiR, m, v);
    TransformLine(ByRows, i, [m](double x) { return x - m; });
    if (Means != nullptr) Means->SetElem(i, m);
  }
  Changed();
}

void TMatrix::MeanCenterColumns(TVector* Means) { MeanCenterLines(false, Means); }

void TMatrix::MeanCenterRows(TVector* Means) { MeanCenterLines(true, Means); }

// Leaves the matrix unchanged. A Dim other than columns or rows does nothing, and Means keeps its
// old contents.
void TMatrix::MeanVec(TDims Dim, TVector* Means) const {
  if (Means == nullptr) return;
  const size_t NR = static_cast<size_t>(FNRow);
  if (Dim == TDims::dimColumns) {
    Means->SetNrOfElem(FNCol);
    for (int c = 1; c <= FNCol; ++c) {
      const double* Col = Mat.data() + static_cast<size_t>(c - 1) * NR;
      double s = 0.0;
      for (size_t r = 0; r < NR; ++r) s += Col[r];
      Means->SetElem(c, FNRow > 0 ? s / FNRow : 0.0);
    }
  } else if (Dim == TDims::dimRows) {
    Means->SetNrOfElem(FNRow);
    // The row sums are gathered column by column so that storage is read in order instead of with
    // a stride of FNRow.
    std::vector<double> s(NR, 0.0);
    for (int c = 0; c < FNCol; ++c) {
      const double* Col = Mat.data() + static_cast<size_t>(c) * NR;
      for (size_t r = 0; r < NR; ++r) s[r] += Col[r];
    }
    for (int r = 1; r <= FNRow; ++r) Means->SetElem(r, FNCol > 0 ? s[static_cast<size_t>(r - 1)] / FNCol : 0.0);
  }
}

// ===================================================================================
// edge vectors and searching
// ===================================================================================

void TMatrix::EdgeVector(TOrientation Orient, TEdgeOp EdgeOp, TVector* DestVec) const {
  if (DestVec == nullptr) return;
  if (EdgeOp != TEdgeOp::eopMin && EdgeOp != TEdgeOp::eopMax && EdgeOp != TEdgeOp::eopSum &&
      EdgeOp != TEdgeOp::eopMean)
    return;
  const bool PerRow = Orient == TOrientation::orRows;
  if (!PerRow && Orient != TOrientation::orColumns) return;
  const int NOut = PerRow ? FNRow : FNCol;
  const int NIn = PerRow ? FNCol : FNRow;
  const size_t NR = static_cast<size_t>(FNRow);
  double Start = 0.0;
  // If the inner dimension is empty, the Min and Max results stay at these starting values, and a
  // Mean becomes 0.
  if (EdgeOp == TEdgeOp::eopMin) Start = uc_MaxDouble;
  if (EdgeOp == TEdgeOp::eopMax) Start = -uc_MaxDouble;
  std::vector<double> Acc(static_cast<size_t>(NOut), Start);
  auto Take = [EdgeOp](double& a, double x) {
    switch (EdgeOp) {
      case TEdgeOp::eopMin:
        if (x < a) a = x;
        break;
      case TEdgeOp::eopMax:
        if (x > a) a = x;
        break;
      default:
        a += x;
        break;
    }
  };
  for (int c = 0; c < FNCol; ++c) {
    const double* Col = Mat.data() + static_cast<size_t>(c) * NR;
    if (PerRow) {
      for (size_t r = 0; r < NR; ++r) Take(Acc[r], Col[r]);
    } else {
      double& a = Acc[static_cast<size_t>(c)];
      for (size_t r = 0; r < NR; ++r) Take(a, Col[r]);
    }
  }
  if (EdgeOp == TEdgeOp::eopMean)
    for (double& a : Acc) a = NIn > 0 ? a / NIn : 0.0;
  DestVec->SetNrOfElem(NOut);
  for (int k = 1; k <= NOut; ++k) DestVec->SetElem(k, Acc[static_cast<size_t>(k - 1)]);
}

// The bounds come in the order columns, then rows, unlike the statistics above. NearerInRun
// receives each clamped column run together with the running Best; a nonzero return is recorded as
// the row of a nearer element, so the result stays (0, 0) when nothing is recorded.
void TMatrix::Find(int LowCol, int HighCol, int LowRow, int HighRow, double Value, int& ColIx, int& RowIx) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  ColIx = 0;
  RowIx = 0;
  double Best = uc_MaxDouble;
  for (int c = LowCol; c <= HighCol; ++c)
    if (const int r = NearerInRun(Mat.data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNRow), LowRow,
                                  HighRow, Value, Best)) {
      ColIx = c;
      RowIx = r;
    }
}

// Requires the column to be sorted in the given direction. Returns 0 for a bad column or an empty
// matrix; otherwise it narrows the bracket [Lo, Hi] to neighbours and returns the nearer one.
int TMatrix::FindInSortedColumn(int Col, bool ColIsAscending, double Value) const {
  if (Col < 1 || Col > FNCol || FNRow < 1) return 0;
  const double* X = Mat.data() + static_cast<size_t>(Col - 1) * static_cast<size_t>(FNRow);  // row r at X[r - 1]
  int Lo = 1, Hi = FNRow;
  while (Hi - Lo > 1) {
    const int Mid = Lo + (Hi - Lo) / 2;
    const double x = X[Mid - 1];
    if (x == Value) return Mid;
    // Ascending: a Value above the element moves Lo up; descending the other way round.
    if ((Value > x) == ColIsAscending)
      Lo = Mid;
    else
      Hi = Mid;
  }
  // Ties go to Hi. For example, the ascending column 1, 3, 5, 7 with Value 4 ends with Lo = 2 and
  // Hi = 3 at equal distances, so the result is 3. A Value outside the column's range returns the
  // nearer end.
  return std::fabs(Value - X[Lo - 1]) < std::fabs(Value - X[Hi - 1]) ? Lo : Hi;
}

// ===================================================================================
// distances
// ===================================================================================

namespace {

// The five built-in measures from their sums (x the first row, y the second).
bool IsBuiltInMode(TDistMode Mode) {
  switch (Mode) {
    case TDistMode::dmJaccard:
    case TDistMode::dmManhattan:
    case TDistMode::dmEuclid:
    case TDistMode::dmEuclidSqr:
    case TDistMode::dmDice:
      return true;
    default:
      return false;
  }
}

// Jaccard gives Sxy/(Sxx + Syy - Sxy) and Dice gives 2Sxy/(Sxx + Syy); two all-zero rows count as
// 1. For x = (1, 0) and y = (1, 1): Sxy = 1, Sxx = 1 and Syy = 2, so Jaccard is 1/2 and Dice is
// 2/3. Larger values mean the rows are more alike.
double Similarity(TDistMode Mode, double Sxy, double Sxx, double Syy) {
  if (Mode == TDistMode::dmJaccard) {
    const double Den = Sxx + Syy - Sxy;
    return Den == 0.0 ? 1.0 : Sxy / Den;
  }
  const double Den = Sxx + Syy;
  return Den == 0.0 ? 1.0 : 2.0 * Sxy / Den;
}

}  // namespace

// Objects are rows and features are columns, read through GetVal(c, obj). In user mode the
// FOnCalcDist handler supplies the value, and the result is 0 if no handler is set.
double TMatrix::DistanceOfObjects(TDistMode Mode, int obj1, int obj2) {
  if (Mode == TDistMode::dmUserDef) {
    double Distance = 0.0;
    if (FOnCalcDist) FOnCalcDist(this, obj1, obj2, Distance);
    return Distance;
  }
  if (!IsBuiltInMode(Mode)) return 0.0;
  double S = 0.0, Sxx = 0.0, Syy = 0.0;
  for (int c = 1; c <= FNCol; ++c) {
    const double x = GetVal(c, obj1), y = GetVal(c, obj2);
    switch (Mode) {
      case TDistMode::dmManhattan:
        S += std::fabs(x - y);
        break;
      case TDistMode::dmEuclid:
      case TDistMode::dmEuclidSqr:
        S += (x - y) * (x - y);
        break;
      default:  // Jaccard, Dice
        S += x * y;
        Sxx += x * x;
        Syy += y * y;
        break;
    }
  }
  switch (Mode) {
    case TDistMode::dmManhattan:
    case TDistMode::dmEuclidSqr:
      return S;
    case TDistMode::dmEuclid:
      return std::sqrt(S);
    default:
      return Similarity(Mode, S, Sxx, Syy);
  }
}

// The destination must be square with one column per row of this matrix: a null destination or a
// wrong column count returns -2, and a non-square destination returns -1. Every diagonal element
// is written as 0 in every mode.
int TMatrix::CalcDistMat(TDistMode Mode, TMatrix* DMat) {
  const int N = FNRow;
  if (DMat == nullptr || DMat->FNCol != N) return -2;
  if (DMat->FNRow != DMat->FNCol) return -1;
  if (N == 0) return 0;
  const size_t NR = static_cast<size_t>(N);
  // Without an OnChange handler, values are written straight into storage; otherwise each one goes
  // through SetVal.
  const bool Direct = !DMat->FOnChange;
  double* D = DMat->Mat.data();
  auto Put = [&](int i, int j, double d) {  // (i, j) and (j, i), 1-based, i < j
    if (Direct) {
      D[static_cast<size_t>(i - 1) * NR + static_cast<size_t>(j - 1)] = d;
      D[static_cast<size_t>(j - 1) * NR + static_cast<size_t>(i - 1)] = d;
    } else {
      DMat->SetVal(i, j, d);
      DMat->SetVal(j, i, d);
    }
  };
  auto PutDiag = [&](int i) {
    if (Direct)
      D[static_cast<size_t>(i - 1) * NR + static_cast<size_t>(i - 1)] = 0.0;
    else
      DMat->SetVal(i, i, 0.0);
  };
  // Modes outside the built-in five are computed pair by pair through DistanceOfObjects, only for
  // i < j, and each value is mirrored.
  if (!IsBuiltInMode(Mode)) {
    for (int i = 1; i < N; ++i) {
      PutDiag(i);
      for (int j = i + 1; j <= N; ++j) Put(i, j, DistanceOfObjects(Mode, i, j));
    }
    PutDiag(N);
    return 0;
  }
  // Object i against all later objects at once: the sums of each pair run over the
  // features in ascending order (as DistanceOfObjects does), side by side over j.
  const double* X = Mat.data();
  const bool Sim = Mode == TDistMode::dmJaccard || Mode == TDistMode::dmDice;
  // SqNorm holds each row's sum of squares, computed once and shared by all pairs.
  std::vector<double> Acc(NR), SqNorm;
  if (Sim) {
    SqNorm.assign(NR, 0.0);
    for (int c = 0; c < FNCol; ++c) {
      const double* Col = X + static_cast<size_t>(c) * NR;
      for (size_t j = 0; j < NR; ++j) SqNorm[j] += Col[j] * Col[j];
    }
  }
  // Acc[j] += |x - y_j|, (x - y_j)^2 or x y_j, side by side over j.
  const simd::TAccumFn AccumTerms = Mode == TDistMode::dmManhattan                                   ? simd::AbsDiffAccum()
                                    : Mode == TDistMode::dmEuclid || Mode == TDistMode::dmEuclidSqr ? simd::SqDiffAccum()
                                                                                                    : simd::ProductAccum();
  // For object i, each column's contiguous run of the later rows is passed to the kernel in one
  // call. The last object has no later partner, so its diagonal is written after the loop.
  for (int i = 1; i < N; ++i) {
    const size_t i0 = static_cast<size_t>(i - 1);
    std::fill(Acc.begin() + static_cast<std::ptrdiff_t>(i0 + 1), Acc.end(), 0.0);
    for (int c = 0; c < FNCol; ++c) {
      const double* Col = X + static_cast<size_t>(c) * NR;
      AccumTerms(Acc.data() + i0 + 1, Col + i0 + 1, Col[i0], NR - i0 - 1);
    }
    PutDiag(i);
    for (size_t j = i0 + 1; j < NR; ++j) {
      double d = Acc[j];
      if (Mode == TDistMode::dmEuclid)
        d = std::sqrt(d);
      else if (Sim)
        d = Similarity(Mode, d, SqNorm[i0], SqNorm[j]);
      // In direct mode only the (i, j) half is written here; the tiled copy below fills the other
      // half.
      if (Direct)
        D[i0 * NR + j] = d;  // (i, j); the mirror image follows below
      else
        Put(i, static_cast<int>(j) + 1, d);
    }
  }
  PutDiag(N);
  // Copying in 64 by 64 tiles keeps both the source and the target tile close in memory. With NR =
  // 100 the tile pairs are (jb, ib) = (0, 0), (64, 0) and (64, 64).
  if (Direct) {
    // (j, i) := (i, j) for i < j, in square tiles.
    constexpr size_t Tile = 64;
    for (size_t jb = 0; jb < NR; jb += Tile)
      for (size_t ib = 0; ib <= jb; ib += Tile)
        for (size_t j = jb; j < std::min(NR, jb + Tile); ++j)
          for (size_t i = ib; i < std::min(j, ib + Tile); ++i) D[j * NR + i] = D[i * NR + j];
  }
  return 0;
}

#undef NUV_BLOCK

}  // namespace nuv
