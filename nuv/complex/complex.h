// File: nuv/complex/complex.h
// Complex numbers as plain value records in extended (80-bit) precision: construction,
// absolute value, arithmetic, conjugation, exact and tolerant comparison, and the
// conversion between rectangular and polar form.
#pragma once

#include "nuv/base/Types.h"
#include "nuv/platform/Runtime.h"

namespace nuv {

class NUV_API ENUVComplexError : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

// A complex number in rectangular form.
struct TComplex {
  Extended re = 0;  // real part
  Extended im = 0;  // imaginary part
};

// A complex number in polar form.
struct TComplexPolar {
  Extended r = 0;    // magnitude
  Extended phi = 0;  // angle in radians
};

// The complex numbers 0 and 1.
inline constexpr TComplex COMPLEX_0{0, 0};
inline constexpr TComplex COMPLEX_1{1, 0};

// Tolerance of the tolerant tests (CpxIsNearEqual, CpxIsZero); 1e-15 at start-up. The
// application may change it; every test reads its current value. A setting of the
// whole process, shared by all threads and not guarded: change it while no other
// thread uses the tolerant tests (typically once, at start-up).
NUV_API extern Extended CpxNearZero;

// (re, im).
NUV_API TComplex Cpx(Extended re, Extended im);
// sqrt(re^2 + im^2), the parts squared directly (no scaling against overflow).
NUV_API Extended CpxAbs(const TComplex& z);
// re^2 + im^2.
NUV_API Extended CpxAbsSqr(const TComplex& z);
// a + b and a - b, part by part.
NUV_API TComplex CpxAdd(const TComplex& a, const TComplex& b);
NUV_API TComplex CpxSub(const TComplex& a, const TComplex& b);
// (-re, -im).
NUV_API TComplex CpxNeg(const TComplex& z);
// (re, -im).
NUV_API TComplex CpxConj(const TComplex& z);
// (a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re).
NUV_API TComplex CpxMult(const TComplex& a, const TComplex& b);
// a / b with d = b.re^2 + b.im^2: ((a.re * b.re + a.im * b.im) / d,
// (a.im * b.re - a.re * b.im) / d), no scaling. ENUVComplexError
// "CpxDiv: division by zero" when d is 0 (b = 0, or parts whose squares underflow) and
// for every other floating-point fault of the division: a quotient or d that is not
// finite (overflow, infinite or NaN operands).
NUV_API TComplex CpxDiv(const TComplex& a, const TComplex& b);
// a.re = b.re and a.im = b.im, exactly.
NUV_API bool CpxIsEqual(const TComplex& a, const TComplex& b);
// |a.re - b.re| < CpxNearZero and |a.im - b.im| < CpxNearZero (strict).
NUV_API bool CpxIsNearEqual(const TComplex& a, const TComplex& b);
// |re| < CpxNearZero and |im| < CpxNearZero (strict).
NUV_API bool CpxIsZero(const TComplex& z);
// r = CpxAbs(z), phi = atan2(im, re) in (-pi, pi] (a negative-zero imaginary part on
// the negative real axis gives pi, not -pi); 0 gives (0, 0).
NUV_API TComplexPolar ConvertRectToPolar(const TComplex& z);
// (r cos phi, r sin phi).
NUV_API TComplex ConvertPolarToRect(const TComplexPolar& p);

}  // namespace nuv
