// Colour conversions: grey value and HSI of primaries, secondaries, greys and a few
// mixed colours (references worked out by hand from the documented formulas).
#include <gtest/gtest.h>

#include "nuv/Nuv_base.h"

namespace nuv {
namespace {

constexpr double kTol = 1e-12;

TEST(Colors, Gray) {
  struct Case {
    uint8_t R, G, B;
    double Want;
  };
  const Case Cases[] = {{0, 0, 0, 0.0},           {255, 255, 255, 255.0}, {255, 0, 0, 76.245},
                        {0, 255, 0, 149.685},     {0, 0, 255, 29.07},     {100, 100, 100, 100.0},
                        {10, 20, 30, 2.99 + 11.74 + 3.42}};
  for (const Case& C : Cases) EXPECT_NEAR(RGBtoGray(C.R, C.G, C.B), C.Want, 1e-9) << +C.R << ' ' << +C.G << ' ' << +C.B;
}

TEST(Colors, HSI) {
  struct Case {
    uint8_t R, G, B;
    double H, S, I;
  };
  const Case Cases[] = {
      {255, 0, 0, 0, 1, 1.0 / 3},          {0, 255, 0, 120, 1, 1.0 / 3},
      {0, 0, 255, 240, 1, 1.0 / 3},        {255, 255, 0, 60, 1, 2.0 / 3},
      {0, 255, 255, 180, 1, 2.0 / 3},      {255, 0, 255, 300, 1, 2.0 / 3},
      {128, 128, 128, 0, 0, 128.0 / 255},  {255, 255, 255, 0, 0, 1},
      {0, 0, 0, 0, 0, 0},
      // theta = acos(125 / sqrt(17500)) = 19.10660535086912 degrees; S = 1 - 150/350
      {200, 100, 50, 19.106605350869117, 4.0 / 7, 350.0 / 765},
      // B > G: H = 360 - acos(-100 / sqrt(34300)) in degrees
      {10, 20, 200, 237.31981605260728, 1 - 30.0 / 230, 230.0 / 765},
  };
  for (const Case& C : Cases) {
    double H = -1, S = -1, I = -1;
    RGBtoHSI(C.R, C.G, C.B, H, S, I);
    EXPECT_NEAR(H, C.H, 1e-9) << +C.R << ' ' << +C.G << ' ' << +C.B;
    EXPECT_NEAR(S, C.S, kTol);
    EXPECT_NEAR(I, C.I, kTol);
    EXPECT_GE(H, 0.0);
    EXPECT_LT(H, 360.0);
  }
}

}  // namespace
}  // namespace nuv
