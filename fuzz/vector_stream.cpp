// Fuzz target: TVector::LoadFromStream on a sequence of vector stream records.
// Options: see RunVectorStreamTarget.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return nuvfuzz::RunVectorStreamTarget<nuv::TVector>(Data, Size);
}
