// TVectorOf<T>, instantiated for TVector (double) and TIntVector (int). The rules in
// which the element types differ are the static members of ElemRules<T>.
#include "nuv/vector/TVectorOf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "nuv/base/Crc32.h"
#include "nuv/base/StreamHelpers.h"
#include "nuv/base/Strings.h"
#include "nuv/math1/CombSortKernel.h"
#include "nuv/math1/sorting.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/Runtime.h"
#include "nuv/platform/TextFile.h"
#include "nuv/vector/TIntVector.h"

namespace nuv {

namespace {

// Minimum bytes one value occupies in a text file: a digit and a separator.
constexpr int64_t kMinTextBytesPerValue = 2;
// Zero-filled elements a load may add beyond what its input carries.
constexpr int64_t kLoadGrowthSlack = 4096;
// Values encoded or decoded per block of the stream record.
constexpr size_t kRecordChunk = 4096;

// Clamps a 64-bit count into int, e.g. 3000000000 becomes 2147483647; the histogram keeps its
// counters in 64 bits and stores them through this.
int SaturateToInt(int64_t V) {
  if (V > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (V < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(V);
}

// LoadFromFile uses this size to test whether a header's value count can fit. It is 0 when the
// file cannot be opened or its position cannot be read, so such a file passes only when no values
// are announced.
int64_t FileSize(const std::string& FileName) {
  std::FILE* F = std::fopen(FileName.c_str(), "rb");
  if (F == nullptr) return 0;
  std::fseek(F, 0, SEEK_END);
  const long Size = std::ftell(F);
  std::fclose(F);
  return Size < 0 ? 0 : Size;
}

// Policy for each element type: seeds for MinMax, arithmetic with the type's overflow rule, record
// encoding of indices and values, and text conversion. Only double and int are specialised, so
// TVectorOf can be instantiated for no other type.
template <class T>
struct ElemRules;

// Doubles: plain arithmetic; the record holds 10-byte x87 extended numbers.
template <>
struct ElemRules<double> {
  // Size of one encoded value in the stream record; the two leading indices use the same size.
  static constexpr size_t kBytes = 10;
  // MinMax seeds: the first element below kMinStart or above kMaxStart replaces them.
  static constexpr double kMinStart = 1.7e308;
  static constexpr double kMaxStart = -1.7e308;
  static double Plus(double A, double B) { return A + B; }
  static double Minus(double A, double B) { return A - B; }
  static double Times(double A, double B) { return A * B; }
  static double Square(double X) { return X * X; }
  static double Abs(double X) { return std::fabs(X); }
  static double AbsDiff(double A, double B) { return std::fabs(A - B); }
  // x(k) + (x(k+1) - x(k)) * f.
  static double Interpolate(double Lo, double Hi, double F) { return Lo + (Hi - Lo) * F; }
  static void PutIndex(int V, uint8_t* P) { EncodeExtended(V, P); }
  static void Put(double V, uint8_t* P) { EncodeExtendedFromDouble(V, P); }
  static double Get(const uint8_t* P) { return DecodeExtendedToDouble(P); }
  static int ReadIndex(TStream& S, bool& End) { return RoundToInt(ReadExtendedFromStream(S, End)); }
  static double FromText(double V) { return V; }
  // The width argument 13 or 26 selects the scientific fields of Precision -1 and -2; any other
  // precision passes 1.
  static std::string ToText(double V, int Precision) {
    return FormatReal(V, Precision == -1 ? 13 : (Precision == -2 ? 26 : 1), Precision);
  }
};

// 32-bit integers: two's-complement arithmetic (the exact result reduced modulo 2^32);
// squares and differences that feed double results formed exactly in 64 bits; the
// record holds little-endian 4-byte integers.
template <>
struct ElemRules<int> {
  static constexpr size_t kBytes = 4;
  static constexpr int kMinStart = 2147483647;
  static constexpr int kMaxStart = -2147483647;
  // Going through uint32_t makes the wrap well defined, e.g. 2147483647 + 1 gives -2147483648
  // instead of signed overflow.
  static int Plus(int A, int B) { return static_cast<int>(static_cast<uint32_t>(A) + static_cast<uint32_t>(B)); }
  static int Minus(int A, int B) { return static_cast<int>(static_cast<uint32_t>(A) - static_cast<uint32_t>(B)); }
  static int Times(int A, int B) { return static_cast<int>(static_cast<uint32_t>(A) * static_cast<uint32_t>(B)); }
  // The product is formed in int64_t and is exact for every int, e.g. 46341 squared is 2147488281,
  // beyond the 32-bit range.
  static double Square(int X) { return static_cast<double>(static_cast<int64_t>(X) * X); }
  // Abs of -2147483648 wraps back to -2147483648 through Minus.
  static int Abs(int X) { return X < 0 ? Minus(0, X) : X; }
  static double AbsDiff(int A, int B) { return std::fabs(static_cast<double>(static_cast<int64_t>(A) - B)); }
  static double Interpolate(int Lo, int Hi, double F) {
    return Lo + static_cast<double>(static_cast<int64_t>(Hi) - Lo) * F;
  }
  static void PutIndex(int V, uint8_t* P) { Put(V, P); }
  // Least significant byte first, whatever the host order; Get reassembles the same four bytes.
  static void Put(int V, uint8_t* P) {
    const uint32_t U = static_cast<uint32_t>(V);
    P[0] = static_cast<uint8_t>(U);
    P[1] = static_cast<uint8_t>(U >> 8);
    P[2] = static_cast<uint8_t>(U >> 16);
    P[3] = static_cast<uint8_t>(U >> 24);
  }
  static int Get(const uint8_t* P) {
    return static_cast<int>(static_cast<uint32_t>(P[0]) | (static_cast<uint32_t>(P[1]) << 8) |
                            (static_cast<uint32_t>(P[2]) << 16) | (static_cast<uint32_t>(P[3]) << 24));
  }
  static int ReadIndex(TStream& S, bool& End) { return ReadLongintFromStream(S, End); }
  // Text values are read as doubles and rounded, so files written by the double vector load here
  // too.
  static int FromText(double V) { return RoundToInt(V); }
  static std::string ToText(int V, int) { return std::to_string(V); }
};

}  // namespace

template <class T>
TVectorOf<T>::TVectorOf(TComponent* AOwner) : TChangingComponent(AOwner) {
  // Storage starts with one zero element; bad_alloc is turned into ENUVVectorError carrying the
  // component name.
  try {
    FVec.assign(1, T{});
  } catch (const std::bad_alloc&) {
    throw ENUVVectorError(ComponentMessage(this, "not enough memory on heap"));
  }
}

template <class T>
TVectorOf<T>::~TVectorOf() = default;

template <class T>
void TVectorOf<T>::SetNrOfElem(int NE) {
  // Zero, negative and unchanged sizes are ignored silently, unlike Resize, which reports false
  // for NE <= 0.
  if (NE > 0 && NE != FNElem) Resize(NE);
}

template <class T>
bool TVectorOf<T>::Resize(int NE) {
  // An unchanged size returns true without a change event.
  if (NE == FNElem) return true;
  if (NE <= 0) return false;
  // FNElem is updated only after the storage call returns, so a failure raised here leaves it as
  // it was. New elements are T{} and the capacity is trimmed to the size.
  AllocateOrRaise<ENUVVectorError>(this, "not enough memory", [&] {
    FVec.resize(static_cast<size_t>(NE), T{});
    FVec.shrink_to_fit();
  });
  FNElem = NE;
  Changed();
  return true;
}

template <class T>
void TVectorOf<T>::SetVal(int Index, T Value) {
  // An index outside 1..N is ignored without error. Every call fires Changed, which is why bulk
  // loops write FVec directly when no OnChange handler is set.
  if (Index < 1 || Index > FNElem) return;
  FVec[static_cast<size_t>(Index - 1)] = Value;
  FIsEmpty = false;
  Changed();
}

template <class T>
void TVectorOf<T>::MakeValidElemRange(int& LowElem, int& HighElem) const {
  // (0, 0) means the whole vector. Otherwise each bound is clamped into 1..N and the pair ordered,
  // e.g. (7, -3) with N = 5 becomes (1, 5). The result is always a nonempty valid range, which the
  // statistics rely on when they index FVec.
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

template <class T>
double TVectorOf<T>::CalcVecLeng() const {
  // Covers all elements, not a range; for int each square is exact through ElemRules<int>::Square.
  double Sum = 0;
  for (const T X : FVec) Sum += ElemRules<T>::Square(X);
  return std::sqrt(Sum);
}

template <class T>
std::string TVectorOf<T>::CRCofData() const {
  // One CRC lane per byte of the element type (8 for double, 4 for int), each lane started at all
  // ones.
  constexpr size_t NLanes = sizeof(T);
  uint32_t Lanes[NLanes];
  std::fill(Lanes, Lanes + NLanes, 0xFFFFFFFFu);
  if constexpr (std::is_integral_v<T>) {
    // Bytes in little-endian order, whatever the host.
    std::vector<uint8_t> Bytes(4 * std::min<size_t>(FVec.size(), 16384));
    for (size_t Done = 0; Done < FVec.size();) {
      const size_t Chunk = std::min<size_t>(FVec.size() - Done, 16384);
      for (size_t i = 0; i < Chunk; ++i) ElemRules<T>::Put(FVec[Done + i], &Bytes[4 * i]);
      FeedCRC32Lanes(Bytes.data(), Chunk, 4, Lanes);
      Done += Chunk;
    }
  } else {
    FeedCRC32Lanes(FVec.data(), FVec.size(), sizeof(T), Lanes);
  }
  return CRC32LanesToString(Lanes, NLanes);
}

// ---- copying and filling ----

template <class T>
void TVectorOf<T>::Clone(const TVectorOf* VecSource) {
  if (VecSource == nullptr) return;
  Resize(VecSource->FNElem);
  // With a handler every element goes through SetVal and fires one event each. Without one, the
  // whole source is copied in one step, which relies on Resize having matched the sizes.
  if (FOnChange) {
    // GetVal keeps the reads in bounds even if a handler resizes either vector.
    for (int k = 1; k <= FNElem; ++k) SetVal(k, VecSource->GetVal(k));
  } else {
    std::copy(VecSource->FVec.begin(), VecSource->FVec.end(), FVec.begin());
  }
  // IsEmpty becomes false even when the source was marked empty.
  FIsEmpty = false;
  Changed();
}

template <class T>
void TVectorOf<T>::CopyFrom(const TVectorOf* VecSource, int SourceElemLo, int SourceElemHi, int DestElem) {
  if (VecSource == nullptr) return;
  const int SN = VecSource->FNElem;
  // The source range is clamped into the source vector and ordered; destination positions outside
  // 1..N are skipped. E.g. source elements 1..4 with DestElem -1 write only source elements 3 and
  // 4, into positions 1 and 2.
  int Lo = std::clamp(SourceElemLo, 1, SN);
  int Hi = std::clamp(SourceElemHi, 1, SN);
  if (Lo > Hi) std::swap(Lo, Hi);
  // Copy through a snapshot so that copying a vector into itself reads the old values.
  const std::vector<T> Source(VecSource->FVec.begin() + (Lo - 1), VecSource->FVec.begin() + Hi);
  for (int k = Lo; k <= Hi; ++k) {
    const int64_t Dest = static_cast<int64_t>(DestElem) + (k - Lo);
    if (Dest >= 1 && Dest <= FNElem) SetVal(static_cast<int>(Dest), Source[static_cast<size_t>(k - Lo)]);
  }
  Changed();
}

template <class T>
void TVectorOf<T>::Fill(T Value) {
  std::fill(FVec.begin(), FVec.end(), Value);
  FIsEmpty = false;
  Changed();
}

template <class T>
void TVectorOf<T>::Clear() {
  std::fill(FVec.begin(), FVec.end(), T{});
  // Unlike Fill, Clear marks the vector empty.
  FIsEmpty = true;
  Changed();
}

template <class T>
void TVectorOf<T>::AbsVal() {
  for (T& X : FVec) X = ElemRules<T>::Abs(X);
  Changed();
}

// ---- stream record ----

template <class T>
void TVectorOf<T>::SaveRecord(TStream& OutStream, int LowElem, int HighElem) const {
  constexpr size_t B = ElemRules<T>::kBytes;
  // After normalising, the record always holds at least one value.
  MakeValidElemRange(LowElem, HighElem);
  // Encoded in chunks of kRecordChunk values, each written in one piece.
  uint8_t Bytes[kRecordChunk * B];
  // The two indices take the first two slots of the first block, so the first block carries 4094
  // values besides the header.
  ElemRules<T>::PutIndex(LowElem, Bytes);
  ElemRules<T>::PutIndex(HighElem, Bytes + B);
  size_t Used = 2;
  for (int k = LowElem; k <= HighElem; ++k) {
    ElemRules<T>::Put(FVec[static_cast<size_t>(k - 1)], Bytes + Used * B);
    if (++Used == kRecordChunk) {
      // A stream that cannot take a block (disk full) ends the writing silently.
      if (OutStream.Write(Bytes, static_cast<int64_t>(Used * B)) != static_cast<int64_t>(Used * B)) return;
      Used = 0;
    }
  }
  // The last, partial block is written after the loop; a record of at most 4094 values is written
  // in this one call.
  if (Used > 0) OutStream.Write(Bytes, static_cast<int64_t>(Used * B));
}

template <class T>
void TVectorOf<T>::SaveToStream(TMemoryStream*& OutStream, int LowElem, int HighElem) const {
  // A null OutStream is replaced by a new TMemoryStream, returned through the reference parameter.
  if (OutStream == nullptr) OutStream = new TMemoryStream;
  SaveRecord(*OutStream, LowElem, HighElem);
}

template <class T>
void TVectorOf<T>::SaveToStream(TFileStream* OutStream, int LowElem, int HighElem) const {
  // A null file stream writes nothing.
  if (OutStream != nullptr) SaveRecord(*OutStream, LowElem, HighElem);
}

template <class T>
bool TVectorOf<T>::PlausibleLoadSize(int64_t NewSize, int64_t NValues) const {
  // Growth bound for loads: with 10 elements and 100 announced values, new sizes up to 10 + 200 +
  // 4096 = 4306 are accepted.
  return NewSize <= FNElem + 2 * NValues + kLoadGrowthSlack;
}

template <class T>
bool TVectorOf<T>::LoadRecord(TStream* InStream, bool AdjustVectorSize) {
  constexpr int64_t B = ElemRules<T>::kBytes;
  if (InStream == nullptr) return false;
  bool End = false;
  // Indices are decoded by the element rules: rounded extended numbers for double, 4-byte integers
  // for int.
  const int LowElem = ElemRules<T>::ReadIndex(*InStream, End);
  if (End) return false;
  const int HighElem = ElemRules<T>::ReadIndex(*InStream, End);
  if (End) return false;

  // A reversed index pair announces no values and then returns true without reading. NAvailable
  // counts only the whole values left in the stream.
  const int64_t NValues = LowElem <= HighElem ? static_cast<int64_t>(HighElem) - LowElem + 1 : 0;
  const int64_t NAvailable = std::min(NValues, std::max<int64_t>(0, InStream->Remaining() / B));
  // Shrinking follows the record; growing only when the stream holds the values the
  // record announces, and by a bounded amount.
  if (AdjustVectorSize && HighElem > 0 &&
      (HighElem <= FNElem || (NAvailable == NValues && PlausibleLoadSize(HighElem, NValues))))
    Resize(HighElem);
  // When the vector is still too small (growth refused or AdjustVectorSize false), nothing is read
  // and false is returned after a change event.
  if (HighElem > FNElem) {
    Changed();
    return false;
  }
  uint8_t Bytes[kRecordChunk * B];
  // E.g. LowElem 3, HighElem 5 with two values left: NAvailable is 2 against NValues 3, so the
  // vector may not grow. If N >= 5, elements 3 and 4 are stored and false is returned.
  for (int64_t Done = 0; Done < NAvailable;) {
    const int64_t Chunk = std::min<int64_t>(NAvailable - Done, kRecordChunk);
    const int64_t Got = InStream->Read(Bytes, Chunk * B) / B;
    for (int64_t i = 0; i < Got; ++i) {
      const int64_t k = LowElem + Done + i;
      // Values at indices below 1 are consumed from the stream but dropped; indices above N cannot
      // occur, since HighElem <= N here.
      if (k < 1) continue;
      const T Value = ElemRules<T>::Get(Bytes + i * B);
      if (FOnChange) {
        SetVal(static_cast<int>(k), Value);
      } else {
        FVec[static_cast<size_t>(k - 1)] = Value;
        FIsEmpty = false;
      }
    }
    // A short read ends the loop; the result is still judged from NAvailable only.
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

// ---- text file ----

template <class T>
bool TVectorOf<T>::StoreValues(int FirstElem, int LastElem, int Precision, const std::string& FileName) const {
  // Unlike MakeValidElemRange there is no whole-vector rule: (0, 0) writes the header "1 0" and no
  // values.
  if (LastElem < FirstElem) std::swap(FirstElem, LastElem);
  if (FirstElem < 1) FirstElem = 1;
  if (LastElem > FNElem) LastElem = FNElem;
  TTextFile F;
  if (!F.Rewrite(FileName)) return false;
  // The header carries the clamped range, so a reader sees exactly the elements written.
  F.WriteLine(std::to_string(FirstElem) + " " + std::to_string(LastElem));
  std::string Line;
  for (int k = FirstElem; k <= LastElem; ++k) {
    Line = ElemRules<T>::ToText(FVec[static_cast<size_t>(k - 1)], Precision);
    if (!F.WriteLine(Line)) break;  // a write error ends the writing silently
  }
  F.Close();
  return true;
}

template <class T>
bool TVectorOf<T>::LoadFromFile(const std::string& FileName, bool AdjustVectorSize) {
  TTextFile F;
  if (!F.Reset(FileName)) return false;
  int FirstElem = 0, LastElem = 0;
  // A file without two leading integers fails before anything changes.
  if (!F.ReadInteger(FirstElem) || !F.ReadInteger(LastElem)) return false;
  // Indices below 1 are not counted, because SetVal ignores them anyway.
  const int64_t NValues =
      FirstElem <= LastElem ? static_cast<int64_t>(LastElem) - std::max(FirstElem, 1) + 1 : 0;
  // A header claiming more values than the file can hold never resizes the vector.
  const bool InputHoldsValues = NValues <= 0 || FileSize(FileName) >= kMinTextBytesPerValue * NValues - 1;
  if (AdjustVectorSize && LastElem > 0 &&
      (LastElem <= FNElem || (InputHoldsValues && PlausibleLoadSize(LastElem, NValues))))
    Resize(LastElem);
  bool Result = false;
  // With LastElem still above N nothing is read and false is returned, yet OnChange fires. A file
  // that ends early still gives true.
  if (LastElem <= FNElem) {
    Result = true;
    double Value = 0;
    for (int64_t k = FirstElem; k <= LastElem; ++k) {
      if (F.Eof()) break;  // nothing left to read: the remaining elements stay as they are
      // Values go through SetVal, so indices outside 1..N are skipped and each stored value fires
      // an event.
      if (F.ReadDouble(Value)) SetVal(static_cast<int>(k), ElemRules<T>::FromText(Value));
    }
  }
  F.Close();
  Changed();
  return Result;
}

// ---- statistics ----

template <class T>
T TVectorOf<T>::Sum(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  const T* X = FVec.data();
  T S = 0;
  // For int the sum wraps modulo 2^32 through Plus.
  for (int k = LowElem - 1; k < HighElem; ++k) S = ElemRules<T>::Plus(S, X[k]);
  return S;
}

template <class T>
void TVectorOf<T>::MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const {
  MakeValidElemRange(LowElem, HighElem);
  const T* X = FVec.data();
  double S = 0, Q = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) {
    // S is accumulated in double; Q holds squares formed exactly for int.
    S += X[k];
    Q += ElemRules<T>::Square(X[k]);
  }
  const int N = HighElem - LowElem + 1;
  Mean = S / N;
  // Fewer than three values give Variance 1 rather than a computed value.
  if (N < 3) {
    Variance = 1;
  } else {
    // One-pass formula, e.g. values 1, 2, 3 give S 6 and Q 14, so (14 - 12) / 2 = 1. Rounding can
    // push a double result below 0, which is then set to 0.
    Variance = (Q - S * S / N) / (N - 1);
    if (std::is_floating_point_v<T> && Variance < 0) Variance = 0;
  }
}

template <class T>
double TVectorOf<T>::GeometricMean(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  double SumLn = 0;
  bool ZeroSeen = false;
  for (int k = LowElem; k <= HighElem; ++k) {
    const T X = FVec[static_cast<size_t>(k - 1)];
    // Any negative element raises, even one after a zero; a zero otherwise makes the result 0 once
    // the whole range is scanned.
    if (X < 0) throw ENUVVectorError(ComponentMessage(this, "negative argument passed to GeometricMean"));
    if (X == 0)
      ZeroSeen = true;
    else
      SumLn += std::log(static_cast<double>(X));
  }
  if (ZeroSeen) return 0;
  // exp of the mean logarithm, e.g. 1, 2, 4 give (0 + ln 2 + ln 4) / 3 = ln 2, so the result is 2.
  return std::exp(SumLn / (HighElem - LowElem + 1));
}

template <class T>
double TVectorOf<T>::HarmonicMean(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  double SumInv = 0;
  for (int k = LowElem; k <= HighElem; ++k) {
    const T X = FVec[static_cast<size_t>(k - 1)];
    // Any element <= 0 raises. Count over the sum of reciprocals, e.g. 1, 2, 4 give 3 / 1.75 =
    // 1.714.
    if (X <= 0)
      throw ENUVVectorError(ComponentMessage(this, "negative or zero argument passed to HarmonicMean"));
    SumInv += 1.0 / X;
  }
  return (HighElem - LowElem + 1) / SumInv;
}

template <class T>
void TVectorOf<T>::SkewKurtIntern(int LowElem, int HighElem, double& Skewness, double& Kurtosis, int& NumData) const {
  MakeValidElemRange(LowElem, HighElem);
  Skewness = 0;
  Kurtosis = 0;
  const int N = HighElem - LowElem + 1;
  NumData = N;
  // Fewer than four values leave both results at 0, with NumData still set.
  if (N < 4) return;
  const T* X = FVec.data();
  Extended Sum = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) Sum += X[k];
  const Extended Mean = Sum / N;
  Extended SumD = 0, SumD2 = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) {
    const Extended D = X[k] - Mean;
    SumD += D;
    SumD2 += D * D;
    // The third and fourth powers accumulate in the double outputs.
    Skewness = static_cast<double>(Skewness + D * D * D);
    Kurtosis = static_cast<double>(Kurtosis + D * D * D * D);
  }
  // Sample standard deviation with divisor N - 1; the SumD term corrects for rounding in the mean.
  const Extended S = std::sqrt((SumD2 - SumD * SumD / N) / (N - 1));
  if (S != 0) {
    // Skewness is the third central moment over N divided by S cubed; Kurtosis is the fourth over
    // N divided by S to the fourth, minus 3. With S = 0 the raw sums of powers are returned.
    Skewness = static_cast<double>(Skewness / static_cast<Extended>(N) / S / S / S);
    Kurtosis = static_cast<double>(Kurtosis / static_cast<Extended>(N) / (S * S * (S * S)) - 3);
  }
}

template <class T>
void TVectorOf<T>::SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  int N = 0;
  SkewKurtIntern(LowElem, HighElem, Skewness, Kurtosis, N);
}

template <class T>
void TVectorOf<T>::SkewKurtSample(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  int N = 0;
  SkewKurtIntern(LowElem, HighElem, Skewness, Kurtosis, N);
  if (N < 4) {
    Skewness = 0;
    Kurtosis = 0;
    return;
  }
  const Extended n = N;
  // 3 (n - 1)^2 is formed exactly in 64-bit integers (no 32-bit overflow for large n).
  const int64_t ThreeSqr = 3 * (static_cast<int64_t>(N) - 1) * (static_cast<int64_t>(N) - 1);
  // Bias correction of the excess kurtosis g: (g + 3) n^2 (n + 1) / ((n - 1)(n - 2)(n - 3)) - 3 (n
  // - 1)^2 / ((n - 2)(n - 3)).
  Kurtosis = static_cast<double>((Kurtosis + static_cast<Extended>(3)) * n * n * (n + 1) / (n - 1) / (n - 2) / (n - 3) -
                                 static_cast<Extended>(ThreeSqr) / (n - 2) / (n - 3));
  // Skewness is scaled by n^2 / ((n - 1)(n - 2)), e.g. 16 / 6 = 2.67 for n = 4.
  Skewness = static_cast<double>(n * Skewness * n / (n - 1) / (n - 2));
}

template <class T>
void TVectorOf<T>::MinMax(int LowElem, int HighElem, T& Minimum, T& Maximum) const {
  int MinIx = 0, MaxIx = 0;
  MinMax(LowElem, HighElem, Minimum, Maximum, MinIx, MaxIx);
}

template <class T>
void TVectorOf<T>::MinMax(int LowElem, int HighElem, T& Minimum, T& Maximum, int& MinIx, int& MaxIx) const {
  MakeValidElemRange(LowElem, HighElem);
  // Strict comparisons keep the first index among tied extremes.
  T Lo = ElemRules<T>::kMinStart, Hi = ElemRules<T>::kMaxStart;
  int LoIx = 0, HiIx = 0;
  for (int k = LowElem; k <= HighElem; ++k) {
    const T X = FVec[static_cast<size_t>(k - 1)];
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

template <class T>
std::vector<T> TVectorOf<T>::SortedCopy(int LowElem, int HighElem) const {
  // The range must already be valid; every caller normalises it first. The copy is sorted
  // ascending.
  std::vector<T> Copy;
  AllocateOrRaise<ENUVVectorError>(this, "not enough memory on heap",
                                   [&] { Copy.assign(FVec.begin() + (LowElem - 1), FVec.begin() + HighElem); });
  SortArray(std::span<T>(Copy), true);
  return Copy;
}

template <class T>
bool TVectorOf<T>::Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const {
  Q1 = Q2 = Q3 = 0;
  MakeValidElemRange(LowElem, HighElem);
  const std::vector<T> X = SortedCopy(LowElem, HighElem);
  const int N = static_cast<int>(X.size());
  // A single value is every quartile.
  if (N == 1) {
    Q1 = Q2 = Q3 = X[0];
    return true;
  }
  // x(k) is X[k - 1].
  auto Quartile = [&](double P) -> double {
    // The rank (N + 1) P is split into whole and fractional parts. E.g. N = 5 and P = 0.25 give R
    // = 1.5, so Q1 lies halfway between x(1) and x(2). Ranks before the first or past the last
    // value return that value.
    const double R = (N + 1) * P;
    const int K = static_cast<int>(std::trunc(R));
    const double F = R - K;
    if (K == 0) return X[0];
    if (K >= N) return X[static_cast<size_t>(N - 1)];
    return ElemRules<T>::Interpolate(X[static_cast<size_t>(K - 1)], X[static_cast<size_t>(K)], F);
  };
  Q1 = Quartile(0.25);
  Q2 = Quartile(0.5);
  Q3 = Quartile(0.75);
  return true;
}

template <class T>
double TVectorOf<T>::Percentile(double Prob, int LowElem, int HighElem) const {
  if (std::isnan(Prob)) return std::numeric_limits<double>::quiet_NaN();
  // Prob is clamped into 0..100 after the NaN check.
  if (Prob < 0) Prob = 0;
  if (Prob > 100) Prob = 100;
  MakeValidElemRange(LowElem, HighElem);
  const std::vector<T> X = SortedCopy(LowElem, HighElem);
  const int N = static_cast<int>(X.size());
  if (N == 1) return X[0];
  if (Prob == 100) return X[static_cast<size_t>(N - 1)];
  // Position in the 0-based sorted copy, e.g. N = 5 and Prob 30 give Pos 1.2, so the result is
  // X[1] + 0.2 (X[2] - X[1]).
  const double Pos = (N - 1) * Prob / 100;
  const int K = static_cast<int>(std::trunc(Pos));
  // A Prob just below 100 may round Pos up to n - 1: the last value then, never t[n].
  if (K >= N - 1) return X[static_cast<size_t>(N - 1)];
  return ElemRules<T>::Interpolate(X[static_cast<size_t>(K)], X[static_cast<size_t>(K + 1)], Pos - K);
}

template <class T>
T TVectorOf<T>::Mode(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  const std::vector<T> X = SortedCopy(LowElem, HighElem);
  // Run is one less than the length of the current stretch of equal values. Only a strictly longer
  // stretch replaces Best, so ties go to the smallest value, and with no repeats Pos stays 0 and
  // the minimum is returned; 1, 2, 2, 3, 3 give 2.
  int Run = 0, Best = 0;
  size_t Pos = 0;
  for (size_t j = 1; j < X.size(); ++j) {
    if (X[j] == X[j - 1])
      ++Run;
    else
      Run = 0;
    if (Run > Best) {
      Best = Run;
      Pos = j;
    }
  }
  return X[Pos];
}

template <class T>
bool TVectorOf<T>::Histogram(int FirstElem, int LastElem, T FirstBin, T LastBin, T BinWidth, TIntVector* Histo,
                             int& Underflow, int& Overflow, int& MaxCnt) const {
  // Wide holds Upper = LastBin + BinWidth without int overflow.
  constexpr bool IsInt = std::is_integral_v<T>;
  using Wide = std::conditional_t<IsInt, int64_t, double>;
  if (Histo == nullptr) return false;
  // The number of bins: int, |LastBin - FirstBin + 1| div BinWidth (BinWidth <= 0 taken
  // as 1), out of 1..500 an exception; double, round(|LastBin - FirstBin| / BinWidth) + 1,
  // false for more than 501 or a BinWidth that is not > 0.
  int64_t NBins = 0;
  if constexpr (IsInt) {
    if (BinWidth <= 0) BinWidth = 1;
    // E.g. FirstBin 0, LastBin 9, BinWidth 2 give Span 10, 5 bins and Upper 11; the value 10 maps
    // to bin 6 > 5 and counts as overflow.
    int64_t Span = static_cast<int64_t>(LastBin) - FirstBin + 1;
    if (Span < 0) Span = -Span;
    NBins = Span / BinWidth;
    if (NBins <= 0 || NBins > 500)
      throw ENUVVectorError("Component \"" + this->Name() + ".Histogram\": invalid number of bins");
  } else {
    if (!(BinWidth > 0)) return false;
    // E.g. FirstBin 0, LastBin 1, BinWidth 0.25 give 4 intervals, 5 bins and Upper 1.25.
    const double Intervals = std::fabs(LastBin - FirstBin) / BinWidth;
    if (!std::isfinite(Intervals)) return false;
    const int64_t K = Round(Intervals);
    if (K > 500) return false;
    NBins = K + 1;
  }
  // When Histo is this vector, the values are read before it is resized and cleared.
  std::vector<T> Own;
  bool ReadsItself = false;
  // Only the int instantiation can be handed itself as Histo, because Histo is a TIntVector.
  if constexpr (IsInt) ReadsItself = static_cast<const TVectorOf<int>*>(Histo) == this;
  if (ReadsItself) Own = FVec;
  const std::vector<T>& Values = ReadsItself ? Own : FVec;
  const int NValues = static_cast<int>(Values.size());

  // Resize and Clear fire Histo's events before any counting; Clear also marks it empty.
  if (Histo->NrOfElem() != NBins) Histo->Resize(static_cast<int>(NBins));
  Histo->Clear();
  Underflow = Overflow = MaxCnt = 0;
  const Wide Upper = static_cast<Wide>(LastBin) + BinWidth;

  // Where a value goes: -1 underflow, 0 overflow, else the bin number (bin numbers
  // beyond the last bin, possible when BinWidth does not divide the span, and NaN count
  // as overflow).
  auto Place = [&](T X) -> int64_t {
    if (X < FirstBin) return -1;
    if (X >= Upper) return 0;
    if constexpr (IsInt) {
      const int64_t B = (static_cast<int64_t>(X) - FirstBin) / BinWidth + 1;
      return B > NBins ? 0 : B;
    } else {
      const double B = std::trunc((X - FirstBin) / BinWidth);
      // NaN fails both earlier tests and this one, so it lands in overflow.
      if (!(B < NBins)) return 0;
      return static_cast<int64_t>(B) + 1;
    }
  };
  // Counts are kept in 64 bits and stored saturated at the 32-bit maximum. With a
  // handler on Histo every increment goes through its GetVal/SetVal.
  int64_t Under = 0, Over = 0, Max = 0;
  std::vector<int64_t> Counts(static_cast<size_t>(NBins) + 1, 0);
  // Without a handler, counts are tallied in Counts and written into Histo's storage at the end
  // without SetVal.
  const bool PerIncrement = static_cast<bool>(Histo->FOnChange);
  auto Add = [&](T X, int64_t Times) {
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
    // E.g. FirstElem -2 and LastElem 3 add the value 0 three times in one call, then elements
    // 1..3.
    if (Lo < 1) Add(T{}, std::min<int64_t>(Hi, 0) - Lo + 1);
    for (int64_t k = std::max<int64_t>(Lo, 1); k <= std::min<int64_t>(Hi, NValues); ++k)
      Add(Values[static_cast<size_t>(k - 1)], 1);
    // Indices past N are counted as zeros, from max(Lo, N + 1) to Hi.
    if (Hi > NValues) Add(T{}, Hi - std::max<int64_t>(Lo, int64_t{NValues} + 1) + 1);
  }
  Underflow = SaturateToInt(Under);
  Overflow = SaturateToInt(Over);
  MaxCnt = SaturateToInt(Max);
  if (!PerIncrement) {
    for (int64_t b = 1; b <= NBins; ++b)
      Histo->FVec[static_cast<size_t>(b - 1)] = SaturateToInt(Counts[static_cast<size_t>(b)]);
    // IsEmpty is cleared only when some bin received a value.
    if (Max > 0) Histo->FIsEmpty = false;
  }
  return true;
}

// ---- arithmetic with other vectors ----

template <class T>
T TVectorOf<T>::DotProduct(const TVectorOf* OtherVec) const {
  // A null vector gives 0, while differing sizes raise; int products and sums wrap.
  if (OtherVec == nullptr) return 0;
  if (OtherVec->FNElem != FNElem)
    throw ENUVVectorError(ComponentMessage(this, "vectors have different dimensions"));
  const T* A = FVec.data();
  const T* B = OtherVec->FVec.data();
  T S = 0;
  for (int k = 0; k < FNElem; ++k) S = ElemRules<T>::Plus(S, ElemRules<T>::Times(A[k], B[k]));
  return S;
}

template <class T>
T TVectorOf<T>::Correlate(const TVectorOf* OtherVec, int ElemShift) const {
  if (OtherVec == nullptr) return 0;
  T S = 0;
  for (int k = 1; k <= FNElem; ++k) {
    // Element k meets OtherVec element k + ElemShift, or zero outside OtherVec. The loop runs over
    // this vector's length, so the sizes may differ.
    const int64_t j = static_cast<int64_t>(k) + ElemShift;
    const T Other = (j >= 1 && j <= OtherVec->FNElem) ? OtherVec->FVec[static_cast<size_t>(j - 1)] : T{};
    S = ElemRules<T>::Plus(S, ElemRules<T>::Times(FVec[static_cast<size_t>(k - 1)], Other));
  }
  return S;
}

template <class T>
double TVectorOf<T>::EuclideanDistance(const TVectorOf* OtherVec) const {
  // Unlike DotProduct, a null vector raises here.
  if (OtherVec == nullptr || OtherVec->FNElem != FNElem)
    throw ENUVVectorError("EuclideanDistance: dimensions of vectors do not match");
  const T* A = FVec.data();
  const T* B = OtherVec->FVec.data();
  double S = 0;
  for (int k = 0; k < FNElem; ++k) {
    if constexpr (std::is_integral_v<T>) {
      const int64_t D = static_cast<int64_t>(A[k]) - B[k];
      const uint64_t M = static_cast<uint64_t>(D < 0 ? -D : D);
      S += static_cast<double>(M * M);  // exact: |D| < 2^32
    } else {
      const double D = A[k] - B[k];
      S += D * D;
    }
  }
  return std::sqrt(S);
}

template <class T>
int TVectorOf<T>::Find(int LowElem, int HighElem, T Value) const {
  MakeValidElemRange(LowElem, HighElem);
  // Strict comparison lets the first nearest element win. An element whose distance is NaN is
  // never chosen; if none compares, 0 is returned.
  double Best = uc_MaxDouble;
  int Ix = 0;
  for (int k = LowElem; k <= HighElem; ++k) {
    const double D = ElemRules<T>::AbsDiff(FVec[static_cast<size_t>(k - 1)], Value);
    if (D < Best) {
      Best = D;
      Ix = k;
    }
  }
  return Ix;
}

template <class T>
int TVectorOf<T>::FindInSortedVector(bool Ascending, T Value) const {
  // The vector must be sorted in the given direction. Lo and Hi bracket Value until they are
  // adjacent, then the nearer wins, Hi on a tie. E.g. ascending 1, 3, 5, 7 and Value 4 end with Lo
  // 2 and Hi 3, both at distance 1, so 3 is returned.
  int Lo = 1, Hi = FNElem;
  while (Hi - Lo >= 2) {
    const int Mid = (Lo + Hi) / 2;
    const T X = FVec[static_cast<size_t>(Mid - 1)];
    if (X == Value) return Mid;
    const bool Up = Ascending ? Value >= X : Value <= X;
    if (Up)
      Lo = Mid;
    else
      Hi = Mid;
  }
  // Both distances are exact for int (below 2^33).
  const double DLo = ElemRules<T>::AbsDiff(FVec[static_cast<size_t>(Lo - 1)], Value);
  const double DHi = ElemRules<T>::AbsDiff(FVec[static_cast<size_t>(Hi - 1)], Value);
  return DLo < DHi ? Lo : Hi;
}

template <class T>
template <class FOp>
void TVectorOf<T>::Combine(const TVectorOf* OtherVec, FOp Op) {
  if (OtherVec == nullptr) return;
  if (OtherVec->FNElem != FNElem)
    throw ENUVVectorError(ComponentMessage(this, "vectors have different dimensions"));
  const T* B = OtherVec->FVec.data();
  T* A = FVec.data();
  // Op writes into this vector; OtherVec stays unchanged unless it is the same object.
  for (int k = 0; k < FNElem; ++k) A[k] = Op(A[k], B[k]);
  Changed();
}

template <class T>
void TVectorOf<T>::Add(const TVectorOf* OtherVec) {
  // For int the sums wrap modulo 2^32.
  Combine(OtherVec, ElemRules<T>::Plus);
}

template <class T>
void TVectorOf<T>::Subtract(const TVectorOf* OtherVec) {
  Combine(OtherVec, ElemRules<T>::Minus);
}

template <class T>
void TVectorOf<T>::SMult(T Scalar) {
  // For int the products wrap modulo 2^32.
  for (T& X : FVec) X = ElemRules<T>::Times(X, Scalar);
  Changed();
}

// ---- ordering ----

template <class T>
void TVectorOf<T>::SortElems(bool Ascending, int RangeFirst, int RangeLast) {
  // (0, 0) means the whole vector. Other ranges are ordered, then clamped; a range of fewer than
  // two elements returns without an event.
  if (RangeFirst == 0 && RangeLast == 0) {
    RangeFirst = 1;
    RangeLast = FNElem;
  } else {
    if (RangeFirst > RangeLast) std::swap(RangeFirst, RangeLast);
    RangeFirst = std::clamp(RangeFirst, 1, FNElem);
    RangeLast = std::clamp(RangeLast, 1, FNElem);
  }
  if (RangeLast - RangeFirst < 1) return;
  // Without a sort-exchange handler the range is sorted in place by the comb-sort kernel.
  if (!FOnSortExchange) {
    combsort::CombSortKeys(FVec.data() + (RangeFirst - 1), combsort::NoPayload,
                           static_cast<size_t>(RangeLast - RangeFirst + 1), static_cast<size_t>(RangeLast - RangeFirst),
                           Ascending, [] {});
  } else {
    // The handler may shorten the vector: the storage is fetched again for every
    // comparison, and pairs beyond the shortest length met are left alone.
    int Limit = RangeLast;
    CombSortPositions(
        RangeFirst, RangeLast,
        [&](int i, int j) {
          // Pairs reaching beyond Limit are reported as in order, so they are never swapped.
          if (j > Limit) return false;
          const T a = FVec[static_cast<size_t>(i - 1)], b = FVec[static_cast<size_t>(j - 1)];
          return Ascending ? a > b : a < b;
        },
        [&](int i, int j) {
          std::swap(FVec[static_cast<size_t>(i - 1)], FVec[static_cast<size_t>(j - 1)]);
          // Each exchange fires the sort-exchange event with both positions, then Limit shrinks to
          // the current size.
          SortExchange(0, i, j, 0, 0);
          Limit = std::min(Limit, FNElem);
          return true;
        });
  }
  Changed();
}

template <class T>
void TVectorOf<T>::Mirror() {
  std::reverse(FVec.begin(), FVec.end());
  Changed();
}

template <class T>
void TVectorOf<T>::ShuffleElems() {
  // Reseeds the generator, then performs N swaps of two randomly drawn positions.
  Randomize();
  T* X = FVec.data();
  for (int n = 0; n < FNElem; ++n) {
    const int i = Random(FNElem);
    const int j = Random(FNElem);
    std::swap(X[i], X[j]);
  }
}

// Explicit instantiations for the only two element types that have ElemRules.
template class TVectorOf<double>;
template class TVectorOf<int>;

}  // namespace nuv
