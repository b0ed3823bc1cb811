/*
 * Holds N complex points as interleaved real/imaginary pairs in FData, lets callers read and write
 * them by 1-based index, and transforms them in place with the routines of fft.h: forward after
 * optional window weighting, inverse without. Spectral accessors read line k (0..N/2) by combining
 * bin k with its mirror bin N-k and dividing by N. Three caches sit beside the data: window
 * weights keyed by window kind and size, one twiddle table per direction, and the extremes,
 * recomputed lazily after any data change clears MaxValuesValid. SetNumData resizes the arrays and
 * drops every cache together.
 */
#include "nuv/fourier/TFastFourier.h"

#include <cmath>
#include <initializer_list>
#include <new>
#include <numbers>
#include <utility>

#include "nuv/fourier/fft.h"

namespace nuv {

namespace {

constexpr double kPi = std::numbers::pi;
// Largest accepted number of points: one bit among the lowest 24.
constexpr int kMaxNumData = 1 << 23;

// Accepts only powers of two from 1 to kMaxNumData; the lower bound also keeps U - 1 from
// wrapping.
bool IsValidSize(int Value) {
  if (Value < 1 || Value > kMaxNumData) return false;
  const auto U = static_cast<uint32_t>(Value);
  // A power of two has one set bit, so clearing the lowest bit leaves zero: 8 & 7 = 0, but 12 & 11
  // = 8.
  return (U & (U - 1)) == 0;
}

// The cosine-sum window a_0 + a_1 cos(2 pi c) + a_2 cos(4 pi c) + ... (the terms given,
// summed left to right), c = (i - N/2) / N, into Wgt[i - 1], i = 1..N.
void FillCosineSum(std::initializer_list<double> a, int N, double* Wgt) {
  // Needs at least one coefficient in a. For Hamming with N = 4, i = 2 gives c = 0 and weight a_0
  // + a_1 = 1, and i = 4 gives c = 0.5 and weight a_0 - a_1, about 0.087.
  const double Nd = N;
  const double HalfN = Nd / 2;
  for (int i = 1; i <= N; ++i) {
    const double c = (i - HalfN) / Nd;
    double w = *a.begin();
    for (size_t t = 1; t < a.size(); ++t) w += a.begin()[t] * std::cos(2.0 * static_cast<double>(t) * kPi * c);
    Wgt[i - 1] = w;
  }
}

// The weights w(i) of the windows computed from formulas into Wgt[i - 1], i = 1..N
// (N >= 2 for fwTriangle, which weights points b - 1 and N - b by 2b/N).
void FillWindow(TFastFourierWgtWin Win, int N, double* Wgt) {
  const double Nd = N;
  const double HalfN = Nd / 2;
  switch (Win) {
    // With N = 4, b = 1 writes 0.5 to indices 0 and 3, and b = 2 writes 1.0 to indices 1 and 2. N
    // = 1 would write nothing.
    case TFastFourierWgtWin::fwTriangle:
      for (int b = 1; b <= N / 2; ++b) {
        const double w = 2.0 * b / Nd;
        Wgt[b - 1] = w;
        Wgt[N - b] = w;
      }
      break;
    case TFastFourierWgtWin::fwCos2:
      // The weight is 1 at i = N/2, where c = 0, and 0 at i = N, where c = 0.5.
      for (int i = 1; i <= N; ++i) {
        const double c = (i - HalfN) / Nd;
        const double w = std::cos(kPi * c);
        Wgt[i - 1] = w * w;
      }
      break;
    case TFastFourierWgtWin::fwGauss:
      for (int i = 1; i <= N; ++i) {
        // The argument runs from about -3 to +3, so the weight falls from 1 at the centre to
        // exp(-4.5), about 0.011, at i = N.
        const double a = 6.0 * (i - HalfN) / Nd;
        Wgt[i - 1] = std::exp(-(a * a) / 2.0);
      }
      break;
    case TFastFourierWgtWin::fwHamming:
      FillCosineSum({0.543478261, 0.456521739}, N, Wgt);
      break;
    case TFastFourierWgtWin::fwBlackman:
      FillCosineSum({0.42659, 0.49656, 0.076848}, N, Wgt);
      break;
    case TFastFourierWgtWin::fwBlkmHarris:
      FillCosineSum({0.35875, 0.48829, 0.14128, 0.01168}, N, Wgt);
      break;
    case TFastFourierWgtWin::fwBlkmNuttall:
      FillCosineSum({0.3635819, 0.4891775, 0.1365995, 0.0106411}, N, Wgt);
      break;
    // Any other kind leaves Wgt as the caller filled it.
    default:
      break;
  }
}

}  // namespace

TFastFourier::TFastFourier(TComponent* AOwner) : TComponent(AOwner) {
  try {
    // User weights start at 1.0, so fwUserDef first behaves like no window. A bad_alloc from
    // either assign is rethrown as ENUVFourierError.
    FData.assign(2 * static_cast<size_t>(FNumData), 0.0);
    FUserWgt.assign(static_cast<size_t>(FNumData), 1.0);
  } catch (const std::bad_alloc&) {
    throw ENUVFourierError(ComponentMessage(this, "not enough memory on heap"));
  }
}

TFastFourier::~TFastFourier() = default;

void TFastFourier::SetNumData(int Value) {
  if (!IsValidSize(Value))
    throw ENUVFourierError(ComponentMessage(this, "data length must be power of 2"));
  // Both arrays are built in temporaries and swapped in only after both allocations succeed, so a
  // failure leaves the old size and data intact.
  TDoubleArray NewData;
  TDoubleArray NewWgt;
  AllocateOrRaise<ENUVFourierError>(this, "not enough memory on heap", [&] {
    NewData.assign(2 * static_cast<size_t>(Value), 0.0);
    NewWgt.assign(static_cast<size_t>(Value), 0.0);
  });
  FData.swap(NewData);
  FUserWgt.swap(NewWgt);
  // Twiddle tables and window weights were sized for the old N. Emptying them makes the size
  // checks in DoFFT and WindowWeights rebuild them on next use.
  FTwiddles[0].clear();
  FTwiddles[0].shrink_to_fit();
  FTwiddles[1].clear();
  FTwiddles[1].shrink_to_fit();
  FWinWgt.clear();
  FWinWgt.shrink_to_fit();
  FNumData = Value;
  MaxValuesValid = false;
}

// ---- data ----

double TFastFourier::RealSpec(int Index) const {
  // Indices are 1-based. Reads out of range return 0 and writes out of range are ignored.
  if (Index < 1 || Index > FNumData) return 0.0;
  return FData[2 * static_cast<size_t>(Index - 1)];
}

void TFastFourier::SetRealSpec(int Index, double Value) {
  if (Index < 1 || Index > FNumData) return;
  FData[2 * static_cast<size_t>(Index - 1)] = Value;
  // Every write to the data clears the cached extremes. SetWgtFunction does not, because weights
  // only take effect in Transform.
  MaxValuesValid = false;
}

double TFastFourier::ImagSpec(int Index) const {
  if (Index < 1 || Index > FNumData) return 0.0;
  return FData[2 * static_cast<size_t>(Index - 1) + 1];
}

void TFastFourier::SetImagSpec(int Index, double Value) {
  if (Index < 1 || Index > FNumData) return;
  FData[2 * static_cast<size_t>(Index - 1) + 1] = Value;
  MaxValuesValid = false;
}

double TFastFourier::WgtFunction(int Index) const {
  if (Index < 1 || Index > FNumData) return 0.0;
  return FUserWgt[static_cast<size_t>(Index - 1)];
}

void TFastFourier::SetWgtFunction(int Index, double Value) {
  if (Index < 1 || Index > FNumData) return;
  FUserWgt[static_cast<size_t>(Index - 1)] = Value;
}

void TFastFourier::Clear() {
  // Zeroes the values but keeps N and the arrays.
  for (double& X : FData) X = 0.0;
  MaxValuesValid = false;
}

void TFastFourier::ClearReal() {
  for (size_t i = 0; i < FData.size(); i += 2) FData[i] = 0.0;
  MaxValuesValid = false;
}

void TFastFourier::ClearImag() {
  for (size_t i = 1; i < FData.size(); i += 2) FData[i] = 0.0;
  MaxValuesValid = false;
}

// ---- spectral lines ----

double TFastFourier::LinePower(int Line) const {
  const size_t k = 2 * static_cast<size_t>(Line);
  const size_t m = 2 * static_cast<size_t>(FNumData - Line);
  return (FData[k] * FData[k] + FData[k + 1] * FData[k + 1]) +
         (FData[m] * FData[m] + FData[m + 1] * FData[m + 1]);
}

double TFastFourier::LineMagnitude(int Line) const {
  const size_t k = 2 * static_cast<size_t>(Line);
  const size_t m = 2 * static_cast<size_t>(FNumData - Line);
  // For real input, X[N-k] is the conjugate of X[k], so Re and Im come out as twice those of X[k]
  // and the result is 2|X[k]|.
  const double Re = FData[k] + FData[m];
  const double Im = FData[k + 1] - FData[m + 1];
  return std::sqrt(Re * Re + Im * Im);
}

double TFastFourier::PowerSpec(int Line) const {
  if (Line < 0 || Line > FNumData / 2) return 0.0;
  const double N = FNumData;
  if (Line == 0) return (FData[0] * FData[0] + FData[1] * FData[1]) / N;
  return LinePower(Line) / N;
}

double TFastFourier::Magnitude(int Line) const {
  if (Line < 0 || Line > FNumData / 2) return 0.0;
  const double N = FNumData;
  if (Line == 0) return std::sqrt(FData[0] * FData[0] + FData[1] * FData[1]) / N;
  return LineMagnitude(Line) / N;
}

double TFastFourier::FourSerSinCoeff(int Line) const {
  if (Line < 1 || Line > FNumData / 2) return 0.0;
  const size_t k = 2 * static_cast<size_t>(Line);
  const size_t m = 2 * static_cast<size_t>(FNumData - Line);
  // For real input the mirror's imaginary part is the negation of bin k, so this equals 2 Im X[k]
  // / N.
  return (FData[k + 1] - FData[m + 1]) / static_cast<double>(FNumData);
}

double TFastFourier::FourSerCosCoeff(int Line) const {
  if (Line < 0 || Line > FNumData / 2) return 0.0;
  const double N = FNumData;
  if (Line == 0) return FData[0] / N;
  const size_t k = 2 * static_cast<size_t>(Line);
  const size_t m = 2 * static_cast<size_t>(FNumData - Line);
  return (FData[k] + FData[m]) / N;
}

double TFastFourier::Phase(int Line) const {
  // Uses bin k alone. Because atan is taken of Im/Re, results lie in -pi/2..pi/2.
  if (Line < 1 || Line > FNumData / 2) return 0.0;
  const size_t k = 2 * static_cast<size_t>(Line);
  const double Re = FData[k];
  const double Im = FData[k + 1];
  if (Re != 0.0) return std::atan(Im / Re);
  // When Re is zero, Im = 0 is reported as -pi/2.
  return Im <= 0.0 ? -kPi / 2 : kPi / 2;
}

double TFastFourier::RMS(int FirstLine, int LastLine) const {
  const int Half = FNumData / 2;
  int a = FirstLine < 0 ? 0 : (FirstLine > Half ? Half : FirstLine);
  int b = LastLine < 0 ? 0 : (LastLine > Half ? Half : LastLine);
  if (b < a) std::swap(a, b);
  double Sum = 0.0;
  for (int k = a; k <= b; ++k) {
    Sum += k == 0 ? FData[0] * FData[0] + FData[1] * FData[1] : LinePower(k);
  }
  return std::sqrt(Sum) / static_cast<double>(FNumData);
}

double TFastFourier::FreqOfLine(int Line, double SampleTime) const {
  if (Line < 1 || Line > FNumData / 2) return 0.0;
  const double F = Line / (SampleTime * FNumData);
  return std::isfinite(F) ? F : 0.0;
}

int TFastFourier::LineOfFreq(double Freq, double SampleTime) const {
  // The range test is made on the rounded double, so no out-of-range value is ever
  // converted to int.
  const double L = std::nearbyint(FNumData * Freq * SampleTime);
  if (L >= 1.0 && L <= static_cast<double>(FNumData / 2)) return static_cast<int>(L);
  return 0;
}

// ---- extremes ----

void TFastFourier::CalcMaxValues() const {
  // Starting at the opposite extremes makes the first point set all four values.
  double MaxRe = -uc_MaxDouble;
  double MaxIm = -uc_MaxDouble;
  double MinRe = uc_MaxDouble;
  double MinIm = uc_MaxDouble;
  const double* D = FData.data();
  const size_t N = static_cast<size_t>(FNumData);
  // Real and imaginary extremes are taken over the raw points, in whichever domain FData currently
  // holds.
  for (size_t i = 0; i < N; ++i) {
    const double Re = D[2 * i];
    const double Im = D[2 * i + 1];
    if (Re > MaxRe) MaxRe = Re;
    if (Re < MinRe) MinRe = Re;
    if (Im > MaxIm) MaxIm = Im;
    if (Im < MinIm) MinIm = Im;
  }
  const int Half = FNumData / 2;
  double MaxPow = 0.0;
  for (int k = 1; k <= Half - 1; ++k) {
    const double P = LinePower(k);
    if (P > MaxPow) MaxPow = P;
  }
  double MaxMag = 0.0;
  for (int k = 1; k <= Half; ++k) {
    const double M = LineMagnitude(k);
    if (M > MaxMag) MaxMag = M;
  }
  FMaxReal = MaxRe;
  FMaxImag = MaxIm;
  FMinReal = MinRe;
  FMinImag = MinIm;
  // Dividing by N here gives the same scaling as PowerSpec and Magnitude.
  FMaxPower = MaxPow / FNumData;
  FMaxMagni = MaxMag / FNumData;
  // These writes occur inside a const method, so the cached fields and the flag are changed from
  // const callers.
  MaxValuesValid = true;
}

// The cached extremes, computed when they are not valid.
const double& TFastFourier::CachedExtreme(const double& Field) const {
  // Field must be one of the cached members, which are all refreshed together before it is read.
  if (!MaxValuesValid) CalcMaxValues();
  return Field;
}

double TFastFourier::PowerMax() const { return CachedExtreme(FMaxPower); }
double TFastFourier::MagniMax() const { return CachedExtreme(FMaxMagni); }
double TFastFourier::RealMax() const { return CachedExtreme(FMaxReal); }
double TFastFourier::ImagMax() const { return CachedExtreme(FMaxImag); }
double TFastFourier::RealMin() const { return CachedExtreme(FMinReal); }
double TFastFourier::ImagMin() const { return CachedExtreme(FMinImag); }

// ---- transforms ----

const double* TFastFourier::WindowWeights() {
  switch (FWgtWin) {
    case TFastFourierWgtWin::fwUserDef:
      // User weights are returned as they stand, without being copied into the cache.
      return FUserWgt.data();
    case TFastFourierWgtWin::fwTriangle:
      if (FNumData < 2) return nullptr;  // no pair of points to weight
      [[fallthrough]];
    case TFastFourierWgtWin::fwCos2:
    case TFastFourierWgtWin::fwGauss:
    case TFastFourierWgtWin::fwHamming:
    case TFastFourierWgtWin::fwBlackman:
    case TFastFourierWgtWin::fwBlkmHarris:
    case TFastFourierWgtWin::fwBlkmNuttall:
      // The cache is rebuilt when the window kind or N has changed since it was filled; switching
      // windows back and forth recomputes each time.
      if (FWinWgtOf != FWgtWin || FWinWgt.size() != static_cast<size_t>(FNumData)) {
        AllocateOrRaise<ENUVFourierError>(this, "not enough memory on heap",
                                          [&] { FWinWgt.assign(static_cast<size_t>(FNumData), 0.0); });
        FillWindow(FWgtWin, FNumData, FWinWgt.data());
        FWinWgtOf = FWgtWin;
      }
      return FWinWgt.data();
    case TFastFourierWgtWin::fwRectangle:
    default:
      // A null result makes Transform skip weighting entirely.
      return nullptr;
  }
}

void TFastFourier::Transform() {
  // Weighting is applied in place to both parts of each point, so the input is changed before the
  // FFT, and calling Transform again weights it again. InverseTransform does not undo it.
  if (const double* Wgt = WindowWeights()) {
    double* D = FData.data();
    for (size_t i = 0; i < static_cast<size_t>(FNumData); ++i) {
      D[2 * i] *= Wgt[i];
      D[2 * i + 1] *= Wgt[i];
    }
  }
  DoFFT(+1);
}

void TFastFourier::InverseTransform() { DoFFT(-1); }

void TFastFourier::DoFFT(int Direction) {
  // Any Direction <= 0 selects the inverse.
  const bool Inverse = Direction <= 0;
  const size_t N = static_cast<size_t>(FNumData);
  // The factors of every stage, built once per size and direction.
  TDoubleArray& Table = FTwiddles[Inverse ? 1 : 0];
  // Each table is rebuilt only when its length differs from fft::TwiddleSize(N); for N = 1 it is
  // never built.
  if (N >= 2 && Table.size() != fft::TwiddleSize(N)) {
    AllocateOrRaise<ENUVFourierError>(this, "not enough memory on heap",
                                      [&] { Table.assign(fft::TwiddleSize(N), 0.0); });
    // The forward table is built with sign +1 and the inverse table with sign -1, matching the
    // Inverse flag given to fft::Transform.
    fft::BuildTwiddles(Inverse ? -1.0 : 1.0, N, Table.data());
  }
  fft::Transform(FData.data(), N, Table.data(), Inverse);
  // The transform replaces the data, so the extremes must be recomputed.
  MaxValuesValid = false;
}

}  // namespace nuv
