// File: nuv/kohonen/TKohonen.h
// TKohonen: a rectangular self-organizing (Kohonen) map of SizeX x SizeY cells with one
// weight per input variable, trained on the rows of a data matrix with a shrinking
// square neighbourhood and a decaying learning rate; recall, progress event and the
// map's interchange text.
//
// Interchange text (bytes; every element on a line of its own, CR LF line ends; the
// syntax of the matrix interchange text of nuv/matrix/MatXml.h with the tags of
// TKohonenXMLTag):
//   <?xml version="1.0"?>                  only when a header is asked for
//   <kohonen dataid="text">                the identifier, XML-escaped
//   <sizex>SX</sizex>                      grid size and number of inputs,
//   <sizey>SY</sizey>                      decimal integers 1..2^31-1
//   <nrinsens>N</nrinsens>
//   <comment>text</comment>                Comment, XML-escaped, in pieces of at most
//   ...                                    512 bytes (one empty element for none);
//                                          a reader joins the pieces in their order
//   <maxneighb>n</maxneighb>               InitialNeighbors (32-bit integer)
//   <maxsteps>n</maxsteps>                 NrOfTrnSteps (32-bit integer)
//   <maxalpha>a</maxalpha>                 InitialAlpha
//   <currentstep>n</currentstep>           the current training step, 1..2^31-1
//   <cyclic>FALSE</cyclic>                 Cyclic: FALSE or TRUE
//   <meanstddev>e mean stddev</meanstddev> one per input e = 1..N: MeanVec, StdDevVec;
//                                          only for a standardised map (none: a map
//                                          never standardised, statistics 0)
//   <cell>x y e w</cell>                   one per weight (standardised units), x
//   ...                                    outermost, e fastest
//   </kohonen>
// Real numbers are written as the shortest text that reads back as the same double
// ("inf", "-inf", "nan" for the non-finite ones), so a round trip is exact.
// Several maps may follow each other; a reader takes the first one whose dataid equals
// the requested identifier (any one when that is empty). Unknown tags, comments and
// processing instructions are skipped; blanks around numbers are allowed.
// A reader is strict: sizex, sizey and nrinsens come before any meanstddev or cell;
// every tag but comment occurs exactly once, every input exactly once in meanstddev
// (or no meanstddev at all),
// every weight exactly once in cell, indices inside the extents, and the closing tag
// is present. Anything else fails (false, the map unchanged) without allocating more
// than the input itself holds. The file holds no training data: a load keeps the
// training matrix when its number of inputs stays and otherwise replaces it by a zero
// one (NrOfInSens columns, as SetNrOfInSens does).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "nuv/base/Types.h"
#include "nuv/matrix/TMat3D.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TObject.h"
#include "nuv/platform/TextFile.h"
#include "nuv/vector/TVector.h"

namespace nuv {

// Tags of the map's interchange text, in this order: "sizex", "sizey", "comment",
// "nrinsens", "maxneighb", "maxsteps", "maxalpha", "currentstep", "cyclic", "cell",
// "meanstddev", "/kohonen", "invalidtag".
enum class TKohonenXMLTag : uint8_t {
  xmlSizeX, xmlSizeY, xmlComment, xmlNrInsens, xmlMaxNeighb, xmlMaxSteps, xmlMaxAlpha, xmlCurStep, xmlCyclic,
  xmlCell, xmlMeanStdDev, xmlEndKohonen, xmlInvalid
};

// The text of a tag; an ordinal outside the enumeration gives "invalidtag".
NUV_API std::string KohonenXmlTagName(TKohonenXMLTag Tag);
// The tag of a text (exact, case-sensitive match); xmlInvalid for any other text.
NUV_API TKohonenXMLTag KohonenXmlTagOf(std::string_view Name);

class NUV_API TKohonen : public TComponent {
 public:
  // A 1 x 1 map with one input, InitialNeighbors 2, NrOfTrnSteps 200, InitialAlpha 1.0,
  // not cyclic, empty Comment, a 1 x 1 zero training matrix, one-element zero
  // statistics vectors; then SetWeigtsToRandom.
  explicit TKohonen(TComponent* AOwner = nullptr);
  ~TKohonen() override;
  std::string ClassName() const override { return "TKohonen"; }

  // ---- grid and inputs ----
  // Values <= 0 are ignored. Otherwise the weights are replaced by zero ones of the
  // new size (also for the present size), then the value is stored. A size that
  // cannot be allocated raises ENUVMatrixError "Component "Name": not enough memory on
  // heap" and changes nothing.
  int SizeX() const { return FSizeX; }
  void SetSizeX(int Value);
  int SizeY() const { return FSizeY; }
  void SetSizeY(int Value);
  // As above; the training matrix (NrOfInSens x NrOfTrnObj) and both statistics
  // vectors (NrOfInSens elements) are replaced by zero ones too.
  int NrOfInSens() const { return FNrInSens; }
  void SetNrOfInSens(int Value);
  // Number of training objects (rows of the training matrix as last set).
  int NrOfTrnObj() const { return FNrTrnObj; }

  // ---- training parameters (plain values) ----
  int InitialNeighbors() const { return FMaxNeighb; }
  void SetInitialNeighbors(int Value) { FMaxNeighb = Value; }
  int NrOfTrnSteps() const { return FMaxSteps; }
  void SetNrOfTrnSteps(int Value) { FMaxSteps = Value; }
  double InitialAlpha() const { return FMaxAlpha; }
  void SetInitialAlpha(double Value) { FMaxAlpha = Value; }
  bool Cyclic() const { return FCyclic; }
  void SetCyclic(bool Value) { FCyclic = Value; }
  const std::string& Comment() const { return FComment; }
  void SetComment(const std::string& Value) { FComment = Value; }

  // The state of the training schedule: the step to run next (or being run), and the
  // neighbourhood radius and learning rate of the last step begun.
  int CurrentStep() const { return FCurStep; }
  int CurrentNeighbors() const { return FCurNeighb; }
  double CurrentAlpha() const { return FCurAlpha; }

  // Called once per training step with the percentage of steps done.
  const TOnPercentDoneEvent& OnFeedback() const { return FOnFeedback; }
  void SetOnFeedback(TOnPercentDoneEvent Handler) { FOnFeedback = std::move(Handler); }

  // ---- training data: objects as rows, inputs as columns ----
  // The map's own matrix (owned by the map).
  TMatrix* TrainData() const { return FDataMat.get(); }
  void SetTrainData(const TMatrix* Value) { SetDataMat(Value); }
  // Copies Value: NrOfInSens becomes its column count and NrOfTrnObj its row count,
  // the weights and both statistics vectors are replaced by zero ones of matching
  // size. A null matrix or one without columns is ignored (a map has at least one
  // input); a matrix without rows gives a map with nothing to train on.
  void SetDataMat(const TMatrix* Value);

  // Per-input mean and standard deviation of the training data (StandardizeData).
  TVector* MeanVec() const { return FMeanVec.get(); }
  TVector* StdDevVec() const { return FStdDevVec.get(); }
  // Whether the weights are in standardised units: true after StandardizeData (and
  // after loading a map that carries statistics); false after creation, SetDataMat
  // and SetNrOfInSens.
  bool Standardized() const { return FStandardized; }

  // Weight e of cell (x, y) in data units. A standardised map: w * sd_e + mean_e, so
  // that an input of deviation 0 reads exactly as its constant mean_e. A map never
  // standardised: w * sd_e + mean_e where sd_e is not 0, else w + mean_e (with the
  // zero statistics of such a map: the weight as it is). 0.0 outside the map.
  double Weights(int x, int y, int e) const { return GetWeight(x, y, e); }
  double GetWeight(int x, int y, int e) const;

  // ---- operations ----
  // Standardises the columns of the training matrix in place
  // (TMatrix::StandardizeColumns), each column's mean and standard deviation going to
  // MeanVec and StdDevVec. A column of deviation 0 (a constant input) is centred,
  // x - mean, as ApplyIt scales such an input; so the training, the recall and Weights
  // agree on it. Then Standardized() is true.
  void StandardizeData();
  // Every weight becomes (r - 0.5) * 0.2 with r = Random() in [0, 1), in the storage
  // order (x outermost, input fastest): weights in [-0.1, 0.1).
  void SetWeigtsToRandom();
  // Current step 1, SetWeigtsToRandom, ContinueTraining.
  void Trainit();
  // Runs training steps from the current step. Each step: a = (NrOfTrnSteps -
  // step) / NrOfTrnSteps, radius round(a^2 (InitialNeighbors - 1) + 1) (halves to
  // even), rate a^2 InitialAlpha. For every row of the training matrix in order: the
  // winner is the cell of least squared distance f to the row (x = 1..SizeX outermost,
  // y inner, strict less-than from uc_MaxDouble: the first cell wins a tie; a row with
  // no cell below uc_MaxDouble, e.g. NaN, changes nothing); every cell of the square
  // neighbourhood (radius on both axes; clipped to the grid, or on a cyclic map
  // wrapped once with each radius limited to size/2 - 1 and at least 0) moves towards
  // the row: w += h (x - w), h = rate / (sqrt(d^2 - f) + 1) with d^2 its own squared
  // distance, the winner h = rate. Then OnFeedback(round(step * 100 / NrOfTrnSteps))
  // and the next step, while no abort was requested and the step is below
  // NrOfTrnSteps; the first step always runs. NrOfTrnSteps < 1 runs no step. The
  // abort request is cleared at the start and at the end.
  void ContinueTraining();
  // Requests the training to stop after the step that runs (may be called from
  // OnFeedback or from another thread).
  void AbortTraining() { FAbort = true; }
  // The cell whose weights are nearest to Input (elements 1..NrOfInSens, in data
  // units, scaled as z_e = (input_e - mean_e) / sd_e, or input_e - mean_e where sd_e
  // is 0): Distance = the least squared distance sum_e (w_e - z_e)^2, first cell in
  // the training scan order on ties. Distance starts at uc_MaxDouble; when no cell is
  // closer (or Input is null) BestX and BestY are left unchanged.
  void ApplyIt(const TVector* Input, int& BestX, int& BestY, double& Distance) const;
  // OnFeedback(this, Percent) when a handler is assigned.
  void DoFeedback(int Percent);

  // ---- interchange text (see above) ----
  // DataID is written into the dataid attribute; CreateHeader adds the XML
  // declaration. False for a null stream, a closed file or a failed write.
  bool WriteToXMLStream(TStream* OutStream, bool CreateHeader, const std::string& DataID) const;
  bool WriteToOpenXMLFile(TTextFile& OutFile, bool CreateHeader, const std::string& DataID) const;
  // Creates FName with the XML declaration and the map.
  bool SaveAsXMLFile(const std::string& FName, const std::string& DataID) const;
  // Reads the first map whose dataid equals DataID (any when DataID is empty) from the
  // stream's position. True: the map takes sizes, parameters, comment, current step,
  // statistics and weights; the stream stands after the closing tag. False: the map
  // unchanged, the stream back at its former position.
  bool ReadFromXMLStream(TStream* InStream, const std::string& DataID);
  // The same from an open text file (the line holding the closing tag is consumed).
  bool ReadFromOpenXMLFile(TTextFile& InFile, const std::string& DataID);
  // Opens FName and reads as ReadFromXMLStream; false when it cannot be read.
  bool LoadFromXMLFile(const std::string& FName, const std::string& DataID);

 private:
  struct TContent;
  void NewWeights(int Nx, int Ny, int Ne);
  // NrInSens inputs: both statistics vectors resized to it and zeroed, not standardised.
  void NewStatistics(int NrInSens);
  void WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader,
                const std::string& DataID) const;
  bool TakeContent(TContent& Content);
  // The parse of the three XML readers: the first map of identifier DataID, taken
  // when it is complete (DataID must outlive the result).
  std::function<bool(const std::function<bool(std::string&)>& Source, size_t& UnreadTail)> XmlParse(const std::string& DataID);

  int FMaxNeighb = 2;
  std::string FComment;
  int FCurNeighb = 0;
  int FMaxSteps = 200;
  int FCurStep = 1;
  double FMaxAlpha = 1.0;
  double FCurAlpha = 0.0;
  std::unique_ptr<TMat3D> FKohMat;
  int FSizeX = 1;
  int FSizeY = 1;
  int FNrInSens = 1;
  int FNrTrnObj = 1;
  std::unique_ptr<TVector> FMeanVec;
  std::unique_ptr<TVector> FStdDevVec;
  bool FCyclic = false;
  std::atomic<bool> FAbort{false};
  bool FReserved = false;
  TOnPercentDoneEvent FOnFeedback;
  std::unique_ptr<TMatrix> FDataMat;
  bool FStandardized = false;  // the weights are in standardised units
};

}  // namespace nuv
