// File: nuv/fourier/TFastFourier.h
// TFastFourier: one block of N complex points (N a power of two, 1 .. 2^23) with a
// choice of weighting windows, an in-place radix-2 decimation-in-time FFT and its
// inverse, and the spectral quantities read from the transformed block.
//
// Conventions: point k (0-based) is RealSpec(k + 1), ImagSpec(k + 1). The forward
// transform computes X_k = sum_n x_n * exp(+2*pi*i*k*n/N) without scaling; the inverse
// uses exp(-2*pi*i*k*n/N) and divides every part by N. Spectral lines are numbered
// k = 0..N/2; line k combines point k and its mirror point N - k.
#pragma once

#include <cstdint>
#include <string>

#include "nuv/base/Types.h"
#include "nuv/platform/TObject.h"

namespace nuv {

// The exception class of the Fourier module.
class NUV_API ENUVFourierError : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

// Weighting windows applied by TFastFourier::Transform (ordinals 0..8).
enum class TFastFourierWgtWin : uint8_t {
  fwRectangle, fwTriangle, fwCos2, fwGauss, fwHamming, fwBlackman, fwBlkmHarris,
  fwBlkmNuttall, fwUserDef
};

class NUV_API TFastFourier : public TComponent {
 public:
  // N = 256, all data 0, fwRectangle, user window all 1.0. Allocation failure:
  // ENUVFourierError "Component "Name": not enough memory on heap".
  explicit TFastFourier(TComponent* AOwner = nullptr);
  ~TFastFourier() override;
  std::string ClassName() const override { return "TFastFourier"; }

  // ---- size and window ----
  int SpectrumSize() const { return FNumData; }
  void SetSpectrumSize(int Value) { SetNumData(Value); }
  // N must be a power of two in 1 .. 2^23 (one bit set among the lowest 24 bits and
  // no other bit); otherwise ENUVFourierError "Component "Name": data length must be
  // power of 2" and nothing changes. Every accepted call (also with the present N)
  // sets all data and the user window to 0 and invalidates the cached extremes.
  // Allocation failure: "Component "Name": not enough memory on heap", nothing changed.
  void SetNumData(int Value);

  TFastFourierWgtWin WeightingWindow() const { return FWgtWin; }
  void SetWeightingWindow(TFastFourierWgtWin Value) { SetWgtWin(Value); }
  void SetWgtWin(TFastFourierWgtWin Value) { FWgtWin = Value; }

  // ---- data (i = 1..N is point i - 1; reads outside give 0, writes there are ignored) ----
  double RealSpec(int Index) const;
  void SetRealSpec(int Index, double Value);
  double ImagSpec(int Index) const;
  void SetImagSpec(int Index, double Value);
  // The user-defined window (fwUserDef) at point i - 1.
  double WgtFunction(int Index) const;
  void SetWgtFunction(int Index, double Value);

  // ---- spectral lines (k = 0..N/2; other lines give 0), X_k = point k ----
  // |X_0|^2 / N for k = 0, else (|X_k|^2 + |X_{N-k}|^2) / N.
  double PowerSpec(int Line) const;
  // |X_0| / N for k = 0, else sqrt((Re X_k + Re X_{N-k})^2 + (Im X_k - Im X_{N-k})^2) / N.
  double Magnitude(int Line) const;
  // (Im X_n - Im X_{N-n}) / N for n = 1..N/2; 0 for n = 0.
  double FourSerSinCoeff(int Line) const;
  // Re X_0 / N for n = 0, (Re X_n + Re X_{N-n}) / N for n = 1..N/2.
  double FourSerCosCoeff(int Line) const;
  // arctan(Im X_k / Re X_k) for k = 1..N/2 when Re X_k != 0; otherwise -pi/2 when
  // Im X_k <= 0 and +pi/2 when Im X_k > 0. Phase(0) = 0.
  double Phase(int Line) const;

  // ---- cached extremes (recomputed by CalcMaxValues when invalid) ----
  double PowerMax() const;
  double MagniMax() const;
  double RealMax() const;
  double ImagMax() const;
  double RealMin() const;
  double ImagMin() const;
  // Largest and smallest real and imaginary parts over all N points (starting from
  // -/+uc_MaxDouble, strict comparisons); PowerMax: the largest |X_k|^2 + |X_{N-k}|^2
  // over lines 1..N/2-1, divided by N (0 for N < 4); MagniMax: the largest magnitude
  // expression over lines 1..N/2, divided by N (0 for N = 1). Marks the cache valid.
  void CalcMaxValues() const;

  // ---- transforms ----
  // Multiplies every point (real and imaginary part) by the weighting window w(i),
  // i = 1..N, c = (i - N/2) / N (real division), then DoFFT(+1):
  //   fwRectangle 1; fwTriangle 2b/N at points b-1 and N-b (b = 1..N/2);
  //   fwCos2 cos^2(pi c); fwGauss exp(-a^2/2), a = 6 (i - N/2) / N;
  //   fwHamming 0.543478261 + 0.456521739 cos(2 pi c);
  //   fwBlackman 0.42659 + 0.49656 cos(2 pi c) + 0.076848 cos(4 pi c);
  //   fwBlkmHarris 0.35875 + 0.48829 cos(2 pi c) + 0.14128 cos(4 pi c) + 0.01168 cos(6 pi c);
  //   fwBlkmNuttall 0.3635819 + 0.4891775 cos(2 pi c) + 0.1365995 cos(4 pi c)
  //                 + 0.0106411 cos(6 pi c);
  //   fwUserDef the user window value of the point.
  // A window value outside this set (made by a cast) weights like fwRectangle.
  void Transform();
  // DoFFT(-1): the inverse transform, every part divided by N; no window.
  void InverseTransform();
  // In-place radix-2 decimation-in-time transform: bit-reversal permutation, then
  // butterflies (a, b) -> (a + w b, a - w b) for block sizes m = 2, 4, ..., N with the
  // twiddle factor advanced by w <- w + w (-2 sin^2(theta/2) + i sin(theta)),
  // theta = s * 2 pi / m. A positive Direction is the forward transform (s = +1), zero
  // or a negative one the inverse (s = -1), which then divides every part by N.
  void DoFFT(int Direction);

  // Set both parts, the real parts or the imaginary parts of all points to 0.
  void Clear();
  void ClearReal();
  void ClearImag();

  // k / (SampleTime * N) for 1 <= k <= N/2, else 0; also 0 when that quotient is not a
  // finite number (a sample time of 0, for example).
  double FreqOfLine(int Line, double SampleTime) const;
  // N * Freq * SampleTime rounded to the nearest integer (halves to even) when the
  // rounded value lies in 1..N/2, else 0 (also for NaN and infinite products).
  int LineOfFreq(double Freq, double SampleTime) const;
  // sqrt(sum of P_k for k = a..b) / N with P_0 = |X_0|^2, P_k = |X_k|^2 + |X_{N-k}|^2;
  // both bounds clamped into 0..N/2 and exchanged when b < a.
  double RMS(int FirstLine, int LastLine) const;

 private:
  // The N weights Transform multiplies the points by (cached, or the user window);
  // nullptr when the window weights nothing.
  const double* WindowWeights();
  // Field (one of the extremes) after CalcMaxValues when they are not valid.
  const double& CachedExtreme(const double& Field) const;
  // |X_k|^2 + |X_{N-k}|^2 (the point itself counted twice for k = N/2).
  double LinePower(int Line) const;
  // (Re X_k + Re X_{N-k})^2 + (Im X_k - Im X_{N-k})^2 under the root, not divided.
  double LineMagnitude(int Line) const;

  int FNumData = 256;
  TFastFourierWgtWin FWgtWin = TFastFourierWgtWin::fwRectangle;
  mutable bool MaxValuesValid = false;
  mutable double FMaxReal = 0;
  mutable double FMaxImag = 0;
  mutable double FMinReal = 0;
  mutable double FMinImag = 0;
  mutable double FMaxPower = 0;
  mutable double FMaxMagni = 0;
  TDoubleArray FUserWgt;
  TDoubleArray FData;
  // Twiddle factors of the forward [0] and inverse [1] transform of the present size,
  // built by the first transform in that direction (2 (N - 1) doubles each).
  TDoubleArray FTwiddles[2];
  // The weights of the window FWinWgtOf at the present size (N doubles), computed
  // from its formula by the first Transform with it.
  TDoubleArray FWinWgt;
  TFastFourierWgtWin FWinWgtOf = TFastFourierWgtWin::fwRectangle;
};

}  // namespace nuv
