"""Statistics, tests and multivariate results against NumPy and SciPy (same quantities)."""
import numpy as np
import pytest
from scipy import signal, special, stats
from scipy.cluster import hierarchy

import nuvcalqpack as nuv


def test_descriptive_statistics(rng):
    x = rng.gamma(2.0, size=101) + 0.1
    v = nuv.TVector.from_numpy(x)
    assert v.Sum() == pytest.approx(x.sum(), rel=1e-14)
    mv = v.MeanVar()
    assert mv.Mean == pytest.approx(x.mean(), rel=1e-14)
    assert mv.Variance == pytest.approx(x.var(ddof=1), rel=1e-12)
    sk = v.SkewKurtSample()
    assert sk.Skewness == pytest.approx(stats.skew(x, bias=False), rel=1e-10)
    assert sk.Kurtosis == pytest.approx(stats.kurtosis(x, bias=False), rel=1e-10)
    assert v.GeometricMean() == pytest.approx(stats.gmean(x), rel=1e-12)
    assert v.HarmonicMean() == pytest.approx(stats.hmean(x), rel=1e-12)
    np.testing.assert_allclose(v.Quartiles(), np.percentile(x, [25, 50, 75], method="weibull"), rtol=1e-14)
    for p in (0.0, 12.5, 50.0, 99.0, 100.0):
        assert v.Percentile(p) == pytest.approx(np.percentile(x, p), rel=1e-14)
    mm = v.MinMax()
    assert (mm.Minimum, mm.Maximum, mm.MinIx, mm.MaxIx) == (x.min(), x.max(), x.argmin() + 1, x.argmax() + 1)
    # a sub-range, 1-based and inclusive
    assert v.Sum(11, 20) == pytest.approx(x[10:20].sum(), rel=1e-14)


def test_matrix_block_statistics(rng):
    a = rng.normal(size=(30, 4))
    m = nuv.TMatrix.from_numpy(a)
    assert m.MeanVar(2, 5, 3, 20).Variance == pytest.approx(a[4:20, 1:3].var(ddof=1), rel=1e-12)
    np.testing.assert_allclose(m.MeanVec(nuv.dimRows).to_numpy(), a.mean(axis=1), rtol=1e-13)
    cov = nuv.CalcCovar(a, Mode=1)
    np.testing.assert_allclose(cov.to_numpy(), np.cov(a, rowvar=False), rtol=1e-12)
    corr = nuv.CalcCovar(m, Mode=2)
    np.testing.assert_allclose(corr.to_numpy(), np.corrcoef(a, rowvar=False), rtol=1e-12, atol=1e-15)
    std = m.StandardizeColumns()
    np.testing.assert_allclose(std.Means.to_numpy(), a.mean(axis=0), rtol=1e-13)
    np.testing.assert_allclose(m.to_numpy(), (a - a.mean(0)) / a.std(0, ddof=1), rtol=1e-12)


def test_correlations_of_the_curve_fitter(rng):
    x = rng.normal(size=60)
    y = 0.5 * x + rng.normal(size=60)
    cf = nuv.TCurveFit.from_numpy(x, y)
    assert cf.NumData() == 60
    np.testing.assert_array_equal(cf.to_numpy(), np.column_stack([x, y]))
    assert cf.CorrCoeff() == pytest.approx(stats.pearsonr(x, y)[0], rel=1e-12)
    assert cf.SpearmanRankCorr() == pytest.approx(stats.spearmanr(x, y)[0], rel=1e-12)
    tau = cf.KendallsTau()
    assert tau.Result == pytest.approx(stats.kendalltau(x, y)[0], rel=1e-12)
    lin = cf.CalcLinFit()
    ref = stats.linregress(x, y)
    assert (lin.k, lin.d) == (pytest.approx(ref.slope, rel=1e-12), pytest.approx(ref.intercept, rel=1e-12))
    poly = cf.CalcPolyFit(3)
    assert poly.Result
    np.testing.assert_allclose(poly.k, np.polyfit(x, y, 3)[::-1], rtol=1e-9)


@pytest.mark.parametrize("version,equal_var", [(nuv.ttHomoScedastic, True), (nuv.ttHeteroScedastic, False)])
def test_two_sample_t_test(rng, version, equal_var):
    a, b = rng.normal(size=25), rng.normal(0.4, 2.0, size=31)
    r = nuv.Perform2SampleTTest(a, b, version, True)
    ref = stats.ttest_ind(a, b, equal_var=equal_var)
    assert r.t == pytest.approx(ref.statistic, rel=1e-12)
    if equal_var:
        assert r.Result == pytest.approx(ref.pvalue, rel=1e-10)
        assert r.df == 54
    else:  # Welch-Satterthwaite df rounded down
        assert r.Result == pytest.approx(2 * stats.t.sf(abs(r.t), r.df), rel=1e-10)


def test_paired_t_test(rng):
    a = rng.normal(size=20)
    b = a + rng.normal(0.2, 0.5, size=20)
    r = nuv.Perform2SampleTTest(a, b, nuv.ttPaired, True)
    ref = stats.ttest_rel(a, b)
    assert (r.t, r.Result) == (pytest.approx(ref.statistic, rel=1e-12), pytest.approx(ref.pvalue, rel=1e-10))


def test_mann_whitney_exact(rng):
    a, b = rng.normal(size=12), rng.normal(0.8, size=9)
    r = nuv.PerformMannWhitneyUTest(a, b, True)
    ref = stats.mannwhitneyu(a, b, alternative="two-sided", method="exact")
    assert r.U == ref.statistic
    assert r.Result == pytest.approx(ref.pvalue, rel=1e-12)
    assert nuv.PerformMannWhitneyUTest(a, b, False).Result == pytest.approx(
        stats.mannwhitneyu(a, b, alternative="greater", method="exact").pvalue, rel=1e-12)


@pytest.mark.parametrize("n", [3, 11, 50, 400])
def test_shapiro_wilk(rng, n):
    x = rng.exponential(size=n)
    r = nuv.ShapiroWilkTest(x)
    ref = stats.shapiro(x)  # the same algorithm (AS R94), computed in single precision
    assert r.Result == 0
    assert r.W == pytest.approx(ref.statistic, abs=2e-6)
    assert r.p == pytest.approx(ref.pvalue, rel=2e-3, abs=1e-6)


def test_test_failures_are_codes_not_exceptions():
    assert nuv.ShapiroWilkTest([1.0, 1.0, 1.0, 1.0]).Result == -3
    assert nuv.ShapiroWilkTest([1.0, 2.0]) == (-1, 1.0, 1.0)
    assert nuv.Perform2SampleTTest([1.0], [2.0, 3.0]).Result == -1


def test_outlier_tests():
    data = [10.1, 10.2, 9.9, 10.0, 10.3, 9.8, 14.0, 10.1]
    g = nuv.GrubbsTest(data, 0.05)
    x = np.array(data)
    assert g.Statistic == pytest.approx(np.max(np.abs(x - x.mean())) / x.std(ddof=1), rel=1e-12)
    assert g.Result == 7
    assert nuv.DeanDixonTest(data, nuv.TSignifLevelEx.Dot050).Result == 7


def test_distributions_against_scipy():
    x = np.linspace(0.05, 8.0, 17)
    np.testing.assert_allclose(nuv.tDistriIntegral(x - 4, 7), stats.t.cdf(x - 4, 7), rtol=1e-12)
    np.testing.assert_allclose(nuv.chi2DistriIntegral(x, 5), stats.chi2.cdf(x, 5), rtol=1e-12)
    np.testing.assert_allclose(nuv.FDistriIntegral(x, 3, 11), stats.f.cdf(x, 3, 11), rtol=1e-12)
    np.testing.assert_allclose(nuv.nDistriIntegral(x - 4), stats.norm.cdf(x - 4), rtol=1e-7)
    p = np.array([0.001, 0.05, 0.5, 0.975])
    # SciPy 1.10's t.ppf is off by up to 1e-11 relative here (checked with mpmath); the
    # library's quantiles invert its distribution functions to the last bits.
    q = nuv.tDistriQuantile(p, 10)
    np.testing.assert_allclose(q, stats.t.ppf(p, 10), rtol=1e-10, atol=1e-15)
    np.testing.assert_allclose(nuv.tDistriIntegral(q, 10), p, rtol=1e-14)
    np.testing.assert_allclose(nuv.chi2DistriQuantile(p, 3), stats.chi2.ppf(p, 3), rtol=1e-12)
    assert np.isnan(nuv.tDistriIntegral(1.0, 0))  # invalid parameters give NaN
    assert isinstance(nuv.Erf(0.5), float)
    assert nuv.Erf(0.5) == pytest.approx(0.5204998778130465, rel=1e-8)
    np.testing.assert_allclose(nuv.LnGamma(x), special.gammaln(x), rtol=1e-9, atol=1e-9)  # Lanczos, about 1e-10


def test_principal_components_against_numpy(rng):
    a = rng.normal(size=(40, 4)) @ rng.normal(size=(4, 4))
    assert nuv.CalcPrincComp(a, CovarMode=1, Normalise=False)
    res = nuv.GetEigenResult()
    w, vec = np.linalg.eigh(np.cov(a, rowvar=False))
    order = np.argsort(w)[::-1]
    np.testing.assert_allclose(res.EigenValues, w[order], rtol=1e-10)
    for i in range(4):  # eigenvectors up to their sign
        ref = vec[:, order[i]]
        got = res.EigenVectors[:, i]
        assert abs(abs(got @ ref) - 1.0) < 1e-9
        assert nuv.GetEigenResult(i + 1, 0) == res.EigenValues[i]
    assert nuv.CalcPrincComp(a)  # normalised: shares of the total
    assert nuv.GetEigenResult().EigenValues.sum() == pytest.approx(1.0, rel=1e-14)


@pytest.mark.parametrize("method,scipy_method", [
    (nuv.cmSingleLink, "single"), (nuv.cmCompleteLink, "complete"),
    (nuv.cmUpgma, "average"), (nuv.cmAvgLink, "weighted"),
])
def test_linkage_heights_against_scipy(rng, method, scipy_method):
    x = rng.normal(size=(15, 3))
    r = nuv.AgglomClustering(x, nuv.dmEuclid, method)
    assert r.Result == 0
    ref = hierarchy.linkage(x, scipy_method)
    np.testing.assert_allclose(np.sort(r.MergeDist.to_numpy()), np.sort(ref[:, 2]), rtol=1e-12)
    d = r.Dendrogram.to_numpy()
    assert d.shape == (14, 3) and d[-1, 2] == 2 * 15 - 1


def test_kmeans_separates_clusters(rng):
    x = np.vstack([rng.normal(0, 0.1, size=(20, 2)), rng.normal(5, 0.1, size=(30, 2))])
    r = nuv.kMeansClustering(x, 2, Seed=3)
    sizes = r.ClustSize.to_numpy()
    np.testing.assert_array_equal(sizes, [30, 20])  # renumbered by size
    assign = r.ClustAssignment.to_numpy()
    assert set(assign[:20]) == {2} and set(assign[20:]) == {1}
    centres = r.ClustCenters.to_numpy()  # one centre per row
    assert centres.shape == (2, 2)
    np.testing.assert_allclose(centres[0], x[20:].mean(axis=0), rtol=1e-12)
    within = sum(((x[assign == k] - x[assign == k].mean(0)) ** 2).sum() for k in (1, 2))
    assert r.Result == pytest.approx(within, rel=1e-10)


def test_nearest_neighbours_against_brute_force(rng):
    x = rng.normal(size=(50, 3))
    q = rng.normal(size=3)
    res = nuv.FindNearestNeighbors(5, x, q).to_numpy()
    d = np.linalg.norm(x - q, axis=1)
    np.testing.assert_array_equal(res[:, 0], np.argsort(d)[:5] + 1)
    np.testing.assert_allclose(res[:, 1], np.sort(d)[:5], rtol=1e-14)


def test_fft_against_numpy(rng):
    x = rng.normal(size=64)
    f = nuv.TFastFourier()
    f.SetRealSpec(x)
    assert f.SpectrumSize() == 64
    f.Transform()
    ref = np.fft.fft(x)  # the library's forward transform has the positive exponent
    np.testing.assert_allclose(f.RealSpec(), ref.real, atol=1e-12)
    np.testing.assert_allclose(f.ImagSpec(), -ref.imag, atol=1e-12)
    power = np.abs(ref[:33]) ** 2
    power[1:32] += np.abs(ref[63:32:-1]) ** 2
    power[32] *= 2
    np.testing.assert_allclose(f.PowerSpec(), power / 64, rtol=1e-10)
    f.InverseTransform()
    np.testing.assert_allclose(f.RealSpec(), x, atol=1e-13)


def test_wavelet_round_trip_and_energy(rng):
    x = rng.normal(size=128)
    w = nuv.TWavelet1D()
    w.SetData(x)
    assert w.Size() == 128
    for order in (1, 2, 3):
        w.SetOrder(order)
        w.SetData(x)
        w.Transform(7)
        c = w.Data()
        assert np.sum(c ** 2) == pytest.approx(np.sum(x ** 2), rel=1e-12)  # orthonormal filters
        w.InverseTransform(7)
        np.testing.assert_allclose(w.Data(), x, atol=1e-12)
    w.SetOrder(1)
    w.SetData([1.0, 3.0, 5.0, 9.0])
    w.Transform(1)  # one Haar stage: approximations, then details
    np.testing.assert_allclose(w.Data(), np.array([4.0, 14.0, -2.0, -4.0]) / np.sqrt(2), rtol=1e-15)


@pytest.mark.parametrize("name,order,deriv", [
    ("PolynomialSmooth", 3, 0), ("FirstDeriv", 2, 1), ("SecondDeriv", 2, 2)])
@pytest.mark.parametrize("window", [5, 11, 25])
def test_savitzky_golay_interior(rng, name, order, deriv, window):
    x = np.cumsum(rng.normal(size=80))
    out = getattr(nuv, name)(x, 1, 80, window).to_numpy()
    assert out.shape == (80,)
    h = window // 2
    ref = signal.savgol_filter(x, window, order, deriv=deriv)
    np.testing.assert_allclose(out[h:-h], ref[h:-h], rtol=1e-9, atol=1e-11)
    assert np.all(out[:h] == out[h]) and np.all(out[-h:] == out[-h - 1])  # edges repeat the end values


def test_moving_filters():
    x = np.array([1.0, 5.0, 2.0, 8.0, 3.0, 9.0, 4.0])
    np.testing.assert_allclose(nuv.MovingAverageSmooth(x, 1, 7, 3).to_numpy()[1:6],
                               np.convolve(x, np.ones(3) / 3, "valid"), rtol=1e-15)
    np.testing.assert_array_equal(nuv.MovingMedianSmooth(x, 1, 7, 3).to_numpy()[1:6], [2.0, 5.0, 3.0, 8.0, 4.0])


def test_geometry():
    square = [[0, 0], [2, 0], [2, 2], [0, 2]]
    assert nuv.PolygonArea(square) == 4.0
    assert nuv.PointIsInsidePolygon(1, 1, square) and not nuv.PointIsInsidePolygon(3, 1, square)
    hull = nuv.Convex2DHull([[0, 0], [1, 1], [2, 0], [2, 2], [0, 2], [1, 0.5]])
    assert hull.shape == (4, 2) and nuv.PolygonArea(hull) == 4.0
    line = nuv.TSLine()
    assert line.LineFrom2Points(0, 0, 2, 2)
    other = nuv.TSLine()
    other.LineFromSlopeIcpt(-1.0, 2.0)
    assert other.InterSection(line) == (pytest.approx(1.0), pytest.approx(1.0))
    assert line.Distance(2, 0) == pytest.approx(np.sqrt(2))
    assert line.ClipBox(-1, -1, 1, 1) == (-1, -1, 1, 1)


def test_scalar_tools():
    assert [nuv.Round125(v) for v in (0.7, 1.4, 2.6, 4.0, 7.9, 8.5)] == [0.5, 1.0, 2.0, 5.0, 5.0, 10.0]
    sp = nuv.CalcScalePars(4, 0.0, 10.0)
    assert (sp.FirstTick, sp.Distance, sp.NSubTicks) == (0.0, 2.0, 4)
    assert nuv.FindPrimeFactors(360) == [2, 2, 2, 3, 3, 5]
    assert nuv.CancelFraction(12, -18) == (2, -3)
    assert nuv.EEngStr(4700, -2) == "4k7"
    assert nuv.ScanHex("  FFFFFFFFx", 1) == (-1, 11)
    assert nuv.Polynomial([1.0, 2.0, 3.0], 2, 2.0) == 17.0


@pytest.mark.parametrize("name,model,k0,k1", [
    ("CalcPowerFit", lambda x, a, b: a * x ** b, 2.0, 1.5),
    ("CalcExponentialFit", lambda x, a, b: a * np.exp(b * x), 0.5, 0.3),
    ("CalcLogFit", lambda x, a, b: a + b * np.log(x), 1.0, -2.0),
    ("CalcHyperbolFit", lambda x, a, b: a + b / x, 3.0, 4.0),
    ("CalcReciLinFit", lambda x, a, b: 1 / (a + b * x), 0.2, 0.1),
])
def test_transformed_fits_recover_exact_models(name, model, k0, k1):
    x = np.linspace(0.5, 6.0, 12)
    fit = getattr(nuv.TCurveFit.from_numpy(x, model(x, k0, k1)), name)()
    assert (fit.k0, fit.k1) == (pytest.approx(k0, rel=1e-10), pytest.approx(k1, rel=1e-10))
    assert fit.FitQual == pytest.approx(1.0, rel=1e-12)


def test_regressions_against_least_squares(rng):
    x = rng.normal(size=(40, 3))
    y = x @ [1.0, -2.0, 0.5] + 3.0 + rng.normal(0, 0.1, size=40)
    design = np.column_stack([x, np.ones(40)])
    ref = np.linalg.lstsq(design, y, rcond=None)[0]
    mlr = nuv.MultiLinReg(x, y)
    assert mlr.Result and not mlr.Singular
    np.testing.assert_allclose(mlr.RegCoeff.to_numpy(), ref, rtol=1e-10)
    ridge = nuv.RidgeReg(x, y, 0.0)
    np.testing.assert_allclose(ridge.RegCoeff.to_numpy(), ref, rtol=1e-10)
    np.testing.assert_allclose(ridge.Fitted.to_numpy(), design @ ref, rtol=1e-10)
    cf = nuv.TCurveFit.from_numpy(x[:, 0], y)
    cp = cf.CalcCenteredPolyFit(2)
    assert cp.XShift == pytest.approx(x[:, 0].mean(), rel=1e-12)
    np.testing.assert_allclose(cp.k, np.polyfit(x[:, 0] - cp.XShift, y, 2)[::-1], rtol=1e-9)
