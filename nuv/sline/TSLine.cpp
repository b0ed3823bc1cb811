#include "nuv/sline/TSLine.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace nuv {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Divisor that replaces a zero divisor of CalcX and CalcY while SubstInf is true.
constexpr double kSubstZero = 1.0e-100;

// Sets a Boolean for the lifetime of the guard and restores its former value,
// also when an exception leaves the scope.
class TBoolRestorer {
 public:
  TBoolRestorer(bool& Flag, bool Value) : FFlag(Flag), FSaved(Flag) { FFlag = Value; }
  ~TBoolRestorer() { FFlag = FSaved; }
  TBoolRestorer(const TBoolRestorer&) = delete;
  TBoolRestorer& operator=(const TBoolRestorer&) = delete;

 private:
  bool& FFlag;
  bool FSaved;
};

}  // namespace

TSLine::TSLine(TComponent* AOwner) : TComponent(AOwner) {}

void TSLine::SetParA(double Value) {
  if (Value == 0 && FParB == 0) throw ENUVSLineError("parameter A and B must not both be zero");
  FParA = Value;
}

void TSLine::SetParB(double Value) {
  if (Value == 0 && FParA == 0) throw ENUVSLineError("parameter A and B must not both be zero");
  FParB = Value;
}

double TSLine::Slope() const {
  if (FParB == 0) throw ENUVSLineError("slope is infinite");
  return -FParA / FParB;
}

double TSLine::Intercept() const {
  if (FParB == 0) throw ENUVSLineError("cannot calculate intercept (line is parallel to y axis)");
  return -FParC / FParB;
}

double TSLine::Direction() const {
  double Angle;
  if (FParB != 0)
    Angle = std::atan(-FParA / FParB);
  else
    Angle = FParA <= 0 ? -kPi / 2 : kPi / 2;
  if (FParB <= 0)
    Angle += kPi;
  else if (FParA > 0)
    Angle += kTwoPi;
  // A tiny negative arctangent plus 2 pi rounds to 2 pi, which lies outside the range.
  if (Angle >= kTwoPi) Angle -= kTwoPi;
  return Angle + 0.0;  // +0.0 turns the -0 of arctan(-0) into 0
}

bool TSLine::LineFrom2Points(double x1, double y1, double x2, double y2) {
  if (x1 == x2 && y1 == y2) return false;
  FParA = y1 - y2;
  FParB = x2 - x1;
  FParC = x1 * y2 - x2 * y1;
  return true;
}

void TSLine::LineFromSlopeIcpt(double k, double d) {
  FParA = k;
  FParB = -1.0;
  FParC = d;
}

void TSLine::LineThroughPoint(double x, double y, double Angle) {
  FParA = -std::sin(Angle);
  FParB = std::cos(Angle);
  FParC = -FParA * x - FParB * y;
}

void TSLine::NormalLine(double x, double y, const TSLine* Other) {
  if (Other == nullptr) return;
  const double A = -Other->FParB;
  const double B = Other->FParA;
  FParA = A;
  FParB = B;
  FParC = -FParA * x - FParB * y;
}

void TSLine::ParallelLine(double x, double y, const TSLine* Other) {
  if (Other == nullptr) return;
  FParA = Other->FParA;
  FParB = Other->FParB;
  FParC = -FParA * x - FParB * y;
}

bool TSLine::InterSection(const TSLine* Other, double& x, double& y) const {
  if (Other == nullptr) return false;
  const double D = FParA * Other->FParB - Other->FParA * FParB;
  if (D == 0) return false;
  x = (FParB * Other->FParC - Other->FParB * FParC) / D;
  y = (Other->FParA * FParC - FParA * Other->FParC) / D;
  return true;
}

double TSLine::AngleBetweenLines(const TSLine* Other) const {
  if (Other == nullptr) return std::numeric_limits<double>::quiet_NaN();
  const double S = FParA * Other->FParA + FParB * Other->FParB;
  if (S == 0) return kPi / 2;
  return std::fabs(std::atan((FParA * Other->FParB - Other->FParA * FParB) / S));
}

double TSLine::Distance(double x, double y) const {
  double Norm = std::sqrt(FParA * FParA + FParB * FParB);
  if (Norm == 0 || std::isinf(Norm)) Norm = std::hypot(FParA, FParB);
  return std::fabs(FParA * x + FParB * y + FParC) / Norm;
}

// The coordinate with coefficient Coef on the line, the other one (with OtherCoef)
// given: (-Other * OtherCoef - c) / Coef; a zero Coef raises Message unless SubstInf
// puts kSubstZero in its place.
double TSLine::SolveFor(double Coef, double Other, double OtherCoef, const char* Message) const {
  double Divisor = Coef;
  if (Divisor == 0) {
    if (!FSubstInf) throw ENUVSLineError(Message);
    Divisor = kSubstZero;
  }
  return (-Other * OtherCoef - FParC) / Divisor;
}

double TSLine::CalcX(double y) const { return SolveFor(FParA, y, FParB, "cannot calculate x"); }

double TSLine::CalcY(double x) const { return SolveFor(FParB, x, FParA, "cannot calculate y"); }

void TSLine::CalcKDForm(double& k, double& d) const {
  if (FParB == 0) throw ENUVSLineError("cannot convert to k-d-form if ParB is zero");
  k = -FParA / FParB;
  d = -FParC / FParB;
}

bool TSLine::ClipBox(double LeftX, double BottomY, double RightX, double TopY, double& x1,
                     double& y1, double& x2, double& y2) {
  double Px[2] = {0.0, 0.0};
  double Py[2] = {0.0, 0.0};
  int Found = 0;
  // Accepts (x, y) unless it repeats a point already taken or both slots are full.
  auto Accept = [&](double x, double y) {
    if (Found == 2) return;
    for (int i = 0; i < Found; ++i)
      if (Px[i] == x && Py[i] == y) return;
    Px[Found] = x;
    Py[Found] = y;
    ++Found;
  };
  {
    TBoolRestorer Guard(FSubstInf, true);
    const double YLeft = CalcY(LeftX);
    if (BottomY <= YLeft && YLeft <= TopY) Accept(LeftX, YLeft);
    const double YRight = CalcY(RightX);
    if (BottomY <= YRight && YRight <= TopY) Accept(RightX, YRight);
    const double XBottom = CalcX(BottomY);
    if (LeftX <= XBottom && XBottom <= RightX) Accept(XBottom, BottomY);
    const double XTop = CalcX(TopY);
    if (LeftX <= XTop && XTop <= RightX) Accept(XTop, TopY);
  }
  if (Found == 0) return false;
  if (Found == 1) {
    Px[1] = Px[0];
    Py[1] = Py[0];
  }
  x1 = Px[0];
  y1 = Py[0];
  x2 = Px[1];
  y2 = Py[1];
  return true;
}

}  // namespace nuv
