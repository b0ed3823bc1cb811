/*
 * Converts 8-bit RGB channels to a weighted grey value and to HSI, settling black and grey before
 * any division.
 */
#include "nuv/base/Colors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nuv {

double RGBtoGray(uint8_t R, uint8_t G, uint8_t B) { return 0.299 * R + 0.587 * G + 0.114 * B; }

void RGBtoHSI(uint8_t R, uint8_t G, uint8_t B, double& H, double& S, double& I) {
  const int Sum = R + G + B;
  I = Sum / 765.0;
  if (Sum == 0) {
    S = 0;
    H = 0;
    return;
  }
  S = 1.0 - 3.0 * std::min({R, G, B}) / Sum;
  const double RG = static_cast<double>(R) - G;
  const double RB = static_cast<double>(R) - B;
  const double GB = static_cast<double>(G) - B;
  const double Den = std::sqrt(RG * RG + RB * GB);
  // Den is zero only when R = G = B, because RG² + RB·GB equals RG² + RG·GB + GB².
  if (Den == 0) {
    H = 0;
    return;
  }
  // The quotient lies in [-1, 1] mathematically; clamp the rounding overshoot.
  const double C = std::clamp((RG + RB) / 2.0 / Den, -1.0, 1.0);
  const double Theta = std::acos(C) * 180.0 / std::numbers::pi;
  H = B <= G ? Theta : 360.0 - Theta;
  // A theta of 0 with B > G would give 360, so it is folded back to 0.
  if (H >= 360.0) H = 0.0;
}

}  // namespace nuv
