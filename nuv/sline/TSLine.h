// File: nuv/sline/TSLine.h
// TSLine: a straight line in the plane in the general form A*x + B*y + C = 0, with
// constructions (two points, slope and intercept, point and angle, normal, parallel),
// intersections, angles, distances, coordinates on the line and clipping to a box.
#pragma once

#include <string>

#include "nuv/platform/Exceptions.h"
#include "nuv/platform/TObject.h"

namespace nuv {

// The exception class of the straight-line module. It derives from the plain
// Exception (not from ENUVError); its messages carry no component prefix.
class NUV_API ENUVSLineError : public Exception {
 public:
  using Exception::Exception;
};

class NUV_API TSLine : public TComponent {
 public:
  // A new line is the x axis: ParA = 0, ParB = 1, ParC = 0; SubstInf false.
  explicit TSLine(TComponent* AOwner = nullptr);
  std::string ClassName() const override { return "TSLine"; }

  // ---- parameters ----

  double ParA() const { return FParA; }
  // Stores Value; 0 while ParB is 0 raises ENUVSLineError "parameter A and B must not
  // both be zero" and leaves the line unchanged.
  void SetParA(double Value);
  double ParB() const { return FParB; }
  // Stores Value; 0 while ParA is 0 raises as SetParA.
  void SetParB(double Value);
  // C of A*x + B*y + C = 0; any value.
  double ParC() const { return FParC; }
  void SetParC(double Value) { FParC = Value; }
  // When true, CalcX and CalcY divide by 1e-100 instead of raising on a zero divisor.
  bool SubstInf() const { return FSubstInf; }
  void SetSubstInf(bool Value) { FSubstInf = Value; }

  // ---- derived quantities ----

  // -ParA / ParB. ParB = 0 raises ENUVSLineError "slope is infinite".
  double Slope() const;
  // -ParC / ParB, the y of the crossing with the y axis. ParB = 0 raises
  // ENUVSLineError "cannot calculate intercept (line is parallel to y axis)".
  double Intercept() const;
  // Angle of the direction vector (ParB, -ParA) in [0, 2 pi): the x axis gives 0, the
  // line from (1, 1) to (0, 0) gives 5 pi/4. Computed from arctan(-ParA/ParB)
  // (-pi/2 or +pi/2 for ParB = 0), shifted by pi or 2 pi into the range; an angle that
  // rounds to 2 pi is reported as 0.
  double Direction() const;

  // ---- constructions ----

  // The line through (x1, y1) and (x2, y2) directed from the first to the second:
  // ParA = y1 - y2, ParB = x2 - x1, ParC = x1*y2 - x2*y1. Coinciding points give
  // false and leave the line unchanged.
  bool LineFrom2Points(double x1, double y1, double x2, double y2);
  // The line y = k*x + d: ParA = k, ParB = -1, ParC = d.
  void LineFromSlopeIcpt(double k, double d);
  // The line through (x, y) at Angle (radians) to the x axis: ParA = -sin(Angle),
  // ParB = cos(Angle), ParC = -ParA*x - ParB*y.
  void LineThroughPoint(double x, double y, double Angle);
  // The line through (x, y) perpendicular to Other: ParA = -Other.ParB,
  // ParB = Other.ParA, ParC = -ParA*x - ParB*y. An absent Other changes nothing.
  void NormalLine(double x, double y, const TSLine* Other);
  void NormalLine(double x, double y, const TSLine& Other) { NormalLine(x, y, &Other); }
  // The line through (x, y) parallel to Other: ParA = Other.ParA, ParB = Other.ParB,
  // ParC = -ParA*x - ParB*y. An absent Other changes nothing.
  void ParallelLine(double x, double y, const TSLine* Other);
  void ParallelLine(double x, double y, const TSLine& Other) { ParallelLine(x, y, &Other); }

  // ---- relations to points and other lines ----

  // Intersection with Other. With D = A1*B2 - A2*B1: x = (B1*C2 - B2*C1)/D and
  // y = (A2*C1 - A1*C2)/D, true. Parallel lines (D = 0) and an absent Other give
  // false and leave x and y untouched.
  bool InterSection(const TSLine* Other, double& x, double& y) const;
  bool InterSection(const TSLine& Other, double& x, double& y) const { return InterSection(&Other, x, y); }
  // The acute angle between the lines in [0, pi/2]: |arctan((A1*B2 - A2*B1)/s)| with
  // s = A1*A2 + B1*B2, and pi/2 when s = 0. An absent Other gives a quiet NaN.
  double AngleBetweenLines(const TSLine* Other) const;
  double AngleBetweenLines(const TSLine& Other) const { return AngleBetweenLines(&Other); }
  // Perpendicular distance of (x, y) from the line: |A*x + B*y + C| / sqrt(A^2 + B^2).
  // Parameters so small or large that A^2 + B^2 underflows to 0 or overflows are
  // scaled without intermediate underflow or overflow (hypot).
  double Distance(double x, double y) const;
  // The x of the line at height y: (-y*B - C)/A. ParA = 0 raises ENUVSLineError
  // "cannot calculate x" unless SubstInf is true; then 1e-100 replaces the divisor.
  double CalcX(double y) const;
  // The y of the line at x: (-x*A - C)/B. ParB = 0 raises ENUVSLineError
  // "cannot calculate y" unless SubstInf is true; then 1e-100 replaces the divisor.
  double CalcY(double x) const;
  // The slope-intercept form y = k*x + d: k = -A/B, d = -C/B. ParB = 0 raises
  // ENUVSLineError "cannot convert to k-d-form if ParB is zero", k and d untouched.
  void CalcKDForm(double& k, double& d) const;

  // The points where the line crosses the border of the box LeftX..RightX,
  // BottomY..TopY (bounds included). Candidates, in this order: the left edge
  // (LeftX, CalcY(LeftX)) and the right edge (RightX, CalcY(RightX)) when their y lies
  // in BottomY..TopY; the bottom edge (CalcX(BottomY), BottomY) and the top edge
  // (CalcX(TopY), TopY) when their x lies in LeftX..RightX. SubstInf is true while
  // the candidates are computed and is restored afterwards.
  // A candidate equal to one already accepted (a line through a corner meets two
  // edges there) is skipped. The first accepted point goes to (x1, y1), the second to
  // (x2, y2); further candidates (a line along an edge) are ignored. With a single
  // point (a line touching a corner) (x2, y2) repeats (x1, y1). The result is true
  // when at least one point was found; otherwise false and all outputs untouched.
  bool ClipBox(double LeftX, double BottomY, double RightX, double TopY, double& x1, double& y1,
               double& x2, double& y2);

 private:
  double SolveFor(double Coef, double Other, double OtherCoef, const char* Message) const;

  double FParA = 0.0;
  double FParB = 1.0;
  double FParC = 0.0;
  bool FSubstInf = false;
};

}  // namespace nuv
