// TDataTable structure operations: resizing, inserting and removing (item by item with
// handlers, in bulk without), exchanges and mirrors with their notifications, sort
// exchanges, attribute and name sorts, clearing, copies, and exception safety.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "TableTestUtil.h"
#include "nuv/Nuv_datatable.h"

namespace nuv {
namespace {

using nuvtest::EventLog;
using nuvtest::FillTable;
using nuvtest::Snap;
using nuvtest::TableSnapshot;

using Strings = std::vector<std::string>;

// Reads column c straight from NumericData rather than through the table, so stored values show as
// they are, e.g. 2.5 in a nominal column stays 2.5; the row count comes from the table, so the
// matrix must have at least that many rows.
std::vector<double> RawColumn(TDataTable& T, int c) {
  std::vector<double> V;
  for (int r = 1; r <= T.NrOfRows(); ++r) V.push_back(T.NumericData->Elem(c, r));
  return V;
}

// Row names from top to bottom, for comparing the row order after a shift, exchange or sort
// against one expected vector.
Strings RowNames(const TDataTable& T) {
  Strings V;
  for (int r = 1; r <= T.NrOfRows(); ++r) V.push_back(T.RowName(r));
  return V;
}

std::vector<int> RowAtts(const TDataTable& T) {
  std::vector<int> V;
  for (int r = 1; r <= T.NrOfRows(); ++r) V.push_back(T.RowAttrib(r));
  return V;
}

// States of column c from top to bottom, widened to int so they compare with int vectors and print
// as numbers on failure.
std::vector<int> ColStates(const TDataTable& T, int c) {
  std::vector<int> V;
  for (int r = 1; r <= T.NrOfRows(); ++r) V.push_back(T.CellState(c, r));
  return V;
}

// Column names from left to right; used to follow columns through inserts, removals, exchanges and
// sorts.
Strings ColNames(const TDataTable& T) {
  Strings V;
  for (int c = 1; c <= T.NrOfColumns(); ++c) V.push_back(T.ColName(c));
  return V;
}

// Two columns (1 stInterval, 2 stNominal) by three rows; raw values 1.5, 2.5, 3.5 in
// both; row r named "R-r" with attribute 10 r; state (c, r) = 10 c + r.
void SmallTable(TDataTable& T) {
  T.Resize(2, 3);
  T.SetMScaleType(2, TMScaleType::stNominal);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 3; ++r) {
      // Written through NumericData, not the table, so column 2 holds 1.5, 2.5 and 3.5 unrounded
      // even though it is nominal.
      T.NumericData->SetElem(c, r, r + 0.5);
      // States run 11, 12, 13 in column 1 and 21, 22, 23 in column 2, so each state names its own
      // cell and a moved state shows where it came from.
      T.SetCellState(c, r, static_cast<uint8_t>(10 * c + r));
    }
  for (int r = 1; r <= 3; ++r) T.SetRowAttrib(r, 10 * r);
}

// ---- resizing ----

TEST(TDataTableStruct, ResizeKeepsSurvivorsAndGivesDefaultsOnlyOnResize) {
  TDataTable T;
  SmallTable(T);
  T.SetColName(1, "first");
  EventLog Log(T);
  // Resizing to the shape the table already has fires no event at all.
  T.Resize(2, 3);
  EXPECT_TRUE(Log.Events.empty());
  T.Resize(3, 4);
  // The resize event carries old columns, old rows, new columns, new rows: here 2 3 to 3 4.
  EXPECT_EQ(Log.Events, (Strings{"resize 2 3 3 4"}));
  EXPECT_EQ(T.NumericData->NrOfColumns(), 3);
  EXPECT_EQ(T.NumericData->NrOfRows(), 4);
  // The new column 3 and the untouched column 2 get the default names "C-k", while the set name of
  // column 1 survives the resize.
  EXPECT_EQ(ColNames(T), (Strings{"first", "C-2", "C-3"}));
  EXPECT_EQ(RowNames(T), (Strings{"R-1", "R-2", "R-3", "R-4"}));
  EXPECT_EQ(T.MScaleType(2), TMScaleType::stNominal);
  EXPECT_EQ(T.MScaleType(3), TMScaleType::stInterval);
  EXPECT_EQ(T.CellState(2, 3), 23);
  // Cells that did not exist before the resize start with state 0, whether in a new column (3, 4)
  // or a new row (1, 4).
  EXPECT_EQ(T.CellState(3, 4), 0);
  EXPECT_EQ(T.CellState(1, 4), 0);
  EXPECT_EQ(T.RowAttrib(3), 30);
  EXPECT_EQ(T.RowAttrib(4), 0);
  EXPECT_EQ(RawColumn(T, 1), (std::vector<double>{1.5, 2.5, 3.5, 0.0}));
  Log.Clear();
  // SetNrCols and SetNrOfRows each resize on their own, so two events arrive, the second starting
  // from the shape the first left.
  T.SetNrCols(1);
  T.SetNrOfRows(2);
  EXPECT_EQ(Log.Events, (Strings{"resize 3 4 1 4", "resize 1 4 1 2"}));
  // State 12 was set by SmallTable and lies inside both smaller shapes, so it survives both
  // shrinks.
  EXPECT_EQ(T.CellState(1, 2), 12);
  EXPECT_EQ(T.ColName(1), "first");
  // Shrinking and growing again gives defaults, not the former contents.
  T.Resize(2, 3);
  EXPECT_EQ(T.MScaleType(2), TMScaleType::stInterval);
  EXPECT_EQ(T.CellState(2, 3), 0);
  EXPECT_EQ(T.ColName(2), "C-2");
  EXPECT_EQ(T.RowAttrib(3), 0);
  // Negative counts are taken as 0.
  T.SetNrOfColumns(-4);
  // With no columns left, both the table and its matrix report 0 columns, and the longest column
  // name is 0.
  EXPECT_EQ(T.NrOfColumns(), 0);
  EXPECT_EQ(T.NumericData->NrOfColumns(), 0);
  EXPECT_EQ(T.MaxColNameLength(), 0);
}

TEST(TDataTableStruct, ResizeChainKeepsEveryOverlapCellInPlace) {
  // Value (c, r) = 1000 c + r and state (c, r) = (31 c + r) mod 256 for the cells of the
  // first shape; after each resize a cell holds them when it lay in every shape so far.
  const int Shapes[][2] = {{3, 4}, {3, 7}, {5, 7}, {5, 2}, {2, 2}, {6, 9}, {6, 0}, {0, 5}, {4, 5},
                           {4, 1}, {1, 8}, {7, 8}, {7, 3}};
  TDataTable T;
  T.Resize(3, 4);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 4; ++r) {
      T.SetElem(c, r, 1000.0 * c + r);
      T.SetCellState(c, r, static_cast<uint8_t>((31 * c + r) % 256));
    }
  // Running minimum over every shape so far: a cell cut off once comes back as a default, e.g.
  // after 5x2 KeepR is 2, so growing to 6x9 leaves rows 3..9 at 0, and after 6x0 nothing is kept
  // from then on.
  int KeepC = 3, KeepR = 4;
  for (const auto& S : Shapes) {
    T.Resize(S[0], S[1]);
    KeepC = std::min(KeepC, S[0]);
    KeepR = std::min(KeepR, S[1]);
    ASSERT_EQ(T.NumericData->NrOfColumns(), S[0]);
    ASSERT_EQ(T.NumericData->NrOfRows(), S[1]);
    for (int c = 1; c <= S[0]; ++c)
      for (int r = 1; r <= S[1]; ++r) {
        const bool Kept = c <= KeepC && r <= KeepR;
        // The shape and cell are streamed so a failure names which resize in the chain and which
        // cell went wrong.
        EXPECT_EQ(T.Elem(c, r), Kept ? 1000.0 * c + r : 0.0) << S[0] << 'x' << S[1] << ' ' << c << ',' << r;
        EXPECT_EQ(T.CellState(c, r), Kept ? (31 * c + r) % 256 : 0) << S[0] << 'x' << S[1] << ' ' << c << ',' << r;
      }
  }
}

TEST(TDataTableStruct, ResizeBeyondTheAddressSpaceRaisesAndChangesNothing) {
  TDataTable T;
  T.SetName("Tab");
  SmallTable(T);
  const TableSnapshot Before = Snap(T);
  EventLog Log(T);
  try {
    // INT_MAX by INT_MAX cells cannot be allocated; the message carries the component name set by
    // SetName above.
    T.Resize(INT_MAX, INT_MAX);
    FAIL() << "no exception";
  } catch (const ENUVDataTableError& E) {
    EXPECT_STREQ(E.what(), "Component \"Tab\": not enough memory on heap");
  }
  EXPECT_TRUE(Log.Events.empty());
  // The failed resize leaves the whole snapshot and the matrix's own shape as they were before the
  // call.
  EXPECT_EQ(Snap(T), Before);
  EXPECT_EQ(T.NumericData->NrOfColumns(), 2);
  EXPECT_EQ(T.NumericData->NrOfRows(), 3);
  // Still hooked: a write to the matrix reaches OnChange.
  T.NumericData->SetElem(1, 1, 0.0);
  EXPECT_EQ(Log.Events, (Strings{"data"}));
}

// ---- inserting and removing ----

TEST(TDataTableStruct, InsertRowShiftsEverythingDownAndRoundsCategoricalValues) {
  // Each case runs once with no handlers and once with one, since a handler switches the operation
  // from the bulk path to the item-by-item path; both must give the same table.
  for (const bool WithHandlers : {false, true}) {
    TDataTable T;
    SmallTable(T);
    if (WithHandlers) T.SetOnChange([](TObject*) {});
    T.InsertRow(2);
    ASSERT_EQ(T.NrOfRows(), 4);
    // The inserted row gets an empty name, not the default "R-2" that a resize would give.
    EXPECT_EQ(RowNames(T), (Strings{"R-1", "", "R-2", "R-3"})) << WithHandlers;
    EXPECT_EQ(RawColumn(T, 1), (std::vector<double>{1.5, 0.0, 2.5, 3.5})) << WithHandlers;
    // Moved values of the nominal column were read through GetElem: 2.5 -> 2, 3.5 -> 4.
    EXPECT_EQ(RawColumn(T, 2), (std::vector<double>{1.5, 0.0, 2.0, 4.0})) << WithHandlers;
    // Expected states indexed [column - 1][row - 1]: the new row 2 is 0 and the old rows 2 and 3
    // moved down with their states.
    const int WantStates[2][4] = {{11, 0, 12, 13}, {21, 0, 22, 23}};
    for (int c = 1; c <= 2; ++c)
      for (int r = 1; r <= 4; ++r) EXPECT_EQ(T.CellState(c, r), WantStates[c - 1][r - 1]) << c << r;
    EXPECT_EQ(RowAtts(T), (std::vector<int>{10, 0, 20, 30}));
  }
}

TEST(TDataTableStruct, InsertRowAtTheEndAndAtTheTop) {
  TDataTable T;
  SmallTable(T);
  // Inserting at NrOfRows + 1 appends, so all three rows stay where they are and row 4 has state
  // 0.
  T.InsertRow(4);
  EXPECT_EQ(RowNames(T), (Strings{"R-1", "R-2", "R-3", ""}));
  EXPECT_EQ(T.CellState(1, 4), 0);
  T.InsertRow(1);
  EXPECT_EQ(RowNames(T), (Strings{"", "R-1", "R-2", "R-3", ""}));
  EXPECT_EQ(T.RowName(T.NrOfRows()), "");  // the last row carries the former last row's name
  EventLog Log(T);
  // With 5 rows the valid positions are 1..6, so 0, 7 and INT_MIN are each ignored without an
  // event and the row count stays 5.
  T.InsertRow(0);
  T.InsertRow(7);
  T.InsertRow(INT_MIN);
  EXPECT_TRUE(Log.Events.empty());
  EXPECT_EQ(T.NrOfRows(), 5);
}

TEST(TDataTableStruct, RemoveRowShiftsUpAndRefusesTheLastRow) {
  for (const bool WithHandlers : {false, true}) {
    TDataTable T;
    SmallTable(T);
    // Only a state handler is set here; any handler leads to the item-by-item path.
    if (WithHandlers) T.SetOnChangeCellState([](TObject*) {});
    T.RemoveRow(1);
    ASSERT_EQ(T.NrOfRows(), 2);
    EXPECT_EQ(RowNames(T), (Strings{"R-2", "R-3"}));
    EXPECT_EQ(RawColumn(T, 1), (std::vector<double>{2.5, 3.5}));
    // The two moved values of the nominal column arrive rounded, 2.5 to 2.0 and 3.5 to 4.0, as
    // with InsertRow.
    EXPECT_EQ(RawColumn(T, 2), (std::vector<double>{2.0, 4.0}));
    EXPECT_EQ(T.CellState(2, 1), 22);
    EXPECT_EQ(T.CellState(1, 2), 13);
    EXPECT_EQ(T.RowAttrib(1), 20);
  }
  TDataTable T;
  T.Resize(2, 1);
  EventLog Log(T);
  // A table of one row refuses to lose it, and position 0 is ignored.
  T.RemoveRow(1);
  T.RemoveRow(0);
  T.Resize(2, 2);
  // The resize to two rows is logged; clearing drops it, so only events of RemoveRow(3) could
  // remain.
  Log.Clear();
  // Row 3 is past the last of two rows, so nothing happens.
  T.RemoveRow(3);
  EXPECT_TRUE(Log.Events.empty());
  EXPECT_EQ(T.NrOfRows(), 2);
}

// Columns: 1 stInterval with a stale label "old" in slot 1, 2 stNominal ("n1", "n2"),
// 3 stInterval, 4 stOrdinal ("o1").
void LabelTable(TDataTable& T) {
  T.Resize(4, 2);
  T.SetMScaleType(1, TMScaleType::stNominal);
  // A label set while column 1 is nominal stays stored after the switch back to interval; that
  // stale label is what the insert and remove tests follow.
  T.SetNominalID(1, 1, "old");
  T.SetMScaleType(1, TMScaleType::stInterval);
  T.SetMScaleType(2, TMScaleType::stNominal);
  T.SetNominalID(2, 1, "n1");
  T.SetNominalID(2, 2, "n2");
  T.SetMScaleType(4, TMScaleType::stOrdinal);
  T.SetNominalID(4, 1, "o1");
  for (int c = 1; c <= 4; ++c) {
    T.SetColName(c, "c" + std::to_string(c));
    T.SetColAttrib(c, c);
    // Raw values are 1.5, 2.5, 3.5 and 4.5 per column, written past the table so categorical
    // columns keep the half.
    for (int r = 1; r <= 2; ++r) T.NumericData->SetElem(c, r, c + 0.5);
  }
}

// The 50 labels of column c as stored, whatever the column's scale.
Strings StoredLabels(TDataTable& T, int c) {
  const TNotifyEvent Setup = T.OnChangeSetup();  // parked: the peek is no event
  T.SetOnChangeSetup(nullptr);
  const TMScaleType Type = T.MScaleType(c);
  // Labels are read while the column is nominal so that NominalID returns what is stored whatever
  // the real scale; all 50 slots are read and trailing empty ones are trimmed below.
  T.SetMScaleType(c, TMScaleType::stNominal);
  Strings L;
  for (int k = 1; k <= 50; ++k) L.push_back(T.NominalID(c, k));
  // The scale is restored before the handler is put back, so neither switch fires an event.
  T.SetMScaleType(c, Type);
  T.SetOnChangeSetup(Setup);
  while (!L.empty() && L.back().empty()) L.pop_back();
  return L;
}

TEST(TDataTableStruct, InsertColumnMovesLabelsOnlyWithCategoricalColumns) {
  for (const bool WithHandlers : {false, true}) {
    TDataTable T;
    LabelTable(T);
    if (WithHandlers) T.SetOnChangeSetup([](TObject*) {});
    // Inserting at 1 shifts all four columns right; the new column 1 is interval with no labels,
    // name "" and attribute 0.
    T.InsertColumn(1);
    ASSERT_EQ(T.NrOfColumns(), 5);
    EXPECT_EQ(ColNames(T), (Strings{"", "c1", "c2", "c3", "c4"}));
    EXPECT_EQ(T.MScaleType(1), TMScaleType::stInterval);
    EXPECT_EQ(T.MScaleType(3), TMScaleType::stNominal);
    EXPECT_EQ(T.MScaleType(5), TMScaleType::stOrdinal);
    // The new column has no labels at all.
    EXPECT_EQ(StoredLabels(T, 1), Strings{});
    EXPECT_EQ(StoredLabels(T, 2), Strings{});  // the stale label of the interval column is gone
    EXPECT_EQ(StoredLabels(T, 3), (Strings{"n1", "n2"}));
    EXPECT_EQ(StoredLabels(T, 5), (Strings{"o1"}));
    EXPECT_EQ(T.ColAttrib(1), 0);
    // Attributes move with their columns: former column 2 with attribute 2 is now column 3.
    EXPECT_EQ(T.ColAttrib(3), 2);
    EXPECT_EQ(RawColumn(T, 1), (std::vector<double>{0.0, 0.0}));
    // The interval column's 1.5 moves unrounded; only the nominal and ordinal columns lose their
    // halves.
    EXPECT_EQ(RawColumn(T, 2), (std::vector<double>{1.5, 1.5}));
    EXPECT_EQ(RawColumn(T, 3), (std::vector<double>{2.0, 2.0}));  // 2.5 rounded to even
    EXPECT_EQ(RawColumn(T, 5), (std::vector<double>{4.0, 4.0}));  // 4.5 rounded to even
  }
}

TEST(TDataTableStruct, RemoveColumnKeepsTheLabelsANumericColumnsNewPlaceHeld) {
  for (const bool WithHandlers : {false, true}) {
    TDataTable T;
    LabelTable(T);
    if (WithHandlers) T.SetOnChangeNames([](TObject*) {});
    T.RemoveColumn(1);
    ASSERT_EQ(T.NrOfColumns(), 3);
    EXPECT_EQ(ColNames(T), (Strings{"c2", "c3", "c4"}));
    EXPECT_EQ(T.MScaleType(1), TMScaleType::stNominal);
    // The nominal column moves into slot 1 together with its two labels.
    EXPECT_EQ(StoredLabels(T, 1), (Strings{"n1", "n2"}));
    // Column 2 is the former interval column 3; it keeps the labels of former column 2.
    EXPECT_EQ(T.MScaleType(2), TMScaleType::stInterval);
    EXPECT_EQ(StoredLabels(T, 2), (Strings{"n1", "n2"}));
    EXPECT_EQ(StoredLabels(T, 3), (Strings{"o1"}));
    // Former nominal 2.5 is read rounded to 2.0 as it moves; former interval 3.5 moves raw.
    EXPECT_EQ(RawColumn(T, 1), (std::vector<double>{2.0, 2.0}));
    EXPECT_EQ(RawColumn(T, 2), (std::vector<double>{3.5, 3.5}));
    // Former ordinal 4.5 rounds half to even, to 4.0.
    EXPECT_EQ(RawColumn(T, 3), (std::vector<double>{4.0, 4.0}));
    EXPECT_EQ(T.ColAttrib(3), 4);
  }
  TDataTable T;
  // A fresh table has one column, so each call below is refused or out of range.
  EventLog Log(T);
  T.RemoveColumn(1);  // the only column stays
  // Position 3 lies beyond NrOfColumns + 1, which is 2 here, so nothing is inserted.
  T.InsertColumn(3);
  T.RemoveColumn(0);
  EXPECT_TRUE(Log.Events.empty());
  EXPECT_EQ(T.NrOfColumns(), 1);
}

// The bulk paths (no handlers) and the item-by-item paths (handlers) leave the same
// table behind, for every operation and position.
struct ShiftCase {
  // Operation name, matched by string in RunShift; a name that matches none runs nothing.
  const char* Op;
  // One-based position; the cases include the first, a middle one and one past the last for
  // inserts, and the last for removals, on the 4 by 5 table.
  int Index;
};

class ShiftPaths : public ::testing::TestWithParam<ShiftCase> {};

// Runs the one operation named by the case on T.
void RunShift(TDataTable& T, const ShiftCase& C) {
  const std::string Op = C.Op;
  if (Op == "InsertRow") T.InsertRow(C.Index);
  if (Op == "RemoveRow") T.RemoveRow(C.Index);
  if (Op == "InsertColumn") T.InsertColumn(C.Index);
  if (Op == "RemoveColumn") T.RemoveColumn(C.Index);
}

TEST_P(ShiftPaths, BulkAndItemByItemAgree) {
  TDataTable Bulk, Items;
  FillTable(Bulk, 4, 5);
  FillTable(Items, 4, 5);
  // Only Items gets an event log, whose handlers send it down the item-by-item path; Bulk has none
  // and takes the bulk path.
  EventLog Log(Items);
  RunShift(Bulk, GetParam());
  RunShift(Items, GetParam());
  EXPECT_EQ(Snap(Bulk), Snap(Items));
  // The item-by-item path ends every operation with a setup notification.
  EXPECT_EQ(Log.Events.back(), "setup");
}

INSTANTIATE_TEST_SUITE_P(AllPositions, ShiftPaths,
                         ::testing::Values(ShiftCase{"InsertRow", 1}, ShiftCase{"InsertRow", 3},
                                           ShiftCase{"InsertRow", 6}, ShiftCase{"RemoveRow", 1},
                                           ShiftCase{"RemoveRow", 3}, ShiftCase{"RemoveRow", 5},
                                           ShiftCase{"InsertColumn", 1}, ShiftCase{"InsertColumn", 2},
                                           ShiftCase{"InsertColumn", 5}, ShiftCase{"RemoveColumn", 1},
                                           ShiftCase{"RemoveColumn", 2}, ShiftCase{"RemoveColumn", 4}),
                         [](const ::testing::TestParamInfo<ShiftCase>& I) {
                           // Test names read as operation plus position, e.g. "InsertRow3".
                           return std::string(I.param.Op) + std::to_string(I.param.Index);
                         });

TEST(TDataTableStruct, InsertRowItemByItemFiresEverySetterInOrder) {
  TDataTable T;
  T.Resize(2, 3);
  // The only nonzero state is at (1, 3), so rows 4 and 3 each change state while shifting and fire
  // "states"; row 2 is emptied over zeros and fires none.
  T.SetCellState(1, 3, 5);
  EventLog Log(T);
  T.InsertRow(2);
  // Rows 4 and 3 take the row above (attribute, name, two values, changed states),
  // then row 2 is emptied; the matrix is detached, so each value fires once.
  EXPECT_EQ(Log.Events, (Strings{"resize 2 3 2 4", "attrib", "names", "data", "data", "states", "attrib", "names",
                                 "data", "data", "states", "attrib", "names", "data", "data", "setup"}));
  // The matrix is hooked again afterwards.
  Log.Clear();
  T.NumericData->SetElem(1, 1, 1.0);
  EXPECT_EQ(Log.Events, (Strings{"data"}));
}

TEST(TDataTableStruct, RemoveRowAndInsertColumnEventCounts) {
  TDataTable T;
  T.Resize(2, 3);
  EventLog Log(T);
  // Rows 1 and 2 each take the row below (attribute, name, one value per column); all states are
  // 0, so no state event, then the shrink and a final setup.
  T.RemoveRow(1);
  EXPECT_EQ(Log.Events, (Strings{"attrib", "names", "data", "data", "attrib", "names", "data", "data",
                                 "resize 2 3 2 2", "setup"}));
  Log.Clear();
  // Shrinking to one row makes each moved column one value, which keeps the data counts below
  // small.
  T.Resize(2, 1);
  Log.Clear();
  // Columns 2 and 1 shift right into 3 and 2 after the table grows to three columns, then column 1
  // is emptied.
  T.InsertColumn(1);
  // Two moved columns: scale and 50 labels each; the new column: scale and clearing
  // of its labels; then the final notification.
  EXPECT_EQ(Log.Count("setup"), 2 * 51 + 2 + 1);
  // Two moved columns and the cleared new one give three attribute, name and data events each.
  EXPECT_EQ(Log.Count("attrib"), 3);
  EXPECT_EQ(Log.Count("names"), 3);
  EXPECT_EQ(Log.Count("data"), 3);
  EXPECT_EQ(Log.Count("resize 2 1 3 1"), 1);
  // The resize comes first, before any item is moved.
  EXPECT_EQ(Log.Events.front(), "resize 2 1 3 1");
  EXPECT_EQ(Log.Events.back(), "setup");
}

// ---- exchanging and mirroring ----

TEST(TDataTableStruct, ExchangeColumnsMovesEverythingAndFiresNineEvents) {
  TDataTable T;
  LabelTable(T);
  // State 7 marks column 2 so the exchange shows the states travelling with it.
  T.SetCellState(2, 1, 7);
  EventLog Log(T);
  T.ExchangeColumns(2, 3);
  // Nine events in a fixed order for one exchange: both attributes, both names, data, states, then
  // attribute, names and setup once more.
  EXPECT_EQ(Log.Events, (Strings{"attrib", "attrib", "names", "names", "data", "states", "attrib", "names", "setup"}));
  EXPECT_EQ(ColNames(T), (Strings{"c1", "c3", "c2", "c4"}));
  EXPECT_EQ(T.ColAttrib(2), 3);
  EXPECT_EQ(T.MScaleType(3), TMScaleType::stNominal);
  EXPECT_EQ(StoredLabels(T, 3), (Strings{"n1", "n2"}));
  EXPECT_EQ(T.MScaleType(2), TMScaleType::stInterval);
  // Column 2 now holds the interval column's raw 3.5; an exchange moves raw values without
  // rounding.
  EXPECT_EQ(RawColumn(T, 2), (std::vector<double>{3.5, 3.5}));
  EXPECT_EQ(T.CellState(3, 1), 7);
  EXPECT_EQ(T.CellState(2, 1), 0);
}

TEST(TDataTableStruct, ExchangeRowsMovesEverythingAndFiresNineEvents) {
  TDataTable T;
  SmallTable(T);
  EventLog Log(T);
  T.ExchangeRows(3, 1);
  EXPECT_EQ(Log.Events, (Strings{"attrib", "attrib", "names", "names", "data", "states", "attrib", "names", "setup"}));
  EXPECT_EQ(RowNames(T), (Strings{"R-3", "R-2", "R-1"}));
  EXPECT_EQ(RawColumn(T, 2), (std::vector<double>{3.5, 2.5, 1.5}));  // raw values, not rounded
  EXPECT_EQ(T.CellState(2, 1), 23);
  EXPECT_EQ(T.CellState(1, 3), 11);
  EXPECT_EQ(T.RowAttrib(1), 30);
}

TEST(TDataTableStruct, ExchangesOutsideTheTableAreIgnored) {
  TDataTable T;
  SmallTable(T);
  const TableSnapshot Before = Snap(T);
  EventLog Log(T);
  // Every pair has an index outside 1..2; {3, 3} is out of range too, so equal indices never reach
  // the exchange here.
  const int Pairs[][2] = {{0, 1}, {1, 3}, {-1, 2}, {INT_MIN, INT_MAX}, {3, 3}};
  for (const auto& P : Pairs) T.ExchangeColumns(P[0], P[1]);
  const int RowPairs[][2] = {{0, 1}, {1, 4}, {INT_MAX, 1}, {4, 4}};
  for (const auto& P : RowPairs) T.ExchangeRows(P[0], P[1]);
  EXPECT_TRUE(Log.Events.empty());
  EXPECT_EQ(Snap(T), Before);
}

TEST(TDataTableStruct, MirrorRowsOnFiveRowsLeavesTheMiddle) {
  TDataTable T;
  T.Resize(1, 5);
  for (int r = 1; r <= 5; ++r) T.SetCellState(1, r, static_cast<uint8_t>(r));
  EventLog Log(T);
  // Five rows mirror by exchanging rows 1 and 5, then 2 and 4; row 3 stays put.
  T.MirrorRows();
  EXPECT_EQ(RowNames(T), (Strings{"R-5", "R-4", "R-3", "R-2", "R-1"}));
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(T.CellState(1, r), 6 - r);
  // The nine events of a single exchange, as in ExchangeRows.
  const Strings One = {"attrib", "attrib", "names", "names", "data", "states", "attrib", "names", "setup"};
  Strings Want = One;
  Want.insert(Want.end(), One.begin(), One.end());
  // After the exchanges one closing block of data, states, attribute, names and setup follows.
  Want.insert(Want.end(), {"data", "states", "attrib", "names", "setup"});
  EXPECT_EQ(Log.Events, Want);
}

TEST(TDataTableStruct, MirrorColumns) {
  TDataTable T;
  LabelTable(T);
  EventLog Log(T);
  T.MirrorColumns();
  EXPECT_EQ(ColNames(T), (Strings{"c4", "c3", "c2", "c1"}));
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stOrdinal);
  // The stale label "old" of interval column 1 travels with it to slot 4.
  EXPECT_EQ(StoredLabels(T, 4), (Strings{"old"}));
  // Four columns mirror with two exchanges, each with one setup, plus the closing setup.
  EXPECT_EQ(Log.Count("setup"), 3);
  TDataTable One;
  EventLog OneLog(One);
  // One column needs no exchange, so only the closing notifications arrive.
  One.MirrorColumns();
  EXPECT_EQ(OneLog.Events, (Strings{"data", "states", "attrib", "names", "setup"}));
}

// ---- sort exchanges reported by the matrix ----

TEST(TDataTableStruct, ExchangeDuringSortMovesStatesOfTheRangeAndForwards) {
  TDataTable T;
  FillTable(T, 3, 3);
  const TableSnapshot Before = Snap(T);
  EventLog Log(T);
  // With 2 as the second argument the indices name rows; with 1, as below, they name columns.
  T.ExchangeDuringSort(T.NumericData, 2, 1, 3, 1, 2);  // rows 1 and 3 over columns 1..2
  EXPECT_EQ(Log.Events, (Strings{"sort 2 1 3 1 2"}));
  for (int c = 1; c <= 2; ++c) {
    // Snapshot states are stored column by column, three per column here, so (c, r) sits at index
    // (c - 1) * 3 + r - 1.
    EXPECT_EQ(T.CellState(c, 1), Before.States[(c - 1) * 3 + 2]);
    EXPECT_EQ(T.CellState(c, 3), Before.States[(c - 1) * 3 + 0]);
  }
  EXPECT_EQ(T.CellState(3, 1), Before.States[6]);  // outside the range: stays
  EXPECT_EQ(T.RowName(1), "row 1");                 // headers stay after construction
  T.ExchangeDuringSort(nullptr, 1, 3, 1, 2, 3);     // columns 3 and 1 over rows 2..3
  EXPECT_EQ(T.CellState(1, 2), Before.States[7]);
  EXPECT_EQ(T.CellState(3, 3), Before.States[0 + 0]);  // former (1, 3), which held (1, 1)'s state
  EXPECT_EQ(T.ColName(1), "col 1");
  // Indices outside the table: nothing moves, the call is still forwarded.
  const TableSnapshot Mid = Snap(T);
  // Both rows are outside the table, so no state moves, but the event is still forwarded.
  T.ExchangeDuringSort(nullptr, 2, 0, 9, -3, 100);
  T.ExchangeDuringSort(nullptr, 1, 1, 4, INT_MIN, INT_MAX);
  // Rows 1 and 2 exchange their states over columns 1..3, the range clamped from INT_MIN..INT_MAX.
  T.ExchangeDuringSort(nullptr, 2, 1, 2, INT_MIN, INT_MAX);  // range clamped to the table
  EXPECT_EQ(Log.Events.back(), "sort 2 1 2 " + std::to_string(INT_MIN) + " " + std::to_string(INT_MAX));
  // Mid index 7 is (3, 2) and index 6 is (3, 1), so these two states have swapped.
  EXPECT_EQ(T.CellState(3, 1), Mid.States[7]);
  EXPECT_EQ(T.CellState(3, 2), Mid.States[6]);
}

// ---- sorting by attributes and names ----

TEST(TDataTableStruct, SortRowAttributesMovesNamesValuesAndStates) {
  TDataTable T;
  T.Resize(2, 3);
  // Unsorted attributes 300, -5, 7 in rows a, b, c.
  const int Att[3] = {300, -5, 7};
  for (int r = 1; r <= 3; ++r) {
    T.SetRowAttrib(r, Att[r - 1]);
    T.SetRowName(r, std::string(1, static_cast<char>('a' + r - 1)));
    T.SetElem(1, r, r);
    T.SetElem(2, r, 10 * r);
    T.SetCellState(1, r, static_cast<uint8_t>(r));
    T.SetCellState(2, r, static_cast<uint8_t>(10 * r));
  }
  EventLog Log(T);
  // Bounds 1, 0, 1, 0 limit moved values and states to column 1; bounds of all zeros, used below,
  // move the whole table.
  T.SortRowAttributes(true, 1, 0, 1, 0);  // values and states of column 1 only
  // Trace: 300 > -5 exchanges rows 1 and 2, giving -5, 300, 7; 300 > 7 exchanges rows 2 and 3; a
  // pass with no exchange ends it; then one data and one attribute event.
  EXPECT_EQ(Log.Events, (Strings{"sort 2 1 2 1 1", "sort 2 2 3 1 1", "data", "attrib"}));
  EXPECT_EQ(RowAtts(T), (std::vector<int>{-5, 7, 300}));
  EXPECT_EQ(RowNames(T), (Strings{"b", "c", "a"}));
  EXPECT_EQ(RawColumn(T, 1), (std::vector<double>{2, 3, 1}));
  EXPECT_EQ(RawColumn(T, 2), (std::vector<double>{10, 20, 30}));  // outside the block
  // States of column 1 follow the rows; those of column 2 stay, as (2, 1) still holds 10.
  EXPECT_EQ(ColStates(T, 1), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(T.CellState(2, 1), 10);
  // Descending over the whole table.
  Log.Clear();
  T.SortRowAttributes(false, 0, 0, 0, 0);
  EXPECT_EQ(RowAtts(T), (std::vector<int>{300, 7, -5}));
  EXPECT_EQ(RowNames(T), (Strings{"a", "c", "b"}));
  EXPECT_EQ(RawColumn(T, 2), (std::vector<double>{30, 20, 10}));
  // From -5, 7, 300: gap 1 exchanges (1, 2) and (2, 3), the next pass (1, 2) again.
  EXPECT_EQ(Log.Events, (Strings{"sort 2 1 2 1 2", "sort 2 2 3 1 2", "sort 2 1 2 1 2", "data", "attrib"}));
}

TEST(TDataTableStruct, AttributeSortEdgeCases) {
  TDataTable T;
  T.Resize(1, 3);
  T.SetRowAttributes(4);  // equal keys are never exchanged
  EventLog Log(T);
  // All attributes are 4, so no exchange happens and only the closing data and attribute events
  // fire.
  T.SortRowAttributes(true, 0, 0, 0, 0);
  EXPECT_EQ(Log.Events, (Strings{"data", "attrib"}));
  EXPECT_EQ(RowNames(T), (Strings{"R-1", "R-2", "R-3"}));
  Log.Clear();
  // Bounds 0, 2, 0, 2 cover row 2 alone; a block of one row sends no event at all, not even the
  // closing pair.
  T.SortRowAttributes(true, 0, 2, 0, 2);  // one row: nothing at all
  T.SortColAttributes(true, 0, 0, 0, 0);  // one column
  EXPECT_TRUE(Log.Events.empty());
  // Signed comparison, including the extremes.
  T.SetRowAttrib(1, INT_MAX);
  T.SetRowAttrib(2, INT_MIN);
  T.SetRowAttrib(3, 0);
  // Ascending on INT_MAX, INT_MIN, 0 gives INT_MIN (R-2), 0 (R-3), INT_MAX (R-1).
  T.SortRowAttributes(true, 0, 0, 0, 0);
  EXPECT_EQ(RowNames(T), (Strings{"R-2", "R-3", "R-1"}));
}

TEST(TDataTableStruct, SortColAttributesMovesScalesAndLabels) {
  TDataTable T;
  LabelTable(T);  // attributes 1..4
  T.SetCellState(2, 2, 99);
  EventLog Log(T);
  T.SortColAttributes(false, 0, 2, 0, 2);  // descending; values and states of row 2 only
  EXPECT_EQ(ColNames(T), (Strings{"c4", "c3", "c2", "c1"}));
  EXPECT_EQ(T.MScaleType(3), TMScaleType::stNominal);
  EXPECT_EQ(StoredLabels(T, 3), (Strings{"n1", "n2"}));
  // Column 1 row 2 now holds the former column 4's raw 4.5; the exchange does not round.
  EXPECT_EQ(T.NumericData->Elem(1, 2), 4.5);
  EXPECT_EQ(T.NumericData->Elem(1, 1), 1.5);  // row 1 stays
  // Former column 2 ends in slot 3, and its state 99 in row 2 went with it.
  EXPECT_EQ(T.CellState(3, 2), 99);
  EXPECT_EQ(Log.Events.back(), "attrib");
  EXPECT_EQ(Log.Events[Log.Events.size() - 2], "data");
  // Every event before the closing data and attribute ones is a column exchange reported as "sort
  // 1 ...".
  for (size_t k = 0; k + 2 < Log.Events.size(); ++k) EXPECT_EQ(Log.Events[k].substr(0, 7), "sort 1 ");
  // The first exchange reports its row range as 2..2, the row given in the bounds.
  EXPECT_EQ(Log.Events.front().substr(Log.Events.front().size() - 4), " 2 2");
}

TEST(TDataTableStruct, SortNamesByteWiseOrIgnoringCase) {
  struct Case {
    Strings Names;
    bool Ascending, IgnoreCase;
    Strings Want;
  };
  // Compared by byte value, uppercase comes before lowercase and a prefix before its longer forms
  // ("a" before "ab"); ignoring case puts "a" before "B".
  const Case Cases[] = {
      {{"B", "a"}, true, true, {"a", "B"}},
      {{"B", "a"}, true, false, {"B", "a"}},
      {{"a", "B"}, true, false, {"B", "a"}},
      {{"B", "a"}, false, true, {"B", "a"}},
      {{"ab", "a", "A"}, true, false, {"A", "a", "ab"}},
      {{"z", "\xc3\xa9", "Z"}, true, false, {"Z", "z", "\xc3\xa9"}},  // bytes above 127 sort last
      {{"b", "C", "a", "D"}, true, true, {"a", "b", "C", "D"}},
      {{"b", "C", "a", "D"}, false, true, {"D", "C", "b", "a"}},
  };
  for (const Case& C : Cases) {
    const int N = static_cast<int>(C.Names.size());
    TDataTable Rows, Cols;
    Rows.Resize(1, N);
    Cols.Resize(N, 1);
    for (int k = 1; k <= N; ++k) {
      Rows.SetRowName(k, C.Names[static_cast<size_t>(k - 1)]);
      Cols.SetColName(k, C.Names[static_cast<size_t>(k - 1)]);
    }
    // Only the row table is logged; the column sort is checked by its names alone.
    EventLog Log(Rows);
    if (C.IgnoreCase) {
      // The overload with the extra true argument ignores case; the one without compares bytes.
      Rows.SortRowNames(C.Ascending, true, 0, 0, 0, 0);
      Cols.SortColNames(C.Ascending, true, 0, 0, 0, 0);
    } else {
      Rows.SortRowNames(C.Ascending, 0, 0, 0, 0);
      Cols.SortColNames(C.Ascending, 0, 0, 0, 0);
    }
    EXPECT_EQ(RowNames(Rows), C.Want);
    EXPECT_EQ(ColNames(Cols), C.Want);
    ASSERT_GE(Log.Events.size(), 2u);
    // Name sorts close with a data event followed by a names event.
    EXPECT_EQ(Log.Events[Log.Events.size() - 2], "data");
    EXPECT_EQ(Log.Events.back(), "names");
  }
}

// ---- clearing and copying ----

TEST(TDataTableStruct, ClearResetsEverythingButTheSize) {
  TDataTable T;
  FillTable(T, 3, 2);
  T.SetComment("note");
  EventLog Log(T);
  T.Clear();
  // Clearing sends five notifications in this order, one per kind of content.
  EXPECT_EQ(Log.Events, (Strings{"data", "names", "attrib", "states", "setup"}));
  TDataTable Fresh;
  Fresh.Resize(3, 2);
  // After clearing, the table matches a fresh table resized to the same 3 by 2.
  EXPECT_EQ(Snap(T), Snap(Fresh));
}

TEST(TDataTableStruct, CopyContentsFromCopiesAsReadAndReportsTheResizeTwice) {
  TDataTable Src;
  FillTable(Src, 3, 2);
  Src.SetComment("source");
  TDataTable T;
  EventLog Log(T);
  // A new table is 1 by 1, so the copy begins by growing it to 3 by 2.
  T.CopyContentsFrom(&Src);
  EXPECT_EQ(Log.Events,
            (Strings{"resize 1 1 3 2", "data", "states", "setup", "names", "attrib", "resize 1 1 3 2"}));
  TableSnapshot Want = Snap(Src);
  // Nominal column 2 arrives rounded; the interval column 3 leaves its stale label behind.
  for (int r = 0; r < 2; ++r) Want.Raw[2 + r] = std::nearbyint(Want.Raw[2 + r]);
  // Index 100 is label 1 of column 3 when each column has 50 label slots.
  Want.Labels[100] = "";
  EXPECT_EQ(Snap(T), Want);
  EXPECT_EQ(T.Comment(), "source");
  // The same size: OnResize once, at the end, with equal counts.
  Log.Clear();
  T.CopyContentsFrom(&Src);
  // With equal sizes there is no leading resize, only the closing one with equal counts.
  EXPECT_EQ(Log.Events, (Strings{"data", "states", "setup", "names", "attrib", "resize 3 2 3 2"}));
  // Handlers are back, and the matrix is hooked.
  Log.Clear();
  T.NumericData->SetElem(1, 1, 0.0);
  T.SetRowName(1, "x");
  EXPECT_EQ(Log.Events, (Strings{"data", "names"}));
  // A null source changes nothing and fires no event.
  T.CopyContentsFrom(nullptr);
  EXPECT_EQ(Log.Events.size(), 2u);
}

TEST(TDataTableStruct, CopyContentsFromItselfAppliesTheReadingRules) {
  TDataTable T;
  FillTable(T, 3, 2);
  TableSnapshot Want = Snap(T);
  for (int r = 0; r < 2; ++r) Want.Raw[2 + r] = std::nearbyint(Want.Raw[2 + r]);
  Want.Labels[100] = "";
  // Copying a table onto itself rounds the nominal values and drops the stale label just as a copy
  // from another table does.
  T.CopyContentsFrom(&T);
  EXPECT_EQ(Snap(T), Want);
}

TEST(TDataTableStruct, CopyCellStatesFrom) {
  TDataTable A, B;
  FillTable(A, 2, 3);
  B.Resize(2, 3);
  EventLog Log(B);
  // The shapes match, so the states are copied with a single "states" event and true is returned.
  EXPECT_TRUE(B.CopyCellStatesFrom(&A));
  EXPECT_EQ(Log.Events, (Strings{"states"}));
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(B.CellState(c, r), A.CellState(c, r));
  EXPECT_EQ(B.Elem(1, 1), 0.0);  // nothing else
  TDataTable Other;
  Other.Resize(3, 2);
  Log.Clear();
  // A 3 by 2 source does not match the 2 by 3 table, so false is returned with no event; null is
  // refused the same way.
  EXPECT_FALSE(B.CopyCellStatesFrom(&Other));
  EXPECT_FALSE(B.CopyCellStatesFrom(nullptr));
  EXPECT_TRUE(Log.Events.empty());
}

TEST(TDataTableStruct, CopyFromCopiesTheCellsThatFit) {
  TDataTable Src;
  FillTable(Src, 3, 3);
  TDataTable T;
  T.Resize(2, 2);
  EventLog Log(T);
  // Bounds are limited to the source and ordered: columns 2..3, rows 2..3; only the
  // source cell (2, 2) lands inside (at (2, 2)).
  T.CopyFrom(&Src, 9, 2, 2, 99, 2, 2);
  EXPECT_EQ(Log.Events, (Strings{"data", "states"}));
  EXPECT_EQ(T.NumericData->Elem(2, 2), 22.0);  // 22.5 read through GetElem of a nominal column
  EXPECT_EQ(T.CellState(2, 2), Src.CellState(2, 2));
  EXPECT_EQ(T.NumericData->Elem(1, 1), 0.0);
  EXPECT_EQ(T.CellState(1, 2), 0);
  EXPECT_EQ(T.ColName(2), "C-2");  // names are not copied
  // Negative destinations skip the cells before the table.
  // Source (c, r) lands at (c - 1, r - 2): only (2, 3) and (3, 3) fit, into row 1.
  T.CopyFrom(&Src, 1, 1, 3, 3, 0, -1);
  EXPECT_EQ(T.NumericData->Elem(1, 1), 24.0);  // nominal 23.5, rounded half to even
  // Source (3, 3) lands at (2, 1) with its half kept.
  EXPECT_EQ(T.NumericData->Elem(2, 1), 33.5);
  // The cell copied by the first call stays, since nothing lands in row 2 this time.
  EXPECT_EQ(T.NumericData->Elem(2, 2), 22.0);
  EXPECT_EQ(T.CellState(1, 1), Src.CellState(2, 3));
}

TEST(TDataTableStruct, CopyFromItselfReadsTheBlockAsItWas) {
  TDataTable T;
  T.Resize(1, 4);
  for (int r = 1; r <= 4; ++r) {
    T.SetElem(1, r, r);
    T.SetCellState(1, r, static_cast<uint8_t>(r));
  }
  // Rows 1..3 are copied onto rows 2..4; the result 1, 1, 2, 3 shows the block was read as it was,
  // where an in-place forward copy would spread 1 down the whole column.
  T.CopyFrom(&T, 1, 1, 1, 3, 1, 2);
  EXPECT_EQ(RawColumn(T, 1), (std::vector<double>{1, 1, 2, 3}));
  EXPECT_EQ(ColStates(T, 1), (std::vector<int>{1, 1, 2, 3}));
}

// ---- handlers survive exceptions ----

TEST(TDataTableStruct, AThrowingHandlerLeavesNoHandlerDetached) {
  TDataTable T;
  SmallTable(T);
  EventLog Log(T);
  // Every resize now throws, so any operation that resizes fails at its first event.
  T.SetOnResize([](TObject*, int, int, int, int) { throw std::runtime_error("resize refused"); });
  TDataTable Src;
  Src.Resize(4, 4);
  // Growing from 2 by 3 to 4 by 4 throws at the first resize event.
  EXPECT_THROW(T.CopyContentsFrom(&Src), std::runtime_error);
  EXPECT_THROW(T.InsertRow(1), std::runtime_error);
  T.SetOnResize(nullptr);
  // With resizes quiet again, InsertRow throws at its first names event and ExchangeColumns at its
  // first as well.
  T.SetOnChangeNames([](TObject*) { throw std::runtime_error("names refused"); });
  EXPECT_THROW(T.InsertRow(1), std::runtime_error);
  EXPECT_THROW(T.ExchangeColumns(1, 2), std::runtime_error);
  Log.Clear();
  // After the throws each hooked path still reports: the matrix write, a state, an attribute and a
  // comment each fire their own event.
  T.NumericData->SetElem(1, 1, 1.0);  // the matrix is hooked
  T.SetCellState(1, 1, 200);          // the paused handlers are back
  T.SetRowAttrib(1, 3);
  T.SetComment("c");
  EXPECT_EQ(Log.Events, (Strings{"data", "states", "attrib", "setup"}));
}

}  // namespace
}  // namespace nuv
