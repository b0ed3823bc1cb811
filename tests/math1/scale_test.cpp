// 1-2-5 rounding, plot-scale layout and degree rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nuv/Nuv_math1.h"

namespace nuv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Round125, NearestSeriesMember) {
  struct Case {
    double x, Want;
  };
  const Case Cases[] = {{0.14, 0.1},   {0.16, 0.2},  {2.9, 2},      {3.5, 5},   {7.9, 5},     {9, 10},
                        {-3.5, -5},    {0, 0},       {1, 1},        {10, 10},   {100, 100},   {0.001, 0.001},
                        {1.49, 1},     {1.51, 2},    {2.99, 2},     {3.01, 5},  {7.99, 5},    {8.01, 10},
                        {1234, 1000},  {-0.07, -0.05}, {4.5e-7, 5e-7}, {2e20, 2e20}};
  for (const Case& C : Cases) EXPECT_DOUBLE_EQ(Round125(C.x), C.Want) << C.x;
  EXPECT_EQ(Round125(kInf), kInf);
  EXPECT_EQ(Round125(-kInf), -kInf);
  EXPECT_TRUE(std::isnan(Round125(NAN)));
}

TEST(Round125, DirectedRounding) {
  struct Case {
    double x, Pos, Neg;
  };
  const Case Cases[] = {{1.2, 2, 1},       {-1.2, -1, -2},  {120, 200, 100},  {1, 1, 1},
                        {-1, -1, -1},      {3, 5, 2},       {-3, -2, -5},     {6, 10, 5},
                        {-6, -5, -10},     {0.03, 0.05, 0.02}, {0, 0, 0},     {10, 10, 10}};
  for (const Case& C : Cases) {
    EXPECT_DOUBLE_EQ(RoundPos125(C.x), C.Pos) << C.x;
    EXPECT_DOUBLE_EQ(RoundNeg125(C.x), C.Neg) << C.x;
  }
  EXPECT_EQ(RoundPos125(kInf), kInf);
  EXPECT_TRUE(std::isnan(RoundNeg125(NAN)));
}

TEST(CalcScalePars, Examples) {
  struct Case {
    int NTicks;
    Extended Low, High;
    Extended WantFirst, WantDist;
    int WantSub;
  };
  const Case Cases[] = {
      {4, 0, 10, 0, 2, 4},       // ratio 2.5: step 2
      {5, 0, 10, 0, 1, 5},       // exact ratio 2 selects the smaller step 1
      {10, 0, 10, 0, 1, 5},      // exact ratio 1
      {4, 10, 0, 10, -2, 4},     // falling scale
      {3, 0, 1, 0, 0.2L, 4},     // ratio 1/3: step 0.2
      {0, 0.5L, 30, 1, 1, 1},    // unit steps, wide range
      {0, 0.5L, 3, 1, 1, 5},     // unit steps, narrow range
      {7, 3, 3, 3, 0, 1},        // empty scale
      {4, 0.13L, 1.9L, 0.2L, 0.2L, 4},   // ratio 0.4425: step 0.2, first tick above 0.13
      {5, -7, 93, 0, 10, 5},     // exact ratio 20 selects step 10; first multiple not before -7 is 0
      {10, 1000, 1030, 1000, 2, 4},  // ratio 3: step 2
      {2, 0, 1e6L, 0, 2e5L, 4},     // exact ratio 5e5 selects step 2e5
      {1, 0, 7e5L, 0, 5e5L, 5},     // ratio 7e5: step 5e5
  };
  for (const Case& C : Cases) {
    Extended First = -99, Dist = -99;
    uint16_t Sub = 99;
    CalcScalePars(C.NTicks, C.Low, C.High, First, Dist, Sub);
    const Extended Tol = 1e-15L * (1 + std::fabs(C.WantDist));
    EXPECT_NEAR(static_cast<double>(Dist), static_cast<double>(C.WantDist), static_cast<double>(Tol))
        << C.NTicks << ' ' << static_cast<double>(C.Low) << ' ' << static_cast<double>(C.High);
    EXPECT_NEAR(static_cast<double>(First), static_cast<double>(C.WantFirst),
                static_cast<double>(1e-12L * (1 + std::fabs(C.WantFirst))))
        << C.NTicks << ' ' << static_cast<double>(C.Low) << ' ' << static_cast<double>(C.High);
    EXPECT_EQ(Sub, C.WantSub) << C.NTicks << ' ' << static_cast<double>(C.Low);
  }
}

TEST(CalcScalePars, TerminatesBelowTheResolutionOfLow) {
  // The span is a few units in the last place of Low: stepping by Distance no longer
  // changes the first tick, and the search must still end.
  const Extended Low = 1e19L;
  const Extended High = Low + 4096;
  Extended First = 0, Dist = 0;
  uint16_t Sub = 0;
  CalcScalePars(std::numeric_limits<int>::max(), Low, High, First, Dist, Sub);
  EXPECT_GT(Dist, 0);
  EXPECT_LT(Dist, 1e-5L);
  EXPECT_NEAR(static_cast<double>(First), 1e19, 1e5);
  // Non-finite and negative inputs end too.
  CalcScalePars(5, 0, std::numeric_limits<Extended>::infinity(), First, Dist, Sub);
  CalcScalePars(-5, 0, 10, First, Dist, Sub);
  EXPECT_TRUE(std::isnan(Dist));
  CalcScalePars(5, std::numeric_limits<Extended>::quiet_NaN(), 10, First, Dist, Sub);
}

TEST(RoundDegrees, StepTable) {
  struct Case {
    int D, M, S;
    bool Up;
    int WantD, WantM, WantS;
  };
  const Case Cases[] = {
      {0, 50, 0, true, 1, 0, 0},      // past 30 minutes upwards: one degree
      {47, 30, 0, false, 30, 0, 0},
      {47, 30, 0, true, 60, 0, 0},
      {0, 0, 0, true, 0, 0, 0},
      {0, 0, 0, false, 0, 0, 0},
      {-1, 5, 5, true, 0, 0, 0},      // a negative part zeroes all three
      {3, -5, 5, false, 0, 0, 0},
      {400, 10, 10, true, 360, 0, 0},
      {400, 0, 0, false, 360, 0, 0},
      {1, 0, 0, true, 1, 0, 0},
      {1, 1, 0, true, 2, 0, 0},
      {4, 0, 0, false, 3, 0, 0},
      {0, 0, 50, true, 0, 1, 0},      // past 30 seconds upwards: one minute
      {0, 0, 50, false, 0, 0, 30},
      {0, 70, 0, false, 0, 30, 0},    // minutes above 59 count as 59
      {0, 20, 10, true, 0, 30, 0},    // 20' 10" lies above 20'
      {0, 20, 10, false, 0, 20, 0},
      {0, 0, 4, true, 0, 0, 5},
      {0, 0, 4, false, 0, 0, 3},
      {0, 0, 99, false, 0, 0, 30},    // seconds above 59 count as 59
      {0, 1, 0, false, 0, 1, 0},
  };
  for (const Case& C : Cases) {
    int D = C.D, M = C.M, S = C.S;
    RoundDegrees(D, M, S, C.Up);
    EXPECT_EQ(D, C.WantD) << C.D << ' ' << C.M << ' ' << C.S << ' ' << C.Up;
    EXPECT_EQ(M, C.WantM) << C.D << ' ' << C.M << ' ' << C.S << ' ' << C.Up;
    EXPECT_EQ(S, C.WantS) << C.D << ' ' << C.M << ' ' << C.S << ' ' << C.Up;
  }
}

}  // namespace
}  // namespace nuv
