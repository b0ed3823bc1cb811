// TFastFourier component: size rules and errors, element access, weighting windows,
// spectral lines, extremes and their cache, RMS and the frequency of a line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "nuv/Nuv_fourier.h"

namespace nuv {
namespace {

// Machine epsilon is the base unit for the tolerances below, which use multiples of it (4 or 16)
// to allow for rounding inside the transform.
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kPi = std::numbers::pi;

// A fresh component has 256 points, the rectangle window with every weight 1 and all data zero, so
// every extreme it reports is 0.
TEST(FastFourierComponent, InitialState) {
  TFastFourier F;
  EXPECT_EQ(F.ClassName(), "TFastFourier");
  EXPECT_EQ(F.SpectrumSize(), 256);
  EXPECT_EQ(F.WeightingWindow(), TFastFourierWgtWin::fwRectangle);
  // Point indices are 1-based and run from 1 to SpectrumSize inclusive.
  for (int i = 1; i <= 256; ++i) {
    ASSERT_EQ(F.WgtFunction(i), 1.0) << i;
    ASSERT_EQ(F.RealSpec(i), 0.0) << i;
    ASSERT_EQ(F.ImagSpec(i), 0.0) << i;
  }
  EXPECT_EQ(F.RealMax(), 0.0);
  EXPECT_EQ(F.RealMin(), 0.0);
  EXPECT_EQ(F.PowerMax(), 0.0);
}

// Pins the enum ordinals 0 to 8. SetWgtWin and SetWeightingWindow both change the window that
// WeightingWindow reads back.
TEST(FastFourierComponent, WindowOrdinals) {
  EXPECT_EQ(static_cast<int>(TFastFourierWgtWin::fwRectangle), 0);
  EXPECT_EQ(static_cast<int>(TFastFourierWgtWin::fwTriangle), 1);
  EXPECT_EQ(static_cast<int>(TFastFourierWgtWin::fwCos2), 2);
  EXPECT_EQ(static_cast<int>(TFastFourierWgtWin::fwGauss), 3);
  EXPECT_EQ(static_cast<int>(TFastFourierWgtWin::fwHamming), 4);
  EXPECT_EQ(static_cast<int>(TFastFourierWgtWin::fwBlackman), 5);
  EXPECT_EQ(static_cast<int>(TFastFourierWgtWin::fwBlkmHarris), 6);
  EXPECT_EQ(static_cast<int>(TFastFourierWgtWin::fwBlkmNuttall), 7);
  EXPECT_EQ(static_cast<int>(TFastFourierWgtWin::fwUserDef), 8);
  TFastFourier F;
  F.SetWeightingWindow(TFastFourierWgtWin::fwBlackman);
  EXPECT_EQ(F.WeightingWindow(), TFastFourierWgtWin::fwBlackman);
  F.SetWgtWin(TFastFourierWgtWin::fwGauss);
  EXPECT_EQ(F.WeightingWindow(), TFastFourierWgtWin::fwGauss);
}

// Sizes that are zero, negative, not powers of two, or above 2^23 (1 << 24 and beyond) are all
// refused. The error message names the component.
TEST(FastFourierComponent, SizeMustBeAPowerOfTwoUpTo2To23) {
  const int Bad[] = {1000, 0, -1, -256, 3, 6, 255, 1 << 24, (1 << 24) + 1, (1 << 30) + 4,
                     std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  for (const int N : Bad) {
    TFastFourier F;
    F.SetName("FFT1");
    // A point is set before the failing call so the checks after the catch can show that size,
    // data and window survived the refusal.
    F.SetRealSpec(3, 2.5);
    try {
      F.SetSpectrumSize(N);
      ADD_FAILURE() << "no exception for " << N;
    } catch (const ENUVFourierError& E) {
      EXPECT_EQ(E.Message(), "Component \"FFT1\": data length must be power of 2") << N;
    }
    EXPECT_EQ(F.SpectrumSize(), 256) << N;
    EXPECT_EQ(F.RealSpec(3), 2.5) << N;
    EXPECT_EQ(F.WgtFunction(1), 1.0) << N;
  }
  // The exception class derives from the library's root class.
  TFastFourier F;
  // SetNumData applies the same size rule, and its error can be caught as the root ENUVError.
  EXPECT_THROW(F.SetNumData(12), ENUVError);
}

// Any successful resize, even to the current 256, zeroes the data. It also zeroes the user window,
// so weights read 0 afterwards instead of the default 1.
TEST(FastFourierComponent, ResizeZeroesDataAndUserWindow) {
  for (const int N : {1, 2, 1024, 256}) {
    TFastFourier F;
    F.SetRealSpec(1, 7.0);
    F.SetImagSpec(2, -3.0);
    F.SetWgtFunction(1, 0.5);
    // Reading RealMax here fills the extremes cache, so a 0 after the resize proves the resize
    // emptied that cache.
    EXPECT_EQ(F.RealMax(), 7.0);
    F.SetSpectrumSize(N);
    EXPECT_EQ(F.SpectrumSize(), N);
    for (int i = 1; i <= N; ++i) {
      ASSERT_EQ(F.RealSpec(i), 0.0) << N << " " << i;
      ASSERT_EQ(F.ImagSpec(i), 0.0) << N << " " << i;
      ASSERT_EQ(F.WgtFunction(i), 0.0) << N << " " << i;
    }
    EXPECT_EQ(F.RealMax(), 0.0);  // the cache was invalidated
    EXPECT_EQ(F.RealSpec(N + 1), 0.0);
  }
}

// Indices outside 1..N, including INT_MIN, are ignored on write and read as 0. No in-range point
// is touched by them.
TEST(FastFourierComponent, OutOfRangeIndicesAreSilent) {
  TFastFourier F;
  F.SetSpectrumSize(8);
  for (const int i : {0, -1, 9, 1000, std::numeric_limits<int>::min()}) {
    F.SetRealSpec(i, 5.0);
    F.SetImagSpec(i, 5.0);
    F.SetWgtFunction(i, 5.0);
    EXPECT_EQ(F.RealSpec(i), 0.0);
    EXPECT_EQ(F.ImagSpec(i), 0.0);
    EXPECT_EQ(F.WgtFunction(i), 0.0);
  }
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(F.RealSpec(i), 0.0);
    EXPECT_EQ(F.ImagSpec(i), 0.0);
  }
  F.SetRealSpec(8, 1.5);
  F.SetImagSpec(1, -1.5);
  EXPECT_EQ(F.RealSpec(8), 1.5);
  EXPECT_EQ(F.ImagSpec(1), -1.5);
}

TEST(FastFourierComponent, ClearOperations) {
  TFastFourier F;
  F.SetSpectrumSize(4);
  // Refills real parts with i and imaginary parts with -i before each clear, so each check sees
  // which half was wiped.
  const auto Fill = [&F] {
    for (int i = 1; i <= 4; ++i) {
      F.SetRealSpec(i, i);
      F.SetImagSpec(i, -i);
    }
  };
  Fill();
  F.ClearReal();
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(F.RealSpec(i), 0.0);
    EXPECT_EQ(F.ImagSpec(i), -i);
  }
  Fill();
  F.ClearImag();
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(F.RealSpec(i), i);
    EXPECT_EQ(F.ImagSpec(i), 0.0);
  }
  Fill();
  F.Clear();
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(F.RealSpec(i), 0.0);
    EXPECT_EQ(F.ImagSpec(i), 0.0);
  }
}

// F is never deleted here, because constructing it with an owner registers it in that owner's
// component list.
TEST(FastFourierComponent, OwnerDeletesIt) {
  TComponent Owner;
  auto* F = new TFastFourier(&Owner);
  EXPECT_EQ(F->Owner(), &Owner);
  EXPECT_EQ(Owner.ComponentCount(), 1);
}

// ---- weighting windows ----

// With a single unit impulse at point i - 1 the transformed point 0 is the window
// value w(i) itself (every butterfly on its way multiplies by the twiddle 1).
double WindowValue(TFastFourierWgtWin Win, int N, int i) {
  TFastFourier F;
  F.SetSpectrumSize(N);
  F.SetWeightingWindow(Win);
  F.SetRealSpec(i, 1.0);
  // Transform weights the data before transforming, and RealSpec(1) then holds transformed point
  // 0.
  F.Transform();
  return F.RealSpec(1);
}

struct WindowCase {
  TFastFourierWgtWin Win;
  int i;  // 1-based point index on N = 8, c = (i - 4) / 8
  double Want;
};

// The expected values fit the window formulas in c. For example, cos2 at i = 2 has c = -0.25 and
// cos^2(pi c) = 0.5. Gauss fits exp(-18 c^2), so i = 8 with c = 0.5 gives e^-4.5. Hamming at i = 8
// is 0.543478261 - 0.456521739.
TEST(Windows, HandValuesOnEightPoints) {
  using W = TFastFourierWgtWin;
  const WindowCase Cases[] = {
      {W::fwRectangle, 1, 1.0}, {W::fwRectangle, 5, 1.0},
      {W::fwCos2, 4, 1.0}, {W::fwCos2, 2, 0.5}, {W::fwCos2, 6, 0.5}, {W::fwCos2, 8, 0.0},
      {W::fwCos2, 1, 0.1464466094067262}, {W::fwCos2, 3, 0.8535533905932737},
      {W::fwGauss, 4, 1.0}, {W::fwGauss, 8, 0.011108996538242306},       // e^-4.5
      {W::fwGauss, 2, 0.32465246735834974}, {W::fwGauss, 1, 0.07955950871822769},
      {W::fwHamming, 4, 1.0}, {W::fwHamming, 8, 0.086956522}, {W::fwHamming, 2, 0.543478261},
      {W::fwHamming, 1, 0.22066864359402477},
      {W::fwBlackman, 4, 0.999998}, {W::fwBlackman, 8, 0.006878}, {W::fwBlackman, 2, 0.349742},
      {W::fwBlackman, 1, 0.07546905673400794},
      {W::fwBlkmHarris, 4, 1.0}, {W::fwBlkmHarris, 8, 0.00006}, {W::fwBlkmHarris, 2, 0.21747},
      {W::fwBlkmNuttall, 4, 1.0}, {W::fwBlkmNuttall, 8, 0.0003628}, {W::fwBlkmNuttall, 2, 0.2269824},
  };
  for (const WindowCase& C : Cases) {
    EXPECT_NEAR(WindowValue(C.Win, 8, C.i), C.Want, 4 * kEps)
        << "window " << static_cast<int>(C.Win) << ", i = " << C.i;
  }
}

TEST(Windows, TriangleOnEightPoints) {
  const double Want[8] = {0.25, 0.5, 0.75, 1, 1, 0.75, 0.5, 0.25};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(WindowValue(TFastFourierWgtWin::fwTriangle, 8, i), Want[i - 1]) << i;
}

// The triangle is symmetric and exactly linear. Point b and its mirror N - b + 1 both weigh 2b/N,
// so b = 32 on 64 points gives 1.
TEST(Windows, TriangleRisesLinearlyOnLargerBlocks) {
  const int N = 64;
  for (int b = 1; b <= N / 2; ++b) {
    EXPECT_EQ(WindowValue(TFastFourierWgtWin::fwTriangle, N, b), 2.0 * b / N);
    EXPECT_EQ(WindowValue(TFastFourierWgtWin::fwTriangle, N, N - b + 1), 2.0 * b / N);
  }
}

// Both parts are multiplied by the same weight. The inverse transform therefore returns 2w and
// -3w, with w from the Hamming formula at c = (i - N/2) / N.
TEST(Windows, WeightsRealAndImaginaryPartsAndIsUndoneOnlyByDivision) {
  // Transform then InverseTransform gives back the weighted data.
  const int N = 16;
  TFastFourier F;
  F.SetSpectrumSize(N);
  F.SetWeightingWindow(TFastFourierWgtWin::fwHamming);
  for (int i = 1; i <= N; ++i) {
    F.SetRealSpec(i, 2.0);
    F.SetImagSpec(i, -3.0);
  }
  F.Transform();
  F.InverseTransform();
  for (int i = 1; i <= N; ++i) {
    const double w = 0.543478261 + 0.456521739 * std::cos(2 * kPi * (i - N / 2.0) / N);
    EXPECT_NEAR(F.RealSpec(i), 2.0 * w, 16 * kEps) << i;
    EXPECT_NEAR(F.ImagSpec(i), -3.0 * w, 16 * kEps) << i;
  }
}

// User weights are used as set, including negative values and values above 1. The imaginary
// impulse 2 comes back as 2 times the same weight.
TEST(Windows, UserDefinedWindow) {
  const int N = 8;
  const double User[N] = {0.0, 0.125, -1.0, 2.5, 1.0, 0.5, 3.0, -0.25};
  for (int i = 1; i <= N; ++i) {
    TFastFourier F;
    F.SetSpectrumSize(N);
    for (int j = 1; j <= N; ++j) F.SetWgtFunction(j, User[j - 1]);
    F.SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
    F.SetRealSpec(i, 1.0);
    F.SetImagSpec(i, 2.0);
    F.Transform();
    EXPECT_EQ(F.RealSpec(1), User[i - 1]) << i;
    EXPECT_EQ(F.ImagSpec(1), 2.0 * User[i - 1]) << i;
  }
  // After a size change the user window is all zeros: everything is weighted away.
  TFastFourier F;
  // The resize zeroes the user window, so choosing fwUserDef afterwards multiplies every point by
  // 0.
  F.SetSpectrumSize(N);
  F.SetWeightingWindow(TFastFourierWgtWin::fwUserDef);
  for (int i = 1; i <= N; ++i) F.SetRealSpec(i, 1.0);
  F.Transform();
  for (int i = 1; i <= N; ++i) EXPECT_EQ(F.RealSpec(i), 0.0);
}

TEST(Windows, UnknownWindowValueWeightsLikeTheRectangle) {
  // An enum value outside the named ones falls back to weight 1.
  EXPECT_EQ(WindowValue(static_cast<TFastFourierWgtWin>(42), 8, 8), 1.0);
}

// ---- spectral lines on hand-set points (N = 8) ----

// Points (0-based): 0 (3,4), 1 (1,2), 2 (0,0), 3 (0,5), 4 (-2,1), 5 (0,-1), 6 (-1,0), 7 (3,-2).
void LoadHandPoints(TFastFourier& F) {
  const double Re[8] = {3, 1, 0, 0, -2, 0, -1, 3};
  const double Im[8] = {4, 2, 0, 5, 1, -1, 0, -2};
  F.SetSpectrumSize(8);
  for (int i = 1; i <= 8; ++i) {
    F.SetRealSpec(i, Re[i - 1]);
    F.SetImagSpec(i, Im[i - 1]);
  }
}

TEST(SpectralLines, FormulasOnHandSetPoints) {
  TFastFourier F;
  LoadHandPoints(F);
  struct Line {
    int k;
    double Power, Magni, Cos, Sin, Phase;
  };
  const Line Lines[] = {
      {0, 25.0 / 8, 5.0 / 8, 3.0 / 8, 0.0, 0.0},
      {1, 18.0 / 8, 0.7071067811865476, 0.5, 0.5, 1.1071487177940904},  // atan 2
      {2, 1.0 / 8, 1.0 / 8, -1.0 / 8, 0.0, -kPi / 2},                    // X_2 = 0: -pi/2
      {3, 26.0 / 8, 6.0 / 8, 0.0, 6.0 / 8, kPi / 2},                     // Re 0, Im > 0
      {4, 10.0 / 8, 4.0 / 8, -4.0 / 8, 0.0, -0.4636476090008061},        // atan(-1/2)
      {-1, 0, 0, 0, 0, 0},
      {5, 0, 0, 0, 0, 0},
      {100, 0, 0, 0, 0, 0},
  };
  for (const Line& L : Lines) {
    EXPECT_EQ(F.PowerSpec(L.k), L.Power) << L.k;
    EXPECT_NEAR(F.Magnitude(L.k), L.Magni, kEps) << L.k;
    EXPECT_EQ(F.FourSerCosCoeff(L.k), L.Cos) << L.k;
    EXPECT_EQ(F.FourSerSinCoeff(L.k), L.Sin) << L.k;
    EXPECT_NEAR(F.Phase(L.k), L.Phase, kEps) << L.k;
  }
}

TEST(SpectralLines, PhaseOfARealPartZeroPoint) {
  struct Case {
    double Re, Im, Want;
  };
  const Case Cases[] = {{0, 0, -kPi / 2}, {0, -3, -kPi / 2}, {0, 2, kPi / 2}, {0, -0.0, -kPi / 2},
                        {1, 1, kPi / 4},  {-1, 1, -kPi / 4}, {-1, -1, kPi / 4}};
  for (const Case& C : Cases) {
    TFastFourier F;
    F.SetSpectrumSize(4);
    F.SetRealSpec(2, C.Re);
    F.SetImagSpec(2, C.Im);
    EXPECT_NEAR(F.Phase(1), C.Want, kEps) << C.Re << " " << C.Im;
  }
}

// RMS swaps reversed bounds and clamps them to 0..N/2 before summing the power numerators. For
// example, {10, 2} becomes 2..4, giving 1 + 26 + 10 = 37. {-3, -1} clamps to 0..0, giving 25.
TEST(SpectralLines, RMSClampsAndOrdersItsBounds) {
  TFastFourier F;
  LoadHandPoints(F);  // P_0..P_4 = 25, 18, 1, 26, 10
  struct Case {
    int a, b;
    double Sum;
  };
  const Case Cases[] = {{0, 4, 80}, {1, 3, 45}, {3, 1, 45}, {-5, 100, 80}, {10, 2, 37},
                        {-3, -1, 25}, {4, 4, 10}, {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 80}};
  for (const Case& C : Cases) EXPECT_EQ(F.RMS(C.a, C.b), std::sqrt(C.Sum) / 8) << C.a << " " << C.b;
}

// ---- extremes ----

TEST(Extremes, ValuesOfHandSetPoints) {
  TFastFourier F;
  LoadHandPoints(F);
  EXPECT_EQ(F.RealMax(), 3.0);
  EXPECT_EQ(F.RealMin(), -2.0);
  EXPECT_EQ(F.ImagMax(), 5.0);
  EXPECT_EQ(F.ImagMin(), -2.0);
  EXPECT_EQ(F.PowerMax(), 26.0 / 8);  // line 3
  EXPECT_EQ(F.MagniMax(), 6.0 / 8);   // line 3
  F.CalcMaxValues();
  EXPECT_EQ(F.RealMax(), 3.0);
}

TEST(Extremes, PowerMaxNeedsFourPointsAndSkipsTheNyquistLine) {
  TFastFourier F;
  F.SetSpectrumSize(2);
  F.SetRealSpec(1, 1.0);
  F.SetRealSpec(2, -6.0);
  EXPECT_EQ(F.PowerMax(), 0.0);
  EXPECT_EQ(F.MagniMax(), 12.0 / 2);  // line 1 = N/2 is included
  F.SetSpectrumSize(1);
  F.SetRealSpec(1, 4.0);
  EXPECT_EQ(F.PowerMax(), 0.0);
  EXPECT_EQ(F.MagniMax(), 0.0);
  EXPECT_EQ(F.RealMax(), 4.0);
  EXPECT_EQ(F.RealMin(), 4.0);
  EXPECT_EQ(F.ImagMax(), 0.0);
}

// Every mutator, clear and transform invalidates the extremes cache. The forward transform is
// unnormalised: the unit impulse becomes all ones, the inverse restores the impulse, and DoFFT(+1)
// spreads it again like Transform.
TEST(Extremes, EveryModificationInvalidatesTheCache) {
  TFastFourier F;
  LoadHandPoints(F);
  ASSERT_EQ(F.RealMax(), 3.0);
  F.SetRealSpec(2, 10.0);
  EXPECT_EQ(F.RealMax(), 10.0);
  F.SetImagSpec(2, -10.0);
  EXPECT_EQ(F.ImagMin(), -10.0);
  F.ClearImag();
  EXPECT_EQ(F.ImagMin(), 0.0);
  F.ClearReal();
  EXPECT_EQ(F.RealMax(), 0.0);
  F.SetRealSpec(1, 1.0);
  EXPECT_EQ(F.RealMax(), 1.0);
  F.Clear();
  EXPECT_EQ(F.RealMax(), 0.0);
  // A transform of an impulse spreads it over all points.
  F.SetRealSpec(1, 1.0);
  EXPECT_EQ(F.RealMin(), 0.0);
  F.Transform();
  EXPECT_EQ(F.RealMin(), 1.0);
  F.InverseTransform();
  EXPECT_NEAR(F.RealMin(), 0.0, 4 * kEps);
  F.DoFFT(+1);
  EXPECT_NEAR(F.RealMin(), 1.0, 4 * kEps);
}

// ---- frequencies ----

TEST(Frequencies, LineOfFreqInvertsFreqOfLine) {
  // FreqOfLine returns k/(T N) and LineOfFreq inverts it exactly for every k in 1..N/2. For
  // example, N = 8, T = 0.001 and k = 2 give 250.
  for (const int N : {2, 8, 256, 4096}) {
    TFastFourier F;
    F.SetSpectrumSize(N);
    for (const double T : {1.0, 0.001, 3.7e-5, 250.0}) {
      for (int k = 1; k <= N / 2; ++k) {
        const double f = F.FreqOfLine(k, T);
        ASSERT_NEAR(f, k / (T * N), 1e-15 * f);
        ASSERT_EQ(F.LineOfFreq(f, T), k) << N << " " << T << " " << k;
      }
    }
  }
}

TEST(Frequencies, LinesOutsideTheSpectrumGiveZero) {
  TFastFourier F;
  F.SetSpectrumSize(16);
  EXPECT_EQ(F.FreqOfLine(0, 1.0), 0.0);
  EXPECT_EQ(F.FreqOfLine(9, 1.0), 0.0);
  EXPECT_EQ(F.FreqOfLine(-1, 1.0), 0.0);
  EXPECT_EQ(F.FreqOfLine(8, 0.5), 1.0);
  // A sample time of 0 has no frequency (instead of an infinite one).
  EXPECT_EQ(F.FreqOfLine(3, 0.0), 0.0);
  EXPECT_EQ(F.FreqOfLine(3, std::numeric_limits<double>::quiet_NaN()), 0.0);
}

// LineOfFreq rounds f T N half to even and returns 0 for anything outside 0..N/2 or non-finite.
// For example, 2.5 gives 2, 3.5 gives 4 and 8.5 gives 8, while 8.6 rounds to 9 > 8 and gives 0.
// The 1e300 * 1e300 product overflows to infinity and also gives 0.
TEST(Frequencies, LineOfFreqRoundsHalvesToEvenAndRejectsOtherValues) {
  TFastFourier F;
  F.SetSpectrumSize(16);
  const double Inf = std::numeric_limits<double>::infinity();
  struct Case {
    double f, T;
    int Want;
  };
  // The last case gives 1.0 * (4/16) * 16 = 4.
  const Case Cases[] = {
      {2.5 / 16, 1.0, 2}, {3.5 / 16, 1.0, 4}, {0.5 / 16, 1.0, 0}, {1.5 / 16, 1.0, 2},
      {8.4 / 16, 1.0, 8}, {8.5 / 16, 1.0, 8}, {8.6 / 16, 1.0, 0}, {-3.0 / 16, 1.0, 0},
      {0.0, 1.0, 0},      {1e300, 1e300, 0},  {Inf, 1.0, 0},      {-Inf, 1.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 1.0, 0},         {1.0, 4.0 / 16, 4},
  };
  for (const Case& C : Cases) EXPECT_EQ(F.LineOfFreq(C.f, C.T), C.Want) << C.f << " " << C.T;
}

}  // namespace
}  // namespace nuv
