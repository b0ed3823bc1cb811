// TCrossValidator: checks and their order, test-set rounds and event sequence,
// hand-checked prediction errors and classification rates of simple models,
// abort, termination when model creation fails, handlers that misbehave; and
// LoadPLSModelComment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "nuv/Nuv_statis.h"
#include "nuv/platform/Random.h"

namespace {

using namespace nuv;

// A matrix whose column c holds Columns[c - 1] (one row per object).
void FillColumns(TMatrix& M, const std::vector<std::vector<double>>& Columns) {
  // Resize takes the column count first. Elements are 1-based (column, row), and the row count
  // comes from the first column, so every inner vector is expected to be that long.
  const int Nc = static_cast<int>(Columns.size());
  const int Nr = static_cast<int>(Columns[0].size());
  M.Resize(Nc, Nr);
  for (int c = 1; c <= Nc; ++c)
    for (int r = 1; r <= Nr; ++r) M.SetElem(c, r, Columns[c - 1][r - 1]);
}

// Object number p held in the first predictor: XMat(1, p) = 100 p.
void ObjectIdPredictors(TMatrix& X, int n) {
  // 100 p is stored so that ObjectOf can recover p by dividing by 100 and rounding, for example
  // 300 gives 3. An apply handler can then tell which object it was asked to predict.
  std::vector<double> Ids(static_cast<size_t>(n));
  for (int p = 1; p <= n; ++p) Ids[static_cast<size_t>(p) - 1] = 100.0 * p;
  FillColumns(X, {Ids});
}
int ObjectOf(const TDoubleArray& Predictors) { return static_cast<int>(std::lround(Predictors[0] / 100)); }

// A model that predicts every response column by its mean over the training objects.
struct MeanModel {
  const TMatrix* Y;
  std::vector<double> Means;
  void Create(const TIntArray& Train, bool& Success) {
    // Means is resized to the response column count and zeroed on every creation. With an empty
    // training list, Success stays at the false it arrived with, so the creation counts as failed.
    Means.assign(static_cast<size_t>(Y->NrOfColumns()), 0.0);
    if (Train.empty()) return;
    for (int c = 1; c <= Y->NrOfColumns(); ++c) {
      double Sum = 0;
      for (const int p : Train) Sum += Y->Elem(c, p);
      Means[static_cast<size_t>(c) - 1] = Sum / static_cast<double>(Train.size());
    }
    Success = true;
  }
  // Apply copies every mean into Response, which must have at least as many entries as Y has
  // columns. The response lengths the rounds test checks show it has exactly that many.
  void Apply(TDoubleArray& Response) const { std::copy(Means.begin(), Means.end(), Response.begin()); }
};

void Attach(TCrossValidator& CV, MeanModel& Model) {
  // Both handlers capture Model by reference, so it must outlive every Execute of CV.
  CV.SetOnModelCreateRequest([&Model](TObject*, int, const TIntArray& Train, bool& Success) { Model.Create(Train, Success); });
  CV.SetOnModelApplyRequest([&Model](TObject*, int, const TDoubleArray&, TDoubleArray& Response) { Model.Apply(Response); });
}

// ---- construction and properties ----

TEST(TCrossValidator, StartsWithTestSize2AndVoidResults) {
  // A result of -1 marks "no valid run yet", and IsExecuting is only true while Execute is inside
  // its rounds.
  TCrossValidator CV;
  EXPECT_EQ(CV.ClassName(), "TCrossValidator");
  EXPECT_EQ(CV.SizeTestSet(), 2);
  EXPECT_FALSE(CV.IsExecuting());
  EXPECT_EQ(CV.XMat(), nullptr);
  EXPECT_EQ(CV.YMat(), nullptr);
  EXPECT_EQ(CV.RMSEP(1), -1.0);
  EXPECT_EQ(CV.TPRate(1), -1.0);
  EXPECT_EQ(CV.FPRate(1), -1.0);
}

// Values below 1 are stored as 1. Each case first runs Execute, so the -1 results afterwards show
// that SetTestSize voids what the run produced.
TEST(TCrossValidator, SetTestSizeStoresAtLeastOneAndVoidsResults) {
  struct {
    int Set, Stored;
  } const Cases[] = {{0, 1}, {-5, 1}, {1, 1}, {3, 3}, {1000, 1000}};
  TMatrix X;
  TMatrix Y;
  FillColumns(X, {{1, 2, 3, 4}});
  FillColumns(Y, {{1, 2, 3, 5}});
  MeanModel Model{&Y, {}};
  TCrossValidator CV;
  CV.SetXMat(&X);
  CV.SetYMat(&Y);
  Attach(CV, Model);
  for (const auto& c : Cases) {
    CV.SetTestSize(2);
    ASSERT_TRUE(CV.Execute());
    ASSERT_GE(CV.RMSEP(1), 0.0);
    CV.SetTestSize(c.Set);
    EXPECT_EQ(CV.SizeTestSet(), c.Stored);
    EXPECT_EQ(CV.RMSEP(1), -1.0);
    EXPECT_EQ(CV.TPRate(1), -1.0);
    EXPECT_EQ(CV.FPRate(1), -1.0);
  }
  // SetSizeTestSet clamps to at least 1 in the same way as SetTestSize.
  CV.SetSizeTestSet(0);
  EXPECT_EQ(CV.SizeTestSet(), 1);
}

// The cases fix the check order: a missing matrix (either one) comes first, then unequal row
// counts, then the apply handler before the create handler. Every check throws ENUVStatisError.
TEST(TCrossValidator, ExecuteChecksInOrderAndChangesNothing) {
  TMatrix X;
  TMatrix Y;
  TMatrix Y3;
  FillColumns(X, {{1, 2, 3, 4}});
  FillColumns(Y, {{1, 2, 3, 5}});
  FillColumns(Y3, {{1, 2, 3}});
  const auto Create = [](TObject*, int, const TIntArray&, bool& Success) { Success = true; };
  const auto Apply = [](TObject*, int, const TDoubleArray&, TDoubleArray&) {};
  struct {
    TMatrix *XM, *YM;
    bool WithApply, WithCreate;
    const char* Message;
  } const Cases[] = {
      {nullptr, &Y3, false, false, "TCrossValidator.Execute: data matrix not assigned"},
      {&X, nullptr, true, true, "TCrossValidator.Execute: data matrix not assigned"},
      {&X, &Y3, false, false, "TCrossValidator.Execute: number of rows of XMat and YMat not equal"},
      {&X, &Y, false, false, "TCrossValidator: OnModelApplyRequest event is not assigned"},
      {&X, &Y, false, true, "TCrossValidator: OnModelApplyRequest event is not assigned"},
      {&X, &Y, true, false, "TCrossValidator: OnModelCreateRequest event is not assigned"},
  };
  for (const auto& c : Cases) {
    TCrossValidator CV;
    CV.SetXMat(c.XM);
    CV.SetYMat(c.YM);
    if (c.WithApply) CV.SetOnModelApplyRequest(Apply);
    if (c.WithCreate) CV.SetOnModelCreateRequest(Create);
    // 20 exceeds the four rows and a run would lower it, so still reading 20 after the throw shows
    // that no run began.
    CV.SetTestSize(20);  // would be lowered by a run
    try {
      CV.Execute();
      ADD_FAILURE() << "no exception for " << c.Message;
    } catch (const ENUVStatisError& E) {
      EXPECT_EQ(E.Message(), c.Message);
    }
    EXPECT_EQ(CV.SizeTestSet(), 20);
    EXPECT_FALSE(CV.IsExecuting());
    EXPECT_EQ(CV.RMSEP(1), -1.0);
  }
}

// The stored size after a run is min(Set, n / 2 + 1) with integer division. For example, 11 rows
// cap it at 11 / 2 + 1 = 6, and 1 row caps it at 0 + 1 = 1.
TEST(TCrossValidator, TestSizeIsLoweredToHalfTheObjectsPlusOne) {
  struct {
    int Rows, Set, After;
  } const Cases[] = {{10, 20, 6}, {10, 6, 6}, {10, 5, 5}, {11, 7, 6}, {1, 3, 1}, {4, 2, 2}};
  for (const auto& c : Cases) {
    TMatrix X;
    TMatrix Y;
    ObjectIdPredictors(X, c.Rows);
    ObjectIdPredictors(Y, c.Rows);
    MeanModel Model{&Y, {}};
    TCrossValidator CV;
    CV.SetXMat(&X);
    CV.SetYMat(&Y);
    Attach(CV, Model);
    CV.SetTestSize(c.Set);
    EXPECT_TRUE(CV.Execute());
    EXPECT_EQ(CV.SizeTestSet(), c.After) << c.Rows << " rows, test size " << c.Set;
  }
}

// ---- rounds and events ----

struct EventLog {
  // Round holds one model creation: the percent and training list it was called with, and the
  // objects predicted before the next creation.
  struct Round {
    int CreatePercent;
    TIntArray Train;
    std::vector<int> Tested;  // objects predicted after this creation
  };
  std::vector<Round> Rounds;
  std::vector<int> ApplyPercents;
  // Sequence records the order in which all three handlers fire, to check how creation, prediction
  // and abort checks interleave.
  std::vector<char> Sequence;  // 'C' create, 'A' apply, 'K' check abort
  std::vector<size_t> ResponseLengths;
  // AlwaysExecuting is ANDed in every create and apply call, so it stays true only if IsExecuting
  // was true in each of them.
  bool AlwaysExecuting = true;
};

void AttachLog(TCrossValidator& CV, EventLog& Log, bool Succeed = true) {
  // The handler checks that Sender is CV and that Success arrives false. Succeed then decides
  // whether the creation is reported as a success.
  CV.SetOnModelCreateRequest([&Log, &CV, Succeed](TObject* Sender, int Percent, const TIntArray& Train, bool& Success) {
    EXPECT_EQ(Sender, &CV);
    EXPECT_FALSE(Success);  // arrives false
    Log.Rounds.push_back({Percent, Train, {}});
    Log.Sequence.push_back('C');
    Log.AlwaysExecuting = Log.AlwaysExecuting && CV.IsExecuting();
    Success = Succeed;
  });
  CV.SetOnModelApplyRequest([&Log, &CV](TObject* Sender, int Percent, const TDoubleArray& Pred, TDoubleArray& Resp) {
    EXPECT_EQ(Sender, &CV);
    // Each prediction is filed under the most recent creation, which the rounds test expects to
    // precede every apply.
    Log.Rounds.back().Tested.push_back(ObjectOf(Pred));
    Log.ApplyPercents.push_back(Percent);
    Log.Sequence.push_back('A');
    Log.ResponseLengths.push_back(Resp.size());
    Log.AlwaysExecuting = Log.AlwaysExecuting && CV.IsExecuting();
  });
  // Abort arrives false and this handler never sets it, so logging never stops a run.
  CV.SetOnCheckAbort([&Log](TObject*, bool& Abort) {
    EXPECT_FALSE(Abort);
    Log.Sequence.push_back('K');
  });
}

// Every object is tested in exactly one round; the training list of a round is the
// ascending complement of its test objects, and those are predicted in ascending order.
void ExpectPartition(const EventLog& Log, int n) {
  std::multiset<int> AllTested;
  for (const auto& R : Log.Rounds) {
    EXPECT_TRUE(std::is_sorted(R.Train.begin(), R.Train.end()));
    EXPECT_TRUE(std::is_sorted(R.Tested.begin(), R.Tested.end()));
    std::vector<int> Union(R.Train.begin(), R.Train.end());
    Union.insert(Union.end(), R.Tested.begin(), R.Tested.end());
    std::sort(Union.begin(), Union.end());
    // All holds 1..n, which each round's training list plus tested objects must equal once sorted.
    std::vector<int> All(static_cast<size_t>(n));
    for (int p = 1; p <= n; ++p) All[static_cast<size_t>(p) - 1] = p;
    EXPECT_EQ(Union, All);
    AllTested.insert(R.Tested.begin(), R.Tested.end());
  }
  // Checking the total size together with a count of 1 for each object proves that every object
  // was tested exactly once.
  EXPECT_EQ(AllTested.size(), static_cast<size_t>(n));
  for (int p = 1; p <= n; ++p) EXPECT_EQ(AllTested.count(p), 1u) << "object " << p;
}

TEST(TCrossValidatorRounds, FourObjectsInTwoRoundsOfTwo) {
  // Test objects are drawn at random, so the layout is checked under several seeds rather than for
  // one fixed split.
  for (const uint64_t Seed : {1u, 2u, 3u, 4u, 5u}) {
    RandSeed(Seed);
    TMatrix X;
    TMatrix Y;
    ObjectIdPredictors(X, 4);
    FillColumns(Y, {{1, 0, 1, 0}, {5, 6, 7, 8}});
    TCrossValidator CV;
    CV.SetXMat(&X);
    CV.SetYMat(&Y);
    EventLog Log;
    AttachLog(CV, Log);
    ASSERT_TRUE(CV.Execute());
    EXPECT_FALSE(CV.IsExecuting());
    ASSERT_EQ(Log.Rounds.size(), 2u);
    for (const auto& R : Log.Rounds) {
      EXPECT_EQ(R.Train.size(), 2u);
      EXPECT_EQ(R.Tested.size(), 2u);
    }
    // CreatePercent is the share of objects predicted before that creation: 0 of 4 gives 0, and 2
    // of 4 gives 50. Each apply reports the share including its own object, so 1 to 4 of 4 give 25
    // to 100.
    EXPECT_EQ(Log.Rounds[0].CreatePercent, 0);
    EXPECT_EQ(Log.Rounds[1].CreatePercent, 50);
    EXPECT_EQ(Log.ApplyPercents, (std::vector<int>{25, 50, 75, 100}));
    // One creation opens each round, and every prediction is followed by an abort check.
    EXPECT_EQ(Log.Sequence, (std::vector<char>{'C', 'A', 'K', 'A', 'K', 'C', 'A', 'K', 'A', 'K'}));
    // The response array given to each apply call has one entry per Y column, two here.
    EXPECT_EQ(Log.ResponseLengths, (std::vector<size_t>{2, 2, 2, 2}));
    EXPECT_TRUE(Log.AlwaysExecuting);
    ExpectPartition(Log, 4);
  }
}

// PercentDone rounds halves to even: 12.5 -> 12, 37.5 -> 38, 62.5 -> 62, 87.5 -> 88.
TEST(TCrossValidatorRounds, PercentDoneRoundsHalvesToEven) {
  // Test size 3 on 8 rows stays 3, since the cap is 8 / 2 + 1 = 5. That gives rounds of 3, 3 and
  // 2, with creation percents 0, 3/8 = 37.5 rounded to 38, and 6/8 = 75.
  RandSeed(11);
  TMatrix X;
  ObjectIdPredictors(X, 8);
  TCrossValidator CV;
  CV.SetXMat(&X);
  // Using X as YMat lets the object numbers serve as the response as well.
  CV.SetYMat(&X);
  CV.SetTestSize(3);
  EventLog Log;
  AttachLog(CV, Log);
  ASSERT_TRUE(CV.Execute());
  EXPECT_EQ(Log.ApplyPercents, (std::vector<int>{12, 25, 38, 50, 62, 75, 88, 100}));
  ASSERT_EQ(Log.Rounds.size(), 3u);  // 3 + 3 + the last 2
  EXPECT_EQ(Log.Rounds[1].CreatePercent, 38);
  EXPECT_EQ(Log.Rounds[2].CreatePercent, 75);
  ExpectPartition(Log, 8);
}

// ---- results ----

// Leave-one-out (test size 1) fixes the folds: column 1 predicted by the mean of the
// other objects, column 2 = 2x + 1 by a straight line fitted to them.
TEST(TCrossValidatorResults, LeaveOneOutMeanAndLine) {
  const std::vector<double> x = {0, 1, 2, 3, 4};
  const std::vector<double> y = {1, 2, 3, 4, 10};
  TMatrix X;
  TMatrix Y;
  FillColumns(X, {x});
  FillColumns(Y, {y, {1, 3, 5, 7, 9}});
  double Mean = 0;
  double Slope = 0;
  double Intercept = 0;
  TCrossValidator CV;
  CV.SetXMat(&X);
  CV.SetYMat(&Y);
  CV.SetTestSize(1);
  CV.SetOnModelCreateRequest([&](TObject*, int, const TIntArray& Train, bool& Success) {
    double Sx = 0, Sy1 = 0, Sy2 = 0, Sxx = 0, Sxy = 0;
    for (const int p : Train) {
      Sx += X.Elem(1, p);
      Sy1 += Y.Elem(1, p);
      Sy2 += Y.Elem(2, p);
      Sxx += X.Elem(1, p) * X.Elem(1, p);
      Sxy += X.Elem(1, p) * Y.Elem(2, p);
    }
    const double m = static_cast<double>(Train.size());
    Mean = Sy1 / m;
    // Least-squares slope over the m = 4 training objects. Their x values are distinct, so m Sxx -
    // Sx Sx is never zero, and the line fits 2x + 1 exactly, which is why RMSEP(2) is 0.
    Slope = (m * Sxy - Sx * Sy2) / (m * Sxx - Sx * Sx);
    Intercept = (Sy2 - Slope * Sx) / m;
    Success = true;
  });
  CV.SetOnModelApplyRequest([&](TObject*, int, const TDoubleArray& Pred, TDoubleArray& Resp) {
    Resp[0] = Mean;
    Resp[1] = Intercept + Slope * Pred[0];
  });
  ASSERT_TRUE(CV.Execute());
  // Errors 3.75, 2.5, 1.25, 0, -7.5: PRESS 78.125 over 5 objects.
  EXPECT_NEAR(CV.RMSEP(1), std::sqrt(15.625), 1e-14);
  EXPECT_NEAR(CV.RMSEP(2), 0.0, 1e-13);
  // Column 1: the one positive (y = 1) is missed; of the four negatives only object 4
  // (predicted 4 exactly) is hit.
  EXPECT_EQ(CV.TPRate(1), 0.0);
  // Going by these numbers, a negative counts toward FPRate when its prediction misses its target:
  // three of the four negatives miss, giving 0.75.
  EXPECT_EQ(CV.FPRate(1), 0.75);
  // Column 2: the positive (x = 0) is hit, the four negatives too.
  EXPECT_EQ(CV.TPRate(2), 1.0);
  EXPECT_EQ(CV.FPRate(2), 0.0);
  // No third response column.
  EXPECT_EQ(CV.RMSEP(3), -1.0);
  // Columns are 1-based, so both column 0 and column 3 are out of range and give -1.
  EXPECT_EQ(CV.TPRate(0), -1.0);
  EXPECT_EQ(CV.FPRate(3), -1.0);
}

// A threshold classifier does not depend on the training set, so the counts are the
// same for every split: TP 2, FN 1, FP 1, TN 2.
TEST(TCrossValidatorResults, ClassificationCountsDoNotDependOnTheSplit) {
  TMatrix X;
  TMatrix Y;
  FillColumns(X, {{0.2, 0.8, 0.9, 0.1, 0.7, 0.3}});
  FillColumns(Y, {{0, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}});
  for (const uint64_t Seed : {1u, 17u, 123u}) {
    RandSeed(Seed);
    TCrossValidator CV;
    CV.SetXMat(&X);
    CV.SetYMat(&Y);
    CV.SetTestSize(2);
    CV.SetOnModelCreateRequest([](TObject*, int, const TIntArray&, bool& Success) { Success = true; });
    CV.SetOnModelApplyRequest([](TObject*, int, const TDoubleArray& Pred, TDoubleArray& Resp) {
      Resp[0] = Pred[0] > 0.5 ? 1.0 : 0.0;
      Resp[1] = 0.0005;  // within 0.001 of the target 0
      Resp[2] = 1.0;
    });
    ASSERT_TRUE(CV.Execute());
    // Targets 0,1,1,1,0,0 against thresholded predictions 0,1,1,0,1,0. Of the three positives
    // objects 2 and 3 are hit (2/3), and of the three negatives object 5 misses (1/3). The two
    // errors of 1 give RMSEP sqrt(2/6).
    EXPECT_NEAR(CV.TPRate(1), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(CV.FPRate(1), 1.0 / 3.0, 1e-15);
    EXPECT_NEAR(CV.RMSEP(1), std::sqrt(2.0 / 6.0), 1e-15);
    // Never a positive, all within tolerance: TPRate 0, FPRate 0.
    EXPECT_EQ(CV.TPRate(2), 0.0);
    EXPECT_EQ(CV.FPRate(2), 0.0);
    EXPECT_NEAR(CV.RMSEP(2), 0.0005, 1e-15);
    // Only positives, all hit: TPRate 1, FPRate 1 (no negatives).
    EXPECT_EQ(CV.TPRate(3), 1.0);
    EXPECT_EQ(CV.FPRate(3), 1.0);
    EXPECT_EQ(CV.RMSEP(3), 0.0);
  }
}

TEST(TCrossValidatorResults, AbortVoidsTheResults) {
  // Ten rows with test size 4 (cap 6) give rounds of 4, 4 and 2. The sixth prediction therefore
  // falls in the second round.
  RandSeed(5);
  TMatrix X;
  ObjectIdPredictors(X, 10);
  TCrossValidator CV;
  CV.SetXMat(&X);
  CV.SetYMat(&X);
  CV.SetTestSize(4);
  int Applied = 0;
  int Created = 0;
  CV.SetOnModelCreateRequest([&](TObject*, int, const TIntArray&, bool& Success) {
    ++Created;
    Success = true;
  });
  CV.SetOnModelApplyRequest([&](TObject*, int, const TDoubleArray& Pred, TDoubleArray& Resp) {
    ++Applied;
    Resp[0] = Pred[0];
  });
  CV.SetOnCheckAbort([&](TObject*, bool& Abort) {
    // The abort check runs after each prediction, so setting Abort once six predictions exist
    // stops the run straight after the sixth.
    if (Applied == 6) Abort = true;
  });
  EXPECT_FALSE(CV.Execute());
  EXPECT_FALSE(CV.IsExecuting());
  EXPECT_EQ(Applied, 6);  // stops inside the second round
  EXPECT_EQ(Created, 2);
  EXPECT_EQ(CV.RMSEP(1), -1.0);
  EXPECT_EQ(CV.TPRate(1), -1.0);
  EXPECT_EQ(CV.FPRate(1), -1.0);
  // A later run without abort is valid again.
  CV.SetOnCheckAbort(nullptr);
  // Passing nullptr removes the abort handler; the identity prediction then gives an error of 0.
  EXPECT_TRUE(CV.Execute());
  EXPECT_EQ(CV.RMSEP(1), 0.0);
}

// ---- failing model creation ----

// A model that can never be created: every object is still drawn exactly once, so the
// run ends after ceil(n / SizeTestSet) rounds without a prediction.
TEST(TCrossValidatorFailures, CreationThatAlwaysFailsEnds) {
  struct {
    int Rows, TestSize, Rounds;
  } const Cases[] = {{10, 3, 4}, {9, 3, 3}, {1, 1, 1}, {2, 5, 1}, {500, 1, 500}, {1000, 7, 143}};
  for (const auto& c : Cases) {
    RandSeed(static_cast<uint64_t>(c.Rows));
    TMatrix X;
    ObjectIdPredictors(X, c.Rows);
    TCrossValidator CV;
    CV.SetXMat(&X);
    CV.SetYMat(&X);
    CV.SetTestSize(c.TestSize);
    EventLog Log;
    AttachLog(CV, Log, /*Succeed=*/false);
    int Calls = 0;
    // The handler that AttachLog set is read back and wrapped to count calls. Throwing after 2n
    // calls makes a run that never ends fail with an exception instead of hanging the test.
    const auto Inner = CV.OnModelCreateRequest();
    CV.SetOnModelCreateRequest([&](TObject* S, int P, const TIntArray& T, bool& Success) {
      // A run that kept failing forever would be stopped here instead of hanging.
      if (++Calls > 2 * c.Rows) throw std::runtime_error("model creation requested too often");
      Inner(S, P, T, Success);
    });
    EXPECT_TRUE(CV.Execute()) << c.Rows;
    EXPECT_EQ(static_cast<int>(Log.Rounds.size()), c.Rounds) << c.Rows << " / " << c.TestSize;
    EXPECT_TRUE(Log.ApplyPercents.empty());
    std::set<int> Train0(Log.Rounds[0].Train.begin(), Log.Rounds[0].Train.end());
    // The first round trains on all objects but the drawn test set, for example 10 - 3 = 7. min
    // covers a test size that exceeds the rows.
    EXPECT_EQ(static_cast<int>(Train0.size()), c.Rows - std::min(CV.SizeTestSet(), c.Rows));
    // Nothing was ever predicted, so every creation reports 0 percent.
    for (const auto& R : Log.Rounds) EXPECT_EQ(R.CreatePercent, 0);
    // Nothing was predicted: no prediction error; the rates of empty counts.
    EXPECT_EQ(CV.RMSEP(1), -1.0);
    // With empty counts TPRate reads 0 and FPRate reads 1, while RMSEP stays -1 because no object
    // was predicted.
    EXPECT_EQ(CV.TPRate(1), 0.0);
    EXPECT_EQ(CV.FPRate(1), 1.0);
  }
}

// Leave-one-out where the model without object 5 cannot be built: objects 1..4 are
// predicted (errors 3.75, 2.5, 1.25, 0), object 5 is not, and the run still ends.
TEST(TCrossValidatorFailures, PartialFailureAveragesOverPredictedObjects) {
  TMatrix X;
  TMatrix Y;
  FillColumns(X, {{0, 1, 2, 3, 4}});
  FillColumns(Y, {{1, 2, 3, 4, 10}});
  MeanModel Model{&Y, {}};
  TCrossValidator CV;
  CV.SetXMat(&X);
  CV.SetYMat(&Y);
  CV.SetTestSize(1);
  int Rounds = 0;
  int Applied = 0;
  CV.SetOnModelCreateRequest([&](TObject*, int, const TIntArray& Train, bool& Success) {
    if (++Rounds > 10) throw std::runtime_error("model creation requested too often");
    // Returning without setting Success leaves it false, so the round that tests object 5 builds
    // no model and predicts nothing.
    if (std::find(Train.begin(), Train.end(), 5) == Train.end()) return;
    Model.Create(Train, Success);
  });
  CV.SetOnModelApplyRequest([&](TObject*, int, const TDoubleArray&, TDoubleArray& Resp) {
    ++Applied;
    Model.Apply(Resp);
  });
  ASSERT_TRUE(CV.Execute());
  EXPECT_EQ(Rounds, 5);
  EXPECT_EQ(Applied, 4);
  // 3.75² + 2.5² + 1.25² + 0² = 21.875, averaged over the 4 predicted objects only.
  EXPECT_NEAR(CV.RMSEP(1), std::sqrt(21.875 / 4), 1e-14);
}

// ---- handlers that misbehave ----

TEST(TCrossValidatorHandlers, ResponseResizedByTheHandlerIsRestored) {
  RandSeed(8);
  TMatrix X;
  ObjectIdPredictors(X, 6);
  TMatrix Y;
  FillColumns(Y, {{1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2}});
  TCrossValidator CV;
  CV.SetXMat(&X);
  CV.SetYMat(&Y);
  std::vector<size_t> Lengths;
  int k = 0;
  CV.SetOnModelCreateRequest([](TObject*, int, const TIntArray&, bool& Success) { Success = true; });
  // Lengths being all 2 shows that every call receives a 2-entry response, however the previous
  // call resized it.
  CV.SetOnModelApplyRequest([&](TObject*, int, const TDoubleArray&, TDoubleArray& Resp) {
    Lengths.push_back(Resp.size());
    if (k++ % 2 == 0) {
      Resp.assign(1, 1.0);  // drops column 2 (reads as 0)
    } else {
      Resp.assign(5, 1.0);  // extra entries are ignored
    }
  });
  ASSERT_TRUE(CV.Execute());
  EXPECT_EQ(Lengths, std::vector<size_t>(6, 2));
  EXPECT_EQ(CV.RMSEP(1), 0.0);
  // Column 2 has target 2. The three 1-entry responses read 0 there (error 2, square 4), and the
  // three 5-entry responses give 1 (error 1), so RMSEP is sqrt(15/6).
  EXPECT_NEAR(CV.RMSEP(2), std::sqrt((3 * 4.0 + 3 * 1.0) / 6), 1e-15);
}

TEST(TCrossValidatorHandlers, NestedExecuteIsRefused) {
  TMatrix X;
  ObjectIdPredictors(X, 4);
  TCrossValidator CV;
  CV.SetXMat(&X);
  CV.SetYMat(&X);
  int Nested = 0;
  CV.SetOnModelCreateRequest([&](TObject*, int, const TIntArray&, bool& Success) {
    // Execute called from inside a running Execute returns false and leaves the outer run going.
    // Its two rounds show as Nested == 2.
    EXPECT_FALSE(CV.Execute());
    ++Nested;
    Success = true;
  });
  CV.SetOnModelApplyRequest([](TObject*, int, const TDoubleArray& Pred, TDoubleArray& Resp) { Resp[0] = Pred[0]; });
  EXPECT_TRUE(CV.Execute());
  EXPECT_EQ(Nested, 2);
  EXPECT_EQ(CV.RMSEP(1), 0.0);
}

TEST(TCrossValidatorHandlers, ExceptionEndsTheRunAndVoidsResults) {
  TMatrix X;
  ObjectIdPredictors(X, 4);
  TCrossValidator CV;
  CV.SetXMat(&X);
  CV.SetYMat(&X);
  bool Throw = true;
  CV.SetOnModelCreateRequest([](TObject*, int, const TIntArray&, bool& Success) { Success = true; });
  CV.SetOnModelApplyRequest([&](TObject*, int, const TDoubleArray& Pred, TDoubleArray& Resp) {
    if (Throw) throw std::runtime_error("model failed");
    Resp[0] = Pred[0];
  });
  // A handler's exception passes out of Execute, but IsExecuting is reset and the results are
  // void. A later run then works normally.
  EXPECT_THROW(CV.Execute(), std::runtime_error);
  EXPECT_FALSE(CV.IsExecuting());
  EXPECT_EQ(CV.RMSEP(1), -1.0);
  Throw = false;
  EXPECT_TRUE(CV.Execute());
  EXPECT_EQ(CV.RMSEP(1), 0.0);
}

// Handlers that reassign the properties (even their own event) during a run: the run
// carries on with what it started with.
TEST(TCrossValidatorHandlers, PropertiesChangedDuringTheRun) {
  TMatrix X;
  ObjectIdPredictors(X, 6);
  TCrossValidator CV;
  CV.SetXMat(&X);
  CV.SetYMat(&X);
  int Applied = 0;
  CV.SetOnModelCreateRequest([&](TObject*, int, const TIntArray&, bool& Success) {
    // Clearing the matrices and the create handler mid-run does not stop the run: all 6 objects
    // are still predicted with RMSEP 0.
    CV.SetXMat(nullptr);
    CV.SetYMat(nullptr);
    CV.SetOnModelCreateRequest(nullptr);
    Success = true;
  });
  CV.SetOnModelApplyRequest([&](TObject*, int, const TDoubleArray& Pred, TDoubleArray& Resp) {
    ++Applied;
    Resp[0] = Pred[0];
  });
  EXPECT_TRUE(CV.Execute());
  EXPECT_EQ(Applied, 6);
  EXPECT_EQ(CV.RMSEP(1), 0.0);

  // SetTestSize inside a run voids the results of that run.
  CV.SetXMat(&X);
  CV.SetYMat(&X);
  CV.SetOnModelCreateRequest([&](TObject*, int, const TIntArray&, bool& Success) {
    CV.SetTestSize(1);
    Success = true;
  });
  EXPECT_TRUE(CV.Execute());
  EXPECT_EQ(CV.SizeTestSet(), 1);
  // Execute still returns true, yet the results read -1 because SetTestSize voids them, and the
  // new size 1 is kept.
  EXPECT_EQ(CV.RMSEP(1), -1.0);
}

TEST(TCrossValidatorHandlers, NoRowsMakeNoRound) {
  TMatrix X;
  // Zero rows lead to no handler calls at all, a test size lowered to 0 / 2 + 1 = 1, and results
  // that stay -1.
  X.Resize(2, 0);
  TMatrix Y;
  Y.Resize(1, 0);
  TCrossValidator CV;
  CV.SetXMat(&X);
  CV.SetYMat(&Y);
  int Calls = 0;
  CV.SetOnModelCreateRequest([&](TObject*, int, const TIntArray&, bool&) { ++Calls; });
  CV.SetOnModelApplyRequest([&](TObject*, int, const TDoubleArray&, TDoubleArray&) { ++Calls; });
  EXPECT_TRUE(CV.Execute());
  EXPECT_EQ(Calls, 0);
  EXPECT_EQ(CV.SizeTestSet(), 1);
  EXPECT_EQ(CV.RMSEP(1), -1.0);
}

// ---- PLS model comment ----

class PLSCommentFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name combines the random seed and this fixture's address to keep each test's
    // files apart. TearDown removes it with everything in it.
    Dir = std::filesystem::temp_directory_path() /
          ("nuv_pls_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string Write(const std::string& Name, const std::string& Bytes) {
    const std::filesystem::path P = Dir / Name;
    // Binary mode writes the bytes as given, so CR LF and LF inputs reach LoadPLSModelComment
    // unchanged.
    std::ofstream(P, std::ios::binary) << Bytes;
    return P.string();
  }
  std::filesystem::path Dir;
};

// Only the first line becomes the comment, ended by CR LF or LF or by end of file. An empty first
// line and an empty file both give "", replacing the earlier "stale".
TEST_F(PLSCommentFile, FirstLineIsTheComment) {
  struct {
    const char* Bytes;
    const char* Comment;
  } const Cases[] = {{"wheat protein, 3 factors\r\n12\t;rows\r\n", "wheat protein, 3 factors"},
                     {"unix line\nmore", "unix line"},
                     {"only line", "only line"},
                     {"\r\nsecond", ""},
                     {"", ""}};
  int i = 0;
  for (const auto& c : Cases) {
    std::string Comment = "stale";
    LoadPLSModelComment(Write("m" + std::to_string(i++) + ".pls", c.Bytes), Comment);
    EXPECT_EQ(Comment, c.Comment);
  }
}

TEST_F(PLSCommentFile, LongLineIsCut) {
  std::string Comment;
  LoadPLSModelComment(Write("long.pls", std::string(100000, 'x') + "\r\nnext"), Comment);
  // The first line is cut to 65536 characters.
  EXPECT_EQ(Comment, std::string(65536, 'x'));
}

TEST_F(PLSCommentFile, MissingFileRaises) {
  const std::string Name = (Dir / "absent.pls").string();
  std::string Comment = "stale";
  try {
    LoadPLSModelComment(Name, Comment);
    ADD_FAILURE() << "no exception";
  } catch (const ENUVStatisError& E) {
    // The message ends with the file name as passed in, and the final check expects Comment to be
    // emptied even though the call throws.
    EXPECT_EQ(E.Message(), "LoadPLSModelComment: cannot open file " + Name);
  }
  EXPECT_EQ(Comment, "");
}

}  // namespace
