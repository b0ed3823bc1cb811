// Fuzz target: the TMat3D interchange text readers (stream, open text file, file); a
// refused text must leave the object as it was. Options: see RunXmlTarget.
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  return nuvfuzz::RunXmlTarget<nuv::TMat3D>(Data, Size);
}
