// File: fuzz/FuzzCommon.h
// What every fuzz target shares: its input split into an option byte and the reader's
// bytes, a scratch file for the readers that take a file name, and the checks that a
// loaded (or refused) object must pass. A target defines LLVMFuzzerTestOneInput; it is
// linked either with libFuzzer (the fuzz preset) or with ReplayMain.cpp, which feeds it
// the seed corpus and the regression inputs (the replay tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "nuv/nuvcalqpack.h"

namespace nuvfuzz {

// The first byte selects the target's options (0 for an empty input); the rest is
// what the reader gets.
struct TInput {
  TInput(const uint8_t* Data, size_t Size);
  bool Option(int Bit) const { return ((Options >> Bit) & 1) != 0; }
  uint8_t Options = 0;
  std::string Body;
};

// Writes Bytes to this process's scratch file (replacing what it held) and returns
// its path; the scratch directory is removed when the process ends.
const std::string& ScratchFile(const std::string& Bytes);
// The path of another file Name in the scratch directory (not created).
std::string ScratchPath(const std::string& Name);

// Reports the broken condition and aborts (so that libFuzzer records the input).
[[noreturn]] void Fail(const char* Condition, const char* File, int Line);
#define NUV_FUZZ_CHECK(Condition) ((Condition) ? (void)0 : ::nuvfuzz::Fail(#Condition, __FILE__, __LINE__))

// Reads everything a user of the object would look at first: its sizes, its check sum
// and one statistic, checking the invariants of a sound object on the way.
void Exercise(const nuv::TVector& V);
void Exercise(const nuv::TIntVector& V);
void Exercise(const nuv::TMatrix& M);
void Exercise(const nuv::TIntMatrix& M);
void Exercise(const nuv::TMat3D& M);
void Exercise(const nuv::TMat4D& M);
void Exercise(const nuv::TDataTable& T);
void Exercise(nuv::TKohonen& K);
void Exercise(const nuv::TCurveFit& F);

// The state a failed read must leave alone: sizes, identifier and check sums. A
// sparse TIntMatrix is fingerprinted by its entries, not by its cells.
std::string Fingerprint(const nuv::TMatrix& M);
std::string Fingerprint(const nuv::TIntMatrix& M);
std::string Fingerprint(const nuv::TMat3D& M);
std::string Fingerprint(const nuv::TMat4D& M);
std::string Fingerprint(const nuv::TDataTable& T);
std::string Fingerprint(const nuv::TKohonen& K);

// Known, non-trivial starting contents, so that a reader that fails but changes the
// object is seen.
void Prefill(nuv::TMatrix& M);
void Prefill(nuv::TIntMatrix& M);
void Prefill(nuv::TMat3D& M);
void Prefill(nuv::TMat4D& M);
void Prefill(nuv::TDataTable& T);
void Prefill(nuv::TKohonen& K);

// Feeds Bytes as one stream to Load, record after record (at most 16), until a read
// fails or the stream ends or stops advancing; Load is called with a TMemoryStream*,
// or with a TFileStream* on the scratch file when ThroughFile. After(result) follows
// every read. An empty stream is read once.
template <class TStreamType, class TLoad, class TAfter>
void ReadRecordsFrom(TStreamType& S, TLoad& Load, TAfter& After) {
  for (int k = 0; k < 16 && (k == 0 || S.Position() < S.Size()); ++k) {
    const int64_t Before = S.Position();
    const bool Ok = Load(&S);
    NUV_FUZZ_CHECK(S.Position() >= 0 && S.Position() <= S.Size());
    After(Ok);
    if (!Ok || S.Position() == Before) break;
  }
}

template <class TLoad, class TAfter>
void ReadRecords(const std::string& Bytes, bool ThroughFile, TLoad Load, TAfter After) {
  if (ThroughFile) {
    nuv::TFileStream S(ScratchFile(Bytes), nuv::TFileMode::fmOpenRead);
    ReadRecordsFrom(S, Load, After);
  } else {
    nuv::TMemoryStream S;
    S.Write(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    S.SetPosition(0);
    ReadRecordsFrom(S, Load, After);
  }
}

// Reads an interchange text through the entry point Way selects: 0 a stream (where
// the class has that reader; otherwise an open text file), 1 an open text file,
// 2 a file name. Returns the reader's result.
template <class T>
bool ReadXml(T& Object, const std::string& Text, int Way, const std::string& DataID) {
  if constexpr (requires(nuv::TStream* S) { Object.ReadFromXMLStream(S, DataID); }) {
    if (Way == 0) {
      nuv::TMemoryStream S;
      S.Write(Text.data(), static_cast<int64_t>(Text.size()));
      S.SetPosition(0);
      const bool Ok = Object.ReadFromXMLStream(&S, DataID);
      NUV_FUZZ_CHECK(S.Position() <= S.Size());
      NUV_FUZZ_CHECK(Ok || S.Position() == 0);
      return Ok;
    }
  }
  if (Way == 2) return Object.LoadFromXMLFile(ScratchFile(Text), DataID);
  nuv::TTextFile F;
  NUV_FUZZ_CHECK(F.Reset(ScratchFile(Text)));
  return Object.ReadFromOpenXMLFile(F, DataID);
}

// The whole of an interchange text target for class T: bits 0-1 of the option byte
// select the entry point (see ReadXml), bit 2 asks for DataID "a"; a refused text must
// leave the prefilled object as it was; the object is exercised afterwards.
template <class T>
int RunXmlTarget(const uint8_t* Data, size_t Size) {
  const TInput In(Data, Size);
  T Object;
  Prefill(Object);
  const std::string Before = Fingerprint(Object);
  const bool Ok = ReadXml(Object, In.Body, In.Options & 3, In.Option(2) ? "a" : "");
  NUV_FUZZ_CHECK(Ok || Fingerprint(Object) == Before);
  Exercise(Object);
  return 0;
}

// The whole of a vector stream record target for T (TVector or TIntVector): bit 0 of
// the option byte is AdjustVectorSize, bit 1 reads through a file stream.
template <class T>
int RunVectorStreamTarget(const uint8_t* Data, size_t Size) {
  const TInput In(Data, Size);
  T V;
  ReadRecords(
      In.Body, In.Option(1), [&](auto* S) { return V.LoadFromStream(S, In.Option(0)); },
      [&](bool) { Exercise(V); });
  return 0;
}

}  // namespace nuvfuzz
