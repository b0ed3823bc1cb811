#!/usr/bin/python3
"""Prints the reference values of the far-tail p-value tests (hypotests_test.cpp,
gammabeta_test.cpp, TCurveFit_test.cpp): mpmath at 60 digits from the same double
inputs the library forms. Run once offline: /usr/bin/python3 tests/statis/tiny_p_references.py
Needs python3-mpmath; the tests themselves do not."""
import mpmath as mp
mp.mp.dps = 60
M = mp.mpf
# Kendall: tau = +-1, sigma as the code forms it from n
def kendall(n):
    n = M(n)
    sigma = mp.sqrt((4*n+10)/(9*n*(n-1)))
    return mp.erfc(1/sigma/mp.sqrt(2))
for n in (30, 200, 569):
    print('kendall', n, mp.nstr(kendall(n), 17))
for x in (0.5, 3.0, 10.0, 26.0):
    print('erfc', x, mp.nstr(mp.erfc(M(x)), 17))
# Runs: alternating N bits (R = N) and two blocks (R = 2), n1 = n0 = N/2
def runs(N, R):
    n1 = n0 = M(N)/2; s = n1+n0
    mu = 2*n1*n0/s + 1
    sig = mp.sqrt(2*n1*n0*(2*n1*n0-n1-n0)/(s*s*(s-1)))
    z = (R-mu)/sig
    return mp.ncdf(-abs(z))
for N in (60, 1000):
    print('runs', N, 'R=N', mp.nstr(runs(N, N), 17), 'R=2', mp.nstr(runs(N, 2), 17))
# Anova: group 1 = m x {0, 1}, group 2 = m x {a, a + 1}; F as the code forms it in doubles
def anova(m, a):
    data = [0.0, 1.0]*m + [a, a+1.0]*m
    grp = [1]*(2*m) + [2]*(2*m)
    N = len(data)
    Sx = 0.0; Sxx = 0.0; T = {1: 0.0, 2: 0.0}; Cn = {1: 0, 2: 0}
    for x, g in zip(data, grp):
        T[g] += x; Cn[g] += 1; Sx += x; Sxx += x*x
    C = Sx*Sx/N
    Sg = 0.0
    for g in (1, 2): Sg += T[g]*T[g]/Cn[g]
    SSB = Sg - C; SSW = Sxx - Sg
    dfB = 1; dfW = N - 2
    F = (SSB/dfB)/(SSW/dfW)
    Fm = M(F)
    p = mp.betainc(M(dfW)/2, M(dfB)/2, 0, dfW/(dfW+dfB*Fm), regularized=True)
    return F, p
for m, a in ((5, 6.0), (50, 4.0), (50, 30.0)):
    F, p = anova(m, a)
    print('anova', m, a, repr(F), mp.nstr(p, 17))
# t distribution lower tails P(T <= -t)
for t, df in ((40.0, 10), (1e10, 30), (25.0, 200)):
    n = M(df); tt = M(t)
    p = mp.betainc(n/2, M(1)/2, 0, n/(n+tt*tt), regularized=True)/2
    print('t', t, df, mp.nstr(p, 17))
# Mann-Whitney, n1 = n2 = 200, sample 1 entirely above sample 2 (normal approximation)
n1 = n2 = M(200); N = n1 + n2
mu = n1*n2/2; var = n1*n2/12*(N+1); U = n1*n2
z = (U - M(0.5) - mu)/mp.sqrt(var)
print('mw', mp.nstr(2*mp.ncdf(-z), 17))
