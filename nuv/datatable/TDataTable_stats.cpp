// Statistics of TDataTable over ranges of cells that honour cell states and scale
// types: counts, sums, means and variances, geometric and harmonic means, quartiles,
// percentiles, extremes, copies into a vector, the covariance / correlation matrix of
// columns, standardization and mean centering, and the tests on attributes, scale
// levels and columns.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <new>
#include <set>
#include <string>
#include <stdexcept>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/datatable/TDataTable.h"
#include "nuv/math1/sorting.h"

namespace nuv {

namespace {

// A cell counts as valid only when its state has neither of these bits; every statistic below
// skips cells that have either one.
constexpr uint8_t kInvalidBits = 3;  // invalid (1) and empty (2)
// Callers AND their state masks with this, so bits 1 and 2 can never select a cell: a CellState of
// 0x06 becomes the mask 0x04, and a CellState of 3 becomes 0, which selects nothing.
constexpr uint8_t kMarkBits = 0xFC;  // the bits a marking test looks at (4..128)

// Interval and ratio columns are the only ones kPickNumeric keeps; a column of any other scale
// type is skipped whole.
bool IsNumericScale(TMScaleType T) { return T == TMScaleType::stInterval || T == TMScaleType::stRatio; }
// Nominal and ordinal columns have their values rounded under kPickRound and in
// MinMaxOfValidCells.
bool IsCategoricalScale(TMScaleType T) { return T == TMScaleType::stNominal || T == TMScaleType::stOrdinal; }
bool IsValidState(uint8_t S) { return (S & kInvalidBits) == 0; }

// What ForEachPickedValue selects beyond the valid cells.
constexpr unsigned kPickNumeric = 1;  // cells of numeric columns only
constexpr unsigned kPickMarked = 2;   // cells whose state has a bit of the mask only
constexpr unsigned kPickRound = 4;    // values of categorical columns rounded

// Mean and variance from n, S and Q as the table's statistics define them.
void MeanVarFromSums(int n, double S, double Q, double& Mean, double& Variance) {
  // With no values there is nothing to divide by, so Mean falls back to 0 and Variance to 1.
  if (n == 0) {
    Mean = 0.0;
    Variance = 1.0;
    return;
  }
  const double dn = static_cast<double>(n);
  Mean = S / dn;
  // This is the n - 1 sample variance, but only from three values up; one or two values also give
  // 1. Example: 1, 2, 3 gives S = 6 and Q = 14, so Mean = 2 and Variance = (14 - 12) / 2 = 1.
  Variance = n >= 3 ? (Q - S * S / dn) / (dn - 1.0) : 1.0;
}

}  // namespace

// ---- cell access ----

const double* TDataTable::ColumnValues(int c, std::vector<double>& Buf) const {
  // When the matrix is in step, column c is a contiguous run of the column-major store starting at
  // (c - 1) * FNrOfRows, and the pointer returned goes straight into it. Otherwise each row is
  // read through Elem into Buf, and the result lives only until Buf is next resized.
  if (MatrixInStep()) return NumericData.FMat->Data() + static_cast<size_t>(c - 1) * static_cast<size_t>(FNrOfRows);
  Buf.resize(static_cast<size_t>(FNrOfRows));
  for (int r = 1; r <= FNrOfRows; ++r) Buf[static_cast<size_t>(r - 1)] = NumericData.FMat->Elem(c, r);
  return Buf.data();
}

// Clamps the range, then hands Visit each column's scale type, its state and value pointers from
// row 1, and the row bounds, so visitors index S[r - 1] and V[r - 1] with 1-based r. One Buf
// serves every column because each Visit finishes before the next ColumnValues call.
template <class F>
void TDataTable::ForEachRangeColumn(int LowCol, int LowRow, int HighCol, int HighRow, F&& Visit) const {
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (HighCol < LowCol || HighRow < LowRow) return;
  std::vector<double> Buf;
  for (int c = LowCol; c <= HighCol; ++c) {
    const uint8_t* S = FCState.data() + CellIx(c, 1);
    const double* V = ColumnValues(c, Buf);
    Visit(c, FVType[static_cast<size_t>(c - 1)].MScaleType, S, V, LowRow, HighRow);
  }
}

// Pick is fixed at compile time. A cell is visited only when its state is valid; kPickMarked also
// needs a bit shared with Mask, which is read only in that case. The count returned equals the
// number of Visit calls.
template <unsigned Pick, class F>
int TDataTable::ForEachPickedValue(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask,
                                   F&& Visit) const {
  int n = 0;
  ForEachRangeColumn(LowCol, LowRow, HighCol, HighRow,
                     [&](int, TMScaleType T, const uint8_t* S, const double* V, int R0, int R1) {
                       if ((Pick & kPickNumeric) != 0 && !IsNumericScale(T)) return;
                       const bool Round = (Pick & kPickRound) != 0 && IsCategoricalScale(T);
                       for (int r = R0; r <= R1; ++r) {
                         // Example with Mask 0x20: a state of 0x24 passes, while 0x21 fails on the
                         // invalid bit before the mask is looked at.
                         const uint8_t St = S[r - 1];
                         if (!IsValidState(St) || ((Pick & kPickMarked) != 0 && (St & Mask) == 0)) continue;
                         // nearbyint follows the current rounding mode; under the default mode
                         // ties go to even, so 2.5 becomes 2.
                         Visit(Round ? std::nearbyint(V[r - 1]) : V[r - 1]);
                         ++n;
                       }
                     });
  return n;
}

// ---- counts ----

int TDataTable::CountNumCells(int LowCol, int LowRow, int HighCol, int HighRow) const {
  // The empty visitor makes this a pure count of valid cells in interval and ratio columns.
  return ForEachPickedValue<kPickNumeric>(LowCol, LowRow, HighCol, HighRow, 0, [](double) {});
}

int TDataTable::CountValidCells(int LowCol, int LowRow, int HighCol, int HighRow) const {
  // Pick 0 counts valid cells of every scale type.
  return ForEachPickedValue<0>(LowCol, LowRow, HighCol, HighRow, 0, [](double) {});
}

// Unlike the picked walks, validity and scale type are ignored here: any cell whose state shares a
// bit with Bits is counted.
int TDataTable::CountStateBits(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Bits) const {
  int Count = 0;
  ForEachRangeColumn(LowCol, LowRow, HighCol, HighRow,
                     [&](int, TMScaleType, const uint8_t* S, const double*, int R0, int R1) {
                       for (int r = R0; r <= R1; ++r) Count += (S[r - 1] & Bits) != 0 ? 1 : 0;
                     });
  return Count;
}

int TDataTable::CountEmptyCells(int LowCol, int LowRow, int HighCol, int HighRow) const {
  // Bit 2 is one of kInvalidBits, so every cell counted here is one the statistics skip.
  return CountStateBits(LowCol, LowRow, HighCol, HighRow, 2);
}

int TDataTable::CountImputedCells(int LowCol, int LowRow, int HighCol, int HighRow) const {
  // Bit 32 lies inside kMarkBits, so the marked-cell functions given a mask of 32 select the valid
  // ones among these cells.
  return CountStateBits(LowCol, LowRow, HighCol, HighRow, 32);
}

// ---- sums, means and variances ----

double TDataTable::SumOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const {
  // An empty range or one without numeric cells returns 0 with NumData 0.
  double Sum = 0.0;
  NumData = ForEachPickedValue<kPickNumeric>(LowCol, LowRow, HighCol, HighRow, 0, [&Sum](double x) { Sum += x; });
  return Sum;
}

double TDataTable::SumOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                    int& NumData) const {
  double Sum = 0.0;
  // Masking with kMarkBits makes a CellState with only bits 1 or 2 select nothing, because St & 0
  // is never nonzero.
  NumData = ForEachPickedValue<kPickNumeric | kPickMarked>(LowCol, LowRow, HighCol, HighRow, CellState & kMarkBits,
                                                           [&Sum](double x) { Sum += x; });
  return Sum;
}

// Mean and variance (MeanVarFromSums) of the values Pick selects; returns their number.
template <unsigned Pick>
int TDataTable::MeanVarOfPicked(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask, double& Mean,
                                double& Variance) const {
  double S1 = 0.0, S2 = 0.0;
  // One pass gathers the sum and the sum of squares; MeanVarFromSums then turns them into mean and
  // variance.
  const int n = ForEachPickedValue<Pick>(LowCol, LowRow, HighCol, HighRow, Mask, [&](double x) {
    S1 += x;
    S2 += x * x;
  });
  MeanVarFromSums(n, S1, S2, Mean, Variance);
  return n;
}

int TDataTable::MeanVarOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean,
                                  double& Variance) const {
  return MeanVarOfPicked<kPickNumeric>(LowCol, LowRow, HighCol, HighRow, 0, Mean, Variance);
}

int TDataTable::MeanVarOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                     double& Mean, double& Variance) const {
  return MeanVarOfPicked<kPickNumeric | kPickMarked>(LowCol, LowRow, HighCol, HighRow, CellState & kMarkBits, Mean,
                                                     Variance);
}

double TDataTable::GeometricMeanOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const {
  // A negative value throws in the middle of the walk. A zero is not counted in NumData but forces
  // a result of 0. Example: 2 and 8 give SumLn = ln 16, and exp(ln 16 / 2) = 4.
  double SumLn = 0.0;
  bool ZeroMet = false;
  NumData = 0;
  ForEachPickedValue<kPickNumeric>(LowCol, LowRow, HighCol, HighRow, 0, [&](double x) {
    if (x < 0.0) throw ENUVMatrixError(ComponentMessage(this, "negative argument passed to GeometricMean"));
    if (x == 0.0) {
      ZeroMet = true;
      return;
    }
    SumLn += std::log(x);
    ++NumData;
  });
  if (ZeroMet || NumData == 0) return 0.0;
  return std::exp(SumLn / static_cast<double>(NumData));
}

// Any value at or below zero throws. Example: 1 and 3 give SumInv = 4/3, so the result is 2 /
// (4/3) = 1.5; no values give 0.
double TDataTable::HarmonicMeanOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const {
  double SumInv = 0.0;
  NumData = 0;
  ForEachPickedValue<kPickNumeric>(LowCol, LowRow, HighCol, HighRow, 0, [&](double x) {
    if (x <= 0.0) throw ENUVMatrixError(ComponentMessage(this, "negative or zero argument passed to HarmonicMean"));
    SumInv += 1.0 / x;
    ++NumData;
  });
  if (NumData == 0) return 0.0;
  return static_cast<double>(NumData) / SumInv;
}

// ---- order statistics ----

bool TDataTable::GatherNumCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask,
                                std::vector<double>& Data) const {
  // The valid numeric cells are counted first so that Data is reserved once. Allocation failures
  // return false instead of throwing, and callers raise their own error. A Mask of 0 gathers every
  // valid numeric cell; any other Mask goes through M, so a Mask of 3 gathers none.
  const uint8_t M = Mask & kMarkBits;
  const int n = CountNumCells(LowCol, LowRow, HighCol, HighRow);
  try {
    Data.clear();
    Data.reserve(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  auto Keep = [&Data](double x) { Data.push_back(x); };
  if (Mask == 0)
    ForEachPickedValue<kPickNumeric>(LowCol, LowRow, HighCol, HighRow, 0, Keep);
  else
    ForEachPickedValue<kPickNumeric | kPickMarked>(LowCol, LowRow, HighCol, HighRow, M, Keep);
  return true;
}

bool TDataTable::QuartilesOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2,
                                     double& Q3, int& NumData) const {
  // The outputs are zeroed first, so an empty range leaves all three quartiles at 0 with NumData 0
  // and still returns true.
  Q1 = Q2 = Q3 = 0.0;
  std::vector<double> x;
  if (!GatherNumCells(LowCol, LowRow, HighCol, HighRow, 0, x))
    throw ENUVDataTableError(ComponentMessage(this, "not enough memory on heap"));
  const int n = static_cast<int>(x.size());
  NumData = n;
  if (n == 0) return true;
  // The values are put into ascending order, which the interpolation below needs.
  SortArray(std::span<double>(x), true);
  if (n == 1) {
    Q1 = Q2 = Q3 = x[0];
    return true;
  }
  double* Q[3] = {&Q1, &Q2, &Q3};
  const double p[3] = {0.25, 0.5, 0.75};
  for (int i = 0; i < 3; ++i) {
    // The position (n + 1) * p is 1-based. Example: n = 4, p = 0.25 gives pos 1.25, k = 1, f =
    // 0.25, so Q1 = x[0] + 0.25 * (x[1] - x[0]). With n = 2, p = 0.75 gives pos 2.25 and k = 2 >=
    // n, so the last value is used; p = 0.25 gives pos 0.75 and k = 0, so x[0].
    const double pos = (static_cast<double>(n) + 1.0) * p[i];
    const double kd = std::trunc(pos);
    const double f = pos - kd;
    const int64_t k = static_cast<int64_t>(kd);
    if (k == 0) *Q[i] = x[0];
    else if (k >= n) *Q[i] = x[static_cast<size_t>(n - 1)];
    else *Q[i] = x[static_cast<size_t>(k - 1)] + (x[static_cast<size_t>(k)] - x[static_cast<size_t>(k - 1)]) * f;
  }
  return true;
}

namespace {

// The interpolated percentile of the ascending values x (see PercentileOfNumCells).
double InterpolatedPercentile(double prob, const std::vector<double>& x) {
  // Any comparison with NaN is false, so NaN lands at 0 along with negatives; prob ends up clamped
  // to 0..100.
  if (!(prob >= 0.0)) prob = 0.0;  // also NaN
  if (prob > 100.0) prob = 100.0;
  const size_t n = x.size();
  if (n == 0) return 0.0;
  if (n == 1) return x[0];
  if (prob == 100.0) return x[n - 1];
  // This position is 0-based over the n - 1 gaps. Example: n = 5, prob = 30 gives pos 1.2, k = 1,
  // so the result is x[1] + 0.2 * (x[2] - x[1]); a prob of 0 gives x[0].
  const double pos = prob * static_cast<double>(n - 1) / 100.0;
  const double kd = std::trunc(pos);
  const size_t k = static_cast<size_t>(kd);
  // A probability just below 100 may round pos up to n - 1.
  if (k >= n - 1) return x[n - 1];
  return x[k] + (x[k + 1] - x[k]) * (pos - kd);
}

}  // namespace

double TDataTable::PercentileOfNumCells(double prob, int LowCol, int LowRow, int HighCol, int HighRow,
                                        int& NumData) const {
  std::vector<double> x;
  if (!GatherNumCells(LowCol, LowRow, HighCol, HighRow, 0, x))
    throw ENUVMatrixError(ComponentMessage(this, "not enough memory on heap"));
  NumData = static_cast<int>(x.size());
  // Sorting is skipped for zero or one value, where order cannot matter.
  if (x.size() > 1) SortArray(std::span<double>(x), true);
  return InterpolatedPercentile(prob, x);
}

double TDataTable::PercentileOfMarkedCells(double prob, int LowCol, int LowRow, int HighCol, int HighRow,
                                           uint8_t CellState, int& NumData) const {
  std::vector<double> x;
  // A mask without bits 4..128 selects no cell.
  const bool AnyBit = (CellState & kMarkBits) != 0;
  // When AnyBit is false, x stays empty, so the result is 0 with NumData 0 and no walk takes
  // place.
  if (AnyBit && !GatherNumCells(LowCol, LowRow, HighCol, HighRow, CellState, x))
    throw ENUVMatrixError(ComponentMessage(this, "not enough memory on heap"));
  NumData = static_cast<int>(x.size());
  if (x.size() > 1) SortArray(std::span<double>(x), true);
  return InterpolatedPercentile(prob, x);
}

// ---- extremes ----

// The extremes (from uc_MaxReal and -uc_MaxReal) of the values Pick selects; returns
// their number.
template <unsigned Pick>
int TDataTable::MinMaxOfPicked(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask, double& Minimum,
                               double& Maximum) const {
  // The start values are replaced by any real value; when nothing is selected they stay as they
  // are and the count returned is 0.
  Minimum = uc_MaxReal;
  Maximum = -uc_MaxReal;
  return ForEachPickedValue<Pick>(LowCol, LowRow, HighCol, HighRow, Mask, [&](double x) {
    if (x < Minimum) Minimum = x;
    if (x > Maximum) Maximum = x;
  });
}

int TDataTable::MinMaxOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum,
                                 double& Maximum) const {
  return MinMaxOfPicked<kPickNumeric>(LowCol, LowRow, HighCol, HighRow, 0, Minimum, Maximum);
}

// Any scale type, values unrounded.
int TDataTable::MinMaxOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                    double& Minimum, double& Maximum) const {
  // The raw CellState is reduced to bits 4..128, so only cells with one of those bits set and
  // valid states take part.
  return MinMaxOfPicked<kPickMarked>(LowCol, LowRow, HighCol, HighRow, CellState & kMarkBits, Minimum, Maximum);
}

// Its own loop: through ForEachPickedValue this hot path measured some 15 % slower.
int TDataTable::MinMaxOfValidCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum,
                                   double& Maximum) const {
  // Selects as ForEachPickedValue<kPickRound> would: every valid cell of any scale type, with
  // categorical values rounded.
  Minimum = uc_MaxReal;
  Maximum = -uc_MaxReal;
  int n = 0;
  ForEachRangeColumn(LowCol, LowRow, HighCol, HighRow,
                     [&](int, TMScaleType T, const uint8_t* S, const double* V, int R0, int R1) {
                       const bool Round = IsCategoricalScale(T);
                       for (int r = R0; r <= R1; ++r)
                         if (IsValidState(S[r - 1])) {
                           const double x = Round ? std::nearbyint(V[r - 1]) : V[r - 1];
                           if (x < Minimum) Minimum = x;
                           if (x > Maximum) Maximum = x;
                           ++n;
                         }
                     });
  return n;
}

int TDataTable::CopyCellsToVector(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                  TVector* DestVect) const {
  // Without a vector nothing is gathered or changed.
  if (DestVect == nullptr) return 0;
  // Clamped copies serve only to size the vector; the walks below get the caller's bounds and
  // clamp them themselves.
  int C0 = LowCol, C1 = HighCol, R0 = LowRow, R1 = HighRow;
  MakeValidColRange(C0, C1);
  MakeValidRowRange(R0, R1);
  // The product is taken in int64 so that a large range cannot overflow int. Example: 50000
  // columns by 50000 rows is 2.5e9, above INT32_MAX, so the presize below is skipped.
  const int64_t RangeCells = (C1 >= C0 && R1 >= R0) ? int64_t(C1 - C0 + 1) * int64_t(R1 - R0 + 1) : 0;
  // The cells are gathered first, so that a handler of the vector cannot disturb the
  // walk over the table.
  std::vector<double> Values;
  auto Keep = [&Values](double x) { Values.push_back(x); };
  // A CellState of 255 takes every valid cell. Any other value takes the cells sharing a bit with
  // it; bits 1 and 2 can never match, because valid states lack them.
  if (CellState == 255)
    ForEachPickedValue<kPickRound>(LowCol, LowRow, HighCol, HighRow, 0, Keep);
  else
    ForEachPickedValue<kPickRound | kPickMarked>(LowCol, LowRow, HighCol, HighRow, CellState, Keep);
  const int n = static_cast<int>(Values.size());
  if (RangeCells > 0 && RangeCells <= INT32_MAX) DestVect->Resize(static_cast<int>(RangeCells));
  // With no values gathered, the vector becomes a single 0 flagged as empty, and 0 is returned.
  if (n == 0) {
    DestVect->Resize(1);
    DestVect->Data()[0] = 0.0;
    DestVect->SetIsEmpty(true);
    DestVect->Changed();
    return 0;
  }
  // A vector with an OnChange handler receives its values one by one through SetElem. Otherwise
  // they are copied raw into Data, bounded by its current length, and the empty flag is cleared.
  if (DestVect->OnChange()) {
    for (int i = 1; i <= n; ++i) DestVect->SetElem(i, Values[static_cast<size_t>(i - 1)]);
  } else {
    std::copy(Values.begin(), Values.begin() + std::min(n, DestVect->NrOfElem()), DestVect->Data());
    DestVect->SetIsEmpty(false);
  }
  // The final Resize trims the presized vector down to the number of values gathered.
  DestVect->Resize(n);
  return n;
}

// ---- covariance ----

namespace {

// Per-pair sums over the rows where both cells are valid.
struct TPairSums {
  // n counts the rows used. Sxy holds a different sum depending on the Mode that filled it; the
  // other four sums are filled only for Modes 2 and 3.
  int n = 0;
  double Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0;
};

// Mode 0 divides raw cross products by n - 1, Mode 1 centered products (covariance), and Mode 4
// squared differences; Mode 2 gives Pearson's r, Mode 3 its square, and any other Mode 0. Example,
// Mode 2 with x = 1, 2, 3 and y = 2, 4, 6: SSx = 14 - 12 = 2, SSy = 56 - 48 = 8, numerator 28 - 24
// = 4, so r = 4 / sqrt(16) = 1.
double PairValue(int Mode, const TPairSums& P) {
  const double n = static_cast<double>(P.n);
  switch (Mode) {
    case 0:
    case 1:
    case 4:
      return P.n >= 2 ? P.Sxy / (n - 1.0) : 0.0;
    case 2:
    case 3: {
      // r needs at least three rows and nonzero spread in both columns; otherwise 0 is returned
      // instead of dividing by zero. fabs keeps the root real even if the product comes out
      // negative.
      if (P.n <= 2 || P.Sxx <= 0.0 || P.Syy <= 0.0) return 0.0;
      const double SSx = P.Sxx - P.Sx * P.Sx / n;
      const double SSy = P.Syy - P.Sy * P.Sy / n;
      if (SSx == 0.0 || SSy == 0.0) return 0.0;
      const double r = (P.Sxy - P.Sx * P.Sy / n) / std::sqrt(std::fabs(SSx * SSy));
      return Mode == 2 ? r : r * r;
    }
    default:
      return 0.0;
  }
}

// The product sum of Mode 0 / 1 / 4 (kept in Sxy) and, for Modes 2 and 3, all five
// sums over the rows 0..nR-1 of two columns where neither state has bit 1 or 2; with
// Dense both columns are valid throughout and the test is skipped.
TPairSums PairSums(int Mode, const double* X, const double* Y, const uint8_t* SX, const uint8_t* SY, int nR,
                   double MeanX, double MeanY, bool Dense) {
  TPairSums P;
  for (int r = 0; r < nR; ++r) {
    // A row counts only when both cells are free of bits 1 and 2, so each pair has its own n.
    if (!Dense && ((SX[r] | SY[r]) & kInvalidBits) != 0) continue;
    const double x = X[r], y = Y[r];
    ++P.n;
    switch (Mode) {
      case 1:
        // The means come from all valid numeric cells of each column, not only from the rows this
        // pair shares.
        P.Sxy += (x - MeanX) * (y - MeanY);
        break;
      case 2:
      case 3:
        P.Sx += x;
        P.Sy += y;
        P.Sxx += x * x;
        P.Syy += y * y;
        P.Sxy += x * y;
        break;
      case 4: {
        const double d = x - y;
        P.Sxy += d * d;
        break;
      }
      default:
        P.Sxy += x * y;
        break;
    }
  }
  return P;
}

// Four product sums sum (x - ox)(y_i - oy_i) at once over dense columns, each in row
// order (x - 0 is x exactly, so offsets 0 give the plain products).
void DenseProducts4(const double* X, double ox, const double* const* Y, const double* oy, int nR, double* Out) {
  // Four independent accumulators take their terms in row order, the same additions PairSums makes
  // for each partner, so the dense block path and the single-pair path agree.
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  const double *Y0 = Y[0], *Y1 = Y[1], *Y2 = Y[2], *Y3 = Y[3];
  const double o0 = oy[0], o1 = oy[1], o2 = oy[2], o3 = oy[3];
  for (int r = 0; r < nR; ++r) {
    const double x = X[r] - ox;
    s0 += x * (Y0[r] - o0);
    s1 += x * (Y1[r] - o1);
    s2 += x * (Y2[r] - o2);
    s3 += x * (Y3[r] - o3);
  }
  Out[0] = s0;
  Out[1] = s1;
  Out[2] = s2;
  Out[3] = s3;
}

// The sums of PairSums for four partners at once over columns that may have invalid
// cells: rows invalid in column X are skipped by all, and each partner's accumulators
// take a row only when its own cell is valid too (a select, so the sums see exactly the
// additions of PairSums, in row order). Sxy holds sum (x - ox)(y_k - oy_k); with Full
// also Sx, Sy, Sxx, Syy (then ox and oy are 0).
template <bool Full>
void MaskedSums4(const double* X, const uint8_t* SX, double ox, const double* const* Y, const uint8_t* const* SY,
                 const double* oy, int nR, TPairSums* Out) {
  double Sxy[4] = {0, 0, 0, 0}, Sx[4] = {0, 0, 0, 0}, Sy[4] = {0, 0, 0, 0}, Sxx[4] = {0, 0, 0, 0},
         Syy[4] = {0, 0, 0, 0};
  int n[4] = {0, 0, 0, 0};
  for (int r = 0; r < nR; ++r) {
    // A row invalid in X is dropped for all four partners at once, since no pair can use it.
    if ((SX[r] & kInvalidBits) != 0) continue;
    const double x = X[r];
    const double xc = x - ox;
    for (int k = 0; k < 4; ++k) {
      const bool v = (SY[k][r] & kInvalidBits) == 0;
      const double y = Y[k][r];
      // p is computed for every row, but the selects below add it only when the partner's cell is
      // valid.
      const double p = xc * (y - oy[k]);
      Sxy[k] = v ? Sxy[k] + p : Sxy[k];
      n[k] += v ? 1 : 0;
      if constexpr (Full) {
        Sx[k] = v ? Sx[k] + x : Sx[k];
        Sy[k] = v ? Sy[k] + y : Sy[k];
        Sxx[k] = v ? Sxx[k] + x * x : Sxx[k];
        Syy[k] = v ? Syy[k] + y * y : Syy[k];
      }
    }
  }
  // Without Full, Sx, Sy, Sxx and Syy are written out as zeros.
  for (int k = 0; k < 4; ++k) {
    Out[k].n = n[k];
    Out[k].Sxy = Sxy[k];
    Out[k].Sx = Sx[k];
    Out[k].Sy = Sy[k];
    Out[k].Sxx = Sxx[k];
    Out[k].Syy = Syy[k];
  }
}

}  // namespace

// Fills the top-left m-by-m part of CovarMat for the columns LoC..HiC over rows LoR..HiR. It
// returns false for a null or too small matrix and when the walk is aborted; AbortMathProc is
// cleared first, so only a request made during this call stops it.
bool TDataTable::CalcCovar(TMatrix* CovarMat, int LoC, int HiC, int LoR, int HiR, int Mode) const {
  AbortMathProc = false;
  MakeValidColRange(LoC, HiC);
  MakeValidRowRange(LoR, HiR);
  const int m = HiC >= LoC ? HiC - LoC + 1 : 0;
  const int nR = HiR >= LoR ? HiR - LoR + 1 : 0;
  // CovarMat must hold at least m rows and m columns; rows and columns beyond m are left as they
  // were.
  if (CovarMat == nullptr || CovarMat->NrOfColumns() < m || CovarMat->NrOfRows() < m) return false;

  // Means of the columns (numeric cells only).
  std::vector<double> Mean(static_cast<size_t>(m), 0.0);
  // Means are computed only when Mode > 0, and only Mode 1 uses them. A non-numeric column has no
  // numeric cells, so its mean is 0.
  if (Mode > 0)
    for (int a = 1; a <= m; ++a) {
      double Var = 0.0;
      MeanVarOfNumCells(LoC + a - 1, LoR, LoC + a - 1, HiR, Mean[static_cast<size_t>(a - 1)], Var);
      MathProgressStep();
    }

  // The columns' values as Elem reads them (categorical ones rounded into a copy) and
  // their states, rows LoR..HiR; Dense when every cell of the column is valid.
  const TMatrix* Mat = NumericData.FMat;
  const double* Store0 = Mat->Data();
  const uint8_t* States0 = FCState.data();
  const int NC0 = FNrOfCols, NR0 = FNrOfRows;
  std::vector<const double*> Col(static_cast<size_t>(m));
  std::vector<const uint8_t*> St(static_cast<size_t>(m));
  std::vector<char> Dense(static_cast<size_t>(m), 0);
  std::vector<std::vector<double>> Copies;
  for (int a = 1; a <= m; ++a) {
    const int c = LoC + a - 1;
    const size_t ia = static_cast<size_t>(a - 1);
    // Pushing into Copies may move the inner vectors, but a moved vector keeps its buffer, so the
    // pointers already stored in Col stay valid.
    if (MatrixInStep() && !IsCategorical(c)) {
      Col[ia] = Store0 + CellIx(c, LoR);
    } else {
      std::vector<double> V(static_cast<size_t>(nR));
      for (int r = 0; r < nR; ++r) V[static_cast<size_t>(r)] = GetElem(c, LoR + r);
      Copies.push_back(std::move(V));
      Col[ia] = Copies.back().data();
    }
    St[ia] = States0 + CellIx(c, LoR);
    bool All = true;
    // The scan stops at the first invalid cell; Dense then lets the pair loops skip the state
    // tests.
    for (int r = 0; r < nR && All; ++r) All = IsValidState(St[ia][r]);
    Dense[ia] = All ? 1 : 0;
  }
  // Dense columns' own sums for Modes 2 and 3 (the same additions as over a pair).
  std::vector<double> OwnS(static_cast<size_t>(m), 0.0), OwnQ(static_cast<size_t>(m), 0.0);
  // Dense columns get their own sum and sum of squares once, in row order, matching what PairSums
  // would add for Sx and Sxx, so they can stand in for it.
  if (Mode == 2 || Mode == 3)
    for (size_t a = 0; a < static_cast<size_t>(m); ++a)
      if (Dense[a])
        for (int r = 0; r < nR; ++r) {
          const double x = Col[a][r];
          OwnS[a] += x;
          OwnQ[a] += x * x;
        }

  // Result is m-by-m in column-major order, and Store writes each value at (a, b) and (b, a).
  std::vector<double> Result(static_cast<size_t>(m) * static_cast<size_t>(m), 0.0);
  const auto Store = [&](int a, int b, double v) {
    Result[static_cast<size_t>(b - 1) * static_cast<size_t>(m) + static_cast<size_t>(a - 1)] = v;
    Result[static_cast<size_t>(a - 1) * static_cast<size_t>(m) + static_cast<size_t>(b - 1)] = v;
  };
  // Modes 0 to 3 sum products and can use the four-partner blocks; Mode 4 goes pair by pair; any
  // other Mode leaves zeros.
  const bool Products = Mode == 0 || Mode == 1 || Mode == 2 || Mode == 3;  // sums of products
  const bool Known = Products || Mode == 4;
  int Done = 0;  // rows a of the result computed
  bool Aborted = false;
  for (int a = 1; a <= m; ++a) {
    MathProgressStep();
    // Stop on request, and also when the feedback changed the table under the walk.
    if (AbortMathProc || FNrOfCols != NC0 || FNrOfRows != NR0 || NumericData.FMat != Mat ||
        Mat->Data() != Store0 || FCState.data() != States0) {
      Aborted = true;
      break;
    }
    const size_t ia = static_cast<size_t>(a - 1);
    int b = 1;
    if (Products) {
      // Blocks of four partners share one pass over column a.
      const double ox = Mode == 1 ? Mean[ia] : 0.0;
      const bool Full = Mode == 2 || Mode == 3;
      // Blocks run only while all four partners b..b+3 are at most a. Example: a = 6 takes b =
      // 1..4 as one block, then 5 and 6 one at a time below.
      for (; b + 3 <= a; b += 4) {
        bool AllDense = Dense[ia] != 0;
        const double* Y[4];
        const uint8_t* SY[4];
        double oy[4];
        for (int k = 0; k < 4; ++k) {
          const size_t ib = static_cast<size_t>(b - 1 + k);
          // The unmasked products are used only when column a and all four partners are dense.
          AllDense = AllDense && Dense[ib];
          Y[k] = Col[ib];
          SY[k] = St[ib];
          oy[k] = Mode == 1 ? Mean[ib] : 0.0;
        }
        TPairSums P[4];
        if (AllDense) {
          double Out[4];
          DenseProducts4(Col[ia], ox, Y, oy, nR, Out);
          for (int k = 0; k < 4; ++k) {
            // In dense columns every row counts, so n is nR for all four pairs.
            P[k].n = nR;
            P[k].Sxy = Out[k];
            if (Full) {
              P[k].Sx = OwnS[ia];
              P[k].Sxx = OwnQ[ia];
              P[k].Sy = OwnS[static_cast<size_t>(b - 1 + k)];
              P[k].Syy = OwnQ[static_cast<size_t>(b - 1 + k)];
            }
          }
        } else if (Full) {
          MaskedSums4<true>(Col[ia], St[ia], ox, Y, SY, oy, nR, P);
        } else {
          MaskedSums4<false>(Col[ia], St[ia], ox, Y, SY, oy, nR, P);
        }
        for (int k = 0; k < 4; ++k) Store(a, b + k, PairValue(Mode, P[k]));
      }
    }
    for (; b <= a; ++b) {
      const size_t ib = static_cast<size_t>(b - 1);
      double v = 0.0;
      if (Known) {
        const TPairSums P = PairSums(Mode, Col[ia], Col[ib], St[ia], St[ib], nR, Mean[ia], Mean[ib],
                                     Dense[ia] && Dense[ib]);
        v = PairValue(Mode, P);
      }
      Store(a, b, v);
    }
    // For correlations the diagonal is set to 1, even for a column whose zero spread made its own
    // r come out 0.
    if (Mode == 2 || Mode == 3) Store(a, a, 1.0);
    // Done records the last row finished, so an abort keeps only the rows computed in full.
    Done = a;
  }

  // Into CovarMat: the finished rows and their mirrored columns.
  const size_t NRC = static_cast<size_t>(CovarMat->NrOfRows());
  double* D = CovarMat->Data();
  // Only pairs with a <= Done are written; after an abort the remaining part of CovarMat keeps its
  // old values.
  for (int a = 1; a <= Done; ++a)
    for (int b = 1; b <= a; ++b) {
      const double v = Result[static_cast<size_t>(b - 1) * static_cast<size_t>(m) + static_cast<size_t>(a - 1)];
      D[static_cast<size_t>(b - 1) * NRC + static_cast<size_t>(a - 1)] = v;
      D[static_cast<size_t>(a - 1) * NRC + static_cast<size_t>(b - 1)] = v;
    }
  if (Done > 0) CovarMat->Changed();
  // An aborted walk returns false even when some rows were written and Changed was signalled.
  return !Aborted;
}

// ---- standardization and centering ----

void TDataTable::StandardizeNumCellColumns(TVector* Means, TVector* StdDevs) {
  // The store is written in place, so nothing is done unless the matrix is in step after
  // AdoptMatrixSize.
  AdoptMatrixSize();
  if (!MatrixInStep()) return;
  bool Transformed = false;
  for (int c = 1; c <= FNrOfCols; ++c) {
    // For a skipped column, neither Means nor StdDevs receives a value.
    if (!IsNumericScale(FVType[static_cast<size_t>(c - 1)].MScaleType)) continue;
    double m = 0.0, v = 0.0;
    MeanVarOfNumCells(c, 1, c, FNrOfRows, m, v);
    // Fewer than three valid cells give v = 1, so sd = 1 and the column is only centered. Example:
    // cells 4 and 6 become -1 and 1.
    const double sd = v > 0.0 ? std::sqrt(v) : 0.0;
    if (v > 0.0) {
      double* X = NumericData.FMat->Data() + CellIx(c, 1);
      const uint8_t* S = FCState.data() + CellIx(c, 1);
      for (int r = 0; r < FNrOfRows; ++r)
        if (IsValidState(S[r])) X[r] = (X[r] - m) / sd;
      Transformed = true;
    }
    if (Means != nullptr) Means->SetElem(c, m);
    if (StdDevs != nullptr) StdDevs->SetElem(c, sd);
  }
  // ChangedData is signalled only when at least one column was rewritten.
  if (Transformed) ChangedData();
}

// The scan for categorical columns runs before AdoptMatrixSize, so such a column throws even when
// the store would not be usable; the return value tells whether the store can be written.
bool TDataTable::PrepareRowOperation(const char* Operation) {
  for (int c = 1; c <= FNrOfCols; ++c)
    if (IsCategorical(c))
      throw ENUVDataTableError(ComponentMessage(
          this, std::string(Operation) + " of rows is not possible with nominal or ordinal variables"));
  AdoptMatrixSize();
  return MatrixInStep();
}

// Each column is handed over as base pointers into the column-major store and the states;
// NumericOnly skips columns that are neither interval nor ratio.
template <class F>
void TDataTable::ForEachColumnData(bool NumericOnly, F&& Visit) {
  double* X0 = NumericData.FMat->Data();
  for (int c = 1; c <= FNrOfCols; ++c)
    if (!NumericOnly || IsNumericScale(FVType[static_cast<size_t>(c - 1)].MScaleType))
      Visit(X0 + CellIx(c, 1), FCState.data() + CellIx(c, 1));
}

// Each row's sums are taken over the columns in ascending order (a walk along the row).
void TDataTable::StandardizeNumCellRows(TVector* Means, TVector* StdDevs) {
  if (!PrepareRowOperation("standardization")) return;
  const size_t NR = static_cast<size_t>(FNrOfRows);
  // One accumulator per row gathers that row's numeric cells across all columns.
  std::vector<double> Sum(NR, 0.0), SumSq(NR, 0.0);
  std::vector<int> n(NR, 0);
  ForEachColumnData(true, [&](const double* X, const uint8_t* S) {
    for (size_t r = 0; r < NR; ++r)
      if (IsValidState(S[r])) {
        Sum[r] += X[r];
        SumSq[r] += X[r] * X[r];
        ++n[r];
      }
  });
  std::vector<double> Mean(NR), Sd(NR);
  for (size_t r = 0; r < NR; ++r) {
    double v = 0.0;
    // As with columns, a row with fewer than three valid cells gets v = 1 and sd = 1, so it is
    // only centered; a row without valid cells gets mean 0.
    MeanVarFromSums(n[r], Sum[r], SumSq[r], Mean[r], v);
    Sd[r] = v > 0.0 ? std::sqrt(v) : 0.0;
  }
  // The second pass visits every column, while the statistics came from the numeric columns only.
  ForEachColumnData(false, [&](double* X, const uint8_t* S) {
    for (size_t r = 0; r < NR; ++r)
      if (Sd[r] > 0.0 && IsValidState(S[r])) X[r] = (X[r] - Mean[r]) / Sd[r];
  });
  for (int r = 1; r <= FNrOfRows; ++r) {
    if (Means != nullptr) Means->SetElem(r, Mean[static_cast<size_t>(r - 1)]);
    if (StdDevs != nullptr) StdDevs->SetElem(r, Sd[static_cast<size_t>(r - 1)]);
  }
  // ChangedData is signalled even when no cell changed.
  ChangedData();
}

void TDataTable::MeanCenterNumCellColumns(TVector* Means) {
  AdoptMatrixSize();
  if (!MatrixInStep()) return;
  for (int c = 1; c <= FNrOfCols; ++c) {
    if (!IsNumericScale(FVType[static_cast<size_t>(c - 1)].MScaleType)) continue;
    double m = 0.0, v = 0.0;
    MeanVarOfNumCells(c, 1, c, FNrOfRows, m, v);
    // Every valid cell is shifted, whatever the count; a column without valid cells has m = 0 and
    // stays as it is.
    double* X = NumericData.FMat->Data() + CellIx(c, 1);
    const uint8_t* S = FCState.data() + CellIx(c, 1);
    for (int r = 0; r < FNrOfRows; ++r)
      if (IsValidState(S[r])) X[r] = X[r] - m;
    if (Means != nullptr) Means->SetElem(c, m);
  }
  ChangedData();
}

void TDataTable::MeanCenterNumCellRows(TVector* Means) {
  if (!PrepareRowOperation("mean centering")) return;
  const size_t NR = static_cast<size_t>(FNrOfRows);
  std::vector<double> Sum(NR, 0.0);
  std::vector<int> n(NR, 0);
  ForEachColumnData(true, [&](const double* X, const uint8_t* S) {
    for (size_t r = 0; r < NR; ++r)
      if (IsValidState(S[r])) {
        Sum[r] += X[r];
        ++n[r];
      }
  });
  std::vector<double> Mean(NR, 0.0);
  // A row without valid cells keeps a mean of 0 and so is left as it is.
  for (size_t r = 0; r < NR; ++r) Mean[r] = n[r] > 0 ? Sum[r] / static_cast<double>(n[r]) : 0.0;
  ForEachColumnData(false, [&](double* X, const uint8_t* S) {
    for (size_t r = 0; r < NR; ++r)
      if (IsValidState(S[r])) X[r] = X[r] - Mean[r];
  });
  if (Means != nullptr)
    for (int r = 1; r <= FNrOfRows; ++r) Means->SetElem(r, Mean[static_cast<size_t>(r - 1)]);
  ChangedData();
}

// Store and states share one flat column-major index, so one pass covers every cell. StateMask is
// not reduced to kMarkBits, so bits 1 and 2 can select invalid or empty cells. States are left
// unchanged, and nothing is written when the matrix is not in step.
int TDataTable::FillMarkedCells(double Value, uint8_t StateMask) {
  AdoptMatrixSize();
  int Count = 0;
  if (MatrixInStep()) {
    double* X = NumericData.FMat->Data();
    const size_t N = FCState.size();
    for (size_t i = 0; i < N; ++i)
      if ((FCState[i] & StateMask) != 0) {
        X[i] = Value;
        ++Count;
      }
  }
  if (Count > 0) ChangedData();
  return Count;
}

// ---- attributes and scale levels ----

namespace {

// Values 0..255 are tracked in a flag table, all others in a set. Example: {1, 1, 300, -2, 300}
// gives three levels: 1, 300 and -2.
int DistinctLevels(const std::vector<int>& Att) {
  bool Seen[256] = {};
  std::set<int> Others;
  int Levels = 0;
  for (const int a : Att) {
    if (a >= 0 && a <= 255) {
      if (!Seen[a]) {
        Seen[a] = true;
        ++Levels;
      }
    } else if (Others.insert(a).second) {
      ++Levels;
    }
  }
  return Levels;
}

}  // namespace

int TDataTable::RowAttribLevels() const { return DistinctLevels(FRowAtt); }

int TDataTable::ColAttribLevels() const { return DistinctLevels(FColAtt); }

int TDataTable::MaxRowAttrib(int FirstRow, int LastRow, int& Row) const {
  return AttribExtreme(true, true, FirstRow, LastRow, Row);
}
int TDataTable::MinRowAttrib(int FirstRow, int LastRow, int& Row) const {
  return AttribExtreme(true, false, FirstRow, LastRow, Row);
}
int TDataTable::MaxColAttrib(int FirstCol, int LastCol, int& Col) const {
  return AttribExtreme(false, true, FirstCol, LastCol, Col);
}
int TDataTable::MinColAttrib(int FirstCol, int LastCol, int& Col) const {
  return AttribExtreme(false, false, FirstCol, LastCol, Col);
}

// An empty range after clamping returns 0 with Ix 0. The strict comparison keeps the first of
// equal extremes. Example: attributes 5, 7, 7 with Largest give 7 at index 2.
int TDataTable::AttribExtreme(bool OfRows, bool Largest, int First, int Last, int& Ix) const {
  if (OfRows)
    MakeValidRowRange(First, Last);
  else
    MakeValidColRange(First, Last);
  const std::vector<int>& Att = OfRows ? FRowAtt : FColAtt;
  Ix = 0;
  if (Last < First) return 0;
  int Best = Att[static_cast<size_t>(First - 1)];
  Ix = First;
  for (int i = First + 1; i <= Last; ++i) {
    const int a = Att[static_cast<size_t>(i - 1)];
    if (Largest ? a > Best : a < Best) {
      Best = a;
      Ix = i;
    }
  }
  return Best;
}

TMScaleType TDataTable::FindHighestMLevel(int FirstCol, int LastCol) const {
  MakeValidColRange(FirstCol, LastCol);
  TMScaleType Level = TMScaleType::stNominal;
  // Scoped enumerators compare by their declared values. Starting at stNominal makes an empty
  // range return stNominal; the lowest search starts at stRatio instead.
  for (int c = FirstCol; c <= LastCol; ++c) Level = std::max(Level, FVType[static_cast<size_t>(c - 1)].MScaleType);
  return Level;
}

TMScaleType TDataTable::FindLowestMLevel(int FirstCol, int LastCol) const {
  MakeValidColRange(FirstCol, LastCol);
  TMScaleType Level = TMScaleType::stRatio;
  for (int c = FirstCol; c <= LastCol; ++c) Level = std::min(Level, FVType[static_cast<size_t>(c - 1)].MScaleType);
  return Level;
}

// ---- column tests ----

bool TDataTable::CheckDichotomousColumn(int col, double& v1, double& v2) const {
  // Values are read through GetElem over all rows, and cell states are ignored. Example: 0, 1, 0,
  // 1 gives v1 = 0, v2 = 1 and true; 3, 3, 3 never sets Second and gives false; 1, 2, 3 stops at 3
  // with false.
  v1 = 0.0;
  v2 = 0.0;
  if (!ValidCol(col) || FNrOfRows < 2) return false;
  v1 = GetElem(col, 1);
  bool Second = false;
  for (int r = 2; r <= FNrOfRows; ++r) {
    const double x = GetElem(col, r);
    if (x == v1) continue;
    if (!Second) {
      v2 = x;
      Second = true;
    } else if (x != v2) {
      return false;
    }
  }
  return Second;
}

// States are ignored here too, and a column with a single row counts as constant.
bool TDataTable::IsConstantColumn(int ColIx) const {
  if (!ValidCol(ColIx)) return false;
  const double v1 = GetElem(ColIx, 1);
  for (int r = 2; r <= FNrOfRows; ++r)
    if (GetElem(ColIx, r) != v1) return false;
  return true;
}

}  // namespace nuv
