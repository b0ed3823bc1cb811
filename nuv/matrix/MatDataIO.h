// File: nuv/matrix/MatDataIO.h
// Module-internal reader and writer of the text data file (StoreOnFile / LoadFromFile)
// and of the stream record (SaveToStream / LoadFromStream) that TMatrix and TIntMatrix
// share (layouts in nuv/matrix/TMatrix.h). Not exported.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nuv/matrix/TMatrix.h"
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

// Whether a load may make the dense store Nc x Nr cells (an extent of 0 counted as 1):
// no more than the StoreCells it holds now, or than twice the NValues values its
// input carries plus a fixed slack, so that a short input cannot demand a huge store.
bool PlausibleLoadSize(int64_t Nc, int64_t Nr, int64_t NValues, size_t StoreCells);

// The size a loaded block B gives the NC x NR matrix: B's stored size when
// AdjustMatrixSize, else the present one. False when B is not empty and does not fit.
inline bool LoadedBlockSize(const TMatDataBlock& B, bool AdjustMatrixSize, int NC, int NR, int& NewC, int& NewR) {
  NewC = AdjustMatrixSize ? B.NCol : NC;
  NewR = AdjustMatrixSize ? B.NRow : NR;
  return B.NBlockCols == 0 || B.NBlockRows == 0 ||
         (static_cast<int64_t>(B.LoC) + B.NBlockCols - 1 <= NewC &&
          static_cast<int64_t>(B.LoR) + B.NBlockRows - 1 <= NewR);
}

// Stores the block B, each value through Convert, into the column-major dense store
// Mat of NC x NR columns and rows, resized first when AdjustMatrixSize: a new store
// from NewStore(NewC, NewR) keeps the overlap, as Resize does, and is committed
// together with the block. False, the store unchanged, when the block does not fit,
// the size is not plausible or the new store cannot be had (ENUVMatrixError).
template <class T, class FNewStore, class FConvert>
bool StoreDenseBlock(std::vector<T>& Mat, int& NC, int& NR, bool AdjustMatrixSize, const TMatDataBlock& B,
                     FNewStore&& NewStore, FConvert&& Convert) {
  int NewC, NewR;
  if (!LoadedBlockSize(B, AdjustMatrixSize, NC, NR, NewC, NewR)) return false;
  if (AdjustMatrixSize && !PlausibleLoadSize(NewC, NewR, static_cast<int64_t>(B.Values.size()), Mat.size()))
    return false;
  std::vector<T> Store;
  if (NewC != NC || NewR != NR) {
    try {
      Store = NewStore(NewC, NewR);
    } catch (const ENUVMatrixError&) {
      return false;
    }
    const size_t KeepR = static_cast<size_t>(std::min(NewR, NR));
    for (int c = 0; c < std::min(NewC, NC); ++c)
      std::copy_n(Mat.data() + static_cast<size_t>(c) * static_cast<size_t>(NR), KeepR,
                  Store.data() + static_cast<size_t>(c) * static_cast<size_t>(NewR));
  }
  T* Dest = Store.empty() ? Mat.data() : Store.data();
  const size_t BR = static_cast<size_t>(B.NBlockRows);
  for (int c = 0; c < B.NBlockCols; ++c) {
    const double* From = B.Values.data() + static_cast<size_t>(c) * BR;
    T* To = Dest + static_cast<size_t>(B.LoC - 1 + c) * static_cast<size_t>(NewR) + static_cast<size_t>(B.LoR - 1);
    std::transform(From, From + BR, To, Convert);
  }
  if (!Store.empty()) {
    Mat = std::move(Store);
    NC = NewC;
    NR = NewR;
  }
  return true;
}

// The size of a file in bytes; 0 when it cannot be had.
int64_t MatFileSize(const std::string& FileName);

// Splits a line at whitespace and appends every token parsed as a double to Out;
// Count is the number of tokens. False when a token is not a number.
bool ParseMatNumberLine(const std::string& Line, std::vector<double>& Out, size_t& Count);

}  // namespace nuv
