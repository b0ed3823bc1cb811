// File: nuv/math1/TKahanSum.h
// TKahanSum: compensated (Kahan) summation of doubles as a small component whose
// running sum and compensation are public fields.
#pragma once

#include "nuv/platform/TObject.h"

namespace nuv {

class NUV_API TKahanSum : public TComponent {
 public:
  // Component set-up, then Reset.
  explicit TKahanSum(TComponent* AOwner = nullptr);
  ~TKahanSum() override = default;
  std::string ClassName() const override { return "TKahanSum"; }

  // Sum = 0 and cps = 0.
  void Reset();

  // Adds one term with compensation, in double precision and in this order:
  // y = ANumber - cps; t = Sum + y; cps = (t - Sum) - y; Sum = t.
  // y and t are rounded to double before they are used again, also on targets that
  // evaluate in wider registers, so the compensation sees the double roundings.
  void Add(double ANumber);

  double cps = 0;  // running compensation (the low-order part lost so far)
  double Sum = 0;  // running sum
};

}  // namespace nuv
