// TVector container: sizes, element access, ranges, events, check sums.
#include <gtest/gtest.h>

#include "nuv/Nuv_vector.h"

namespace nuv {
namespace {

TEST(TVectorContainer, NewVectorHasOneZeroElement) {
  TVector V;
  EXPECT_EQ(V.NrOfElem(), 1);
  EXPECT_EQ(V.Elem(1), 0.0);
  EXPECT_TRUE(V.IsEmpty());
  TVector W;
  EXPECT_EQ(V.CRCofData(), W.CRCofData());
  EXPECT_EQ(V.CRCofData().size(), 64u);
}

TEST(TVectorContainer, ResizeKeepsValuesAndFiresOnlyOnRealChange) {
  TVector V;
  int Changes = 0;
  V.SetOnChange([&](TObject*) { ++Changes; });
  EXPECT_TRUE(V.Resize(1));
  EXPECT_EQ(Changes, 0);
  EXPECT_FALSE(V.Resize(0));
  EXPECT_EQ(V.NrOfElem(), 1);
  V.SetElem(1, 7.5);
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(V.Resize(4));
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(V.Elem(1), 7.5);
  EXPECT_EQ(V.Elem(4), 0.0);
  V.SetNrOfElem(-3);
  EXPECT_EQ(V.NrOfElem(), 4);
}

TEST(TVectorContainer, OutOfRangeAccessIsSilent) {
  TVector V;
  V.Resize(3);
  int Changes = 0;
  V.SetOnChange([&](TObject*) { ++Changes; });
  V.SetElem(0, 5);
  V.SetElem(4, 5);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(V.Elem(0), 0.0);
  EXPECT_EQ(V.Elem(4), 0.0);
  EXPECT_TRUE(V.IsEmpty());
}

TEST(TVectorContainer, MakeValidElemRange) {
  struct Case {
    int N, Lo, Hi, WantLo, WantHi;
  };
  const Case Cases[] = {{10, 0, 0, 1, 10}, {10, 5, 2, 2, 5}, {10, -3, 0, 1, 1}, {3, 0, 7, 1, 3}, {3, 9, 9, 3, 3}};
  for (const Case& C : Cases) {
    TVector V;
    V.Resize(C.N);
    int Lo = C.Lo, Hi = C.Hi;
    V.MakeValidElemRange(Lo, Hi);
    EXPECT_EQ(Lo, C.WantLo) << C.Lo << ' ' << C.Hi;
    EXPECT_EQ(Hi, C.WantHi) << C.Lo << ' ' << C.Hi;
  }
}

TEST(TVectorContainer, CheckSumDistinguishesSignedZero) {
  TVector A, B;
  A.SetElem(1, 0.0);
  B.SetElem(1, -0.0);
  EXPECT_NE(A.CRCofData(), B.CRCofData());
}

}  // namespace
}  // namespace nuv
