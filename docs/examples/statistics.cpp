// Descriptive statistics and hypothesis tests on small samples. The expected values
// come from NumPy 1.24 / SciPy 1.10 (the call is named beside each number).
#include "guide.h"
#include "nuv/nuvcalqpack.h"

using guide::Fill;
using guide::Near;

int main() {
  using namespace nuv;

  // [describe]
  TVector x;
  Fill(x, {2.1, 3.4, 1.9, 5.6, 4.4, 3.8, 2.7, 6.3, 3.1, 4.9, 2.2, 3.6});
  double Mean = 0, Variance = 0;
  x.MeanVar(0, 0, Mean, Variance);  // (0, 0): the whole vector
  Near(Mean, 3.6666666666666665, 1e-14, "mean");              // numpy.mean(x)
  Near(Variance, 1.9824242424242422, 1e-13, "variance");      // numpy.var(x, ddof=1)

  double Q1 = 0, Q2 = 0, Q3 = 0;
  x.Quartiles(0, 0, Q1, Q2, Q3);  // positions (n + 1) p
  Near(Q1, 2.325, 1e-13, "first quartile");                   // numpy.percentile(x, 25, method='weibull')
  Near(Q3, 4.775, 1e-13, "third quartile");
  Near(x.Percentile(90, 0, 0), 5.53, 1e-13, "90th percentile");  // numpy.percentile(x, 90)

  double Skewness = 0, Kurtosis = 0;
  x.SkewKurtSample(0, 0, Skewness, Kurtosis);
  Near(Skewness, 0.5526843863574469, 1e-12, "skewness");      // scipy.stats.skew(x, bias=False)
  Near(Kurtosis, -0.5837088965675878, 1e-12, "excess kurtosis");  // scipy.stats.kurtosis(x, bias=False)
  // [describe]

  // [ttest]
  TVector a, b;
  Fill(a, {5.1, 4.9, 5.6, 5.8, 6.0, 5.3});
  Fill(b, {6.2, 6.9, 5.9, 7.1, 6.4, 6.6, 7.4, 5.8});
  double t = 0, Mean1 = 0, Mean2 = 0, Sd1 = 0, Sd2 = 0, StdErr = 0;
  int df = 0;
  double p = Perform2SampleTTest(&a, &b, TtTestVersion::ttHomoScedastic, true, t, Mean1, Mean2, Sd1, Sd2, StdErr, df);
  Near(t, -3.9155261841863775, 1e-12, "pooled t");            // scipy.stats.ttest_ind(a, b)
  Near(p, 0.0020516451504172992, 1e-8, "pooled p");
  p = Perform2SampleTTest(&a, &b, TtTestVersion::ttHeteroScedastic, true, t, Mean1, Mean2, Sd1, Sd2, StdErr, df);
  Near(t, -4.095027304330755, 1e-12, "Welch t");              // scipy.stats.ttest_ind(a, b, equal_var=False)
  Near(df, 11, 0, "Welch degrees of freedom (rounded down from 11.998)");
  // [ttest]

  // [ranks]
  double U = 0;
  p = PerformMannWhitneyUTest(&a, &b, true, U);
  Near(U, 2.5, 0, "Mann-Whitney U");                          // scipy.stats.mannwhitneyu(a, b)
  Near(p, 0.00664616232118861, 1e-8, "Mann-Whitney p");
  // [ranks]

  // [normality]
  double W = 0, pW = 0;
  const int Code = ShapiroWilkTest(&x, 0, W, pW);
  Near(Code, 0, 0, "Shapiro-Wilk succeeded");
  Near(W, 0.9480375647544861, 1e-6, "Shapiro-Wilk W");        // scipy.stats.shapiro(x)
  Near(pW, 0.6084950566291809, 1e-4, "Shapiro-Wilk p");
  // [normality]

  // [anova]
  TVector Data;
  TIntVector Groups;
  Fill(Data, {4.2, 4.8, 5.1, 4.5, 5.9, 6.3, 5.7, 6.1, 5.0, 5.2, 4.9, 5.5});
  Groups.Resize(12);
  for (int i = 1; i <= 12; ++i) Groups.SetElem(i, (i - 1) / 4 + 1);  // three groups of four
  double SSB = 0, SSW = 0, SST = 0, F = 0;
  int dfB = 0, dfW = 0, dfT = 0;
  p = Anova1F(&Data, &Groups, SSB, SSW, SST, dfB, dfW, dfT, F);
  Near(F, 19.500000000000046, 1e-10, "one-way ANOVA F");      // scipy.stats.f_oneway(g1, g2, g3)
  Near(p, 0.0005351872078440775, 1e-8, "one-way ANOVA p");
  // [anova]

  // [distributions]
  // The normal quantile is refined until the probability is right to 1e-8 (relative).
  Near(nDistriQuantile(0.975), 1.959963984540054, 1e-7, "normal 97.5 % quantile");  // scipy.stats.norm.ppf(0.975)
  Near(nDistriIntegral(1.959963984540054), 0.975, 1e-8, "normal distribution function");
  // [distributions]

  return guide::Result();
}
