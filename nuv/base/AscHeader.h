// File: nuv/base/AscHeader.h
// Reader of the four header lines of an ASC text file (the tab-separated data
// export of the curve fitter and the data tables).
#pragma once

#include <string>

#include "nuv/platform/export.h"

namespace nuv {

// The ASC header: four lines, each ended by CR LF (LF or CR alone are accepted):
//   1. a comment (free text; control characters are kept as read);
//   2. the number of columns, then optionally TAB and a remark ("2<TAB>;nr. of columns");
//   3. the number of rows, likewise ("100<TAB>;nr. of rows");
//   4. three or four flags TRUE or FALSE (any case), separated by blanks or TABs and
//      optionally followed by a remark starting with ";":
//      row attributes (one number before the values of every row), column names (a
//      line of names after the header), row names (a quoted name before the values of
//      every row) and, when present, column attributes (a line of one number per
//      column after the column names; readers that cannot handle it refuse the file).
//      A missing fourth flag is false.
// The data follow the header (column names, then one line per row).
//
// ReadHeaderOfASC reads the header of FileName into the outputs and returns 0 on
// success. The outputs are first set to "", 0, 0 and false and then filled as far as
// the header could be read. Failure codes:
//   -1  the file cannot be opened;
//   -2  the file ends before the fourth header line;
//   -3  a count line does not start with a decimal integer, the column count is below 1
//       or the row count below 0, or the counts ask for more values than the file can
//       hold (rows * columns values of at least one byte each with a separator between
//       two: 2 * rows * columns - 1 bytes);
//   -4  the flags line does not hold three or four words TRUE or FALSE.
// Lines are read up to 65536 bytes; the rest of a longer line is skipped.
NUV_API int ReadHeaderOfASC(const std::string& FileName, std::string& Comment, int& NrColumns, int& NrRows,
                            bool& RowAttributes, bool& ColumnNames, bool& RowNames, bool& ColumnAttributes);

}  // namespace nuv
