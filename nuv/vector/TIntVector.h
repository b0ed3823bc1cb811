// File: nuv/vector/TIntVector.h
// TIntVector: the vector of 32-bit signed integers (1-based, at least one element),
// the twin of TVector with integer check sum, stream record, text file, statistics,
// histogram and ordering.
//
// Integer stream record (little-endian, no magic): LowElem, HighElem, then the
// elements LowElem..HighElem, every value a 4-byte integer: 4 * (HighElem - LowElem + 3)
// bytes. Integer text file (CR LF): line 1 "FirstElem LastElem", then one decimal
// integer per line; reading accepts real numbers and rounds them, halves to even, so
// a file written by TVector::StoreOnFile loads too (values beyond the 32-bit range
// saturate at its ends).
//
// 32-bit arithmetic: results of integer type (Sum, DotProduct, Correlate, Add,
// Subtract, SMult, AbsVal) wrap modulo 2^32 (two's complement) when they overflow.
// Squares and differences that feed double results (Leng, MeanVar, EuclideanDistance)
// are formed exactly in 64 bits; within the 32-bit range both rules give the plain
// 32-bit results.
//
// Hostile input: as TVector, a load grows the vector only when the input holds the
// values its header announces, to at most N + 2 * (values announced) + 4096 elements.
#pragma once

#include <string>

#include "nuv/vector/TVector.h"
#include "nuv/vector/TVectorOf.h"

namespace nuv {

// The container, record, statistics, arithmetic and ordering are TVectorOf<int>.
class NUV_API TIntVector : public TVectorOf<int> {
 public:
  // One element 0, IsEmpty true. Allocation failure: ENUVVectorError
  // "Component "Name": not enough memory on heap".
  explicit TIntVector(TComponent* AOwner = nullptr);
  ~TIntVector() override;
  std::string ClassName() const override { return "TIntVector"; }

  // Calls Resize(NE) only when NE > 0 and NE differs from the size.
  void SetIntVecSize(int NE) { SetNrOfElem(NE); }

  // FirstElem..LastElem (exchanged when reversed, FirstElem < 1 -> 1, LastElem > N -> N)
  // as an integer text file; false only when the file cannot be created.
  bool StoreOnFile(int FirstElem, int LastElem, const std::string& FileName) const;

  // Histogram (TVectorOf::Histogram) of integers: BinWidth <= 0 is taken as 1. K =
  // |LastBin - FirstBin + 1| div BinWidth bins; K <= 0 or K > 500 raises ENUVVectorError
  // "Component "Name.Histogram": invalid number of bins". Histo is resized to K and
  // cleared; x < FirstBin counts as Underflow, x < LastBin + BinWidth goes to bin
  // (x - FirstBin) div BinWidth + 1, everything else is Overflow. When BinWidth does
  // not divide LastBin - FirstBin + 1, values whose bin number exceeds K count as
  // Overflow (the histogram never grows beyond K bins). Histo may be this vector (its
  // values are read first).
};

}  // namespace nuv
