// Fuzz target: TMatrix::ReadBinaryHeader and TMatrix::LoadBinary, the block file of one
// layer. A load succeeds only when the header is accepted and takes the header's size;
// an accepted header is refused only for a size whose store the file cannot justify
// (an empty extent beside a huge one still keeps a column or row of store); a refused
// file leaves the matrix as it was.
#include <algorithm>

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
  NUV_FUZZ_CHECK(HeaderOk || !Ok);
  if (Ok) {
    NUV_FUZZ_CHECK(M.NrOfColumns() == NrColumns && M.NrOfRows() == NrRows && M.DataID() == DataID);
  } else {
    NUV_FUZZ_CHECK(nuvfuzz::Fingerprint(M) == Before);
    const int64_t Store = int64_t(std::max(NrColumns, 1)) * std::max(NrRows, 1);
    NUV_FUZZ_CHECK(!HeaderOk || Store > 2 * int64_t(NrColumns) * NrRows + (int64_t(1) << 18));
  }
  nuvfuzz::Exercise(M);
  return 0;
}
