// TFastFourier transforms: against a direct DFT, the sign convention, round trips,
// Parseval, the classic butterfly order bit for bit, and the simple signals whose
// spectra are known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

#include "fourier/FourierTestUtil.h"
#include "nuv/Nuv_fourier.h"

namespace nuv {
namespace {

using fourier_test::ClassicFFT;
using fourier_test::CplxL;
using fourier_test::DirectDFT;
using fourier_test::Load;
using fourier_test::RandomSignal;

// Tolerances below scale this machine epsilon by 4 times (log2 N + 1), because each of the log2 N
// butterfly stages adds rounding. For example, N = 256 gives 4 * 9 = 36 eps, about 8e-15.
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kPi = std::numbers::pi;

// Largest deviation of F's points from X, relative to the root of sum |X|^2.
double RelativeError(const TFastFourier& F, const std::vector<CplxL>& X) {
  // The sums use long double so that the reference side adds no rounding of its own. Err is the
  // largest absolute deviation and Norm is the sum of |X|^2. Dividing by the root of Norm makes
  // the bound independent of the signal's scale. An all-zero reference divides by 1 instead of 0,
  // so the result is the plain absolute error rather than NaN.
  long double Norm = 0;
  long double Err = 0;
  for (size_t k = 0; k < X.size(); ++k) {
    Norm += std::norm(X[k]);
    const CplxL Got(F.RealSpec(static_cast<int>(k) + 1), F.ImagSpec(static_cast<int>(k) + 1));
    Err = std::max(Err, std::abs(Got - X[k]));
  }
  return static_cast<double>(Err / std::sqrt(Norm == 0 ? 1 : Norm));
}

class FFTSizes : public ::testing::TestWithParam<int> {};

TEST_P(FFTSizes, ForwardMatchesDirectDFTWithPositiveExponent) {
  const int N = GetParam();
  // Each test adds its own base to N for the seed, so every test and size gets a distinct but
  // reproducible signal.
  const std::vector<CplxL> x = RandomSignal(static_cast<size_t>(N), 1000 + N);
  TFastFourier F;
  Load(F, x);
  F.Transform();  // rectangle window: no weighting
  const double Tol = 4 * kEps * (std::log2(static_cast<double>(N)) + 1);
  EXPECT_LE(RelativeError(F, DirectDFT(x, +1)), Tol) << "N = " << N;
}

TEST_P(FFTSizes, InverseMatchesDirectDFTWithNegativeExponentScaledByN) {
  const int N = GetParam();
  const std::vector<CplxL> x = RandomSignal(static_cast<size_t>(N), 2000 + N);
  TFastFourier F;
  Load(F, x);
  F.InverseTransform();
  std::vector<CplxL> Want = DirectDFT(x, -1);
  // The component's inverse divides by N, as ClassicFFT does for a negative sign, so the
  // extended-precision reference is scaled the same way.
  for (CplxL& z : Want) z /= static_cast<long double>(N);
  const double Tol = 4 * kEps * (std::log2(static_cast<double>(N)) + 1);
  EXPECT_LE(RelativeError(F, Want), Tol) << "N = " << N;
}

TEST_P(FFTSizes, TransformThenInverseRestoresTheData) {
  const int N = GetParam();
  const std::vector<CplxL> x = RandomSignal(static_cast<size_t>(N), 3000 + N);
  TFastFourier F;
  Load(F, x);
  F.Transform();
  F.InverseTransform();
  const double Tol = 4 * kEps * (std::log2(static_cast<double>(N)) + 1);
  // After a forward and an inverse transform the data must match the original signal x itself,
  // within the same size-dependent bound.
  EXPECT_LE(RelativeError(F, x), Tol) << "N = " << N;
}

TEST_P(FFTSizes, ParsevalThroughPowerSpectrumAndRMS) {
  const int N = GetParam();
  const std::vector<CplxL> x = RandomSignal(static_cast<size_t>(N), 4000 + N);
  long double Energy = 0;
  for (const CplxL& z : x) Energy += std::norm(z);
  TFastFourier F;
  Load(F, x);
  F.Transform();
  // Line N/2 combines the Nyquist point with itself, so it counts twice in the lines.
  const double Nyq = N >= 2 ? (std::pow(F.RealSpec(N / 2 + 1), 2) + std::pow(F.ImagSpec(N / 2 + 1), 2)) : 0.0;
  double SumPow = 0;
  for (int k = 0; k <= N / 2; ++k) SumPow += F.PowerSpec(k);
  // The comparison is absolute, so the bound is scaled by the energy. It uses 16 instead of 4
  // because the check adds up all N/2 + 1 lines.
  const double Tol = 16 * kEps * (std::log2(static_cast<double>(N)) + 1) * static_cast<double>(Energy);
  EXPECT_NEAR(SumPow - Nyq / N, static_cast<double>(Energy), Tol);
  const double R = F.RMS(0, N / 2);
  EXPECT_NEAR(R * R * N - Nyq / N, static_cast<double>(Energy), Tol);
}

// The smallest sizes are included: size 1 is the identity and size 2 is a single butterfly.
INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FFTSizes, ::testing::Values(1, 2, 4, 8, 16, 32, 256, 2048));

// memcmp compares bit patterns, so a -0.0 against +0.0 counts as a mismatch, which EXPECT_EQ would
// let pass. d is read back from F after Load, so both sides start from the same doubles, after the
// narrowing from long double.
TEST(FFTAlgorithm, SameBitsAsTheClassicButterflyOrder) {
  for (const int N : {2, 4, 8, 16, 64, 1024, 1 << 14}) {
    for (const int Sign : {+1, -1}) {
      const std::vector<CplxL> x = RandomSignal(static_cast<size_t>(N), 77 + N);
      TFastFourier F;
      Load(F, x);
      std::vector<double> d(2 * static_cast<size_t>(N));
      for (int k = 0; k < N; ++k) {
        d[2 * k] = F.RealSpec(k + 1);
        d[2 * k + 1] = F.ImagSpec(k + 1);
      }
      ClassicFFT(d, Sign);
      F.DoFFT(Sign);
      int Mismatches = 0;
      for (int k = 0; k < N; ++k) {
        const double re = F.RealSpec(k + 1);
        const double im = F.ImagSpec(k + 1);
        if (std::memcmp(&re, &d[2 * k], sizeof re) != 0 || std::memcmp(&im, &d[2 * k + 1], sizeof im) != 0)
          ++Mismatches;
      }
      EXPECT_EQ(Mismatches, 0) << "N = " << N << ", direction " << Sign;
    }
  }
}

// The same component runs every step, and the size both grows and shrinks (1024, then 8, then 2).
// Stale factors from an earlier size or direction would therefore give wrong bits. ASSERT stops at
// the first differing point.
TEST(FFTAlgorithm, OneComponentThroughSizesAndDirections) {
  // The factors kept between transforms must follow every change of size and direction.
  TFastFourier F;
  const struct {
    int N, Sign;
  } Steps[] = {{8, +1}, {8, -1}, {1024, -1}, {1024, +1}, {8, +1}, {2, -1}, {4, +1}, {4, -1}, {1024, +1}};
  // The pre-increment makes the seeds 501, 502 and so on, one signal per step.
  uint64_t Seed = 500;
  for (const auto& S : Steps) {
    const std::vector<CplxL> x = RandomSignal(static_cast<size_t>(S.N), ++Seed);
    Load(F, x);
    std::vector<double> d(2 * static_cast<size_t>(S.N));
    for (int k = 0; k < S.N; ++k) {
      d[2 * k] = F.RealSpec(k + 1);
      d[2 * k + 1] = F.ImagSpec(k + 1);
    }
    ClassicFFT(d, S.Sign);
    F.DoFFT(S.Sign);
    for (int k = 0; k < S.N; ++k) {
      ASSERT_EQ(F.RealSpec(k + 1), d[2 * k]) << S.N << " " << S.Sign << " " << k;
      ASSERT_EQ(F.ImagSpec(k + 1), d[2 * k + 1]) << S.N << " " << S.Sign << " " << k;
    }
  }
}

// EXPECT_EQ on doubles compares values, so this checks equal results up to the sign of zero, not
// the bit patterns themselves.
TEST(FFTAlgorithm, DirectionArgument) {
  const std::vector<CplxL> x = RandomSignal(64, 5);
  TFastFourier A;
  TFastFourier B;
  Load(A, x);
  Load(B, x);
  A.Transform();  // rectangle window
  B.DoFFT(+1);
  for (int k = 1; k <= 64; ++k) {
    EXPECT_EQ(A.RealSpec(k), B.RealSpec(k));
    EXPECT_EQ(A.ImagSpec(k), B.ImagSpec(k));
  }
  // Zero and negative directions are the inverse.
  for (const int Dir : {-1, 0, -7}) {
    TFastFourier C;
    TFastFourier D;
    Load(C, x);
    Load(D, x);
    C.InverseTransform();
    D.DoFFT(Dir);
    for (int k = 1; k <= 64; ++k) {
      EXPECT_EQ(C.RealSpec(k), D.RealSpec(k));
      EXPECT_EQ(C.ImagSpec(k), D.ImagSpec(k));
    }
  }
}

TEST(FFTAlgorithm, SinglePointIsItsOwnTransform) {
  TFastFourier F;
  F.SetSpectrumSize(1);
  F.SetRealSpec(1, 3.5);
  F.SetImagSpec(1, -2.0);
  F.Transform();
  EXPECT_EQ(F.RealSpec(1), 3.5);
  EXPECT_EQ(F.ImagSpec(1), -2.0);
  F.InverseTransform();
  EXPECT_EQ(F.RealSpec(1), 3.5);
  EXPECT_EQ(F.ImagSpec(1), -2.0);
  EXPECT_EQ(F.PowerSpec(0), 3.5 * 3.5 + 4.0);
  EXPECT_EQ(F.PowerSpec(1), 0.0);
}

// The sum 64 * 1.75 = 112 is exact, so the coefficient is 112 / 64 = 1.75 and PowerSpec(0) = 112^2
// / 64 = 196, all without rounding.
TEST(KnownSpectra, ConstantSignal) {
  const int N = 64;
  const double v = 1.75;
  TFastFourier F;
  F.SetSpectrumSize(N);
  for (int i = 1; i <= N; ++i) F.SetRealSpec(i, v);
  F.Transform();
  EXPECT_EQ(F.FourSerCosCoeff(0), v);  // exact: sums of equal powers of two
  EXPECT_EQ(F.PowerSpec(0), N * v * v);
  EXPECT_EQ(F.Magnitude(0), v);
  for (int k = 1; k <= N / 2; ++k) {
    EXPECT_NEAR(F.FourSerCosCoeff(k), 0.0, 8 * kEps) << k;
    EXPECT_NEAR(F.FourSerSinCoeff(k), 0.0, 8 * kEps) << k;
    EXPECT_NEAR(F.PowerSpec(k), 0.0, 1e-28) << k;
  }
}

TEST(KnownSpectra, CosineAndSineLines) {
  struct Case {
    int N, Line;
  };
  const Case Cases[] = {{16, 4}, {64, 4}, {256, 4}, {256, 17}, {1024, 100}};
  for (const Case& C : Cases) {
    const int N = C.N;
    TFastFourier Cos;
    TFastFourier Sin;
    Cos.SetSpectrumSize(N);
    Sin.SetSpectrumSize(N);
    for (int n = 0; n < N; ++n) {
      const double a = 2 * kPi * C.Line * n / N;
      Cos.SetRealSpec(n + 1, std::cos(a));
      Sin.SetRealSpec(n + 1, std::sin(a));
    }
    Cos.Transform();
    Sin.Transform();
    const double Tol = 64 * kEps;
    EXPECT_NEAR(Cos.FourSerCosCoeff(C.Line), 1.0, Tol);
    EXPECT_NEAR(Cos.FourSerSinCoeff(C.Line), 0.0, Tol);
    EXPECT_NEAR(Cos.Magnitude(C.Line), 1.0, Tol);
    // Line power is N/2, so its tolerance scales with N as well.
    EXPECT_NEAR(Cos.PowerSpec(C.Line), N / 2.0, Tol * N);
    EXPECT_NEAR(Cos.PowerMax(), N / 2.0, Tol * N);
    EXPECT_NEAR(Cos.MagniMax(), 1.0, Tol);
    // With the positive exponent a sine has its positive coefficient at line Line.
    EXPECT_NEAR(Sin.FourSerSinCoeff(C.Line), 1.0, Tol);
    EXPECT_NEAR(Sin.FourSerCosCoeff(C.Line), 0.0, Tol);
    // With the positive exponent, the sum over n of sin(a n) e^{+i a n} is i N/2 at point Line +
    // 1.
    EXPECT_NEAR(Sin.ImagSpec(C.Line + 1), N / 2.0, Tol * N);
    // Every other line from 0 to N/2 must carry no magnitude, for both signals.
    for (int k = 0; k <= N / 2; ++k) {
      if (k == C.Line) continue;
      EXPECT_NEAR(Cos.Magnitude(k), 0.0, Tol) << "N = " << N << ", k = " << k;
      EXPECT_NEAR(Sin.Magnitude(k), 0.0, Tol) << "N = " << N << ", k = " << k;
    }
  }
}

TEST(KnownSpectra, ShiftedImpulseGivesUnitPhasors) {
  // x = delta at point 1: X_k = exp(+2 pi i k / N).
  const int N = 32;
  TFastFourier F;
  F.SetSpectrumSize(N);
  // Point 2 in 1-based indexing is sample n = 1, the impulse the expected phasors assume.
  F.SetRealSpec(2, 1.0);
  F.Transform();
  for (int k = 0; k < N; ++k) {
    EXPECT_NEAR(F.RealSpec(k + 1), std::cos(2 * kPi * k / N), 4 * kEps) << k;
    EXPECT_NEAR(F.ImagSpec(k + 1), std::sin(2 * kPi * k / N), 4 * kEps) << k;
  }
  // Phase is checked only for k below N/4, where the expected angle 2 pi k / N stays below pi/2,
  // clear of any wrap at pi.
  for (int k = 1; k < N / 4; ++k) EXPECT_NEAR(F.Phase(k), 2 * kPi * k / N, 8 * kEps) << k;
}

TEST(KnownSpectra, NyquistLine) {
  // x_n = (-1)^n: everything in point N/2.
  const int N = 16;
  TFastFourier F;
  F.SetSpectrumSize(N);
  for (int n = 0; n < N; ++n) F.SetRealSpec(n + 1, n % 2 == 0 ? 1.0 : -1.0);
  F.Transform();
  // The alternating sum of N terms of plus and minus one adds up to exactly 16, so exact equality
  // holds.
  EXPECT_EQ(F.RealSpec(N / 2 + 1), N);
  EXPECT_EQ(F.FourSerCosCoeff(N / 2), 2.0);  // the point counted as its own mirror
  EXPECT_EQ(F.PowerSpec(N / 2), 2.0 * N);
  EXPECT_EQ(F.Magnitude(N / 2), 2.0);
  EXPECT_EQ(F.MagniMax(), 2.0);  // lines 1..N/2
  EXPECT_NEAR(F.PowerMax(), 0.0, 1e-25);  // lines 1..N/2-1 only
}

TEST(KnownSpectra, LargeRoundTrip) {
  const int N = 1 << 16;
  const std::vector<CplxL> x = RandomSignal(N, 99);
  TFastFourier F;
  Load(F, x);
  F.Transform();
  F.InverseTransform();
  // The bound 4 * eps * 17 is the size formula for N = 2^16, since log2 N + 1 = 17.
  EXPECT_LE(RelativeError(F, x), 4 * kEps * 17);
}

}  // namespace
}  // namespace nuv
