// File: nuv/math1/scalar.h
// Scalar tools: polynomial values, 1-2-5 rounding and plot-scale layout, primes and
// fractions, bit tools, angle normalisation, guarded logarithms and trigonometric
// functions, comparisons, factorial and degree rounding.
//
// sinh, cosh, Min and Max share their names with the standard library; they live in
// namespace nuv only and the library always calls them qualified (nuv::Min).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "nuv/base/Types.h"
#include "nuv/math1/Math1Error.h"
#include "nuv/platform/Geometry.h"
#include "nuv/platform/Runtime.h"

namespace nuv {

// ---- polynomials ----

// Sum of c[i] * x^i for i = 0..Order, evaluated with a running power p (p = 1 at the
// start; sum += c[i] * p, then p *= x; both rounded to double at every step). This is
// not Horner's scheme, and the rounding follows this order.
// Order < 0 or Order > highest index of Coeffs: ENUVMath1Error
// "Polynomial: invalid order of polynomial".
NUV_API double Polynomial(std::span<const double> Coeffs, int Order, double x);
inline double Polynomial(std::initializer_list<double> Coeffs, int Order, double x) {
  return Polynomial(std::span<const double>(Coeffs.begin(), Coeffs.size()), Order, x);
}

// Sum of c[i] * (x - Center)^i for i = 0..Order, with the same running power as
// Polynomial and the same error ("Polynomial: invalid order of polynomial").
NUV_API double CenteredPolynomial(std::span<const double> Coeffs, int Order, double Center, double x);
inline double CenteredPolynomial(std::initializer_list<double> Coeffs, int Order, double Center, double x) {
  return CenteredPolynomial(std::span<const double>(Coeffs.begin(), Coeffs.size()), Order, Center, x);
}

// ---- integers as text, geometry ----

// Exactly Digits decimal digits of |Value| (0 counts as 1), zero-filled on the left;
// only the lowest digits when |Value| has more. A negative Value gets "-" in front:
// Decimal(-42, 5) = "-00042", Decimal(123456, 3) = "456".
NUV_API std::string Decimal(int Value, uint8_t Digits);

// Direction angle of the vector (dx, dy) in radians, in [0, 2 pi]. dx = 0 gives pi/2
// for dy > 0 and 3 pi/2 for dy <= 0 (also for the null vector).
NUV_API double AngleToXAxis(double dx, double dy);

// Distance of an integer point from a rectangle (Left < Right, Top < Bottom): 0 inside
// and on the edges, the perpendicular distance beside an edge, and otherwise the
// smallest of the four corner distances, each rounded to an integer (halves to even).
// Results beyond the 32-bit range saturate.
NUV_API int DistFromRect(TPoint Point, TRect Rectangle);

// ---- bits ----

// True when x has at most one set bit (powers of two, and 0).
NUV_API bool CheckPowerOfTwo(uint32_t x);
// The eight bits of b in reverse order (table look-up).
NUV_API uint8_t BitReversal(uint8_t b);
// 2^n for 0 <= n <= 7, else 0.
NUV_API int DecodeBit(int BitNum);
// 2^n for 0 <= n <= 31 (n = 31 gives the sign bit, the most negative integer), else 0.
NUV_API int DecodeLong(int BitNum);
// Number of the lowest set bit of Mask (trailing zeros), at most 31: a Mask of 0 gives 31.
NUV_API int EncodeLong(uint32_t Mask);
// Number of set bits of a byte.
NUV_API int CountBits(uint8_t b);
// Gray code of a 16-bit number: w xor (w shr 1).
NUV_API uint16_t GrayCode(uint16_t w);

// ---- primes and fractions ----

// The Index-th prime (ListOfPrimes(1) = 2, ListOfPrimes(4792) = 46337, the largest
// prime below the square root of 2^31); 0 for an index outside 1..4792.
NUV_API int ListOfPrimes(int Index);
// The number of primes ListOfPrimes knows.
inline constexpr int NumberOfTabulatedPrimes = 4792;

// Trial division by 2..trunc(sqrt|n|), stopping at the first divisor. So every n with
// |n| < 4 is reported prime (0, 1 and -1 included) and a negative n is judged by |n|.
NUV_API bool IsPrime(int n);

// Prime factors of n in ascending order with repetition (their product is n); empty
// for n < 2. FindPrimeFactors(360) = {2, 2, 2, 3, 3, 5}.
NUV_API TIntArray FindPrimeFactors(int n);

// Reduces Numerator/Denominator in place by their greatest common divisor; the signs
// stay where they are. A zero numerator or denominator leaves both unchanged.
// (12, -18) -> (2, -3). Works for the whole 32-bit range, the most negative integer
// included ((-2147483648, 4) -> (-536870912, 1)), in O(log) steps.
NUV_API void CancelFraction(int& Numerator, int& Denominator);

// Bilinear interpolation: a = z1 + (z3 - z1) * rx; b = z2 + (z4 - z2) * rx;
// result = a + (b - a) * ry. z1, z3 are the values at the two x ends of the first y
// side, z2, z4 those of the second; rx, ry are relative positions (0..1).
NUV_API double InterpolZofXYRect(double z1, double z2, double z3, double z4, double rx, double ry);

// ---- angles ----

// Brings an angle into [-pi, pi]: x > 2 pi -> frac(x / 2 / pi) * 2 pi;
// x < -2 pi -> frac(-x / 2 / pi) * (-2 pi); then x > pi -> x - 2 pi; x < -pi -> x + 2 pi.
NUV_API double CanonicalAngleRadians(double x);
// The same in degrees with 360 and 180: CanonicalAngleDegrees(540) = 180,
// CanonicalAngleDegrees(-190) = 170.
NUV_API double CanonicalAngleDegrees(double x);

// ---- logarithms and elementary functions ----

// Decimal logarithm ln(x) / ln(10), evaluated in extended precision and rounded to
// double (so that lg of a power of ten is that exact integer). x <= 0: EMathError
// "logarithm: invalid argument".
NUV_API double lg(double x);
// Binary logarithm ln(x) / ln(2), like lg. x <= 0: EMathError "logarithm: invalid argument".
NUV_API double ld(double x);

// Hyperbolic functions from e = exp(x): sinh = (e - 1/e) * 0.5, cosh = (e + 1/e) * 0.5;
// tgh = 1 - 2 / (exp(2x) + 1). Overflow follows IEEE arithmetic (infinities).
NUV_API double sinh(double x);
NUV_API double cosh(double x);
NUV_API double tgh(double x);

// Tangent sin x / cos x; cos x exactly 0: EMathError "tangens overflow".
NUV_API double tg(double x);
// Cotangent cos x / sin x; sin x exactly 0: EMathError "cotangens overflow".
NUV_API double cot(double x);

// ---- comparisons ----

// a unless a > b (ties and unordered pairs return a).
NUV_API double Min(double a, double b);
// a unless a < b (ties and unordered pairs return a).
NUV_API double Max(double a, double b);
// -1 for x < 0, else 1 (also for 0).
NUV_API int Signum(double x);
// Bound1 <= Value <= Bound2 after ordering the bounds (inclusive).
NUV_API bool WithinBounds(double Value, double Bound1, double Bound2);
// Inclusive rectangle test. The rectangle's fields are, in order, x bound 1 (Left),
// y bound 1 (Top), x bound 2 (Right), y bound 2 (Bottom); a local copy is ordered so
// that Left <= Right and Bottom <= Top, then Left <= X <= Right and Bottom <= Y <= Top.
NUV_API bool WithinRect(TPointDouble Point, TRectDouble Rectangle);
// Ceiling and floor as integers (from the nearest integer r: r + 1 if x > r, r - 1 if
// x < r). Values beyond the 32-bit range saturate; NaN gives 0.
NUV_API int IntPos(double x);
NUV_API int IntNeg(double x);
// Euclidean distance sqrt((x1 - x2)^2 + (y1 - y2)^2).
NUV_API double EuclideanDistance(double x1, double y1, double x2, double y2);

// ---- 1-2-5 rounding and plot scales ----

// Nearest member of ..., 0.1, 0.2, 0.5, 1, 2, 5, 10, ... keeping the sign. With
// a = |x|, L = ln(a) / ln(10) (snapped to the nearest integer when within 1e-14),
// e = floor(L) and m = exp(ln(10) * (L - e)), the mantissa becomes 1 if m < 1.5,
// 2 if m < 3, 5 if m < 8, else 10; the result is 10^e * sign * mantissa. 0 gives 0;
// infinities and NaN are returned unchanged.
NUV_API double Round125(double x);
// The 1-2-5 member at or above x (towards plus infinity): RoundPos125(1.2) = 2,
// RoundPos125(-1.2) = -1. Same preparation and special values as Round125.
NUV_API double RoundPos125(double x);
// The 1-2-5 member at or below x (towards minus infinity): RoundNeg125(1.2) = 1,
// RoundNeg125(-1.2) = -2.
NUV_API double RoundNeg125(double x);

// Lays out a plot scale from Low towards High with about NTicks intervals, in extended
// precision: Distance is the signed tick distance (1, 2 or 5 times a power of ten, or
// 1 for NTicks = 0), FirstTick the first multiple of Distance that is not before Low
// (by more than a thousandth of a step) in the scale's direction, NSubTicks the number
// of minor subdivisions per interval (4 for a step of 2, else 5; for NTicks = 0: 1 if
// |High - Low| > 10, else 5). Low = High gives FirstTick = Low, Distance = 0,
// NSubTicks = 1. Examples: (4, 0, 10) -> distance 2, first tick 0, 4 subdivisions;
// (4, 10, 0) -> distance -2, first tick 10.
// Negative NTicks or non-finite bounds give NaN or infinite results; the search for
// the first tick stops when a step no longer changes it, so it always terminates.
NUV_API void CalcScalePars(int NTicks, Extended Low, Extended High, Extended& FirstTick, Extended& Distance,
                           uint16_t& NSubTicks);

// Rounds an angle of degrees, minutes and seconds up (Up) or down to a value of the
// degree step table 1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 180, 360 in its largest
// non-zero unit: degrees > 0 -> a table entry of degrees (minutes, seconds = 0);
// else minutes > 0 -> entries 1..60 of minutes (seconds = 0; rounding up past
// 30 minutes gives 1 degree); else seconds > 0 -> entries 1..60 of seconds (past 30
// seconds up gives 1 minute). Minutes and seconds above 59 count as 59; any negative
// part sets all three to 0; all zero changes nothing.
NUV_API void RoundDegrees(int& Degrees, int& Minutes, int& Seconds, bool Up);

// ---- miscellaneous ----

// The text parsed as a 32-bit signed integer by the platform's parser (StrToInt:
// optional blanks around, optional sign, decimal digits, or hexadecimal after "$" or
// "0x"); an empty or unparsable text, or a value outside the 32-bit range, gives
// Default.
NUV_API int StrToIntDefault(const std::string& Text, int Default);

// n! accumulated in extended precision (2 * 3 * ... * n); 1 for n <= 1. 1000! fits
// the extended range. n < 0: ENUVMath1Error "Factorial: negative argument";
// n > 1000: ENUVMath1Error "Factorial: argument too big".
NUV_API Extended Factorial(int n);

}  // namespace nuv
