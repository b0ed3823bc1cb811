/*
 * Implements the complex helpers as free functions on TComplex and TComplexPolar values, each
 * returning a new value. No state is kept except the tolerance CpxNearZero, which the tolerant
 * tests read at every call. Division checks the squared magnitude of the divisor before dividing
 * and the quotient after, so infinities and NaNs surface as ENUVComplexError.
 */
#include "nuv/complex/complex.h"

#include <cmath>
#include <numbers>

namespace nuv {

// Constant initialisation: set before any code of the library runs.
Extended CpxNearZero = 1e-15L;

TComplex Cpx(Extended re, Extended im) { return TComplex{re, im}; }

Extended CpxAbs(const TComplex& z) { return std::sqrt(z.re * z.re + z.im * z.im); }

Extended CpxAbsSqr(const TComplex& z) { return z.re * z.re + z.im * z.im; }

TComplex CpxAdd(const TComplex& a, const TComplex& b) { return TComplex{a.re + b.re, a.im + b.im}; }

TComplex CpxSub(const TComplex& a, const TComplex& b) { return TComplex{a.re - b.re, a.im - b.im}; }

TComplex CpxNeg(const TComplex& z) { return TComplex{-z.re, -z.im}; }

TComplex CpxConj(const TComplex& z) { return TComplex{z.re, -z.im}; }

TComplex CpxMult(const TComplex& a, const TComplex& b) {
  return TComplex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

TComplex CpxDiv(const TComplex& a, const TComplex& b) {
  const Extended d = b.re * b.re + b.im * b.im;
  if (d == 0 || !std::isfinite(d)) throw ENUVComplexError("CpxDiv: division by zero");
  // Multiplies a by conj(b) and divides by |b|^2: a = (1, 2) and b = (3, 4) give d = 25 and ((3 +
  // 8) / 25, (6 - 4) / 25) = (0.44, 0.08).
  const TComplex Result{(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
  if (!std::isfinite(Result.re) || !std::isfinite(Result.im)) throw ENUVComplexError("CpxDiv: division by zero");
  return Result;
}

bool CpxIsEqual(const TComplex& a, const TComplex& b) { return a.re == b.re && a.im == b.im; }

bool CpxIsNearEqual(const TComplex& a, const TComplex& b) {
  return std::fabs(a.re - b.re) < CpxNearZero && std::fabs(a.im - b.im) < CpxNearZero;
}

bool CpxIsZero(const TComplex& z) { return std::fabs(z.re) < CpxNearZero && std::fabs(z.im) < CpxNearZero; }

TComplexPolar ConvertRectToPolar(const TComplex& z) {
  Extended Phi = std::atan2(z.im, z.re);
  // atan2 gives -pi for (-x, -0); the range is (-pi, pi].
  if (Phi == -std::numbers::pi_v<Extended>) Phi = std::numbers::pi_v<Extended>;
  // Magnitude and angle are computed independently, so ConvertPolarToRect gives z back only up to
  // rounding.
  return TComplexPolar{CpxAbs(z), Phi};
}

TComplex ConvertPolarToRect(const TComplexPolar& p) {
  return TComplex{p.r * std::cos(p.phi), p.r * std::sin(p.phi)};
}

}  // namespace nuv
