// Fuzz target: TIntMatrix::LoadSparseMat. A refused file leaves the matrix as it was; a
// loaded one is checked, stored and loaded again (the same entries), then grown by a
// write past its last column and transposed.
#include <limits>

#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TIntMatrix M;
  nuvfuzz::Prefill(M);
  const std::string Before = nuvfuzz::Fingerprint(M);
  if (!M.LoadSparseMat(nuvfuzz::ScratchFile(In.Body))) {
    NUV_FUZZ_CHECK(nuvfuzz::Fingerprint(M) == Before);
    return 0;
  }
  NUV_FUZZ_CHECK(M.IsSparse());
  nuvfuzz::Exercise(M);
  const std::string Copy = nuvfuzz::ScratchPath("copy");
  NUV_FUZZ_CHECK(M.StoreSparseMat(Copy));
  nuv::TIntMatrix Again;
  NUV_FUZZ_CHECK(Again.LoadSparseMat(Copy));
  NUV_FUZZ_CHECK(nuvfuzz::Fingerprint(Again) == nuvfuzz::Fingerprint(M));
  const int Beyond = M.NrOfColumns() < std::numeric_limits<int>::max() ? M.NrOfColumns() + 1 : 1;
  M.SetElem(Beyond, 1, 7);
  NUV_FUZZ_CHECK(M.Elem(Beyond, 1) == 7);
  nuvfuzz::Exercise(M);
  M.Transpose();
  nuvfuzz::Exercise(M);
  return 0;
}
