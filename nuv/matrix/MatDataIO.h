// File: nuv/matrix/MatDataIO.h
// Module-internal reader and writer of the text data file (StoreOnFile / LoadFromFile)
// and of the stream record (SaveToStream / LoadFromStream) that TMatrix and TIntMatrix
// share (layouts in nuv/matrix/TMatrix.h). Not exported.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nuv/platform/Streams.h"

namespace nuv {

// What a data file or a stream record carries: the size of the matrix that wrote it,
// the place and size of the stored block and its values column by column (rows
// fastest). The block lies inside the stored size or is empty (0 x 0).
struct TMatDataBlock {
  int NCol = 0;
  int NRow = 0;
  int LoC = 1;
  int LoR = 1;
  int NBlockCols = 0;
  int NBlockRows = 0;
  std::string DataID;
  std::vector<double> Values;
};

// Element (c, r) of the matrix being written.
using TMatCellValue = std::function<double(int c, int r)>;

// Writes the data file of the block LoC..HiC x LoR..HiR (valid bounds; a reversed
// pair makes the block empty) of an NCol x NRow matrix. IntegerValues writes every
// value as a decimal integer, otherwise as the shortest text that reads back exactly.
// True when the file was written.
bool WriteMatDataFile(const std::string& FileName, int NCol, int NRow, int LoC, int LoR, int HiC, int HiR,
                      const std::string& DataID, bool IntegerValues, const TMatCellValue& Value);
// Reads a data file; false when it is missing or malformed or claims more values than
// it holds (checked before anything is allocated).
bool ReadMatDataFile(const std::string& FileName, TMatDataBlock& Block);

// Writes the stream record of the block (bounds as for WriteMatDataFile).
void WriteMatRecord(TStream& OutStream, int NCol, int NRow, int LoC, int LoR, int HiC, int HiR,
                    const std::string& DataID, const TMatCellValue& Value);
// Reads one record. A malformed or cut record gives false and leaves the stream at its
// end; otherwise the stream stands after the record.
bool ReadMatRecord(TStream& InStream, TMatDataBlock& Block);

// The size of a file in bytes; 0 when it cannot be had.
int64_t MatFileSize(const std::string& FileName);

// Splits a line at whitespace and appends every token parsed as a double to Out;
// Count is the number of tokens. False when a token is not a number.
bool ParseMatNumberLine(const std::string& Line, std::vector<double>& Out, size_t& Count);

}  // namespace nuv
