// File: nuv/base/Strings.h
// Text helpers of the base package: fixed-point number text, pattern tests,
// control-character removal, character replacement and quoted-name parsing.
#pragma once

#include <string>

#include "nuv/platform/export.h"

namespace nuv {

// Fixed-point text of Value with Decimals decimals (negative counts as 0; no decimal
// point for 0), right-aligned in at least Width characters (strff(3.14159, 1, 2) = "3.14").
NUV_API std::string strff(double Value, int Width, int Decimals);

}  // namespace nuv
