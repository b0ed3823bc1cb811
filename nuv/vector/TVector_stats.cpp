// TVector statistics, arithmetic, searching and ordering.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "nuv/math1/sorting.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/Runtime.h"
#include "nuv/vector/TIntVector.h"
#include "nuv/vector/TVector.h"

namespace nuv {

namespace {

int SaturateToInt(int64_t V) {
  if (V > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (V < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(V);
}

}  // namespace

double TVector::Sum(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  const double* X = FVec.data();
  double S = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) S += X[k];
  return S;
}

void TVector::MeanVar(int LowElem, int HighElem, double& Mean, double& Variance) const {
  MakeValidElemRange(LowElem, HighElem);
  const double* X = FVec.data();
  double S = 0, Q = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) {
    S += X[k];
    Q += X[k] * X[k];
  }
  const int N = HighElem - LowElem + 1;
  Mean = S / N;
  if (N < 3) {
    Variance = 1;
  } else {
    Variance = (Q - S * S / N) / (N - 1);
    if (Variance < 0) Variance = 0;
  }
}

double TVector::MeanCenter() {
  double Mean = 0, Variance = 0;
  MeanVar(1, FNElem, Mean, Variance);
  for (double& X : FVec) X -= Mean;
  return Mean;
}

double TVector::GeometricMean(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  double SumLn = 0;
  bool ZeroSeen = false;
  for (int k = LowElem; k <= HighElem; ++k) {
    const double X = FVec[static_cast<size_t>(k - 1)];
    if (X < 0) throw ENUVVectorError(ComponentMessage(this, "negative argument passed to GeometricMean"));
    if (X == 0)
      ZeroSeen = true;
    else
      SumLn += std::log(X);
  }
  if (ZeroSeen) return 0;
  return std::exp(SumLn / (HighElem - LowElem + 1));
}

double TVector::HarmonicMean(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  double SumInv = 0;
  for (int k = LowElem; k <= HighElem; ++k) {
    const double X = FVec[static_cast<size_t>(k - 1)];
    if (X <= 0)
      throw ENUVVectorError(ComponentMessage(this, "negative or zero argument passed to HarmonicMean"));
    SumInv += 1 / X;
  }
  return (HighElem - LowElem + 1) / SumInv;
}

void TVector::SkewKurtIntern(int LowElem, int HighElem, double& Skewness, double& Kurtosis, int& NumData) const {
  MakeValidElemRange(LowElem, HighElem);
  Skewness = 0;
  Kurtosis = 0;
  const int N = HighElem - LowElem + 1;
  NumData = N;
  if (N < 4) return;
  const double* X = FVec.data();
  Extended Sum = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) Sum += X[k];
  const Extended Mean = Sum / N;
  Extended SumD = 0, SumD2 = 0;
  for (int k = LowElem - 1; k < HighElem; ++k) {
    const Extended D = X[k] - Mean;
    SumD += D;
    SumD2 += D * D;
    // The third and fourth powers accumulate in the double outputs.
    Skewness = static_cast<double>(Skewness + D * D * D);
    Kurtosis = static_cast<double>(Kurtosis + D * D * D * D);
  }
  const Extended S = std::sqrt((SumD2 - SumD * SumD / N) / (N - 1));
  if (S != 0) {
    Skewness = static_cast<double>(Skewness / static_cast<Extended>(N) / S / S / S);
    Kurtosis = static_cast<double>(Kurtosis / static_cast<Extended>(N) / (S * S * (S * S)) - 3);
  }
}

void TVector::SkewKurt(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  int N = 0;
  SkewKurtIntern(LowElem, HighElem, Skewness, Kurtosis, N);
}

void TVector::SkewKurtSample(int LowElem, int HighElem, double& Skewness, double& Kurtosis) const {
  int N = 0;
  SkewKurtIntern(LowElem, HighElem, Skewness, Kurtosis, N);
  if (N < 4) {
    Skewness = 0;
    Kurtosis = 0;
    return;
  }
  const Extended n = N;
  // 3 (n - 1)^2 is formed exactly in 64-bit integers (no 32-bit overflow for large n).
  const int64_t ThreeSqr = 3 * (static_cast<int64_t>(N) - 1) * (static_cast<int64_t>(N) - 1);
  Kurtosis = static_cast<double>((Kurtosis + static_cast<Extended>(3)) * n * n * (n + 1) / (n - 1) / (n - 2) / (n - 3) -
                                 static_cast<Extended>(ThreeSqr) / (n - 2) / (n - 3));
  Skewness = static_cast<double>(n * Skewness * n / (n - 1) / (n - 2));
}

void TVector::MinMax(int LowElem, int HighElem, double& Minimum, double& Maximum) const {
  int MinIx = 0, MaxIx = 0;
  MinMax(LowElem, HighElem, Minimum, Maximum, MinIx, MaxIx);
}

void TVector::MinMax(int LowElem, int HighElem, double& Minimum, double& Maximum, int& MinIx, int& MaxIx) const {
  MakeValidElemRange(LowElem, HighElem);
  double Lo = 1.7e308, Hi = -1.7e308;
  int LoIx = 0, HiIx = 0;
  for (int k = LowElem; k <= HighElem; ++k) {
    const double X = FVec[static_cast<size_t>(k - 1)];
    if (X < Lo) {
      Lo = X;
      LoIx = k;
    }
    if (X > Hi) {
      Hi = X;
      HiIx = k;
    }
  }
  Minimum = Lo;
  Maximum = Hi;
  MinIx = LoIx;
  MaxIx = HiIx;
}

std::vector<double> TVector::SortedCopy(int LowElem, int HighElem) const {
  std::vector<double> T;
  try {
    T.assign(FVec.begin() + (LowElem - 1), FVec.begin() + HighElem);
  } catch (const std::bad_alloc&) {
    throw ENUVVectorError(ComponentMessage(this, "not enough memory on heap"));
  } catch (const std::length_error&) {
    throw ENUVVectorError(ComponentMessage(this, "not enough memory on heap"));
  }
  SortArray(std::span<double>(T), true);
  return T;
}

bool TVector::Quartiles(int LowElem, int HighElem, double& Q1, double& Q2, double& Q3) const {
  Q1 = Q2 = Q3 = 0;
  MakeValidElemRange(LowElem, HighElem);
  const std::vector<double> T = SortedCopy(LowElem, HighElem);
  const int N = static_cast<int>(T.size());
  if (N == 1) {
    Q1 = Q2 = Q3 = T[0];
    return true;
  }
  // x(k) is T[k - 1].
  auto Quartile = [&](double P) {
    const double R = (N + 1) * P;
    const int K = static_cast<int>(std::trunc(R));
    const double F = R - K;
    if (K == 0) return T[0];
    if (K >= N) return T[static_cast<size_t>(N - 1)];
    return T[static_cast<size_t>(K - 1)] + (T[static_cast<size_t>(K)] - T[static_cast<size_t>(K - 1)]) * F;
  };
  Q1 = Quartile(0.25);
  Q2 = Quartile(0.5);
  Q3 = Quartile(0.75);
  return true;
}

double TVector::Percentile(double Prob, int LowElem, int HighElem) const {
  if (std::isnan(Prob)) return std::numeric_limits<double>::quiet_NaN();
  if (Prob < 0) Prob = 0;
  if (Prob > 100) Prob = 100;
  MakeValidElemRange(LowElem, HighElem);
  const std::vector<double> T = SortedCopy(LowElem, HighElem);
  const int N = static_cast<int>(T.size());
  if (N == 1) return T[0];
  if (Prob == 100) return T[static_cast<size_t>(N - 1)];
  const double Pos = (N - 1) * Prob / 100;
  const int K = static_cast<int>(std::trunc(Pos));
  // A Prob just below 100 may round Pos up to n - 1: the last value then, never t[n].
  if (K >= N - 1) return T[static_cast<size_t>(N - 1)];
  const double F = Pos - K;
  return T[static_cast<size_t>(K)] + (T[static_cast<size_t>(K + 1)] - T[static_cast<size_t>(K)]) * F;
}

double TVector::Mode(int LowElem, int HighElem) const {
  MakeValidElemRange(LowElem, HighElem);
  const std::vector<double> T = SortedCopy(LowElem, HighElem);
  int Run = 0, Best = 0;
  size_t Pos = 0;
  for (size_t j = 1; j < T.size(); ++j) {
    if (T[j] == T[j - 1])
      ++Run;
    else
      Run = 0;
    if (Run > Best) {
      Best = Run;
      Pos = j;
    }
  }
  return T[Pos];
}

bool TVector::Histogram(int FirstElem, int LastElem, double FirstBin, double LastBin, double BinWidth,
                        TIntVector* Histo, int& Underflow, int& Overflow, int& MaxCnt) const {
  if (Histo == nullptr || !(BinWidth > 0)) return false;
  const double Intervals = std::fabs(LastBin - FirstBin) / BinWidth;
  if (!std::isfinite(Intervals)) return false;
  const int64_t K = Round(Intervals);
  if (K > 500) return false;
  const int NBins = static_cast<int>(K) + 1;
  if (Histo->NrOfElem() != NBins) Histo->Resize(NBins);
  Histo->Clear();
  Underflow = Overflow = MaxCnt = 0;
  const double Upper = LastBin + BinWidth;

  // Where a value goes: -1 underflow, 0 overflow, else the bin number.
  auto Place = [&](double X) -> int {
    if (X < FirstBin) return -1;
    if (X >= Upper) return 0;
    const double T = std::trunc((X - FirstBin) / BinWidth);
    if (!(T < NBins)) return 0;  // beyond the last bin, or NaN
    return static_cast<int>(T) + 1;
  };
  // Counts are kept in 64 bits and stored saturated at the 32-bit maximum. With a
  // handler on Histo every increment goes through its GetElem/SetElem.
  int64_t Under = 0, Over = 0, Max = 0;
  std::vector<int64_t> Counts(static_cast<size_t>(NBins) + 1, 0);
  const bool PerIncrement = static_cast<bool>(Histo->FOnChange);
  auto Add = [&](double X, int64_t Times) {
    const int B = Place(X);
    if (B < 0) {
      Under += Times;
    } else if (B == 0) {
      Over += Times;
    } else if (PerIncrement) {
      const int New = SaturateToInt(static_cast<int64_t>(Histo->GetVal(B)) + Times);
      Histo->SetVal(B, New);
      Max = std::max<int64_t>(Max, New);
    } else {
      Counts[static_cast<size_t>(B)] += Times;
      Max = std::max(Max, Counts[static_cast<size_t>(B)]);
    }
  };
  // Indices outside 1..N read as 0.0; they are counted in one step per side.
  if (LastElem >= FirstElem) {
    const int64_t Lo = FirstElem, Hi = LastElem;
    if (Lo < 1) Add(0.0, std::min<int64_t>(Hi, 0) - Lo + 1);
    for (int64_t k = std::max<int64_t>(Lo, 1); k <= std::min<int64_t>(Hi, FNElem); ++k)
      Add(FVec[static_cast<size_t>(k - 1)], 1);
    if (Hi > FNElem) Add(0.0, Hi - std::max<int64_t>(Lo, int64_t{FNElem} + 1) + 1);
  }
  Underflow = SaturateToInt(Under);
  Overflow = SaturateToInt(Over);
  MaxCnt = SaturateToInt(Max);
  if (!PerIncrement) {
    for (int b = 1; b <= NBins; ++b) Histo->FVec[static_cast<size_t>(b - 1)] = SaturateToInt(Counts[static_cast<size_t>(b)]);
    if (Max > 0) Histo->FIsEmpty = false;
  }
  return true;
}

double TVector::DotProduct(const TVector* OtherVec) const {
  if (OtherVec == nullptr) return 0;
  if (OtherVec->FNElem != FNElem)
    throw ENUVVectorError(ComponentMessage(this, "vectors have different dimensions"));
  const double* A = FVec.data();
  const double* B = OtherVec->FVec.data();
  double S = 0;
  for (int k = 0; k < FNElem; ++k) S += A[k] * B[k];
  return S;
}

double TVector::Correlate(const TVector* OtherVec, int ElemShift) const {
  if (OtherVec == nullptr) return 0;
  double S = 0;
  for (int k = 1; k <= FNElem; ++k) {
    const int64_t j = static_cast<int64_t>(k) + ElemShift;
    const double Other = (j >= 1 && j <= OtherVec->FNElem) ? OtherVec->FVec[static_cast<size_t>(j - 1)] : 0.0;
    S += FVec[static_cast<size_t>(k - 1)] * Other;
  }
  return S;
}

double TVector::EuclideanDistance(const TVector* OtherVec) const {
  if (OtherVec == nullptr || OtherVec->FNElem != FNElem)
    throw ENUVVectorError("EuclideanDistance: dimensions of vectors do not match");
  const double* A = FVec.data();
  const double* B = OtherVec->FVec.data();
  double S = 0;
  for (int k = 0; k < FNElem; ++k) {
    const double D = A[k] - B[k];
    S += D * D;
  }
  return std::sqrt(S);
}

int TVector::Find(int LowElem, int HighElem, double Value) const {
  MakeValidElemRange(LowElem, HighElem);
  double Best = uc_MaxDouble;
  int Ix = 0;
  for (int k = LowElem; k <= HighElem; ++k) {
    const double D = std::fabs(FVec[static_cast<size_t>(k - 1)] - Value);
    if (D < Best) {
      Best = D;
      Ix = k;
    }
  }
  return Ix;
}

int TVector::FindInSortedVector(bool Ascending, double Value) const {
  int Lo = 1, Hi = FNElem;
  while (Hi - Lo >= 2) {
    const int Mid = (Lo + Hi) / 2;
    const double X = FVec[static_cast<size_t>(Mid - 1)];
    if (X == Value) return Mid;
    const bool Up = Ascending ? Value >= X : Value <= X;
    if (Up)
      Lo = Mid;
    else
      Hi = Mid;
  }
  const double DLo = std::fabs(FVec[static_cast<size_t>(Lo - 1)] - Value);
  const double DHi = std::fabs(FVec[static_cast<size_t>(Hi - 1)] - Value);
  return DLo < DHi ? Lo : Hi;
}

void TVector::Add(const TVector* OtherVec) {
  if (OtherVec == nullptr) return;
  if (OtherVec->FNElem != FNElem)
    throw ENUVVectorError(ComponentMessage(this, "vectors have different dimensions"));
  const double* B = OtherVec->FVec.data();
  double* A = FVec.data();
  for (int k = 0; k < FNElem; ++k) A[k] += B[k];
  Changed();
}

void TVector::Subtract(const TVector* OtherVec) {
  if (OtherVec == nullptr) return;
  if (OtherVec->FNElem != FNElem)
    throw ENUVVectorError(ComponentMessage(this, "vectors have different dimensions"));
  const double* B = OtherVec->FVec.data();
  double* A = FVec.data();
  for (int k = 0; k < FNElem; ++k) A[k] -= B[k];
  Changed();
}

void TVector::SMult(double Scalar) {
  for (double& X : FVec) X *= Scalar;
  Changed();
}

void TVector::Standardize(double& Mean, double& StdDev) {
  double Variance = 0;
  MeanVar(1, FNElem, Mean, Variance);
  StdDev = std::sqrt(Variance);
  if (StdDev > 0)
    for (double& X : FVec) X = (X - Mean) / StdDev;
}

void TVector::QNormalize(double RefQuant, double& Median, double& QuantDiff) {
  const double Q = Percentile(RefQuant, 0, 0);
  Median = Percentile(50, 0, 0);
  QuantDiff = std::fabs(Median - Q);
  if (QuantDiff > 0)
    for (double& X : FVec) X = (X - Median) / QuantDiff;
}

void TVector::SortElems(bool Ascending, int RangeFirst, int RangeLast) {
  if (RangeFirst == 0 && RangeLast == 0) {
    RangeFirst = 1;
    RangeLast = FNElem;
  } else {
    if (RangeFirst > RangeLast) std::swap(RangeFirst, RangeLast);
    RangeFirst = std::clamp(RangeFirst, 1, FNElem);
    RangeLast = std::clamp(RangeLast, 1, FNElem);
  }
  if (RangeLast - RangeFirst < 1) return;
  double* X = FVec.data() - 1;  // X[k] is element k
  const bool Report = static_cast<bool>(FOnSortExchange);
  int Gap = RangeLast - RangeFirst;
  bool Swapped;
  do {
    Gap = static_cast<int>(std::trunc(Gap / 1.3));
    if (Gap < 1) Gap = 1;
    Swapped = false;
    for (int i = RangeFirst; i + Gap <= RangeLast; ++i) {
      const bool OutOfOrder = Ascending ? X[i] > X[i + Gap] : X[i] < X[i + Gap];
      if (OutOfOrder) {
        std::swap(X[i], X[i + Gap]);
        Swapped = true;
        // The handler may resize the vector: the storage is fetched again.
        if (Report) {
          SortExchange(0, i, i + Gap, 0, 0);
          if (RangeLast > FNElem) RangeLast = FNElem;
          X = FVec.data() - 1;
        }
      }
    }
  } while (Gap != 1 || Swapped);
  Changed();
}

void TVector::Mirror() {
  std::reverse(FVec.begin(), FVec.end());
  Changed();
}

void TVector::ShuffleElems() {
  Randomize();
  double* X = FVec.data();
  for (int n = 0; n < FNElem; ++n) {
    const int i = Random(FNElem);
    const int j = Random(FNElem);
    std::swap(X[i], X[j]);
  }
}

}  // namespace nuv
