// File: docs/examples/guide_check.h
// The checks of the guide programs: each prints what it compares, and the program
// exits with 1 when any comparison failed, so that CTest catches a guide whose
// numbers no longer hold.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace guide {

inline int Failures = 0;

// Records a condition that must hold.
inline void Check(bool Ok, const std::string& What) {
  std::printf("%-6s %s\n", Ok ? "ok" : "FAILED", What.c_str());
  if (!Ok) ++Failures;
}

// Records |Actual - Expected| <= Tolerance.
inline void Near(double Actual, double Expected, double Tolerance, const std::string& What) {
  const bool Ok = std::fabs(Actual - Expected) <= Tolerance;
  std::printf("%-6s %s = %.12g (expected %.12g)\n", Ok ? "ok" : "FAILED", What.c_str(), Actual, Expected);
  if (!Ok) ++Failures;
}

// The exit code of main: 0 when every check held.
inline int Result() { return Failures == 0 ? 0 : 1; }

}  // namespace guide
