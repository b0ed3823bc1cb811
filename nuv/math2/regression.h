// File: nuv/math2/regression.h
// Regression and spline functions of the fitting module: the penalised (smoothing)
// cubic spline, vertex component analysis, SIMPLS partial least squares, multiple
// linear regression and ridge regression.
#pragma once

#include <span>

#include "nuv/math2/Math2Error.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/vector/TIntVector.h"
#include "nuv/vector/TVector.h"

namespace nuv {

// Matrices hold one variable per column and one observation per row (Elem(column,
// row)). Each returns false, leaving its outputs unchanged, for a null required
// argument or sizes that do not fit; false also when the decomposition fails.

// Smoothing (penalised) cubic spline through the points First..Last (0-based,
// inclusive) of X (strictly increasing), Y with standard deviations Sigma (> 0):
// the natural cubic spline f minimising
//   sum_i ((Y[i] - f(X[i])) / Sigma[i])^2 + Lambda * integral f''(x)^2 dx
// (Reinsch's algorithm; Lambda = 0 interpolates, Lambda -> infinity approaches the
// weighted regression line). On [X[i], X[i+1]] f(x) = A[i] + B[i] h + C[i] h^2 +
// D[i] h^3 with h = x - X[i]; at Last, A is the value, B the slope, C = D = 0. The
// outputs are written at First..Last. False when fewer than 3 points, Lambda < 0 or
// not finite, X not strictly increasing, a Sigma not positive, or an array too short.
NUV_API bool PenalizedCubicSpline(int First, int Last, double Lambda, std::span<const double> X,
                                  std::span<const double> Y, std::span<const double> Sigma, std::span<double> A,
                                  std::span<double> B, std::span<double> C, std::span<double> D);

// Vertex component analysis (Nascimento and Bioucas-Dias) of Data (objects in rows,
// e.g. pixels, with their spectra in the columns): selects NumEndMembers objects as
// the vertices of the data simplex. ProjectiveProj selects the projective projection
// onto the NumEndMembers leading singular directions of the raw data (for data of
// high signal-to-noise ratio); false selects the projection onto the
// NumEndMembers - 1 leading principal components about the mean (low signal-to-noise
// ratio). The random directions come from GRandom (seed them with RandSeed).
// EndMembers becomes NumEndMembers rows x columns of Data (row e: the projected
// spectrum of end member e), Indices the 1-based rows of Data chosen, Projected the
// data projected onto the subspace (size of Data). Requires 1 <= NumEndMembers <=
// min(columns, rows) (at least 2 for the principal-component projection).
NUV_API bool VertexCompAnalysis(const TMatrix* Data, int NumEndMembers, bool ProjectiveProj, TMatrix* EndMembers,
                                TIntVector* Indices, TMatrix* Projected);

// Partial least squares regression of the responses Y (n x k) on the predictors X
// (n x m) by de Jong's SIMPLS with NumComp components (1 <= NumComp <= min(m, n - 1)).
// Columns are centred; Scale also divides each by its standard deviation (a constant
// column is left unscaled). Results, with A = NumComp (column a = component a):
//   Weights R (m x A), XScores T (n x A, unit length), XLoadings P (m x A),
//   YLoadings Q (k x A), YScores U (n x A), Basis V (m x A, orthonormal),
//   MeanX (m), MeanY (k): the column means,
//   RegCoeff B (k columns x m rows): Y ~ MeanY + (X - MeanX) B in the original units.
// With NumComp = m (and X of full rank) B equals the least-squares coefficients.
NUV_API bool SimPLS(const TMatrix* X, const TMatrix* Y, int NumComp, bool Scale, TMatrix* Weights, TMatrix* XScores,
                    TMatrix* XLoadings, TMatrix* YLoadings, TMatrix* YScores, TMatrix* Basis, TVector* MeanX,
                    TVector* MeanY, TMatrix* RegCoeff);

// Multiple linear regression y = b_1 x_1 + ... + b_m x_m + b_0 by least squares
// (SVD solver, singular values below 1e-14 of the largest dropped: Singular).
// IndepVar: n x m, DepVar: n values (n rows of IndepVar). RegCoeff becomes m + 1
// elements: b_1..b_m, then b_0; StdErrCoeff their standard errors (sqrt of the
// residual variance RSS / (n - m - 1) times the diagonal of (X'X)^-1; 0 when n <= m + 1).
NUV_API bool MultiLinReg(const TMatrix* IndepVar, const TVector* DepVar, TVector* RegCoeff, TVector* StdErrCoeff,
                         bool& Singular);

// Ridge regression on standardised variables: every column of IndepVar and DepVar is
// centred and divided by its standard deviation (n - 1; a constant predictor keeps
// scale 1), then b* minimises |y* - X* b*|^2 + RidgeFact |b*|^2 (RidgeFact >= 0).
// Means and StdDevs become m + 1 elements (the predictors, then y); StdRegCoeff the m
// standardised coefficients; RegCoeff the m + 1 coefficients in the original units
// (b_1..b_m, then the constant).
NUV_API bool RidgeRegStd(const TMatrix* IndepVar, const TVector* DepVar, double RidgeFact, TVector* Means,
                         TVector* StdDevs, TVector* StdRegCoeff, TVector* RegCoeff, bool& Singular);

// Ridge regression in the original units: the columns are centred (not scaled) and b
// minimises |y_c - X_c b|^2 + RidgeFact |b|^2 (the constant is not penalised).
// RegCoeff becomes m + 1 elements (b_1..b_m, then the constant), Fitted the n fitted
// values.
NUV_API bool RidgeReg(const TMatrix* IndepVar, const TVector* DepVar, double RidgeFact, TVector* RegCoeff,
                      TVector* Fitted, bool& Singular);

}  // namespace nuv
