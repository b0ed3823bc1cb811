// TBitFld: sizes, bit access, counting, inversion, copying and combination.
#include <gtest/gtest.h>

#include "nuv/Nuv_base.h"

namespace nuv {
namespace {

// A new TBitFld has Size -1 and no bits. SetSize(70) gives 71 bits, 0..70, so Size is the highest
// index, not the count. SetBit ignores indices outside the field and GetBit reads them as false,
// even at the int extremes.
TEST(TBitFld, SizeAndAccess) {
  TBitFld F;
  EXPECT_EQ(F.Size(), -1);
  EXPECT_FALSE(F.GetBit(0));
  F.SetBit(0, true);  // no bits yet: ignored
  EXPECT_EQ(F.CountTrueBits(), 0);
  F.SetSize(70);  // bits 0..70
  EXPECT_EQ(F.Size(), 70);
  for (const int Ix : {0, 63, 64, 70}) F.SetBit(Ix, true);
  for (const int Ix : {-1, 71, 1000, INT32_MIN, INT32_MAX}) {
    F.SetBit(Ix, true);
    EXPECT_FALSE(F.GetBit(Ix)) << Ix;
  }
  EXPECT_EQ(F.CountTrueBits(), 4);
  EXPECT_TRUE(F.GetBit(64));
  F.SetBit(64, false);
  EXPECT_FALSE(F.GetBit(64));
  EXPECT_EQ(F.CountTrueBits(), 3);
  // Clear sets every bit false but keeps the size.
  F.Clear();
  EXPECT_EQ(F.CountTrueBits(), 0);
  EXPECT_EQ(F.Size(), 70);
}

// After Invert, bits 0..10 are true (11 bits); SetSize(5) keeps 0..5 (6 bits); growing to 100
// brings 6..10 back false, so dropped bits are not restored. A negative size empties the field.
TEST(TBitFld, ResizeKeepsSurvivorsAndNewBitsStartFalse) {
  TBitFld F;
  F.SetSize(10);
  F.Invert();  // bits 0..10 true
  EXPECT_EQ(F.CountTrueBits(), 11);
  F.SetSize(5);
  EXPECT_EQ(F.CountTrueBits(), 6);
  F.SetSize(100);  // bits 6..10 were dropped: they come back false
  EXPECT_EQ(F.CountTrueBits(), 6);
  EXPECT_FALSE(F.GetBit(6));
  EXPECT_TRUE(F.GetBit(5));
  F.SetSize(-4);
  EXPECT_EQ(F.Size(), -1);
  EXPECT_EQ(F.CountTrueBits(), 0);
}

// For each size, Invert must touch exactly bits 0..Max. With Max 0 the second index is 1, outside
// the field, so Before is 1 and the inverted count is 0 + 1 - 1 = 0.
TEST(TBitFld, InvertCountsComplement) {
  for (const int Max : {0, 62, 63, 64, 127, 200}) {
    TBitFld F;
    F.SetSize(Max);
    F.SetBit(0, true);
    F.SetBit(Max / 2 + 1, true);
    const int Before = F.CountTrueBits();
    F.Invert();
    EXPECT_EQ(F.CountTrueBits(), Max + 1 - Before) << Max;
    EXPECT_FALSE(F.GetBit(Max + 1));
  }
}

// Clone takes A's size and bits, replacing B's 301 true bits; a null source and cloning onto
// itself leave B unchanged.
TEST(TBitFld, Clone) {
  TBitFld A, B;
  A.SetSize(9);
  A.SetBit(3, true);
  A.SetBit(9, true);
  B.SetSize(300);
  B.Invert();
  B.Clone(&A);
  EXPECT_EQ(B.Size(), 9);
  EXPECT_EQ(B.CountTrueBits(), 2);
  EXPECT_TRUE(B.GetBit(9));
  B.Clone(nullptr);
  EXPECT_EQ(B.Size(), 9);
  B.Clone(&B);
  EXPECT_EQ(B.CountTrueBits(), 2);
}

TEST(TBitFld, CombineWithTruthTables) {
  // Bits 0..3 of A are 0,0,1,1 and of B 0,1,0,1; Want lists the result bits 0..3.
  struct Case {
    TLogicOp Op;
    bool Want[4];
  };
  const Case Cases[] = {
      {TLogicOp::loAnd, {false, false, false, true}}, {TLogicOp::loNand, {true, true, true, false}},
      {TLogicOp::loXor, {false, true, true, false}},  {TLogicOp::loOr, {false, true, true, true}},
      {TLogicOp::loNor, {true, false, false, false}}, {TLogicOp::loXnor, {true, false, false, true}},
  };
  for (const Case& C : Cases) {
    TBitFld A, B;
    A.SetSize(3);
    B.SetSize(3);
    A.SetBit(2, true);
    A.SetBit(3, true);
    B.SetBit(1, true);
    B.SetBit(3, true);
    // CombineWith stores the result in A and keeps A's size of 3.
    A.CombineWith(&B, C.Op);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(A.GetBit(i), C.Want[i]) << static_cast<int>(C.Op) << " bit " << i;
    EXPECT_EQ(A.Size(), 3);
  }
  // loOr's numeric value is pinned at 3, so the order of the enum is part of what is checked.
  EXPECT_EQ(static_cast<int>(TLogicOp::loOr), 3);
}

// A has bits 0..130, and B has bits 0..2 with bit 1 set. NOR with B, counting bits past B's size
// as false, sets every bit of A except bit 1: 131 - 1 = 130. An out-of-range operation and a null
// other then leave A unchanged.
TEST(TBitFld, CombineWithShorterOtherAndBadOp) {
  TBitFld A, B;
  A.SetSize(130);
  B.SetSize(2);
  B.SetBit(1, true);
  A.CombineWith(&B, TLogicOp::loNor);  // beyond B's size B counts as false
  EXPECT_EQ(A.CountTrueBits(), 130);   // all but bit 1
  EXPECT_FALSE(A.GetBit(1));
  EXPECT_FALSE(A.GetBit(131));
  A.CombineWith(&B, static_cast<TLogicOp>(9));
  A.CombineWith(nullptr, TLogicOp::loAnd);
  EXPECT_EQ(A.CountTrueBits(), 130);
}

}  // namespace
}  // namespace nuv
