/*
 * Double vector methods beyond TVectorOf<double>: scaling to a length, random fills, a
 * clamped-precision text writer and a headerless text loader that counts its lines before it
 * reads.
 */
#include "nuv/vector/TVector.h"

#include <cstdint>

#include "nuv/base/Strings.h"
#include "nuv/math1/RandomNumbers.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/TextFile.h"

namespace nuv {

TVector::TVector(TComponent* AOwner) : TVectorOf<double>(AOwner) {}

TVector::~TVector() = default;

void TVector::SetVecLeng(double Value) {
  // Scale factor Value / length, e.g. length 5 and Value 10 give F = 2; a negative Value flips
  // every sign.
  const double L = CalcVecLeng();
  if (L == 0) throw ENUVVectorError("vector has zero length");
  const double F = Value / L;
  for (double& X : FVec) X *= F;
  Changed();
}

void TVector::FillRandomUniform(double RangeLow, double RangeHigh) {
  for (double& X : FVec) X = RangeLow + Random() * (RangeHigh - RangeLow);
  FIsEmpty = false;
  Changed();
}

void TVector::FillRandomGauss(double Mean, double StdDev) {
  for (double& X : FVec) X = GRandom() * StdDev + Mean;
  FIsEmpty = false;
  Changed();
}

// ---- text file ----

bool TVector::StoreOnFile(int FirstElem, int LastElem, int Precision, const std::string& FileName) const {
  // Out-of-range precisions are corrected before StoreValues; -1 and -2 select the scientific
  // fields.
  if (Precision < -2) Precision = 2;
  if (Precision > 20) Precision = 20;
  return StoreValues(FirstElem, LastElem, Precision, FileName);
}

bool TVector::LoadFromFile(const std::string& FileName, bool AdjustVectorSize, bool AutoDetect) {
  if (!AutoDetect) return LoadFromFile(FileName, AdjustVectorSize);
  TTextFile F;
  if (!F.Reset(FileName)) return false;
  // First pass: counts the lines that match the pattern, capped at the int maximum.
  int Count = 0;
  std::string Line;
  while (F.ReadLine(Line)) {
    if (StringContains(Line, "//dig") && Count < INT32_MAX) ++Count;
  }
  if (AdjustVectorSize && Count > 0) Resize(Count);
  F.Close();
  // Second pass from the start: values fill elements 1..N in order until the file ends; values
  // that fail to read leave their element unchanged.
  F.Reset(FileName);
  double Value = 0;
  for (int k = 1; k <= FNElem; ++k) {
    if (F.Eof()) break;
    if (F.ReadDouble(Value)) SetVal(k, Value);
  }
  F.Close();
  Changed();
  return true;
}

}  // namespace nuv
