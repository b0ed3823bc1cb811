// TVector container: sizes, element access, ranges, events, check sums.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "nuv/Nuv_vector.h"

namespace nuv {
namespace {

// A fresh vector holds exactly one element, 0.0, and counts as empty. Two fresh vectors give the
// same check sum, which is a 64-character string.
TEST(TVectorContainer, NewVectorHasOneZeroElement) {
  TVector V;
  EXPECT_EQ(V.NrOfElem(), 1);
  EXPECT_EQ(V.Elem(1), 0.0);
  EXPECT_TRUE(V.IsEmpty());
  TVector W;
  EXPECT_EQ(V.CRCofData(), W.CRCofData());
  EXPECT_EQ(V.CRCofData().size(), 64u);
}

// Resize returns true but fires nothing when the size is already the one requested. It returns
// false for counts below 1, and fires once on a real change.
TEST(TVectorContainer, ResizeKeepsValuesAndFiresOnlyOnRealChange) {
  TVector V;
  int Changes = 0;
  V.SetOnChange([&](TObject*) { ++Changes; });
  EXPECT_TRUE(V.Resize(1));
  EXPECT_EQ(Changes, 0);
  // Zero is refused: the result is false and the vector keeps its single element.
  EXPECT_FALSE(V.Resize(0));
  EXPECT_EQ(V.NrOfElem(), 1);
  V.SetElem(1, 7.5);
  EXPECT_EQ(Changes, 1);
  // Growing from 1 to 4 fires once, keeps element 1 (7.5) and fills the new positions 2..4 with
  // 0.0.
  EXPECT_TRUE(V.Resize(4));
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(V.Elem(1), 7.5);
  EXPECT_EQ(V.Elem(4), 0.0);
  // A negative count is ignored, so the size stays at 4.
  V.SetNrOfElem(-3);
  EXPECT_EQ(V.NrOfElem(), 4);
}

// Elements are numbered 1..N, so with N = 3 the positions 0 and 4 lie outside. Writes there are
// dropped without an event, reads give 0.0, and the vector stays empty because no valid element
// was written.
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
  // Traced: (0, 0) is the only pair meaning the whole vector, 1..10. (5, 2) is exchanged to (2,
  // 5), and (-3, 0) clamps both to 1, giving (1, 1). (0, 7) with N = 3 clamps to (1, 3), and (9,
  // 9) clamps to (3, 3).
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

// 0.0 and -0.0 compare equal as doubles but differ in the sign bit, so a check sum taken from the
// stored bytes must tell them apart.
TEST(TVectorContainer, CheckSumDistinguishesSignedZero) {
  TVector A, B;
  A.SetElem(1, 0.0);
  B.SetElem(1, -0.0);
  EXPECT_NE(A.CRCofData(), B.CRCofData());
}

}  // namespace
}  // namespace nuv

namespace nuv {
namespace {

// Counts OnChange calls of a vector.
struct TChangeCounter {
  // The handler keeps the this pointer, so the counter must stay at its address as long as the
  // vector may fire OnChange.
  explicit TChangeCounter(TVector& V) {
    V.SetOnChange([this](TObject*) { ++Count; });
  }
  int Count = 0;
};

// Builds a heap vector created with Owner and holding Values at positions 1..n; the tests never
// delete it themselves.
TVector* MakeVector(std::initializer_list<double> Values, TComponent* Owner) {
  auto* V = new TVector(Owner);
  // Resize comes first because SetElem drops writes beyond the current size. An empty list asks
  // for size 0, which Resize refuses, leaving one zero element.
  V->Resize(static_cast<int>(Values.size()));
  int k = 1;
  for (const double X : Values) V->SetElem(k++, X);
  return V;
}

// Copies elements 1..N into a std::vector so whole contents can be compared with one EXPECT_EQ.
std::vector<double> Elems(const TVector& V) {
  std::vector<double> R;
  for (int k = 1; k <= V.NrOfElem(); ++k) R.push_back(V.Elem(k));
  return R;
}

TEST(TVectorContainer, CheckSumsOfKnownContents) {
  // References: zlib's crc32 of every byte position of the little-endian doubles.
  TComponent Owner;
  TVector Zero;
  EXPECT_EQ(Zero.CRCofData(), "D202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8D");
  TVector* V = MakeVector({1.0, -0.0, 2.5}, &Owner);
  EXPECT_EQ(V->CRCofData(), "FF41D912FF41D912FF41D912FF41D912FF41D912FF41D9124DE86EDB9D29A264");
  TVector* M = MakeVector({-0.0}, &Owner);
  EXPECT_EQ(M->CRCofData(), "D202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8DD202EF8D3FBA6CAD");
  // Taking the check sum only reads the data, so it must fire no OnChange event.
  TChangeCounter C(*V);
  V->CRCofData();
  EXPECT_EQ(C.Count, 0);
}

// SetVecSize ignores 0 and -7 and treats the current size 1 as no change, so no event fires until
// SetNrOfElem(3) really grows the vector.
TEST(TVectorContainer, SetVecSizeOnlyForRealChanges) {
  TVector V;
  TChangeCounter C(V);
  V.SetVecSize(0);
  V.SetVecSize(-7);
  V.SetVecSize(1);
  EXPECT_EQ(C.Count, 0);
  V.SetNrOfElem(3);
  EXPECT_EQ(V.NrOfElem(), 3);
  EXPECT_EQ(C.Count, 1);
  // Element 3 gets a nonzero value so the shrink and regrow below can show that it is not kept.
  V.SetElem(3, 9);
  V.Resize(2);  // shrinking drops element 3 ...
  V.Resize(3);  // ... and growing brings back 0.0
  EXPECT_EQ(V.Elem(3), 0.0);
}

// IsEmpty follows writes, not values: Fill(0.0) clears it although every element is still 0.0.
// Resize, AbsVal and Changed leave it set, Clear sets it again, and SetIsEmpty overrides it
// directly.
TEST(TVectorContainer, IsEmptyRules) {
  struct Case {
    const char* What;
    void (*Op)(TVector&);
    bool Want;  // IsEmpty after the operation on a fresh (empty) vector resized to 3
  };
  const Case Cases[] = {
      {"Resize", [](TVector& V) { V.Resize(5); }, true},
      {"AbsVal", [](TVector& V) { V.AbsVal(); }, true},
      {"Changed", [](TVector& V) { V.Changed(); }, true},
      {"SetElem", [](TVector& V) { V.SetElem(2, 1.0); }, false},
      {"SetElem outside", [](TVector& V) { V.SetElem(9, 1.0); }, true},
      {"Fill", [](TVector& V) { V.Fill(0.0); }, false},
      {"FillRandomUniform", [](TVector& V) { V.FillRandomUniform(0, 1); }, false},
      {"FillRandomGauss", [](TVector& V) { V.FillRandomGauss(0, 1); }, false},
      {"Fill then Clear", [](TVector& V) { V.Fill(2.0); V.Clear(); }, true},
      {"Clone", [](TVector& V) { TVector S; V.Clone(&S); }, false},
      {"Clone of nothing", [](TVector& V) { V.Clone(nullptr); }, true},
      {"SetIsEmpty", [](TVector& V) { V.SetElem(1, 1.0); V.SetIsEmpty(true); }, true},
  };
  // Each case starts from a fresh vector resized to 3 and checked empty, so the outcome depends on
  // Op alone.
  for (const Case& C : Cases) {
    TVector V;
    V.Resize(3);
    EXPECT_TRUE(V.IsEmpty());
    C.Op(V);
    EXPECT_EQ(V.IsEmpty(), C.Want) << C.What;
  }
}

TEST(TVectorContainer, LengthAndRescaling) {
  TComponent Owner;
  TVector* V = MakeVector({3, 4}, &Owner);
  // Leng is the Euclidean length: sqrt(3^2 + 4^2) = 5.
  EXPECT_EQ(V->Leng(), 5.0);
  EXPECT_EQ(V->CalcVecLeng(), 5.0);
  TChangeCounter C(*V);
  // Rescaling multiplies by 2 / 5 = 0.4, so 3 becomes 1.2 and 4 becomes 1.6, with one event for
  // the whole vector.
  V->SetLeng(2);
  EXPECT_DOUBLE_EQ(V->Elem(1), 1.2);
  EXPECT_DOUBLE_EQ(V->Elem(2), 1.6);
  EXPECT_EQ(C.Count, 1);
  V->SetVecLeng(-10);  // reverses the direction
  // The length is now 2, so the factor is -10 / 2 = -5: 1.2 becomes -6 and 1.6 becomes -8.
  EXPECT_DOUBLE_EQ(V->Elem(1), -6);
  EXPECT_DOUBLE_EQ(V->Elem(2), -8);
  // A zero vector cannot be scaled to a length, so SetLeng throws before touching any element or
  // firing an event.
  TVector* Z = MakeVector({0, 0}, &Owner);
  TChangeCounter CZ(*Z);
  try {
    Z->SetLeng(2);
    ADD_FAILURE();
  } catch (const ENUVVectorError& E) {
    EXPECT_EQ(E.Message(), "vector has zero length");  // no component prefix
  }
  EXPECT_EQ(CZ.Count, 0);
  EXPECT_EQ(Elems(*Z), (std::vector<double>{0, 0}));
}

TEST(TVectorContainer, CloneEventsAndValues) {
  struct Case {
    int DestSize;
    int WantEvents;  // resize (if the size changes) + one per element + one at the end
  };
  // Traced with a three-element source: size 1 fires one resize, three element events and one end
  // event, 5 in all. Size 3 needs no resize, giving 4, and size 7 shrinks to 3, giving 5 again.
  const Case Cases[] = {{1, 1 + 3 + 1}, {3, 3 + 1}, {7, 1 + 3 + 1}};
  TComponent Owner;
  TVector* Src = MakeVector({1.5, -2, 7}, &Owner);
  for (const Case& K : Cases) {
    TVector V;
    V.Resize(K.DestSize);
    TChangeCounter C(V);
    V.Clone(Src);
    EXPECT_EQ(C.Count, K.WantEvents) << K.DestSize;
    // The destination always ends with the source's size and values and is no longer empty.
    EXPECT_EQ(Elems(V), Elems(*Src));
    EXPECT_FALSE(V.IsEmpty());
  }
  TVector Plain;  // without a handler the bulk path gives the same result
  Plain.Clone(Src);
  EXPECT_EQ(Plain.CRCofData(), Src->CRCofData());
  TVector V;
  TChangeCounter C(V);
  // A null source leaves the destination alone and fires nothing.
  V.Clone(nullptr);
  EXPECT_EQ(C.Count, 0);
}

// Clone fixes the size before its first event and then reads the source element by element, so a
// handler that changes the source in between alters what is copied.
TEST(TVectorContainer, CloneSurvivesAHandlerThatShrinksTheSource) {
  TComponent Owner;
  TVector* Src = MakeVector({1, 2, 3, 4}, &Owner);
  TVector V;
  // The first event is the resize from 1 to 4; the handler then cuts the source down to its
  // element 1.
  V.SetOnChange([&](TObject*) { Src->Resize(1); });
  V.Clone(Src);  // reads beyond the shrunk source give 0.0
  EXPECT_EQ(Elems(V), (std::vector<double>{1, 0, 0, 0}));
}

TEST(TVectorContainer, CopyFromRanges) {
  struct Case {
    int Lo, Hi, Dest;
    std::vector<double> Want;  // destination (10, 20, 30, 40) after the copy
    int WantEvents;            // one per element written + one at the end
  };
  // The source range is ordered and clamped to 1..3, then copied from Dest on, and positions
  // outside 1..4 are dropped. Traced: (2, 9, 3) copies source 2..3 to positions 3 and 4, and (-5,
  // 1, 4) puts 1 at position 4. (1, 3, -1) maps to positions -1, 0 and 1, so only 3 lands. The end
  // event fires even when nothing is written.
  const Case Cases[] = {
      {0, 0, 1, {1, 20, 30, 40}, 2},       // (0, 0): source element 1 only
      {1, 3, 2, {10, 1, 2, 3}, 4},
      {3, 1, 1, {1, 2, 3, 40}, 4},         // reversed range
      {2, 9, 3, {10, 20, 2, 3}, 3},        // Hi clamped to 3; only what fits
      {-5, 1, 4, {10, 20, 30, 1}, 2},
      {1, 3, 5, {10, 20, 30, 40}, 1},      // nothing fits
      {1, 3, -1, {3, 20, 30, 40}, 2},      // positions below 1 skipped
  };
  TComponent Owner;
  TVector* Src = MakeVector({1, 2, 3}, &Owner);
  for (const Case& K : Cases) {
    TVector* V = MakeVector({10, 20, 30, 40}, &Owner);
    TChangeCounter C(*V);
    V->CopyFrom(Src, K.Lo, K.Hi, K.Dest);
    EXPECT_EQ(Elems(*V), K.Want) << K.Lo << ' ' << K.Hi << ' ' << K.Dest;
    EXPECT_EQ(C.Count, K.WantEvents) << K.Lo << ' ' << K.Hi << ' ' << K.Dest;
    // CopyFrom never changes the destination's size.
    EXPECT_EQ(V->NrOfElem(), 4);
  }
  TVector* V = MakeVector({1, 2, 3, 4}, &Owner);
  V->CopyFrom(V, 1, 3, 2);  // overlapping copy within one vector reads the old values
  EXPECT_EQ(Elems(*V), (std::vector<double>{1, 1, 2, 3}));
  TChangeCounter C(*V);
  // A null source fires nothing, not even the end event.
  V->CopyFrom(nullptr, 1, 1, 1);
  EXPECT_EQ(C.Count, 0);
}

// Each bulk operation fires one event for the whole vector, not one per element, so three calls
// give exactly 3.
TEST(TVectorContainer, FillClearAbsValFireOnce) {
  TComponent Owner;
  TVector* V = MakeVector({-1.5, 2, -0.0}, &Owner);
  TChangeCounter C(*V);
  V->AbsVal();
  EXPECT_EQ(Elems(*V), (std::vector<double>{1.5, 2, 0}));
  // AbsVal turns -0.0 into +0.0, which only std::signbit can show since both compare equal.
  EXPECT_FALSE(std::signbit(V->Elem(3)));
  V->Fill(-4);
  EXPECT_EQ(Elems(*V), (std::vector<double>{-4, -4, -4}));
  V->Clear();
  EXPECT_EQ(Elems(*V), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(C.Count, 3);
}

TEST(TVectorContainer, FillRandomUniformUsesTheGeneratorInOrder) {
  // In the second pair Low is above High. The bounds are not exchanged, so the width High - Low is
  // negative and values run down from 5 toward 2.
  for (const auto& [Low, High] : {std::pair{-1.0, 1.0}, std::pair{5.0, 2.0}}) {
    TVector V;
    V.Resize(5);
    TChangeCounter C(V);
    // Seeding before the fill and again before the check lets the loop replay the same Random()
    // draws, one per element in order 1..5.
    RandSeed(31);
    V.FillRandomUniform(Low, High);
    EXPECT_EQ(C.Count, 1);
    RandSeed(31);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(V.Elem(k), Low + Random() * (High - Low)) << k;
  }
}

// Leaves the process-wide GRandom cache empty (a cached value is returned without a
// uniform draw, which the generator's position shows).
void DrainGaussCache() {
  // Probe is the first uniform draw after seed 1.
  RandSeed(1);
  const double Probe = Random();
  RandSeed(1);
  // After reseeding, a cached Gaussian value comes back with no uniform draw, leaving the next
  // Random() equal to Probe. Otherwise this call drew a new pair and moved the generator on.
  GRandom();
  if (Random() != Probe) GRandom();  // that call drew a new pair: take its cached half
}

// With the cache drained and the same seed, both fills get the same standard Gaussian sequence. B
// must therefore be A scaled by 2 and shifted by 10 element by element, with one event for the
// whole fill.
TEST(TVectorContainer, FillRandomGaussScalesGRandom) {
  DrainGaussCache();
  TVector A, B;
  A.Resize(6);  // an even count consumes whole pairs and leaves the cache empty
  B.Resize(6);
  RandSeed(5);
  A.FillRandomGauss(0, 1);
  TChangeCounter C(B);
  RandSeed(5);
  B.FillRandomGauss(10, 2);
  EXPECT_EQ(C.Count, 1);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(B.Elem(k), A.Elem(k) * 2 + 10) << k;
  // Neighbouring elements differ, so each element takes its own value rather than one repeated
  // draw.
  EXPECT_NE(A.Elem(1), A.Elem(2));
}

TEST(TVectorContainer, SortExchangeForwardsItsArguments) {
  TVector V;
  std::vector<int> Got;
  TObject* Sender = nullptr;
  V.SetOnSortExchange([&](TObject* S, uint8_t What, int I1, int I2, int F, int L) {
    Sender = S;
    Got = {What, I1, I2, F, L};
  });
  V.SortExchange(2, 5, 7, 1, 9);
  // The handler receives the vector itself as the sender, followed by the five arguments in call
  // order.
  EXPECT_EQ(Sender, &V);
  EXPECT_EQ(Got, (std::vector<int>{2, 5, 7, 1, 9}));
  TVector W;
  W.SortExchange(0, 1, 2, 0, 0);  // no handler: nothing happens
}

}  // namespace
}  // namespace nuv
