// File: docs/examples/guide.h
// The helpers of the guide programs: checks that print what they compare and make the
// program exit with 1 when any comparison failed (so that CTest catches a guide whose
// numbers no longer hold), and a vector filled from a list of values.
#pragma once

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "nuv/vector/TVector.h"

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

// Resizes V to the number of values and stores them as elements 1..n.
inline void Fill(nuv::TVector& V, std::initializer_list<double> Values) {
  V.Resize(static_cast<int>(Values.size()));
  int i = 1;
  for (double x : Values) V.SetElem(i++, x);
}

// The exit code of main: 0 when every check held.
inline int Result() { return Failures == 0 ? 0 : 1; }

}  // namespace guide
