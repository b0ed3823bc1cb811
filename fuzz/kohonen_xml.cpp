// Fuzz target: the TKohonen map file readers (stream, open text file, file); a refused
// text must leave the map as it was.
// Options: bits 0-1 the entry point (see ReadXml); bit 2 asks for DataID "a".
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TKohonen K;
  K.SetSizeX(2);
  K.SetComment("before");
  const std::string Before = nuvfuzz::Fingerprint(K);
  const bool Ok = nuvfuzz::ReadXml(K, In.Body, In.Options & 3, In.Option(2) ? "a" : "");
  NUV_FUZZ_CHECK(Ok || nuvfuzz::Fingerprint(K) == Before);
  nuvfuzz::Exercise(K);
  return 0;
}
