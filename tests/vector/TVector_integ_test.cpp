// TVector integration: the three rules, partial end cells, Newton-Cotes orders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nuv/Nuv_vector.h"

namespace nuv {
namespace {

void SetValues(TVector& V, const std::vector<double>& Values) {
  V.Resize(static_cast<int>(Values.size()));
  for (size_t i = 0; i < Values.size(); ++i) V.SetElem(static_cast<int>(i) + 1, Values[i]);
}

constexpr TIntegMethod kAll[] = {TIntegMethod::imSimple, TIntegMethod::imTrapezoidal, TIntegMethod::imSimpson};

TEST(TVectorInteg, StraightLine) {
  TVector V;
  SetValues(V, {1, 2, 3, 4, 5});
  for (const TIntegMethod M : kAll) {
    EXPECT_EQ(V.Integrate(1, 5, M), 12) << static_cast<int>(M);
    EXPECT_EQ(V.Integrate(2.5, 2.5, M), 0);
    EXPECT_EQ(V.Integrate(-10, 100, M), V.Integrate(1, 5, M));   // clamped
    EXPECT_EQ(V.Integrate(5, 1, M), V.Integrate(1, 5, M));       // ordered
  }
  // End cell (1.5..2): (1.5 + 2) / 2 * 0.5 = 0.875, then the cell 2..3: 2.5.
  EXPECT_EQ(V.Integrate(1.5, 3, TIntegMethod::imTrapezoidal), 3.375);
  EXPECT_EQ(V.Integrate(1.5, 3, TIntegMethod::imSimpson), 3.375);
  // Both ends partial: 1.25..4.5 of a straight line is (4.5^2 - 1.25^2) / 2.
  EXPECT_EQ(V.Integrate(1.25, 4.5, TIntegMethod::imTrapezoidal), (4.5 * 4.5 - 1.25 * 1.25) / 2);
  EXPECT_EQ(V.Integrate(1.25, 4.5, TIntegMethod::imSimpson), (4.5 * 4.5 - 1.25 * 1.25) / 2);
  // Inside one cell: the interpolated line, (2.2 + 2.6) / 2 * 0.4.
  EXPECT_NEAR(V.Integrate(2.2, 2.6, TIntegMethod::imTrapezoidal), 0.96, 1e-15);
}

TEST(TVectorInteg, Squares) {
  TVector V;
  SetValues(V, {1, 4, 9, 16, 25});
  EXPECT_EQ(V.Integrate(1, 3, TIntegMethod::imSimpson), 26.0 / 3);
  EXPECT_EQ(V.Integrate(1, 3, TIntegMethod::imTrapezoidal), 9);
  // Boole's rule is exact for cubics: the integral of k^2 over 1..5 is 124/3.
  EXPECT_DOUBLE_EQ(V.Integrate(1, 5, TIntegMethod::imSimpson), 124.0 / 3);
  // The three-eighths rule (m = 3) is exact too: 1..4 gives 21.
  EXPECT_DOUBLE_EQ(V.Integrate(1, 4, TIntegMethod::imSimpson), 21);
}

TEST(TVectorInteg, ExtendedClosedFormula) {
  // The extended formula with end weights 3/8, 7/6, 23/24 is exact for cubics; with
  // samples k^3 the integral from a to b is (b^4 - a^4) / 4.
  for (const int N : {6, 7, 8, 12, 40}) {
    TVector V;
    V.Resize(N);
    for (int k = 1; k <= N; ++k) V.SetElem(k, static_cast<double>(k) * k * k);
    const double Want = (std::pow(N, 4.0) - 1) / 4;
    EXPECT_NEAR(V.Integrate(1, N, TIntegMethod::imSimpson), Want, Want * 1e-14) << N;
  }
  // Weights on a constant: m = 5 gives exactly the width.
  TVector C;
  SetValues(C, {2, 2, 2, 2, 2, 2});
  EXPECT_DOUBLE_EQ(C.Integrate(1, 6, TIntegMethod::imSimpson), 10);
  // End cells are added to the rule: 0.5..? bounds 1.5..6 on a constant 2 give 9.
  EXPECT_DOUBLE_EQ(C.Integrate(1.5, 6, TIntegMethod::imSimpson), 9);
}

TEST(TVectorInteg, SimpleRule) {
  TVector V;
  SetValues(V, {2, 4, 6});
  EXPECT_NEAR(V.Integrate(1.2, 1.8, TIntegMethod::imSimple), 1.8, 1e-15);
  EXPECT_EQ(V.Integrate(1, 3, TIntegMethod::imSimple), 8);
  EXPECT_NEAR(V.Integrate(1.5, 3, TIntegMethod::imSimple), 5 * 1.5, 1e-15);  // mean of 4, 6 times 1.5
}

TEST(TVectorInteg, DegenerateInputs) {
  TVector One;
  One.SetElem(1, 7);
  for (const TIntegMethod M : kAll) EXPECT_EQ(One.Integrate(-3, 9, M), 0);
  TVector V;
  SetValues(V, {1, 2, 3});
  EXPECT_EQ(V.Integrate(1, 3, static_cast<TIntegMethod>(3)), 0);
  EXPECT_EQ(V.Integrate(1, 3, static_cast<TIntegMethod>(200)), 0);
  EXPECT_TRUE(std::isnan(V.Integrate(std::nan(""), 3, TIntegMethod::imSimpson)));
  EXPECT_EQ(V.Integrate(-INFINITY, INFINITY, TIntegMethod::imTrapezoidal), 4);
  // Positive data never give a negative result, whatever the order of the bounds.
  EXPECT_GT(V.Integrate(2.7, 1.1, TIntegMethod::imSimple), 0);
}

}  // namespace
}  // namespace nuv
