#include "nuv/vector/TVector.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "nuv/base/Crc32.h"
#include "nuv/base/StreamHelpers.h"
#include "nuv/base/Strings.h"
#include "nuv/math1/RandomNumbers.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/TextFile.h"

namespace nuv {

namespace {

// Minimum bytes one value occupies in a text file: a digit and a separator.
constexpr int64_t kMinTextBytesPerValue = 2;
// Zero-filled elements a load may add beyond what its input carries.
constexpr int64_t kLoadGrowthSlack = 4096;
// Values encoded or decoded per block of the stream record.
constexpr size_t kRecordChunk = 4096;

int64_t FileSize(const std::string& FileName) {
  std::FILE* F = std::fopen(FileName.c_str(), "rb");
  if (F == nullptr) return 0;
  std::fseek(F, 0, SEEK_END);
  const long Size = std::ftell(F);
  std::fclose(F);
  return Size < 0 ? 0 : Size;
}

}  // namespace

TVector::TVector(TComponent* AOwner) : TComponent(AOwner) {
  try {
    FVec.assign(1, 0.0);
  } catch (const std::bad_alloc&) {
    throw ENUVVectorError(ComponentMessage(this, "not enough memory on heap"));
  }
}

TVector::~TVector() = default;

void TVector::SetVecSize(int NE) {
  if (NE > 0 && NE != FNElem) Resize(NE);
}

bool TVector::Resize(int NE) {
  if (NE == FNElem) return true;
  if (NE <= 0) return false;
  try {
    FVec.resize(static_cast<size_t>(NE), 0.0);
    FVec.shrink_to_fit();
  } catch (const std::bad_alloc&) {
    throw ENUVVectorError(ComponentMessage(this, "not enough memory"));
  } catch (const std::length_error&) {
    throw ENUVVectorError(ComponentMessage(this, "not enough memory"));
  }
  FNElem = NE;
  Changed();
  return true;
}

void TVector::SetVal(int Index, double Value) {
  if (Index < 1 || Index > FNElem) return;
  FVec[static_cast<size_t>(Index - 1)] = Value;
  FIsEmpty = false;
  Changed();
}

void TVector::Changed() {
  if (FOnChange) FOnChange(this);
}

void TVector::SortExchange(uint8_t ExchgWhat, int Index1, int Index2, int First, int Last) {
  if (FOnSortExchange) FOnSortExchange(this, ExchgWhat, Index1, Index2, First, Last);
}

void TVector::MakeValidElemRange(int& LowElem, int& HighElem) const {
  if (LowElem == 0 && HighElem == 0) {
    LowElem = 1;
    HighElem = FNElem;
    return;
  }
  if (LowElem < 1) LowElem = 1;
  if (LowElem > FNElem) LowElem = FNElem;
  if (HighElem < 1) HighElem = 1;
  if (HighElem > FNElem) HighElem = FNElem;
  if (LowElem > HighElem) std::swap(LowElem, HighElem);
}

double TVector::CalcVecLeng() const {
  double Sum = 0;
  for (const double X : FVec) Sum += X * X;
  return std::sqrt(Sum);
}

void TVector::SetVecLeng(double Value) {
  const double L = CalcVecLeng();
  if (L == 0) throw ENUVVectorError("vector has zero length");
  const double F = Value / L;
  for (double& X : FVec) X *= F;
  Changed();
}

std::string TVector::CRCofData() const {
  uint32_t Lanes[8];
  std::fill(Lanes, Lanes + 8, 0xFFFFFFFFu);
  FeedCRC32Lanes(FVec.data(), FVec.size(), sizeof(double), Lanes);
  return CRC32LanesToString(Lanes, 8);
}

void TVector::Clone(const TVector* VecSource) {
  if (VecSource == nullptr) return;
  Resize(VecSource->FNElem);
  if (FOnChange) {
    // GetVal keeps the reads in bounds even if a handler resizes either vector.
    for (int k = 1; k <= FNElem; ++k) SetVal(k, VecSource->GetVal(k));
  } else {
    std::copy(VecSource->FVec.begin(), VecSource->FVec.end(), FVec.begin());
  }
  FIsEmpty = false;
  Changed();
}

void TVector::CopyFrom(const TVector* VecSource, int SourceElemLo, int SourceElemHi, int DestElem) {
  if (VecSource == nullptr) return;
  const int SN = VecSource->FNElem;
  int Lo = std::clamp(SourceElemLo, 1, SN);
  int Hi = std::clamp(SourceElemHi, 1, SN);
  if (Lo > Hi) std::swap(Lo, Hi);
  // Copy through a snapshot so that copying a vector into itself reads the old values.
  const std::vector<double> Source(VecSource->FVec.begin() + (Lo - 1), VecSource->FVec.begin() + Hi);
  for (int k = Lo; k <= Hi; ++k) {
    const int64_t Dest = static_cast<int64_t>(DestElem) + (k - Lo);
    if (Dest >= 1 && Dest <= FNElem) SetVal(static_cast<int>(Dest), Source[static_cast<size_t>(k - Lo)]);
  }
  Changed();
}

void TVector::Fill(double Value) {
  std::fill(FVec.begin(), FVec.end(), Value);
  FIsEmpty = false;
  Changed();
}

void TVector::Clear() {
  std::fill(FVec.begin(), FVec.end(), 0.0);
  FIsEmpty = true;
  Changed();
}

void TVector::AbsVal() {
  for (double& X : FVec) X = std::fabs(X);
  Changed();
}

void TVector::FillRandomUniform(double RangeLow, double RangeHigh) {
  for (double& X : FVec) X = RangeLow + Random() * (RangeHigh - RangeLow);
  FIsEmpty = false;
  Changed();
}

void TVector::FillRandomGauss(double Mean, double StdDev) {
  for (double& X : FVec) X = GRandom() * StdDev + Mean;
  FIsEmpty = false;
  Changed();
}

// ---- stream record ----

void TVector::SaveRecord(TStream& OutStream, int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  // Encoded in chunks of kRecordChunk values, each written in one piece.
  uint8_t Bytes[kRecordChunk * 10];
  EncodeExtended(LowElem, Bytes);
  EncodeExtended(HighElem, Bytes + 10);
  size_t Used = 2;
  for (int k = LowElem; k <= HighElem; ++k) {
    EncodeExtendedFromDouble(FVec[static_cast<size_t>(k - 1)], Bytes + Used * 10);
    if (++Used == kRecordChunk) {
      // A stream that cannot take a block (disk full) ends the writing silently.
      if (OutStream.Write(Bytes, static_cast<int64_t>(Used * 10)) != static_cast<int64_t>(Used * 10)) return;
      Used = 0;
    }
  }
  if (Used > 0) OutStream.Write(Bytes, static_cast<int64_t>(Used * 10));
}

void TVector::SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const {
  if (OutStream == nullptr) OutStream = new TMemoryStream;
  SaveRecord(*OutStream, LowElem, HighElem);
}

void TVector::SaveToStream(TFileStream* OutStream, int LowElem, int HighElem) const {
  if (OutStream != nullptr) SaveRecord(*OutStream, LowElem, HighElem);
}

bool TVector::PlausibleLoadSize(int64_t NewSize, int64_t NValues) const {
  return NewSize <= FNElem + 2 * NValues + kLoadGrowthSlack;
}

bool TVector::LoadRecord(TStream* InStream, bool AdjustVectorSize) {
  if (InStream == nullptr) return false;
  bool End = false;
  const int LowElem = RoundToInt(ReadExtendedFromStream(*InStream, End));
  if (End) return false;
  const int HighElem = RoundToInt(ReadExtendedFromStream(*InStream, End));
  if (End) return false;

  const int64_t NValues = LowElem <= HighElem ? static_cast<int64_t>(HighElem) - LowElem + 1 : 0;
  const int64_t NAvailable = std::min(NValues, std::max<int64_t>(0, InStream->Remaining() / 10));
  // Shrinking follows the record; growing only when the stream holds the values the
  // record announces, and by a bounded amount.
  if (AdjustVectorSize && HighElem > 0 &&
      (HighElem <= FNElem || (NAvailable == NValues && PlausibleLoadSize(HighElem, NValues))))
    Resize(HighElem);
  if (HighElem > FNElem) {
    Changed();
    return false;
  }
  uint8_t Bytes[kRecordChunk * 10];
  for (int64_t Done = 0; Done < NAvailable;) {
    const int64_t Chunk = std::min<int64_t>(NAvailable - Done, kRecordChunk);
    const int64_t Got = InStream->Read(Bytes, Chunk * 10) / 10;
    for (int64_t i = 0; i < Got; ++i) {
      const int64_t k = LowElem + Done + i;
      if (k < 1) continue;
      const double Value = DecodeExtendedToDouble(Bytes + i * 10);
      if (FOnChange) {
        SetVal(static_cast<int>(k), Value);
      } else {
        FVec[static_cast<size_t>(k - 1)] = Value;
        FIsEmpty = false;
      }
    }
    if (Got < Chunk) break;
    Done += Chunk;
  }
  // A record cut short: what was there is stored, the rest of the stream is consumed
  // (every further read of the record would fail at the end of the stream).
  const bool Result = NAvailable == NValues;
  if (!Result) InStream->Seek(0, TSeekOrigin::soEnd);
  Changed();
  return Result;
}

bool TVector::LoadFromStream(TMemoryStream* InStream, bool AdjustVectorSize) {
  return LoadRecord(InStream, AdjustVectorSize);
}

bool TVector::LoadFromStream(TFileStream* InStream, bool AdjustVectorSize) {
  return LoadRecord(InStream, AdjustVectorSize);
}

// ---- text file ----

bool TVector::StoreOnFile(int FirstElem, int LastElem, int Precision, const std::string& FileName) const {
  if (Precision < -2) Precision = 2;
  if (Precision > 20) Precision = 20;
  if (LastElem < FirstElem) std::swap(FirstElem, LastElem);
  if (FirstElem < 1) FirstElem = 1;
  if (LastElem > FNElem) LastElem = FNElem;
  TTextFile F;
  if (!F.Rewrite(FileName)) return false;
  F.WriteLine(std::to_string(FirstElem) + " " + std::to_string(LastElem));
  const int Width = Precision == -1 ? 13 : (Precision == -2 ? 26 : 1);
  std::string Line;
  for (int k = FirstElem; k <= LastElem; ++k) {
    Line = FormatReal(FVec[static_cast<size_t>(k - 1)], Width, Precision);
    if (!F.WriteLine(Line)) break;  // a write error ends the writing silently
  }
  F.Close();
  return true;
}

bool TVector::LoadFromFile(const std::string& FileName, bool AdjustVectorSize) {
  TTextFile F;
  if (!F.Reset(FileName)) return false;
  int FirstElem = 0, LastElem = 0;
  if (!F.ReadInteger(FirstElem) || !F.ReadInteger(LastElem)) return false;
  const int64_t NValues =
      FirstElem <= LastElem ? static_cast<int64_t>(LastElem) - std::max(FirstElem, 1) + 1 : 0;
  // A header claiming more values than the file can hold never resizes the vector.
  const bool InputHoldsValues = NValues <= 0 || FileSize(FileName) >= kMinTextBytesPerValue * NValues - 1;
  if (AdjustVectorSize && LastElem > 0 &&
      (LastElem <= FNElem || (InputHoldsValues && PlausibleLoadSize(LastElem, NValues))))
    Resize(LastElem);
  bool Result = false;
  if (LastElem <= FNElem) {
    Result = true;
    double Value = 0;
    for (int64_t k = FirstElem; k <= LastElem; ++k) {
      if (F.Eof()) break;  // nothing left to read: the remaining elements stay as they are
      if (F.ReadDouble(Value)) SetVal(static_cast<int>(k), Value);
    }
  }
  F.Close();
  Changed();
  return Result;
}

bool TVector::LoadFromFile(const std::string& FileName, bool AdjustVectorSize, bool AutoDetect) {
  if (!AutoDetect) return LoadFromFile(FileName, AdjustVectorSize);
  TTextFile F;
  if (!F.Reset(FileName)) return false;
  int Count = 0;
  std::string Line;
  while (F.ReadLine(Line)) {
    if (StringContains(Line, "//dig") && Count < INT32_MAX) ++Count;
  }
  if (AdjustVectorSize && Count > 0) Resize(Count);
  F.Close();
  F.Reset(FileName);
  double Value = 0;
  for (int k = 1; k <= FNElem; ++k) {
    if (F.Eof()) break;
    if (F.ReadDouble(Value)) SetVal(k, Value);
  }
  F.Close();
  Changed();
  return true;
}

}  // namespace nuv
