// Fuzz target: TMatrix::LoadFromFile, the data file and (AutoDetect) the plain table; a
// refused file must leave the matrix as it was.
// Options: bit 0 AdjustMatrixSize; bit 1 AutoDetect.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TMatrix M;
  nuvfuzz::Prefill(M);
  const std::string Before = nuvfuzz::Fingerprint(M);
  const std::string& Path = nuvfuzz::ScratchFile(In.Body);
  const bool Ok = In.Option(1) ? M.LoadFromFile(Path, In.Option(0), true) : M.LoadFromFile(Path, In.Option(0));
  NUV_FUZZ_CHECK(Ok || nuvfuzz::Fingerprint(M) == Before);
  nuvfuzz::Exercise(M);
  return 0;
}
