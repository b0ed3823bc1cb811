// TWavelet1D: size and order rules, data access, filter alignment and edge modes on
// impulses (closed-form Daubechies coefficients as the reference), vanishing moments,
// energy preservation, perfect reconstruction, the transposed inverse, level loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "nuv/Nuv_wavelet.h"

namespace nuv {
namespace {

using Mode = TWLSigExtMode;

// The orthonormal Daubechies scaling filters in closed form.
std::vector<long double> ClosedFormFilter(int Order) {
  const long double r2 = std::sqrt(2.0L);
  if (Order == 1) return {1 / r2, 1 / r2};
  if (Order == 2) {
    const long double r3 = std::sqrt(3.0L);
    const long double d = 4 * r2;
    return {(1 + r3) / d, (3 + r3) / d, (3 - r3) / d, (1 - r3) / d};
  }
  const long double a = std::sqrt(10.0L);
  const long double b = std::sqrt(5 + 2 * a);
  const long double d = 16 * r2;
  return {(1 + a + b) / d,         (5 + a + 3 * b) / d, (10 - 2 * a + 2 * b) / d,
          (10 - 2 * a - 2 * b) / d, (5 + a - 3 * b) / d, (1 + a - b) / d};
}

std::vector<double> RandomSignal(int N, uint64_t Seed) {
  std::mt19937_64 Gen(Seed);
  std::vector<double> V(static_cast<size_t>(N));
  for (double& X : V) X = 2.0 * (static_cast<double>(Gen() >> 11) * 0x1.0p-53) - 1.0;
  return V;
}

void Load(TWavelet1D& W, const std::vector<double>& x) {
  W.SetSize(static_cast<int>(x.size()));
  for (size_t i = 0; i < x.size(); ++i) W.SetData(static_cast<int>(i) + 1, x[i]);
}

// ---- component rules ----

TEST(WaveletComponent, InitialState) {
  TWavelet1D W;
  EXPECT_EQ(W.ClassName(), "TWavelet1D");
  EXPECT_EQ(W.Size(), 256);
  EXPECT_EQ(W.Order(), 2);
  EXPECT_EQ(W.SignalExtMode(), Mode::wseWrap);
  EXPECT_EQ(W.WaveletFamily(), TWaveletFamily::wlfDaubechies);
  for (int i = 1; i <= 256; ++i) ASSERT_EQ(W.Data(i), 0.0);
  EXPECT_EQ(static_cast<int>(Mode::wseWrap), 0);
  EXPECT_EQ(static_cast<int>(Mode::wseZeroPad), 1);
  EXPECT_EQ(static_cast<int>(Mode::wseSymmetric), 2);
  EXPECT_EQ(static_cast<int>(TWaveletFamily::wlfDaubechies), 0);
}

TEST(WaveletComponent, InvalidOrders) {
  for (const int p : {0, 4, -1, 100, std::numeric_limits<int>::min()}) {
    TWavelet1D W;
    W.SetName("W1");
    W.SetOrder(3);
    try {
      W.SetOrder(p);
      ADD_FAILURE() << "no exception for " << p;
    } catch (const ENUVWaveletError& E) {
      EXPECT_EQ(E.Message(), "Component \"W1\": invalid order of Daubechies wavelet family");
    }
    EXPECT_EQ(W.Order(), 3);
  }
  TWavelet1D W;
  EXPECT_THROW(W.SetOrder(4), ENUVError);
}

TEST(WaveletComponent, SizeMustBeAPowerOfTwoUpTo2To23) {
  for (const int N : {100, 0, -8, 3, 1 << 24, (1 << 24) + 1, std::numeric_limits<int>::min()}) {
    TWavelet1D W;
    W.SetName("W2");
    W.SetData(5, 1.5);
    try {
      W.SetSize(N);
      ADD_FAILURE() << "no exception for " << N;
    } catch (const ENUVWaveletError& E) {
      EXPECT_EQ(E.Message(), "Component \"W2\": data length must be power of 2");
    }
    EXPECT_EQ(W.Size(), 256);
    EXPECT_EQ(W.Data(5), 1.5);
  }
  TWavelet1D W;
  W.SetData(1, 2.0);
  W.SetNumData(1024);
  EXPECT_EQ(W.Size(), 1024);
  for (int i = 1; i <= 1024; ++i) ASSERT_EQ(W.Data(i), 0.0);
  W.SetData(1, 2.0);
  W.SetSize(1024);  // the same size zeroes too
  EXPECT_EQ(W.Data(1), 0.0);
}

TEST(WaveletComponent, DataAccessAndClear) {
  TWavelet1D W;
  W.SetSize(8);
  for (const int i : {0, -1, 9, std::numeric_limits<int>::max()}) {
    W.SetData(i, 4.0);
    EXPECT_EQ(W.Data(i), 0.0);
  }
  W.SetData(1, 0.1);
  W.SetData(8, -1e300);
  EXPECT_EQ(W.Data(1), 0.1);
  EXPECT_EQ(W.Data(8), -1e300);
  W.SetOrder(1);  // the order keeps the data
  W.SetSignalExtMode(Mode::wseSymmetric);
  W.SetWaveletFamily(TWaveletFamily::wlfDaubechies);
  EXPECT_EQ(W.Data(1), 0.1);
  EXPECT_EQ(W.SignalExtMode(), Mode::wseSymmetric);
  W.Clear();
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(W.Data(i), 0.0);
}

TEST(WaveletComponent, OwnerDeletesIt) {
  TComponent Owner;
  auto* W = new TWavelet1D(&Owner);
  EXPECT_EQ(W->Owner(), &Owner);
  EXPECT_EQ(Owner.ComponentCount(), 1);
}

// ---- one stage on impulses ----

TEST(WaveletStage, HaarOnTwoPoints) {
  TWavelet1D W;
  W.SetOrder(1);
  W.SetSize(2);
  W.SetData(1, 1.0);
  W.SetData(2, 3.0);
  W.SingleStep(false);
  EXPECT_NEAR(W.Data(1), 2.8284271247461903, 1e-15);   // 4 / sqrt 2
  EXPECT_NEAR(W.Data(2), -1.4142135623730951, 1e-15);  // -2 / sqrt 2
  W.SingleStep(true);
  EXPECT_NEAR(W.Data(1), 1.0, 1e-15);
  EXPECT_NEAR(W.Data(2), 3.0, 1e-15);
}

TEST(WaveletStage, HaarFullDecompositionOfARamp) {
  TWavelet1D W;
  W.SetOrder(1);
  Load(W, {1, 2, 3, 4});
  W.Transform(2);
  const double s = std::sqrt(0.5);
  const double Want[4] = {5, -2, -s, -s};
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(W.Data(i), Want[i - 1], 1e-15) << i;
}

// One forward stage over the whole signal of an impulse at Pos; Want is written in the
// closed-form filter taps h (g_k = (-1)^k h_{L-1-k}).
struct ImpulseCase {
  int Order;
  Mode Ext;
  int N;
  int Pos;  // 0-based
  std::vector<double> (*Want)(const std::vector<long double>& h);
};

std::vector<double> V(std::initializer_list<long double> L) {
  std::vector<double> R;
  for (const long double x : L) R.push_back(static_cast<double>(x));
  return R;
}

TEST(WaveletStage, FilterAlignmentAndEdgeModesOnImpulses) {
  const ImpulseCase Cases[] = {
      // Order 2, N = 4: taps t = 2l - 4 + m - 1.
      {2, Mode::wseWrap, 4, 0, [](const auto& h) { return V({h[2], h[0], h[1], h[3]}); }},
      {2, Mode::wseWrap, 4, 3, [](const auto& h) { return V({h[1], h[3], -h[2], -h[0]}); }},
      {2, Mode::wseZeroPad, 4, 3, [](const auto& h) { return V({0, h[3], 0, -h[0]}); }},
      {2, Mode::wseZeroPad, 4, 0, [](const auto& h) { return V({h[2], h[0], h[1], h[3]}); }},
      {2, Mode::wseSymmetric, 4, 0, [](const auto& h) { return V({h[1] + h[2], h[0], h[1] - h[2], h[3]}); }},
      {2, Mode::wseSymmetric, 4, 1, [](const auto& h) { return V({h[0] + h[3], h[1], h[3] - h[0], -h[2]}); }},
      {2, Mode::wseSymmetric, 4, 3, [](const auto& h) { return V({0, h[3], 0, -h[0]}); }},
      // Order 3, N = 8: the two impulses read out all six taps.
      {3, Mode::wseWrap, 8, 7, [](const auto& h) { return V({h[3], h[1], 0, h[5], -h[2], -h[4], 0, -h[0]}); }},
      {3, Mode::wseWrap, 8, 6, [](const auto& h) { return V({h[2], h[0], 0, h[4], h[3], h[5], 0, h[1]}); }},
      {3, Mode::wseZeroPad, 8, 6, [](const auto& h) { return V({0, 0, 0, h[4], 0, 0, 0, h[1]}); }},
      // Order 1: no edge is ever reached.
      {1, Mode::wseSymmetric, 4, 3, [](const auto& h) { return V({0, h[1], 0, -h[0]}); }},
  };
  for (const ImpulseCase& C : Cases) {
    TWavelet1D W;
    W.SetOrder(C.Order);
    W.SetSignalExtMode(C.Ext);
    W.SetSize(C.N);
    W.SetData(C.Pos + 1, 1.0);
    W.SingleStep(false);
    const std::vector<double> Want = C.Want(ClosedFormFilter(C.Order));
    for (int i = 1; i <= C.N; ++i) {
      EXPECT_NEAR(W.Data(i), Want[static_cast<size_t>(i - 1)], 2e-16)
          << "order " << C.Order << ", mode " << static_cast<int>(C.Ext) << ", impulse " << C.Pos
          << ", coefficient " << i;
    }
  }
}

TEST(WaveletStage, LongFilterOnTwoPoints) {
  // Order 3 on a block of 2: the periodic extension folds all taps onto the two values
  // (even and odd taps each sum to 1/sqrt 2: the Haar stage); the symmetric extension
  // continues the mirror beyond the block (x0 x1 | x1 x0 | x0 x1 ...).
  const std::vector<long double> h = ClosedFormFilter(3);
  const double a = 0.75;
  const double b = -2.0;
  {
    TWavelet1D W;
    W.SetOrder(3);
    Load(W, {a, b});
    W.SingleStep(false);
    EXPECT_NEAR(W.Data(1), (a + b) / std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(W.Data(2), (a - b) / std::sqrt(2.0), 1e-15);
  }
  {
    TWavelet1D W;
    W.SetOrder(3);
    W.SetSignalExtMode(Mode::wseSymmetric);
    Load(W, {a, b});
    W.SingleStep(false);
    const long double A = h[0] * a + h[1] * b + h[2] * b + h[3] * a + h[4] * a + h[5] * b;
    // g = (h5, -h4, h3, -h2, h1, -h0) on the same taps x0 x1 x1 x0 x0 x1.
    const long double D = h[5] * a - h[4] * b + h[3] * b - h[2] * a + h[1] * a - h[0] * b;
    EXPECT_NEAR(W.Data(1), static_cast<double>(A), 1e-15);
    EXPECT_NEAR(W.Data(2), static_cast<double>(D), 1e-15);
  }
}

TEST(WaveletStage, DetailsVanishOnPolynomialsBelowTheOrder) {
  // An order-p wavelet has p vanishing moments: away from the block start (where the
  // filter reads only real samples) the details of a polynomial of degree < p are 0.
  const int N = 32;
  for (int p = 1; p <= 3; ++p) {
    std::vector<double> x(N);
    for (int n = 0; n < N; ++n) x[static_cast<size_t>(n)] = p == 1 ? 3.0 : (p == 2 ? 2.0 * n - 5 : 0.5 * n * n - 3.0 * n + 1);
    TWavelet1D W;
    W.SetOrder(p);
    Load(W, x);
    W.SingleStep(false);
    for (int l = p; l <= N / 2; ++l) {
      EXPECT_NEAR(W.Data(N / 2 + l), 0.0, 1e-12) << "order " << p << ", l = " << l;
    }
  }
}

TEST(WaveletStage, ConstantSignalHasNoDetails) {
  for (int p = 1; p <= 3; ++p) {
    TWavelet1D W;
    W.SetOrder(p);
    W.SetSize(64);
    for (int i = 1; i <= 64; ++i) W.SetData(i, 3.0);
    W.Transform(6);
    EXPECT_NEAR(W.Data(1), 3.0 * 8.0, 1e-13) << p;  // 3 sqrt(2)^6
    for (int i = 2; i <= 64; ++i) EXPECT_NEAR(W.Data(i), 0.0, 1e-14) << "order " << p << ", i = " << i;
  }
}

// ---- energy, reconstruction, transposition ----

struct OrderSize {
  int Order;
  int N;
};

class WrapTransforms : public ::testing::TestWithParam<OrderSize> {};

TEST_P(WrapTransforms, FullDecompositionIsReconstructedAndKeepsTheEnergy) {
  const auto [p, N] = GetParam();
  const std::vector<double> x = RandomSignal(N, 10 * N + p);
  TWavelet1D W;
  W.SetOrder(p);
  Load(W, x);
  int Levels = 0;
  while ((1 << Levels) < N) ++Levels;
  W.Transform(Levels);
  long double E0 = 0;
  long double E1 = 0;
  for (int i = 0; i < N; ++i) {
    E0 += static_cast<long double>(x[static_cast<size_t>(i)]) * x[static_cast<size_t>(i)];
    E1 += static_cast<long double>(W.Data(i + 1)) * W.Data(i + 1);
  }
  EXPECT_NEAR(static_cast<double>(E1 / E0), 1.0, 1e-14);
  W.InverseTransform(Levels);
  for (int i = 0; i < N; ++i) ASSERT_NEAR(W.Data(i + 1), x[static_cast<size_t>(i)], 2e-15) << i;
}

INSTANTIATE_TEST_SUITE_P(OrdersAndSizes, WrapTransforms,
                         ::testing::Values(OrderSize{1, 2}, OrderSize{1, 1024}, OrderSize{2, 2}, OrderSize{2, 4},
                                           OrderSize{2, 64}, OrderSize{2, 4096}, OrderSize{3, 2}, OrderSize{3, 4},
                                           OrderSize{3, 8}, OrderSize{3, 512}));

TEST(WaveletInverse, IsTheTransposeOfTheForwardStageInEveryMode) {
  // <F x, y> = <x, F' y> for random x, y.
  for (const Mode M : {Mode::wseWrap, Mode::wseZeroPad, Mode::wseSymmetric}) {
    for (int p = 1; p <= 3; ++p) {
      for (const int N : {2, 4, 8, 32}) {
        const std::vector<double> x = RandomSignal(N, 1 + N);
        const std::vector<double> y = RandomSignal(N, 2 + N);
        TWavelet1D A;
        TWavelet1D B;
        A.SetOrder(p);
        B.SetOrder(p);
        A.SetSignalExtMode(M);
        B.SetSignalExtMode(M);
        Load(A, x);
        Load(B, y);
        A.SingleStep(false);
        B.SingleStep(true);
        long double FxY = 0;
        long double XFy = 0;
        for (int i = 1; i <= N; ++i) {
          FxY += static_cast<long double>(A.Data(i)) * y[static_cast<size_t>(i - 1)];
          XFy += static_cast<long double>(x[static_cast<size_t>(i - 1)]) * B.Data(i);
        }
        EXPECT_NEAR(static_cast<double>(FxY), static_cast<double>(XFy), 1e-14)
            << "mode " << static_cast<int>(M) << ", order " << p << ", N = " << N;
      }
    }
  }
}

TEST(WaveletInverse, ZeroPaddingLosesTheLeadingEdge) {
  // Without the samples before the block the stage is not orthogonal: the last point
  // is read by the last filter position only (the periodic extension also reads it
  // from the first), so forward and inverse give it back scaled by h0^2 + h3^2 = 1/4.
  TWavelet1D W;
  W.SetOrder(2);
  W.SetSignalExtMode(Mode::wseZeroPad);
  W.SetSize(8);
  W.SetData(8, 1.0);
  W.SingleStep(false);
  W.SingleStep(true);
  EXPECT_NEAR(W.Data(8), 0.25, 1e-15);
  W.SetSignalExtMode(Mode::wseWrap);
  W.Clear();
  W.SetData(8, 1.0);
  W.SingleStep(false);
  W.SingleStep(true);
  EXPECT_NEAR(W.Data(8), 1.0, 1e-15);
}

// ---- levels ----

TEST(WaveletLevels, ZeroOrNegativeLevelsPerformOneStage) {
  const std::vector<double> x = RandomSignal(32, 5);
  for (const int Levels : {0, -1, -100, 1}) {
    for (const bool Inverse : {false, true}) {
      TWavelet1D A;
      TWavelet1D B;
      Load(A, x);
      Load(B, x);
      if (Inverse) {
        A.InverseTransform(Levels);
        B.PartialWLT(2, 0, true);  // the inverse starts at the coarsest block
      } else {
        A.Transform(Levels);
        B.SingleStep(false);
      }
      for (int i = 1; i <= 32; ++i) ASSERT_EQ(A.Data(i), B.Data(i)) << Levels << " " << Inverse << " " << i;
    }
  }
}

TEST(WaveletLevels, StageSequences) {
  const int N = 32;
  const std::vector<double> x = RandomSignal(N, 6);
  struct Case {
    int Levels;
    bool Inverse;
    std::vector<int> Blocks;
  };
  const Case Cases[] = {
      {3, false, {32, 16, 8}}, {5, false, {32, 16, 8, 4, 2}}, {100, false, {32, 16, 8, 4, 2}},
      {3, true, {2, 4, 8}},    {5, true, {2, 4, 8, 16, 32}},  {100, true, {2, 4, 8, 16, 32}},
  };
  for (const Case& C : Cases) {
    TWavelet1D A;
    TWavelet1D B;
    A.SetOrder(3);
    B.SetOrder(3);
    Load(A, x);
    Load(B, x);
    if (C.Inverse) {
      A.InverseTransform(C.Levels);
    } else {
      A.Transform(C.Levels);
    }
    for (const int n : C.Blocks) B.PartialWLT(n, 0, C.Inverse);
    for (int i = 1; i <= N; ++i) ASSERT_EQ(A.Data(i), B.Data(i)) << C.Levels << " " << C.Inverse << " " << i;
  }
}

TEST(WaveletLevels, PartialDecompositionIsUndoneStageByStage) {
  const int N = 64;
  const std::vector<double> x = RandomSignal(N, 8);
  TWavelet1D W;
  W.SetOrder(2);
  Load(W, x);
  W.Transform(2);  // blocks 64 and 32
  W.PartialWLT(32, 0, true);
  W.PartialWLT(64, 0, true);
  for (int i = 1; i <= N; ++i) ASSERT_NEAR(W.Data(i), x[static_cast<size_t>(i - 1)], 2e-15) << i;
}

TEST(WaveletLevels, SinglePointSignalIsLeftAlone) {
  TWavelet1D W;
  W.SetSize(1);
  W.SetData(1, 2.5);
  W.Transform(3);
  W.InverseTransform(3);
  W.SingleStep(false);
  EXPECT_EQ(W.Data(1), 2.5);
}

// ---- blocks ----

TEST(WaveletBlocks, InteriorBlockMatchesAStandaloneSignal) {
  const std::vector<double> x = RandomSignal(16, 9);
  for (const bool Inverse : {false, true}) {
    TWavelet1D W;
    W.SetOrder(2);
    W.SetSignalExtMode(Mode::wseSymmetric);
    Load(W, x);
    W.PartialWLT(4, 8, Inverse);
    TWavelet1D S;
    S.SetOrder(2);
    S.SetSignalExtMode(Mode::wseSymmetric);
    Load(S, {x[8], x[9], x[10], x[11]});
    S.SingleStep(Inverse);
    for (int i = 1; i <= 16; ++i) {
      const double Want = (i >= 9 && i <= 12) ? S.Data(i - 8) : x[static_cast<size_t>(i - 1)];
      ASSERT_EQ(W.Data(i), Want) << Inverse << " " << i;
    }
  }
}

TEST(WaveletBlocks, BlocksOutsideTheSignalOrWithoutHalvesAreIgnored) {
  const std::vector<double> x = RandomSignal(8, 10);
  struct Case {
    int n, f;
  };
  const int Max = std::numeric_limits<int>::max();
  const int Min = std::numeric_limits<int>::min();
  const Case Cases[] = {{0, 0},  {1, 0},  {-2, 0}, {3, 0},   {5, 2},   {4, 6},   {4, -1},
                        {16, 0}, {8, 1},  {2, 7},  {Max, 0}, {2, Max}, {2, Min}, {Min, 0}};
  for (const Case& C : Cases) {
    for (const bool Inverse : {false, true}) {
      TWavelet1D W;
      Load(W, x);
      W.PartialWLT(C.n, C.f, Inverse);
      for (int i = 1; i <= 8; ++i) ASSERT_EQ(W.Data(i), x[static_cast<size_t>(i - 1)]) << C.n << " " << C.f;
    }
  }
  // A non-power-of-two even block with the periodic extension wraps modulo its length.
  TWavelet1D W;
  W.SetOrder(2);
  W.SetSize(8);
  W.SetData(6, 1.0);  // point 5 = the last of the block 0..5
  W.PartialWLT(6, 0, false);
  const std::vector<long double> h = ClosedFormFilter(2);
  // l = 1 reads t = -2, -1, 0, 1 -> 4, 5, 0, 1: the impulse meets h_1 (and g_1 = -h_2).
  EXPECT_NEAR(W.Data(1), static_cast<double>(h[1]), 2e-16);
  EXPECT_NEAR(W.Data(4), static_cast<double>(-h[2]), 2e-16);
  // l = 3 reads t = 2..5: the impulse meets h_3 (and g_3 = -h_0).
  EXPECT_NEAR(W.Data(3), static_cast<double>(h[3]), 2e-16);
  EXPECT_NEAR(W.Data(6), static_cast<double>(-h[0]), 2e-16);
}

TEST(WaveletBlocks, UnknownModeValueExtendsLikeWrap) {
  const std::vector<double> x = RandomSignal(8, 11);
  TWavelet1D A;
  TWavelet1D B;
  A.SetOrder(3);
  B.SetOrder(3);
  A.SetSignalExtMode(static_cast<Mode>(9));
  Load(A, x);
  Load(B, x);
  A.Transform(3);
  B.Transform(3);
  for (int i = 1; i <= 8; ++i) ASSERT_EQ(A.Data(i), B.Data(i));
}

}  // namespace
}  // namespace nuv
