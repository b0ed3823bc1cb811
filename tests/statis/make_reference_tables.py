#!/usr/bin/python3
"""Writes reference_tables.h: distribution values at 60 significant digits from mpmath
(start points of the quantiles from scipy), for the statistics tests. Run once offline:
    /usr/bin/python3 tests/statis/make_reference_tables.py > tests/statis/reference_tables.h
Needs python3-mpmath and python3-scipy; the tests themselves need neither."""
import math
import mpmath as mp
from scipy import stats

mp.mp.dps = 40
M = mp.mpf

P_LIST = [1e-300, 1e-100, 1e-30, 1e-10, 1e-3, 0.05, 0.3, 0.5, 0.8, 0.99, 1 - 1e-6, 1 - 1e-12]


def ibeta(a, b, x):
    """Regularized I_x(a, b) for x in (0, 1), each tail computed directly."""
    a, b, x = M(a), M(b), M(x)
    y = 1 - x
    if x > (a + 1) / (a + b + 2):
        return 1 - ibeta_direct(b, a, y)
    return ibeta_direct(a, b, x)


def ibeta_cf(a, b, x):
    """The continued fraction of I_x(a, b) (x < (a+1)/(a+b+2)) by modified Lentz."""
    tiny = M(10) ** -300
    eps = M(10) ** -36
    c = M(1)
    d = 1 - (a + b) * x / (a + 1)
    d = 1 / d
    h = d
    for m in range(1, 10**6):
        aa = m * (b - m) * x / ((a - 1 + 2 * m) * (a + 2 * m))
        d = 1 + aa * d
        d = tiny if d == 0 else d
        c = 1 + aa / c
        c = tiny if c == 0 else c
        d = 1 / d
        h *= d * c
        aa = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 1 + 2 * m))
        d = 1 + aa * d
        d = tiny if d == 0 else d
        c = 1 + aa / c
        c = tiny if c == 0 else c
        d = 1 / d
        dl = d * c
        h *= dl
        if abs(dl - 1) < eps:
            return h
    raise RuntimeError("ibeta_cf")


def ibeta_direct(a, b, x):
    y = 1 - x
    lb = mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b)
    pre = mp.exp(a * mp.log(x) + b * mp.log(y) - lb) / a
    return pre * ibeta_cf(a, b, x)


# The fraction agrees with mpmath's own incomplete beta (hypergeometric series) where
# that converges.
for _a, _b, _x in [(0.5, 0.5, 0.2), (3, 4, 0.3), (10, 2, 0.7), (50, 60, 0.4), (0.5, 30, 0.01)]:
    assert abs(ibeta(_a, _b, _x) / mp.betainc(_a, _b, 0, M(_x), regularized=True) - 1) < M(10) ** -30


def ibeta_c(a, b, x):
    """1 - I_x(a, b), accurate when small."""
    a, b, x = M(a), M(b), M(x)
    y = 1 - x
    if x > (a + 1) / (a + b + 2):
        return ibeta_direct(b, a, y)
    return 1 - ibeta_direct(a, b, x)


# ---- chi-square
def chi2_cdf(x, df):
    return mp.gammainc(M(df) / 2, 0, M(x) / 2, regularized=True)


def chi2_sf(x, df):
    return mp.gammainc(M(df) / 2, M(x) / 2, mp.inf, regularized=True)


def chi2_pdf(x, df):
    a = M(df) / 2
    x = M(x)
    return mp.exp((a - 1) * mp.log(x / 2) - x / 2 - mp.loggamma(a)) / 2


# ---- F
def f_split(x, d1, d2):
    x = M(x)
    return M(d1) * x / (M(d1) * x + d2)


def f_cdf(x, d1, d2):
    return ibeta(M(d1) / 2, M(d2) / 2, f_split(x, d1, d2))


def f_sf(x, d1, d2):
    return ibeta_c(M(d1) / 2, M(d2) / 2, f_split(x, d1, d2))


def f_pdf(x, d1, d2):
    a, b, x = M(d1) / 2, M(d2) / 2, M(x)
    lb = mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b)
    return mp.exp(a * mp.log(M(d1) / d2) + (a - 1) * mp.log(x) - (a + b) * mp.log1p(M(d1) * x / d2) - lb)


# ---- t
def t_cdf(t, n):
    t = M(t)
    n = M(n)
    if t == 0:
        return M(1) / 2
    half = ibeta(n / 2, M(1) / 2, n / (n + t * t)) / 2
    return half if t < 0 else 1 - half


def t_sf(t, n):
    return t_cdf(-M(t), n)


def t_pdf(t, n):
    t, n = M(t), M(n)
    c = mp.exp(mp.loggamma((n + 1) / 2) - mp.loggamma(n / 2)) / mp.sqrt(n * mp.pi)
    return c * mp.exp(-(n + 1) / 2 * mp.log1p(t * t / n))


def quantile(p, start, cdf, sf, pdf, positive):
    """Newton on ln(tail) in 60-digit arithmetic from scipy's start value."""
    p = M(p)
    lower = p < M(1) / 2
    target = p if lower else 1 - p
    x = M(start)
    for _ in range(200):
        if lower:
            F = cdf(x)
            step = (mp.log(F) - mp.log(target)) * F / pdf(x)
        else:
            S = sf(x)
            step = -(mp.log(S) - mp.log(target)) * S / pdf(x)
        xn = x - step
        if positive and xn <= 0:
            xn = x / 10
        if abs(xn - x) <= abs(x) * M(10) ** -33:
            return xn
        x = xn
    raise RuntimeError("no convergence")


def tiny(*vals):
    """True when a value would not be a normal double."""
    return any(0 < abs(M(v)) < M(10) ** -300 for v in vals)


def fmt(v):
    v = M(v)
    if v == 0:
        return "0.0"
    return mp.nstr(v, 20, min_fixed=1, max_fixed=0).replace("e", "e")


def dbl(v):
    r = repr(float(v))
    if r == "inf":
        return "kInf"
    return r


out = []
out.append("// File: tests/statis/reference_tables.h")
out.append("// Reference values of the chi-square, F and t distributions at 20 significant digits,")
out.append("// computed in 40-digit arithmetic (make_reference_tables.py); arguments are doubles.")
out.append("#pragma once")
out.append("")
out.append("#include <limits>")
out.append("")
out.append("namespace statis_ref {")
out.append("")
out.append("inline constexpr double kInf = std::numeric_limits<double>::infinity();")
out.append("")
out.append("struct Dist1Case { int df; double x; double cdf; double pdf; };")
out.append("struct Dist2Case { int df1; int df2; double x; double cdf; double pdf; };")
out.append("struct Quant1Case { int df; double p; double x; };")
out.append("struct Quant2Case { int df1; int df2; double p; double x; };")
out.append("")

# chi-square
CHI_DF = [1, 2, 3, 4, 7, 10, 25, 100, 1000, 10000, 100000, 1000000]
rows_d, rows_q = [], []
for df in CHI_DF:
    for p in P_LIST:
        s = stats.chi2.ppf(p, df) if p < 0.5 else stats.chi2.isf(1 - p, df)
        if not (s > 0 and math.isfinite(s)):
            continue
        x = quantile(p, s, lambda v: chi2_cdf(v, df), lambda v: chi2_sf(v, df),
                     lambda v: chi2_pdf(v, df), True)
        if float(x) == 0 or not math.isfinite(float(x)) or float(x) < 1e-300:
            continue
        rows_q.append("  {%d, %s, %s}," % (df, dbl(p), fmt(x)))
        xd = float(x)
        if tiny(chi2_cdf(xd, df), chi2_pdf(xd, df)):
            continue
        rows_d.append("  {%d, %s, %s, %s}," % (df, dbl(xd), fmt(chi2_cdf(xd, df)), fmt(chi2_pdf(xd, df))))
out.append("inline constexpr Dist1Case kChi2[] = {")
out += rows_d
out.append("};")
out.append("inline constexpr Quant1Case kChi2Quantile[] = {")
out += rows_q
out.append("};")
out.append("")

# F
F_DF = [(1, 1), (1, 10), (2, 5), (5, 2), (3, 7), (10, 10), (10, 100), (50, 3), (100, 1000),
        (1000, 1000), (1, 1000000), (1000000, 1), (1000, 1000000), (1000000, 1000000)]
rows_d, rows_q = [], []
for d1, d2 in F_DF:
    for p in P_LIST:
        s = stats.f.ppf(p, d1, d2) if p < 0.5 else stats.f.isf(1 - p, d1, d2)
        if not (s > 0 and math.isfinite(s)):
            continue
        try:
            x = quantile(p, s, lambda v: f_cdf(v, d1, d2), lambda v: f_sf(v, d1, d2),
                         lambda v: f_pdf(v, d1, d2), True)
        except RuntimeError:
            continue
        xf = float(x)
        if xf < 1e-300 or not math.isfinite(xf):
            continue
        rows_q.append("  {%d, %d, %s, %s}," % (d1, d2, dbl(p), fmt(x)))
        if tiny(f_cdf(xf, d1, d2), f_pdf(xf, d1, d2)):
            continue
        rows_d.append("  {%d, %d, %s, %s, %s}," % (d1, d2, dbl(xf), fmt(f_cdf(xf, d1, d2)),
                                                    fmt(f_pdf(xf, d1, d2))))
out.append("inline constexpr Dist2Case kF[] = {")
out += rows_d
out.append("};")
out.append("inline constexpr Quant2Case kFQuantile[] = {")
out += rows_q
out.append("};")
out.append("")

# t
T_DF = [1, 2, 3, 5, 10, 30, 100, 1000, 10000, 100000, 1000000]
T_P = [1e-300, 1e-100, 1e-30, 1e-10, 1e-3, 0.05, 0.3, 0.5 - 1e-9, 0.5 + 1e-12, 0.7, 0.99, 1 - 1e-8, 1 - 1e-15]
rows_d, rows_q = [], []
for df in T_DF:
    for p in T_P:
        s = stats.t.ppf(p, df) if p < 0.5 else stats.t.isf(1 - p, df)
        if not math.isfinite(s):
            continue
        try:
            x = quantile(p, s, lambda v: t_cdf(v, df), lambda v: t_sf(v, df),
                         lambda v: t_pdf(v, df), False)
        except RuntimeError:
            continue
        xf = float(x)
        if not math.isfinite(xf):
            continue
        rows_q.append("  {%d, %s, %s}," % (df, dbl(p), fmt(x)))
        if tiny(t_cdf(xf, df), t_pdf(xf, df)):
            continue
        rows_d.append("  {%d, %s, %s, %s}," % (df, dbl(xf), fmt(t_cdf(xf, df)), fmt(t_pdf(xf, df))))
out.append("inline constexpr Dist1Case kT[] = {")
out += rows_d
out.append("};")
out.append("inline constexpr Quant1Case kTQuantile[] = {")
out += rows_q
out.append("};")
out.append("")
out.append("}  // namespace statis_ref")
print("\n".join(out))
