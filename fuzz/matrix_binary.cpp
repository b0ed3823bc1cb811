// Fuzz target: TMatrix::ReadBinaryHeader and TMatrix::LoadBinary, the block file of one
// layer; a load succeeds exactly when the header is accepted, takes the header's size,
// and a refused file leaves the matrix as it was.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  const std::string& Path = nuvfuzz::ScratchFile(In.Body);
  nuv::TMatrix M;
  nuvfuzz::Prefill(M);
  int NrColumns = -1, NrRows = -1;
  std::string DataID;
  const bool HeaderOk = M.ReadBinaryHeader(Path, NrColumns, NrRows, DataID);
  const std::string Before = nuvfuzz::Fingerprint(M);
  const bool Ok = M.LoadBinary(Path);
  NUV_FUZZ_CHECK(Ok == HeaderOk);
  if (Ok)
    NUV_FUZZ_CHECK(M.NrOfColumns() == NrColumns && M.NrOfRows() == NrRows && M.DataID() == DataID);
  else
    NUV_FUZZ_CHECK(nuvfuzz::Fingerprint(M) == Before);
  nuvfuzz::Exercise(M);
  return 0;
}
