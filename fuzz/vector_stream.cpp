// Fuzz target: TVector::LoadFromStream on a sequence of vector stream records.
// Options: bit 0 AdjustVectorSize; bit 1 through a file stream instead of a memory stream.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  nuv::TVector V;
  nuvfuzz::ReadRecords(
      In.Body, In.Option(1), [&](auto* S) { return V.LoadFromStream(S, In.Option(0)); },
      [&](bool) { nuvfuzz::Exercise(V); });
  return 0;
}
