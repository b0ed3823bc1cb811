// File: nuv/base/Colors.h
// Colour conversions of 8-bit red, green and blue channels: the grey value (ITU-R
// BT.601 luma weights) and hue, saturation and intensity (the HSI model).
#pragma once

#include <cstdint>

#include "nuv/platform/export.h"

namespace nuv {

// Grey value 0.299 * R + 0.587 * G + 0.114 * B (ITU-R BT.601 luma), in 0..255 for
// channels in 0..255. Computed in double in this order; not rounded.
NUV_API double RGBtoGray(uint8_t R, uint8_t G, uint8_t B);

// Hue, saturation and intensity of an RGB colour (Gonzalez and Woods' HSI model):
//   I = (R + G + B) / 765, in 0..1 (the mean channel value scaled to 0..1);
//   S = 1 - 3 * min(R, G, B) / (R + G + B), in 0..1; 0 for black;
//   H = theta for B <= G, 360 - theta for B > G, in degrees 0..360 (excluding 360), with
//   theta = arccos(((R - G) + (R - B)) / 2 / sqrt((R - G)^2 + (R - B) * (G - B)));
//   H = 0 for greys (R = G = B), where the hue is undefined.
// Pure red gives H = 0, green 120, blue 240.
NUV_API void RGBtoHSI(uint8_t R, uint8_t G, uint8_t B, double& H, double& S, double& I);

}  // namespace nuv
