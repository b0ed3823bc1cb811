// TSLine: parameters and their invariant, constructions, derived quantities,
// intersections, angles, distances, coordinates on the line, clipping to a box.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <type_traits>

#include "nuv/Nuv_sline.h"

namespace nuv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEps = DBL_EPSILON;

static_assert(std::is_base_of_v<Exception, ENUVSLineError>);
static_assert(!std::is_base_of_v<ENUVError, ENUVSLineError>);

// Runs Action and expects ENUVSLineError with exactly Message.
void ExpectSLineError(const std::function<void()>& Action, const std::string& Message) {
  try {
    Action();
    ADD_FAILURE() << "no exception, expected \"" << Message << "\"";
  } catch (const ENUVSLineError& E) {
    EXPECT_EQ(E.Message(), Message);
    EXPECT_STREQ(E.what(), Message.c_str());
  }
}

void ExpectLine(const TSLine& L, double A, double B, double C) {
  EXPECT_EQ(L.ParA(), A);
  EXPECT_EQ(L.ParB(), B);
  EXPECT_EQ(L.ParC(), C);
}

// ---- state and invariant ----

TEST(TSLineState, NewLineIsTheXAxis) {
  TSLine L;
  ExpectLine(L, 0, 1, 0);
  EXPECT_FALSE(L.SubstInf());
  EXPECT_EQ(L.Slope(), 0.0);
  EXPECT_EQ(L.Intercept(), 0.0);
  EXPECT_EQ(L.Direction(), 0.0);
  EXPECT_FALSE(std::signbit(L.Direction()));
  EXPECT_EQ(L.ClassName(), "TSLine");
}

TEST(TSLineState, OwnerDeletesTheLine) {
  auto* Owner = new TComponent(nullptr);
  auto* L = new TSLine(Owner);
  L->SetName("Line1");
  EXPECT_EQ(L->Owner(), Owner);
  EXPECT_EQ(Owner->ComponentCount(), 1);
  delete Owner;  // ASan reports a leak if the line survived
}

TEST(TSLineState, AAndBMustNotBothBeZero) {
  TSLine L;  // A = 0, B = 1
  ExpectSLineError([&] { L.SetParB(0); }, "parameter A and B must not both be zero");
  ExpectLine(L, 0, 1, 0);
  L.SetParA(2);
  L.SetParB(0);  // accepted now that A is not 0
  ExpectLine(L, 2, 0, 0);
  ExpectSLineError([&] { L.SetParA(0); }, "parameter A and B must not both be zero");
  ExpectLine(L, 2, 0, 0);
  L.SetParA(-0.5);
  L.SetParC(-7);  // C is never checked
  ExpectLine(L, -0.5, 0, -7);
  L.SetSubstInf(true);
  EXPECT_TRUE(L.SubstInf());
}

// ---- constructions ----

TEST(TSLineConstruct, LineFrom2Points) {
  TSLine L;
  EXPECT_TRUE(L.LineFrom2Points(0, 0, 1, 1));
  ExpectLine(L, -1, 1, 0);
  EXPECT_EQ(L.Slope(), 1.0);
  EXPECT_NEAR(L.Direction(), kPi / 4, 2 * kEps);
  EXPECT_TRUE(L.LineFrom2Points(1, 1, 0, 0));
  ExpectLine(L, 1, -1, 0);
  EXPECT_NEAR(L.Direction(), 5 * kPi / 4, 8 * kEps);
  // (2, 3) -> (4, 7): A = 3 - 7, B = 4 - 2, C = 2*7 - 4*3.
  EXPECT_TRUE(L.LineFrom2Points(2, 3, 4, 7));
  ExpectLine(L, -4, 2, 2);
  EXPECT_EQ(L.Slope(), 2.0);
  EXPECT_EQ(L.Intercept(), -1.0);
  EXPECT_EQ(L.Distance(2, 3), 0.0);
  EXPECT_EQ(L.Distance(4, 7), 0.0);
}

TEST(TSLineConstruct, CoincidingPointsLeaveTheLine) {
  TSLine L;
  L.LineFromSlopeIcpt(3, 4);
  EXPECT_FALSE(L.LineFrom2Points(1.5, -2, 1.5, -2));
  ExpectLine(L, 3, -1, 4);
}

TEST(TSLineConstruct, SlopeIntercept) {
  TSLine L;
  L.LineFromSlopeIcpt(2, 3);
  ExpectLine(L, 2, -1, 3);
  EXPECT_EQ(L.Slope(), 2.0);
  EXPECT_EQ(L.Intercept(), 3.0);
  EXPECT_EQ(L.CalcY(1), 5.0);
  EXPECT_EQ(L.CalcY(-1.5), 0.0);
  EXPECT_EQ(L.CalcX(5), 1.0);
  EXPECT_EQ(L.CalcX(0), -1.5);
  double k = 0, d = 0;
  L.CalcKDForm(k, d);
  EXPECT_EQ(k, 2.0);
  EXPECT_EQ(d, 3.0);
}

TEST(TSLineConstruct, ThroughPointAtAngle) {
  TSLine L;
  L.LineThroughPoint(1, 2, kPi / 4);
  EXPECT_NEAR(L.Distance(1, 2), 0.0, 4 * kEps);
  EXPECT_NEAR(L.Distance(3, 4), 0.0, 8 * kEps);
  EXPECT_NEAR(L.Slope(), 1.0, 2 * kEps);
  EXPECT_NEAR(L.Intercept(), 1.0, 4 * kEps);
  EXPECT_NEAR(L.Direction(), kPi / 4, 2 * kEps);
  // The point (1, 2) moved by sqrt(2) along the normal (-1, 1)/sqrt(2) lies sqrt(2) away.
  EXPECT_NEAR(L.Distance(0, 3), std::sqrt(2.0), 8 * kEps);
  // A vertical line through (5, -1) (cos(pi/2) is 6e-17, not 0).
  L.LineThroughPoint(5, -1, kPi / 2);
  EXPECT_NEAR(L.CalcX(100), 5.0, 1e-13);
  EXPECT_NEAR(L.Distance(2, 0), 3.0, 16 * kEps);
}

TEST(TSLineConstruct, NormalAndParallel) {
  TSLine Base;
  Base.LineFromSlopeIcpt(2, 1);  // y = 2x + 1
  TSLine N;
  N.NormalLine(1, 1, &Base);  // y = -x/2 + 3/2
  ExpectLine(N, 1, 2, -3);
  EXPECT_EQ(N.Slope(), -0.5);
  EXPECT_EQ(N.Intercept(), 1.5);
  EXPECT_EQ(N.AngleBetweenLines(Base), kPi / 2);
  // The foot of the perpendicular from (1, 1) onto y = 2x + 1 is (1/5, 7/5).
  double x = 0, y = 0;
  EXPECT_TRUE(N.InterSection(&Base, x, y));
  EXPECT_NEAR(x, 0.2, 2 * kEps);
  EXPECT_NEAR(y, 1.4, 4 * kEps);

  TSLine P;
  P.ParallelLine(0, 5, Base);  // y = 2x + 5
  ExpectLine(P, 2, -1, 5);
  EXPECT_EQ(P.Intercept(), 5.0);
  EXPECT_EQ(P.AngleBetweenLines(&Base), 0.0);
  // Distance between y = 2x + 5 and y = 2x + 1 is 4/sqrt(5).
  EXPECT_NEAR(P.Distance(0, 1), 4 / std::sqrt(5.0), 2 * kEps);
}

TEST(TSLineConstruct, AbsentOtherLine) {
  TSLine L;
  L.LineFromSlopeIcpt(2, 3);
  L.NormalLine(1, 1, nullptr);
  L.ParallelLine(1, 1, nullptr);
  ExpectLine(L, 2, -1, 3);
  double x = 11, y = 12;
  EXPECT_FALSE(L.InterSection(nullptr, x, y));
  EXPECT_EQ(x, 11.0);
  EXPECT_EQ(y, 12.0);
  EXPECT_TRUE(std::isnan(L.AngleBetweenLines(nullptr)));
}

// ---- direction ----

struct TDirectionCase {
  double x2, y2;   // second point; the first is the origin
  double Expected;  // angle of the direction vector
};

class TSLineDirection : public ::testing::TestWithParam<TDirectionCase> {};

TEST_P(TSLineDirection, OfTheVectorFromFirstToSecondPoint) {
  const TDirectionCase& C = GetParam();
  TSLine L;
  ASSERT_TRUE(L.LineFrom2Points(0, 0, C.x2, C.y2));
  const double D = L.Direction();
  EXPECT_NEAR(D, C.Expected, 8 * kEps) << C.x2 << ", " << C.y2;
  EXPECT_GE(D, 0.0);
  EXPECT_LT(D, 2 * kPi);
}

INSTANTIATE_TEST_SUITE_P(
    EightDirections, TSLineDirection,
    ::testing::Values(TDirectionCase{1, 0, 0}, TDirectionCase{1, 1, kPi / 4}, TDirectionCase{0, 1, kPi / 2},
                      TDirectionCase{-1, 1, 3 * kPi / 4}, TDirectionCase{-1, 0, kPi},
                      TDirectionCase{-1, -1, 5 * kPi / 4}, TDirectionCase{0, -1, 3 * kPi / 2},
                      TDirectionCase{1, -1, 7 * kPi / 4},
                      TDirectionCase{1, std::sqrt(3.0), kPi / 3}, TDirectionCase{-std::sqrt(3.0), -1, 7 * kPi / 6}));

TEST(TSLineDirectionRange, JustBelowFullTurnStaysInRange) {
  // The direction (1, -1e-20) lies 1e-20 below a full turn, which rounds to 2 pi.
  TSLine L;
  L.SetParA(1e-20);
  EXPECT_EQ(L.Direction(), 0.0);
}

// ---- vertical and horizontal lines ----

TEST(TSLineErrors, VerticalLine) {
  TSLine L;
  L.SetParA(1);
  L.SetParB(0);
  L.SetParC(-2);  // x = 2
  ExpectSLineError([&] { (void)L.Slope(); }, "slope is infinite");
  ExpectSLineError([&] { (void)L.Intercept(); }, "cannot calculate intercept (line is parallel to y axis)");
  ExpectSLineError([&] { (void)L.CalcY(1); }, "cannot calculate y");
  double k = 7, d = 8;
  ExpectSLineError([&] { L.CalcKDForm(k, d); }, "cannot convert to k-d-form if ParB is zero");
  EXPECT_EQ(k, 7.0);
  EXPECT_EQ(d, 8.0);
  ExpectLine(L, 1, 0, -2);
  EXPECT_EQ(L.CalcX(123), 2.0);
  EXPECT_NEAR(L.Direction(), 3 * kPi / 2, 4 * kEps);
  L.SetParA(-1);
  EXPECT_NEAR(L.Direction(), kPi / 2, 2 * kEps);
  // With SubstInf the zero divisor becomes 1e-100: (-1*(-1) - (-2)) / 1e-100.
  L.SetSubstInf(true);
  EXPECT_EQ(L.CalcY(1), 3.0 / 1e-100);
  EXPECT_EQ(L.CalcY(-2), 0.0);
}

TEST(TSLineErrors, HorizontalLine) {
  TSLine L;
  L.SetParC(-4);  // y = 4
  ExpectSLineError([&] { (void)L.CalcX(1); }, "cannot calculate x");
  EXPECT_EQ(L.CalcY(-9), 4.0);
  L.SetSubstInf(true);
  EXPECT_EQ(L.CalcX(5), -1.0 / 1e-100);
}

// ---- intersections, angles, distances ----

TEST(TSLineRelations, InterSection) {
  TSLine A, B;
  A.LineFromSlopeIcpt(1, 0);
  B.LineFromSlopeIcpt(-1, 2);
  double x = 0, y = 0;
  EXPECT_TRUE(A.InterSection(B, x, y));
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
  // With a vertical line x = 3: (3, 3).
  B.LineFrom2Points(3, 0, 3, 1);
  EXPECT_TRUE(A.InterSection(&B, x, y));
  EXPECT_EQ(x, 3.0);
  EXPECT_EQ(y, 3.0);
  // Parallel lines, and a line with itself: false, outputs untouched.
  B.LineFromSlopeIcpt(1, 5);
  x = -1;
  y = -2;
  EXPECT_FALSE(A.InterSection(B, x, y));
  EXPECT_FALSE(A.InterSection(A, x, y));
  EXPECT_EQ(x, -1.0);
  EXPECT_EQ(y, -2.0);
}

struct TAngleCase {
  double Slope1, Slope2;
  double Expected;
};

class TSLineAngle : public ::testing::TestWithParam<TAngleCase> {};

TEST_P(TSLineAngle, AcuteAngleBetweenLines) {
  const TAngleCase& C = GetParam();
  TSLine A, B;
  A.LineFromSlopeIcpt(C.Slope1, 1);
  B.LineFromSlopeIcpt(C.Slope2, -3);
  EXPECT_NEAR(A.AngleBetweenLines(B), C.Expected, 4 * kEps);
  EXPECT_NEAR(B.AngleBetweenLines(A), C.Expected, 4 * kEps);
}

// Line angles: slope 0 -> 0, 1 -> 45 deg, sqrt(3) -> 60 deg, -1/sqrt(3) -> 150 deg,
// -1 -> 135 deg; the acute angle between two of them.
INSTANTIATE_TEST_SUITE_P(
    Slopes, TSLineAngle,
    ::testing::Values(TAngleCase{1, 0, kPi / 4}, TAngleCase{std::sqrt(3.0), 0, kPi / 3},
                      TAngleCase{1, -1 / std::sqrt(3.0), 5 * kPi / 12}, TAngleCase{1, -1, kPi / 2},
                      TAngleCase{2, 2, 0}, TAngleCase{std::sqrt(3.0), -1, 5 * kPi / 12}));

TEST(TSLineRelations, PerpendicularToVertical) {
  TSLine A, B;  // A: x axis
  B.LineFrom2Points(0, 0, 0, 1);
  EXPECT_EQ(A.AngleBetweenLines(B), kPi / 2);
}

TEST(TSLineRelations, Distance) {
  TSLine L;
  L.SetParA(3);
  L.SetParB(4);  // 3x + 4y = 0
  EXPECT_EQ(L.Distance(3, 4), 5.0);
  EXPECT_EQ(L.Distance(-3, -4), 5.0);
  EXPECT_EQ(L.Distance(4, -3), 0.0);
  L.SetParC(-25);  // 3x + 4y = 25 touches the circle of radius 5
  EXPECT_EQ(L.Distance(0, 0), 5.0);
  EXPECT_EQ(L.Distance(3, 4), 0.0);
}

TEST(TSLineRelations, DistanceWithTinyAndHugeParameters) {
  TSLine L;
  L.SetParA(1e-200);
  L.SetParB(1e-200);  // x + y = 0, A^2 + B^2 underflows
  EXPECT_NEAR(L.Distance(1, 0), 1 / std::sqrt(2.0), 4 * kEps);
  L.SetParA(1e200);
  L.SetParB(1e200);  // A^2 + B^2 overflows
  EXPECT_NEAR(L.Distance(0, 1), 1 / std::sqrt(2.0), 4 * kEps);
}

// ---- ClipBox ----

struct TClipCase {
  const char* Name;
  double A, B, C;                         // the line
  double Left, Bottom, Right, Top;        // the box
  bool Result;
  double x1, y1, x2, y2;                  // expected outputs (untouched: 99)
};

class TSLineClipBox : public ::testing::TestWithParam<TClipCase> {};

TEST_P(TSLineClipBox, CrossingsWithTheBorder) {
  const TClipCase& C = GetParam();
  TSLine L;
  L.SetParA(C.A);
  L.SetParB(C.B);
  L.SetParC(C.C);
  double x1 = 99, y1 = 99, x2 = 99, y2 = 99;
  EXPECT_EQ(L.ClipBox(C.Left, C.Bottom, C.Right, C.Top, x1, y1, x2, y2), C.Result) << C.Name;
  EXPECT_EQ(x1, C.x1) << C.Name;
  EXPECT_EQ(y1, C.y1) << C.Name;
  EXPECT_EQ(x2, C.x2) << C.Name;
  EXPECT_EQ(y2, C.y2) << C.Name;
  EXPECT_FALSE(L.SubstInf()) << C.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TSLineClipBox,
    ::testing::Values(
        // y = x through (-1, 0)-(2, 1): the bottom and the top edge.
        TClipCase{"diagonal", 1, -1, 0, -1, 0, 2, 1, true, 0, 0, 1, 1},
        // y = x through the corners of (0, 0)-(1, 1): each corner once.
        TClipCase{"corners", 1, -1, 0, 0, 0, 1, 1, true, 0, 0, 1, 1},
        // y = 2x: the corner (0, 0) (left and bottom edge) and (0.5, 1) on the top edge.
        TClipCase{"corner and edge", 2, -1, 0, 0, 0, 1, 1, true, 0, 0, 0.5, 1},
        // y = -x touches the box (0, 0)-(1, 1) in one corner only.
        TClipCase{"touching corner", -1, -1, 0, 0, 0, 1, 1, true, 0, 0, 0, 0},
        // x = 0.5 (vertical): the bottom and the top edge.
        TClipCase{"vertical", 1, 0, -0.5, 0, 0, 1, 1, true, 0.5, 0, 0.5, 1},
        // y = 0.25 (horizontal): the left and the right edge.
        TClipCase{"horizontal", 0, 1, -0.25, 0, 0, 1, 1, true, 0, 0.25, 1, 0.25},
        // y = 0 along the bottom edge of (-1, 0)-(2, 1): its two ends.
        TClipCase{"along edge", 0, 1, 0, -1, 0, 2, 1, true, -1, 0, 2, 0},
        // y = x + 5 misses the box: false, outputs untouched.
        TClipCase{"miss", 1, -1, 5, 0, 0, 1, 1, false, 99, 99, 99, 99},
        // x = 3 misses the box (0, 0)-(1, 1).
        TClipCase{"vertical miss", 1, 0, -3, 0, 0, 1, 1, false, 99, 99, 99, 99}),
    [](const ::testing::TestParamInfo<TClipCase>& Info) {
      std::string S = Info.param.Name;
      for (char& Ch : S)
        if (Ch == ' ') Ch = '_';
      return S;
    });

TEST(TSLineClipBoxFlag, SubstInfIsRestored) {
  TSLine L;
  L.SetSubstInf(true);
  double x1, y1, x2, y2;
  EXPECT_TRUE(L.ClipBox(-1, -1, 1, 1, x1, y1, x2, y2));  // the x axis: (-1, 0) and (1, 0)
  EXPECT_EQ(x1, -1.0);
  EXPECT_EQ(x2, 1.0);
  EXPECT_TRUE(L.SubstInf());
}

}  // namespace
}  // namespace nuv
