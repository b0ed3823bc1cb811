// TVector integration: element k is the sample at abscissa k (unit spacing).
// Every term is evaluated in extended precision and each partial result stored as a
// double, in the order the rules are written.
#include <cmath>
#include <limits>

#include "nuv/platform/Runtime.h"
#include "nuv/vector/TVector.h"

namespace nuv {

namespace {

// R := R + Term, formed in extended precision and stored as a double.
inline void Accumulate(double& R, Extended Term) { R = static_cast<double>(static_cast<Extended>(R) + Term); }

}  // namespace

double TVector::Integrate(double BoundLow, double BoundHigh, TIntegMethod Method) const {
  if (Method != TIntegMethod::imSimple && Method != TIntegMethod::imTrapezoidal &&
      Method != TIntegMethod::imSimpson)
    return 0;
  if (std::isnan(BoundLow) || std::isnan(BoundHigh)) return std::numeric_limits<double>::quiet_NaN();
  const double N = FNElem;
  double L = BoundLow < 1 ? 1 : (BoundLow > N ? N : BoundLow);
  double H = BoundHigh < 1 ? 1 : (BoundHigh > N ? N : BoundHigh);
  if (L > H) std::swap(L, H);
  const double W = H - L;
  // a: the smallest grid point >= L; b: the largest grid point <= H.
  int A = static_cast<int>(std::trunc(L));
  if (A < L) ++A;
  const int B = static_cast<int>(std::trunc(H));
  const int M = B - A;
  const double* X = FVec.data() - 1;  // X[k] is element k

  if (Method == TIntegMethod::imSimple) {
    if (M < 0) return static_cast<double>((static_cast<Extended>(X[A - 1]) + X[A]) / 2 * W);
    double S = 0;
    for (int k = A; k <= B; ++k) S += X[k];
    return static_cast<double>(static_cast<Extended>(S) / (M + 1) * W);
  }

  if (M < 0) {
    // L and H inside the cell between the samples b and a = b + 1.
    const double YL = static_cast<double>(X[B] + (static_cast<Extended>(L) - B) * (static_cast<Extended>(X[A]) - X[B]));
    const double YH = static_cast<double>(X[B] + (static_cast<Extended>(H) - B) * (static_cast<Extended>(X[A]) - X[B]));
    return static_cast<double>((static_cast<Extended>(YL) + YH) / 2 * W);
  }

  // The partial end cells, added before the rule; a cell of zero width adds nothing.
  double R = 0;
  if (A > L) {
    const double YL =
        static_cast<double>(X[A - 1] + (static_cast<Extended>(L) - A + 1) * (static_cast<Extended>(X[A]) - X[A - 1]));
    Accumulate(R, (static_cast<Extended>(YL) + X[A]) / 2 * (A - static_cast<Extended>(L)));
  }
  if (H > B) {
    const double YH =
        static_cast<double>(X[B] + (static_cast<Extended>(H) - B) * (static_cast<Extended>(X[B + 1]) - X[B]));
    Accumulate(R, (static_cast<Extended>(YH) + X[B]) / 2 * (static_cast<Extended>(H) - B));
  }

  if (Method == TIntegMethod::imTrapezoidal || M <= 1) {
    for (int k = A; k < B; ++k) Accumulate(R, (static_cast<Extended>(X[k]) + X[k + 1]) / 2);
    return R;
  }
  const Extended x0 = X[A], x1 = X[A + 1], x2 = X[A + 2];
  switch (M) {
    case 2:  // Simpson
      Accumulate(R, x0 / 3 + 4 * x1 / 3 + x2 / 3);
      break;
    case 3:  // three-eighths rule
      Accumulate(R, 3.0L / 8 * (x0 + 3 * x1 + 3 * x2 + X[A + 3]));
      break;
    case 4:  // Boole's rule
      Accumulate(R, 2.0L / 45 * (7 * x0 + 32 * x1 + 12 * x2 + 32 * static_cast<Extended>(X[A + 3]) + 7 * static_cast<Extended>(X[A + 4])));
      break;
    default:  // extended closed formula, end weights 3/8, 7/6, 23/24, interior weights 1
      Accumulate(R, 3.0L / 8 * x0 + 7.0L / 6 * x1 + 23.0L / 24 * x2);
      for (int k = A + 3; k <= B - 3; ++k) Accumulate(R, X[k]);
      Accumulate(R, 23.0L / 24 * X[B - 2] + 7.0L / 6 * X[B - 1] + 3.0L / 8 * X[B]);
      break;
  }
  return R;
}

}  // namespace nuv
