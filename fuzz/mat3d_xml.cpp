// Fuzz target: the TMat3D interchange text readers (stream, open text file, file); a
// refused text must leave the array as it was.
// Options: bits 0-1 the entry point (see ReadXml); bit 2 asks for DataID "a".
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TMat3D M;
  nuvfuzz::Prefill(M);
  const std::string Before = nuvfuzz::Fingerprint(M);
  const bool Ok = nuvfuzz::ReadXml(M, In.Body, In.Options & 3, In.Option(2) ? "a" : "");
  NUV_FUZZ_CHECK(Ok || nuvfuzz::Fingerprint(M) == Before);
  nuvfuzz::Exercise(M);
  return 0;
}
