// File: nuv/vector/TVectorOf.h
// TVectorOf<T>: the one implementation behind TVector (T = double) and TIntVector
// (T = int): 1-based storage of at least one element, events, ranges, copying, the
// stream record, reading the text file, statistics, histogram, arithmetic with another
// vector, searching and ordering. Where the two element types follow different rules,
// the comment says so; for T = int every result of integer type wraps modulo 2^32.
// The class is instantiated for double and int only (in TVectorOf.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuv/base/TChangingComponent.h"
#include "nuv/base/Types.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TObject.h"

namespace nuv {

class TIntVector;

class NUV_API ENUVVectorError : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

// The vector of elements of type T that TVector (double) and TIntVector (int) share.
template <class T>
class NUV_API TVectorOf : public TChangingComponent {
 public:
  ~TVectorOf() override;

  // ---- size ----
  int NrOfElem() const { return FNElem; }
  // Calls Resize(NE) only when NE > 0 and NE differs from the size.
  void SetNrOfElem(int NE);
  // NE = N: true, no event; NE <= 0: false; otherwise reallocates (survivors keep their
  // values, new elements 0), fires OnChange, true. A failed allocation raises
  // ENUVVectorError "Component "Name": not enough memory" and changes nothing.
  bool Resize(int NE);

  bool IsEmpty() const { return FIsEmpty; }
  void SetIsEmpty(bool Value) { FIsEmpty = Value; }

  // ---- elements (1-based; reads outside 1..N give 0, writes there are ignored) ----
  T Elem(int Index) const { return GetVal(Index); }
  void SetElem(int Index, T Value) { SetVal(Index, Value); }

  // Euclidean length: the squares (exact 64-bit products for int) summed in double in
  // index order, then the root.
  double Leng() const { return CalcVecLeng(); }
  double CalcVecLeng() const;

  // ---- events: OnChange, OnSortExchange (TChangingComponent) ----

  // (0, 0) -> 1..N; otherwise each bound clamped into 1..N and the pair ordered.
  void MakeValidElemRange(int& LowElem, int& HighElem) const;

  // Hex digits of sizeof(T) CRC-32 registers (double: 64 digits, int: 32), register j
  // fed byte j (little-endian) of every element.
  std::string CRCofData() const;

  // ---- copying and filling ----
  // Resize to the source's size, every element through SetElem, then OnChange once more.
  void Clone(const TVectorOf* VecSource);
  // Copies source elements Lo..Hi (each clamped into the source, no (0, 0) rule) to
  // DestElem.. through SetElem; positions outside this vector are skipped.
  void CopyFrom(const TVectorOf* VecSource, int SourceElemLo, int SourceElemHi, int DestElem);
  void Fill(T Value);
  void Clear();
  // Absolute values; for int the most negative integer stays as it is.
  void AbsVal();

  // ---- stream record ----
  // Writes the record of LowElem..HighElem ((0, 0) = all) at the stream's position;
  // creates a memory stream (owned by the caller) when OutStream is null. Raises
  // nothing: a stream that stops taking bytes ends the writing silently.
  void SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const;
  // Same for an existing file stream (nothing when null).
  void SaveToStream(TFileStream* OutStream, int LowElem, int HighElem) const;
  // Reads one record at the stream's position: LowElem and HighElem (rounded, halves to
  // even); false without any event when the stream ends within them. With
  // AdjustVectorSize the vector is resized to HighElem (see Hostile input in
  // TVector.h). HighElem > N: false, nothing read, OnChange. Otherwise every value is
  // stored through SetElem (positions below 1 skipped); a record cut short stores what
  // is there, consumes the stream and gives false. OnChange fires at the end.
  bool LoadFromStream(TMemoryStream* InStream, bool AdjustVectorSize) { return LoadRecord(InStream, AdjustVectorSize); }
  bool LoadFromStream(TFileStream* InStream, bool AdjustVectorSize) { return LoadRecord(InStream, AdjustVectorSize); }

  // ---- text file ----
  // Reads a vector text file: false when it cannot be opened or its header is not two
  // integers. With AdjustVectorSize the vector is resized to LastElem. LastElem > N:
  // false, nothing read. Otherwise true; values FirstElem..LastElem are stored through
  // SetElem (positions outside 1..N skipped; for int each value is read as a real
  // number and rounded, halves to even); a token that is not a number leaves its
  // element unchanged, and elements beyond the end of the file stay unchanged.
  // OnChange fires at the end unless the file or its header could not be read.
  bool LoadFromFile(const std::string& FileName, bool AdjustVectorSize);

  // ---- statistics (ranges (LowElem, HighElem) normalised by MakeValidElemRange) ----
  // Sum of the range in index order (double; int: 32-bit accumulation that wraps).
  T Sum(int LowElem, int HighElem) const;
  // One pass: s = sum, q = sum of squares (double). Mean = s / n; Variance =
  // (q - s * s / n) / (n - 1) for n >= 3 (double: a negative result replaced by 0;
  // int: kept); Variance = 1 (one) for n = 1 and n = 2.
  void MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const;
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
  // Extremes of the range: Minimum starts at 1.7e308 (int: 2147483647) and Maximum at
  // -1.7e308 (int: -2147483647), indices 0; only strictly smaller / larger elements
  // replace them, so the first one wins.
  void MinMax(int LowElem, int HighElem, T& Minimum, T& Maximum) const;
  void MinMax(int LowElem, int HighElem, T& Minimum, T& Maximum, int& MinIx, int& MaxIx) const;
  // Quartiles of the sorted range x(1) <= ... <= x(n): for p = 0.25, 0.5, 0.75 the
  // position r = (n + 1) p, k = trunc(r), f = frac(r); k = 0 gives x(1), k >= n gives
  // x(n), else x(k) + (x(k+1) - x(k)) f (int: the difference formed exactly). n = 1: all
  // three x(1). Always true. A copy that cannot be allocated raises ENUVVectorError
  // "Component "Name": not enough memory on heap".
  bool Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const;
  // The Prob percentile (percent, clamped to 0..100) of the sorted range t[0..n-1]:
  // pos = (n - 1) Prob / 100, t[k] + (t[k+1] - t[k]) frac(pos) with k = trunc(pos);
  // Prob = 100 gives t[n-1]. A NaN Prob gives NaN. Allocation failure as Quartiles.
  double Percentile(double Prob, int LowElem, int HighElem) const;
  // The value of the earliest longest run of equal values in the sorted range (so the
  // smallest of the most frequent values); the smallest value when none repeats.
  T Mode(int LowElem, int HighElem) const;
  // Histogram of the elements FirstElem..LastElem (used unchanged; indices outside 1..N
  // count as 0); the rules of the bins are TVector's and TIntVector's own (see there).
  // Every value is counted in exactly one place: Underflow, Overflow or a bin. MaxCnt is
  // the largest bin count; counts saturate at 2147483647. Each counted value adds 1 to
  // its bin through Histo's SetElem when Histo has an OnChange handler (the zeros of
  // the indices outside 1..N are added in one step per side). A null Histo gives false
  // and changes nothing.
  bool Histogram(int FirstElem, int LastElem, T FirstBin, T LastBin, T BinWidth, TIntVector* Histo,
                 int& Underflow, int& Overflow, int& MaxCnt) const;

  // ---- arithmetic with other vectors ----
  // Sum of self[k] * other[k] in index order. Null: 0. Sizes differ: ENUVVectorError
  // "Component "Name": vectors have different dimensions".
  T DotProduct(const TVectorOf* OtherVec) const;
  // Sum over k = 1..N of self[k] * other.Elem(k + ElemShift): the other vector may have
  // any size, positions outside it contribute 0. Null: 0.
  T Correlate(const TVectorOf* OtherVec, int ElemShift) const;
  // sqrt(sum of (self[k] - other[k])^2) (int: the squares exact). Sizes differ (or a
  // null OtherVec): ENUVVectorError "EuclideanDistance: dimensions of vectors do not match".
  double EuclideanDistance(const TVectorOf* OtherVec) const;
  // Index of the element of the range closest to Value (ties: the lowest index); 0 only
  // when no difference is below uc_MaxDouble.
  int Find(int LowElem, int HighElem, T Value) const;
  // Bisection on a vector sorted in the given direction (not verified): the index of an
  // element equal to Value met on the way, else the closer of the two bracketing
  // elements (ties: the higher index). A value outside the data gives the nearer end.
  int FindInSortedVector(bool Ascending, T Value) const;
  // self[k] +/-= other[k]; null: nothing; sizes differ: the dimensions exception
  // (raised before anything changes). OnChange once.
  void Add(const TVectorOf* OtherVec);
  void Subtract(const TVectorOf* OtherVec);
  // Every element times Scalar; OnChange once.
  void SMult(T Scalar);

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

  // Raw storage of the N elements, for the library's bulk operations; writes through
  // it raise no event.
  const T* Data() const { return FVec.data(); }
  T* Data() { return FVec.data(); }

 protected:
  // One element 0, IsEmpty true. Allocation failure: ENUVVectorError
  // "Component "Name": not enough memory on heap".
  explicit TVectorOf(TComponent* AOwner);

  T GetVal(int Index) const { return (Index >= 1 && Index <= FNElem) ? FVec[static_cast<size_t>(Index - 1)] : T{}; }
  // Element Index (1..N) becomes Value, IsEmpty false, then OnChange; outside nothing.
  void SetVal(int Index, T Value);
  // Writes FirstElem..LastElem (exchanged when reversed, then FirstElem < 1 -> 1 and
  // LastElem > N -> N) as a vector text file, the values in Precision's format (double;
  // see TVector::StoreOnFile) or in decimal (int). False only when the file cannot be
  // created; a write error later ends the writing silently (still true).
  bool StoreValues(int FirstElem, int LastElem, int Precision, const std::string& FileName) const;

  int FNElem = 1;          // number of elements
  bool FIsEmpty = true;    // the IsEmpty property
  std::vector<T> FVec;     // the elements, 0-based

 private:
  // TVector's histogram fills a TIntVector.
  template <class U>
  friend class TVectorOf;

  // self[k] = Op(self[k], other[k]) for Add and Subtract.
  template <class FOp>
  void Combine(const TVectorOf* OtherVec, FOp Op);
  bool LoadRecord(TStream* InStream, bool AdjustVectorSize);
  void SaveRecord(TStream& OutStream, int LowElem, int HighElem) const;
  void SkewKurtIntern(int LowElem, int HighElem, double& Skewness, double& Kurtosis, int& NumData) const;
  // The range copied and sorted ascending (SortArray); ENUVVectorError "... not enough
  // memory on heap" when the copy cannot be allocated.
  std::vector<T> SortedCopy(int LowElem, int HighElem) const;
  // Whether a load may grow the vector to NewSize for an input of NValues values.
  bool PlausibleLoadSize(int64_t NewSize, int64_t NValues) const;
};

extern template class TVectorOf<double>;
extern template class TVectorOf<int>;

}  // namespace nuv
