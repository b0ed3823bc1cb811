// Fuzz target: TMatrix::LoadFromStream on a sequence of matrix stream records; a
// refused record must leave the matrix as it was.
// Options: bit 0 AdjustMatrixSize; bit 1 through a file stream instead of a memory stream.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TMatrix M;
  nuvfuzz::Prefill(M);
  std::string Before;
  nuvfuzz::ReadRecords(
      In.Body, In.Option(1),
      [&](auto* S) {
        Before = nuvfuzz::Fingerprint(M);
        return M.LoadFromStream(S, In.Option(0));
      },
      [&](bool Ok) {
        NUV_FUZZ_CHECK(Ok || nuvfuzz::Fingerprint(M) == Before);
        nuvfuzz::Exercise(M);
      });
  return 0;
}
