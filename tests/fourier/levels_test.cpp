// TFastFourier at every instruction-set level the processor offers: the forward and
// inverse transforms and every weighting window give, bit for bit, the classic
// butterfly order applied to the data weighted by the window formulas, on sizes that
// reach each part of the wide kernel (the plain order below 64 points, the tiles, the
// chunked stages, the stages over all points with an odd and an even number of
// them), also for signals of signed zeros, whose signs follow every product.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "fourier/FourierTestUtil.h"
#include "nuv/Nuv_fourier.h"
#include "nuv/platform/Simd.h"

namespace nuv {
namespace {

using fourier_test::ClassicFFT;
using fourier_test::RandomValues;

// Runs the tests once per level up to the supported one; restores the level after.
class FFTLevels : public ::testing::TestWithParam<TSimdLevel> {
 protected:
  void SetUp() override {
    if (static_cast<int>(GetParam()) > static_cast<int>(SimdLevelSupported()))
      GTEST_SKIP() << SimdLevelName(GetParam()) << " is not supported here";
    Saved = SimdLevel();
    SetSimdLevel(GetParam());
  }
  void TearDown() override { SetSimdLevel(Saved); }
  TSimdLevel Saved = TSimdLevel::slBaseline;
};

// 2^4 (plain order), 2^6 (one tile), 2^7, 2^10, 2^12 (one chunk), 2^13 and 2^14
// (one and two stages beyond the chunks), 2^17.
constexpr int kSizes[] = {16, 64, 128, 1024, 4096, 8192, 16384, 1 << 17};

void Fill(TFastFourier& F, const std::vector<double>& d) {
  for (int k = 0; k < F.SpectrumSize(); ++k) {
    F.SetRealSpec(k + 1, d[2 * static_cast<size_t>(k)]);
    F.SetImagSpec(k + 1, d[2 * static_cast<size_t>(k) + 1]);
  }
}

// The number of points of F whose real or imaginary part differs in any bit from d.
int Mismatches(const TFastFourier& F, const std::vector<double>& d) {
  int Count = 0;
  for (int k = 0; k < F.SpectrumSize(); ++k) {
    const double re = F.RealSpec(k + 1);
    const double im = F.ImagSpec(k + 1);
    if (std::memcmp(&re, &d[2 * static_cast<size_t>(k)], sizeof re) != 0 ||
        std::memcmp(&im, &d[2 * static_cast<size_t>(k) + 1], sizeof im) != 0)
      ++Count;
  }
  return Count;
}

// Random parts in [-1, 1), or zeros of random sign.
std::vector<double> Signal(int N, uint64_t Seed, bool SignedZeros) {
  std::vector<double> d = RandomValues(2 * static_cast<size_t>(N), Seed);
  if (SignedZeros)
    for (double& x : d) x = x < 0 ? -0.0 : 0.0;
  return d;
}

TEST_P(FFTLevels, ForwardAndInverseGiveTheClassicBits) {
  for (const int N : kSizes) {
    for (const bool SignedZeros : {false, true}) {
      TFastFourier F;
      F.SetSpectrumSize(N);
      for (const int Sign : {+1, -1}) {
        // Twice: the second transform finds the factors the first one prepared.
        for (int Round = 0; Round < 2; ++Round) {
          std::vector<double> d = Signal(N, 1000 * Round + N + Sign, SignedZeros);
          Fill(F, d);
          ClassicFFT(d, Sign);
          F.DoFFT(Sign);
          EXPECT_EQ(Mismatches(F, d), 0) << "N = " << N << ", direction " << Sign << ", round " << Round
                                         << (SignedZeros ? ", signed zeros" : "");
        }
      }
    }
  }
}

// The weight of point i (1-based) of N by the formulas of TFastFourier::Transform.
double WindowFormula(TFastFourierWgtWin Win, int N, int i, const std::vector<double>& User) {
  constexpr double Pi = std::numbers::pi;
  const double Nd = N;
  const double c = (i - Nd / 2) / Nd;
  switch (Win) {
    case TFastFourierWgtWin::fwTriangle: {
      const int b = i <= N / 2 ? i : N - i + 1;
      return 2.0 * b / Nd;
    }
    case TFastFourierWgtWin::fwCos2: {
      const double w = std::cos(Pi * c);
      return w * w;
    }
    case TFastFourierWgtWin::fwGauss: {
      const double a = 6.0 * (i - Nd / 2) / Nd;
      return std::exp(-(a * a) / 2.0);
    }
    case TFastFourierWgtWin::fwHamming:
      return 0.543478261 + 0.456521739 * std::cos(2.0 * Pi * c);
    case TFastFourierWgtWin::fwBlackman:
      return 0.42659 + 0.49656 * std::cos(2.0 * Pi * c) + 0.076848 * std::cos(4.0 * Pi * c);
    case TFastFourierWgtWin::fwBlkmHarris:
      return 0.35875 + 0.48829 * std::cos(2.0 * Pi * c) + 0.14128 * std::cos(4.0 * Pi * c) +
             0.01168 * std::cos(6.0 * Pi * c);
    case TFastFourierWgtWin::fwBlkmNuttall:
      return 0.3635819 + 0.4891775 * std::cos(2.0 * Pi * c) + 0.1365995 * std::cos(4.0 * Pi * c) +
             0.0106411 * std::cos(6.0 * Pi * c);
    case TFastFourierWgtWin::fwUserDef:
      return User[static_cast<size_t>(i - 1)];
    default:
      return 1.0;
  }
}

TEST_P(FFTLevels, WindowedTransformGivesTheClassicBits) {
  for (const int N : {16, 256, 8192}) {
    const std::vector<double> User = RandomValues(static_cast<size_t>(N), 7);
    TFastFourier F;
    F.SetSpectrumSize(N);
    for (int i = 1; i <= N; ++i) F.SetWgtFunction(i, User[static_cast<size_t>(i - 1)]);
    for (int w = 0; w <= static_cast<int>(TFastFourierWgtWin::fwUserDef); ++w) {
      const auto Win = static_cast<TFastFourierWgtWin>(w);
      F.SetWeightingWindow(Win);
      // Twice: the second transform of a window finds what the first one prepared.
      for (int Round = 0; Round < 2; ++Round) {
        std::vector<double> d = Signal(N, 300 + N + w + Round, false);
        Fill(F, d);
        for (int i = 1; i <= N && Win != TFastFourierWgtWin::fwRectangle; ++i) {
          const double Wgt = WindowFormula(Win, N, i, User);
          d[2 * static_cast<size_t>(i - 1)] *= Wgt;
          d[2 * static_cast<size_t>(i - 1) + 1] *= Wgt;
        }
        ClassicFFT(d, +1);
        F.Transform();
        EXPECT_EQ(Mismatches(F, d), 0) << "N = " << N << ", window " << w << ", round " << Round;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, FFTLevels,
                         ::testing::Values(TSimdLevel::slBaseline, TSimdLevel::slAVX2, TSimdLevel::slAVX512),
                         [](const ::testing::TestParamInfo<TSimdLevel>& Info) {
                           return std::string(SimdLevelName(Info.param));
                         });

}  // namespace
}  // namespace nuv
