// TVector's statistics beyond TVectorOf: centring and the two normalisations.
#include <cmath>

#include "nuv/vector/TVector.h"

namespace nuv {

double TVector::MeanCenter() {
  double Mean = 0, Variance = 0;
  MeanVar(1, FNElem, Mean, Variance);
  for (double& X : FVec) X -= Mean;
  return Mean;
}

void TVector::Standardize(double& Mean, double& StdDev) {
  double Variance = 0;
  MeanVar(1, FNElem, Mean, Variance);
  StdDev = std::sqrt(Variance);
  // A zero deviation, as with all-equal values, leaves the values unchanged and uncentred instead
  // of dividing by zero; Mean and StdDev are still returned.
  if (StdDev > 0)
    for (double& X : FVec) X = (X - Mean) / StdDev;
}

void TVector::QNormalize(double RefQuant, double& Median, double& QuantDiff) {
  const double Q = Percentile(RefQuant, 0, 0);
  Median = Percentile(50, 0, 0);
  QuantDiff = std::fabs(Median - Q);
  // When the median equals the RefQuant percentile the values stay unchanged, avoiding a division
  // by zero.
  if (QuantDiff > 0)
    for (double& X : FVec) X = (X - Median) / QuantDiff;
}

}  // namespace nuv
