// Fuzz target: TIntVector::LoadFromStream on a sequence of integer stream records.
// Options: see RunVectorStreamTarget.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return nuvfuzz::RunVectorStreamTarget<nuv::TIntVector>(Data, Size);
}
