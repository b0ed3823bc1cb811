// CalcFishQ as reached through the module header: (m1 - m2)^2 / (s1^2 + s2^2) with
// the denominator floored at 1e-6.
#include <gtest/gtest.h>

#include "nuv/Nuv_math2.h"

namespace nuv {
namespace {

TEST(FishQTest, RatioAndFloor) {
  struct Case {
    double m1, m2, s1, s2, Expected;
  };
  const Case Cases[] = {
      {1.0, 1.0, 0.5, 2.0, 0.0},       // equal means
      {3.0, 1.0, 1.0, 1.0, 2.0},       // 4 / 2
      {-1.0, 2.0, 0.0, 3.0, 1.0},      // 9 / 9
      {3.0, 1.0, 0.0, 0.0, 4e6},       // 4 / 1e-6
      {0.0, 1.0, 1e-4, 1e-4, 1e6},     // 2e-8 is below the floor
  };
  for (const Case& C : Cases) EXPECT_DOUBLE_EQ(CalcFishQ(C.m1, C.m2, C.s1, C.s2), C.Expected) << C.m1 << " " << C.s1;
}

}  // namespace
}  // namespace nuv
