#include "nuv/math1/TKahanSum.h"

#include <cfloat>

namespace nuv {

namespace {

// Rounds X to a double held in memory. Where the compiler evaluates double
// expressions in double registers (FLT_EVAL_METHOD 0, as on x86-64 with SSE2) the
// value already is a double; elsewhere it is forced through a volatile slot.
inline double StoreDouble(double X) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  return X;
#else
  volatile double Slot = X;
  return Slot;
#endif
}

}  // namespace

TKahanSum::TKahanSum(TComponent* AOwner) : TComponent(AOwner) { Reset(); }

void TKahanSum::Reset() {
  Sum = 0;
  cps = 0;
}

void TKahanSum::Add(double ANumber) {
  const double y = StoreDouble(ANumber - cps);
  const double t = StoreDouble(Sum + y);
  cps = StoreDouble(t - Sum) - y;
  Sum = t;
}

}  // namespace nuv
