// File: nuv/datatable/TDataTable.h
// TDataTable: a table of observations (columns = variables, rows = objects) whose
// values live in a TMatrix, with a state byte per cell, a name and an attribute per
// column and per row, a measurement scale with up to 50 category labels per column,
// a comment, change notifications and the structure operations (resize, insert,
// remove, exchange, mirror, sort, clear, copy).
//
// Indices are 1-based, a cell is addressed (column, row). Out-of-range reads give 0,
// empty text or false; out-of-range writes do nothing and fire no event.
//
// Cell state bits: 1 invalid, 2 empty, 4/8/16 free for the application (kept and moved
// with the cell), 32 imputed, 64 first marking, 128 second marking. A cell is a valid
// number when bits 1 and 2 are both clear. Writing a value never changes its state.
//
// Categorical columns (stNominal, stOrdinal) hold the ordinal 1..50 of a category in
// each cell; the label of ordinal k is slot k of the column's TVTypeSpec. Elem rounds
// the values of such columns to the nearest integer (halves to even).
//
// Interchange texts (written and read by TDataTable_io.cpp); every line ends with CR LF
// when written, readers accept CR LF, LF or CR:
//
// XML (the whole table, exact round trip with Precision < 0; the syntax of the matrix
// interchange text of nuv/matrix/MatXml.h with the tags of TDTxmlTags):
//   <?xml version="1.0"?>                  only when a header is asked for
//   <datatable dataid="text">              the identifier, XML-escaped
//   <size>NC NR</size>                     columns and rows, 0..2^31-1
//   <comment>text</comment>                Comment, XML-escaped, in pieces of at most
//                                          512 bytes joined in order (none when empty)
//   <colnames> <col>c name</col> ... </colnames>   name: the bytes after the first blank
//   <rownames> <row>r name</row> ... </rownames>   (XML-escaped, may be empty)
//   <colattrib> <col>c attribute</col> ... </colattrib>
//   <rowattrib> <row>r attribute</row> ... </rowattrib>
//   <vardef col="c" scale="Nominal">       one per column: scale type by its display
//   <idf>k label</idf> ...                 name (MScaleTypeNames); every non-empty
//   </vardef>                              label slot k (1..50) of the column
//   <datacells> <cell>c r state value</cell> ... </datacells>   the stored values
//   </datatable>
// Container tags and items are each on a line of their own. Values: Precision >= 0
// fixed-point with that many decimals, Precision < 0 the shortest text that reads back
// as the same double ("inf", "-inf", "nan" for the others). Several tables may follow
// each other; a reader takes the first whose dataid equals the requested one (any one
// when that is empty). Unknown tags are skipped. The reader is strict: size comes
// before every item; every column has exactly one name, attribute and vardef, every
// row one name and attribute, every cell exactly one cell item (indices inside the
// extents, states 0..255), every label slot at most one idf; names longer than 50 and
// labels longer than 10 bytes are cut. Anything else fails (false, table unchanged)
// without allocating more than the input itself holds.
//
// ASC (tab-separated text; the header that ReadHeaderOfASC reads):
//   comment                                the Comment
//   NC<TAB>;nr. of columns
//   NR<TAB>;nr. of rows
//   TRUE TRUE TRUE TRUE<TAB>;row attributes, column names, row names, column attributes
//   "name 1"<TAB>"name 2" ...              column names (a double quote inside a name
//                                          is written as ')
//   a1<TAB>a2 ...                          column attributes
//   a<TAB>"row name"<TAB>v1<TAB>v2 ...     one line per row: attribute, name, values
// Values as Elem reads them (Precision as for XML). The ASC text carries comment,
// names, attributes and values; not cell states, scale types or labels. A reader takes
// three or four flags (row attributes, column names, row names, column attributes,
// missing flags false) and names quoted or as single words; any whitespace separates.
// Results of the ASC readers: 0 success; -1 no input (file cannot be opened, null
// stream, no text on the clipboard); -2 the input ends before the fourth header line;
// -3 a count is not an integer, is negative, or the counts ask for more than the input
// holds; -4 the flags line is not three or four words TRUE or FALSE; -5 a row
// attribute is missing or not an integer; -6 a name or value is missing or a value is
// not a number; -7 a column attribute is missing or not an integer; -8 the table cannot
// take the size.
//
// CSV (RFC 4180 style; delimiter from CSVDelimiters):
//   #comment                               with IncludeComment: the Comment
//   ""<D>"rowattrib"<D>"name 1"<D>...      with IncludeColHeaders: a corner field when
//                                          row headers are included, the marker
//                                          "rowattrib" when row attributes are, names
//   "row name"<D>a<D>v1<D>v2 ...           one line per row
// Text fields are always quoted ("" stands for a quote inside). A valid cell of a
// categorical column is written as its label (quoted) when the slot has one, otherwise
// as its number; cells with state bit 1 or 2 as empty fields. A reader replaces the
// table: a first line starting with # is the comment; with IncludeColHeaders the first
// record holds the names (the marker "rowattrib" after the corner announces a column
// of row attributes); with IncludeRowHeaders the first field of each record is the row
// name. Numbers give numeric cells; an empty field an empty cell (state 2, value 0);
// a column whose records (the header excluded) hold any other text becomes stNominal
// with its distinct texts (cut to 10 bytes, case ignored) as labels in order of
// appearance, its numbers included as texts. No value is changed or dropped silently:
// a first record that holds text over a column whose other records hold numbers only
// (a header) while IncludeColHeaders is false fails, and so does a column that needs
// more than 50 labels. Short records are filled with empty cells. csvUnknown as the
// reader's delimiter: the one of , ; : TAB that occurs most often outside quotes in
// the first record. Results: 0 success; -1 the file cannot be opened; -3 a quoted field
// is not closed; -4 the records would make a table of more cells than four per input
// byte; -5 a row attribute is not an integer; -8 the table cannot take the size;
// -9 the first record holds text over a numeric column but IncludeColHeaders is false
// (read it with IncludeColHeaders true); -10 a column of text needs more than 50
// category labels.
//
// Every reader above (ImportFromCSV, ImportASC, ReadFromASC and the XML readers) leaves
// the reason of its failure in LastImportError(): line and column of the input where it
// was found and what was wrong.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nuv/base/Types.h"
#include "nuv/matrix/TMatrix.h"
#include "nuv/platform/Clipboard.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TObject.h"
#include "nuv/platform/TextFile.h"

namespace nuv {

// The exception class of the data table module.
class NUV_API ENUVDataTableError : public ENUVError {
 public:
  using ENUVError::ENUVError;
};

// A row or column name: at most 50 bytes (longer input is cut to its first 50).
using TDTNameStr = std::string;
inline constexpr int MaxDTNameLength = 50;
// A category label: at most 10 bytes (longer input is cut to its first 10).
using TNominalIDStr = std::string;
inline constexpr int MaxNominalIDLength = 10;
// Number of category label slots per column.
inline constexpr int MaxNominalIDs = 50;

// Measurement scale of a column.
enum class TMScaleType : uint8_t { stUnknown, stNominal, stOrdinal, stInterval, stRatio };

// Display names of the scale types, indexed by the enumeration or its ordinal:
// "Unknown", "Nominal", "Ordinal", "Interval", "Ratio". Any other index gives "".
class NUV_API TMScaleTypeNameTable {
 public:
  const std::string& operator[](TMScaleType Type) const { return (*this)[static_cast<int>(Type)]; }
  const std::string& operator[](int Index) const;
  static constexpr int size() { return 5; }
};
NUV_API extern const TMScaleTypeNameTable MScaleTypeNames;

// Scale type and category labels of one column: label slot k (1..50) is IDs[k - 1];
// a slot is free when its label is empty.
struct TVTypeSpec {
  TMScaleType MScaleType = TMScaleType::stInterval;
  std::array<TNominalIDStr, MaxNominalIDs> IDs;
};

// Where and why the last import or load of a table failed: the 1-based line and byte
// column of the input where the failure was found (lines counted from where the reader
// started; CR LF, LF and CR each end a line; 0 and 0 when it concerns no position, such
// as a file that cannot be opened) and what was wrong. Reason is empty after a
// successful import.
struct TDTImportError {
  int64_t Line = 0;    // 1-based line of the input, 0 for none
  int64_t Column = 0;  // 1-based byte column in that line, 0 for none
  std::string Reason;  // what was wrong; empty after a successful import
  // "line L, column C: Reason", or Reason alone without a position; "" when empty.
  NUV_API std::string Text() const;
};

// Field delimiters of the CSV text.
enum class TCSVDelimiters : uint8_t { csvComma, csvColon, csvSemicolon, csvTab, csvUnknown };

// The delimiter characters, indexed by TCSVDelimiters or its ordinal: ',', ':', ';',
// TAB (code 9) and the character of code 0 for csvUnknown (also for any other index).
class NUV_API TCSVDelimiterTable {
 public:
  char operator[](TCSVDelimiters Delimiter) const { return (*this)[static_cast<int>(Delimiter)]; }
  char operator[](int Index) const;
  static constexpr int size() { return 5; }
};
NUV_API extern const TCSVDelimiterTable CSVDelimiters;

// Tags of the table's XML text, in this order: "datatable", "/datatable", "comment",
// "size", "colnames", "rownames", "colattrib", "rowattrib", "col", "row", "datacells",
// "cell", "vardef", "idf", "invalid".
enum class TDTxmlTags : uint8_t {
  xmlDataTableId, xmlDataTableEndId, xmlComment, xmlSize, xmlColNames, xmlRowNames, xmlColAttrib, xmlRowAttrib,
  xmlColId, xmlRowId, xmlDataCells, xmlCellID, xmlVarType, xmlVarIdentifier, xmlInvalid
};
// The text of a tag; an ordinal outside the enumeration gives "invalid".
NUV_API std::string DTXmlTagName(TDTxmlTags Tag);
// The tag of a text (exact, case-sensitive match); xmlInvalid for any other text.
NUV_API TDTxmlTags DTXmlTagOf(std::string_view Name);

// The table's size changed from OldColumns x OldRows to NewColumns x NewRows.
using TDataTableResizeEvent =
    std::function<void(TObject* Sender, int OldColumns, int OldRows, int NewColumns, int NewRows)>;

class TDataTable;

// The matrix a table works on, as a read-only member: Table.NumericData->Elem(1, 1),
// Table.NumericData()->Elem(1, 1) and a conversion to TMatrix* all reach it. The table
// alone decides which matrix that is (AssignAnotherDataMatrix).
class NUV_API TDataMatrixRef {
 public:
  TDataMatrixRef(const TDataMatrixRef&) = delete;
  TDataMatrixRef& operator=(const TDataMatrixRef&) = delete;
  TMatrix* operator->() const noexcept { return FMat; }
  TMatrix* operator()() const noexcept { return FMat; }
  TMatrix& operator*() const noexcept { return *FMat; }
  operator TMatrix*() const noexcept { return FMat; }

 private:
  friend class TDataTable;
  TDataMatrixRef() = default;
  TMatrix* FMat = nullptr;
};

class NUV_API TDataTable : public TComponent {
 public:
  // 1 column, 1 row: value 0, state 0, names "C-1" and "R-1", attributes 0, scale
  // stInterval with empty labels, empty comment, no handlers; the table's own matrix
  // (no owner) is hooked (its OnChange to DataHasChanged, its OnSortExchange to
  // ExchangeDuringSort). An allocation failure raises ENUVDataTableError
  // "Component "Name": failed to initialize (out of memory)".
  explicit TDataTable(TComponent* AOwner = nullptr);
  // Frees the table's own matrix; a matrix given by AssignAnotherDataMatrix stays
  // alive with its OnChange and OnSortExchange handlers cleared.
  ~TDataTable() override;
  std::string ClassName() const override { return "TDataTable"; }

  // The cell values, NrOfColumns x NrOfRows. A sort, fill or load of this matrix keeps
  // the table in step through the hooked handlers; a size change of the matrix made
  // directly is adopted by the table (new columns and rows get the defaults, OnResize).
  TDataMatrixRef NumericData;

  // ---- size (structure operations, TDataTable_struct.cpp) ----
  int NrOfColumns() const { return FNrOfCols; }
  int NrOfRows() const { return FNrOfRows; }
  void SetNrOfColumns(int Value) { SetNrCols(Value); }
  void SetNrOfRows(int Value) { SetNrRows(Value); }
  // Resize(Nc, NrOfRows) and Resize(NrOfColumns, Nr).
  void SetNrCols(int Nc);
  void SetNrRows(int Nr);
  // NrCols columns by NrRows rows (a negative count is taken as 0); nothing happens
  // when that is the present size. Surviving cells keep value, state, names,
  // attributes and scale; new cells, columns and rows get the defaults of a new table
  // ("C-"/"R-" plus their index). Fires OnResize(old counts, new counts) and nothing
  // else. Failure: ENUVDataTableError "Component "Name": not enough memory on heap",
  // also when the matrix cannot take the size; the table is then unchanged.
  void Resize(int NrCols, int NrRows);

  // ---- comment ----
  const std::string& Comment() const { return FComment; }
  // Stores the text without its control characters (codes 0-31, 127); OnChangeSetup.
  void SetComment(const std::string& Value);

  // ---- events ----
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Handler) { FOnChange = std::move(Handler); }
  const TNotifyEvent& OnChangeSetup() const { return FOnChangeSetup; }
  void SetOnChangeSetup(TNotifyEvent Handler) { FOnChangeSetup = std::move(Handler); }
  const TNotifyEvent& OnChangeNames() const { return FOnChangeNames; }
  void SetOnChangeNames(TNotifyEvent Handler) { FOnChangeNames = std::move(Handler); }
  const TNotifyEvent& OnChangeAttrib() const { return FOnChangeAttrib; }
  void SetOnChangeAttrib(TNotifyEvent Handler) { FOnChangeAttrib = std::move(Handler); }
  const TNotifyEvent& OnChangeCellState() const { return FOnChangeCellSt; }
  void SetOnChangeCellState(TNotifyEvent Handler) { FOnChangeCellSt = std::move(Handler); }
  const TOnPercentDoneEvent& OnPercentDone() const { return FOnPercentDone; }
  void SetOnPercentDone(TOnPercentDoneEvent Handler) { FOnPercentDone = std::move(Handler); }
  const TDataTableResizeEvent& OnResize() const { return FOnResize; }
  void SetOnResize(TDataTableResizeEvent Handler) { FOnResize = std::move(Handler); }
  const TSortExchgEvent& OnSortExchange() const { return FOnSortExchange; }
  void SetOnSortExchange(TSortExchgEvent Handler) { FOnSortExchange = std::move(Handler); }

  // Each fires its event with the table as sender when a handler is assigned:
  // OnChange, OnChangeSetup, OnChangeNames, OnChangeAttrib, OnChangeCellState.
  void ChangedData();
  void ChangedSetup();
  void ChangedNames();
  void ChangedAttrib();
  void ChangedCellStates();
  // The handler hooked into the matrix's OnChange: ChangedData. When the matrix no
  // longer has the table's size (resized directly), the table first adopts its size.
  void DataHasChanged(TObject* Sender);
  // OnPercentDone(this, Percent) when assigned.
  void PercDone(TObject* Sender, int Percent);

  // ---- values ----
  double Elem(int ACol, int ARow) const { return GetElem(ACol, ARow); }
  // The stored value, 0 outside the table; in a stNominal or stOrdinal column rounded
  // to the nearest integer (halves to even).
  double GetElem(int ACol, int ARow) const;
  // Stores Value in the matrix (whose OnChange reaches OnChange through
  // DataHasChanged) and calls ChangedData: a handler sees two calls. Outside: nothing.
  void SetElem(int ACol, int ARow, double Value);

  // Category label of a cell of a stNominal or stOrdinal column: the label of slot k
  // when the rounded value k lies in 1..50 (empty for a free slot), otherwise the
  // rounded value in decimal, cut to 10 bytes. Empty for other columns and outside.
  TNominalIDStr ElemNominal(int ACol, int ARow) const { return GetElemNominal(ACol, ARow); }
  TNominalIDStr GetElemNominal(int ACol, int ARow) const;
  // Stores the ordinal of Value (OrdinalOfNominalID(ACol, Value, true)) in the cell;
  // a label not found there takes the first free slot of the column (also in a
  // non-categorical column, whose scale is not changed). All 50 slots taken:
  // ENUVDataTableError "Component "Name": number of available nominal values exceeded"
  // with cell and labels unchanged. Then ChangedData. Outside the table: nothing.
  void SetElemNominal(int ACol, int ARow, const TNominalIDStr& Value);

  // ---- cell states ----
  uint8_t CellState(int ACol, int ARow) const { return GetCellState(ACol, ARow); }
  // 0 outside the table.
  uint8_t GetCellState(int ACol, int ARow) const;
  // Stores the byte and calls ChangedCellStates only when it differs from the stored
  // one. Outside the table: nothing.
  void SetCellState(int ACol, int ARow, uint8_t Value);
  bool IsNumber(int ACol, int ARow) const { return GetIsNumber(ACol, ARow); }
  bool GetIsNumber(int ACol, int ARow) const;  // bits 1 and 2 clear; false outside
  bool IsEmpty(int ACol, int ARow) const { return GetIsEmpty(ACol, ARow); }
  bool GetIsEmpty(int ACol, int ARow) const;  // bit 2
  // Sets or clears bit 2 through SetCellState, then ChangedData.
  void SetIsEmpty(int ACol, int ARow, bool Value);
  bool IsImputed(int ACol, int ARow) const { return GetIsImputed(ACol, ARow); }
  bool GetIsImputed(int ACol, int ARow) const;  // bit 32
  // Sets or clears bit 32 through SetCellState, then ChangedData.
  void SetIsImputed(int ACol, int ARow, bool Value);

  // Whether the OR of the states of the row (column) shares a bit with CellState;
  // false for an invalid index.
  bool IfRowHasCellState(int Row, uint8_t CellState) const;
  bool IfColHasCellState(int Col, uint8_t CellState) const;
  // Number of cells of the row (column) whose state shares a bit with StateMask; 0 for
  // an invalid index.
  int CountMarkedCellsInRow(int Row, uint8_t StateMask) const;
  int CountMarkedCellsInColumn(int Col, uint8_t StateMask) const;
  // Whole-table state operations; each calls ChangedCellStates once, also when the
  // table has no cells. SetAllCellStates: every state becomes CellState.
  // UnmarkAllCells: clears bits 64 and 128. InvertCellStates: XOR with StateMask.
  // ExchangeMarkings: bits 64 and 128 swap their values.
  void SetAllCellStates(uint8_t CellState);
  void UnmarkAllCells();
  void InvertCellStates(uint8_t StateMask);
  void ExchangeMarkings();

  // ---- scale types and category labels ----
  TMScaleType MScaleType(int ColNr) const { return GetMScaleType(ColNr); }
  // stUnknown for an invalid column.
  TMScaleType GetMScaleType(int ColNr) const;
  // Valid column only: stores the type (values and labels stay) and calls
  // ChangedSetup. A value outside the enumeration is stored as stUnknown.
  void SetMScaleType(int ColNr, TMScaleType Value);

  TNominalIDStr NominalID(int ColIx, int OrdVal) const { return GetNominalID(ColIx, OrdVal); }
  // The label of slot OrdVal (1..50) of a stNominal or stOrdinal column; empty
  // otherwise and for invalid indices.
  TNominalIDStr GetNominalID(int ColIx, int OrdVal) const;
  // Nothing for an invalid column or OrdVal outside 1..50. An empty label is stored in
  // any column (it frees the slot), a non-empty one (cut to 10 bytes) only in a
  // stNominal or stOrdinal column; ChangedSetup in every case with valid indices.
  void SetNominalID(int ColIx, int OrdVal, const TNominalIDStr& MScaleID);
  // The first slot (1..50) whose label equals ID (cut to 10 bytes); with IgnoreCase
  // ASCII capitals count as small letters, without it the bytes must be equal. 0 when
  // Col is invalid, ID is empty, the column is neither stNominal nor stOrdinal, or no
  // slot matches.
  int OrdinalOfNominalID(int Col, const TNominalIDStr& ID, bool IgnoreCase) const;
  // The slot of MScaleID when OrdinalOfNominalID(Col, MScaleID, true) finds it (nothing
  // changes). Otherwise the label (cut to 10 bytes) goes into the first free slot, the
  // column becomes stNominal, ChangedSetup, and that slot is returned. 0 for an invalid
  // column, and 0 with nothing changed when all 50 slots are taken.
  int AddNominalID(int Col, const TNominalIDStr& MScaleID);
  // Valid column only: empties all 50 slots (the scale stays), ChangedSetup.
  void ClearNominalIDs(int Col);
  // The indices of all stNominal and stOrdinal columns, ascending.
  TIntArray ListOfCategorialVars() const;

  // ---- names and attributes ----
  TDTNameStr ColName(int ColNr) const { return GetColName(ColNr); }
  TDTNameStr RowName(int RowNr) const { return GetRowName(RowNr); }
  // Empty for an invalid index.
  TDTNameStr GetColName(int ColNr) const;
  TDTNameStr GetRowName(int RowNr) const;
  // Valid index only: stores the text cut to 50 bytes, ChangedNames.
  void SetColName(int ColNr, const TDTNameStr& HLine);
  void SetRowName(int RowNr, const TDTNameStr& HLine);
  // The greatest name length in bytes; 0 without columns (rows).
  int MaxColNameLength() const;
  int MaxRowNameLength() const;

  int ColAttrib(int ColNr) const { return GetColAttrib(ColNr); }
  int RowAttrib(int RowNr) const { return GetRowAttrib(RowNr); }
  // 0 for an invalid index.
  int GetColAttrib(int ColNr) const;
  int GetRowAttrib(int RowNr) const;
  // Valid index only: store, ChangedAttrib.
  void SetColAttrib(int ColNr, int Attrib);
  void SetRowAttrib(int RowNr, int Attrib);
  // Every column (row) gets Attrib, then ChangedAttrib.
  void SetColAttributes(int Attrib);
  void SetRowAttributes(int Attrib);

  // The first column (row) whose name equals ColID (RowID, cut to 50 bytes) once both
  // have lost their leading and trailing blanks (code 32) and have ASCII letters in
  // capitals; 0 when none matches.
  int FindColIndex(const std::string& ColID) const;
  int FindRowIndex(const std::string& RowID) const;

  // ---- ranges ----
  // (0, 0) gives 1..count. Otherwise a bound below 1 becomes 1, a bound above the
  // count the count, and a reversed pair is exchanged. Without columns (rows) the
  // result is always the empty range (1, 0).
  void MakeValidColRange(int& Low, int& High) const;
  void MakeValidRowRange(int& Low, int& High) const;

  // Makes the table work on the caller's matrix NewDMat: the table is resized to the
  // matrix's size (names, attributes, states and labels of surviving columns and rows
  // stay), its own matrix is freed, the values become those of NewDMat, whose OnChange
  // and OnSortExchange are hooked; every column becomes stInterval (labels stay).
  // OnChange, OnChangeSetup, OnChangeNames and OnChangeAttrib are silent meanwhile;
  // then OnResize(old counts, new counts) fires (also when equal; a size change has
  // fired it once before), followed by ChangedData, ChangedSetup, ChangedNames,
  // ChangedAttrib and ChangedCellStates. The caller keeps NewDMat alive as long as the
  // table uses it; the table never frees it. A matrix given before is released (its
  // two handlers cleared). Null: nothing. The table's present matrix: ownership stays
  // as it is, the other steps happen. A failed resize raises as Resize does, with the
  // table and its handlers as they were.
  void AssignAnotherDataMatrix(TMatrix* NewDMat);

  // ---- structure operations (TDataTable_struct.cpp) ----

  // Row ix (1..NrOfRows + 1) is inserted: rows ix.. move down by one (name, attribute,
  // values as read by GetElem, states), row ix gets an empty name, attribute 0, values
  // 0 and states 0; OnResize, the setters' notifications of every moved item, then
  // ChangedSetup. Other ix: nothing. The items move through the setters one by one
  // only while a handler would see it (OnChange, OnChangeNames, OnChangeAttrib,
  // OnChangeCellState; for columns also OnChangeSetup); otherwise they move in bulk,
  // with the same result. The matrix's OnChange is detached meanwhile (restored also
  // when a handler throws), so each value written fires OnChange once.
  void InsertRow(int ix);
  // Row ix (1..NrOfRows, at least two rows) is removed: the rows below move up; then
  // OnResize and ChangedSetup (and the setters' notifications as in InsertRow).
  void RemoveRow(int ix);
  // Column ix (1..NrOfColumns + 1) is inserted; a moved column takes name, attribute,
  // scale type, labels (only those of stNominal/stOrdinal columns; others arrive
  // empty), values (GetElem) and states; the new column: empty name, attribute 0,
  // stInterval, empty labels, values 0, states 0. Notifications as in InsertRow.
  void InsertColumn(int ix);
  // Column ix (1..NrOfColumns, at least two columns) is removed; labels move only with
  // stNominal/stOrdinal columns (a numeric column keeps those its new place held).
  void RemoveColumn(int ix);

  // Exchanges two columns (rows) with everything they carry. Notifications: the
  // attribute and name setters (two each), then ChangedData, ChangedCellStates,
  // ChangedAttrib, ChangedNames, ChangedSetup. An index outside the table: nothing.
  void ExchangeColumns(int c1, int c2);
  void ExchangeRows(int r1, int r2);
  // Column k <-> column n + 1 - k (through ExchangeColumns, pairs (n, 1), (n-1, 2), ...)
  // and then the five notifications once more. MirrorRows alike ((1, n), (2, n-1), ...).
  void MirrorColumns();
  void MirrorRows();

  // Sorts the rows LowRow..HighRow of the block LowCol..HighCol by the values of column
  // SortColIx with the matrix's comb sort (TMatrix::SortRows). Each exchange reaches
  // ExchangeDuringSort, so the states of the block travel with the values and, with
  // IncludeHeaders, names and attributes too (also in later direct sorts of the
  // matrix, until a sort of the table says otherwise); a key column outside the block
  // moves its values, not its states. OnChange once at the end (from the matrix); with
  // IncludeHeaders then ChangedNames and ChangedAttrib. Without a handler of the
  // table's OnSortExchange the same sort runs on the key line alone and its permutation
  // moves values, states and headers at once: the same result, one pass instead of a
  // whole row per exchange.
  void SortRows(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                bool IncludeHeaders);
  // The same for the columns LowCol..HighCol by the values of row SortRowIx.
  void SortCols(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                bool IncludeHeaders);
  // The handler hooked into the matrix's OnSortExchange. Code 1: columns Index1 and
  // Index2 exchanged their states in rows First..Last (with the sort's IncludeHeaders
  // also attributes, names and scale with labels); any other code: rows Index1 and
  // Index2 in columns First..Last (with IncludeHeaders also attributes and names).
  // Indices outside the table are not touched. Then OnSortExchange(this, ...) with the
  // arguments unchanged.
  void ExchangeDuringSort(TObject* Sender, uint8_t ExchgWhat, int Index1, int Index2, int First, int Last);

  // Comb sorts (gap / 1.3, equal keys never exchanged) of the rows LowRow..HighRow
  // (columns LowCol..HighCol) of the block by the row (column) attributes as signed
  // integers, or by names: byte-wise, or with ASCII capitals as small letters when
  // IgnoreCase. An exchange moves names and attributes (columns: also the scale with
  // its labels) and the values and states of the block; each fires OnSortExchange
  // (code 2 for rows, 1 for columns, the two indices, the block's other range). At the
  // end ChangedData and ChangedAttrib (ChangedNames). Fewer than two entries: nothing.
  void SortRowAttributes(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortColAttributes(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortRowNames(bool Ascending, bool IgnoreCase, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortRowNames(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortColNames(bool Ascending, bool IgnoreCase, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortColNames(bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);

  // Keeps the size; default names, states and attributes 0, every column stInterval
  // with empty labels, empty comment, values 0 (OnChange through the matrix); then
  // ChangedNames, ChangedAttrib, ChangedCellStates, ChangedSetup.
  void Clear();

  // Makes this table a copy of ExtTab: size, comment, names, attributes, scale types,
  // labels of categorical columns (others arrive empty), values as ExtTab.GetElem reads
  // them (categorical values rounded) and states. The change handlers are silent
  // meanwhile (OnResize is not); then ChangedData, ChangedCellStates, ChangedSetup,
  // ChangedNames, ChangedAttrib and OnResize(old counts, new counts), the last also
  // when the size stayed. Null: nothing.
  void CopyContentsFrom(const TDataTable* ExtTab);
  // Copies every state of ExtTab silently and calls ChangedCellStates once; true. False,
  // nothing changed, when ExtTab is null or differs in size.
  bool CopyCellStatesFrom(const TDataTable* ExtTab);
  // Copies the block SourceColLo..SourceColHi x SourceRowLo..SourceRowHi of ExtTab
  // (bounds limited to the source's extent, reversed pairs exchanged) cell by cell,
  // value (GetElem) and state, to (DestCol + c - SourceColLo, DestRow + r - SourceRowLo);
  // cells landing outside this table are skipped; names, attributes and scales are not
  // copied. A copy of a table into itself reads the block as it was before. The change
  // handlers are silent meanwhile; then ChangedData and ChangedCellStates. Null: nothing.
  void CopyFrom(const TDataTable* ExtTab, int SourceColLo, int SourceRowLo, int SourceColHi, int SourceRowHi,
                int DestCol, int DestRow);

  // ---- statistics over cells (TDataTable_stats.cpp) ----
  //
  // Ranges are (LowCol, LowRow, HighCol, HighRow), inclusive, passed through
  // MakeValidColRange and MakeValidRowRange first ((0, 0) means all). Cells are visited
  // column by column, rows ascending; every sum is a double accumulated in that order.
  // Cell classes: valid = state bits 1 and 2 clear; numeric = valid and in a stInterval
  // or stRatio column; marked (mask CellState) = numeric and (state AND CellState AND
  // 252) <> 0, i.e. only bits 4..128 of state and mask count.

  // Number of numeric / valid (any scale) / empty (bit 2) / imputed (bit 32) cells.
  int CountNumCells(int LowCol, int LowRow, int HighCol, int HighRow) const;
  int CountValidCells(int LowCol, int LowRow, int HighCol, int HighRow) const;
  int CountEmptyCells(int LowCol, int LowRow, int HighCol, int HighRow) const;
  int CountImputedCells(int LowCol, int LowRow, int HighCol, int HighRow) const;
  // Sum of the numeric (marked) cells; NumData = their number. None: 0.
  double SumOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const;
  double SumOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                          int& NumData) const;
  // With n cells, sum S and sum of squares Q: Mean = S / n (0 for n = 0), Variance =
  // (Q - S*S/n) / (n - 1) for n >= 3 and exactly 1 for n < 3. Returns n.
  int MeanVarOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Mean, double& Variance) const;
  int MeanVarOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState, double& Mean,
                           double& Variance) const;
  // exp(sum ln x / n) over the n positive numeric cells; NumData = n. A zero cell makes
  // the result 0 (it is not counted); no positive cell gives 0. A negative cell raises
  // ENUVMatrixError "Component "Name": negative argument passed to GeometricMean".
  double GeometricMeanOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const;
  // n / sum(1/x) over the n numeric cells; NumData = n; 0 without cells. A cell <= 0
  // raises ENUVMatrixError "Component "Name": negative or zero argument passed to
  // HarmonicMean".
  double HarmonicMeanOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const;
  // Quartiles of the numeric cells sorted ascending (x1 <= ... <= xn): n = 0 gives
  // 0, 0, 0; n = 1 gives x1 three times; otherwise for p = 0.25, 0.5, 0.75 with
  // pos = (n + 1) p, k = trunc(pos), f = frac(pos): x1 for k = 0, xn for k >= n, else
  // xk + (x(k+1) - xk) f. NumData = n; always true. Allocation failure of the work
  // array: ENUVDataTableError "Component "Name": not enough memory on heap".
  bool QuartilesOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Q1, double& Q2, double& Q3,
                           int& NumData) const;
  // Extremes of the numeric cells / of the valid cells of any scale whose state bits
  // 4..128 share a bit with CellState's (stored values) / of all valid cells (values
  // of stNominal and stOrdinal columns rounded, halves to even). Minimum starts at
  // uc_MaxReal and Maximum at -uc_MaxReal (so an empty range returns these); a value
  // replaces them when strictly smaller / greater (NaN never does). Returns the number
  // of cells looked at.
  int MinMaxOfNumCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum, double& Maximum) const;
  int MinMaxOfMarkedCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState, double& Minimum,
                          double& Maximum) const;
  int MinMaxOfValidCells(int LowCol, int LowRow, int HighCol, int HighRow, double& Minimum, double& Maximum) const;
  // Copies the values (as Elem reads them, categorical values rounded) of the valid
  // cells whose state shares a bit with CellState (every valid cell when CellState is
  // 255) in visiting order to DestVect(1), DestVect(2), ...; DestVect is first sized to
  // the number of cells of the range and finally to the number copied, which is
  // returned. None copied: DestVect becomes one element 0 with IsEmpty true. Null
  // DestVect: nothing, 0.
  int CopyCellsToVector(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState, TVector* DestVect) const;
  // Percentile (prob in percent, limited to 0..100; NaN counts as 0) of the numeric
  // (marked) cells sorted ascending, linearly interpolated: n = 0 gives 0, n = 1 x1,
  // prob = 100 xn; otherwise pos = prob (n - 1) / 100, k = trunc(pos) and the result
  // is x(k+1) + (x(k+2) - x(k+1)) frac(pos) (xn when pos reaches n - 1 by rounding).
  // NumData = n. Allocation failure: ENUVMatrixError "Component "Name": not enough
  // memory on heap".
  double PercentileOfNumCells(double prob, int LowCol, int LowRow, int HighCol, int HighRow, int& NumData) const;
  double PercentileOfMarkedCells(double prob, int LowCol, int LowRow, int HighCol, int HighRow, uint8_t CellState,
                                 int& NumData) const;

  // m x m matrix of the columns LoC..HiC (m = HiC - LoC + 1 after the range checks)
  // over the rows LoR..HiR, into the first m columns and rows of CovarMat (not
  // resized). Clears AbortMathProc first; false when CovarMat is null or smaller than
  // m x m (it is then unchanged). Mode > 0 first takes each column's mean with
  // MeanVarOfNumCells over LoR..HiR (one progress step per column: ProcStat + 1,
  // MathFeedBackProc). Then for a = 1..m (one progress step each; false as soon as
  // AbortMathProc is true) and b = 1..a, over the n rows where both cells are valid
  // (values as Elem reads them), x from column a and y from column b:
  //   Mode 0: sum xy / (n - 1);   Mode 1: sum (x - mean a)(y - mean b) / (n - 1);
  //   Mode 2: correlation: 0 when n <= 2, Sxx <= 0 or Syy <= 0, else with
  //     SSx = Sxx - Sx*Sx/n, SSy = Syy - Sy*Sy/n: 0 when either is 0, otherwise
  //     (Sxy - Sx*Sy/n) / sqrt|SSx*SSy|;   Mode 3: its square;
  //   Mode 4: sum (x - y)^2 / (n - 1);   any other Mode: 0.
  // Modes 0, 1 and 4 give 0 for a pair with fewer than two common valid rows. The value
  // goes to [a, b] and [b, a]; Modes 2 and 3 put 1 on the diagonal. True when done.
  bool CalcCovar(TMatrix* CovarMat, int LoC, int HiC, int LoR, int HiR, int Mode) const;

  // Every stInterval / stRatio column with mean m and variance v (MeanVarOfNumCells
  // over the whole column): when v > 0 each valid cell x becomes (x - m) / sqrt(v).
  // Means(c) = m and StdDevs(c) = sqrt(v) (0 when v <= 0) are stored when the vectors
  // are given (they are not resized; entries beyond their length are dropped). Other
  // columns stay. ChangedData once when a column was transformed.
  void StandardizeNumCellColumns(TVector* Means, TVector* StdDevs);
  // The same per row (mean and variance of the row's numeric cells; every valid cell of
  // the row is transformed), Means(r), StdDevs(r); then ChangedData. A stNominal or
  // stOrdinal column raises ENUVDataTableError "Component "Name": standardization of
  // rows is not possible with nominal or ordinal variables" before anything changes.
  void StandardizeNumCellRows(TVector* Means, TVector* StdDevs);
  // x - m for the valid cells of every stInterval / stRatio column; Means(c) = m; then
  // ChangedData.
  void MeanCenterNumCellColumns(TVector* Means);
  // x - m for every valid cell of each row (m over the row's numeric cells); Means(r);
  // then ChangedData. Categorical columns: ENUVDataTableError "Component "Name": mean
  // centering of rows is not possible with nominal or ordinal variables".
  void MeanCenterNumCellRows(TVector* Means);
  // Writes Value into every cell (whole table) whose state shares a bit with StateMask,
  // validity not required; returns their number and calls ChangedData when positive.
  int FillMarkedCells(double Value, uint8_t StateMask);

  // Number of distinct row (column) attribute values; values 0..255 are counted in a
  // table of 256 levels and every other distinct value counts as one level too.
  int RowAttribLevels() const;
  int ColAttribLevels() const;
  // Largest (smallest) row attribute of FirstRow..LastRow (range checked); Row is the
  // index of the first row that holds it. No rows: 0 and Row = 0.
  int MaxRowAttrib(int FirstRow, int LastRow, int& Row) const;
  int MinRowAttrib(int FirstRow, int LastRow, int& Row) const;
  // The same over column attributes.
  int MaxColAttrib(int FirstCol, int LastCol, int& Col) const;
  int MinColAttrib(int FirstCol, int LastCol, int& Col) const;
  // Highest scale type of the columns FirstCol..LastCol, starting from stNominal (so
  // stUnknown never wins); lowest, starting from stRatio.
  TMScaleType FindHighestMLevel(int FirstCol, int LastCol) const;
  TMScaleType FindLowestMLevel(int FirstCol, int LastCol) const;
  // v1 = value (Elem) of row 1, v2 = the first value that differs from it; true when
  // there is such a value and every value of the column is v1 or v2 (states ignored).
  // v1 = v2 = 0 and false for an invalid column or fewer than two rows.
  bool CheckDichotomousColumn(int col, double& v1, double& v2) const;
  // Whether every value (Elem) of the column equals that of row 1 (states ignored);
  // false for an invalid column.
  bool IsConstantColumn(int ColIx) const;

  // ---- serialization, check sums and interchange texts (TDataTable_io.cpp) ----

  // Stacks all C columns of the table into one data column of C * R rows (former cell
  // (s, t) in row (s - 1) R + t), keeping the column order. New columns: with
  // ColHeadsAsVar first "(column)" (stNominal; holds s; label s is the former column's
  // name, ":" and s, the name shortened so that the whole fits 10 bytes; only columns
  // 1..50 get a label); with IncludeColRowNumbers "(col. index)" (s) and "(row index)"
  // (t); last "(data)" with the former values (categorical ones rounded), states, and
  // the table's highest scale level (FindHighestMLevel). Row k takes the name and
  // attribute of former row t. Other items of the first columns are what the resize
  // left. OnChange is silent meanwhile, then ChangedData (after OnResize and the setup,
  // name, attribute and state notifications). More than 2^31 - 1 cells: ENUVDataTableError
  // "Component "Name": not enough memory on heap", nothing changed; also what Resize
  // raises.
  void Serialize(bool ColHeadsAsVar, bool IncludeColRowNumbers);

  // Check sums: 64 upper-case hex digits of eight CRC-32 registers (start all ones, end
  // complemented); each byte goes into register (its 1-based position in its item) mod 8.
  // Names and attributes: the comment's bytes; every column name's bytes; the low byte
  // of every column attribute (position = column); every row name; the low byte of
  // every row attribute (position = row); every column's scale type byte (position =
  // column); for every column the bytes of its stored labels 1..50 (position within
  // the label).
  std::string CRCofNamesAndAttributes() const;
  // Cell states, column by column, the state of row r at position r.
  std::string CRCofCellStates() const;

  // Writes the ASC text (format above) to a new file, a stream (at its position) or an
  // open text file. Returns "" on success, otherwise the reason. OnPercentDone reports
  // the rows written.
  std::string ExportAsASC(const std::string& FName, int Precision) const;
  std::string ExportAsASC(TStream* OutStream, int Precision) const;
  std::string ExportAsASC(TTextFile& OutFile, int Precision) const;
  // Writes the CSV text (format above) to a new file; "" on success, otherwise the
  // reason (also for csvUnknown). OnPercentDone reports the rows written.
  std::string ExportAsCSV(const std::string& FName, int Precision, TCSVDelimiters Delimiter, bool IncludeColHeaders,
                          bool IncludeRowHeaders) const;
  std::string ExportAsCSV(const std::string& FName, int Precision, TCSVDelimiters Delimiter, bool IncludeColHeaders,
                          bool IncludeRowHeaders, bool IncludeRowAttributes) const;
  std::string ExportAsCSV(const std::string& FName, int Precision, TCSVDelimiters Delimiter, bool IncludeColHeaders,
                          bool IncludeRowHeaders, bool IncludeRowAttributes, bool IncludeComment) const;
  // Replaces the table by the CSV text of FName (format and results above). On failure
  // the table is unchanged. Success: the change handlers are silent during the load,
  // then OnResize (when the size changed), ChangedData, ChangedCellStates, ChangedSetup,
  // ChangedNames, ChangedAttrib.
  int ImportFromCSV(const std::string& FName, TCSVDelimiters Delimiter, bool IncludeColHeaders,
                    bool IncludeRowHeaders);
  // Replaces the table by the ASC text of a file, of a stream (from its position; on
  // success it stands after the text, otherwise where it was) or of the clipboard:
  // comment, size, names (defaults where the text has none), attributes (0 where it has
  // none), values; states 0, every column stInterval without labels. Results above; on
  // failure the table is unchanged. Notifications as ImportFromCSV.
  int ImportASC(const std::string& FName);
  int ImportASC(TStream* InStream);
  int ImportASC(TClipboard* ClipBd);
  int ImportASC(std::nullptr_t) { return -1; }
  // Reads the ASC text into the table as it is, the text's cell (1, 1) going to
  // (PosX, PosY); cells falling outside the table are dropped, states stay. With
  // ReplaceIDs the text's column and row names and attributes (those it has) replace
  // those of the columns and rows it covers. Results as ImportASC; on failure nothing
  // changes. Then ChangedData (and ChangedNames, ChangedAttrib with ReplaceIDs).
  int ReadFromASC(const std::string& FName, int PosX, int PosY, bool ReplaceIDs);
  int ReadFromASC(TStream* InStream, int PosX, int PosY, bool ReplaceIDs);
  int ReadFromASC(TClipboard* ClipBd, int PosX, int PosY, bool ReplaceIDs);
  int ReadFromASC(std::nullptr_t, int, int, bool) { return -1; }

  // Reads the XML text (format above) of the table whose dataid equals DataID (the
  // first table when DataID is empty). True: the table takes size, comment, names,
  // attributes, scale types, labels, values and states (the change handlers are silent
  // meanwhile; then OnResize when the size changed, ChangedData, ChangedCellStates,
  // ChangedSetup, ChangedNames, ChangedAttrib). False: the table is unchanged.
  // From a file; from an open text file (the line with the closing tag is consumed);
  // from a stream's position (after the text on success, where it was otherwise); from
  // InString starting at the 1-based byte StartAt (on success StartAt becomes the
  // position after the closing tag; unchanged otherwise).
  bool LoadFromXMLFile(const std::string& FName, const std::string& DataID);
  bool ReadFromOpenXMLFile(TTextFile& InFile, const std::string& DataID);
  bool ReadFromXMLStream(TStream* InStream, const std::string& DataID);
  bool ReadFromXMLString(const std::string& InString, int& StartAt, const std::string& DataID);
  // The failure of the last ImportFromCSV, ImportASC, ReadFromASC or XML read (see
  // TDTImportError); each of them sets it, clearing it on success.
  const TDTImportError& LastImportError() const { return FLastImportError; }
  // Writes the XML text (format above; with the <?xml?> header for a file). False when
  // the file cannot be written, the text file is not open, the stream is null or
  // a write failed.
  bool SaveAsXMLFile(const std::string& FName, int Precision, const std::string& DataID) const;
  bool WriteToOpenXMLFile(TTextFile& OutFile, bool CreateHeader, int Precision, const std::string& DataID) const;
  bool WriteToXMLStream(TStream* OutStream, bool CreateHeader, int Precision, const std::string& DataID) const;

 private:
  // Detaches the matrix's OnChange for the lifetime of the object and restores the
  // handler it found, also when an exception passes.
  class TMatrixChangeDetach {
   public:
    explicit TMatrixChangeDetach(TDataTable& Table);
    ~TMatrixChangeDetach();
    TMatrixChangeDetach(const TMatrixChangeDetach&) = delete;
    TMatrixChangeDetach& operator=(const TMatrixChangeDetach&) = delete;

   private:
    TMatrix* FMat;
    TNotifyEvent FSaved;
  };
  // Unassigns the table's OnChange, OnChangeSetup, OnChangeNames, OnChangeAttrib and,
  // when asked, OnChangeCellState for its lifetime and restores them, also when an
  // exception passes.
  class TChangeHandlersPause {
   public:
    TChangeHandlersPause(TDataTable& Table, bool IncludeCellState);
    ~TChangeHandlersPause();
    TChangeHandlersPause(const TChangeHandlersPause&) = delete;
    TChangeHandlersPause& operator=(const TChangeHandlersPause&) = delete;

   private:
    TDataTable& FTable;
    bool FCellState;
    TNotifyEvent FData, FSetup, FNames, FAttrib, FCellSt;
  };

  // The handlers the table hooks into its matrix, as named types so that the table
  // can tell whether the matrix still reports to it.
  struct TChangeHook {
    TDataTable* Table;
    void operator()(TObject* Sender) const { Table->DataHasChanged(Sender); }
  };
  struct TSortHook {
    TDataTable* Table;
    void operator()(TObject* Sender, uint8_t ExchgWhat, int Index1, int Index2, int First, int Last) const {
      Table->ExchangeDuringSort(Sender, ExchgWhat, Index1, Index2, First, Last);
    }
  };
  // Whether the sort exchanges of the matrix reach only this table's ExchangeDuringSort
  // (no handler of the table's OnSortExchange, the matrix's handler is the table's).
  bool SortExchangesUnobserved() const;
  // SortRows / SortCols for that case: the same comb sort runs on a copy of the key
  // line alone, and the permutation it makes moves values, states and headers at once.
  void SortRowsAtOnce(int SortColIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  void SortColsAtOnce(int SortRowIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);

  // The values of column c, rows 1..FNrOfRows: the matrix store itself when it has the
  // table's size, otherwise Buf filled through the matrix's Elem (0 outside it).
  const double* ColumnValues(int c, std::vector<double>& Buf) const;
  // Gathers the values of the numeric cells of the range whose state passes Mask
  // (0 = every numeric cell) for the quartiles and percentiles.
  bool GatherNumCells(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask, std::vector<double>& Data) const;
  // Calls Visit(c, scale type, states, values, R0, R1) for every column c of the range
  // (after the range checks); states and values point at row 1 of the column.
  template <class F>
  void ForEachRangeColumn(int LowCol, int LowRow, int HighCol, int HighRow, F&& Visit) const;
  // The start of a row operation (standardization, mean centering): refuses a table
  // with nominal or ordinal variables ("<Operation> of rows is not possible with
  // nominal or ordinal variables"), then AdoptMatrixSize; true when the matrix is in step.
  bool PrepareRowOperation(const char* Operation);
  // Calls Visit(X, S) with the values and states of each column (numeric ones only when
  // NumericOnly), row 1 at index 0.
  template <class F>
  void ForEachColumnData(bool NumericOnly, F&& Visit);
  // Largest (Largest) or smallest attribute of the rows (OfRows) or columns First..Last
  // (range checked); Ix is the first index holding it. No lines: 0 and Ix = 0.
  int AttribExtreme(bool OfRows, bool Largest, int First, int Last, int& Ix) const;
  // Calls Visit(x) for the value x of every valid cell of the range that Pick selects
  // (the kPick... bits: numeric columns only, marked cells only (a state with a bit of
  // Mask), categorical values rounded), column by column; returns their number.
  template <unsigned Pick, class F>
  int ForEachPickedValue(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask, F&& Visit) const;
  // Mean and variance, extremes of the values Pick selects (ForEachPickedValue).
  template <unsigned Pick>
  int MeanVarOfPicked(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask, double& Mean,
                      double& Variance) const;
  template <unsigned Pick>
  int MinMaxOfPicked(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Mask, double& Minimum,
                     double& Maximum) const;
  // The number of cells of the range whose state has a bit of Bits.
  int CountStateBits(int LowCol, int LowRow, int HighCol, int HighRow, uint8_t Bits) const;

  // What the interchange readers found, before it goes into the table.
  struct TXmlContent;
  struct TImportContent;
  // Interprets one XML element: Tag with its start tag's attribute text Attrs, its
  // character data Text and the open container (Container, xmlInvalid for none; the
  // column VarCol of an open vardef); false for anything the format does not allow.
  bool ProcessXmlTag(TDTxmlTags Tag, const std::string& Attrs, const std::string& Text, TDTxmlTags Container,
                     int VarCol, TXmlContent& Content) const;
  bool ParseXml(const std::function<bool(std::string&)>& Source, const std::string& DataID, TXmlContent& Content,
                size_t& UnreadTail) const;
  bool TakeXmlContent(TXmlContent& Content);
  // Runs an XML reader: Read passes the parse step to its transport; a failure is noted
  // in LastImportError (NoSource when the transport had no input to parse).
  // (The parse step pulls the text from a chunk source and gives the bytes of the last
  // chunk that lie after the table.)
  using TXmlParseStep = std::function<bool(const std::function<bool(std::string&)>& Source, size_t& UnreadTail)>;
  bool ReadXml(const std::string& DataID, const std::string& NoSource,
               const std::function<bool(const TXmlParseStep& Parse)>& Read);
  // Replaces the table by what an ASC or CSV reader found; false when the table
  // cannot take its size (nothing changed then).
  bool TakeImport(TImportContent& Content);
  // Places what the ASC reader found at (PosX, PosY) (ReadFromASC).
  void PlaceImport(const TImportContent& Content, int PosX, int PosY, bool ReplaceIDs);
  int ImportAscText(std::string_view Text, size_t& Consumed, TImportContent& Content) const;
  // The ASC readers: the text of Source (a file name, stream or clipboard) through
  // ImportAscText, then TakeImport (Place false) or PlaceImport; a failure is noted in
  // LastImportError.
  template <class TSource>
  int ReadAscSource(TSource Source, bool Place, int PosX, int PosY, bool ReplaceIDs);
  // Notes a failure found at byte Offset of Text (npos: no position) or at Line, Column.
  void NoteImportFailure(std::string_view Text, size_t Offset, std::string Reason);
  void NoteImportFailure(int64_t Line, int64_t Column, std::string Reason);
  void WriteAsc(const std::function<void(const std::string&)>& Sink, int Precision) const;
  void WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader, int Precision,
                const std::string& DataID) const;
  // OnPercentDone(this, Percent) from the writers, which do not change the table.
  void ReportPercent(int Percent) const;

  bool ValidCol(int c) const { return c >= 1 && c <= FNrOfCols; }
  bool ValidRow(int r) const { return r >= 1 && r <= FNrOfRows; }
  // Position of cell (c, r) in FCState (and in the matrix store while the sizes agree).
  size_t CellIx(int c, int r) const {
    return static_cast<size_t>(c - 1) * static_cast<size_t>(FNrOfRows) + static_cast<size_t>(r - 1);
  }
  bool IsCategorical(int c) const;
  // Whether the matrix has the table's size, so that its store matches FCState.
  bool MatrixInStep() const;
  // ChangedData, ChangedCellStates, ChangedSetup, ChangedNames, ChangedAttrib: after
  // the whole table was replaced.
  void ChangedAll();
  // Replaces the whole table by what a reader found: with the change handlers paused
  // the table is resized to NC x NR and, when it then has that size, Fill stores the
  // content; then ChangedAll. 0 on success; 1 when the table cannot take the size, 2
  // when a handler of OnResize reshaped it (no events then).
  int ReplaceContent(int NC, int NR, const std::function<void()>& Fill);
  // Adopts the matrix's size when it differs from the table's (defaults for new
  // columns and rows, OnResize); for matrices resized behind the table's back.
  void AdoptMatrixSize();
  // Resizes the per-column, per-row and state arrays to Nc x Nr and, when
  // ResizeMatrix, the matrix (handler detached); then fires OnResize. Everything that
  // can fail happens before the table changes.
  void ResizeTable(int Nc, int Nr, bool ResizeMatrix);
  void FireResize(int OldC, int OldR, int NewC, int NewR);
  // Hooks the table's handlers into M (OnChange, OnSortExchange).
  void HookMatrix(TMatrix* M);
  // Exchanges everything of rows i and j (columns LowCol..HighCol for values and
  // states) without events; columns alike.
  void SwapRowItems(int i, int j, int LowCol, int HighCol);
  void SwapColItems(int i, int j, int LowRow, int HighRow);
  // The sorts by attributes and names: the columns (ByCols) or the rows of the valid
  // block, comb-sorted by KeyLess; false when the block holds fewer than two.
  template <class Less>
  bool SortLines(bool ByCols, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow, Less KeyLess);
  bool SortByAttributes(bool ByCols, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow);
  bool SortByNames(bool ByCols, bool Ascending, bool IgnoreCase, int LowCol, int LowRow, int HighCol, int HighRow);
  // ExchangeColumns / ExchangeRows (ByCols false), MirrorColumns / MirrorRows,
  // SortCols / SortRows.
  std::vector<int> KeyPermutation(bool ByCols, int KeyIx, bool Ascending, int Lo, int Hi) const;
  void SortByValues(bool ByCols, int KeyIx, bool Ascending, int LowCol, int LowRow, int HighCol, int HighRow,
                    bool IncludeHeaders);
  void ExchangeLines(bool ByCols, int i1, int i2);
  void MirrorLines(bool ByCols);
  // The events of a rearrangement: data, cell states, attributes, names, set-up.
  void ChangedLayout();
  // InsertColumn / InsertRow (ByCols false), RemoveColumn / RemoveRow, and their item
  // steps.
  void InsertLine(bool ByCols, int ix);
  void RemoveLine(bool ByCols, int ix);
  bool NoItemHandlers(bool ByCols) const;
  void SetLineCells(bool ByCols, int To, int From);
  void MoveLineItems(bool ByCols, int To, int From, bool AllLabels);
  // Bulk bodies of InsertRow/RemoveRow/InsertColumn/RemoveColumn for a table without
  // the handlers that the item setters would call.
  void ShiftRowsDown(int ix);
  void ShiftRowsUp(int ix);
  void ShiftColsRight(int ix);
  void ShiftColsLeft(int ix);

  TNotifyEvent FOnChange;
  TNotifyEvent FOnChangeSetup;
  TNotifyEvent FOnChangeNames;
  TNotifyEvent FOnChangeCellSt;
  TNotifyEvent FOnChangeAttrib;
  TOnPercentDoneEvent FOnPercentDone;
  TDataTableResizeEvent FOnResize;
  std::string FComment;
  std::vector<int> FRowAtt;
  std::vector<int> FColAtt;
  std::vector<TVTypeSpec> FVType;
  // Cell states, column-major like the matrix: (c, r) at CellIx(c, r).
  std::vector<uint8_t> FCState;
  std::vector<TDTNameStr> FColName;
  std::vector<TDTNameStr> FRowName;
  int FNrOfCols = 0;
  int FNrOfRows = 0;
  bool FSortIncludeHd = false;
  TSortExchgEvent FOnSortExchange;
  bool FExtMatAssigned = false;
  std::unique_ptr<TMatrix> FOwnMat;  // the table's own matrix (null while an external one is used)
  TDTImportError FLastImportError;   // the failure of the last import or load
};

}  // namespace nuv
