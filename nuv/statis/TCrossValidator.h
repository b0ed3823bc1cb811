// File: nuv/statis/TCrossValidator.h
// TCrossValidator: cross validation of any model the application can build and
// apply (through events), over the objects (rows) of a predictor and a response
// matrix: prediction error sums of squares and binary classification rates.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "nuv/base/Types.h"
#include "nuv/platform/TObject.h"
#include "nuv/statis/StatisTypes.h"

namespace nuv {

class TMatrix;
class TVector;

// Build a model from the training objects ObjectList (row numbers of XMat and YMat,
// 1-based, ascending) and set Success (it arrives false). PercentDone is the share of
// objects predicted so far, 0..100.
using TOnModelCreateRequestEvent =
    std::function<void(TObject* Sender, int PercentDone, const TIntArray& ObjectList, bool& Success)>;
// Predict one object: Predictors holds its row of XMat (one entry per column);
// Response arrives with one entry per column of YMat and receives the predictions.
using TOnModelApplyRequestEvent = std::function<void(TObject* Sender, int PercentDone,
                                                     const TDoubleArray& Predictors, TDoubleArray& Response)>;

// Scaling modes of partial least squares models: mean centring, standardisation.
enum class TPLSSclMode : uint8_t { scmCenter, scmStandardize };

class NUV_API TCrossValidator : public TComponent {
 public:
  // SizeTestSet 2, no matrices, no handlers; the results hold -1 (no run yet).
  explicit TCrossValidator(TComponent* AOwner = nullptr);
  ~TCrossValidator() override;
  std::string ClassName() const override { return "TCrossValidator"; }

  // ---- data (not owned; they must live while Execute runs) ----
  TMatrix* XMat() const { return FXMat; }
  void SetXMat(TMatrix* Value) { FXMat = Value; }
  TMatrix* YMat() const { return FYMat; }
  void SetYMat(TMatrix* Value) { FYMat = Value; }

  // ---- objects per test set ----
  int SizeTestSet() const { return FTestSize; }
  void SetSizeTestSet(int Value) { SetTestSize(Value); }
  // Values below 1 become 1; every result becomes -1 (earlier results are void).
  void SetTestSize(int Value);

  // ---- events ----
  const TOnModelApplyRequestEvent& OnModelApplyRequest() const { return FOnModelApplyRequest; }
  void SetOnModelApplyRequest(TOnModelApplyRequestEvent Handler) { FOnModelApplyRequest = std::move(Handler); }
  const TOnModelCreateRequestEvent& OnModelCreateRequest() const { return FOnModelCreateRequest; }
  void SetOnModelCreateRequest(TOnModelCreateRequestEvent Handler) { FOnModelCreateRequest = std::move(Handler); }
  // Polled after every prediction; setting Abort stops the run.
  const TOnCheckAbortEvent& OnCheckAbort() const { return FOnCheckAbort; }
  void SetOnCheckAbort(TOnCheckAbortEvent Handler) { FOnCheckAbort = std::move(Handler); }

  // True while Execute runs (inside the event handlers).
  bool IsExecuting() const { return FIsRunning; }

  // ---- results per response column ix (1-based) ----
  // All three give -1 while the results are void (before the first run, after an
  // aborted run or one ended by an exception, after SetTestSize) and for an ix
  // outside the response columns of the last run.
  //
  // Root mean square prediction error sqrt(Press[ix] / m), m being the number of
  // objects predicted in the last run (all rows of XMat unless model creations
  // failed); -1 when no object was predicted.
  double RMSEP(int ix) const { return GetRMSEP(ix); }
  double GetRMSEP(int ix) const;
  // True positive rate TP / (TP + FN); 0 when TP + FN = 0.
  double TPRate(int ix) const { return GetTPRate(ix); }
  double GetTPRate(int ix) const;
  // False positive rate FP / (FP + TN); 1 when FP + TN = 0.
  double FPRate(int ix) const { return GetFPRate(ix); }
  double GetFPRate(int ix) const;

  // Runs the cross validation over the n rows of XMat and YMat and returns true,
  // or false when OnCheckAbort aborted it (all results -1 then).
  //
  // Raises ENUVStatisError, checked in this order and changing nothing:
  //   "TCrossValidator.Execute: data matrix not assigned" (XMat or YMat absent),
  //   "TCrossValidator.Execute: number of rows of XMat and YMat not equal",
  //   "TCrossValidator: OnModelApplyRequest event is not assigned",
  //   "TCrossValidator: OnModelCreateRequest event is not assigned".
  //
  // SizeTestSet is first lowered to n div 2 + 1 when it is larger (and keeps that
  // value). Then, until every object is tested or the run is aborted, a round:
  //  - draws a test set: when SizeTestSet >= the number of untested objects, all of
  //    them; else SizeTestSet objects, each from a uniform object number 1..n (the
  //    calling thread's generator) stepped forward (n wraps to 1) to the next untested
  //    one. The drawn objects count as tested from then on;
  //  - calls OnModelCreateRequest with the other objects (ascending) and
  //    PercentDone = round(100 count / n) (count = objects predicted so far, halves
  //    to even);
  //  - when the model was created: for each test object p, ascending, count += 1,
  //    OnModelApplyRequest with row p of XMat and PercentDone = round(100 count / n);
  //    then per response column c, with y = YMat[c, p] and yhat = Response[c]:
  //    Press[c] += (yhat - y)^2; y = 1 counts a true positive when |yhat - y| < 0.001,
  //    else a false negative; y <> 1 a true negative when |yhat - y| < 0.001, else
  //    a false positive. Then OnCheckAbort;
  //  - when it was not: the tested set is combined with the test set by
  //    TLogicOp::loOr, so the objects of that round stay tested and are not
  //    predicted (a model creation that keeps failing cannot stall the run).
  // Every round tests at least one new object, so a run has at most n rounds (about
  // n / SizeTestSet). n = 0 makes no round.
  //
  // Handlers may read the results and call SetTestSize (which then voids the results
  // of this run when it ends); a handler that resizes Response gets its length back
  // before the next object (entries it removed read as 0). An exception from a
  // handler ends the run (IsExecuting false, results -1) and passes through. A call
  // of Execute from inside a handler of the same validator returns false and does
  // nothing.
  bool Execute();

 private:
  double CountRate(int ix, const TVector* Hits, const TVector* Misses, double IfNone) const;
  void FillResults(double Value);

  int FTestSize = 2;
  std::unique_ptr<TVector> FPress;
  bool FIsRunning = false;
  std::unique_ptr<TVector> FTPCnt;
  std::unique_ptr<TVector> FFPCnt;
  std::unique_ptr<TVector> FTNCnt;
  std::unique_ptr<TVector> FFNCnt;
  TMatrix* FXMat = nullptr;
  TMatrix* FYMat = nullptr;
  TOnModelApplyRequestEvent FOnModelApplyRequest;
  TOnModelCreateRequestEvent FOnModelCreateRequest;
  TOnCheckAbortEvent FOnCheckAbort;
  int FNrResponses = 0;         // response columns of the last run
  int FNrPredicted = 0;         // objects predicted in the last run
  bool FResultsVoided = false;  // SetTestSize was called during the running Execute
};

// Reads the comment of a PLS model file into Comment. A PLS model file is a text
// file whose first line (ended by CR LF, LF or CR) is the model's comment, the
// convention of the library's ASC files; the rest of the file is not read. At most
// 65536 bytes of the line are kept; an empty file gives "". A file that cannot be
// opened raises ENUVStatisError "LoadPLSModelComment: cannot open file <FName>"
// (Comment is then "").
NUV_API void LoadPLSModelComment(const std::string& FName, std::string& Comment);

}  // namespace nuv
