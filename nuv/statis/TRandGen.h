// File: nuv/statis/TRandGen.h
// TRandGen: random numbers from a user-defined distribution, given as a tabulated
// shape over [LowBorder, HighBorder] (set point by point or from built-in densities)
// and drawn by rejection sampling with linear interpolation inside a cell.
#pragma once

#include <string>
#include <vector>

#include "nuv/platform/TObject.h"
#include "nuv/statis/StatisTypes.h"

namespace nuv {

// The shape is a table of Resolution acceptance levels p_1..p_Resolution, one per
// equal-width cell of [LowBorder, HighBorder]; cell i starts at
//   lambda_i = LowBorder + (i - 1) (HighBorder - LowBorder) / Resolution.
// Inside cell k the density of the draws is proportional to min(1, b(x)), where b
// runs linearly from p_k at lambda_k to p_(k+1) at lambda_(k+1); in the last cell it
// falls linearly from p_Resolution to 0 at HighBorder. Levels of 1 or more are always
// accepted, so a shape is best scaled to a maximum of 1 (Standardize).
//
// Every stored level is a finite number >= 0: SetProbability clamps to [0, 1] (NaN
// stores 0); the density fillers store a value that is not a number as 0 and an
// infinite one (the pole of the chi-square and F densities with one (numerator)
// degree of freedom at 0) as uc_MaxReal, which Standardize then maps to 1.
//
// Draws use the calling thread's uniform generator (nuv/platform/Random.h; seed it
// with RandSeed for reproducible sequences).
class NUV_API TRandGen : public TComponent {
 public:
  // Borders 0 and 0, Resolution 500, every level 1.0 (uniform). Allocation failure:
  // ENUVStatisError "Component "Name": not enough memory on heap".
  explicit TRandGen(TComponent* AOwner = nullptr);
  ~TRandGen() override;
  std::string ClassName() const override { return "TRandGen"; }

  // ---- interval (read and written directly; the shape is not touched) ----
  double LowBorder() const { return FLowBorder; }
  void SetLowBorder(double Value) { FLowBorder = Value; }
  double HighBorder() const { return FHighBorder; }
  void SetHighBorder(double Value) { FHighBorder = Value; }

  // ---- resolution ----
  int Resolution() const { return FResolution; }
  // Count is clamped to 10..4000; the shape gets that many cells, every level reset
  // to 1.0 (the previous shape is lost, also when the count does not change).
  // Allocation failure: ENUVStatisError "Component "Name": not enough memory"; the
  // generator is then unchanged.
  void SetResolution(int Count);

  // ---- shape ----
  // The level of cell Idx; 0 outside 1..Resolution.
  double Probability(int Idx) const { return GetProbability(Idx); }
  double GetProbability(int Idx) const;
  // Stores Value clamped to [0, 1] (NaN stores 0) in cell Idx; an Idx outside
  // 1..Resolution is ignored.
  void SetProbability(int Idx, double Value);

  // Start lambda_ix of cell ix; LowBorder for ix <= 0, HighBorder for ix > Resolution.
  double Lambda(int ix) const { return GetLambda(ix); }
  double GetLambda(int ix) const;

  // The cell that holds Lambda: 0 below LowBorder (and for NaN), Resolution + 1 above
  // HighBorder, else IntNeg((Lambda - LowBorder) Resolution / (HighBorder -
  // LowBorder)) + 1, so that LowBorder gives 1 and HighBorder gives Resolution + 1.
  // The result always lies in 0..Resolution + 1. On an interval of zero width
  // (LowBorder = HighBorder = Lambda) the result is 1.
  int IndexOfLambda(double Lambda) const;

  // ---- drawing ----
  // One random number of the distribution (the read-only property Random).
  double Random() const { return GetRandNum(); }
  // Rejection sampling: a cell k = 1..Resolution and r in [0, 1) are drawn uniformly;
  // the candidate level is b = p_k (1 - r) in the last cell, else
  // b = p_k + r (p_(k+1) - p_k); the candidate is accepted when b >= 1 or a fresh
  // uniform u in [0, 1) is below b. At most 100001 candidates are drawn; when none
  // is accepted (a shape of zeros) the last one is used. The result is
  // LowBorder + (k - 1 + r) (HighBorder - LowBorder) / Resolution, which lies in
  // [LowBorder, HighBorder) when LowBorder < HighBorder (a value that rounding would
  // put on HighBorder is replaced by the largest double below it).
  double GetRandNum() const;

  // ---- shape operations ----
  // Maps every level v to (v - min) / (max - min) when the smallest and the largest
  // level differ; otherwise nothing changes.
  void Normalize();
  // Divides every level by the largest one and returns true; false (nothing changed)
  // when the largest level is 0.
  bool Standardize();

  // Shape fillers: cell i gets the function's value at lambda_i (nothing is scaled).
  // exp(-(lambda_i - m)^2 / (2 s^2)).
  void NormalDistri(double m, double s);
  // tDistriDensity(lambda_i, df).
  void tDistri(int df);
  // 0 for lambda_i < 0, else Chi2DistriDensity(lambda_i, df).
  void Chi2Distri(int df);
  // 0 for lambda_i <= 0, else FDistriDensity(lambda_i, df1, df2).
  void FDistri(int df1, int df2);
  // WeibullDensity(lambda_i, beta, eta): beta the shape, eta the scale.
  void WeibullDistri(double beta, double eta);
  // 1.0 everywhere.
  void UniformDistri();

 private:
  // Stores a density value in cell i (0-based): NaN -> 0, +inf -> uc_MaxReal.
  void StoreDensity(size_t i, double Value);

  double FLowBorder = 0;
  double FHighBorder = 0;
  int FResolution = 500;
  std::vector<double> FDistVec;  // level of cell i at FDistVec[i - 1]
};

}  // namespace nuv
