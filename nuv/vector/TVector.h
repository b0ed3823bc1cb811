// File: nuv/vector/TVector.h
// TVector: the library's vector of doubles (1-based, at least one element) with
// change and sort-exchange events, check sum, stream record and text file formats.
//
// Vector stream record (little-endian, no magic, several records may follow each
// other): LowElem, HighElem, then the elements LowElem..HighElem, every value as a
// 10-byte x87 extended number: 10 * (HighElem - LowElem + 3) bytes.
//
// Vector text file (CR LF line ends): line 1 "FirstElem LastElem", then one value per
// line, fixed-point with Precision decimals (0..20), or scientific in a 13-character
// (Precision -1) or 26-character (Precision -2) field such as " 1.5000E+0000".
//
// The container, record, statistics and ordering are TVectorOf<double> (TVectorOf.h);
// integration is in TVector_integ.cpp.
//
// Hostile input: with AdjustVectorSize a load resizes to a smaller size as the header
// says, but grows the vector only when the input holds the values its header
// announces, and then to at most N + 2 * (values announced) + 4096 elements. A header
// refused this way leaves the size unchanged, so the load then reports false (the
// HighElem > N rule) before anything is allocated or read.
#pragma once

#include <string>

#include "nuv/vector/TVectorOf.h"

namespace nuv {

// Numerical integration rules of TVector::Integrate.
enum class TIntegMethod : uint8_t { imSimple, imTrapezoidal, imSimpson };

class NUV_API TVector : public TVectorOf<double> {
 public:
  // One element 0.0, IsEmpty true. Allocation failure: ENUVVectorError
  // "Component "Name": not enough memory on heap".
  explicit TVector(TComponent* AOwner = nullptr);
  ~TVector() override;
  std::string ClassName() const override { return "TVector"; }

  // Calls Resize(NE) only when NE > 0 and NE differs from the size.
  void SetVecSize(int NE) { SetNrOfElem(NE); }

  void SetLeng(double Value) { SetVecLeng(Value); }
  // Scales to length Value (negative reverses the direction); a zero vector raises
  // ENUVVectorError "vector has zero length" and stays unchanged. Fires OnChange.
  void SetVecLeng(double Value);

  // Elements RangeLow + u * (RangeHigh - RangeLow), u uniform in [0, 1).
  void FillRandomUniform(double RangeLow, double RangeHigh);
  // Elements g * StdDev + Mean, g from GRandom.
  void FillRandomGauss(double Mean, double StdDev);

  // ---- text file ----
  // Writes FirstElem..LastElem (exchanged when reversed, then FirstElem < 1 -> 1 and
  // LastElem > N -> N; no (0, 0) rule) as a vector text file. Precision below -2 is
  // taken as 2, above 20 as 20. False only when the file cannot be created; a write
  // error later ends the writing silently (still true).
  bool StoreOnFile(int FirstElem, int LastElem, int Precision, const std::string& FileName) const;
  // The two-argument form reads a vector text file (TVectorOf::LoadFromFile).
  using TVectorOf<double>::LoadFromFile;
  // AutoDetect false: the two-argument form. AutoDetect true: a headerless file of
  // numbers; the number of lines containing a decimal digit (StringContains "//dig")
  // is the number of values, the vector is resized to it with AdjustVectorSize (not
  // for 0), and elements 1..N take the numbers in order. True unless the file cannot
  // be opened; OnChange fires at the end.
  bool LoadFromFile(const std::string& FileName, bool AdjustVectorSize, bool AutoDetect);

  // ---- statistics (beyond TVectorOf) ----
  // Subtracts the mean of the whole vector from every element (no OnChange); returns it.
  double MeanCenter();
  // Histogram (TVectorOf::Histogram): FirstBin and LastBin are the lower edges of the
  // first and the last bin, every bin BinWidth wide; K = round(|LastBin - FirstBin| /
  // BinWidth). K > 500: false, nothing changed. Otherwise Histo is resized to K + 1 bins
  // and cleared, the counters are set to 0; x < FirstBin -> Underflow; x >= LastBin +
  // BinWidth -> Overflow; otherwise bin trunc((x - FirstBin) / BinWidth) + 1. Choices: a
  // value whose bin number would exceed K + 1 (when |LastBin - FirstBin| is not a whole
  // multiple of BinWidth) counts as Overflow, and so does NaN; a BinWidth of 0 or less
  // (or NaN bounds) gives false with nothing changed, like a null Histo.

  // Mean and stddev = sqrt(variance) of the whole vector (MeanVar rules); when stddev > 0
  // every element becomes (x - mean) / stddev. No OnChange.
  void Standardize(double& Mean, double& StdDev);
  // q = Percentile(RefQuant), Median = Percentile(50), QuantDiff = |Median - q|; when
  // QuantDiff > 0 every element becomes (x - Median) / QuantDiff. No OnChange.
  void QNormalize(double RefQuant, double& Median, double& QuantDiff);

  // ---- integration ----
  // Integral of the samples (element k at abscissa k) between BoundLow and BoundHigh,
  // each clamped into [1, N] and the pair ordered. imSimple: mean of the samples inside
  // times the width (inside one cell: the mean of its two samples times the width);
  // imTrapezoidal: composite trapezoidal rule; imSimpson: closed Newton-Cotes rule of the
  // number m of whole intervals inside (trapezoid, Simpson, 3/8, Boole, and for m >= 5
  // the extended closed formula with end weights 3/8, 7/6, 23/24), trapezoidal for
  // m <= 0. The partial cells at both ends are added by linear interpolation (not for
  // imSimple). A Method outside the enumeration gives 0; a NaN bound gives NaN. Reads
  // the elements only; no event, no exception.
  double Integrate(double BoundLow, double BoundHigh, TIntegMethod Method) const;
};

}  // namespace nuv
