// TKohonen: defaults and size rules, the training schedule (radius, rate, feedback
// percentages, abort, resumption), the neighbourhood update on hand-made maps (flat,
// cyclic, 1 x 1, ties), recall with standardisation, training on clustered data, and
// the interchange text: round trips through files, streams and text files, and hostile
// input.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "nuv/Nuv_kohonen.h"
#include "nuv/platform/Random.h"
#include "platform/TempDir.h"

namespace nuv {
namespace {

using nuvtest::TempDir;

// ---- helpers ----

void SetText(TMemoryStream& S, const std::string& Text) {
  S.Clear();
  S.Write(Text.data(), static_cast<int64_t>(Text.size()));
  S.SetPosition(0);
}

std::string TextOf(TMemoryStream& S) {
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A map text written by hand: weights in the order x outermost, input fastest.
struct MapSpec {
  int SX = 1, SY = 1, N = 1;
  std::vector<double> W;
  std::vector<double> Mean, Sd;  // N each (zeros when one is empty; none written when both are)
  int MaxNeighb = 2, MaxSteps = 200, CurStep = 1;
  std::string MaxAlpha = "1";
  bool Cyclic = false;
  std::string Comment;
};

std::string MapText(const MapSpec& M, const std::string& DataID = "") {
  std::string T = "<kohonen dataid=\"" + DataID + "\">\n";
  T += "<sizex>" + std::to_string(M.SX) + "</sizex>\n";
  T += "<sizey>" + std::to_string(M.SY) + "</sizey>\n";
  T += "<nrinsens>" + std::to_string(M.N) + "</nrinsens>\n";
  T += "<comment>" + M.Comment + "</comment>\n";
  T += "<maxneighb>" + std::to_string(M.MaxNeighb) + "</maxneighb>\n";
  T += "<maxsteps>" + std::to_string(M.MaxSteps) + "</maxsteps>\n";
  T += "<maxalpha>" + M.MaxAlpha + "</maxalpha>\n";
  T += "<currentstep>" + std::to_string(M.CurStep) + "</currentstep>\n";
  T += std::string("<cyclic>") + (M.Cyclic ? "TRUE" : "FALSE") + "</cyclic>\n";
  char Buf[64];
  // Statistics only for a standardised map (when given).
  for (int e = 1; (!M.Mean.empty() || !M.Sd.empty()) && e <= M.N; ++e) {
    const double m = M.Mean.empty() ? 0.0 : M.Mean[static_cast<size_t>(e - 1)];
    const double s = M.Sd.empty() ? 0.0 : M.Sd[static_cast<size_t>(e - 1)];
    std::snprintf(Buf, sizeof Buf, "%d %.17g %.17g", e, m, s);
    T += std::string("<meanstddev>") + Buf + "</meanstddev>\n";
  }
  size_t k = 0;
  for (int x = 1; x <= M.SX; ++x)
    for (int y = 1; y <= M.SY; ++y)
      for (int e = 1; e <= M.N; ++e) {
        std::snprintf(Buf, sizeof Buf, "%d %d %d %.17g", x, y, e, M.W[k++]);
        T += std::string("<cell>") + Buf + "</cell>\n";
      }
  T += "</kohonen>\n";
  return T;
}

MapSpec Spec(int SX, int SY, int N, std::vector<double> W) {
  MapSpec M;
  M.SX = SX;
  M.SY = SY;
  M.N = N;
  M.W = std::move(W);
  return M;
}

void Load(TKohonen& K, const MapSpec& M) {
  TMemoryStream S;
  SetText(S, MapText(M));
  ASSERT_TRUE(K.ReadFromXMLStream(&S, ""));
}

// A training matrix of one input column with the given rows.
void SetRows1(TKohonen& K, const std::vector<double>& Rows) {
  TMatrix D;
  D.Resize(1, static_cast<int>(Rows.size()));
  for (size_t r = 0; r < Rows.size(); ++r) D.SetElem(1, static_cast<int>(r + 1), Rows[r]);
  K.SetTrainData(&D);
}

// Runs exactly one training step from the current step.
void OneStep(TKohonen& K) {
  K.SetOnFeedback([&K](TObject*, int) { K.AbortTraining(); });
  K.ContinueTraining();
  K.SetOnFeedback(nullptr);
}

// ---- creation and sizes ----

TEST(TKohonenCreate, Defaults) {
  RandSeed(11);
  TKohonen K;
  EXPECT_EQ(K.ClassName(), "TKohonen");
  EXPECT_EQ(K.SizeX(), 1);
  EXPECT_EQ(K.SizeY(), 1);
  EXPECT_EQ(K.NrOfInSens(), 1);
  EXPECT_EQ(K.NrOfTrnObj(), 1);
  EXPECT_EQ(K.InitialNeighbors(), 2);
  EXPECT_EQ(K.NrOfTrnSteps(), 200);
  EXPECT_EQ(K.InitialAlpha(), 1.0);
  EXPECT_FALSE(K.Cyclic());
  EXPECT_EQ(K.Comment(), "");
  EXPECT_EQ(K.TrainData()->NrOfColumns(), 1);
  EXPECT_EQ(K.TrainData()->NrOfRows(), 1);
  EXPECT_EQ(K.MeanVec()->NrOfElem(), 1);
  EXPECT_EQ(K.StdDevVec()->NrOfElem(), 1);
  // The single weight is random: (r - 0.5) * 0.2 with the first draw after seed 11
  // (statistics are zero, so Weights gives the weight itself).
  RandSeed(11);
  EXPECT_EQ(K.Weights(1, 1, 1), (Random() - 0.5) * 0.2);
}

TEST(TKohonenCreate, OwnerDeletesMap) {
  TComponent Owner;
  auto* K = new TKohonen(&Owner);
  EXPECT_EQ(Owner.ComponentCount(), 1);
  EXPECT_EQ(K->Owner(), &Owner);
}

TEST(TKohonenSize, NonPositiveSizesAreIgnoredOthersClearWeights) {
  TKohonen K;
  K.SetSizeX(3);
  K.SetSizeY(2);
  K.SetNrOfInSens(4);
  EXPECT_EQ(K.NrOfInSens(), 4);
  EXPECT_EQ(K.TrainData()->NrOfColumns(), 4);
  EXPECT_EQ(K.TrainData()->NrOfRows(), 1);
  EXPECT_EQ(K.MeanVec()->NrOfElem(), 4);
  K.SetWeigtsToRandom();
  for (const int Bad : {0, -1, INT_MIN}) {
    K.SetSizeX(Bad);
    K.SetSizeY(Bad);
    K.SetNrOfInSens(Bad);
  }
  EXPECT_EQ(K.SizeX(), 3);
  EXPECT_EQ(K.SizeY(), 2);
  EXPECT_EQ(K.NrOfInSens(), 4);
  EXPECT_NE(K.Weights(3, 2, 4), 0.0);  // still the random weights
  K.SetSizeX(3);                       // the same size still gives fresh zero weights
  for (int x = 1; x <= 3; ++x)
    for (int y = 1; y <= 2; ++y)
      for (int e = 1; e <= 4; ++e) EXPECT_EQ(K.Weights(x, y, e), 0.0);
  EXPECT_EQ(K.Weights(4, 1, 1), 0.0);
  EXPECT_EQ(K.Weights(1, 1, 0), 0.0);
}

TEST(TKohonenSize, TrainDataSetsInputsAndObjects) {
  TKohonen K;
  K.SetSizeX(2);
  K.SetWeigtsToRandom();
  TMatrix D;
  D.Resize(3, 5);
  D.SetElem(2, 4, 7.5);
  K.SetTrainData(&D);
  EXPECT_EQ(K.NrOfInSens(), 3);
  EXPECT_EQ(K.NrOfTrnObj(), 5);
  EXPECT_EQ(K.TrainData()->Elem(2, 4), 7.5);
  EXPECT_NE(K.TrainData(), &D);  // a copy
  EXPECT_EQ(K.MeanVec()->NrOfElem(), 3);
  EXPECT_EQ(K.StdDevVec()->NrOfElem(), 3);
  EXPECT_EQ(K.Weights(2, 1, 3), 0.0);
  // Null and column-less matrices are ignored; a matrix without rows is taken.
  K.SetTrainData(nullptr);
  TMatrix Empty;
  Empty.Resize(0, 4);
  K.SetDataMat(&Empty);
  EXPECT_EQ(K.NrOfInSens(), 3);
  Empty.Resize(2, 0);
  K.SetDataMat(&Empty);
  EXPECT_EQ(K.NrOfInSens(), 2);
  EXPECT_EQ(K.NrOfTrnObj(), 0);
  K.Trainit();  // nothing to train on: runs without touching anything out of range
  SUCCEED();
}

TEST(TKohonenStandardize, ColumnsAndStatistics) {
  TKohonen K;
  TMatrix D;
  D.Resize(2, 4);
  const double C1[] = {1, 2, 3, 6}, C2[] = {5, 5, 5, 5};
  for (int r = 1; r <= 4; ++r) {
    D.SetElem(1, r, C1[r - 1]);
    D.SetElem(2, r, C2[r - 1]);
  }
  K.SetTrainData(&D);
  K.StandardizeData();
  // Column 1: mean 3, sample variance (4 + 1 + 0 + 9) / 3 = 14 / 3.
  EXPECT_DOUBLE_EQ(K.MeanVec()->Elem(1), 3.0);
  EXPECT_DOUBLE_EQ(K.StdDevVec()->Elem(1), std::sqrt(14.0 / 3.0));
  EXPECT_DOUBLE_EQ(K.TrainData()->Elem(1, 4), 3.0 / std::sqrt(14.0 / 3.0));
  // A constant column has deviation 0 and is centred (as ApplyIt scales that input).
  EXPECT_EQ(K.MeanVec()->Elem(2), 5.0);
  EXPECT_EQ(K.StdDevVec()->Elem(2), 0.0);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(K.TrainData()->Elem(2, r), 0.0) << r;
  EXPECT_TRUE(K.Standardized());
}

// A constant input reads as its constant in data units, before and after training, on
// a standardised map; a map never standardised reads its raw weights.
TEST(TKohonenStandardize, ConstantInputReadsItsConstant) {
  TMatrix D;
  D.Resize(2, 6);
  const double C1[] = {1, 2, 3, 6, 7, 9};
  for (int r = 1; r <= 6; ++r) {
    D.SetElem(1, r, C1[r - 1]);
    D.SetElem(2, r, 5.0);
  }
  for (const bool Standardize : {true, false}) {
    TKohonen K;
    K.SetSizeX(3);
    K.SetSizeY(2);
    K.SetNrOfTrnSteps(20);
    K.SetTrainData(&D);
    if (Standardize) K.StandardizeData();
    EXPECT_EQ(K.Standardized(), Standardize);
    RandSeed(5);
    K.SetWeigtsToRandom();
    RandSeed(5);
    for (int x = 1; x <= 3; ++x)
      for (int y = 1; y <= 2; ++y)
        for (int e = 1; e <= 2; ++e) {
          const double w = (Random() - 0.5) * 0.2;  // the raw weight, storage order
          double Exp = w;
          if (Standardize) Exp = e == 2 ? 5.0 : w * K.StdDevVec()->Elem(1) + K.MeanVec()->Elem(1);
          EXPECT_EQ(K.Weights(x, y, e), Exp) << Standardize << " " << x << "," << y << "," << e;
        }
    RandSeed(6);
    K.Trainit();
    for (int x = 1; x <= 3; ++x)
      for (int y = 1; y <= 2; ++y) {
        if (Standardize) {
          EXPECT_EQ(K.Weights(x, y, 2), 5.0) << x << "," << y;
        } else {
          // Trained towards the raw 5 from [-0.1, 0.1): the raw weight, never 5 + it.
          EXPECT_GT(K.Weights(x, y, 2), 0.0);
          EXPECT_LE(K.Weights(x, y, 2), 5.0);
        }
      }
    // Training data and recall agree: the input of a training row finds a cell at
    // a distance that the constant input does not add to.
    TVector In;
    In.Resize(2);
    In.SetElem(1, 9.0);
    In.SetElem(2, 5.0);
    int Bx = 0, By = 0;
    double Dist = -1;
    K.ApplyIt(&In, Bx, By, Dist);
    EXPECT_GE(Bx, 1);
    EXPECT_LT(Dist, Standardize ? 1.0 : 4.0);
  }
}

// ---- schedule and events ----

struct StepRecord {
  int Step, Radius, Percent;
  double Alpha;
};

TEST(TKohonenSchedule, RadiusRateAndPercentPerStep) {
  TKohonen K;
  K.SetSizeX(3);
  SetRows1(K, {0.5, -0.5});
  std::vector<StepRecord> R;
  K.SetOnFeedback([&](TObject*, int Percent) {
    R.push_back({K.CurrentStep(), K.CurrentNeighbors(), Percent, K.CurrentAlpha()});
  });
  K.Trainit();
  // Steps 1..199 of 200.
  ASSERT_EQ(R.size(), 199u);
  EXPECT_EQ(K.CurrentStep(), 200);
  for (size_t i = 0; i < R.size(); ++i) EXPECT_EQ(R[i].Step, static_cast<int>(i + 1));
  // round(a^2 (2 - 1) + 1): 1.990025 at step 1, 1.5041 at 58, 1.497025 at 59.
  EXPECT_EQ(R[0].Radius, 2);
  EXPECT_EQ(R[57].Radius, 2);
  EXPECT_EQ(R[58].Radius, 1);
  EXPECT_EQ(R[198].Radius, 1);
  // Rate a^2 InitialAlpha, a = (200 - step) / 200.
  EXPECT_DOUBLE_EQ(R[0].Alpha, 0.990025);
  EXPECT_DOUBLE_EQ(R[99].Alpha, 0.25);
  EXPECT_DOUBLE_EQ(R[198].Alpha, 0.000025);
  // round(step * 100 / 200) with halves to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 99.5 -> 100.
  const std::pair<int, int> Pct[] = {{1, 0}, {2, 1}, {3, 2}, {5, 2}, {7, 4}, {100, 50}, {199, 100}};
  for (const auto& [Step, P] : Pct) EXPECT_EQ(R[static_cast<size_t>(Step - 1)].Percent, P) << Step;
}

TEST(TKohonenSchedule, AbortFromFeedbackEndsAfterThatStepAndContinueResumes) {
  TKohonen K;
  K.SetNrOfTrnSteps(10);
  SetRows1(K, {1.0, 2.0, 3.0});
  std::vector<int> Steps;
  K.SetOnFeedback([&](TObject*, int) {
    Steps.push_back(K.CurrentStep());
    if (Steps.size() == 4) K.AbortTraining();
  });
  K.Trainit();
  EXPECT_EQ(Steps, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(K.CurrentStep(), 5);
  // The request was cleared: ContinueTraining resumes at step 5 and runs to 9.
  K.ContinueTraining();
  EXPECT_EQ(Steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(K.CurrentStep(), 10);
  // At the end the first step still runs once.
  K.ContinueTraining();
  EXPECT_EQ(Steps.back(), 10);
  EXPECT_EQ(K.CurrentStep(), 11);
  // An abort requested before training starts is cleared by it.
  Steps.clear();
  K.SetOnFeedback([&](TObject*, int) { Steps.push_back(K.CurrentStep()); });
  K.AbortTraining();
  K.Trainit();
  EXPECT_EQ(Steps.size(), 9u);
}

TEST(TKohonenSchedule, NoStepsWithoutSchedule) {
  for (const int Steps : {0, -5}) {
    TKohonen K;
    SetRows1(K, {1.0});
    K.SetNrOfTrnSteps(Steps);
    int Calls = 0;
    K.SetOnFeedback([&](TObject*, int) { ++Calls; });
    K.Trainit();
    EXPECT_EQ(Calls, 0);
    EXPECT_EQ(K.CurrentStep(), 1);
  }
}

TEST(TKohonenSchedule, DoFeedbackWithoutHandler) {
  TKohonen K;
  K.DoFeedback(50);  // no handler: nothing
  int Got = -1;
  K.SetOnFeedback([&](TObject*, int P) { Got = P; });
  K.DoFeedback(37);
  EXPECT_EQ(Got, 37);
}

TEST(TKohonenSchedule, TrainitRandomisesInStorageOrder) {
  TKohonen K;
  K.SetSizeX(2);
  K.SetSizeY(3);
  K.SetNrOfInSens(2);
  K.SetNrOfTrnSteps(1);  // one step at rate 0: weights stay as drawn
  RandSeed(5);
  K.Trainit();
  RandSeed(5);
  for (int x = 1; x <= 2; ++x)
    for (int y = 1; y <= 3; ++y)
      for (int e = 1; e <= 2; ++e) {
        const double w = K.Weights(x, y, e);
        EXPECT_EQ(w, (Random() - 0.5) * 0.2);
        EXPECT_GE(w, -0.1);
        EXPECT_LT(w, 0.1);
      }
}

// ---- the update of one step on hand-made maps ----

TEST(TKohonenUpdate, FlatNeighbourhoodRadiusTwoThenOne) {
  // Five cells in a row, one input, weights -2..2; the row 0 makes cell 3 the winner
  // with f = 0. Rate of step 58 of 200: 0.71^2 = 0.5041; of step 59: 0.705^2.
  MapSpec M = Spec(5, 1, 1, {-2, -1, 0, 1, 2});
  M.CurStep = 58;
  TKohonen K;
  SetRows1(K, {0.0});
  Load(K, M);
  OneStep(K);
  EXPECT_EQ(K.CurrentNeighbors(), 2);
  const double a = 0.71 * 0.71;
  // h = a / (sqrt(d^2) + 1): cells at distance 1 move by a / 2, at 2 by a / 3.
  const double Exp58[] = {-2 + a / 3 * 2, -1 + a / 2, 0, 1 - a / 2, 2 - a / 3 * 2};
  for (int x = 1; x <= 5; ++x) EXPECT_DOUBLE_EQ(K.Weights(x, 1, 1), Exp58[x - 1]) << x;

  MapSpec M59 = M;
  M59.CurStep = 59;
  Load(K, M59);
  OneStep(K);
  EXPECT_EQ(K.CurrentNeighbors(), 1);
  const double b = 0.705 * 0.705;
  const double Exp59[] = {-2, -1 + b / 2, 0, 1 - b / 2, 2};
  for (int x = 1; x <= 5; ++x) EXPECT_DOUBLE_EQ(K.Weights(x, 1, 1), Exp59[x - 1]) << x;
}

TEST(TKohonenUpdate, FlatNeighbourhoodIsClippedAtTheEdge) {
  const MapSpec M = Spec(4, 1, 1, {0, 1, 2, 3});
  TKohonen K;
  SetRows1(K, {0.0});
  Load(K, M);
  OneStep(K);  // radius 2 around cell 1: cells 1..3
  const double a = 0.995 * 0.995;
  EXPECT_EQ(K.Weights(1, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(K.Weights(2, 1, 1), 1 - a / 2);
  EXPECT_DOUBLE_EQ(K.Weights(3, 1, 1), 2 - a / 3 * 2);
  EXPECT_EQ(K.Weights(4, 1, 1), 3.0);
}

TEST(TKohonenUpdate, CyclicFourByFourLimitsRadiusTwoToOne) {
  // Winner (1, 1) (weight 0, all others 10); radius 2 becomes 1 on a 4 x 4 torus, so
  // the cells with x and y in {4, 1, 2} move, those in column 3 or row 3 do not.
  MapSpec M = Spec(4, 4, 1, std::vector<double>(16, 10.0));
  M.Cyclic = true;
  M.W[0] = 0.0;
  TKohonen K;
  SetRows1(K, {0.0});
  Load(K, M);
  OneStep(K);
  EXPECT_EQ(K.CurrentNeighbors(), 2);
  const double a = 0.995 * 0.995;
  const double Moved = 10 - a / (std::sqrt(100.0) + 1) * 10;
  for (int x = 1; x <= 4; ++x)
    for (int y = 1; y <= 4; ++y) {
      const double Exp = (x == 1 && y == 1) ? 0.0 : (x == 3 || y == 3) ? 10.0 : Moved;
      EXPECT_DOUBLE_EQ(K.Weights(x, y, 1), Exp) << x << "," << y;
    }
  // The same map flat: the square of radius 2 around (1, 1) is x, y in 1..3.
  M.Cyclic = false;
  Load(K, M);
  OneStep(K);
  for (int x = 1; x <= 4; ++x)
    for (int y = 1; y <= 4; ++y) {
      const double Exp = (x == 1 && y == 1) ? 0.0 : (x == 4 || y == 4) ? 10.0 : Moved;
      EXPECT_DOUBLE_EQ(K.Weights(x, y, 1), Exp) << x << "," << y;
    }
}

TEST(TKohonenUpdate, SingleCellTakesEveryRowAtTheFullRate) {
  // Two steps: step 1 has a = 1/2, rate 0.25. Rows 4 then 12: w = 0 -> 1 -> 3.75.
  for (const bool Cyc : {false, true}) {
    MapSpec M = Spec(1, 1, 1, {0});
    M.MaxSteps = 2;
    M.Cyclic = Cyc;
    TKohonen K;
    SetRows1(K, {4.0, 12.0});
    Load(K, M);
    std::vector<int> Pct;
    K.SetOnFeedback([&](TObject*, int P) { Pct.push_back(P); });
    K.ContinueTraining();
    EXPECT_EQ(Pct, std::vector<int>{50});
    EXPECT_EQ(K.CurrentAlpha(), 0.25);
    EXPECT_EQ(K.Weights(1, 1, 1), 3.75);
  }
}

TEST(TKohonenUpdate, TieGoesToTheFirstCellOfTheScan) {
  // 2 x 2, cells (1, 2) and (2, 1) both at distance 1 from the row 0; x is scanned
  // outermost, so (1, 2) wins. Radius 0 (InitialNeighbors 0): only the winner moves.
  MapSpec M = Spec(2, 2, 1, {5, 1, 1, 5});
  M.MaxNeighb = 0;
  TKohonen K;
  SetRows1(K, {0.0});
  Load(K, M);
  OneStep(K);
  EXPECT_EQ(K.CurrentNeighbors(), 0);
  EXPECT_DOUBLE_EQ(K.Weights(1, 2, 1), 1 - 0.995 * 0.995);
  EXPECT_EQ(K.Weights(2, 1, 1), 1.0);
  EXPECT_EQ(K.Weights(1, 1, 1), 5.0);
  EXPECT_EQ(K.Weights(2, 2, 1), 5.0);
}

TEST(TKohonenUpdate, TiesAtEveryPositionGoToTheFirstCell) {
  // A 1 x 11 map of weights 5 with the value 1 at the listed cells; the row (input) 0
  // is at distance 1 from each of them: the first listed wins, in training (the only
  // cell that moves at radius 0) and in recall.
  const std::vector<int> Cases[] = {{3, 4}, {4, 8}, {1, 2, 3, 4}, {8, 9, 10, 11}, {11}, {7, 11}, {2, 6, 10}, {5, 9}};
  for (const auto& Near : Cases) {
    MapSpec M = Spec(1, 11, 1, std::vector<double>(11, 5.0));
    for (const int y : Near) M.W[static_cast<size_t>(y - 1)] = 1.0;
    M.MaxNeighb = 0;
    TKohonen K;
    SetRows1(K, {0.0});
    Load(K, M);
    TVector In;
    In.SetElem(1, 0.0);
    int Bx = 0, By = 0;
    double Dist = 0;
    K.ApplyIt(&In, Bx, By, Dist);
    EXPECT_EQ(Bx, 1);
    EXPECT_EQ(By, Near.front());
    EXPECT_EQ(Dist, 1.0);
    OneStep(K);
    for (int y = 1; y <= 11; ++y) {
      const bool Moves = y == Near.front();
      EXPECT_EQ(K.Weights(1, y, 1) != M.W[static_cast<size_t>(y - 1)], Moves) << y;
    }
  }
}

TEST(TKohonenUpdate, RowWithoutWinnerChangesNothing) {
  const MapSpec M = Spec(2, 1, 1, {1, 2});
  TKohonen K;
  SetRows1(K, {std::numeric_limits<double>::quiet_NaN(), 1e200});
  Load(K, M);
  OneStep(K);
  EXPECT_EQ(K.Weights(1, 1, 1), 1.0);
  EXPECT_EQ(K.Weights(2, 1, 1), 2.0);
}

// The schedule written out plainly (weights as W[x][y][e], a straight scan for the
// winner), run beside the library on random maps of awkward sizes, flat and cyclic.
struct PlainMap {
  int SX, SY, N;
  std::vector<double> W;  // x outermost, e fastest
  double& At(int x, int y, int e) { return W[(static_cast<size_t>(x - 1) * SY + (y - 1)) * N + (e - 1)]; }
};

void PlainStep(PlainMap& M, const std::vector<std::vector<double>>& Rows, int Step, int Steps, int MaxNeighb,
               double MaxAlpha, bool Cyclic) {
  const double a = (Steps - Step) / static_cast<double>(Steps);
  const int Radius = static_cast<int>(std::nearbyint(a * a * (MaxNeighb - 1) + 1));
  const double Alpha = a * a * MaxAlpha;
  auto Dist = [&](int x, int y, const std::vector<double>& R) {
    double S = 0;
    for (int e = 1; e <= M.N; ++e) S += (M.At(x, y, e) - R[static_cast<size_t>(e - 1)]) * (M.At(x, y, e) - R[static_cast<size_t>(e - 1)]);
    return S;
  };
  for (const auto& R : Rows) {
    double f = uc_MaxDouble;
    int bx = 0, by = 0;
    for (int x = 1; x <= M.SX; ++x)
      for (int y = 1; y <= M.SY; ++y)
        if (Dist(x, y, R) < f) {
          f = Dist(x, y, R);
          bx = x;
          by = y;
        }
    int rx = Radius, ry = Radius;
    if (Cyclic) {
      if (rx >= M.SX / 2) rx = M.SX / 2 - 1;
      if (ry >= M.SY / 2) ry = M.SY / 2 - 1;
      if (rx < 0) rx = 0;
      if (ry < 0) ry = 0;
    }
    for (int x = bx - rx; x <= bx + rx; ++x)
      for (int y = by - ry; y <= by + ry; ++y) {
        int xc = x, yc = y;
        if (Cyclic) {
          xc = xc < 1 ? xc + M.SX : xc > M.SX ? xc - M.SX : xc;
          yc = yc < 1 ? yc + M.SY : yc > M.SY ? yc - M.SY : yc;
        } else if (xc < 1 || xc > M.SX || yc < 1 || yc > M.SY) {
          continue;
        }
        const double h = (xc == bx && yc == by) ? Alpha : Alpha / (std::sqrt(Dist(xc, yc, R) - f) + 1);
        for (int e = 1; e <= M.N; ++e) M.At(xc, yc, e) = M.At(xc, yc, e) + h * (R[static_cast<size_t>(e - 1)] - M.At(xc, yc, e));
      }
  }
}

TEST(TKohonenUpdate, AgreesBitForBitWithThePlainSchedule) {
  const struct {
    int SX, SY, N, MaxNeighb;
    bool Cyclic;
  } Cases[] = {{3, 5, 3, 3, false}, {3, 5, 3, 3, true}, {7, 6, 2, 4, true}, {1, 9, 5, 2, false}, {6, 1, 1, 9, true}};
  for (const auto& C : Cases) {
    RandSeed(static_cast<uint64_t>(C.SX * 100 + C.SY * 10 + C.N));
    std::vector<std::vector<double>> Rows(23, std::vector<double>(static_cast<size_t>(C.N)));
    TMatrix D;
    D.Resize(C.N, 23);
    for (int r = 1; r <= 23; ++r)
      for (int e = 1; e <= C.N; ++e) {
        const double v = std::floor(Random() * 8) * 0.25 - 1;  // repeated values make ties likely
        Rows[static_cast<size_t>(r - 1)][static_cast<size_t>(e - 1)] = v;
        D.SetElem(e, r, v);
      }
    TKohonen K;
    K.SetSizeX(C.SX);
    K.SetSizeY(C.SY);
    K.SetTrainData(&D);
    K.SetInitialNeighbors(C.MaxNeighb);
    K.SetInitialAlpha(0.7);
    K.SetCyclic(C.Cyclic);
    K.SetNrOfTrnSteps(12);
    RandSeed(77);
    K.Trainit();
    // The reference starts from the same drawn weights and runs steps 1..11.
    PlainMap M{C.SX, C.SY, C.N, {}};
    TKohonen Start;
    Start.SetSizeX(C.SX);
    Start.SetSizeY(C.SY);
    Start.SetNrOfInSens(C.N);
    RandSeed(77);
    Start.SetWeigtsToRandom();
    M.W.clear();
    for (int x = 1; x <= C.SX; ++x)
      for (int y = 1; y <= C.SY; ++y)
        for (int e = 1; e <= C.N; ++e) M.W.push_back(Start.Weights(x, y, e));
    for (int Step = 1; Step < 12; ++Step) PlainStep(M, Rows, Step, 12, C.MaxNeighb, 0.7, C.Cyclic);
    for (int x = 1; x <= C.SX; ++x)
      for (int y = 1; y <= C.SY; ++y)
        for (int e = 1; e <= C.N; ++e)
          ASSERT_EQ(K.Weights(x, y, e), M.At(x, y, e)) << C.SX << "x" << C.SY << " " << x << "," << y << "," << e;
  }
}

// ---- recall ----

TEST(TKohonenRecall, ScalesInputAndFindsExactCell) {
  // Two inputs, input 1 standardised with mean 10 and deviation 2, input 2 with
  // deviation 0 (a constant: centred only). Cell (2, 1) holds (1.5, -3).
  MapSpec M = Spec(2, 2, 2, {0, 0, 4, 4, 1.5, -3, -1, 2});
  M.Mean = {10, 7};
  M.Sd = {2, 0};
  TKohonen K;
  Load(K, M);
  EXPECT_TRUE(K.Standardized());
  EXPECT_EQ(K.Weights(2, 1, 1), 13.0);  // 1.5 * 2 + 10
  EXPECT_EQ(K.Weights(2, 1, 2), 7.0);   // -3 * 0 + 7: the constant
  TVector In;
  In.Resize(2);
  In.SetElem(1, K.Weights(2, 1, 1));
  In.SetElem(2, 4.0);  // 7 - 3: the weight -3 in centred units
  int Bx = 0, By = 0;
  double Dist = -1;
  K.ApplyIt(&In, Bx, By, Dist);
  EXPECT_EQ(Bx, 2);
  EXPECT_EQ(By, 1);
  EXPECT_EQ(Dist, 0.0);
  // (10, 7) scales to (0, 0): cells (1, 1) at 0 ... the first one wins, distance 0.
  In.SetElem(1, 10);
  In.SetElem(2, 7);
  K.ApplyIt(&In, Bx, By, Dist);
  EXPECT_EQ(Bx, 1);
  EXPECT_EQ(By, 1);
  EXPECT_EQ(Dist, 0.0);
  // (12, 9) scales to (1, 2): (1, 1) at 1 + 4 = 5, (1, 2) at 9 + 4 = 13,
  // (2, 1) at 0.25 + 25 = 25.25, (2, 2) at 4 + 0 = 4.
  In.SetElem(1, 12);
  In.SetElem(2, 9);
  K.ApplyIt(&In, Bx, By, Dist);
  EXPECT_EQ(Bx, 2);
  EXPECT_EQ(By, 2);
  EXPECT_EQ(Dist, 4.0);
}

TEST(TKohonenRecall, NoCellCloserLeavesOutputs) {
  TKohonen K;
  TVector In;
  In.SetElem(1, std::numeric_limits<double>::quiet_NaN());
  int Bx = -7, By = -8;
  double Dist = 0;
  K.ApplyIt(&In, Bx, By, Dist);
  EXPECT_EQ(Bx, -7);
  EXPECT_EQ(By, -8);
  EXPECT_EQ(Dist, uc_MaxDouble);
  K.ApplyIt(nullptr, Bx, By, Dist);
  EXPECT_EQ(Bx, -7);
  EXPECT_EQ(Dist, uc_MaxDouble);
}

// ---- training on clustered data ----

TEST(TKohonenTrain, ClustersMapToDistinctCells) {
  // Three clusters of 40 points in 3 variables around well separated centres, in
  // shuffled order; noise uniform in +-0.5.
  const double Centre[3][3] = {{0, 0, 0}, {10, 0, 5}, {0, 10, -5}};
  RandSeed(1234);
  TMatrix D;
  D.Resize(3, 120);
  std::vector<int> Label(120);
  for (int r = 1; r <= 120; ++r) {
    const int c = (r * 7) % 3;
    Label[static_cast<size_t>(r - 1)] = c;
    for (int v = 1; v <= 3; ++v) D.SetElem(v, r, Centre[c][v - 1] + (Random() - 0.5));
  }
  TKohonen K;
  K.SetSizeX(4);
  K.SetSizeY(4);
  K.SetNrOfTrnSteps(60);
  K.SetTrainData(&D);
  K.StandardizeData();
  RandSeed(99);
  K.Trainit();

  std::set<std::pair<int, int>> Cells[3];
  TVector In;
  In.Resize(3);
  for (int r = 1; r <= 120; ++r) {
    for (int v = 1; v <= 3; ++v) In.SetElem(v, D.Elem(v, r));
    int Bx = 0, By = 0;
    double Dist = 0;
    K.ApplyIt(&In, Bx, By, Dist);
    ASSERT_GE(Bx, 1);
    ASSERT_GE(By, 1);
    Cells[Label[static_cast<size_t>(r - 1)]].insert({Bx, By});
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      for (const auto& C : Cells[a]) EXPECT_EQ(Cells[b].count(C), 0u) << a << " " << b;
  // Each centre's cell lies among its cluster's cells, its weights near the centre.
  for (int c = 0; c < 3; ++c) {
    for (int v = 1; v <= 3; ++v) In.SetElem(v, Centre[c][v - 1]);
    int Bx = 0, By = 0;
    double Dist = 0;
    K.ApplyIt(&In, Bx, By, Dist);
    EXPECT_EQ(Cells[c].count({Bx, By}), 1u);
    for (int v = 1; v <= 3; ++v) EXPECT_NEAR(K.Weights(Bx, By, v), Centre[c][v - 1], 1.0);
  }
}

// ---- interchange text ----

void ExpectSameMap(const TKohonen& A, const TKohonen& B) {
  ASSERT_EQ(A.SizeX(), B.SizeX());
  ASSERT_EQ(A.SizeY(), B.SizeY());
  ASSERT_EQ(A.NrOfInSens(), B.NrOfInSens());
  EXPECT_EQ(A.Comment(), B.Comment());
  EXPECT_EQ(A.InitialNeighbors(), B.InitialNeighbors());
  EXPECT_EQ(A.NrOfTrnSteps(), B.NrOfTrnSteps());
  EXPECT_TRUE(SameBits(A.InitialAlpha(), B.InitialAlpha()));
  EXPECT_EQ(A.CurrentStep(), B.CurrentStep());
  EXPECT_EQ(A.Cyclic(), B.Cyclic());
  EXPECT_EQ(A.Standardized(), B.Standardized());
  for (int e = 1; e <= A.NrOfInSens(); ++e) {
    EXPECT_TRUE(SameBits(A.MeanVec()->Elem(e), B.MeanVec()->Elem(e))) << e;
    EXPECT_TRUE(SameBits(A.StdDevVec()->Elem(e), B.StdDevVec()->Elem(e))) << e;
  }
  for (int x = 1; x <= A.SizeX(); ++x)
    for (int y = 1; y <= A.SizeY(); ++y)
      for (int e = 1; e <= A.NrOfInSens(); ++e)
        EXPECT_TRUE(SameBits(A.Weights(x, y, e), B.Weights(x, y, e))) << x << "," << y << "," << e;
}

// A trained 3 x 2 map with 2 inputs, awkward values and a comment of every byte.
void MakeTrainedMap(TKohonen& K) {
  TMatrix D;
  D.Resize(2, 9);
  for (int r = 1; r <= 9; ++r) {
    D.SetElem(1, r, std::sin(r) * 1e-3);
    D.SetElem(2, r, r * 1e5 / 3.0);
  }
  K.SetSizeX(3);
  K.SetSizeY(2);
  K.SetTrainData(&D);
  K.StandardizeData();
  K.SetNrOfTrnSteps(7);
  K.SetInitialNeighbors(-3);
  K.SetInitialAlpha(0.1 + 0.2);
  K.SetCyclic(true);
  RandSeed(3);
  K.Trainit();
  std::string Comment = " lead <tag> & \"quoted\" 'apos' \r\n\t\x01 ";
  for (int c = 0; c < 256; ++c) Comment += static_cast<char>(c);
  Comment += std::string(5000, 'x') + "&amp; end ";
  K.SetComment(Comment);
}

TEST(TKohonenXml, TagNames) {
  const char* Names[] = {"sizex",  "sizey", "comment",    "nrinsens", "maxneighb", "maxsteps",  "maxalpha",
                         "currentstep", "cyclic", "cell", "meanstddev", "/kohonen", "invalidtag"};
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(KohonenXmlTagName(static_cast<TKohonenXMLTag>(i)), Names[i]);
    EXPECT_EQ(static_cast<int>(KohonenXmlTagOf(Names[i])), i);
  }
  EXPECT_EQ(KohonenXmlTagName(static_cast<TKohonenXMLTag>(200)), "invalidtag");
  EXPECT_EQ(KohonenXmlTagOf("SIZEX"), TKohonenXMLTag::xmlInvalid);
}

TEST(TKohonenXml, FileRoundTripIsExact) {
  TempDir Dir;
  TKohonen A;
  MakeTrainedMap(A);
  const std::string F = Dir.File("map.xml");
  ASSERT_TRUE(A.SaveAsXMLFile(F, "som 1"));
  const std::string Text = nuvtest::ReadBytes(F);
  EXPECT_EQ(Text.rfind("<?xml version=\"1.0\"?>\r\n<kohonen dataid=\"som 1\">\r\n<sizex>3</sizex>\r\n", 0), 0u);
  EXPECT_NE(Text.find("<cyclic>TRUE</cyclic>"), std::string::npos);
  EXPECT_NE(Text.find("<maxalpha>0.30000000000000004</maxalpha>"), std::string::npos);
  EXPECT_NE(Text.find("<cell>3 2 2 "), std::string::npos);
  EXPECT_EQ(Text.substr(Text.size() - 12), "</kohonen>\r\n");

  TKohonen B;
  EXPECT_TRUE(B.LoadFromXMLFile(F, "som 1"));
  ExpectSameMap(A, B);
  TKohonen C;
  EXPECT_TRUE(C.LoadFromXMLFile(F, ""));
  ExpectSameMap(A, C);
  TKohonen D;
  EXPECT_FALSE(D.LoadFromXMLFile(F, "som 2"));
  EXPECT_FALSE(D.LoadFromXMLFile(Dir.File("missing.xml"), ""));
  EXPECT_EQ(D.SizeX(), 1);
  // The loaded map recalls as the original.
  TVector In;
  In.Resize(2);
  In.SetElem(1, 0.0004);
  In.SetElem(2, 2e5);
  int ax = 0, ay = 0, bx = 0, by = 0;
  double ad = 0, bd = 0;
  A.ApplyIt(&In, ax, ay, ad);
  B.ApplyIt(&In, bx, by, bd);
  EXPECT_EQ(ax, bx);
  EXPECT_EQ(ay, by);
  EXPECT_TRUE(SameBits(ad, bd));
}

TEST(TKohonenXml, NonFiniteAndSignedZeroValuesSurvive) {
  MapSpec M = Spec(1, 2, 2, {-0.0, 5e-324, 1.7976931348623157e308, -1e-300});
  M.Mean = {-0.0, 3};
  M.Sd = {0.5, 0};
  TKohonen A;
  Load(A, M);
  A.SetInitialAlpha(std::numeric_limits<double>::infinity());
  TMemoryStream S;
  ASSERT_TRUE(A.WriteToXMLStream(&S, false, ""));
  S.SetPosition(0);
  TKohonen B;
  ASSERT_TRUE(B.ReadFromXMLStream(&S, ""));
  ExpectSameMap(A, B);
  EXPECT_TRUE(std::signbit(B.MeanVec()->Elem(1)));
}

TEST(TKohonenXml, StreamHoldsSeveralMapsAndStopsAfterEach) {
  TKohonen A, B;
  MakeTrainedMap(A);
  B.SetSizeX(2);
  B.SetComment("second");
  TMemoryStream S;
  ASSERT_TRUE(A.WriteToXMLStream(&S, true, "first"));
  const int64_t End1 = S.Position();
  ASSERT_TRUE(B.WriteToXMLStream(&S, false, "second"));
  const std::string Tail = "tail";
  S.Write(Tail.data(), 4);
  EXPECT_EQ(TextOf(S).rfind("<?xml", 0), 0u);

  S.SetPosition(0);
  TKohonen R;
  ASSERT_TRUE(R.ReadFromXMLStream(&S, "second"));
  ExpectSameMap(B, R);
  // The stream stands right after the closing tag (before its line end).
  EXPECT_EQ(S.Position(), S.Size() - 6);
  S.SetPosition(0);
  ASSERT_TRUE(R.ReadFromXMLStream(&S, ""));
  ExpectSameMap(A, R);
  EXPECT_EQ(S.Position(), End1 - 2);
  ASSERT_TRUE(R.ReadFromXMLStream(&S, ""));
  ExpectSameMap(B, R);
  EXPECT_FALSE(R.ReadFromXMLStream(&S, ""));
  EXPECT_EQ(S.Position(), S.Size() - 6);
  EXPECT_FALSE(R.ReadFromXMLStream(nullptr, ""));
  EXPECT_FALSE(A.WriteToXMLStream(nullptr, false, ""));
}

TEST(TKohonenXml, OpenTextFileRoundTrip) {
  TempDir Dir;
  TKohonen A, B;
  MakeTrainedMap(A);
  B.SetSizeY(3);
  B.SetNrOfInSens(2);
  const std::string F = Dir.File("two.xml");
  {
    TTextFile T;
    ASSERT_TRUE(T.Rewrite(F));
    EXPECT_TRUE(A.WriteToOpenXMLFile(T, true, "a"));
    EXPECT_TRUE(B.WriteToOpenXMLFile(T, false, "b"));
    ASSERT_TRUE(T.Close());
  }
  TTextFile Closed;
  EXPECT_FALSE(A.WriteToOpenXMLFile(Closed, false, ""));
  EXPECT_FALSE(A.ReadFromOpenXMLFile(Closed, ""));
  TTextFile T;
  ASSERT_TRUE(T.Reset(F));
  TKohonen R1, R2;
  ASSERT_TRUE(R1.ReadFromOpenXMLFile(T, ""));
  ASSERT_TRUE(R2.ReadFromOpenXMLFile(T, "b"));
  ExpectSameMap(A, R1);
  ExpectSameMap(B, R2);
}

// The statistics are written for a standardised map only, and a map read back is
// standardised exactly when its text has them.
TEST(TKohonenXml, StandardisationSurvivesTheRoundTrip) {
  TMatrix D;
  D.Resize(2, 3);
  for (int r = 1; r <= 3; ++r) {
    D.SetElem(1, r, r);
    D.SetElem(2, r, 4.0);
  }
  for (const bool Standardize : {false, true}) {
    TKohonen A;
    A.SetSizeX(2);
    A.SetTrainData(&D);
    if (Standardize) A.StandardizeData();
    A.SetWeigtsToRandom();
    TMemoryStream S;
    ASSERT_TRUE(A.WriteToXMLStream(&S, false, ""));
    EXPECT_EQ(TextOf(S).find("<meanstddev>") != std::string::npos, Standardize);
    S.SetPosition(0);
    TKohonen B;
    B.StandardizeData();  // B's own flag must not survive the load
    ASSERT_TRUE(B.ReadFromXMLStream(&S, ""));
    ExpectSameMap(A, B);
    EXPECT_EQ(B.Weights(2, 1, 2), Standardize ? 4.0 : A.Weights(2, 1, 2));
  }
}

TEST(TKohonenXml, LoadKeepsTrainingDataOnlyForTheSameInputs) {
  TKohonen K;
  TMatrix D;
  D.Resize(1, 3);
  D.SetElem(1, 2, 4.0);
  K.SetTrainData(&D);
  Load(K, Spec(2, 1, 1, {1, 2}));
  EXPECT_EQ(K.TrainData()->NrOfRows(), 3);
  EXPECT_EQ(K.TrainData()->Elem(1, 2), 4.0);
  Load(K, Spec(1, 1, 2, {1, 2}));
  EXPECT_EQ(K.TrainData()->NrOfColumns(), 2);
  EXPECT_EQ(K.TrainData()->NrOfRows(), 3);
  EXPECT_EQ(K.TrainData()->Elem(1, 2), 0.0);
}

// Each text must be refused, leaving map and stream as they were.
TEST(TKohonenXml, HostileTextsAreRefused) {
  MapSpec Good = Spec(2, 1, 2, {1, 2, 3, 4});
  Good.Sd = {1, 1};
  const std::string G = MapText(Good);
  auto Replace = [&](const std::string& From, const std::string& To) {
    std::string T = G;
    const size_t P = T.find(From);
    EXPECT_NE(P, std::string::npos) << From;
    return P == std::string::npos ? T : T.replace(P, From.size(), To);
  };
  const std::string Huge = "<kohonen><sizex>2147483647</sizex><sizey>2147483647</sizey>"
                           "<nrinsens>2147483647</nrinsens></kohonen>";
  const std::string Claim = "<kohonen dataid=\"\"><sizex>100000</sizex><sizey>100000</sizey><nrinsens>100</nrinsens>"
                            "<comment></comment><maxneighb>2</maxneighb><maxsteps>1</maxsteps><maxalpha>1</maxalpha>"
                            "<currentstep>1</currentstep><cyclic>FALSE</cyclic>"
                            "<meanstddev>1 0 0</meanstddev><cell>1 1 1 0</cell></kohonen>";
  const std::string Cases[] = {
      "",
      "<kohonen>",
      Huge,
      Claim,
      Replace("<sizex>2</sizex>", ""),
      Replace("<sizex>2</sizex>", "<sizex>0</sizex>"),
      Replace("<sizex>2</sizex>", "<sizex>-2</sizex>"),
      Replace("<sizex>2</sizex>", "<sizex>2147483648</sizex>"),
      Replace("<sizex>2</sizex>", "<sizex>2x</sizex>"),
      Replace("<sizex>2</sizex>", "<sizex>2</sizex><sizex>2</sizex>"),
      Replace("<nrinsens>2</nrinsens>", "<nrinsens>3</nrinsens>"),
      Replace("<maxsteps>200</maxsteps>", ""),
      Replace("<maxsteps>200</maxsteps>", "<maxsteps>1e3</maxsteps>"),
      Replace("<maxalpha>1</maxalpha>", "<maxalpha>one</maxalpha>"),
      Replace("<currentstep>1</currentstep>", "<currentstep>0</currentstep>"),
      Replace("<cyclic>FALSE</cyclic>", "<cyclic>false</cyclic>"),
      Replace("<cyclic>FALSE</cyclic>", "<cyclic>yes</cyclic>"),
      Replace("<cyclic>FALSE</cyclic>", ""),
      Replace("<meanstddev>2 0 1</meanstddev>", ""),
      Replace("<meanstddev>2 0 1</meanstddev>", "<meanstddev>1 0 1</meanstddev>"),
      Replace("<meanstddev>2 0 1</meanstddev>", "<meanstddev>3 0 1</meanstddev>"),
      Replace("<meanstddev>2 0 1</meanstddev>", "<meanstddev>2 0</meanstddev>"),
      Replace("<meanstddev>2 0 1</meanstddev>", "<meanstddev>2 0 1 7</meanstddev>"),
      Replace("<meanstddev>2 0 1</meanstddev>", "<meanstddev>2 0 1</meanstddev><meanstddev>2 0 1</meanstddev>"),
      Replace("<cell>2 1 2 4</cell>", ""),
      Replace("<cell>2 1 2 4</cell>", "<cell>2 1 1 4</cell>"),
      Replace("<cell>2 1 2 4</cell>", "<cell>3 1 2 4</cell>"),
      Replace("<cell>2 1 2 4</cell>", "<cell>2 0 2 4</cell>"),
      Replace("<cell>2 1 2 4</cell>", "<cell>2 1 2</cell>"),
      Replace("<cell>2 1 2 4</cell>", "<cell>2 1 2 4x</cell>"),
      Replace("<cell>2 1 2 4</cell>", "<cell>2 1 2 4</cell><cell>1 1 1 1</cell>"),
      Replace("<cell>2 1 2 4</cell>", "<cell>2 1 2 4"),
      Replace("<sizex>2</sizex>", "<cell>1 1 1 1</cell><sizex>2</sizex>"),
      Replace("<cell>1 1 1 1</cell>", "<cell>1 1 1 1</cell><kohonen>"),
      Replace("</kohonen>", ""),
      Replace("</kohonen>", "</kohonen"),
      Replace("<comment></comment>", "<comment>" + std::string(5000, 'c') + "</comment>"),
      Replace("<comment></comment>", "<comment><b>x</b></comment>"),
      Replace("<comment></comment>", "<comment/>"),
      Replace("<meanstddev>1 0 1</meanstddev>", "<meanstddev>1 0 1</meanstddev><sizey>1</sizey>"),
      Replace("<kohonen dataid=\"\">", "<kohonen dataid=\"\"><kohonen>"),
  };
  int i = 0;
  for (const std::string& T : Cases) {
    TKohonen K;
    K.SetSizeX(3);
    TMemoryStream S;
    SetText(S, "xyz" + T);
    S.SetPosition(3);
    EXPECT_FALSE(K.ReadFromXMLStream(&S, "")) << "case " << i;
    EXPECT_EQ(S.Position(), 3) << "case " << i;
    EXPECT_EQ(K.SizeX(), 3) << "case " << i;
    EXPECT_EQ(K.NrOfInSens(), 1) << "case " << i;
    ++i;
  }
  // The good text itself is accepted; so is one with unknown tags and comments.
  TKohonen K;
  TMemoryStream S;
  SetText(S, G);
  EXPECT_TRUE(K.ReadFromXMLStream(&S, ""));
  SetText(S, Replace("<cyclic>", "<!-- note --><extra a=\"1\">x</extra><?pi?><cyclic>"));
  EXPECT_TRUE(K.ReadFromXMLStream(&S, ""));
  EXPECT_EQ(K.Weights(2, 1, 2), 4.0);
}

TEST(TKohonenXml, EveryCutOfAValidTextIsRefused) {
  TKohonen A;
  MakeTrainedMap(A);
  A.SetComment("c");
  TMemoryStream Full;
  ASSERT_TRUE(A.WriteToXMLStream(&Full, true, "id"));
  const std::string Text = TextOf(Full);
  const size_t Close = Text.rfind("</kohonen>");
  for (size_t n = 0; n < Close + 10; ++n) {
    TKohonen K;
    TMemoryStream S;
    SetText(S, Text.substr(0, n));
    ASSERT_FALSE(K.ReadFromXMLStream(&S, "")) << n;
    ASSERT_EQ(S.Position(), 0) << n;
  }
  TKohonen K;
  TMemoryStream S;
  SetText(S, Text.substr(0, Close + 10));
  EXPECT_TRUE(K.ReadFromXMLStream(&S, "id"));
}

}  // namespace
}  // namespace nuv
