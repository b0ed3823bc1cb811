// File: nuv/vector/TIntVector.h
// TIntVector: the vector of 32-bit signed integers (1-based, at least one element),
// the twin of TVector with integer check sum, stream record, text file, statistics,
// histogram and ordering.
//
// Integer stream record (little-endian, no magic): LowElem, HighElem, then the
// elements LowElem..HighElem, every value a 4-byte integer: 4 * (HighElem - LowElem + 3)
// bytes. Integer text file (CR LF): line 1 "FirstElem LastElem", then one decimal
// integer per line; reading accepts real numbers and rounds them, halves to even, so
// a file written by TVector::StoreOnFile loads too (values beyond the 32-bit range
// saturate at its ends).
//
// 32-bit arithmetic: results of integer type (Sum, DotProduct, Correlate, Add,
// Subtract, SMult, AbsVal) wrap modulo 2^32 (two's complement) when they overflow.
// Squares and differences that feed double results (Leng, MeanVar, EuclideanDistance)
// are formed exactly in 64 bits; within the 32-bit range both rules give the plain
// 32-bit results.
//
// Hostile input: as TVector, a load grows the vector only when the input holds the
// values its header announces, to at most N + 2 * (values announced) + 4096 elements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuv/base/Types.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TObject.h"
#include "nuv/vector/TVector.h"

namespace nuv {

class NUV_API TIntVector : public TComponent {
 public:
  // One element 0, IsEmpty true. Allocation failure: ENUVVectorError
  // "Component "Name": not enough memory on heap".
  explicit TIntVector(TComponent* AOwner = nullptr);
  ~TIntVector() override;
  std::string ClassName() const override { return "TIntVector"; }

  // ---- size ----
  int NrOfElem() const { return FNElem; }
  void SetNrOfElem(int NE) { SetIntVecSize(NE); }
  // Calls Resize(NE) only when NE > 0 and NE differs from the size.
  void SetIntVecSize(int NE);
  // NE = N: true, no event; NE <= 0: false; otherwise reallocates (survivors keep their
  // values, new elements 0), fires OnChange, true. A failed allocation raises
  // ENUVVectorError "Component "Name": not enough memory" and changes nothing.
  bool Resize(int NE);

  bool IsEmpty() const { return FIsEmpty; }
  void SetIsEmpty(bool Value) { FIsEmpty = Value; }

  // ---- elements (1-based; reads outside 1..N give 0, writes there are ignored) ----
  int Elem(int Index) const { return GetVal(Index); }
  void SetElem(int Index, int Value) { SetVal(Index, Value); }

  // Euclidean length: the squares summed in double in index order, then the root.
  double Leng() const { return CalcVecLeng(); }
  double CalcVecLeng() const;

  // ---- events ----
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }
  const TSortExchgEvent& OnSortExchange() const { return FOnSortExchange; }
  void SetOnSortExchange(TSortExchgEvent Handler) { FOnSortExchange = std::move(Handler); }
  void Changed();
  void SortExchange(uint8_t ExchgWhat, int Index1, int Index2, int First, int Last);

  // (0, 0) -> 1..N; otherwise each bound clamped into 1..N and the pair ordered.
  void MakeValidElemRange(int& LowElem, int& HighElem) const;

  // 32 hex digits: four CRC-32 registers, register j fed byte j (little-endian) of
  // every element.
  std::string CRCofData() const;

  // ---- copying and filling (as TVector) ----
  void Clone(const TIntVector* VecSource);
  void CopyFrom(const TIntVector* VecSource, int SourceElemLo, int SourceElemHi, int DestElem);
  void Fill(int Value);
  void Clear();
  // Absolute values; the most negative integer stays as it is.
  void AbsVal();

  // ---- stream record ----
  void SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const;
  void SaveToStream(TFileStream* OutStream, int LowElem, int HighElem) const;
  // As TVector::LoadFromStream with 4-byte integers.
  bool LoadFromStream(TMemoryStream* InStream, bool AdjustVectorSize);
  bool LoadFromStream(TFileStream* InStream, bool AdjustVectorSize);

  // ---- text file ----
  // FirstElem..LastElem (exchanged when reversed, FirstElem < 1 -> 1, LastElem > N -> N);
  // false only when the file cannot be created.
  bool StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const;
  // As the two-argument TVector::LoadFromFile; each value is read as a real number and
  // rounded to the nearest integer, halves to even.
  bool LoadFromFile(const std::string& FileName, bool AdjustVectorSize);

  // ---- statistics (ranges by MakeValidElemRange) ----
  // Sum of the range, 32-bit accumulation (wraps on overflow).
  int Sum(int LowElem, int HighElem) const;
  // Mean = s / n and Variance = (q - s^2 / n) / (n - 1) with s = sum and q = sum of
  // squares accumulated in double; Variance = 1 for n < 3; a negative result is kept.
  void MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const;
  // exp(sum of ln x / n); 0 when an element is 0. A negative element raises
  // ENUVVectorError "Component "Name": negative argument passed to GeometricMean".
  double GeometricMean(int LowElem, int HighElem) const;
  // n / sum of 1 / x. An element <= 0 raises ENUVVectorError
  // "Component "Name": negative or zero argument passed to HarmonicMean".
  double HarmonicMean(int LowElem, int HighElem) const;
  // Skewness and excess kurtosis (extended accumulators); both 0 for n < 4 or
  // constant data. SkewKurtSample applies the small-sample corrections.
  void SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const;
  void SkewKurtSample(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const;
  // Extremes; Minimum starts at 2147483647 and Maximum at -2147483647 (index 0), and
  // only strictly smaller / larger elements replace them (the first one wins).
  void MinMax(int LowElem, int HighElem, int& Minimum, int& Maximum) const;
  void MinMax(int LowElem, int HighElem, int& Minimum, int& Maximum, int& MinIx, int& MaxIx) const;
  // Quartiles at (n + 1) * p of the sorted range (see TVector::Quartiles); always true.
  bool Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const;
  // The prob percentile (clamped to 0..100) at (n - 1) * prob / 100 of the sorted range.
  double Percentile(double Prob, int LowElem, int HighElem) const;
  // The value of the earliest longest run of equal values of the sorted range.
  int Mode(int LowElem, int HighElem) const;
  // Integer histogram of the elements FirstElem..LastElem (used unchanged; indices
  // outside 1..N count as 0). BinWidth <= 0 is taken as 1. K = |LastBin - FirstBin + 1|
  // div BinWidth bins; K <= 0 or K > 500 raises ENUVVectorError
  // "Component "Name.Histogram": invalid number of bins". Histo is resized to K and
  // cleared; x < FirstBin counts as Underflow, x < LastBin + BinWidth goes to bin
  // (x - FirstBin) div BinWidth + 1, everything else is Overflow. When BinWidth does
  // not divide LastBin - FirstBin + 1, values whose bin number exceeds K count as
  // Overflow (the histogram never grows beyond K bins). MaxCnt is the largest bin count;
  // counts saturate at 2147483647. With an OnChange handler on Histo each counted value
  // goes through its SetElem (the zeros of indices outside 1..N in one step per side).
  // Histo may be this vector (its values are read first). Result true; a null Histo
  // gives false and changes nothing.
  bool Histogram(int FirstElem, int LastElem, int FirstBin, int LastBin, int BinWidth, TIntVector* Histo,
                 int& Underflow, int& Overflow, int& MaxCnt) const;

  // ---- arithmetic with other vectors ----
  // Sum of self[k] * other[k] (32-bit, wraps). Null: 0. Sizes differ: ENUVVectorError
  // "Component "Name": vectors have different dimensions".
  int DotProduct(const TIntVector* OtherVec) const;
  // Sum over k = 1..N of self[k] * other.Elem(k + ElemShift) (32-bit, wraps); null: 0.
  int Correlate(const TIntVector* OtherVec, int ElemShift) const;
  // sqrt(sum of (self[k] - other[k])^2); sizes differ or null: ENUVVectorError
  // "EuclideanDistance: dimensions of vectors do not match".
  double EuclideanDistance(const TIntVector* OtherVec) const;
  // Index of the element of the range closest to Value (ties: the lowest index).
  int Find(int LowElem, int HighElem, int Value) const;
  // Bisection on a vector sorted in the given direction; the index of an equal element,
  // else of the closer of the two last bracketing elements (ties: the higher index).
  int FindInSortedVector(bool Ascending, int Value) const;
  // self[k] +/-= other[k] (wraps); null: nothing; sizes differ: the dimensions
  // exception. OnChange once.
  void Add(const TIntVector* OtherVec);
  void Subtract(const TIntVector* OtherVec);
  // Every element times Scalar (wraps); OnChange once.
  void SMult(int Scalar);

  // ---- ordering ----
  // Comb sort of RangeFirst..RangeLast ((0, 0) = all; exchanged when reversed, then
  // clamped); one SortExchange(0, i, i + gap, 0, 0) per exchange, OnChange once at the
  // end; nothing for fewer than two elements.
  void SortElems(bool Ascending, int RangeFirst, int RangeLast);
  // Reverses the vector; OnChange once.
  void Mirror();
  // Reseeds the uniform generator from the clock, then N exchanges of two uniformly
  // drawn positions; no events.
  void ShuffleElems();

  // Raw storage of the N elements, for the library's bulk operations; writes through
  // it raise no event.
  const int* Data() const { return FVec.data(); }
  int* Data() { return FVec.data(); }

 private:
  friend class TVector;

  int GetVal(int Index) const {
    return (Index >= 1 && Index <= FNElem) ? FVec[static_cast<size_t>(Index - 1)] : 0;
  }
  void SetVal(int Index, int Value);
  bool LoadRecord(TStream* InStream, bool AdjustVectorSize);
  void SaveRecord(TStream& OutStream, int LowElem, int HighElem) const;
  bool PlausibleLoadSize(int64_t NewSize, int64_t NValues) const;
  void SkewKurtIntern(int LowElem, int HighElem, double& Skewness, double& Kurtosis, int& NumData) const;
  // The range copied and sorted ascending; ENUVVectorError "... not enough memory on
  // heap" when the copy cannot be allocated.
  std::vector<int> SortedCopy(int LowElem, int HighElem) const;

  int FNElem = 1;
  std::vector<int> FVec;
  bool FIsEmpty = true;
  TNotifyEvent FOnChange;
  TSortExchgEvent FOnSortExchange;
};

}  // namespace nuv
