/*
 * Implements the core of TDataTable. Values live in a TMatrix reached through NumericData; states,
 * names, attributes and scale specs live in vectors sized to FNrOfCols and FNrOfRows, with cell
 * states column-major like the matrix. Accessors take 1-based indices, check them with ValidCol
 * and ValidRow, and convert them to 0-based positions. The hooks placed in the matrix route its
 * changes to DataHasChanged, which first adopts any size the matrix took on its own. Two guards
 * silence the matrix's OnChange or the table's change handlers during multi-step work and restore
 * them when an exception passes.
 */
#include "nuv/datatable/TDataTable.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "nuv/base/Strings.h"
#include "nuv/matrix/MatCommon.h"
#include "nuv/platform/Runtime.h"

namespace nuv {

namespace {

// Indexed by the ordinal of TMScaleType; operator[] keeps the index inside these five entries.
const std::string ScaleNames[5] = {"Unknown", "Nominal", "Ordinal", "Interval", "Ratio"};
const std::string NoName;

// Only ASCII capitals are folded, by adding 32 ('A' 65 becomes 'a' 97); bytes of 128 and above
// compare as they are.
uint8_t LowerAscii(uint8_t C) { return (C >= 'A' && C <= 'Z') ? static_cast<uint8_t>(C + 32) : C; }

bool EqualIgnoringCase(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t k = 0; k < A.size(); ++k)
    if (LowerAscii(static_cast<uint8_t>(A[k])) != LowerAscii(static_cast<uint8_t>(B[k]))) return false;
  return true;
}

// The text without leading and trailing blanks (code 32), ASCII letters in capitals.
std::string NameKey(const std::string& Text) {
  // "  ab c " becomes "AB C": only the outer blanks go, inner ones stay, and tabs are not trimmed.
  size_t First = 0;
  size_t Last = Text.size();
  while (First < Last && Text[First] == ' ') ++First;
  while (Last > First && Text[Last - 1] == ' ') --Last;
  std::string Key = Text.substr(First, Last - First);
  for (char& C : Key)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 32);
  return Key;
}

std::string Cut(const std::string& Text, int MaxLen) {
  return Text.size() > static_cast<size_t>(MaxLen) ? Text.substr(0, static_cast<size_t>(MaxLen)) : Text;
}

}  // namespace

const std::string& TMScaleTypeNameTable::operator[](int Index) const {
  return (Index >= 0 && Index < size()) ? ScaleNames[Index] : NoName;
}

const TMScaleTypeNameTable MScaleTypeNames;

// ---- guards ----

TDataTable::TMatrixChangeDetach::TMatrixChangeDetach(TDataTable& Table) : FMat(Table.NumericData.FMat) {
  // The handler is copied into FSaved and the matrix's slot is cleared; the destructor moves it
  // back, overwriting any handler set on the matrix while the guard lived.
  FSaved = FMat->OnChange();
  FMat->SetOnChange(nullptr);
}

TDataTable::TMatrixChangeDetach::~TMatrixChangeDetach() { FMat->SetOnChange(std::move(FSaved)); }

TDataTable::TChangeHandlersPause::TChangeHandlersPause(TDataTable& Table, bool IncludeCellState)
    : FTable(Table), FCellState(IncludeCellState) {
  // The fields are set to null explicitly after the moves, because a moved-from std::function is
  // left in an unspecified state.
  FData = std::move(Table.FOnChange);
  FSetup = std::move(Table.FOnChangeSetup);
  FNames = std::move(Table.FOnChangeNames);
  FAttrib = std::move(Table.FOnChangeAttrib);
  Table.FOnChange = nullptr;
  Table.FOnChangeSetup = nullptr;
  Table.FOnChangeNames = nullptr;
  Table.FOnChangeAttrib = nullptr;
  // OnChangeCellState stays live unless asked for, so callers that pass false still receive
  // cell-state events during the pause.
  if (FCellState) {
    FCellSt = std::move(Table.FOnChangeCellSt);
    Table.FOnChangeCellSt = nullptr;
  }
}

TDataTable::TChangeHandlersPause::~TChangeHandlersPause() {
  FTable.FOnChange = std::move(FData);
  FTable.FOnChangeSetup = std::move(FSetup);
  FTable.FOnChangeNames = std::move(FNames);
  FTable.FOnChangeAttrib = std::move(FAttrib);
  if (FCellState) FTable.FOnChangeCellSt = std::move(FCellSt);
}

// ---- life cycle ----

TDataTable::TDataTable(TComponent* AOwner) : TComponent(AOwner) {
  // Both a bad_alloc and a matrix error free the partly built matrix and are reported as an
  // out-of-memory ENUVDataTableError, so no half-built table escapes.
  try {
    FOwnMat = std::make_unique<TMatrix>();
    FOwnMat->Resize(1, 1);
    FOwnMat->Fill(0.0);
    NumericData.FMat = FOwnMat.get();
    FRowAtt.assign(1, 0);
    FColAtt.assign(1, 0);
    FVType.resize(1);
    FCState.assign(1, 0);
    FColName.assign(1, "C-1");
    FRowName.assign(1, "R-1");
    FNrOfCols = 1;
    FNrOfRows = 1;
  } catch (const std::bad_alloc&) {
    FOwnMat.reset();
    throw ENUVDataTableError(ComponentMessage(this, "failed to initialize (out of memory)"));
  } catch (const ENUVMatrixError&) {
    FOwnMat.reset();
    throw ENUVDataTableError(ComponentMessage(this, "failed to initialize (out of memory)"));
  }
  HookMatrix(NumericData.FMat);
}

TDataTable::~TDataTable() {
  // Only an external matrix outlives the table. Its hooks hold this table's pointer, so they are
  // cleared to keep later changes of that matrix from reaching this table. The own matrix goes
  // with FOwnMat.
  if (FExtMatAssigned && NumericData.FMat != nullptr) {
    NumericData.FMat->SetOnChange(nullptr);
    NumericData.FMat->SetOnSortExchange(nullptr);
  }
  NumericData.FMat = nullptr;
}

void TDataTable::HookMatrix(TMatrix* M) {
  M->SetOnChange(TChangeHook{this});
  M->SetOnSortExchange(TSortHook{this});
}

bool TDataTable::MatrixInStep() const {
  // Both counts must agree before positions from CellIx can also be used as positions in the
  // matrix store.
  return NumericData.FMat->NrOfColumns() == FNrOfCols && NumericData.FMat->NrOfRows() == FNrOfRows;
}

void TDataTable::AdoptMatrixSize() {
  // With false, only the table's arrays follow the matrix, which already has that size. A matrix
  // grown to 3 x 5 behind the back of a 1 x 1 table gives default names for the new columns and
  // rows and OnResize(1, 1, 3, 5).
  if (!MatrixInStep()) ResizeTable(NumericData.FMat->NrOfColumns(), NumericData.FMat->NrOfRows(), false);
}

// ---- notifications ----

void TDataTable::ChangedData() {
  if (FOnChange) FOnChange(this);
}

void TDataTable::ChangedSetup() {
  if (FOnChangeSetup) FOnChangeSetup(this);
}

void TDataTable::ChangedNames() {
  if (FOnChangeNames) FOnChangeNames(this);
}

void TDataTable::ChangedAttrib() {
  if (FOnChangeAttrib) FOnChangeAttrib(this);
}

void TDataTable::ChangedCellStates() {
  if (FOnChangeCellSt) FOnChangeCellSt(this);
}

void TDataTable::DataHasChanged(TObject* /*Sender*/) {
  // The size is adopted before ChangedData, so a handler that reads the table finds arrays
  // matching the matrix.
  AdoptMatrixSize();
  ChangedData();
}

void TDataTable::PercDone(TObject* /*Sender*/, int Percent) {
  if (FOnPercentDone) FOnPercentDone(this, Percent);
}

void TDataTable::FireResize(int OldC, int OldR, int NewC, int NewR) {
  if (FOnResize) FOnResize(this, OldC, OldR, NewC, NewR);
}

void TDataTable::SetComment(const std::string& Value) {
  FComment = RemoveControlChars(Value);
  ChangedSetup();
}

// ---- values ----

bool TDataTable::IsCategorical(int c) const {
  // Precondition: c must be valid, since FVType is indexed c - 1 without a check.
  const TMScaleType T = FVType[static_cast<size_t>(c - 1)].MScaleType;
  return T == TMScaleType::stNominal || T == TMScaleType::stOrdinal;
}

double TDataTable::GetElem(int ACol, int ARow) const {
  if (!ValidCol(ACol) || !ValidRow(ARow)) return 0.0;
  const double V = NumericData.FMat->Elem(ACol, ARow);
  // std::nearbyint uses the current rounding mode, which rounds halves to even by default: 2.5
  // gives 2 and 3.5 gives 4.
  return IsCategorical(ACol) ? std::nearbyint(V) : V;
}

void TDataTable::SetElem(int ACol, int ARow, double Value) {
  if (!ValidCol(ACol) || !ValidRow(ARow)) return;
  NumericData.FMat->SetElem(ACol, ARow, Value);
  ChangedData();
}

TNominalIDStr TDataTable::GetElemNominal(int ACol, int ARow) const {
  if (!ValidCol(ACol) || !ValidRow(ARow) || !IsCategorical(ACol)) return {};
  // A stored 3.4 rounds to ordinal 3 and reads slot IDs[2]. An ordinal outside 1..50, such as 72,
  // yields "72"; -123456789012 is cut to "-123456789".
  const int64_t Ord = Round(NumericData.FMat->Elem(ACol, ARow));
  if (Ord >= 1 && Ord <= MaxNominalIDs) return FVType[static_cast<size_t>(ACol - 1)].IDs[static_cast<size_t>(Ord - 1)];
  return Cut(std::to_string(Ord), MaxNominalIDLength);
}

void TDataTable::SetElemNominal(int ACol, int ARow, const TNominalIDStr& Value) {
  if (!ValidCol(ACol) || !ValidRow(ARow)) return;
  // Case is ignored, so "Red" finds a stored "red". In a non-categorical column the lookup returns
  // 0, so the label takes a free slot anyway.
  int Ord = OrdinalOfNominalID(ACol, Value, true);
  if (Ord == 0) {
    auto& IDs = FVType[static_cast<size_t>(ACol - 1)].IDs;
    const auto Free = std::find_if(IDs.begin(), IDs.end(), [](const TNominalIDStr& S) { return S.empty(); });
    if (Free == IDs.end())
      throw ENUVDataTableError(ComponentMessage(this, "number of available nominal values exceeded"));
    *Free = Cut(Value, MaxNominalIDLength);
    Ord = static_cast<int>(Free - IDs.begin()) + 1;
  }
  // The slot is filled before the value is written, so a handler fired by the matrix's OnChange
  // already finds the label.
  NumericData.FMat->SetElem(ACol, ARow, Ord);
  ChangedData();
}

// ---- cell states ----

uint8_t TDataTable::GetCellState(int ACol, int ARow) const {
  return (ValidCol(ACol) && ValidRow(ARow)) ? FCState[CellIx(ACol, ARow)] : 0;
}

void TDataTable::SetCellState(int ACol, int ARow, uint8_t Value) {
  if (!ValidCol(ACol) || !ValidRow(ARow)) return;
  uint8_t& S = FCState[CellIx(ACol, ARow)];
  if (S == Value) return;
  S = Value;
  ChangedCellStates();
}

bool TDataTable::GetIsNumber(int ACol, int ARow) const {
  return ValidCol(ACol) && ValidRow(ARow) && (FCState[CellIx(ACol, ARow)] & 3) == 0;
}

bool TDataTable::GetIsEmpty(int ACol, int ARow) const { return (GetCellState(ACol, ARow) & 2) != 0; }

bool TDataTable::GetIsImputed(int ACol, int ARow) const { return (GetCellState(ACol, ARow) & 32) != 0; }

void TDataTable::SetIsEmpty(int ACol, int ARow, bool Value) {
  if (!ValidCol(ACol) || !ValidRow(ARow)) return;
  // Reading through GetCellState and writing through SetCellState makes ChangedCellStates fire
  // only when bit 2 actually flips, while ChangedData fires every time.
  const uint8_t S = GetCellState(ACol, ARow);
  SetCellState(ACol, ARow, Value ? static_cast<uint8_t>(S | 2) : static_cast<uint8_t>(S & ~2));
  ChangedData();
}

void TDataTable::SetIsImputed(int ACol, int ARow, bool Value) {
  if (!ValidCol(ACol) || !ValidRow(ARow)) return;
  const uint8_t S = GetCellState(ACol, ARow);
  SetCellState(ACol, ARow, Value ? static_cast<uint8_t>(S | 32) : static_cast<uint8_t>(S & ~32));
  ChangedData();
}

bool TDataTable::IfRowHasCellState(int Row, uint8_t CellState) const {
  if (!ValidRow(Row)) return false;
  uint8_t Any = 0;
  // The states are ORed first and the mask is tested once. The cells of a row lie FNrOfRows apart
  // in the column-major FCState.
  for (int c = 1; c <= FNrOfCols; ++c) Any |= FCState[CellIx(c, Row)];
  return (Any & CellState) != 0;
}

bool TDataTable::IfColHasCellState(int Col, uint8_t CellState) const {
  if (!ValidCol(Col)) return false;
  uint8_t Any = 0;
  const uint8_t* S = FCState.data() + CellIx(Col, 1);
  for (int r = 0; r < FNrOfRows; ++r) Any |= S[r];
  return (Any & CellState) != 0;
}

int TDataTable::CountMarkedCellsInRow(int Row, uint8_t StateMask) const {
  if (!ValidRow(Row)) return 0;
  int Count = 0;
  for (int c = 1; c <= FNrOfCols; ++c)
    if ((FCState[CellIx(c, Row)] & StateMask) != 0) ++Count;
  return Count;
}

int TDataTable::CountMarkedCellsInColumn(int Col, uint8_t StateMask) const {
  if (!ValidCol(Col)) return 0;
  const uint8_t* S = FCState.data() + CellIx(Col, 1);
  int Count = 0;
  for (int r = 0; r < FNrOfRows; ++r)
    if ((S[r] & StateMask) != 0) ++Count;
  return Count;
}

void TDataTable::SetAllCellStates(uint8_t CellState) {
  std::fill(FCState.begin(), FCState.end(), CellState);
  ChangedCellStates();
}

void TDataTable::UnmarkAllCells() {
  for (uint8_t& S : FCState) S &= 0x3F;
  ChangedCellStates();
}

void TDataTable::InvertCellStates(uint8_t StateMask) {
  // No bit is protected: InvertCellStates(64 | 128) flips both markings, and mask 1 would flip
  // validity as well.
  for (uint8_t& S : FCState) S ^= StateMask;
  ChangedCellStates();
}

void TDataTable::ExchangeMarkings() {
  // Bit 64 shifted left becomes 128 and bit 128 shifted right becomes 64: state 0x45 (64 + 4 + 1)
  // gives 0x85 (128 + 4 + 1).
  for (uint8_t& S : FCState) S = static_cast<uint8_t>((S & 0x3F) | ((S & 0x40) << 1) | ((S & 0x80) >> 1));
  ChangedCellStates();
}

// ---- scale types and category labels ----

TMScaleType TDataTable::GetMScaleType(int ColNr) const {
  return ValidCol(ColNr) ? FVType[static_cast<size_t>(ColNr - 1)].MScaleType : TMScaleType::stUnknown;
}

void TDataTable::SetMScaleType(int ColNr, TMScaleType Value) {
  if (!ValidCol(ColNr)) return;
  if (static_cast<uint8_t>(Value) > static_cast<uint8_t>(TMScaleType::stRatio)) Value = TMScaleType::stUnknown;
  FVType[static_cast<size_t>(ColNr - 1)].MScaleType = Value;
  ChangedSetup();
}

TNominalIDStr TDataTable::GetNominalID(int ColIx, int OrdVal) const {
  if (!ValidCol(ColIx) || OrdVal < 1 || OrdVal > MaxNominalIDs || !IsCategorical(ColIx)) return {};
  return FVType[static_cast<size_t>(ColIx - 1)].IDs[static_cast<size_t>(OrdVal - 1)];
}

void TDataTable::SetNominalID(int ColIx, int OrdVal, const TNominalIDStr& MScaleID) {
  if (!ValidCol(ColIx) || OrdVal < 1 || OrdVal > MaxNominalIDs) return;
  if (MScaleID.empty() || IsCategorical(ColIx))
    FVType[static_cast<size_t>(ColIx - 1)].IDs[static_cast<size_t>(OrdVal - 1)] = Cut(MScaleID, MaxNominalIDLength);
  ChangedSetup();
}

int TDataTable::OrdinalOfNominalID(int Col, const TNominalIDStr& ID, bool IgnoreCase) const {
  if (!ValidCol(Col) || ID.empty() || !IsCategorical(Col)) return 0;
  // The query is cut the same way stored labels are, so an 11-byte ID matches the 10-byte label
  // that Cut made of it.
  const std::string Key = Cut(ID, MaxNominalIDLength);
  const auto& IDs = FVType[static_cast<size_t>(Col - 1)].IDs;
  for (int k = 0; k < MaxNominalIDs; ++k) {
    const std::string& Label = IDs[static_cast<size_t>(k)];
    if (IgnoreCase ? EqualIgnoringCase(Label, Key) : Label == Key) return k + 1;
  }
  return 0;
}

int TDataTable::AddNominalID(int Col, const TNominalIDStr& MScaleID) {
  if (!ValidCol(Col)) return 0;
  // The lookup finds labels only in a categorical column. For a numeric column it returns 0, the
  // label goes into a free slot, and the column turns stNominal.
  const int Found = OrdinalOfNominalID(Col, MScaleID, true);
  if (Found != 0) return Found;
  TVTypeSpec& Spec = FVType[static_cast<size_t>(Col - 1)];
  const auto Free = std::find_if(Spec.IDs.begin(), Spec.IDs.end(), [](const TNominalIDStr& S) { return S.empty(); });
  if (Free == Spec.IDs.end()) return 0;
  *Free = Cut(MScaleID, MaxNominalIDLength);
  Spec.MScaleType = TMScaleType::stNominal;
  ChangedSetup();
  return static_cast<int>(Free - Spec.IDs.begin()) + 1;
}

void TDataTable::ClearNominalIDs(int Col) {
  if (!ValidCol(Col)) return;
  for (TNominalIDStr& S : FVType[static_cast<size_t>(Col - 1)].IDs) S.clear();
  ChangedSetup();
}

TIntArray TDataTable::ListOfCategorialVars() const {
  TIntArray List;
  for (int c = 1; c <= FNrOfCols; ++c)
    if (IsCategorical(c)) List.push_back(c);
  return List;
}

// ---- names and attributes ----

TDTNameStr TDataTable::GetColName(int ColNr) const {
  return ValidCol(ColNr) ? FColName[static_cast<size_t>(ColNr - 1)] : TDTNameStr();
}

TDTNameStr TDataTable::GetRowName(int RowNr) const {
  return ValidRow(RowNr) ? FRowName[static_cast<size_t>(RowNr - 1)] : TDTNameStr();
}

void TDataTable::SetColName(int ColNr, const TDTNameStr& HLine) {
  if (!ValidCol(ColNr)) return;
  FColName[static_cast<size_t>(ColNr - 1)] = Cut(HLine, MaxDTNameLength);
  ChangedNames();
}

void TDataTable::SetRowName(int RowNr, const TDTNameStr& HLine) {
  if (!ValidRow(RowNr)) return;
  FRowName[static_cast<size_t>(RowNr - 1)] = Cut(HLine, MaxDTNameLength);
  ChangedNames();
}

int TDataTable::MaxColNameLength() const {
  size_t Max = 0;
  for (const TDTNameStr& N : FColName) Max = std::max(Max, N.size());
  return static_cast<int>(Max);
}

int TDataTable::MaxRowNameLength() const {
  size_t Max = 0;
  for (const TDTNameStr& N : FRowName) Max = std::max(Max, N.size());
  return static_cast<int>(Max);
}

int TDataTable::GetColAttrib(int ColNr) const { return ValidCol(ColNr) ? FColAtt[static_cast<size_t>(ColNr - 1)] : 0; }

int TDataTable::GetRowAttrib(int RowNr) const { return ValidRow(RowNr) ? FRowAtt[static_cast<size_t>(RowNr - 1)] : 0; }

void TDataTable::SetColAttrib(int ColNr, int Attrib) {
  if (!ValidCol(ColNr)) return;
  FColAtt[static_cast<size_t>(ColNr - 1)] = Attrib;
  ChangedAttrib();
}

void TDataTable::SetRowAttrib(int RowNr, int Attrib) {
  if (!ValidRow(RowNr)) return;
  FRowAtt[static_cast<size_t>(RowNr - 1)] = Attrib;
  ChangedAttrib();
}

void TDataTable::SetColAttributes(int Attrib) {
  std::fill(FColAtt.begin(), FColAtt.end(), Attrib);
  ChangedAttrib();
}

void TDataTable::SetRowAttributes(int Attrib) {
  std::fill(FRowAtt.begin(), FRowAtt.end(), Attrib);
  ChangedAttrib();
}

int TDataTable::FindColIndex(const std::string& ColID) const {
  // Both sides pass through NameKey, so " age " finds a column named "AGE"; the query is cut to 50
  // bytes before trimming, as stored names were.
  const std::string Key = NameKey(Cut(ColID, MaxDTNameLength));
  for (int c = 1; c <= FNrOfCols; ++c)
    if (NameKey(FColName[static_cast<size_t>(c - 1)]) == Key) return c;
  return 0;
}

int TDataTable::FindRowIndex(const std::string& RowID) const {
  const std::string Key = NameKey(Cut(RowID, MaxDTNameLength));
  for (int r = 1; r <= FNrOfRows; ++r)
    if (NameKey(FRowName[static_cast<size_t>(r - 1)]) == Key) return r;
  return 0;
}

// ---- ranges ----

void TDataTable::MakeValidColRange(int& Low, int& High) const { MakeValidIndexRange(FNrOfCols, Low, High); }

void TDataTable::MakeValidRowRange(int& Low, int& High) const { MakeValidIndexRange(FNrOfRows, Low, High); }

// ---- external matrix ----

void TDataTable::AssignAnotherDataMatrix(TMatrix* NewDMat) {
  if (NewDMat == nullptr) return;
  const int OldC = FNrOfCols;
  const int OldR = FNrOfRows;
  {
    // False keeps OnChangeCellState live; the other four handlers come back when this block ends,
    // before the five notifications below.
    TChangeHandlersPause Pause(*this, false);
    // Resize runs before the matrix is swapped, so when it throws nothing below has happened and
    // the pause restores the handlers on unwinding.
    Resize(NewDMat->NrOfColumns(), NewDMat->NrOfRows());
    TMatrix* Old = NumericData.FMat;
    // Passing the present matrix skips the swap and keeps ownership as it is, but the matrix is
    // still rehooked and its size adopted.
    if (NewDMat != Old) {
      if (FExtMatAssigned) {
        // A matrix given before is released: it no longer reports to this table.
        Old->SetOnChange(nullptr);
        Old->SetOnSortExchange(nullptr);
      }
      NumericData.FMat = NewDMat;
      // The own matrix is freed only after NumericData points at NewDMat; when an external matrix
      // was already in use, FOwnMat is null here.
      FOwnMat.reset();
      FExtMatAssigned = true;
    }
    HookMatrix(NewDMat);
    // A handler of OnResize may have resized the matrix meanwhile.
    AdoptMatrixSize();
    // Every column becomes stInterval, so GetElem returns the new values unrounded; the labels
    // stay in their slots.
    for (TVTypeSpec& Spec : FVType) Spec.MScaleType = TMScaleType::stInterval;
    FireResize(OldC, OldR, FNrOfCols, FNrOfRows);
  }
  ChangedData();
  ChangedSetup();
  ChangedNames();
  ChangedAttrib();
  ChangedCellStates();
}

}  // namespace nuv
