// Curve fitting with TCurveFit and smoothing of a series. The expected values come
// from NumPy 1.24 / SciPy 1.10 (the call is named beside each number).
#include "guide.h"
#include "nuv/nuvcalqpack.h"

#include <array>

using guide::Check;
using guide::Near;

int main() {
  using namespace nuv;

  // [pairs]
  const double Y[10] = {2.9, 5.2, 7.1, 6.8, 11.3, 12.9, 15.2, 14.8, 19.1, 21.0};
  TCurveFit Fit;
  for (int i = 0; i < 10; ++i) Fit.EnterStatValue(i + 1.0, Y[i]);  // x = 1..10
  Check(Fit.NumData() == 10, "ten pairs entered");
  // [pairs]

  // [line]
  double Slope = 0, Intercept = 0, R2 = 0;
  Fit.CalcLinFit(Slope, Intercept, R2);                            // y = Slope x + Intercept
  Near(Slope, 1.97272727, 1e-8, "slope");                          // numpy.polyfit(x, y, 1)
  Near(Intercept, 0.78, 1e-8, "intercept");
  Near(R2, 0.974327474231881, 1e-12, "r squared");
  Near(Fit.CorrCoeff(), 0.9870802775012177, 1e-12, "Pearson r");  // numpy.corrcoef(x, y)
  // [line]

  // [polynomial]
  std::array<double, 3> k{};  // y = k[0] + k[1] x + k[2] x^2
  double Quality = 0;
  bool NearSingular = false;
  Check(Fit.CalcPolyFit(2, k, Quality, NearSingular) && !NearSingular, "quadratic fit");
  Near(k[0], 1.38833333, 1e-7, "k0");                              // numpy.polyfit(x, y, 2), reversed
  Near(k[1], 1.66856061, 1e-7, "k1");
  Near(k[2], 0.02765152, 1e-7, "k2");
  // [polynomial]

  // [ranks]
  Near(Fit.SpearmanRankCorr(), 0.9757575757575757, 1e-12, "Spearman rho");  // scipy.stats.spearmanr(x, y)
  double p = 0;
  Near(Fit.KendallsTau(p), 0.911111111111111, 1e-12, "Kendall tau");       // scipy.stats.kendalltau(x, y)
  // [ranks]

  // [spline]
  // Natural ends (second derivative 0) are the default.
  // scipy.interpolate.CubicSpline(x, y, bc_type='natural')(2.5) and (7.25)
  Near(Fit.CubicSpline(2.5), 6.48062153, 1e-8, "natural cubic spline at 2.5");
  Near(Fit.CubicSpline(7.25), 15.12227791, 1e-8, "natural cubic spline at 7.25");
  // [spline]

  // [smoothing]
  const double S[16] = {1.0, 1.8, 3.2, 3.9, 5.1, 6.2, 6.8, 8.1, 9.0, 9.8, 11.2, 12.1, 12.8, 14.2, 15.0, 15.9};
  TVector Series, Smooth;
  Series.Resize(16);
  for (int i = 1; i <= 16; ++i) Series.SetElem(i, S[i - 1]);
  Smooth.Resize(16);
  // Savitzky-Golay, window 5 (half width 2), over elements 1..16.
  PolynomialSmooth(&Series, 1, 16, &Smooth, 5);
  // scipy.signal.savgol_filter(s, 5, 2): equal away from the edges ...
  const double Golay[16] = {0.95428571, 1.96285714, 2.98571429, 4.05428571, 5.08285714, 6.06285714,
                            6.99714286, 7.98,       8.96571429, 9.95428571, 11.08,      12.04857143,
                            12.98857143, 14.02857143, 14.99428571, 15.93142857};
  for (int i = 3; i <= 14; ++i) Near(Smooth.Elem(i), Golay[i - 1], 1e-8, "smoothed element " + std::to_string(i));
  // ... while the two elements at each edge repeat the first and the last filter value.
  Check(Smooth.Elem(1) == Smooth.Elem(3) && Smooth.Elem(2) == Smooth.Elem(3), "first edge repeats element 3");
  Check(Smooth.Elem(16) == Smooth.Elem(14) && Smooth.Elem(15) == Smooth.Elem(14), "last edge repeats element 14");

  // Moving average of 3: numpy.convolve(s, numpy.ones(3) / 3, 'valid') at the centres.
  MovingAverageSmooth(&Series, 1, 16, &Smooth, 3);
  Near(Smooth.Elem(2), 2.0, 1e-12, "moving average at element 2");
  Near(Smooth.Elem(9), 8.96666667, 1e-8, "moving average at element 9");

  // Slope per element step: scipy.signal.savgol_filter(s, 5, 2, deriv=1).
  FirstDeriv(&Series, 1, 16, &Smooth, 5);
  Near(Smooth.Elem(8), 0.94, 1e-12, "first derivative at element 8");
  // [smoothing]

  return guide::Result();
}
