/*
 * Trains a grid of cells, each holding a weight vector as long as one input row, so that nearby
 * cells end up near similar rows. Data rows are columns of FDataMat; StandardizeData may first
 * replace them by standardised values and fill the mean and deviation vectors. ContinueTraining
 * repeats one pass over all rows per step: Winner finds the nearest cell, and the cells around it
 * are pulled toward the row by an amount that shrinks as the steps go on. ApplyIt scales an input
 * with the same statistics and returns its nearest cell. WriteXml emits the map as tagged text;
 * ParseKohonen gathers such text into a TContent, and TakeContent commits it only after every
 * check has passed.
 */
#include "nuv/kohonen/TKohonen.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "nuv/matrix/MatXmlIO.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/SimdKernels.h"

namespace nuv {

namespace {

// Indexed by the TKohonenXMLTag ordinals in both directions, so the order must follow the enum.
// The count of names before "invalidtag" also sizes TContent::Seen. "/kohonen" produces the
// closing tag that WriteXml emits.
constexpr const char* kTagNames[] = {"sizex",       "sizey",  "comment", "nrinsens",   "maxneighb",
                                     "maxsteps",    "maxalpha", "currentstep", "cyclic", "cell",
                                     "meanstddev", "/kohonen", "invalidtag"};
constexpr const char* kBeginTag = "kohonen";
// Bytes of the comment per <comment> element: escaped (at most 6 bytes per byte) it
// stays below the 4096 bytes of character data the reader keeps.
constexpr size_t kCommentPiece = 512;
// Largest number of weights a reader accepts (far beyond what any input can describe).
constexpr int64_t kMaxWeights = int64_t(1) << 48;

// Splits Text at blanks into exactly N tokens; false for any other count.
bool SplitExactly(std::string_view Text, std::string_view* Tokens, int N) {
  int Count = 0;
  return MatXmlSplit(Text, Tokens, N, Count) && Count == N;
}

// Accepts integers from Lo to INT_MAX. Lo is 1 for the sizes and the current step, and INT_MIN for
// values with no lower limit. For example, "0" given for sizex fails here.
bool ParseInt32(std::string_view Text, int64_t Lo, int& Value) {
  int64_t V = 0;
  if (!MatXmlParseInt(Text, V) || V < Lo || V > INT_MAX) return false;
  Value = static_cast<int>(V);
  return true;
}

// Saturating conversion of a rounded double to int (NaN gives 0).
int ToIntSat(double V) {
  // Only NaN compares unequal to itself.
  if (!(V == V)) return 0;
  // Both limits are exactly representable as doubles, so 3e9 gives INT_MAX and -3e9 gives INT_MIN.
  if (V >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (V <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(V);
}

// The first cell (in storage order: x outermost, y inner) of least squared distance
// to X below uc_MaxDouble (strict less-than, so ties go to the earlier cell); -1 when
// there is none. Four cells are summed side by side, each in index order, which keeps
// every distance bit-identical to simd::SqDist while hiding the latency of the additions.
int64_t Winner(const double* W, int64_t NCells, const double* X, int N, double& Best) {
  Best = uc_MaxDouble;
  int64_t BestCell = -1;
  const size_t Stride = static_cast<size_t>(N);
  int64_t c = 0;
  // Full groups of four first, the rest one by one; with NCells = 10, cells 0..7 go through this
  // loop and cells 8 and 9 through the one below.
  for (; c + 4 <= NCells; c += 4) {
    const double* W0 = W + static_cast<size_t>(c) * Stride;
    const double* W1 = W0 + Stride;
    const double* W2 = W1 + Stride;
    const double* W3 = W2 + Stride;
    double S0 = 0.0, S1 = 0.0, S2 = 0.0, S3 = 0.0;
    for (int e = 0; e < N; ++e) {
      const double x = X[e];
      const double d0 = W0[e] - x, d1 = W1[e] - x, d2 = W2[e] - x, d3 = W3[e] - x;
      S0 += d0 * d0;
      S1 += d1 * d1;
      S2 += d2 * d2;
      S3 += d3 * d3;
    }
    // Tested in cell order, so a tie within a group also goes to the lower index. A NaN sum never
    // passes the test.
    if (S0 < Best) { Best = S0; BestCell = c; }
    if (S1 < Best) { Best = S1; BestCell = c + 1; }
    if (S2 < Best) { Best = S2; BestCell = c + 2; }
    if (S3 < Best) { Best = S3; BestCell = c + 3; }
  }
  for (; c < NCells; ++c) {
    const double S = simd::SqDist(W + static_cast<size_t>(c) * Stride, X, Stride);
    if (S < Best) {
      Best = S;
      BestCell = c;
    }
  }
  return BestCell;
}

std::string FormatValue(double V) { return FormatMatValue(V, 0, -1); }

}  // namespace

// Converts between tag and name through the position in kTagNames.
std::string KohonenXmlTagName(TKohonenXMLTag Tag) {
  return MatXmlVocabularyName(kTagNames, static_cast<size_t>(Tag));
}

TKohonenXMLTag KohonenXmlTagOf(std::string_view Name) {
  return static_cast<TKohonenXMLTag>(MatXmlVocabularyIndex(kTagNames, Name));
}

// ---- construction ----

TKohonen::TKohonen(TComponent* AOwner)
    : TComponent(AOwner),
      FKohMat(std::make_unique<TMat3D>()),
      FMeanVec(std::make_unique<TVector>()),
      FStdDevVec(std::make_unique<TVector>()),
      FReserved(true),
      FDataMat(std::make_unique<TMatrix>()) {
  // Even the default map starts with random weights.
  SetWeigtsToRandom();
}

TKohonen::~TKohonen() = default;

// Clears every weight. A failed allocation is reported with the component's name, and callers then
// leave their size fields unchanged.
void TKohonen::NewWeights(int Nx, int Ny, int Ne) {
  try {
    FKohMat->ResizeAndClear(Nx, Ny, Ne);
  } catch (const ENUVMatrixError&) {
    throw ENUVMatrixError(ComponentMessage(this, "not enough memory on heap"));
  }
}

// Values of 0 or below are ignored. The size is stored only after the allocation succeeded, and
// the map's weights are cleared.
void TKohonen::SetSizeX(int Value) {
  if (Value <= 0) return;
  NewWeights(Value, FSizeY, FNrInSens);
  FSizeX = Value;
}

void TKohonen::SetSizeY(int Value) {
  if (Value <= 0) return;
  NewWeights(FSizeX, Value, FNrInSens);
  FSizeY = Value;
}

// Also clears the training data and resets the statistics; NewStatistics stores the new input
// count.
void TKohonen::SetNrOfInSens(int Value) {
  if (Value <= 0) return;
  NewWeights(FSizeX, FSizeY, Value);
  FDataMat->ResizeAndClear(Value, FNrTrnObj);
  NewStatistics(Value);
}

// Zeroes the statistics and marks the map unstandardised, so GetWeight and ApplyIt use the weights
// as they are.
void TKohonen::NewStatistics(int NrInSens) {
  FMeanVec->Resize(NrInSens);
  FMeanVec->Fill(0.0);
  FStdDevVec->Resize(NrInSens);
  FStdDevVec->Fill(0.0);
  FStandardized = false;
  FNrInSens = NrInSens;
}

// The columns of Value become the inputs and its rows the training objects. Weights and statistics
// are cleared, and passing the map's own matrix skips the copy.
void TKohonen::SetDataMat(const TMatrix* Value) {
  if (Value == nullptr || Value->NrOfColumns() < 1) return;
  const int Nc = Value->NrOfColumns();
  const int Nr = Value->NrOfRows();
  NewWeights(FSizeX, FSizeY, Nc);
  if (Value != FDataMat.get()) FDataMat->Clone(Value);
  NewStatistics(Nc);
  FNrTrnObj = Nr;
}

// Indices are 1-based, and values out of range give 0. A standardised map returns values on the
// input's scale: w = 0.5, sd = 2, m = 10 gives 11. An unstandardised map holds mean and deviation
// 0 and returns w itself.
double TKohonen::GetWeight(int x, int y, int e) const {
  if (x < 1 || x > FSizeX || y < 1 || y > FSizeY || e < 1 || e > FNrInSens) return 0.0;
  const double w = FKohMat->Elem(x, y, e);
  const double sd = FStdDevVec->Elem(e);
  const double m = FMeanVec->Elem(e);
  // A standardised input of deviation 0 is a constant: w * 0 + m gives it exactly.
  return (FStandardized || sd != 0.0) ? w * sd + m : w + m;
}

// ---- training ----

void TKohonen::StandardizeData() {
  // Fills FMeanVec and FStdDevVec with each column's mean and deviation.
  FDataMat->StandardizeColumns(FMeanVec.get(), FStdDevVec.get());
  // A column of deviation 0 is left as it is by the column standardisation; it is
  // centred here, so that the training sees x - mean as ApplyIt does.
  const int NC = std::min(FDataMat->NrOfColumns(), FStdDevVec->NrOfElem());
  // Column-major storage: column c starts at (c - 1) * NR.
  const size_t NR = static_cast<size_t>(FDataMat->NrOfRows());
  bool Centred = false;
  for (int c = 1; c <= NC; ++c) {
    if (FStdDevVec->Elem(c) != 0.0) continue;
    const double m = FMeanVec->Elem(c);
    double* Col = FDataMat->Data() + static_cast<size_t>(c - 1) * NR;
    for (size_t r = 0; r < NR; ++r) Col[r] -= m;
    Centred = true;
  }
  // Only a matrix that was actually altered is reported as changed.
  if (Centred) FDataMat->Changed();
  FStandardized = true;
}

// Each weight is (Random() - 0.5) * 0.2, so values from 0 to 1 map to -0.1 .. 0.1.
void TKohonen::SetWeigtsToRandom() {
  double* W = FKohMat->Data();
  const size_t N = static_cast<size_t>(FKohMat->NrOfColumns()) * static_cast<size_t>(FKohMat->NrOfRows()) *
                   static_cast<size_t>(FKohMat->NrOfLayers());
  for (size_t i = 0; i < N; ++i) W[i] = (Random() - 0.5) * 0.2;
}

// Restarts the schedule at step 1 with new random weights; ContinueTraining instead resumes at
// FCurStep with the weights as they are.
void TKohonen::Trainit() {
  FCurStep = 1;
  SetWeigtsToRandom();
  ContinueTraining();
}

void TKohonen::DoFeedback(int Percent) {
  if (FOnFeedback) FOnFeedback(this, Percent);
}

void TKohonen::ContinueTraining() {
  FAbort = false;
  if (FMaxSteps < 1) return;  // no schedule: a = (steps - step) / steps is undefined
  std::vector<double> Row;
  do {
    // Sizes are read afresh each step: a feedback handler may have changed the map.
    const int NX = FKohMat->NrOfColumns(), NY = FKohMat->NrOfRows(), NE = FKohMat->NrOfLayers();
    const int NC = std::min(NE, FDataMat->NrOfColumns());
    const int NObj = FDataMat->NrOfRows();
    const size_t NR = static_cast<size_t>(std::max(FDataMat->NrOfRows(), 1));
    const size_t CellStride = static_cast<size_t>(NE);

    // a falls by 1/MaxSteps per step. With MaxSteps = 10 and step 1: a = 0.9, a2 = 0.81, so
    // MaxNeighb = 5 gives a radius of round(0.81 * 4 + 1) = 4 and the rate is 0.81 * MaxAlpha.
    const double a = (static_cast<double>(FMaxSteps) - static_cast<double>(FCurStep)) / FMaxSteps;
    const double a2 = a * a;
    FCurNeighb = ToIntSat(std::nearbyint(a2 * (static_cast<double>(FMaxNeighb) - 1.0) + 1.0));
    FCurAlpha = a2 * FMaxAlpha;
    // On a cyclic map the radius stays below half the extent, so the wrapped window never reaches
    // a cell twice. NX = 10 caps rx at 4, a window of 9 of the 10 columns; NX = 1 gives -1, raised
    // to 0.
    int64_t rx = FCurNeighb, ry = FCurNeighb;
    if (FCyclic) {
      if (rx >= NX / 2) rx = NX / 2 - 1;
      if (ry >= NY / 2) ry = NY / 2 - 1;
      rx = std::max<int64_t>(rx, 0);
      ry = std::max<int64_t>(ry, 0);
    }

    // Inputs beyond the data's columns stay 0 in every row.
    Row.assign(static_cast<size_t>(NE), 0.0);
    double* W = FKohMat->Data();
    const double* D = FDataMat->Data();
    const size_t NCells = static_cast<size_t>(NX) * static_cast<size_t>(NY);
    for (int r = 0; r < NObj; ++r) {
      for (int e = 0; e < NC; ++e) Row[static_cast<size_t>(e)] = D[static_cast<size_t>(e) * NR + static_cast<size_t>(r)];
      const double* X = Row.data();
      // Winner: the first cell of least squared distance f.
      double f = uc_MaxDouble;
      const int64_t Best = Winner(W, static_cast<int64_t>(NCells), X, NE, f);
      if (Best < 0) continue;  // no cell nearer than uc_MaxDouble (NaN or huge values)
      // Cells are stored with x outermost. With NY = 5, Best = 12 gives bx = 3, by = 3.
      const int64_t bx = Best / NY + 1, by = Best % NY + 1;

      // Without wrapping, the window is clipped to the map. With wrapping, a single shift by NX or
      // NY is enough because the radius is below half the extent.
      int64_t XLo = bx - rx, XHi = bx + rx, YLo = by - ry, YHi = by + ry;
      if (!FCyclic) {
        XLo = std::max<int64_t>(XLo, 1);
        XHi = std::min<int64_t>(XHi, NX);
        YLo = std::max<int64_t>(YLo, 1);
        YHi = std::min<int64_t>(YHi, NY);
      }
      for (int64_t xi = XLo; xi <= XHi; ++xi) {
        int64_t xc = xi;
        if (xc < 1) xc += NX;
        else if (xc > NX) xc -= NX;
        for (int64_t yi = YLo; yi <= YHi; ++yi) {
          int64_t yc = yi;
          if (yc < 1) yc += NY;
          else if (yc > NY) yc -= NY;
          const size_t Cell = static_cast<size_t>(xc - 1) * static_cast<size_t>(NY) + static_cast<size_t>(yc - 1);
          double* Wc = W + Cell * CellStride;
          double h = FCurAlpha;
          // The winner moves by the full rate. Another cell at squared distance d moves by alpha /
          // (sqrt(d - f) + 1): f = 1, d = 5 gives alpha / 3. Winner sums bit-identically to
          // SqDist, so d - f is never negative.
          if (xc != bx || yc != by) h = FCurAlpha / (std::sqrt(simd::SqDist(Wc, X, static_cast<size_t>(NE)) - f) + 1.0);
          // Moves each weight the fraction h of the way toward the row.
          for (int e = 0; e < NE; ++e) Wc[e] = Wc[e] + h * (X[e] - Wc[e]);
        }
      }
    }

    // Progress in percent: step 5 of 10 reports 50.
    DoFeedback(ToIntSat(std::nearbyint(static_cast<double>(FCurStep) * 100.0 / FMaxSteps)));
    // Stops before ++ could overflow. Otherwise the loop ends once FCurStep reaches FMaxSteps, so
    // steps 1 .. MaxSteps - 1 run and a never reaches 0 there.
    if (FCurStep == INT_MAX) break;
    ++FCurStep;
  } while (!FAbort && FCurStep < FMaxSteps);
  FAbort = false;
}

// Scales the input as StandardizeData scaled the data: (x - mean) / sd, or just x - mean for
// deviation 0. An unstandardised map has zero statistics, so the input is used unchanged. Without
// a winner, BestX and BestY are left alone and Distance stays uc_MaxDouble.
void TKohonen::ApplyIt(const TVector* Input, int& BestX, int& BestY, double& Distance) const {
  Distance = uc_MaxDouble;
  if (Input == nullptr) return;
  const int NX = FKohMat->NrOfColumns(), NY = FKohMat->NrOfRows(), NE = FKohMat->NrOfLayers();
  std::vector<double> Z(static_cast<size_t>(NE));
  for (int e = 1; e <= NE; ++e) {
    const double m = FMeanVec->Elem(e), sd = FStdDevVec->Elem(e);
    Z[static_cast<size_t>(e - 1)] = sd != 0.0 ? (Input->Elem(e) - m) / sd : Input->Elem(e) - m;
  }
  double d = uc_MaxDouble;
  const int64_t Best = Winner(FKohMat->Data(), int64_t(NX) * NY, Z.data(), NE, d);
  if (Best < 0) return;
  Distance = d;
  BestX = static_cast<int>(Best / NY + 1);
  BestY = static_cast<int>(Best % NY + 1);
}

// ---- interchange text ----

struct TKohonen::TContent {
  std::string DataID;
  int SizeX = 0, SizeY = 0, NrInSens = 0;
  int MaxNeighb = 0, MaxSteps = 0, CurStep = 0;
  double MaxAlpha = 0.0;
  bool Cyclic = false;
  std::string Comment;
  // One flag per tag ordinal up to xmlInvalid.
  bool Seen[static_cast<size_t>(TKohonenXMLTag::xmlInvalid)] = {};
  // Linear index ((x - 1) SizeY + (y - 1)) NrInSens + (e - 1), the storage order of the weights
  // and the order in which WriteXml writes the cells.
  std::vector<std::pair<int64_t, double>> Cells;     // linear index, value
  std::vector<std::pair<int64_t, double>> MeanStd;   // 2 (e - 1) + {0 mean, 1 sd}
};

namespace {

// Reads one map from Source into C (see the header); UnreadTail as ReadMatXml's.
template <class TContentT>
bool ParseKohonen(const TMatXmlChunkSource& Source, const std::string& DataID, TContentT& C, size_t& UnreadTail) {
  TMatXmlPullReader Pull(Source);
  TMatXmlItem E;
  // Stays -1 until all three extents are known. Cells and statistics arriving before that point
  // fail the parse.
  int64_t NWeights = -1;  // known once the three extents are

  if (!FindMatXmlElement(Pull, kBeginTag, DataID, C.DataID)) return false;
  while (Pull.Next(E)) {
    const bool Start = E.Kind == TMatXmlItem::TKind::StartTag;
    const bool End = E.Kind == TMatXmlItem::TKind::EndTag;
    // Every tag except comment, cell and meanstddev must have appeared exactly once. There must be
    // one cell per weight, and statistics for all inputs or for none.
    if (End && E.Name == kBeginTag) {
      for (size_t t = 0; t < std::size(C.Seen); ++t) {
        const auto Tag = static_cast<TKohonenXMLTag>(t);
        const bool Required = Tag != TKohonenXMLTag::xmlComment && Tag != TKohonenXMLTag::xmlCell &&
                              Tag != TKohonenXMLTag::xmlMeanStdDev && Tag != TKohonenXMLTag::xmlEndKohonen;
        if (Required && !C.Seen[t]) return false;
      }
      // The statistics of every input (a standardised map) or of none.
      if (NWeights < 0 || static_cast<int64_t>(C.Cells.size()) != NWeights ||
          (!C.MeanStd.empty() && static_cast<int64_t>(C.MeanStd.size()) != 2 * int64_t(C.NrInSens)))
        return false;
      UnreadTail = Pull.Unread();
      return true;
    }
    if (!Start) continue;
    if (E.Name == kBeginTag) return false;  // a map inside a map
    const TKohonenXMLTag Tag = KohonenXmlTagOf(E.Name);
    // Their text is not read here; any child elements they hold come up as later items.
    if (Tag == TKohonenXMLTag::xmlInvalid || Tag == TKohonenXMLTag::xmlEndKohonen) continue;  // unknown: skipped
    std::string Text;
    if (!ReadMatXmlLeafText(Pull, E.Name, Text)) return false;

    const size_t TagIx = static_cast<size_t>(Tag);
    const bool Repeatable =
        Tag == TKohonenXMLTag::xmlComment || Tag == TKohonenXMLTag::xmlCell || Tag == TKohonenXMLTag::xmlMeanStdDev;
    // Comments are joined in order, and duplicate cells or statistics are caught by TakeContent.
    if (!Repeatable && C.Seen[TagIx]) return false;  // a value given twice
    C.Seen[TagIx] = true;
    switch (Tag) {
      case TKohonenXMLTag::xmlSizeX:
      case TKohonenXMLTag::xmlSizeY:
      case TKohonenXMLTag::xmlNrInsens: {
        int V = 0;
        // The extents may not change once indices based on them have been computed.
        if (!ParseInt32(Text, 1, V) || !C.Cells.empty() || !C.MeanStd.empty()) return false;
        (Tag == TKohonenXMLTag::xmlSizeX ? C.SizeX : Tag == TKohonenXMLTag::xmlSizeY ? C.SizeY : C.NrInSens) = V;
        if (C.SizeX > 0 && C.SizeY > 0 && C.NrInSens > 0) {
          const int64_t N2 = int64_t(C.SizeX) * C.SizeY;  // below 2^62
          // Keeps the weight count at 2^48 or below before the multiplication: N2 is checked
          // against kMaxWeights / NrInSens.
          if (N2 > kMaxWeights / C.NrInSens) return false;
          NWeights = N2 * C.NrInSens;
        }
        break;
      }
      case TKohonenXMLTag::xmlComment: C.Comment += MatXmlUnescape(Text); break;
      case TKohonenXMLTag::xmlMaxNeighb:
        if (!ParseInt32(Text, INT_MIN, C.MaxNeighb)) return false;
        break;
      case TKohonenXMLTag::xmlMaxSteps:
        if (!ParseInt32(Text, INT_MIN, C.MaxSteps)) return false;
        break;
      case TKohonenXMLTag::xmlCurStep:
        if (!ParseInt32(Text, 1, C.CurStep)) return false;
        break;
      case TKohonenXMLTag::xmlMaxAlpha:
        if (!ParseMatValue(MatXmlTrim(Text), C.MaxAlpha)) return false;
        break;
      case TKohonenXMLTag::xmlCyclic: {
        const std::string_view B = MatXmlTrim(Text);
        // Only the exact uppercase words are accepted.
        if (B == "TRUE") C.Cyclic = true;
        else if (B == "FALSE") C.Cyclic = false;
        else return false;
        break;
      }
      case TKohonenXMLTag::xmlMeanStdDev: {
        std::string_view T[3];
        int64_t e = 0;
        double m = 0, s = 0;
        // Each entry fills slot 2 (e - 1) for the mean and the next slot for the deviation. More
        // entries than 2 NrInSens fail.
        if (NWeights < 0 || !SplitExactly(Text, T, 3) || !MatXmlParseInt(T[0], e) || e < 1 || e > C.NrInSens ||
            !ParseMatValue(T[1], m) || !ParseMatValue(T[2], s) ||
            static_cast<int64_t>(C.MeanStd.size()) >= 2 * int64_t(C.NrInSens))
          return false;
        C.MeanStd.emplace_back(2 * (e - 1), m);
        C.MeanStd.emplace_back(2 * (e - 1) + 1, s);
        break;
      }
      case TKohonenXMLTag::xmlCell: {
        std::string_view T[4];
        if (NWeights < 0 || !SplitExactly(Text, T, 4)) return false;
        const int64_t Ext[3] = {C.SizeX, C.SizeY, C.NrInSens};
        int64_t Lin = 0;
        for (int k = 0; k < 3; ++k) {
          int64_t Ix = 0;
          if (!MatXmlParseInt(T[k], Ix) || Ix < 1 || Ix > Ext[k]) return false;
          // Example: SizeY = 3, NrInSens = 2, cell (2, 3, 1) gives ((1 * 3) + 2) * 2 + 0 = 10.
          Lin = Lin * Ext[k] + (Ix - 1);
        }
        double V = 0;
        if (!ParseMatValue(T[3], V) || static_cast<int64_t>(C.Cells.size()) >= NWeights) return false;
        C.Cells.emplace_back(Lin, V);
        break;
      }
      default: break;
    }
  }
  return false;
}

}  // namespace

// The counts equal the sizes and every index is in range, so a repeated index means another one is
// missing. Every failure return comes before the map is touched.
bool TKohonen::TakeContent(TContent& C) {
  // Every weight and every statistic exactly once (the counts are already checked).
  const size_t NW = C.Cells.size();
  std::vector<double> Weights(NW, 0.0);
  {
    std::vector<bool> Seen(NW, false);
    for (const auto& [Lin, V] : C.Cells) {
      if (Seen[static_cast<size_t>(Lin)]) return false;
      Seen[static_cast<size_t>(Lin)] = true;
      Weights[static_cast<size_t>(Lin)] = V;
    }
  }
  std::vector<double> Stats(C.MeanStd.size(), 0.0);
  {
    std::vector<bool> Seen(Stats.size(), false);
    for (const auto& [Ix, V] : C.MeanStd) {
      if (Seen[static_cast<size_t>(Ix)]) return false;
      Seen[static_cast<size_t>(Ix)] = true;
      Stats[static_cast<size_t>(Ix)] = V;
    }
  }
  // The largest allocation first, so that a failure leaves the map as it was.
  NewWeights(C.SizeX, C.SizeY, C.NrInSens);
  std::copy(Weights.begin(), Weights.end(), FKohMat->Data());
  // The training data is cleared only when the number of inputs changes.
  if (C.NrInSens != FNrInSens) FDataMat->ResizeAndClear(C.NrInSens, FNrTrnObj);
  FMeanVec->Resize(C.NrInSens);
  FStdDevVec->Resize(C.NrInSens);
  // A map counts as standardised exactly when the text held statistics.
  FStandardized = !Stats.empty();
  for (int e = 1; e <= C.NrInSens; ++e) {
    FMeanVec->SetElem(e, FStandardized ? Stats[2 * static_cast<size_t>(e - 1)] : 0.0);
    FStdDevVec->SetElem(e, FStandardized ? Stats[2 * static_cast<size_t>(e - 1) + 1] : 0.0);
  }
  FSizeX = C.SizeX;
  FSizeY = C.SizeY;
  FNrInSens = C.NrInSens;
  FComment = std::move(C.Comment);
  FMaxNeighb = C.MaxNeighb;
  FMaxSteps = C.MaxSteps;
  FMaxAlpha = C.MaxAlpha;
  FCurStep = C.CurStep;
  FCyclic = C.Cyclic;
  return true;
}

void TKohonen::WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader,
                        const std::string& DataID) const {
  const auto Element = [&](TKohonenXMLTag Tag, const std::string& Text) {
    const std::string Name = KohonenXmlTagName(Tag);
    Sink("<" + Name + ">" + Text + "</" + Name + ">");
  };
  if (CreateHeader) Sink("<?xml version=\"1.0\"?>");
  Sink(std::string("<") + kBeginTag + " dataid=\"" + XmlEscape(DataID) + "\">");
  // The extents of the weight array itself (they equal SizeX, SizeY, NrOfInSens).
  const int NX = FKohMat->NrOfColumns(), NY = FKohMat->NrOfRows(), NE = FKohMat->NrOfLayers();
  Element(TKohonenXMLTag::xmlSizeX, std::to_string(NX));
  Element(TKohonenXMLTag::xmlSizeY, std::to_string(NY));
  Element(TKohonenXMLTag::xmlNrInsens, std::to_string(NE));
  // The do-while writes one empty element for an empty comment. The reader joins the pieces back
  // into the whole text.
  size_t Pos = 0;
  do {
    Element(TKohonenXMLTag::xmlComment, XmlEscape(std::string_view(FComment).substr(Pos, kCommentPiece)));
    Pos += kCommentPiece;
  } while (Pos < FComment.size());
  Element(TKohonenXMLTag::xmlMaxNeighb, std::to_string(FMaxNeighb));
  Element(TKohonenXMLTag::xmlMaxSteps, std::to_string(FMaxSteps));
  Element(TKohonenXMLTag::xmlMaxAlpha, FormatValue(FMaxAlpha));
  Element(TKohonenXMLTag::xmlCurStep, std::to_string(FCurStep));
  Element(TKohonenXMLTag::xmlCyclic, FCyclic ? "TRUE" : "FALSE");
  // Statistics are written only for a standardised map, which matches the reader's rule of all or
  // none.
  for (int e = 1; FStandardized && e <= NE; ++e)
    Element(TKohonenXMLTag::xmlMeanStdDev, std::to_string(e) + " " + FormatValue(FMeanVec->Elem(e)) + " " +
                                               FormatValue(FStdDevVec->Elem(e)));
  // The weights are walked linearly in storage order, x then y then e, each written with its
  // 1-based indices.
  const double* W = FKohMat->Data();
  std::string Line;
  for (int x = 1; x <= NX; ++x)
    for (int y = 1; y <= NY; ++y)
      for (int e = 1; e <= NE; ++e) {
        Line = "<cell>";
        Line += std::to_string(x);
        Line += ' ';
        Line += std::to_string(y);
        Line += ' ';
        Line += std::to_string(e);
        Line += ' ';
        Line += FormatValue(*W++);
        Line += "</cell>";
        Sink(Line);
      }
  Sink("<" + KohonenXmlTagName(TKohonenXMLTag::xmlEndKohonen) + ">");
}

// A stream error during writing becomes false.
bool TKohonen::WriteToXMLStream(TStream* OutStream, bool CreateHeader, const std::string& DataID) const {
  if (OutStream == nullptr) return false;
  try {
    WriteMatXmlToStream(OutStream, [&](const TMatXmlLineSink& Sink) { WriteXml(Sink, CreateHeader, DataID); });
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool TKohonen::WriteToOpenXMLFile(TTextFile& OutFile, bool CreateHeader, const std::string& DataID) const {
  return WriteMatXmlToTextFile(OutFile,
                               [&](const TMatXmlLineSink& Sink) { WriteXml(Sink, CreateHeader, DataID); });
}

bool TKohonen::SaveAsXMLFile(const std::string& FName, const std::string& DataID) const {
  return SaveMatXmlFile(FName, [&](const TMatXmlLineSink& Sink) { WriteXml(Sink, true, DataID); });
}

// The closure holds DataID by reference, so it must be run while the caller's string still exists,
// as the three reading functions do.
TMatXmlParse TKohonen::XmlParse(const std::string& DataID) {
  return [this, &DataID](const TMatXmlChunkSource& Source, size_t& Tail) {
    // A fresh TContent for each parse. TakeContent runs only after a complete, valid map, so
    // rejected text leaves the component unchanged.
    TContent C;
    return ParseKohonen(Source, DataID, C, Tail) && TakeContent(C);
  };
}

bool TKohonen::ReadFromXMLStream(TStream* InStream, const std::string& DataID) {
  return ReadXmlTextFromStream(InStream, XmlParse(DataID));
}

bool TKohonen::ReadFromOpenXMLFile(TTextFile& InFile, const std::string& DataID) {
  return ReadXmlTextFromTextFile(InFile, XmlParse(DataID));
}

bool TKohonen::LoadFromXMLFile(const std::string& FName, const std::string& DataID) {
  return LoadXmlTextFromFile(FName, XmlParse(DataID));
}

}  // namespace nuv
