// Where nuvcalqpack and SciPy/NumPy differ, and the call that gives SciPy's number.
// Every expected value was computed with NumPy 1.24.2 and SciPy 1.10.1 (Debian 12);
// the Python expression stands beside it.
#include "guide.h"
#include "nuv/nuvcalqpack.h"

#include <cmath>

using guide::Check;
using guide::Fill;
using guide::Near;

int main() {
  using namespace nuv;

  // [indices]
  // x = [1, 2, 3, 4, 0, -1, 0.5, 2]: x[0] in Python is Elem(1) here.
  TVector x;
  Fill(x, {1, 2, 3, 4, 0, -1, 0.5, 2});
  Check(x.Elem(1) == 1 && x.Elem(8) == 2, "x[0] is Elem(1), x[7] is Elem(8)");
  // [indices]

  // [fft]
  // TFastFourier's forward transform is X_k = sum x_n exp(+2 pi i k n / N), NumPy's
  // numpy.fft.fft uses exp(-2 pi i k n / N). Point k is RealSpec(k + 1), ImagSpec(k + 1).
  TFastFourier Fft;
  Fft.SetNumData(8);
  for (int i = 1; i <= 8; ++i) Fft.SetRealSpec(i, x.Elem(i));
  Fft.Transform();
  // numpy.fft.fft(x)[1] = 1.7071067811865477 - 6.035533905932738j: the conjugate here.
  Near(Fft.RealSpec(2), 1.7071067811865477, 1e-12, "Re X_1");
  Near(Fft.ImagSpec(2), +6.035533905932738, 1e-12, "Im X_1 (NumPy: -6.0355)");
  // numpy.fft.ifft(x)[1] = 0.21338834764831846 + 0.7544417382415922j: Transform / N.
  Near(Fft.RealSpec(2) / 8, 0.21338834764831846, 1e-12, "Re of numpy.fft.ifft(x)[1] = Transform / 8");
  Near(Fft.ImagSpec(2) / 8, 0.7544417382415922, 1e-12, "Im of numpy.fft.ifft(x)[1] = Transform / 8");
  // NumPy's spectrum: N times InverseTransform (which uses exp(-...) and divides by N).
  for (int i = 1; i <= 8; ++i) {
    Fft.SetRealSpec(i, x.Elem(i));
    Fft.SetImagSpec(i, 0);
  }
  Fft.InverseTransform();
  Near(8 * Fft.RealSpec(3), -2.5, 1e-12, "Re of numpy.fft.fft(x)[2] = 8 * InverseTransform");
  Near(8 * Fft.ImagSpec(3), 5.0, 1e-12, "Im of numpy.fft.fft(x)[2] = 8 * InverseTransform");
  // [fft]

  // [linkage]
  // Six objects in the plane; scipy.cluster.hierarchy.linkage(d, method)[:, 2].
  const double Points[6][2] = {{0, 0}, {1, 0}, {0, 2}, {5, 5}, {6, 5}, {9, 9}};
  TMatrix d;
  d.Resize(2, 6);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 2; ++c) d.SetElem(c, r, Points[r - 1][c - 1]);
  TIntMatrix Dendrogram;
  TVector Heights, NodePos;
  auto Link = [&](TDistMode Distance, TClusterMethod Method) {
    AgglomClustering(nullptr, &d, Distance, Method, 0.0, &Dendrogram, &Heights, &NodePos, nullptr, nullptr);
  };

  // Ward's update is applied to the distances as given. On squared Euclidean
  // distances it gives the squares of SciPy's Ward heights; on plain Euclidean
  // distances it gives neither.
  const double Ward[5] = {1.0, 1.0, 2.3804761428476167, 6.137317546507322, 14.719601443879743};  // 'ward'
  Link(TDistMode::dmEuclidSqr, TClusterMethod::cmWard);
  for (int s = 1; s <= 5; ++s) Near(std::sqrt(Heights.Elem(s)), Ward[s - 1], 1e-12, "ward height " + std::to_string(s));
  Link(TDistMode::dmEuclid, TClusterMethod::cmWard);
  Check(std::fabs(Heights.Elem(3) - Ward[2]) > 0.1, "Ward on plain distances is not SciPy's 'ward'");

  // cmAvgLink averages the two merged clusters' distances (WPGMA): SciPy's 'weighted'.
  const double Weighted[5] = {1.0, 1.0, 2.118033988749895, 5.32842712474619, 9.2862419672516};
  Link(TDistMode::dmEuclid, TClusterMethod::cmAvgLink);
  for (int s = 1; s <= 5; ++s) Near(Heights.Elem(s), Weighted[s - 1], 1e-12, "cmAvgLink = 'weighted', height " + std::to_string(s));
  // cmUpgma weights them by cluster size (UPGMA): SciPy's 'average'.
  const double Average[5] = {1.0, 1.0, 2.118033988749895, 5.32842712474619, 8.56288180617296};
  Link(TDistMode::dmEuclid, TClusterMethod::cmUpgma);
  for (int s = 1; s <= 5; ++s) Near(Heights.Elem(s), Average[s - 1], 1e-12, "cmUpgma = 'average', height " + std::to_string(s));

  // Single and complete linkage agree directly: 'single' and 'complete'.
  const double Single[5] = {1.0, 1.0, 2.0, 5.0, 5.830951894845301};
  Link(TDistMode::dmEuclid, TClusterMethod::cmSingleLink);
  for (int s = 1; s <= 5; ++s) Near(Heights.Elem(s), Single[s - 1], 1e-12, "cmSingleLink = 'single', height " + std::to_string(s));
  const double Complete[5] = {1.0, 1.0, 2.23606797749979, 5.656854249492381, 12.727922061357855};
  Link(TDistMode::dmEuclid, TClusterMethod::cmCompleteLink);
  for (int s = 1; s <= 5; ++s)
    Near(Heights.Elem(s), Complete[s - 1], 1e-12, "cmCompleteLink = 'complete', height " + std::to_string(s));

  // Node numbers are 1-based: leaves 1..n, merge s makes node n + s. SciPy's first
  // row [0, 1, 1.0, 2] is row 1 here: nodes 1 and 2 make node 7 (SciPy's 6).
  Check(Dendrogram.Elem(1, 1) == 1 && Dendrogram.Elem(2, 1) == 2 && Dendrogram.Elem(3, 1) == 7, "1-based node numbers");
  // [linkage]

  // [quartiles]
  TVector q;
  Fill(q, {7, 1, 3, 10, 4, 8, 2});
  double Q1 = 0, Q2 = 0, Q3 = 0;
  q.Quartiles(0, 0, Q1, Q2, Q3);  // positions (n + 1) p
  // numpy.percentile(q, [25, 50, 75], method='weibull') = [2, 4, 8]
  Check(Q1 == 2 && Q2 == 4 && Q3 == 8, "Quartiles = numpy.percentile(..., method='weibull')");
  // Percentile uses (n - 1) p, NumPy's default: numpy.percentile(q, 25) = 2.5
  Near(q.Percentile(25, 0, 0), 2.5, 1e-15, "Percentile = numpy.percentile (method='linear')");
  // [quartiles]

  // [welch]
  TVector a, b;
  Fill(a, {5.1, 4.9, 5.6, 5.8, 6.0, 5.3});
  Fill(b, {6.2, 6.9, 5.9, 7.1, 6.4, 6.6, 7.4, 5.8});
  double t = 0, Mean1 = 0, Mean2 = 0, Sd1 = 0, Sd2 = 0, StdErr = 0;
  int df = 0;
  const double p = Perform2SampleTTest(&a, &b, TtTestVersion::ttHeteroScedastic, true, t, Mean1, Mean2, Sd1, Sd2, StdErr, df);
  // Same t as scipy.stats.ttest_ind(a, b, equal_var=False); the Welch-Satterthwaite
  // df (11.998) is rounded down to 11 before the p-value is taken.
  Near(t, -4.095027304330755, 1e-12, "Welch t");
  Check(df == 11, "integer degrees of freedom");
  // Our p is 2 * scipy.stats.t.sf(abs(t), 11):
  Near(p, 0.0017743118640843325, 1e-10, "p with df 11");
  // SciPy's p (0.0014860191484518345) from the fractional df through the t
  // distribution's incomplete beta form, p = I(df / (df + t^2); df / 2, 1 / 2):
  const double va = Sd1 * Sd1 / a.NrOfElem(), vb = Sd2 * Sd2 / b.NrOfElem();
  const double dfWelch = (va + vb) * (va + vb) / (va * va / (a.NrOfElem() - 1) + vb * vb / (b.NrOfElem() - 1));
  Near(dfWelch, 11.998009932769687, 1e-10, "fractional df");
  Near(IncompleteBeta(dfWelch / (dfWelch + t * t), dfWelch / 2, 0.5), 0.0014860191484518345, 1e-9, "SciPy's Welch p");
  // [welch]

  // [kendall]
  // With ties in both x and y.
  TCurveFit Ties;
  const double kx[8] = {1, 2, 2, 3, 4, 5, 5, 6}, ky[8] = {2, 1, 3, 3, 5, 4, 6, 6};
  for (int i = 0; i < 8; ++i) Ties.EnterStatValue(kx[i], ky[i]);
  double pTau = 0;
  // tau itself is tau-b, scipy.stats.kendalltau(kx, ky).statistic:
  Near(Ties.KendallsTau(pTau), 0.7692307692307694, 1e-12, "tau-b");
  // p uses the variance (4n + 10) / (9n (n - 1)) without a tie correction (and an erfc
  // approximation of relative accuracy about 1e-7): 2 * scipy.stats.norm.sf(abs(tau) /
  // numpy.sqrt((4*n + 10) / (9*n*(n - 1)))), where SciPy, correcting for ties, says
  // 0.010747577580460075.
  Near(pTau, 0.0077058508424311676, 1e-6, "p without tie correction");
  // Without ties the p-value is SciPy's normal approximation:
  // scipy.stats.kendalltau(x, y, method='asymptotic').pvalue
  TCurveFit NoTies;
  const double ny[8] = {2, 1, 4, 3, 6, 5, 8, 7};
  for (int i = 0; i < 8; ++i) NoTies.EnterStatValue(i + 1.0, ny[i]);
  Near(NoTies.KendallsTau(pTau), 0.7142857142857142, 1e-12, "tau without ties");
  Near(pTau, 0.013347575926843162, 1e-6, "p = kendalltau(..., method='asymptotic')");
  // [kendall]

  // [savgol]
  TVector s, Smooth;
  Fill(s, {1, 3, 2, 5, 4, 6, 8, 7, 9, 12, 10, 11});
  Smooth.Resize(12);
  PolynomialSmooth(&s, 1, 12, &Smooth, 5);  // window 5, quadratic (= cubic) fit
  // scipy.signal.savgol_filter(s, 5, 2): the same away from the edges ...
  const double Golay[12] = {1.1142857142857137, 2.3428571428571425, 3.2857142857142843, 3.7142857142857126,
                            4.857142857142855,  5.999999999999997,  7.228571428571425,  7.6857142857142815,
                            9.342857142857138,  10.799999999999995, 11.199999999999996, 10.599999999999993};
  for (int i = 3; i <= 10; ++i) Near(Smooth.Elem(i), Golay[i - 1], 1e-12, "element " + std::to_string(i));
  // ... the first and last h = 2 elements repeat the first and last filtered value,
  // where SciPy's mode='interp' fits a polynomial to the edge window. In NumPy:
  // y = savgol_filter(s, 5, 2); y[:2] = y[2]; y[-2:] = y[-3]
  Near(Smooth.Elem(1), Golay[2], 1e-12, "element 1 = element 3");
  Near(Smooth.Elem(12), Golay[9], 1e-12, "element 12 = element 10");
  // [savgol]

  // [moments]
  // MeanVar divides by n - 1 like numpy.var(x, ddof=1), but gives 1 for one or two values.
  TVector Two;
  Fill(Two, {1, 3});
  double Mean = 0, Variance = 0;
  Two.MeanVar(0, 0, Mean, Variance);
  Check(Variance == 1, "variance of two values is 1 (numpy.var([1, 3], ddof=1) = 2)");
  // SkewKurtSample is SciPy's bias-corrected pair; SkewKurt divides the third and
  // fourth central sums by n and by the (n - 1) standard deviation's powers, which is
  // neither of SciPy's.
  TVector y;
  Fill(y, {2.1, 3.4, 1.9, 5.6, 4.4, 3.8, 2.7, 6.3, 3.1, 4.9, 2.2, 3.6});
  double Skewness = 0, Kurtosis = 0;
  y.SkewKurtSample(0, 0, Skewness, Kurtosis);
  Near(Skewness, 0.5526843863574469, 1e-12, "scipy.stats.skew(y, bias=False)");
  Near(Kurtosis, -0.5837088965675878, 1e-12, "scipy.stats.kurtosis(y, bias=False)");
  y.SkewKurt(0, 0, Skewness, Kurtosis);
  // scipy.stats.skew(y) = 0.4810500123020881 uses the n-denominator deviation:
  const double n = 12, Shrink = std::pow((n - 1) / n, 1.5);
  Near(Skewness, 0.4810500123020881 * Shrink, 1e-12, "SkewKurt skewness = skew(y) * ((n - 1) / n)^1.5");
  // [moments]

  return guide::Result();
}
