#include "nuv/vector/TIntVector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>

#include "nuv/base/Crc32.h"
#include "nuv/base/StreamHelpers.h"
#include "nuv/math1/sorting.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/Runtime.h"
#include "nuv/platform/TextFile.h"

namespace nuv {

namespace {

constexpr int64_t kMinTextBytesPerValue = 2;
constexpr int64_t kLoadGrowthSlack = 4096;
constexpr size_t kRecordChunk = 4096;

// 32-bit two's-complement arithmetic: the exact result reduced modulo 2^32.
inline int WrapAdd(int A, int B) { return static_cast<int>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B)); }
inline int WrapSub(int A, int B) { return static_cast<int>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B)); }
inline int WrapMul(int A, int B) { return static_cast<int>(static_cast<uint32_t>(A) * static_cast<uint32_t>(B)); }

int SaturateToInt(int64_t V) {
  if (V > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (V < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(V);
}

int64_t FileSize(const std::string& FileName) {
  std::FILE* F = std::fopen(FileName.c_str(), "rb");
  if (F == nullptr) return 0;
  std::fseek(F, 0, SEEK_END);
  const long Size = std::ftell(F);
  std::fclose(F);
  return Size < 0 ? 0 : Size;
}

void PutInt(uint8_t* P, int V) {
  const uint32_t U = static_cast<uint32_t>(V);
  P[0] = static_cast<uint8_t>(U);
  P[1] = static_cast<uint8_t>(U >> 8);
  P[2] = static_cast<uint8_t>(U >> 16);
  P[3] = static_cast<uint8_t>(U >> 24);
}

int GetInt(const uint8_t* P) {
  return static_cast<int>(static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) |
                          (static_cast<uint32_t>(P[2]) << 16) | (static_cast<uint32_t>(P[3]) << 24));
}

}  // namespace

TIntVector::TIntVector(TComponent* AOwner) : TComponent(AOwner) {
  try {
    FVec.assign(1, 0);
  } catch (const std::bad_alloc&) {
    throw ENUVVectorError(ComponentMessage(this, "not enough memory on heap"));
  }
}

TIntVector::~TIntVector() = default;

void TIntVector::SetIntVecSize(int NE) {
  if (NE > 0 && NE != FNElem) Resize(NE);
}

bool TIntVector::Resize(int NE) {
  if (NE == FNElem) return true;
  if (NE <= 0) return false;
  try {
    FVec.resize(static_cast<size_t>(NE), 0);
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

void TIntVector::SetVal(int Index, int Value) {
  if (Index < 1 || Index > FNElem) return;
  FVec[static_cast<size_t>(Index - 1)] = Value;
  FIsEmpty = false;
  Changed();
}

void TIntVector::Changed() {
  if (FOnChange) FOnChange(this);
}

void TIntVector::SortExchange(uint8_t ExchgWhat, int Index1, int Index2, int First, int Last) {
  if (FOnSortExchange) FOnSortExchange(this, ExchgWhat, Index1, Index2, First, Last);
}

void TIntVector::MakeValidElemRange(int& LowElem, int& HighElem) const {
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

double TIntVector::CalcVecLeng() const {
  double Sum = 0;
  for (const int X : FVec) Sum += static_cast<double>(static_cast<int64_t>(X) * X);
  return std::sqrt(Sum);
}

std::string TIntVector::CRCofData() const {
  uint32_t Lanes[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  // Bytes in little-endian order, whatever the host.
  std::vector<uint8_t> Bytes(4 * std::min<size_t>(FVec.size(), 16384));
  for (size_t Done = 0; Done < FVec.size();) {
    const size_t Chunk = std::min<size_t>(FVec.size() - Done, 16384);
    for (size_t i = 0; i < Chunk; ++i) PutInt(&Bytes[4 * i], FVec[Done + i]);
    FeedCRC32Lanes(Bytes.data(), Chunk, 4, Lanes);
    Done += Chunk;
  }
  return CRC32LanesToString(Lanes, 4);
}

void TIntVector::Clone(const TIntVector* VecSource) {
  if (VecSource == nullptr) return;
  Resize(VecSource->FNElem);
  if (FOnChange) {
    for (int k = 1; k <= FNElem; ++k) SetVal(k, VecSource->GetVal(k));
  } else {
    std::copy(VecSource->FVec.begin(), VecSource->FVec.end(), FVec.begin());
  }
  FIsEmpty = false;
  Changed();
}

void TIntVector::CopyFrom(const TIntVector* VecSource, int SourceElemLo, int SourceElemHi, int DestElem) {
  if (VecSource == nullptr) return;
  const int SN = VecSource->FNElem;
  int Lo = std::clamp(SourceElemLo, 1, SN);
  int Hi = std::clamp(SourceElemHi, 1, SN);
  if (Lo > Hi) std::swap(Lo, Hi);
  // A snapshot, so that copying within one vector reads the old values.
  const std::vector<int> Source(VecSource->FVec.begin() + (Lo - 1), VecSource->FVec.begin() + Hi);
  for (int k = Lo; k <= Hi; ++k) {
    const int64_t Dest = static_cast<int64_t>(DestElem) + (k - Lo);
    if (Dest >= 1 && Dest <= FNElem) SetVal(static_cast<int>(Dest), Source[static_cast<size_t>(k - Lo)]);
  }
  Changed();
}

void TIntVector::Fill(int Value) {
  std::fill(FVec.begin(), FVec.end(), Value);
  FIsEmpty = false;
  Changed();
}

void TIntVector::Clear() {
  std::fill(FVec.begin(), FVec.end(), 0);
  FIsEmpty = true;
  Changed();
}

void TIntVector::AbsVal() {
  for (int& X : FVec)
    if (X < 0) X = WrapSub(0, X);
  Changed();
}

// ---- stream record ----

void TIntVector::SaveRecord(TStream& OutStream, int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  uint8_t Bytes[kRecordChunk * 4];
  PutInt(Bytes, LowElem);
  PutInt(Bytes + 4, HighElem);
  size_t Used = 2;
  for (int k = LowElem; k <= HighElem; ++k) {
    PutInt(Bytes + Used * 4, FVec[static_cast<size_t>(k - 1)]);
    if (++Used == kRecordChunk) {
      if (OutStream.Write(Bytes, static_cast<int64_t>(Used * 4)) != static_cast<int64_t>(Used * 4)) return;
      Used = 0;
    }
  }
  if (Used > 0) OutStream.Write(Bytes, static_cast<int64_t>(Used * 4));
}

void TIntVector::SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const {
  if (OutStream == nullptr) OutStream = new TMemoryStream;
  SaveRecord(*OutStream, LowElem, HighElem);
}

void TIntVector::SaveToStream(TFileStream* OutStream, int LowElem, int HighElem) const {
  if (OutStream != nullptr) SaveRecord(*OutStream, LowElem, HighElem);
}

bool TIntVector::PlausibleLoadSize(int64_t NewSize, int64_t NValues) const {
  return NewSize <= FNElem + 2 * NValues + kLoadGrowthSlack;
}

bool TIntVector::LoadRecord(TStream* InStream, bool AdjustVectorSize) {
  if (InStream == nullptr) return false;
  bool End = false;
  const int LowElem = ReadLongintFromStream(*InStream, End);
  if (End) return false;
  const int HighElem = ReadLongintFromStream(*InStream, End);
  if (End) return false;

  const int64_t NValues = LowElem <= HighElem ? static_cast<int64_t>(HighElem) - LowElem + 1 : 0;
  const int64_t NAvailable = std::min(NValues, std::max<int64_t>(0, InStream->Remaining() / 4));
  if (AdjustVectorSize && HighElem > 0 &&
      (HighElem <= FNElem || (NAvailable == NValues && PlausibleLoadSize(HighElem, NValues))))
    Resize(HighElem);
  if (HighElem > FNElem) {
    Changed();
    return false;
  }
  uint8_t Bytes[kRecordChunk * 4];
  for (int64_t Done = 0; Done < NAvailable;) {
    const int64_t Chunk = std::min<int64_t>(NAvailable - Done, kRecordChunk);
    const int64_t Got = InStream->Read(Bytes, Chunk * 4) / 4;
    for (int64_t i = 0; i < Got; ++i) {
      const int64_t k = LowElem + Done + i;
      if (k < 1) continue;
      const int Value = GetInt(Bytes + i * 4);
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
  const bool Result = NAvailable == NValues;
  if (!Result) InStream->Seek(0, TSeekOrigin::soEnd);
  Changed();
  return Result;
}

bool TIntVector::LoadFromStream(TMemoryStream* InStream, bool AdjustVectorSize) {
  return LoadRecord(InStream, AdjustVectorSize);
}

bool TIntVector::LoadFromStream(TFileStream* InStream, bool AdjustVectorSize) {
  return LoadRecord(InStream, AdjustVectorSize);
}

// ---- text file ----

bool TIntVector::StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const {
  if (LastElem < FirstElem) std::swap(FirstElem, LastElem);
  if (FirstElem < 1) FirstElem = 1;
  if (LastElem > FNElem) LastElem = FNElem;
  TTextFile F;
  if (!F.Rewrite(FileName)) return false;
  F.WriteLine(std::to_string(FirstElem) + " " + std::to_string(LastElem));
  for (int k = FirstElem; k <= LastElem; ++k)
    if (!F.WriteLine(std::to_string(FVec[static_cast<size_t>(k - 1)]))) break;
  F.Close();
  return true;
}

bool TIntVector::LoadFromFile(const std::string& FileName, bool AdjustVectorSize) {
  TTextFile F;
  if (!F.Reset(FileName)) return false;
  int FirstElem = 0, LastElem = 0;
  if (!F.ReadInteger(FirstElem) || !F.ReadInteger(LastElem)) return false;
  const int64_t NValues =
      FirstElem <= LastElem ? static_cast<int64_t>(LastElem) - std::max(FirstElem, 1) + 1 : 0;
  const bool InputHoldsValues = NValues <= 0 || FileSize(FileName) >= kMinTextBytesPerValue * NValues - 1;
  if (AdjustVectorSize && LastElem > 0 &&
      (LastElem <= FNElem || (InputHoldsValues && PlausibleLoadSize(LastElem, NValues))))
    Resize(LastElem);
  bool Result = false;
  if (LastElem <= FNElem) {
    Result = true;
    double Value = 0;
    for (int64_t k = FirstElem; k <= LastElem; ++k) {
      if (F.Eof()) break;
      if (F.ReadDouble(Value)) SetVal(static_cast<int>(k), RoundToInt(Value));
    }
  }
  F.Close();
  Changed();
  return Result;
}

// ---- statistics ----

int TIntVector::Sum(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  uint32_t S = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) S += static_cast<uint32_t>(FVec[static_cast<size_t>(k)]);
  return static_cast<int>(S);
}

void TIntVector::MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const {
  MakeValidElemRange(LowElem, HighElem);
  double S = 0, Q = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) {
    const int X = FVec[static_cast<size_t>(k)];
    S += X;
    Q += static_cast<double>(static_cast<int64_t>(X) * X);
  }
  const int N = HighElem - LowElem + 1;
  Mean = S / N;
  Variance = N < 3 ? 1 : (Q - S * S / N) / (N - 1);
}

double TIntVector::GeometricMean(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  double SumLn = 0;
  bool ZeroSeen = false;
  for (int k = LowElem; k <= HighElem; ++k) {
    const int X = FVec[static_cast<size_t>(k - 1)];
    if (X < 0) throw ENUVVectorError(ComponentMessage(this, "negative argument passed to GeometricMean"));
    if (X == 0)
      ZeroSeen = true;
    else
      SumLn += std::log(static_cast<double>(X));
  }
  if (ZeroSeen) return 0;
  return std::exp(SumLn / (HighElem - LowElem + 1));
}

double TIntVector::HarmonicMean(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  double SumInv = 0;
  for (int k = LowElem; k <= HighElem; ++k) {
    const int X = FVec[static_cast<size_t>(k - 1)];
    if (X <= 0)
      throw ENUVVectorError(ComponentMessage(this, "negative or zero argument passed to HarmonicMean"));
    SumInv += 1.0 / X;
  }
  return (HighElem - LowElem + 1) / SumInv;
}

void TIntVector::SkewKurtIntern(int LowElem, int HighElem, double& Skewness, double& Kurtosis, int& NumData) const {
  MakeValidElemRange(LowElem, HighElem);
  Skewness = 0;
  Kurtosis = 0;
  const int N = HighElem - LowElem + 1;
  NumData = N;
  if (N < 4) return;
  Extended Sum = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) Sum += FVec[static_cast<size_t>(k)];
  const Extended Mean = Sum / N;
  Extended SumD = 0, SumD2 = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) {
    const Extended D = FVec[static_cast<size_t>(k)] - Mean;
    SumD += D;
    SumD2 += D * D;
    Skewness = static_cast<double>(Skewness + D * D * D);
    Kurtosis = static_cast<double>(Kurtosis + D * D * D * D);
  }
  const Extended S = std::sqrt((SumD2 - SumD * SumD / N) / (N - 1));
  if (S != 0) {
    Skewness = static_cast<double>(Skewness / static_cast<Extended>(N) / S / S / S);
    Kurtosis = static_cast<double>(Kurtosis / static_cast<Extended>(N) / (S * S * (S * S)) - 3);
  }
}

void TIntVector::SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  int N = 0;
  SkewKurtIntern(LowElem, HighElem, Skewness, Kurtosis, N);
}

void TIntVector::SkewKurtSample(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  int N = 0;
  SkewKurtIntern(LowElem, HighElem, Skewness, Kurtosis, N);
  if (N < 4) {
    Skewness = 0;
    Kurtosis = 0;
    return;
  }
  const Extended n = N;
  const int64_t ThreeSqr = 3 * (static_cast<int64_t>(N) - 1) * (static_cast<int64_t>(N) - 1);
  Kurtosis = static_cast<double>((Kurtosis + static_cast<Extended>(3)) * n * n * (n + 1) / (n - 1) / (n - 2) / (n - 3) -
                                 static_cast<Extended>(ThreeSqr) / (n - 2) / (n - 3));
  Skewness = static_cast<double>(n * Skewness * n / (n - 1) / (n - 2));
}

void TIntVector::MinMax(int LowElem, int HighElem, int& Minimum, int& Maximum) const {
  int MinIx = 0, MaxIx = 0;
  MinMax(LowElem, HighElem, Minimum, Maximum, MinIx, MaxIx);
}

void TIntVector::MinMax(int LowElem, int HighElem, int& Minimum, int& Maximum, int& MinIx, int& MaxIx) const {
  MakeValidElemRange(LowElem, HighElem);
  int Lo = 2147483647, Hi = -2147483647;
  int LoIx = 0, HiIx = 0;
  for (int k = LowElem; k <= HighElem; ++k) {
    const int X = FVec[static_cast<size_t>(k - 1)];
    if (X < Lo) {
      Lo = X;
      LoIx = k;
    }
    if (X > Hi) {
      Hi = X;
      HiIx = k;
    }
  }
  Minimum = Lo;
  Maximum = Hi;
  MinIx = LoIx;
  MaxIx = HiIx;
}

std::vector<int> TIntVector::SortedCopy(int LowElem, int HighElem) const {
  std::vector<int> T;
  try {
    T.assign(FVec.begin() + (LowElem - 1), FVec.begin() + HighElem);
  } catch (const std::bad_alloc&) {
    throw ENUVVectorError(ComponentMessage(this, "not enough memory on heap"));
  } catch (const std::length_error&) {
    throw ENUVVectorError(ComponentMessage(this, "not enough memory on heap"));
  }
  SortArray(std::span<int>(T), true);
  return T;
}

// x(k) + (x(k+1) - x(k)) * f with the difference formed exactly as an integer.
static double Interpolate(int Lo, int Hi, double F) {
  return Lo + static_cast<double>(static_cast<int64_t>(Hi) - Lo) * F;
}

bool TIntVector::Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const {
  Q1 = Q2 = Q3 = 0;
  MakeValidElemRange(LowElem, HighElem);
  const std::vector<int> T = SortedCopy(LowElem, HighElem);
  const int N = static_cast<int>(T.size());
  if (N == 1) {
    Q1 = Q2 = Q3 = T[0];
    return true;
  }
  auto Quartile = [&](double P) -> double {
    const double R = (N + 1) * P;
    const int K = static_cast<int>(std::trunc(R));
    const double F = R - K;
    if (K == 0) return T[0];
    if (K >= N) return T[static_cast<size_t>(N - 1)];
    return Interpolate(T[static_cast<size_t>(K - 1)], T[static_cast<size_t>(K)], F);
  };
  Q1 = Quartile(0.25);
  Q2 = Quartile(0.5);
  Q3 = Quartile(0.75);
  return true;
}

double TIntVector::Percentile(double Prob, int LowElem, int HighElem) const {
  if (std::isnan(Prob)) return std::numeric_limits<double>::quiet_NaN();
  if (Prob < 0) Prob = 0;
  if (Prob > 100) Prob = 100;
  MakeValidElemRange(LowElem, HighElem);
  const std::vector<int> T = SortedCopy(LowElem, HighElem);
  const int N = static_cast<int>(T.size());
  if (N == 1) return T[0];
  if (Prob == 100) return T[static_cast<size_t>(N - 1)];
  const double Pos = (N - 1) * Prob / 100;
  const int K = static_cast<int>(std::trunc(Pos));
  if (K >= N - 1) return T[static_cast<size_t>(N - 1)];
  return Interpolate(T[static_cast<size_t>(K)], T[static_cast<size_t>(K + 1)], Pos - K);
}

int TIntVector::Mode(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  const std::vector<int> T = SortedCopy(LowElem, HighElem);
  int Run = 0, Best = 0;
  size_t Pos = 0;
  for (size_t j = 1; j < T.size(); ++j) {
    if (T[j] == T[j - 1])
      ++Run;
    else
      Run = 0;
    if (Run > Best) {
      Best = Run;
      Pos = j;
    }
  }
  return T[Pos];
}

bool TIntVector::Histogram(int FirstElem, int LastElem, int FirstBin, int LastBin, int BinWidth, TIntVector* Histo,
                           int& Underflow, int& Overflow, int& MaxCnt) const {
  if (Histo == nullptr) return false;
  if (BinWidth <= 0) BinWidth = 1;
  int64_t Span = static_cast<int64_t>(LastBin) - FirstBin + 1;
  if (Span < 0) Span = -Span;
  const int64_t K = Span / BinWidth;
  if (K <= 0 || K > 500) {
    throw ENUVVectorError("Component \"" + this->Name() + ".Histogram\": invalid number of bins");
  }
  // When Histo is this vector, the values are read before it is resized and cleared.
  std::vector<int> Own;
  if (Histo == this) Own = FVec;
  const std::vector<int>& Values = Histo == this ? Own : FVec;
  const int NValues = static_cast<int>(Values.size());

  if (Histo->NrOfElem() != K) Histo->Resize(static_cast<int>(K));
  Histo->Clear();
  Underflow = Overflow = MaxCnt = 0;
  const int64_t Upper = static_cast<int64_t>(LastBin) + BinWidth;

  // Where a value goes: -1 underflow, 0 overflow, else the bin number (bin numbers
  // above K, possible when BinWidth does not divide the span, count as overflow).
  auto Place = [&](int X) -> int64_t {
    if (X < FirstBin) return -1;
    if (X >= Upper) return 0;
    const int64_t B = (static_cast<int64_t>(X) - FirstBin) / BinWidth + 1;
    return B > K ? 0 : B;
  };
  int64_t Under = 0, Over = 0, Max = 0;
  std::vector<int64_t> Counts(static_cast<size_t>(K) + 1, 0);
  const bool PerIncrement = static_cast<bool>(Histo->FOnChange);
  auto Add = [&](int X, int64_t Times) {
    const int64_t B = Place(X);
    if (B < 0) {
      Under += Times;
    } else if (B == 0) {
      Over += Times;
    } else if (PerIncrement) {
      const int New = SaturateToInt(static_cast<int64_t>(Histo->GetVal(static_cast<int>(B))) + Times);
      Histo->SetVal(static_cast<int>(B), New);
      Max = std::max<int64_t>(Max, New);
    } else {
      Counts[static_cast<size_t>(B)] += Times;
      Max = std::max(Max, Counts[static_cast<size_t>(B)]);
    }
  };
  // Indices outside 1..N read as 0; they are counted in one step per side.
  if (LastElem >= FirstElem) {
    const int64_t Lo = FirstElem, Hi = LastElem;
    if (Lo < 1) Add(0, std::min<int64_t>(Hi, 0) - Lo + 1);
    for (int64_t k = std::max<int64_t>(Lo, 1); k <= std::min<int64_t>(Hi, NValues); ++k)
      Add(Values[static_cast<size_t>(k - 1)], 1);
    if (Hi > NValues) Add(0, Hi - std::max<int64_t>(Lo, int64_t{NValues} + 1) + 1);
  }
  Underflow = SaturateToInt(Under);
  Overflow = SaturateToInt(Over);
  MaxCnt = SaturateToInt(Max);
  if (!PerIncrement) {
    for (int64_t b = 1; b <= K; ++b) Histo->FVec[static_cast<size_t>(b - 1)] = SaturateToInt(Counts[static_cast<size_t>(b)]);
    if (Max > 0) Histo->FIsEmpty = false;
  }
  return true;
}

// ---- arithmetic with other vectors ----

int TIntVector::DotProduct(const TIntVector* OtherVec) const {
  if (OtherVec == nullptr) return 0;
  if (OtherVec->FNElem != FNElem)
    throw ENUVVectorError(ComponentMessage(this, "vectors have different dimensions"));
  uint32_t S = 0;
  for (int k = 0; k < FNElem; ++k)
    S += static_cast<uint32_t>(FVec[static_cast<size_t>(k)]) * static_cast<uint32_t>(OtherVec->FVec[static_cast<size_t>(k)]);
  return static_cast<int>(S);
}

int TIntVector::Correlate(const TIntVector* OtherVec, int ElemShift) const {
  if (OtherVec == nullptr) return 0;
  int S = 0;
  for (int k = 1; k <= FNElem; ++k) {
    const int64_t j = static_cast<int64_t>(k) + ElemShift;
    const int Other = (j >= 1 && j <= OtherVec->FNElem) ? OtherVec->FVec[static_cast<size_t>(j - 1)] : 0;
    S = WrapAdd(S, WrapMul(FVec[static_cast<size_t>(k - 1)], Other));
  }
  return S;
}

double TIntVector::EuclideanDistance(const TIntVector* OtherVec) const {
  if (OtherVec == nullptr || OtherVec->FNElem != FNElem)
    throw ENUVVectorError("EuclideanDistance: dimensions of vectors do not match");
  double S = 0;
  for (int k = 0; k < FNElem; ++k) {
    const int64_t D = static_cast<int64_t>(FVec[static_cast<size_t>(k)]) - OtherVec->FVec[static_cast<size_t>(k)];
    const uint64_t A = static_cast<uint64_t>(D < 0 ? -D : D);
    S += static_cast<double>(A * A);  // exact: |D| < 2^32
  }
  return std::sqrt(S);
}

int TIntVector::Find(int LowElem, int HighElem, int Value) const {
  MakeValidElemRange(LowElem, HighElem);
  double Best = uc_MaxDouble;
  int Ix = 0;
  for (int k = LowElem; k <= HighElem; ++k) {
    const double D = std::fabs(static_cast<double>(static_cast<int64_t>(FVec[static_cast<size_t>(k - 1)]) - Value));
    if (D < Best) {
      Best = D;
      Ix = k;
    }
  }
  return Ix;
}

int TIntVector::FindInSortedVector(bool Ascending, int Value) const {
  int Lo = 1, Hi = FNElem;
  while (Hi - Lo >= 2) {
    const int Mid = (Lo + Hi) / 2;
    const int X = FVec[static_cast<size_t>(Mid - 1)];
    if (X == Value) return Mid;
    const bool Up = Ascending ? Value >= X : Value <= X;
    if (Up)
      Lo = Mid;
    else
      Hi = Mid;
  }
  const int64_t DLo = std::llabs(static_cast<int64_t>(FVec[static_cast<size_t>(Lo - 1)]) - Value);
  const int64_t DHi = std::llabs(static_cast<int64_t>(FVec[static_cast<size_t>(Hi - 1)]) - Value);
  return DLo < DHi ? Lo : Hi;
}

void TIntVector::Add(const TIntVector* OtherVec) {
  if (OtherVec == nullptr) return;
  if (OtherVec->FNElem != FNElem)
    throw ENUVVectorError(ComponentMessage(this, "vectors have different dimensions"));
  for (int k = 0; k < FNElem; ++k)
    FVec[static_cast<size_t>(k)] = WrapAdd(FVec[static_cast<size_t>(k)], OtherVec->FVec[static_cast<size_t>(k)]);
  Changed();
}

void TIntVector::Subtract(const TIntVector* OtherVec) {
  if (OtherVec == nullptr) return;
  if (OtherVec->FNElem != FNElem)
    throw ENUVVectorError(ComponentMessage(this, "vectors have different dimensions"));
  for (int k = 0; k < FNElem; ++k)
    FVec[static_cast<size_t>(k)] = WrapSub(FVec[static_cast<size_t>(k)], OtherVec->FVec[static_cast<size_t>(k)]);
  Changed();
}

void TIntVector::SMult(int Scalar) {
  for (int& X : FVec) X = WrapMul(X, Scalar);
  Changed();
}

// ---- ordering ----

void TIntVector::SortElems(bool Ascending, int RangeFirst, int RangeLast) {
  if (RangeFirst == 0 && RangeLast == 0) {
    RangeFirst = 1;
    RangeLast = FNElem;
  } else {
    if (RangeFirst > RangeLast) std::swap(RangeFirst, RangeLast);
    RangeFirst = std::clamp(RangeFirst, 1, FNElem);
    RangeLast = std::clamp(RangeLast, 1, FNElem);
  }
  if (RangeLast - RangeFirst < 1) return;
  int* X = FVec.data() - 1;
  const bool Report = static_cast<bool>(FOnSortExchange);
  int Gap = RangeLast - RangeFirst;
  bool Swapped;
  do {
    Gap = static_cast<int>(std::trunc(Gap / 1.3));
    if (Gap < 1) Gap = 1;
    Swapped = false;
    for (int i = RangeFirst; i + Gap <= RangeLast; ++i) {
      const bool OutOfOrder = Ascending ? X[i] > X[i + Gap] : X[i] < X[i + Gap];
      if (OutOfOrder) {
        std::swap(X[i], X[i + Gap]);
        Swapped = true;
        if (Report) {
          SortExchange(0, i, i + Gap, 0, 0);
          if (RangeLast > FNElem) RangeLast = FNElem;
          X = FVec.data() - 1;
        }
      }
    }
  } while (Gap != 1 || Swapped);
  Changed();
}

void TIntVector::Mirror() {
  std::reverse(FVec.begin(), FVec.end());
  Changed();
}

void TIntVector::ShuffleElems() {
  Randomize();
  int* X = FVec.data();
  for (int n = 0; n < FNElem; ++n) {
    const int i = Random(FNElem);
    const int j = Random(FNElem);
    std::swap(X[i], X[j]);
  }
}

}  // namespace nuv
