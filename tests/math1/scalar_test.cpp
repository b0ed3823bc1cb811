// Scalar tools: compensated sum, polynomials, integer text, geometry, bit tools,
// angles, logarithms, elementary functions, comparisons, factorial.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "nuv/Nuv_math1.h"

namespace nuv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// ---- TKahanSum ----

TEST(TKahanSum, CompensatesTermsBelowTheUnitInTheLastPlace) {
  // Ten million terms of 1e-16 add up to 1e-9. The compensated sum keeps that amount, while the
  // plain running sum loses every term.
  TKahanSum K;
  K.Add(1.0);
  double Plain = 1.0;
  for (int i = 0; i < 10000000; ++i) {
    K.Add(1e-16);
    Plain += 1e-16;
  }
  EXPECT_EQ(Plain, 1.0);  // each term is below half an ulp of 1
  // The expected value is 1 + 1e7 * 1e-16 = 1.000000001, allowed to be off by a few ulps.
  EXPECT_NEAR(K.Sum, 1.000000001, 4 * DBL_EPSILON);
  // Reset must zero both Sum and cps; a value left in either would carry into the next summation.
  K.Reset();
  EXPECT_EQ(K.Sum, 0.0);
  EXPECT_EQ(K.cps, 0.0);
}

TEST(TKahanSum, StartsResetAndBelongsToItsOwner) {
  TComponent Owner;
  // Made with an owner, the sum registers as one of its components, which is why the test never
  // deletes it.
  auto* K = new TKahanSum(&Owner);  // deleted by Owner
  EXPECT_EQ(K->Sum, 0.0);
  EXPECT_EQ(K->cps, 0.0);
  EXPECT_EQ(Owner.ComponentCount(), 1);
  EXPECT_EQ(K->ClassName(), "TKahanSum");
  // 0.1 + 0.2 + 0.3: the compensated sum is the double nearest to 0.6.
  K->Add(0.1);
  K->Add(0.2);
  K->Add(0.3);
  // Plain addition of these three terms lands one ulp away from 0.6, as the next line checks, so
  // equality here shows the compensation took effect.
  EXPECT_EQ(K->Sum, 0.6);
  EXPECT_NE(0.1 + 0.2 + 0.3, 0.6);
}

// ---- polynomials ----

TEST(Polynomial, RunningPowerOrderNotHorner) {
  // Reference values from a separate double-precision evaluation of
  // sum += c[i] * p; p *= x. Horner's scheme gives 15.19 and -12.166999999999996.
  EXPECT_EQ(Polynomial({1, 1, 1}, 2, 3.3), 15.189999999999998);
  // Coefficients run from the lowest power up: {1, -3, 3, -1} is (1 - x)^3, which at 3.3 is
  // -12.167 up to rounding.
  EXPECT_EQ(Polynomial({1, -3, 3, -1}, 3, 3.3), -12.167000000000002);
  EXPECT_EQ(Polynomial({0.1, 0.2, 0.3, 0.4}, 3, 0.7), 0.5241999999999999);
  const std::vector<double> C = {1, 2, 3};
  EXPECT_EQ(Polynomial(C, 2, 2.0), 17.0);
  // The order, not the vector size, decides how many coefficients are read: order 1 uses c[0] and
  // c[1] only, giving 1 + 2 * 2 = 5.
  EXPECT_EQ(Polynomial(C, 1, 2.0), 5.0);  // higher coefficients ignored
  EXPECT_EQ(Polynomial(C, 0, 123.0), 1.0);
}

TEST(Polynomial, CenteredUsesTheShiftedArgument) {
  // The third argument is the centre and the fourth the point, and evaluation uses their
  // difference: {0, 0, 1} at 5 - 3 = 2 gives 4, and {2, 1} at 1 - (-1) = 2 gives 4.
  EXPECT_EQ(CenteredPolynomial({0, 0, 1}, 2, 3.0, 5.0), 4.0);
  EXPECT_EQ(CenteredPolynomial({2, 1}, 1, -1.0, 1.0), 4.0);
  // (x - c) = 3.3 reproduces the running-power rounding of the plain form.
  EXPECT_EQ(CenteredPolynomial({1, 1, 1}, 2, 1.0, 4.3), Polynomial({1, 1, 1}, 2, 4.3 - 1.0));
}

TEST(Polynomial, InvalidOrderRaises) {
  const std::vector<double> C = {1, 2, 3};
  const std::vector<double> Empty;
  // Order must lie in 0 .. size - 1. For a three-element vector, -1, 3 and 100 all raise
  // ENUVMath1Error from both forms, and the message is checked for Polynomial.
  for (int Order : {-1, 3, 100}) {
    try {
      Polynomial(C, Order, 1.0);
      ADD_FAILURE() << Order;
    } catch (const ENUVMath1Error& E) {
      EXPECT_STREQ(E.what(), "Polynomial: invalid order of polynomial");
    }
    EXPECT_THROW(CenteredPolynomial(C, Order, 0.0, 1.0), ENUVMath1Error);
  }
  // An empty vector allows no order at all, so even order 0 raises.
  EXPECT_THROW(Polynomial(Empty, 0, 1.0), ENUVMath1Error);
}

// ---- integers as text, geometry ----

TEST(Decimal, FixedDigitCount) {
  struct Case {
    int Value;
    uint8_t Digits;
    const char* Want;
  };
  // Digits counts digits only, and the sign comes extra. Zeros pad on the left after the sign, and
  // surplus digits are cut from the high end: 123456 at 3 gives 456, kIntMax at 2 gives 47. A
  // count of 0 prints the number unpadded.
  const Case Cases[] = {{-42, 5, "-00042"}, {123456, 3, "456"},        {7, 0, "7"},
                        {0, 3, "000"},      {kIntMin, 10, "-2147483648"}, {kIntMin, 12, "-002147483648"},
                        {kIntMax, 2, "47"}, {5, 1, "5"}};
  for (const Case& C : Cases) EXPECT_EQ(Decimal(C.Value, C.Digits), C.Want) << C.Value;
  // 255, the largest uint8_t count, yields exactly 255 characters.
  EXPECT_EQ(Decimal(1, 255).size(), 255u);
}

TEST(AngleToXAxis, Quadrants) {
  struct Case {
    double dx, dy, Want;
  };
  // Angles run counterclockwise in [0, 2pi), so points below the axis come out above pi, as (1,
  // -1) at 7pi/4. The zero vector is expected at 3pi/2, the same as straight down.
  const Case Cases[] = {{0, 0, 3 * kPi / 2}, {-1, 0, kPi},         {1, -1, 7 * kPi / 4}, {0, 2, kPi / 2},
                        {0, -2, 3 * kPi / 2}, {1, 0, 0},            {1, 1, kPi / 4},      {-1, 1, 3 * kPi / 4},
                        {-1, -1, 5 * kPi / 4}, {2, std::sqrt(12.0), kPi / 3}};
  for (const Case& C : Cases) EXPECT_NEAR(AngleToXAxis(C.dx, C.dy), C.Want, 4 * DBL_EPSILON) << C.dx << ' ' << C.dy;
}

TEST(DistFromRect, InsideEdgesSidesAndCorners) {
  // The fields give x from 3 to 10 and y from 4 to 10, edges included.
  const TRect R{3, 4, 10, 10};
  struct Case {
    int X, Y, Want;
  };
  // Outside the rect, the distance is to its nearest point, rounded to an int. (0, 0) is 3 left
  // and 4 above, so sqrt(9 + 16) = 5, and (5, 1) lies straight above at 3.
  const Case Cases[] = {
      {5, 5, 0},   {3, 4, 0},  {10, 10, 0}, {3, 7, 0},   {7, 4, 0}, {10, 6, 0},  // inside and on edges
      {0, 0, 5},   {5, 1, 3},  {5, 15, 5},  {1, 7, 2},   {14, 7, 4},               // sides and a corner
      {13, 14, 5}, {4, 4, 0},  {11, 3, 1},  {12, 12, 3}, {0, 11, 3}};  // (2,2) -> round(2.83) = 3
  for (const Case& C : Cases) EXPECT_EQ(DistFromRect({C.X, C.Y}, R), C.Want) << C.X << ' ' << C.Y;
}

TEST(DistFromRect, ExtremeCoordinatesSaturate) {
  // Coordinate differences near 2^32 do not fit in int, and the result is expected to clamp to
  // kIntMax rather than wrap.
  EXPECT_EQ(DistFromRect({0, kIntMin}, TRect{-5, kIntMax - 1, 5, kIntMax}), kIntMax);
  EXPECT_EQ(DistFromRect({kIntMin, kIntMin}, TRect{kIntMax - 1, kIntMax - 1, kIntMax, kIntMax}), kIntMax);
}

// ---- bits ----

TEST(BitTools, DecodeEncodeCount) {
  // DecodeBit gives the value with only bit n set, and 0 for n outside 0..7. DecodeLong does the
  // same for 0..31, where bit 31 is the sign bit and so equals kIntMin.
  EXPECT_EQ(DecodeBit(0), 1);
  EXPECT_EQ(DecodeBit(7), 128);
  EXPECT_EQ(DecodeBit(8), 0);
  EXPECT_EQ(DecodeBit(-1), 0);
  EXPECT_EQ(DecodeLong(0), 1);
  EXPECT_EQ(DecodeLong(30), 1 << 30);
  EXPECT_EQ(DecodeLong(31), kIntMin);
  EXPECT_EQ(DecodeLong(32), 0);
  EXPECT_EQ(DecodeLong(-1), 0);
  // EncodeLong returns the index of the lowest set bit, so 12 = 1100b gives 2, not 3. Zero has no
  // set bit and gives 31, the same as 0x80000000.
  EXPECT_EQ(EncodeLong(0), 31);
  EXPECT_EQ(EncodeLong(8), 3);
  EXPECT_EQ(EncodeLong(1), 0);
  EXPECT_EQ(EncodeLong(12), 2);
  EXPECT_EQ(EncodeLong(0x80000000u), 31);
  EXPECT_EQ(CountBits(0), 0);
  EXPECT_EQ(CountBits(255), 8);
  EXPECT_EQ(CountBits(0xA5), 4);
  // CheckPowerOfTwo accepts 0 along with every single-bit value.
  EXPECT_TRUE(CheckPowerOfTwo(0));
  EXPECT_TRUE(CheckPowerOfTwo(1));
  EXPECT_TRUE(CheckPowerOfTwo(0x80000000u));
  EXPECT_FALSE(CheckPowerOfTwo(6));
  EXPECT_FALSE(CheckPowerOfTwo(0xFFFFFFFFu));
}

TEST(BitTools, BitReversalTable) {
  EXPECT_EQ(BitReversal(0x01), 0x80);
  EXPECT_EQ(BitReversal(0x0F), 0xF0);
  EXPECT_EQ(BitReversal(0xB4), 0x2D);  // 10110100 -> 00101101
  EXPECT_EQ(BitReversal(0xFF), 0xFF);
  for (int i = 0; i < 256; ++i) {
    const uint8_t b = static_cast<uint8_t>(i);
    // Reversing twice must restore every byte, and reversal never changes the number of set bits.
    EXPECT_EQ(BitReversal(BitReversal(b)), b);
    EXPECT_EQ(CountBits(BitReversal(b)), CountBits(b));
  }
}

TEST(BitTools, GrayCode) {
  // The expected codes match w xor (w >> 1): 10b xor 01b = 11b, and 0xFFFF xor 0x7FFF = 0x8000.
  EXPECT_EQ(GrayCode(2), 3);
  EXPECT_EQ(GrayCode(3), 2);
  EXPECT_EQ(GrayCode(0), 0);
  EXPECT_EQ(GrayCode(0xFFFF), 0x8000);
  // The last w is 0xFFFE, so w + 1 stays inside uint16_t. The popcount of the xor counts the bits
  // that differ.
  for (int w = 0; w < 0xFFFF; ++w)  // neighbouring codes differ in exactly one bit
    ASSERT_EQ(std::popcount(static_cast<unsigned>(GrayCode(static_cast<uint16_t>(w)) ^
                                                  GrayCode(static_cast<uint16_t>(w + 1)))),
              1);
}

// ---- interpolation, angles ----

TEST(InterpolZofXYRect, CornersAndCentre) {
  // The first four arguments are the values at (0,0), (0,1), (1,0) and (1,1), in that order: the
  // second value appears at (0, 1) and the third at (1, 0).
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 4, 0, 0), 1);
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 4, 1, 0), 3);
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 4, 0, 1), 2);
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 4, 1, 1), 4);
  EXPECT_EQ(InterpolZofXYRect(1, 2, 3, 4, 0.5, 0.5), 2.5);
  EXPECT_EQ(InterpolZofXYRect(0, 0, 8, 0, 0.25, 0.5), 1);  // a = 2, b = 0
}

TEST(CanonicalAngle, Degrees) {
  struct Case {
    double x, Want;
  };
  // Results lie in [-180, 180]. An odd multiple of 180 keeps the sign of x, so 540 gives 180 and
  // -540 gives -180, and 1000 - 3 * 360 = -80.
  const Case Cases[] = {{540, 180}, {-190, 170}, {190, -170}, {180, 180}, {-180, -180}, {0, 0},
                        {720, 0},   {-540, -180}, {1000, -80}, {-1000, 80}, {360, 0},   {-360, 0}};
  for (const Case& C : Cases) EXPECT_DOUBLE_EQ(CanonicalAngleDegrees(C.x), C.Want) << C.x;
}

TEST(CanonicalAngle, Radians) {
  struct Case {
    double x, Want;
  };
  // Radians fold the same way: 100 lies 16 turns above 100 - 32pi, about -0.53. The wider
  // tolerance covers the rounding of that subtraction.
  const Case Cases[] = {{3 * kPi / 2, -kPi / 2}, {-3 * kPi / 2, kPi / 2}, {kPi / 3, kPi / 3},
                        {5 * kPi, kPi},           {-5 * kPi, -kPi},        {9 * kPi / 2, kPi / 2},
                        {100.0, 100.0 - 32 * kPi}};
  for (const Case& C : Cases) EXPECT_NEAR(CanonicalAngleRadians(C.x), C.Want, 64 * DBL_EPSILON) << C.x;
}

// ---- logarithms and elementary functions ----

TEST(Logarithms, ExactForPowersAndGuarded) {
  // Every exact power of 10 or 2 in these ranges must map to its integer exponent exactly, not
  // merely nearby.
  for (int k = -20; k <= 22; ++k) EXPECT_EQ(lg(std::pow(10.0, k)), k) << k;
  for (int k = -60; k <= 60; ++k) EXPECT_EQ(ld(std::ldexp(1.0, k)), k) << k;
  EXPECT_NEAR(lg(2), 0.30102999566398119521, DBL_EPSILON);
  EXPECT_NEAR(ld(10), 3.32192809488736234787, 4 * DBL_EPSILON);
  // Zero, negatives and minus infinity raise EMathError from both functions. The message is
  // checked for lg.
  for (double x : {0.0, -1.0, -std::numeric_limits<double>::infinity()}) {
    try {
      lg(x);
      ADD_FAILURE() << x;
    } catch (const EMathError& E) {
      EXPECT_STREQ(E.what(), "logarithm: invalid argument");
    }
    EXPECT_THROW(ld(x), EMathError);
  }
}

TEST(ElementaryFunctions, HyperbolicAndTrigonometric) {
  struct Case {
    double x;
  };
  // The bounds scale with cosh(x) because sinh and cosh grow like e^|x|/2, so a fixed bound would
  // be too tight at x = 10.
  for (double x : {-3.0, -0.5, 0.25, 1.0, 2.0, 10.0}) {
    EXPECT_NEAR(nuv::sinh(x), std::sinh(x), 8 * DBL_EPSILON * std::cosh(x)) << x;
    EXPECT_NEAR(nuv::cosh(x), std::cosh(x), 8 * DBL_EPSILON * std::cosh(x)) << x;
    EXPECT_NEAR(tgh(x), std::tanh(x), 8 * DBL_EPSILON) << x;
  }
  EXPECT_EQ(nuv::sinh(0), 0.0);
  EXPECT_EQ(nuv::cosh(0), 1.0);
  EXPECT_NEAR(tg(kPi / 4), 1.0, 2 * DBL_EPSILON);
  EXPECT_NEAR(cot(kPi / 4), 1.0, 2 * DBL_EPSILON);
  EXPECT_NEAR(tg(1.0), 1.5574077246549022305, 4 * DBL_EPSILON);
  EXPECT_NEAR(cot(1.0), 0.64209261593433070301, 4 * DBL_EPSILON);
  // cot at 0 raises EMathError rather than returning an infinity.
  try {
    cot(0.0);
    ADD_FAILURE();
  } catch (const EMathError& E) {
    EXPECT_STREQ(E.what(), "cotangens overflow");
  }
  // cos of a double is never exactly 0, so tg stays finite even at the double nearest pi/2.
  EXPECT_GT(tg(kPi / 2), 1e15);
}

// ---- comparisons ----

TEST(Comparisons, MinMaxTiesReturnTheFirstArgument) {
  EXPECT_EQ(nuv::Min(1, 2), 1);
  EXPECT_EQ(nuv::Min(2, 1), 1);
  EXPECT_EQ(nuv::Max(1, 2), 2);
  EXPECT_EQ(nuv::Max(2, 1), 2);
  EXPECT_FALSE(std::signbit(nuv::Min(0.0, -0.0)));  // equal: a is returned
  EXPECT_TRUE(std::signbit(nuv::Max(-0.0, 0.0)));
  // Any comparison with NaN is false, so both cases return the first argument: NaN from Min and
  // 1.0 from Max.
  EXPECT_TRUE(std::isnan(nuv::Min(NAN, 1.0)));
  EXPECT_EQ(nuv::Max(1.0, NAN), 1.0);
  // Signum never returns 0. Zero and negative zero both give 1, and any value below zero, however
  // tiny, gives -1.
  EXPECT_EQ(Signum(0), 1);
  EXPECT_EQ(Signum(-0.0), 1);
  EXPECT_EQ(Signum(-1e-300), -1);
  EXPECT_EQ(Signum(5), 1);
}

TEST(Comparisons, WithinBoundsAndRect) {
  // Both ends are inclusive and the bounds may come in either order. NaN lies in no range.
  EXPECT_TRUE(WithinBounds(1, 1, 2));
  EXPECT_TRUE(WithinBounds(2, 1, 2));
  EXPECT_TRUE(WithinBounds(1.5, 2, 1));
  EXPECT_FALSE(WithinBounds(2.5, 2, 1));
  EXPECT_FALSE(WithinBounds(NAN, 0, 1));
  // Fields in order: x bound 1, y bound 1, x bound 2, y bound 2.
  const TRectDouble R{0, 10, 5, 2};
  EXPECT_TRUE(WithinRect({0, 2}, R));
  EXPECT_TRUE(WithinRect({5, 10}, R));
  EXPECT_TRUE(WithinRect({2.5, 6}, R));
  EXPECT_FALSE(WithinRect({5.1, 6}, R));
  EXPECT_FALSE(WithinRect({2.5, 1.9}, R));
  // Bounds given the other way round are ordered first.
  EXPECT_TRUE(WithinRect({2.5, 6}, TRectDouble{5, 2, 0, 10}));
  EXPECT_FALSE(WithinRect({2.5, 11}, TRectDouble{5, 2, 0, 10}));
}

TEST(Comparisons, IntPosIntNeg) {
  struct Case {
    double x;
    int Pos, Neg;
  };
  const Case Cases[] = {{2.5, 3, 2},   {-2.5, -2, -3}, {3.5, 4, 3},         {2.0, 2, 2},
                        {-0.1, 0, -1}, {0.1, 1, 0},    {1e300, kIntMax, kIntMax}, {-1e300, kIntMin, kIntMin},
                        {2147483646.5, kIntMax, 2147483646}};
  // IntPos rounds toward plus infinity and IntNeg toward minus infinity, clamped to the int range
  // at ±1e300. 2147483646.5 shows the clamp on the upward side only, and NaN gives 0 from both.
  for (const Case& C : Cases) {
    EXPECT_EQ(IntPos(C.x), C.Pos) << C.x;
    EXPECT_EQ(IntNeg(C.x), C.Neg) << C.x;
  }
  EXPECT_EQ(IntPos(NAN), 0);
  EXPECT_EQ(IntNeg(NAN), 0);
}

TEST(Misc, EuclideanDistanceAndStrToIntDefault) {
  EXPECT_EQ(EuclideanDistance(0, 0, 3, 4), 5);
  EXPECT_EQ(EuclideanDistance(1, 1, 1, 1), 0);
  EXPECT_EQ(EuclideanDistance(-1, 2, 2, -2), 5);
  struct Case {
    const char* Text;
    int Want;
  };
  // Anything that is not one whole int gives the default: empty text, trailing characters, an
  // inner space, a lone sign or 2^31. Surrounding spaces are allowed, and both $ and 0x mark hex.
  const Case Cases[] = {{"", -7},           {"12", 12},         {" 42 ", 42},     {"-13", -13}, {"abc", -7},
                        {"12x", -7},        {"2147483648", -7}, {"-2147483648", kIntMin},    {"$FF", 255},
                        {"0x10", 16},       {"+5", 5},          {"-", -7},        {"1 2", -7}};
  for (const Case& C : Cases) EXPECT_EQ(StrToIntDefault(C.Text, -7), C.Want) << '"' << C.Text << '"';
}

TEST(Factorial, ExtendedRangeAndErrors) {
  EXPECT_EQ(Factorial(0), 1.0L);
  EXPECT_EQ(Factorial(1), 1.0L);
  EXPECT_EQ(Factorial(5), 120.0L);
  EXPECT_EQ(Factorial(20), 2432902008176640000.0L);  // exact in 64 significand bits
  // 170! is the last factorial below DBL_MAX. 171! goes past it yet must stay finite, which needs
  // Extended to reach beyond double.
  EXPECT_TRUE(std::isfinite(Factorial(170)));
  EXPECT_GT(Factorial(171), static_cast<Extended>(DBL_MAX));  // beyond double, finite in extended
  // 1000! = 4.023872600770937735437...e2567
  const Extended F1000 = Factorial(1000);
  // Dividing by 10^2567 in long double brings 1000! into double range so its leading digits can be
  // compared.
  EXPECT_NEAR(static_cast<double>(F1000 / std::pow(10.0L, 2567)), 4.0238726007709377354, 1e-15);
  // 1000 is the largest accepted argument. 1001 and negatives raise ENUVMath1Error with separate
  // messages.
  try {
    Factorial(1001);
    ADD_FAILURE();
  } catch (const ENUVMath1Error& E) {
    EXPECT_STREQ(E.what(), "Factorial: argument too big");
  }
  try {
    Factorial(-1);
    ADD_FAILURE();
  } catch (const ENUVMath1Error& E) {
    EXPECT_STREQ(E.what(), "Factorial: negative argument");
  }
}

}  // namespace
}  // namespace nuv
