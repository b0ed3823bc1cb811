/*
 * Holds a shape table of acceptance levels, one per equal-width cell of [LowBorder, HighBorder],
 * and draws numbers from it by rejection sampling. The built-in density fillers and SetProbability
 * write levels into that table; Normalize and Standardize rescale it in place. GetRandNum reads
 * the table together with the borders and Resolution. SetResolution replaces the whole table and
 * resets every level, so a shape has to be filled after the resolution is chosen.
 */
#include "nuv/statis/TRandGen.h"

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "nuv/math1/scalar.h"
#include "nuv/platform/Random.h"
#include "nuv/statis/distributions.h"

namespace nuv {

namespace {

// SetResolution clamps every count to kMinResolution..kMaxResolution, so FDistVec is never empty
// and Normalize can read FDistVec[0].
constexpr int kDefaultResolution = 500;
constexpr int kMinResolution = 10;
constexpr int kMaxResolution = 4000;
// Candidates drawn per random number before the last one is taken as it is.
constexpr int kMaxCandidates = 100001;

}  // namespace

TRandGen::TRandGen(TComponent* AOwner) : TComponent(AOwner) {
  try {
    FDistVec.assign(kDefaultResolution, 1.0);
  } catch (const std::bad_alloc&) {
    throw ENUVStatisError(ComponentMessage(this, "not enough memory on heap"));
  }
}

TRandGen::~TRandGen() = default;

void TRandGen::SetResolution(int Count) {
  if (Count < kMinResolution) Count = kMinResolution;
  if (Count > kMaxResolution) Count = kMaxResolution;
  try {
    // The new table is built before the swap, and FResolution is set only after it. An allocation
    // failure therefore leaves both the old table and the old count in place.
    std::vector<double> NewVec(static_cast<size_t>(Count), 1.0);
    FDistVec.swap(NewVec);
  } catch (const std::bad_alloc&) {
    throw ENUVStatisError(ComponentMessage(this, "not enough memory"));
  } catch (const std::length_error&) {
    throw ENUVStatisError(ComponentMessage(this, "not enough memory"));
  }
  FResolution = Count;
}

double TRandGen::GetProbability(int Idx) const {
  if (Idx < 1 || Idx > FResolution) return 0;
  return FDistVec[static_cast<size_t>(Idx) - 1];
}

void TRandGen::SetProbability(int Idx, double Value) {
  if (Idx < 1 || Idx > FResolution) return;
  if (!(Value > 0)) Value = 0;  // also NaN
  if (Value > 1) Value = 1;
  FDistVec[static_cast<size_t>(Idx) - 1] = Value;
}

double TRandGen::GetLambda(int ix) const {
  if (ix <= 0) return FLowBorder;
  if (ix > FResolution) return FHighBorder;
  // With LowBorder 0, HighBorder 10, Resolution 500 and ix 3, the result is 0 + 2 * 10 / 500 =
  // 0.04.
  return FLowBorder + (ix - 1) * (FHighBorder - FLowBorder) / FResolution;
}

int TRandGen::IndexOfLambda(double Lambda) const {
  if (std::isnan(Lambda) || Lambda < FLowBorder) return 0;
  if (Lambda > FHighBorder) return FResolution + 1;
  // Here LowBorder <= Lambda <= HighBorder, so the width is >= 0.
  const double Width = FHighBorder - FLowBorder;
  if (Width == 0) return 1;
  // With LowBorder 0, HighBorder 10 and Resolution 500, Lambda = 10 gives 500 * 10 / 10 = 500 and
  // so index 501, which is Resolution + 1.
  const int Ix = IntNeg((Lambda - FLowBorder) * FResolution / Width) + 1;
  if (Ix < 1) return 1;  // infinite borders give NaN above, IntNeg maps it to 0
  if (Ix > FResolution + 1) return FResolution + 1;
  return Ix;
}

double TRandGen::GetRandNum() const {
  const double* P = FDistVec.data();
  const int Res = FResolution;
  int k = 1;
  double r = 0;
  for (int Candidate = 0; Candidate < kMaxCandidates; ++Candidate) {
    k = ::nuv::Random(Res) + 1;
    r = ::nuv::Random();
    const double pk = P[k - 1];
    // The last cell has no right neighbour: P[k] would read past the table, so its level falls
    // from pk toward 0 instead.
    const double b = (k == Res) ? pk * (1 - r) : pk + r * (P[k] - pk);
    if (b >= 1 || ::nuv::Random() < b) break;
  }
  // With LowBorder 0, HighBorder 10, Resolution 500, k = 3 and r = 0.5, the result is 0 + 2.5 * 10
  // / 500 = 0.05.
  const double Result = FLowBorder + (k - 1 + r) * (FHighBorder - FLowBorder) / Res;
  if (FLowBorder < FHighBorder && Result >= FHighBorder)
    return std::nextafter(FHighBorder, -std::numeric_limits<double>::infinity());
  return Result;
}

void TRandGen::Normalize() {
  double Min = FDistVec[0];
  double Max = FDistVec[0];
  for (const double v : FDistVec) {
    if (v < Min) Min = v;
    if (v > Max) Max = v;
  }
  // Equal extremes would make Range 0 and divide by zero, so the shape is left as it is.
  if (Max == Min) return;
  const double Range = Max - Min;
  for (double& v : FDistVec) v = (v - Min) / Range;
}

bool TRandGen::Standardize() {
  double Max = -uc_MaxReal;
  for (const double v : FDistVec)
    if (v > Max) Max = v;
  // Levels are never negative, so the largest one is 0 exactly when all are 0.
  if (!(Max > 0)) return false;
  for (double& v : FDistVec) v = v / Max;
  return true;
}

void TRandGen::StoreDensity(size_t i, double Value) {
  if (!(Value >= 0)) Value = 0;  // NaN (invalid parameters) and, defensively, negatives
  if (Value > uc_MaxReal) Value = uc_MaxReal;
  FDistVec[i] = Value;
}

void TRandGen::NormalDistri(double m, double s) {
  for (int i = 1; i <= FResolution; ++i) {
    const double d = GetLambda(i) - m;
    // s = 0 gives NaN at d = 0, which StoreDensity stores as 0, and exp(-inf) = 0 elsewhere.
    StoreDensity(static_cast<size_t>(i) - 1, std::exp(-0.5 * d * d / (s * s)));
  }
}

void TRandGen::tDistri(int df) {
  for (int i = 1; i <= FResolution; ++i)
    StoreDensity(static_cast<size_t>(i) - 1, tDistriDensity(GetLambda(i), df));
}

void TRandGen::Chi2Distri(int df) {
  for (int i = 1; i <= FResolution; ++i) {
    const double x = GetLambda(i);
    // Negative lambdas get 0 without calling the density, because the chi-square density is
    // defined only for x >= 0.
    StoreDensity(static_cast<size_t>(i) - 1, x < 0 ? 0.0 : Chi2DistriDensity(x, df));
  }
}

void TRandGen::FDistri(int df1, int df2) {
  for (int i = 1; i <= FResolution; ++i) {
    const double x = GetLambda(i);
    StoreDensity(static_cast<size_t>(i) - 1, x <= 0 ? 0.0 : FDistriDensity(x, df1, df2));
  }
}

void TRandGen::WeibullDistri(double beta, double eta) {
  for (int i = 1; i <= FResolution; ++i)
    StoreDensity(static_cast<size_t>(i) - 1, WeibullDensity(GetLambda(i), beta, eta));
}

void TRandGen::UniformDistri() {
  // Only the levels are reset here; Resolution and the borders are kept.
  for (double& v : FDistVec) v = 1.0;
}

}  // namespace nuv
