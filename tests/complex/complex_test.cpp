// Complex numbers: arithmetic, the guarded division, exact and tolerant tests, polar form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <typeinfo>

#include "nuv/Nuv_complex.h"

namespace nuv {
namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;
constexpr Extended kEps = std::numeric_limits<Extended>::epsilon();
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();

// Restores the tolerance after a test that changes it.
class CpxNearZeroGuard {
 public:
  CpxNearZeroGuard() : FSaved(CpxNearZero) {}
  ~CpxNearZeroGuard() { CpxNearZero = FSaved; }

 private:
  Extended FSaved;
};

void ExpectCpx(const TComplex& z, Extended re, Extended im) {
  EXPECT_EQ(z.re, re);
  EXPECT_EQ(z.im, im);
}

TEST(Complex, ConstantsAndConstruction) {
  ExpectCpx(COMPLEX_0, 0, 0);
  ExpectCpx(COMPLEX_1, 1, 0);
  ExpectCpx(Cpx(2.5L, -1), 2.5L, -1);
  EXPECT_EQ(CpxNearZero, 1e-15L);
  EXPECT_EQ(sizeof(TComplex), 2 * sizeof(Extended));
}

TEST(Complex, Arithmetic) {
  ExpectCpx(CpxMult(Cpx(1, 2), Cpx(3, 4)), -5, 10);
  ExpectCpx(CpxAdd(Cpx(1, 2), Cpx(3, -4)), 4, -2);
  ExpectCpx(CpxSub(Cpx(1, 2), Cpx(3, -4)), -2, 6);
  ExpectCpx(CpxNeg(Cpx(1, -2)), -1, 2);
  ExpectCpx(CpxConj(Cpx(1, -2)), 1, 2);
  EXPECT_EQ(CpxAbs(Cpx(3, 4)), 5);
  EXPECT_EQ(CpxAbs(Cpx(-5, 12)), 13);
  EXPECT_EQ(CpxAbsSqr(Cpx(3, 4)), 25);
  // Extended precision: 1 + 2^-60 survives, which a double would round away.
  const Extended Tiny = std::ldexp(1.0L, -60);
  EXPECT_EQ(CpxAdd(COMPLEX_1, Cpx(Tiny, 0)).re - 1, Tiny);
  // No scaling: squares beyond the extended range overflow.
  EXPECT_TRUE(std::isinf(CpxAbs(Cpx(1e3000L, 1e3000L))));
}

TEST(Complex, Division) {
  ExpectCpx(CpxDiv(COMPLEX_1, Cpx(0, 1)), 0, -1);
  ExpectCpx(CpxDiv(Cpx(-5, 10), Cpx(3, 4)), 1, 2);
  ExpectCpx(CpxDiv(Cpx(4, 2), Cpx(2, 0)), 2, 1);
  const TComplex Q = CpxDiv(Cpx(1, 1), Cpx(1, 2));  // (1 + i)/(1 + 2i) = 0.6 - 0.2i
  EXPECT_NEAR(static_cast<double>(Q.re), 0.6, 2 * static_cast<double>(kEps));
  EXPECT_NEAR(static_cast<double>(Q.im), -0.2, 2 * static_cast<double>(kEps));
}

TEST(Complex, DivisionFaultsRaise) {
  const TComplex Divisors[] = {COMPLEX_0, Cpx(1e-3000L, 0), Cpx(kInf, 0), Cpx(1, std::nanl(""))};
  for (const TComplex& b : Divisors) {
    try {
      CpxDiv(Cpx(1, 1), b);
      ADD_FAILURE() << static_cast<double>(b.re);
    } catch (const ENUVComplexError& E) {
      EXPECT_STREQ(E.what(), "CpxDiv: division by zero");
    }
  }
  // A quotient beyond the extended range is a fault of the division too.
  EXPECT_THROW(CpxDiv(Cpx(1e4000L, 0), Cpx(1e-2000L, 0)), ENUVComplexError);  // d = 1e-4000 is fine
  EXPECT_THROW(CpxDiv(Cpx(kInf, 0), COMPLEX_1), ENUVComplexError);
  EXPECT_THROW(CpxDiv(COMPLEX_0, COMPLEX_0), ENUVError);  // derives from the library's root class
}

TEST(Complex, ExactAndTolerantTests) {
  const TComplex a = Cpx(0.5L, 0);
  const TComplex b = Cpx(0.5L + std::ldexp(1.0L, -52), 0);
  EXPECT_FALSE(CpxIsEqual(a, b));
  EXPECT_TRUE(CpxIsNearEqual(a, b));
  EXPECT_TRUE(CpxIsEqual(a, Cpx(0.5L, 0)));
  EXPECT_FALSE(CpxIsEqual(Cpx(1, 2), Cpx(1, 2.0000001L)));
  EXPECT_TRUE(CpxIsZero(Cpx(1e-16L, -1e-16L)));
  EXPECT_FALSE(CpxIsZero(Cpx(0, 2e-15L)));
  EXPECT_FALSE(CpxIsNearEqual(Cpx(0, 0), Cpx(0, 2e-15L)));
}

TEST(Complex, ToleranceIsReadAtEveryTestAndStrict) {
  CpxNearZeroGuard Guard;
  CpxNearZero = 1e-20L;
  EXPECT_FALSE(CpxIsZero(Cpx(1e-16L, -1e-16L)));
  EXPECT_FALSE(CpxIsNearEqual(Cpx(0.5L, 0), Cpx(0.5L + std::ldexp(1.0L, -52), 0)));
  CpxNearZero = 0.25L;
  // A part equal to the tolerance in magnitude counts as non-zero; a difference equal
  // to it counts as different.
  EXPECT_FALSE(CpxIsZero(Cpx(0.25L, 0)));
  EXPECT_FALSE(CpxIsZero(Cpx(0, -0.25L)));
  EXPECT_TRUE(CpxIsZero(Cpx(0.125L, -0.125L)));
  EXPECT_FALSE(CpxIsNearEqual(Cpx(1, 0), Cpx(1.25L, 0)));
  EXPECT_TRUE(CpxIsNearEqual(Cpx(1, 0), Cpx(1.125L, -0.125L)));
}

TEST(Complex, PolarForm) {
  struct Case {
    TComplex z;
    Extended r, phi;
  };
  const Case Cases[] = {
      {Cpx(-1, 0), 1, kPi},      {COMPLEX_0, 0, 0},          {Cpx(0, 2), 2, kPi / 2},
      {Cpx(0, -2), 2, -kPi / 2}, {Cpx(1, 1), std::sqrt(2.0L), kPi / 4}, {Cpx(-3, -4), 5, std::atan2(-4.0L, -3.0L)},
      {Cpx(-1, -0.0L), 1, kPi},  // the negative zero does not leave (-pi, pi]
  };
  for (const Case& C : Cases) {
    const TComplexPolar P = ConvertRectToPolar(C.z);
    EXPECT_NEAR(static_cast<double>(P.r), static_cast<double>(C.r), 4 * static_cast<double>(kEps));
    EXPECT_EQ(P.phi, C.phi) << static_cast<double>(C.z.re) << ' ' << static_cast<double>(C.z.im);
    const TComplex Back = ConvertPolarToRect(P);
    EXPECT_NEAR(static_cast<double>(Back.re), static_cast<double>(C.z.re), 1e-17);
    EXPECT_NEAR(static_cast<double>(Back.im), static_cast<double>(C.z.im), 1e-17);
  }
  const TComplex z = ConvertPolarToRect(TComplexPolar{2, kPi / 3});
  EXPECT_NEAR(static_cast<double>(z.re), 1.0, 1e-17);
  EXPECT_NEAR(static_cast<double>(z.im), std::sqrt(3.0), 4e-16);
}

}  // namespace
}  // namespace nuv
