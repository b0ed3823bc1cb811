// File: nuv/vector/TVector.h
// TVector: the library's vector of doubles (1-based, at least one element) with
// change and sort-exchange events, check sum, stream record and text file formats.
//
// Vector stream record (little-endian, no magic, several records may follow each
// other): LowElem, HighElem, then the elements LowElem..HighElem, every value as a
// 10-byte x87 extended number: 10 * (HighElem - LowElem + 3) bytes.
//
// Vector text file (CR LF line ends): line 1 "FirstElem LastElem", then one value per
// line, fixed-point with Precision decimals (0..20), or scientific in a 13-character
// (Precision -1) or 26-character (Precision -2) field such as " 1.5000E+0000".
//
// Statistics and ordering are in TVector_stats.cpp, integration in TVector_integ.cpp.
//
// Hostile input: with AdjustVectorSize a load resizes to a smaller size as the header
// says, but grows the vector only when the input holds the values its header
// announces, and then to at most N + 2 * (values announced) + 4096 elements. A header
// refused this way leaves the size unchanged, so the load then reports false (the
// HighElem > N rule) before anything is allocated or read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuv/base/Types.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TObject.h"

namespace nuv {

class TIntVector;

class NUV_API ENUVVectorError : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

// Numerical integration rules of TVector::Integrate.
enum class TIntegMethod : uint8_t { imSimple, imTrapezoidal, imSimpson };

class NUV_API TVector : public TComponent {
 public:
  // One element 0.0, IsEmpty true. Allocation failure: ENUVVectorError
  // "Component "Name": not enough memory on heap".
  explicit TVector(TComponent* AOwner = nullptr);
  ~TVector() override;
  std::string ClassName() const override { return "TVector"; }

  // ---- size ----
  int NrOfElem() const { return FNElem; }
  void SetNrOfElem(int NE) { SetVecSize(NE); }
  // Calls Resize(NE) only when NE > 0 and NE differs from the size.
  void SetVecSize(int NE);
  // NE = N: true, no event; NE <= 0: false; otherwise reallocates (survivors keep their
  // values, new elements 0.0), fires OnChange, true. A failed allocation raises
  // ENUVVectorError "Component "Name": not enough memory" and changes nothing.
  bool Resize(int NE);

  bool IsEmpty() const { return FIsEmpty; }
  void SetIsEmpty(bool Value) { FIsEmpty = Value; }

  // ---- elements (1-based; reads outside 1..N give 0.0, writes there are ignored) ----
  double Elem(int Index) const { return GetVal(Index); }
  void SetElem(int Index, double Value) { SetVal(Index, Value); }

  // Euclidean length (sum of squares in index order, then the root).
  double Leng() const { return CalcVecLeng(); }
  void SetLeng(double Value) { SetVecLeng(Value); }
  double CalcVecLeng() const;
  // Scales to length Value (negative reverses the direction); a zero vector raises
  // ENUVVectorError "vector has zero length" and stays unchanged. Fires OnChange.
  void SetVecLeng(double Value);

  // ---- events ----
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }
  const TSortExchgEvent& OnSortExchange() const { return FOnSortExchange; }
  void SetOnSortExchange(TSortExchgEvent Handler) { FOnSortExchange = std::move(Handler); }
  // Calls OnChange(this) when a handler is assigned.
  void Changed();
  // Calls OnSortExchange(this, ExchgWhat, Index1, Index2, First, Last) when assigned.
  void SortExchange(uint8_t ExchgWhat, int Index1, int Index2, int First, int Last);

  // (0, 0) -> 1..N; otherwise each bound clamped into 1..N and the pair ordered.
  void MakeValidElemRange(int& LowElem, int& HighElem) const;

  // 64 hex digits: eight CRC-32 registers, register j fed byte j of every element.
  std::string CRCofData() const;

  // ---- copying and filling ----
  // Resize to the source's size, every element through SetElem, then OnChange once more.
  void Clone(const TVector* VecSource);
  // Copies source elements Lo..Hi (each clamped into the source, no (0, 0) rule) to
  // DestElem.. through SetElem; positions outside this vector are skipped.
  void CopyFrom(const TVector* VecSource, int SourceElemLo, int SourceElemHi, int DestElem);
  void Fill(double Value);
  void Clear();
  void AbsVal();
  // Elements RangeLow + u * (RangeHigh - RangeLow), u uniform in [0, 1).
  void FillRandomUniform(double RangeLow, double RangeHigh);
  // Elements g * StdDev + Mean, g from GRandom.
  void FillRandomGauss(double Mean, double StdDev);

  // ---- stream record ----
  // Writes the record of LowElem..HighElem ((0, 0) = all) at the stream's position;
  // creates a memory stream (owned by the caller) when OutStream is null. Raises
  // nothing: a stream that stops taking bytes ends the writing silently.
  void SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const;
  // Same for an existing file stream (nothing when null).
  void SaveToStream(TFileStream* OutStream, int LowElem, int HighElem) const;
  // Reads one record at the stream's position: LowElem and HighElem (rounded, halves to
  // even); false without any event when the stream ends within them. With
  // AdjustVectorSize the vector is resized to HighElem (see Hostile input above).
  // HighElem > N: false, nothing read, OnChange. Otherwise every value is stored
  // through SetElem (positions below 1 skipped); a record cut short stores what is
  // there, consumes the stream and gives false. OnChange fires at the end.
  bool LoadFromStream(TMemoryStream* InStream, bool AdjustVectorSize);
  bool LoadFromStream(TFileStream* InStream, bool AdjustVectorSize);

  // ---- text file ----
  // Writes FirstElem..LastElem (exchanged when reversed, then FirstElem < 1 -> 1 and
  // LastElem > N -> N; no (0, 0) rule) as a vector text file. Precision below -2 is
  // taken as 2, above 20 as 20. False only when the file cannot be created; a write
  // error later ends the writing silently (still true).
  bool StoreOnFile(int FirstElem, int LastElem, int Precision, const std::string& FileName) const;
  // Reads a vector text file: false when it cannot be opened or its header is not two
  // integers. With AdjustVectorSize the vector is resized to LastElem. LastElem > N:
  // false, nothing read. Otherwise true; values FirstElem..LastElem are stored through
  // SetElem (positions outside 1..N skipped); a token that is not a number leaves its
  // element unchanged, and elements beyond the end of the file stay unchanged.
  // OnChange fires at the end unless the file or its header could not be read.
  bool LoadFromFile(const std::string& FileName, bool AdjustVectorSize);
  // AutoDetect false: the two-argument form. AutoDetect true: a headerless file of
  // numbers; the number of lines containing a decimal digit (StringContains "//dig")
  // is the number of values, the vector is resized to it with AdjustVectorSize (not
  // for 0), and elements 1..N take the numbers in order. True unless the file cannot
  // be opened; OnChange fires at the end.
  bool LoadFromFile(const std::string& FileName, bool AdjustVectorSize, bool AutoDetect);

  // ---- statistics (ranges (LowElem, HighElem) normalised by MakeValidElemRange) ----
  // Sum of the range in index order, accumulated in double.
  double Sum(int LowElem, int HighElem) const;
  // One pass: s = sum, q = sum of squares (double). Mean = s / n; Variance =
  // (q - s * s / n) / (n - 1) for n >= 3, a negative result replaced by 0; Variance = 1
  // (one) for n = 1 and n = 2.
  void MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const;
  // Subtracts the mean of the whole vector from every element (no OnChange); returns it.
  double MeanCenter();
  // exp(sum of ln x / n) over the range; 0 when an element is 0. A negative element
  // raises ENUVVectorError "Component "Name": negative argument passed to GeometricMean".
  double GeometricMean(int LowElem, int HighElem) const;
  // n / sum of 1 / x. An element <= 0 raises ENUVVectorError
  // "Component "Name": negative or zero argument passed to HarmonicMean".
  double HarmonicMean(int LowElem, int HighElem) const;
  // Skewness sum(d^3) / n / s^3 and excess kurtosis sum(d^4) / n / s^4 - 3 with d = x -
  // mean and s the sample standard deviation (extended accumulators; the d^3 and d^4
  // sums are held in the double outputs). Both 0 for n < 4 or when s = 0.
  void SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const;
  // SkewKurt with the small-sample corrections: Kurtosis = (K + 3) n^2 (n + 1) / ((n - 1)
  // (n - 2) (n - 3)) - 3 (n - 1)^2 / ((n - 2) (n - 3)), Skewness = n^2 S / ((n - 1)(n - 2)).
  void SkewKurtSample(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const;
  // Extremes of the range: Minimum starts at 1.7e308 and Maximum at -1.7e308 (indices 0);
  // only strictly smaller / larger elements replace them, so the first one wins.
  void MinMax(int LowElem, int HighElem, double& Minimum, double& Maximum) const;
  void MinMax(int LowElem, int HighElem, double& Minimum, double& Maximum, int& MinIx, int& MaxIx) const;
  // Quartiles of the sorted range x(1) <= ... <= x(n): for p = 0.25, 0.5, 0.75 the
  // position r = (n + 1) p, k = trunc(r), f = frac(r); k = 0 gives x(1), k >= n gives
  // x(n), else x(k) + (x(k+1) - x(k)) f. n = 1: all three x(1). Always true. A copy that
  // cannot be allocated raises ENUVVectorError "Component "Name": not enough memory on heap".
  bool Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const;
  // The Prob percentile (percent, clamped to 0..100) of the sorted range t[0..n-1]:
  // pos = (n - 1) Prob / 100, t[k] + (t[k+1] - t[k]) frac(pos) with k = trunc(pos);
  // Prob = 100 gives t[n-1]. A NaN Prob gives NaN. Allocation failure as Quartiles.
  double Percentile(double Prob, int LowElem, int HighElem) const;
  // The value of the earliest longest run of equal values in the sorted range (so the
  // smallest of the most frequent values); the smallest value when none repeats.
  double Mode(int LowElem, int HighElem) const;
  // Histogram of the elements FirstElem..LastElem (used unchanged; indices outside 1..N
  // count as 0.0). FirstBin and LastBin are the lower edges of the first and the last
  // bin, every bin BinWidth wide; K = round(|LastBin - FirstBin| / BinWidth). K > 500:
  // false, nothing changed. Otherwise Histo is resized to K + 1 bins and cleared, the
  // counters are set to 0 and every value is counted in exactly one place:
  // x < FirstBin -> Underflow; x >= LastBin + BinWidth -> Overflow; otherwise bin
  // trunc((x - FirstBin) / BinWidth) + 1. Choices: a value whose bin number would
  // exceed K + 1 (when |LastBin - FirstBin| is not a whole multiple of BinWidth) counts
  // as Overflow, and so does NaN; a BinWidth of 0 or less (or NaN bounds) gives false
  // with nothing changed, like a null Histo. MaxCnt is the largest bin count. Each
  // counted value adds 1 to its bin through Histo's SetElem when Histo has an OnChange
  // handler (the zeros of the indices outside 1..N are added in one step per side);
  // counts saturate at 2147483647.
  bool Histogram(int FirstElem, int LastElem, double FirstBin, double LastBin, double BinWidth, TIntVector* Histo,
                 int& Underflow, int& Overflow, int& MaxCnt) const;

  // ---- arithmetic with other vectors ----
  // Sum of self[k] * other[k] in index order (double). Null: 0. Sizes differ:
  // ENUVVectorError "Component "Name": vectors have different dimensions".
  double DotProduct(const TVector* OtherVec) const;
  // Sum over k = 1..N of self[k] * other.Elem(k + ElemShift): the other vector may have
  // any size, positions outside it contribute 0. Null: 0.
  double Correlate(const TVector* OtherVec, int ElemShift) const;
  // sqrt(sum of (self[k] - other[k])^2). Sizes differ (or a null OtherVec):
  // ENUVVectorError "EuclideanDistance: dimensions of vectors do not match".
  double EuclideanDistance(const TVector* OtherVec) const;
  // Index of the element of the range closest to Value (ties: the lowest index); 0 only
  // when no difference is below uc_MaxDouble.
  int Find(int LowElem, int HighElem, double Value) const;
  // Bisection on a vector sorted in the given direction (not verified): the index of an
  // element equal to Value met on the way, else the closer of the two bracketing
  // elements (ties: the higher index). A value outside the data gives the nearer end.
  int FindInSortedVector(bool Ascending, double Value) const;
  // self[k] +/-= other[k]; null: nothing; sizes differ: the dimensions exception
  // (raised before anything changes). OnChange once.
  void Add(const TVector* OtherVec);
  void Subtract(const TVector* OtherVec);
  // Every element times Scalar; OnChange once.
  void SMult(double Scalar);
  // Mean and stddev = sqrt(variance) of the whole vector (MeanVar rules); when stddev > 0
  // every element becomes (x - mean) / stddev. No OnChange.
  void Standardize(double& Mean, double& StdDev);
  // q = Percentile(RefQuant), Median = Percentile(50), QuantDiff = |Median - q|; when
  // QuantDiff > 0 every element becomes (x - Median) / QuantDiff. No OnChange.
  void QNormalize(double RefQuant, double& Median, double& QuantDiff);

  // ---- ordering ----
  // Comb sort of RangeFirst..RangeLast ((0, 0) = all; otherwise exchanged when reversed,
  // then clamped into 1..N), starting from the gap RangeLast - RangeFirst, shrink factor
  // 1.3, until a pass with gap 1 makes no exchange. Every exchange calls
  // SortExchange(0, i, i + gap, 0, 0); OnChange fires once at the end. Fewer than two
  // elements: nothing at all. Equal elements are never exchanged.
  void SortElems(bool Ascending, int RangeFirst, int RangeLast);
  // Reverses the vector in place; OnChange once, no sort-exchange events.
  void Mirror();
  // Reseeds this thread's uniform generator from the clock, then makes N exchanges
  // of two positions drawn independently and uniformly from 1..N. No events.
  void ShuffleElems();

  // ---- integration ----
  // Integral of the samples (element k at abscissa k) between BoundLow and BoundHigh,
  // each clamped into [1, N] and the pair ordered. imSimple: mean of the samples inside
  // times the width (inside one cell: the mean of its two samples times the width);
  // imTrapezoidal: composite trapezoidal rule; imSimpson: closed Newton-Cotes rule of the
  // number m of whole intervals inside (trapezoid, Simpson, 3/8, Boole, and for m >= 5
  // the extended closed formula with end weights 3/8, 7/6, 23/24), trapezoidal for
  // m <= 0. The partial cells at both ends are added by linear interpolation (not for
  // imSimple). A Method outside the enumeration gives 0; a NaN bound gives NaN. Reads
  // the elements only; no event, no exception.
  double Integrate(double BoundLow, double BoundHigh, TIntegMethod Method) const;

  // Raw storage of the N elements, for the library's bulk operations; writes through
  // it raise no event.
  const double* Data() const { return FVec.data(); }
  double* Data() { return FVec.data(); }

 private:
  double GetVal(int Index) const {
    return (Index >= 1 && Index <= FNElem) ? FVec[static_cast<size_t>(Index - 1)] : 0.0;
  }
  void SetVal(int Index, double Value);
  bool LoadRecord(TStream* InStream, bool AdjustVectorSize);
  void SaveRecord(TStream& OutStream, int LowElem, int HighElem) const;
  void SkewKurtIntern(int LowElem, int HighElem, double& Skewness, double& Kurtosis, int& NumData) const;
  // The range copied and sorted ascending (SortArray); ENUVVectorError "... not enough
  // memory on heap" when the copy cannot be allocated.
  std::vector<double> SortedCopy(int LowElem, int HighElem) const;
  // Whether a load may grow the vector to NewSize for an input of NValues values.
  bool PlausibleLoadSize(int64_t NewSize, int64_t NValues) const;

  int FNElem = 1;
  bool FIsEmpty = true;
  std::vector<double> FVec;
  TNotifyEvent FOnChange;
  TSortExchgEvent FOnSortExchange;
};

}  // namespace nuv
