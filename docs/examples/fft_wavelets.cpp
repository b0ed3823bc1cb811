// Spectrum of a sampled signal with TFastFourier and a Daubechies wavelet
// decomposition with TWavelet1D. The expected values are worked out by hand in the
// comments.
#include "guide.h"
#include "nuv/nuvcalqpack.h"

#include <cmath>
#include <numbers>

using guide::Check;
using guide::Near;

int main() {
  using namespace nuv;
  const double Pi = std::numbers::pi;

  // [spectrum]
  // 64 samples, 0.01 s apart, of 1.5 + 2 cos(2 pi 5 n / 64) + 0.5 sin(2 pi 12 n / 64).
  const int N = 64;
  const double SampleTime = 0.01;
  TFastFourier Fft;
  Fft.SetNumData(N);  // a power of two; clears the data
  for (int n = 0; n < N; ++n)
    Fft.SetRealSpec(n + 1, 1.5 + 2 * std::cos(2 * Pi * 5 * n / N) + 0.5 * std::sin(2 * Pi * 12 * n / N));
  Fft.Transform();  // rectangular window (the default), forward transform in place

  // Spectral lines k = 0..N/2 combine point k and its mirror N - k.
  Near(Fft.Magnitude(5), 2.0, 1e-12, "amplitude of line 5");
  Near(Fft.Magnitude(12), 0.5, 1e-12, "amplitude of line 12");
  Near(Fft.Magnitude(7), 0.0, 1e-12, "amplitude of line 7");
  Near(Fft.FourSerCosCoeff(0), 1.5, 1e-12, "mean (cosine coefficient 0)");
  Near(Fft.FourSerCosCoeff(5), 2.0, 1e-12, "cosine coefficient 5");
  // The sine coefficient comes out positive because the forward transform uses exp(+i...).
  Near(Fft.FourSerSinCoeff(12), 0.5, 1e-12, "sine coefficient 12");
  Near(Fft.FreqOfLine(5, SampleTime), 7.8125, 1e-12, "frequency of line 5 in Hz");  // 5 / (0.01 s * 64)
  Check(Fft.LineOfFreq(18.75, SampleTime) == 12, "line of 18.75 Hz");
  // [spectrum]

  // [inverse]
  Fft.InverseTransform();  // divides by N: the samples come back
  Near(Fft.RealSpec(1), 3.5, 1e-12, "sample 0 after the round trip");  // 1.5 + 2 + 0
  Near(Fft.ImagSpec(1), 0.0, 1e-12, "imaginary part of sample 0");
  // [inverse]

  // [haar]
  const double X[8] = {4, 6, 10, 12, 8, 6, 5, 5};
  TWavelet1D Wavelet;
  Wavelet.SetOrder(1);  // Daubechies order 1: the Haar wavelet
  Wavelet.SetNumData(8);
  for (int i = 1; i <= 8; ++i) Wavelet.SetData(i, X[i - 1]);
  Wavelet.SingleStep(false);  // one analysis stage: 4 averages, then 4 details
  const double r = std::sqrt(2.0);
  Near(Wavelet.Data(1), (4 + 6) / r, 1e-12, "approximation 1 = (x1 + x2) / sqrt 2");
  Near(Wavelet.Data(5), (4 - 6) / r, 1e-12, "detail 1 = (x1 - x2) / sqrt 2");
  // [haar]

  // [daubechies]
  Wavelet.SetOrder(2);  // four-tap Daubechies wavelet
  Wavelet.SetNumData(8);
  double Energy = 0;
  for (int i = 1; i <= 8; ++i) {
    Wavelet.SetData(i, X[i - 1]);
    Energy += X[i - 1] * X[i - 1];
  }
  Wavelet.Transform(3);  // all log2(8) = 3 levels, periodic edges (wseWrap)
  double CoeffEnergy = 0;
  for (int i = 1; i <= 8; ++i) CoeffEnergy += Wavelet.Data(i) * Wavelet.Data(i);
  Near(CoeffEnergy, Energy, 1e-9, "energy kept (orthonormal transform)");
  // The coarsest approximation is the mean times sqrt(8).
  Near(Wavelet.Data(1), (4 + 6 + 10 + 12 + 8 + 6 + 5 + 5) / std::sqrt(8.0), 1e-9, "coarsest approximation");
  Wavelet.InverseTransform(3);  // undoes a full-depth decomposition
  for (int i = 1; i <= 8; ++i) Near(Wavelet.Data(i), X[i - 1], 1e-12, "sample " + std::to_string(i) + " restored");
  // [daubechies]

  return guide::Result();
}
