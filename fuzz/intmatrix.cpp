// Fuzz target: the TIntMatrix readers of the interchange text, the data file and the
// stream record, into a dense or a sparse matrix; a refused input must leave the
// matrix as it was.
// Options: bits 0-2 the reader: 0-2 interchange text (see ReadXml), 3 data file,
// 4 stream records from memory, 5 from a file stream, 6-7 data file; bit 3
// AdjustMatrixSize; bit 4 start sparse; bit 5 asks for DataID "a".
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TIntMatrix M(nullptr, 4);
  if (!In.Option(4)) M.SparseToArray();
  nuvfuzz::Prefill(M);
  std::string Before = nuvfuzz::Fingerprint(M);
  const int Way = In.Options & 7;
  const bool Adjust = In.Option(3);
  if (Way == 4 || Way == 5) {
    nuvfuzz::ReadRecords(
        In.Body, Way == 5,
        [&](auto* S) {
          Before = nuvfuzz::Fingerprint(M);
          return M.LoadFromStream(S, Adjust);
        },
        [&](bool Ok) {
          NUV_FUZZ_CHECK(Ok || nuvfuzz::Fingerprint(M) == Before);
          nuvfuzz::Exercise(M);
        });
    return 0;
  }
  const bool Ok = Way <= 2 ? nuvfuzz::ReadXml(M, In.Body, Way, In.Option(5) ? "a" : "")
                           : M.LoadFromFile(nuvfuzz::ScratchFile(In.Body), Adjust);
  NUV_FUZZ_CHECK(Ok || nuvfuzz::Fingerprint(M) == Before);
  NUV_FUZZ_CHECK(M.IsSparse() == In.Option(4));
  nuvfuzz::Exercise(M);
  return 0;
}
