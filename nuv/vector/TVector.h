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
  // Whether a load may grow the vector to NewSize for an input of NValues values.
  bool PlausibleLoadSize(int64_t NewSize, int64_t NValues) const;

  int FNElem = 1;
  bool FIsEmpty = true;
  std::vector<double> FVec;
  TNotifyEvent FOnChange;
  TSortExchgEvent FOnSortExchange;
};

}  // namespace nuv
