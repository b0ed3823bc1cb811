#include "nuv/statis/TCrossValidator.h"

#include <cmath>

#include "nuv/base/TBitFld.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/TextFile.h"
#include "nuv/vector/TVector.h"

namespace nuv {

namespace {

// Two predictions closer than this count as the same class.
constexpr double kClassTolerance = 0.001;
// Longest comment line kept by LoadPLSModelComment.
constexpr size_t kMaxCommentLength = 65536;

// round(100 Count / n), halves to even; n > 0.
int PercentDone(int Count, int n) { return static_cast<int>(std::nearbyint(100.0 * Count / n)); }

}  // namespace

TCrossValidator::TCrossValidator(TComponent* AOwner)
    : TComponent(AOwner),
      FPress(std::make_unique<TVector>()),
      FTPCnt(std::make_unique<TVector>()),
      FFPCnt(std::make_unique<TVector>()),
      FTNCnt(std::make_unique<TVector>()),
      FFNCnt(std::make_unique<TVector>()) {
  FillResults(-1);
}

TCrossValidator::~TCrossValidator() = default;

void TCrossValidator::FillResults(double Value) {
  FPress->Fill(Value);
  FTPCnt->Fill(Value);
  FFPCnt->Fill(Value);
  FTNCnt->Fill(Value);
  FFNCnt->Fill(Value);
}

void TCrossValidator::SetTestSize(int Value) {
  FTestSize = Value < 1 ? 1 : Value;
  FillResults(-1);
  if (FIsRunning) FResultsVoided = true;
}

double TCrossValidator::GetRMSEP(int ix) const {
  if (ix < 1 || ix > FNrResponses) return -1;
  const double Press = FPress->Elem(ix);
  if (Press < 0 || FNrPredicted <= 0) return -1;
  return std::sqrt(Press / FNrPredicted);
}

// Hits / (Hits + Misses) of response ix from the two count vectors; -1 for an index
// outside 1..NrResponses or a negative count, IfNone when both counts are 0.
double TCrossValidator::CountRate(int ix, const TVector* Hits, const TVector* Misses, double IfNone) const {
  if (ix < 1 || ix > FNrResponses) return -1;
  const double H = Hits->Elem(ix);
  const double M = Misses->Elem(ix);
  if (H < 0 || M < 0) return -1;
  if (H + M == 0) return IfNone;
  return H / (H + M);
}

double TCrossValidator::GetTPRate(int ix) const { return CountRate(ix, FTPCnt.get(), FFNCnt.get(), 0); }

double TCrossValidator::GetFPRate(int ix) const { return CountRate(ix, FFPCnt.get(), FTNCnt.get(), 1); }

bool TCrossValidator::Execute() {
  if (FIsRunning) return false;
  if (FXMat == nullptr || FYMat == nullptr)
    throw ENUVStatisError("TCrossValidator.Execute: data matrix not assigned");
  if (FXMat->NrOfRows() != FYMat->NrOfRows())
    throw ENUVStatisError("TCrossValidator.Execute: number of rows of XMat and YMat not equal");
  if (!FOnModelApplyRequest) throw ENUVStatisError("TCrossValidator: OnModelApplyRequest event is not assigned");
  if (!FOnModelCreateRequest) throw ENUVStatisError("TCrossValidator: OnModelCreateRequest event is not assigned");

  // The run works on these, so that a handler that reassigns a property (even the
  // handler currently running) cannot pull them away under it.
  TMatrix* const X = FXMat;
  TMatrix* const Y = FYMat;
  const TOnModelCreateRequestEvent CreateRequest = FOnModelCreateRequest;
  const TOnModelApplyRequestEvent ApplyRequest = FOnModelApplyRequest;
  const TOnCheckAbortEvent CheckAbort = FOnCheckAbort;

  const int n = X->NrOfRows();
  if (n / 2 + 1 < FTestSize) FTestSize = n / 2 + 1;
  const int NX = X->NrOfColumns();
  const int NY = Y->NrOfColumns();
  const size_t NYs = static_cast<size_t>(NY);

  TBitFld Tested;   // bits 1..n; bit 0 is never set
  TBitFld TestSet;
  Tested.SetSize(n);
  TestSet.SetSize(n);
  TDoubleArray Predictors(static_cast<size_t>(NX), 0.0);
  TDoubleArray Response(NYs, 0.0);
  TIntArray TestList;
  TIntArray TrainList;
  TestList.reserve(static_cast<size_t>(n));
  TrainList.reserve(static_cast<size_t>(n));

  for (TVector* V : {FPress.get(), FTPCnt.get(), FFPCnt.get(), FTNCnt.get(), FFNCnt.get()}) V->SetVecSize(NY);
  FillResults(0);
  FNrResponses = NY;
  FNrPredicted = 0;
  FResultsVoided = false;

  int Count = 0;  // objects predicted so far
  int NTested = 0;
  bool Abort = false;
  FIsRunning = true;
  try {
    while (NTested < n && !Abort) {
      // a. the test set
      TestSet.Clear();
      const int Size = FTestSize;  // a handler may have changed it (it is >= 1)
      if (Size >= n - NTested) {
        for (int p = 1; p <= n; ++p) {
          if (!Tested.GetBit(p)) {
            TestSet.SetBit(p, true);
            Tested.SetBit(p, true);
          }
        }
        NTested = n;
      } else {
        // Fewer than n - NTested objects are drawn, so an untested one is always
        // found within n steps.
        for (int j = 0; j < Size; ++j) {
          int p = ::nuv::Random(n) + 1;
          while (Tested.GetBit(p)) p = (p == n) ? 1 : p + 1;
          Tested.SetBit(p, true);
          TestSet.SetBit(p, true);
          ++NTested;
        }
      }
      // b. ascending lists of test and training objects
      TestList.clear();
      TrainList.clear();
      for (int p = 1; p <= n; ++p) (TestSet.GetBit(p) ? TestList : TrainList).push_back(p);

      // c. the model
      bool Success = false;
      CreateRequest(this, PercentDone(Count, n), TrainList, Success);

      if (Success) {
        // d. predictions of the test objects
        double* const Press = FPress->Data();
        double* const TP = FTPCnt->Data();
        double* const FP = FFPCnt->Data();
        double* const TN = FTNCnt->Data();
        double* const FN = FFNCnt->Data();
        for (const int p : TestList) {
          if (Abort) break;
          ++Count;
          for (int c = 1; c <= NX; ++c) Predictors[static_cast<size_t>(c) - 1] = X->Elem(c, p);
          if (Response.size() != NYs) Response.resize(NYs, 0.0);
          ApplyRequest(this, PercentDone(Count, n), Predictors, Response);
          if (Response.size() != NYs) Response.resize(NYs, 0.0);
          for (int c = 1; c <= NY; ++c) {
            const size_t i = static_cast<size_t>(c) - 1;
            const double y = Y->Elem(c, p);
            const double Diff = Response[i] - y;
            Press[i] += Diff * Diff;
            const bool Hit = std::fabs(Diff) < kClassTolerance;
            if (y == 1) {
              (Hit ? TP : FN)[i] += 1;
            } else {
              (Hit ? TN : FP)[i] += 1;
            }
          }
          if (CheckAbort) CheckAbort(this, Abort);
        }
      } else {
        // e. no model: the objects of this round stay tested (OR) and are not
        // predicted; the run goes on with the objects still untested, so it makes
        // progress even when no model can ever be created.
        Tested.CombineWith(&TestSet, TLogicOp::loOr);
        NTested = Tested.CountTrueBits();
      }
    }
  } catch (...) {
    FIsRunning = false;
    FillResults(-1);
    FNrPredicted = 0;
    throw;
  }
  FIsRunning = false;
  FNrPredicted = Count;
  if (Abort || FResultsVoided) FillResults(-1);
  return !Abort;
}

void LoadPLSModelComment(const std::string& FName, std::string& Comment) {
  Comment.clear();
  TTextFile F;
  if (!F.Reset(FName)) throw ENUVStatisError("LoadPLSModelComment: cannot open file " + FName);
  std::string Line;
  if (F.ReadLine(Line, kMaxCommentLength)) Comment = std::move(Line);
  F.Close();
}

}  // namespace nuv
