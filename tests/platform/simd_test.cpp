// The instruction-set level of the dispatched kernels: detection, the NUV_SIMD
// override and the test hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "nuv/platform/Simd.h"

using namespace nuv;

namespace {

// Restores the level in use after a test that changes it.
class SimdLevelGuard : public ::testing::Test {
 protected:
  void TearDown() override { SetSimdLevel(Saved); }
  TSimdLevel Saved = SimdLevel();
};

}  // namespace

TEST(SimdLevel, NamesOfTheLevels) {
  EXPECT_STREQ(SimdLevelName(TSimdLevel::slBaseline), "baseline");
  EXPECT_STREQ(SimdLevelName(TSimdLevel::slAVX2), "avx2");
  EXPECT_STREQ(SimdLevelName(TSimdLevel::slAVX512), "avx512");
  EXPECT_STREQ(SimdLevelName(static_cast<TSimdLevel>(9)), "unknown");
}

// The level in use is the one NUV_SIMD names, limited to what the processor offers;
// without the variable (or with an unknown name) it is the supported level. CTest
// runs this executable once per level name.
TEST(SimdLevel, FollowsTheEnvironment) {
  const char* Env = std::getenv("NUV_SIMD");
  const int Supported = static_cast<int>(SimdLevelSupported());
  int Expected = Supported;
  if (Env != nullptr)
    for (int l = 0; l <= Supported; ++l)
      if (std::strcmp(Env, SimdLevelName(static_cast<TSimdLevel>(l))) == 0) Expected = l;
  EXPECT_EQ(static_cast<int>(SimdLevel()), Expected) << "NUV_SIMD=" << (Env ? Env : "(unset)");
}

TEST_F(SimdLevelGuard, HookIsLimitedToTheSupportedLevel) {
  EXPECT_EQ(SetSimdLevel(TSimdLevel::slBaseline), TSimdLevel::slBaseline);
  EXPECT_EQ(SimdLevel(), TSimdLevel::slBaseline);
  EXPECT_EQ(SetSimdLevel(TSimdLevel::slAVX512), SimdLevelSupported());
  EXPECT_EQ(SimdLevel(), SimdLevelSupported());
}
