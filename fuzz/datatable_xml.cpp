// Fuzz target: the TDataTable XML readers (file, open text file, stream, string with a
// start position); a refused text must leave the table as it was.
// Options: bits 0-1 the entry point: 0 stream, 1 open text file, 2 file, 3 string;
// bit 2 asks for DataID "a"; bits 3-7 the string's StartAt - 1 (-1..30).
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TDataTable T;
  nuvfuzz::Prefill(T);
  const std::string Before = nuvfuzz::Fingerprint(T);
  const std::string DataID = In.Option(2) ? "a" : "";
  bool Ok = false;
  if ((In.Options & 3) == 3) {
    const int Start = (In.Options >> 3) - 1;
    int StartAt = Start;
    Ok = T.ReadFromXMLString(In.Body, StartAt, DataID);
    NUV_FUZZ_CHECK(Ok ? StartAt > Start && StartAt <= static_cast<int>(In.Body.size()) + 1 : StartAt == Start);
  } else {
    Ok = nuvfuzz::ReadXml(T, In.Body, In.Options & 3, DataID);
  }
  NUV_FUZZ_CHECK(Ok || nuvfuzz::Fingerprint(T) == Before);
  nuvfuzz::Exercise(T);
  return 0;
}
