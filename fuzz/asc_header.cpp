// Fuzz target: ReadHeaderOfASC. The result is 0 or one of the failure codes -1..-4; on
// success the counts are in range and the rows * columns values fit the file (a byte
// each, with a separator between two).
#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const nuvfuzz::TInput In(Data, Size);
  std::string Comment;
  int NrColumns = -1, NrRows = -1;
  bool RowAttributes = true, ColumnNames = true, RowNames = true, ColumnAttributes = true;
  const int Result = nuv::ReadHeaderOfASC(nuvfuzz::ScratchFile(In.Body), Comment, NrColumns, NrRows, RowAttributes,
                                          ColumnNames, RowNames, ColumnAttributes);
  NUV_FUZZ_CHECK(Result <= 0 && Result >= -4);
  if (Result == 0) {
    NUV_FUZZ_CHECK(NrColumns >= 1 && NrRows >= 0);
    NUV_FUZZ_CHECK(2 * int64_t(NrColumns) * NrRows - 1 <= static_cast<int64_t>(In.Body.size()));
  }
  return 0;
}
