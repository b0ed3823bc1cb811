// TDataTable model: defaults, values and their rounding, category labels, cell states,
// scale types, names and attributes, ranges, notifications and the external matrix.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "TableTestUtil.h"
#include "nuv/Nuv_datatable.h"

namespace nuv {
namespace {

using nuvtest::EventLog;

// A default-constructed table has one column and one row holding 0.0 with state 0, generated
// names, interval scale, an empty comment and no categorical columns. Its own matrix has no owner
// and has its OnChange and OnSortExchange set, while the table's own three handlers start empty.
TEST(TDataTableModel, FreshTableHasTheDefaults) {
  TDataTable T;
  EXPECT_EQ(T.ClassName(), "TDataTable");
  EXPECT_EQ(T.NrOfColumns(), 1);
  EXPECT_EQ(T.NrOfRows(), 1);
  EXPECT_EQ(T.Elem(1, 1), 0.0);
  EXPECT_EQ(T.CellState(1, 1), 0);
  EXPECT_EQ(T.ColName(1), "C-1");
  EXPECT_EQ(T.RowName(1), "R-1");
  EXPECT_EQ(T.ColAttrib(1), 0);
  EXPECT_EQ(T.RowAttrib(1), 0);
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stInterval);
  EXPECT_EQ(T.Comment(), "");
  EXPECT_TRUE(T.ListOfCategorialVars().empty());
  ASSERT_NE(T.NumericData(), nullptr);
  EXPECT_EQ(T.NumericData->NrOfColumns(), 1);
  EXPECT_EQ(T.NumericData->NrOfRows(), 1);
  EXPECT_EQ(T.NumericData->Owner(), nullptr);
  EXPECT_FALSE(T.OnChange());
  EXPECT_FALSE(T.OnResize());
  EXPECT_FALSE(T.OnSortExchange());
  // The table is hooked into its matrix.
  EXPECT_TRUE(T.NumericData->OnChange());
  EXPECT_TRUE(T.NumericData->OnSortExchange());
}

// The scale enum fits in one byte, with stUnknown at 0 and stRatio at 4. MScaleTypeNames takes
// both an int and an enum value as index, and any index outside 0..4, such as 5 or -1, gives an
// empty string.
TEST(TDataTableModel, ScaleTypeNamesAndOrdinals) {
  EXPECT_EQ(static_cast<int>(TMScaleType::stUnknown), 0);
  EXPECT_EQ(static_cast<int>(TMScaleType::stRatio), 4);
  EXPECT_EQ(sizeof(TMScaleType), 1u);
  const char* Want[5] = {"Unknown", "Nominal", "Ordinal", "Interval", "Ratio"};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(MScaleTypeNames[k], Want[k]);
    EXPECT_EQ(MScaleTypeNames[static_cast<TMScaleType>(k)], Want[k]);
  }
  EXPECT_EQ(MScaleTypeNames[5], "");
  EXPECT_EQ(MScaleTypeNames[-1], "");
}

// Only the owner is deleted here, so the table must be freed by its owner's destructor for the run
// to end without a leak.
TEST(TDataTableModel, OwnerDeletesTheTable) {
  auto* Owner = new TComponent;
  auto* T = new TDataTable(Owner);
  EXPECT_EQ(T->Owner(), Owner);
  delete Owner;  // ASan reports a leak or a double free if the ownership is wrong
}

TEST(TDataTableModel, ElemRoundsOnlyCategoricalColumns) {
  struct Case {
    TMScaleType Type;
    double Stored, Read;
  };
  const Case Cases[] = {
      {TMScaleType::stNominal, 2.5, 2.0},  {TMScaleType::stNominal, 3.5, 4.0},
      {TMScaleType::stOrdinal, 2.5, 2.0},  {TMScaleType::stOrdinal, -1.5, -2.0},
      {TMScaleType::stNominal, 2.49, 2.0}, {TMScaleType::stInterval, 2.5, 2.5},
      {TMScaleType::stRatio, 3.5, 3.5},    {TMScaleType::stUnknown, 0.5, 0.5},
  };
  for (const Case& C : Cases) {
    TDataTable T;
    T.SetMScaleType(1, C.Type);
    T.SetElem(1, 1, C.Stored);
    // The streamed scale ordinal and stored value identify which case failed.
    EXPECT_EQ(T.Elem(1, 1), C.Read) << static_cast<int>(C.Type) << ' ' << C.Stored;
    EXPECT_EQ(T.NumericData->Elem(1, 1), C.Stored);  // the stored value stays
  }
}

TEST(TDataTableModel, SetElemReachesOnChangeTwiceAndIgnoresOutsideCells) {
  TDataTable T;
  // Resize takes the column count first, so this table has 2 columns and 3 rows, and SetElem takes
  // column then row.
  T.Resize(2, 3);
  EventLog Log(T);
  // A single valid write yields two "data" entries, so the table's OnChange is reached twice per
  // SetElem.
  T.SetElem(2, 3, 7.25);
  EXPECT_EQ(T.Elem(2, 3), 7.25);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data", "data"}));
  Log.Clear();
  // Each pair misses the 2 x 3 table on one side: index 0, column 3 of 2, row 4 of 3, negatives,
  // and INT_MAX on both axes; writes there are dropped and reads give 0.0.
  const int Outside[][2] = {{0, 1}, {3, 1}, {1, 0}, {1, 4}, {-1, -1}, {INT_MAX, INT_MAX}};
  for (const auto& P : Outside) {
    T.SetElem(P[0], P[1], 9.0);
    EXPECT_EQ(T.Elem(P[0], P[1]), 0.0);
  }
  EXPECT_TRUE(Log.Events.empty());
  // None of the outside writes landed in cell (1,1).
  EXPECT_EQ(T.NumericData->Elem(1, 1), 0.0);
  // A write to the matrix itself reaches the table's OnChange once.
  T.NumericData->SetElem(1, 1, 2.0);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data"}));
}

// ElemNominal rounds like Elem and then reads the label of that slot. For example, 1.4 rounds to 1
// and gives "red", and 3.0 hits the empty slot 3 and gives "". Values outside 1..50 (0, 51, -7,
// and 0.5, which rounds to 0) come back as integer text, and 12345678901 is printed and cut to ten
// characters.
TEST(TDataTableModel, ElemNominalGivesLabelsOrNumbers) {
  TDataTable T;
  T.Resize(2, 1);
  T.SetMScaleType(1, TMScaleType::stNominal);
  T.SetNominalID(1, 1, "red");
  T.SetNominalID(1, 50, "last");
  struct Case {
    double Stored;
    const char* Text;
  };
  const Case Cases[] = {
      {1.0, "red"}, {1.4, "red"},     {50.0, "last"},  {3.0, ""},   {0.0, "0"},
      {51.0, "51"}, {-7.0, "-7"},     {0.5, "0"},      {1.5, ""},  // 1.5 rounds to 2: a free slot
      {12345678901.0, "1234567890"},  // cut to 10 characters
  };
  for (const Case& C : Cases) {
    T.NumericData->SetElem(1, 1, C.Stored);
    EXPECT_EQ(T.ElemNominal(1, 1), C.Text) << C.Stored;
  }
  // Not categorical, or outside: empty.
  T.NumericData->SetElem(2, 1, 1.0);
  EXPECT_EQ(T.ElemNominal(2, 1), "");
  EXPECT_EQ(T.ElemNominal(0, 1), "");
  EXPECT_EQ(T.ElemNominal(1, 2), "");
  T.SetMScaleType(1, TMScaleType::stOrdinal);
  T.NumericData->SetElem(1, 1, 1.0);
  EXPECT_EQ(T.ElemNominal(1, 1), "red");
}

// Resize(1, 3) gives one column of three rows. SetElemNominal compares labels ignoring case, so
// "abc" matches "ABC" in slot 2, the cell gets 2.0, no slot is filled, and the write notifies like
// SetElem.
TEST(TDataTableModel, SetElemNominalFindsIgnoringCaseOrTakesTheFirstFreeSlot) {
  TDataTable T;
  T.SetName("Tab");
  T.Resize(1, 3);
  T.SetMScaleType(1, TMScaleType::stNominal);
  T.SetNominalID(1, 1, "one");
  T.SetNominalID(1, 2, "ABC");
  T.SetNominalID(1, 4, "four");
  EventLog Log(T);
  T.SetElemNominal(1, 1, "abc");
  EXPECT_EQ(T.Elem(1, 1), 2.0);
  EXPECT_EQ(T.NominalID(1, 3), "");  // no slot added
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data", "data"}));
  T.SetElemNominal(1, 2, "newlabel-too-long");  // first free slot is 3, label cut to 10
  EXPECT_EQ(T.Elem(1, 2), 3.0);
  EXPECT_EQ(T.NominalID(1, 3), "newlabel-t");
  // The label was stored cut, and an uppercase query finds it when case is ignored.
  EXPECT_EQ(T.OrdinalOfNominalID(1, "NEWLABEL-T", true), 3);
  T.SetElemNominal(1, 3, "newlabel-txx");  // the same label once cut
  // "newlabel-txx" cut to ten is "newlabel-t", which already sits in slot 3; the next free slot,
  // 5, stays empty.
  EXPECT_EQ(T.Elem(1, 3), 3.0);
  EXPECT_EQ(T.NominalID(1, 5), "");
  // Filling a slot this way never changes the column's scale.
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stNominal);
  // Outside: nothing.
  Log.Clear();
  // Column 2 and row 4 both lie outside the 1 x 3 table: no event is logged and "x" is not put in
  // any slot.
  T.SetElemNominal(2, 1, "x");
  T.SetElemNominal(1, 4, "x");
  EXPECT_TRUE(Log.Events.empty());
  EXPECT_EQ(T.OrdinalOfNominalID(1, "x", false), 0);
}

// With all 50 slots holding labels, a new label raises ENUVDataTableError. Its message names the
// component set through SetName. The cell value, all slots and the log are unchanged afterwards.
TEST(TDataTableModel, SetElemNominalWithAllSlotsTakenRaisesAndChangesNothing) {
  TDataTable T;
  T.SetName("Tab");
  T.SetMScaleType(1, TMScaleType::stNominal);
  for (int k = 1; k <= 50; ++k) T.SetNominalID(1, k, "L" + std::to_string(k));
  T.SetElem(1, 1, 7.0);
  EventLog Log(T);
  try {
    T.SetElemNominal(1, 1, "fresh");
    FAIL() << "no exception";
  } catch (const ENUVDataTableError& E) {
    EXPECT_STREQ(E.what(), "Component \"Tab\": number of available nominal values exceeded");
  }
  EXPECT_EQ(T.Elem(1, 1), 7.0);
  for (int k = 1; k <= 50; ++k) EXPECT_EQ(T.NominalID(1, k), "L" + std::to_string(k));
  EXPECT_TRUE(Log.Events.empty());
  // A present label still works.
  T.SetElemNominal(1, 1, "l50");
  EXPECT_EQ(T.Elem(1, 1), 50.0);
}

// On an interval column, SetElemNominal still fills the first free slot and writes its ordinal,
// but NominalID shows no labels while the column is not categorical.
TEST(TDataTableModel, SetElemNominalOnANumericColumnFillsSlotsButKeepsTheScale) {
  TDataTable T;
  T.SetElemNominal(1, 1, "a");
  EXPECT_EQ(T.NumericData->Elem(1, 1), 1.0);
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stInterval);
  EXPECT_EQ(T.NominalID(1, 1), "");  // labels of a numeric column do not show
  // The lookup finds nothing in a numeric column, so the same label takes slot 2.
  T.SetElemNominal(1, 1, "a");
  EXPECT_EQ(T.NumericData->Elem(1, 1), 2.0);
  // After the switch to nominal both slots hold "a": going through a numeric column twice made a
  // duplicate label.
  T.SetMScaleType(1, TMScaleType::stNominal);
  EXPECT_EQ(T.NominalID(1, 1), "a");
  EXPECT_EQ(T.NominalID(1, 2), "a");
}

// SetCellState logs "states" only when the new value differs from the stored one, so the repeated
// 0x44 adds nothing. Cells outside the table are neither written nor logged.
TEST(TDataTableModel, CellStateSetterFiresOnlyOnChange) {
  TDataTable T;
  T.Resize(2, 2);
  EventLog Log(T);
  T.SetCellState(1, 2, 0);  // the stored value
  EXPECT_TRUE(Log.Events.empty());
  T.SetCellState(1, 2, 0x44);
  EXPECT_EQ(T.CellState(1, 2), 0x44);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"states"}));
  T.SetCellState(1, 2, 0x44);
  EXPECT_EQ(Log.Count("states"), 1);
  T.SetCellState(3, 1, 1);
  T.SetCellState(1, 0, 1);
  EXPECT_EQ(T.CellState(3, 1), 0);
  EXPECT_EQ(Log.Count("states"), 1);
}

// The cases give the bit rules: IsNumber holds only when bits 1 and 2 are both clear, IsEmpty
// follows bit 2, and IsImputed follows bit 32. Bits 4, 8, 16, 64 and 128 affect none of them; for
// example, 34 is empty and imputed, not a number.
TEST(TDataTableModel, StateBitReaders) {
  struct Case {
    uint8_t State;
    bool Number, Empty, Imputed;
  };
  const Case Cases[] = {
      {0, true, false, false},     {1, false, false, false},   {2, false, true, false},
      {3, false, true, false},     {4 | 8 | 16, true, false, false}, {32, true, false, true},
      {64 | 128, true, false, false}, {255, false, true, true},  {34, false, true, true},
  };
  TDataTable T;
  for (const Case& C : Cases) {
    T.SetCellState(1, 1, C.State);
    EXPECT_EQ(T.IsNumber(1, 1), C.Number) << int(C.State);
    EXPECT_EQ(T.IsEmpty(1, 1), C.Empty) << int(C.State);
    EXPECT_EQ(T.IsImputed(1, 1), C.Imputed) << int(C.State);
  }
  // All three readers answer false for cells outside the table.
  EXPECT_FALSE(T.IsNumber(2, 1));
  EXPECT_FALSE(T.IsEmpty(0, 0));
  EXPECT_FALSE(T.IsImputed(1, 2));
}

// Each setter flips one bit and keeps the others (64 and 1 survive). It logs "states" then "data"
// when the bit changes, only "data" when it doesn't, and nothing for outside cells.
TEST(TDataTableModel, SetIsEmptyAndSetIsImputedTouchOneBitAndFireTwoEvents) {
  TDataTable T;
  T.SetCellState(1, 1, 64 | 1);
  EventLog Log(T);
  T.SetIsEmpty(1, 1, true);
  EXPECT_EQ(T.CellState(1, 1), 64 | 1 | 2);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"states", "data"}));
  Log.Clear();
  T.SetIsEmpty(1, 1, true);  // no state change: only the data notification
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data"}));
  T.SetIsImputed(1, 1, true);
  EXPECT_EQ(T.CellState(1, 1), 64 | 1 | 2 | 32);
  T.SetIsEmpty(1, 1, false);
  T.SetIsImputed(1, 1, false);
  EXPECT_EQ(T.CellState(1, 1), 64 | 1);
  Log.Clear();
  T.SetIsEmpty(2, 1, true);
  T.SetIsImputed(1, 2, true);
  EXPECT_TRUE(Log.Events.empty());
}

// The table is 3 columns by 2 rows, and a mask matches a cell if any of its bits are set. Row 1
// with mask 4|2 matches column 1 (state 4) and column 3 (state 64|2), giving 2. A zero mask or an
// index outside the table gives false and 0.
TEST(TDataTableModel, RowAndColumnStateQueries) {
  TDataTable T;
  T.Resize(3, 2);
  T.SetCellState(1, 1, 4);
  T.SetCellState(2, 1, 64);
  T.SetCellState(3, 1, 64 | 2);
  T.SetCellState(3, 2, 128);
  struct Case {
    int Index;
    uint8_t Mask;
    bool RowHas;
    int RowCount;
  };
  const Case Rows[] = {{1, 64, true, 2},  {1, 4 | 2, true, 2}, {1, 128, false, 0},
                       {2, 128, true, 1}, {2, 64, false, 0},   {3, 255, false, 0},
                       {0, 255, false, 0}, {1, 0, false, 0}};
  for (const Case& C : Rows) {
    EXPECT_EQ(T.IfRowHasCellState(C.Index, C.Mask), C.RowHas) << C.Index << ' ' << int(C.Mask);
    EXPECT_EQ(T.CountMarkedCellsInRow(C.Index, C.Mask), C.RowCount) << C.Index << ' ' << int(C.Mask);
  }
  // Cols reuses the RowHas and RowCount fields for the column results; column 3 with 64|128
  // matches both of its cells.
  const Case Cols[] = {{3, 128, true, 1}, {3, 64 | 128, true, 2}, {1, 64, false, 0},
                       {2, 64, true, 1},  {4, 255, false, 0},    {0, 1, false, 0}};
  for (const Case& C : Cols) {
    EXPECT_EQ(T.IfColHasCellState(C.Index, C.Mask), C.RowHas) << C.Index << ' ' << int(C.Mask);
    EXPECT_EQ(T.CountMarkedCellsInColumn(C.Index, C.Mask), C.RowCount) << C.Index << ' ' << int(C.Mask);
  }
}

// ExchangeMarkings swaps bits 64 and 128 in each cell, so 64|2 becomes 128|2, a cell with both
// stays as it is, and 128|1 becomes 64|1. InvertCellStates XORs the mask, so (64|2) ^ 0x0F =
// 64|0x0D. UnmarkAllCells turns 0xFF into 0x3F, clearing only those two bits.
TEST(TDataTableModel, WholeTableStateOperations) {
  TDataTable T;
  T.Resize(2, 1);
  EventLog Log(T);
  T.SetCellState(1, 1, 64 | 2);
  T.SetCellState(2, 1, 128 | 64 | 5);
  Log.Clear();
  T.ExchangeMarkings();
  EXPECT_EQ(T.CellState(1, 1), 128 | 2);
  EXPECT_EQ(T.CellState(2, 1), 128 | 64 | 5);
  T.SetCellState(2, 1, 128 | 1);
  T.ExchangeMarkings();
  EXPECT_EQ(T.CellState(1, 1), 64 | 2);
  EXPECT_EQ(T.CellState(2, 1), 64 | 1);
  T.InvertCellStates(0x0F);
  EXPECT_EQ(T.CellState(1, 1), 64 | 0x0D);
  EXPECT_EQ(T.CellState(2, 1), 64 | 0x0E);
  T.SetAllCellStates(0xFF);
  T.UnmarkAllCells();
  EXPECT_EQ(T.CellState(1, 1), 0x3F);
  EXPECT_EQ(T.CellState(2, 1), 0x3F);
  // Six entries: five whole-table operations plus the SetCellState at 295, which changed the
  // stored value.
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"states", "states", "states", "states", "states", "states"}));
  // Once each also on a table without cells.
  T.Resize(0, 3);
  Log.Clear();
  T.SetAllCellStates(1);
  T.UnmarkAllCells();
  T.InvertCellStates(1);
  T.ExchangeMarkings();
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"states", "states", "states", "states"}));
}

// SetMScaleType logs "setup" for columns that exist. Reads outside give stUnknown, and a write to
// column 3 of 2 logs nothing.
TEST(TDataTableModel, ScaleTypeAccessors) {
  TDataTable T;
  T.Resize(2, 1);
  EventLog Log(T);
  T.SetMScaleType(2, TMScaleType::stRatio);
  EXPECT_EQ(T.MScaleType(2), TMScaleType::stRatio);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"setup"}));
  EXPECT_EQ(T.MScaleType(0), TMScaleType::stUnknown);
  EXPECT_EQ(T.MScaleType(3), TMScaleType::stUnknown);
  T.SetMScaleType(3, TMScaleType::stNominal);
  EXPECT_EQ(Log.Events.size(), 1u);
  // An ordinal past stRatio is stored as stUnknown.
  T.SetMScaleType(1, static_cast<TMScaleType>(9));
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stUnknown);
  // Changing the scale leaves values and labels alone.
  T.SetMScaleType(1, TMScaleType::stNominal);
  T.SetNominalID(1, 1, "x");
  T.NumericData->SetElem(1, 1, 1.5);
  T.SetMScaleType(1, TMScaleType::stRatio);
  EXPECT_EQ(T.Elem(1, 1), 1.5);
  T.SetMScaleType(1, TMScaleType::stOrdinal);
  EXPECT_EQ(T.NominalID(1, 1), "x");
  EXPECT_EQ(T.ListOfCategorialVars(), (TIntArray{1}));
  T.SetMScaleType(2, TMScaleType::stNominal);
  EXPECT_EQ(T.ListOfCategorialVars(), (TIntArray{1, 2}));
}

// The lookup returns the first matching slot, or 0. Case-sensitive search tells "Apple" (3) from
// "apple" (5), but ignoring case both find 3. The query is cut to ten characters first, so
// "0123456789abc" matches slot 7, and an empty query never matches.
TEST(TDataTableModel, OrdinalOfNominalID) {
  TDataTable T;
  T.Resize(2, 1);
  T.SetMScaleType(1, TMScaleType::stNominal);
  T.SetNominalID(1, 3, "Apple");
  T.SetNominalID(1, 5, "apple");
  T.SetNominalID(1, 7, "0123456789");
  struct Case {
    const char* ID;
    bool IgnoreCase;
    int Want;
  };
  const Case Cases[] = {
      {"Apple", false, 3}, {"apple", false, 5}, {"APPLE", false, 0}, {"APPLE", true, 3},
      {"apple", true, 3},  {"Appl", true, 0},   {"", true, 0},      {"0123456789abc", false, 7},
      {"pear", true, 0},
  };
  for (const Case& C : Cases) EXPECT_EQ(T.OrdinalOfNominalID(1, C.ID, C.IgnoreCase), C.Want) << C.ID;
  EXPECT_EQ(T.OrdinalOfNominalID(0, "Apple", true), 0);
  EXPECT_EQ(T.OrdinalOfNominalID(3, "Apple", true), 0);
  // A numeric column finds nothing, even with the label in a slot.
  T.SetMScaleType(1, TMScaleType::stInterval);
  EXPECT_EQ(T.OrdinalOfNominalID(1, "Apple", true), 0);
  T.SetMScaleType(1, TMScaleType::stOrdinal);
  EXPECT_EQ(T.OrdinalOfNominalID(1, "Apple", false), 3);
}

// AddNominalID returns the slot of a label already present (ignoring case) without any change.
// Otherwise it stores the label cut to ten in the first free slot, sets the column to stNominal
// and logs one "setup". It returns 0 for columns outside the table.
TEST(TDataTableModel, AddNominalID) {
  TDataTable T;
  T.Resize(3, 1);
  T.SetMScaleType(1, TMScaleType::stOrdinal);
  EventLog Log(T);
  EXPECT_EQ(T.AddNominalID(1, "low"), 1);
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stNominal);  // ordinal becomes nominal
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"setup"}));
  EXPECT_EQ(T.AddNominalID(1, "LOW"), 1);  // found: nothing changes
  EXPECT_EQ(Log.Events.size(), 1u);
  // Slot 1 is taken, so the new label goes to slot 2.
  EXPECT_EQ(T.AddNominalID(1, "high-and-higher"), 2);
  EXPECT_EQ(T.NominalID(1, 2), "high-and-h");
  EXPECT_EQ(T.AddNominalID(2, "x"), 1);  // a numeric column becomes nominal
  EXPECT_EQ(T.MScaleType(2), TMScaleType::stNominal);
  EXPECT_EQ(T.AddNominalID(0, "x"), 0);
  EXPECT_EQ(T.AddNominalID(4, "x"), 0);
  // All 50 slots taken: 0, nothing changes.
  T.SetMScaleType(3, TMScaleType::stOrdinal);
  for (int k = 1; k <= 50; ++k) T.SetNominalID(3, k, "v" + std::to_string(k));
  Log.Clear();
  EXPECT_EQ(T.AddNominalID(3, "more"), 0);
  EXPECT_EQ(T.MScaleType(3), TMScaleType::stOrdinal);
  EXPECT_EQ(T.NominalID(3, 50), "v50");
  EXPECT_TRUE(Log.Events.empty());
  // A label already present is still found when the slots are full.
  EXPECT_EQ(T.AddNominalID(3, "V7"), 7);
}

// SetNominalID takes slots 1..50 of existing columns. On a numeric column a non-empty label is not
// stored, yet "setup" is still logged. A slot or column out of range logs nothing.
TEST(TDataTableModel, SetNominalIDAndClearNominalIDs) {
  TDataTable T;
  T.Resize(2, 1);
  T.SetMScaleType(1, TMScaleType::stNominal);
  EventLog Log(T);
  T.SetNominalID(1, 50, "fifty");
  EXPECT_EQ(T.NominalID(1, 50), "fifty");
  T.SetNominalID(2, 1, "refused");  // non-empty label in a numeric column: not stored
  T.SetMScaleType(2, TMScaleType::stNominal);
  EXPECT_EQ(T.NominalID(2, 1), "");
  EXPECT_EQ(Log.Count("setup"), 3);  // both SetNominalID calls fired, and the scale change
  T.SetNominalID(1, 0, "x");
  T.SetNominalID(1, 51, "x");
  T.SetNominalID(3, 1, "x");
  EXPECT_EQ(Log.Count("setup"), 3);
  EXPECT_EQ(T.NominalID(1, 0), "");
  EXPECT_EQ(T.NominalID(1, 51), "");
  // An empty label frees a slot in any column.
  T.SetMScaleType(1, TMScaleType::stRatio);
  T.SetNominalID(1, 50, "");
  T.SetMScaleType(1, TMScaleType::stNominal);
  EXPECT_EQ(T.NominalID(1, 50), "");
  T.SetNominalID(1, 1, "a");
  T.SetNominalID(1, 2, "b");
  Log.Clear();
  // ClearNominalIDs empties every slot with one "setup" and keeps the scale; column 3 of 2 is
  // ignored.
  T.ClearNominalIDs(1);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"setup"}));
  EXPECT_EQ(T.NominalID(1, 1), "");
  EXPECT_EQ(T.NominalID(1, 2), "");
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stNominal);
  T.ClearNominalIDs(3);
  EXPECT_EQ(Log.Events.size(), 1u);
}

// Names are cut to 50 characters. A row name keeps its surrounding spaces: "  Mixed Case " gives
// the maximum length of 13.
TEST(TDataTableModel, NamesAreCutAndFound) {
  TDataTable T;
  T.Resize(3, 2);
  EXPECT_EQ(T.ColName(3), "C-3");
  EXPECT_EQ(T.RowName(2), "R-2");
  EventLog Log(T);
  const std::string Long(60, 'x');
  T.SetColName(1, Long);
  EXPECT_EQ(T.ColName(1), std::string(50, 'x'));
  T.SetRowName(1, "  Mixed Case ");
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"names", "names"}));
  T.SetColName(4, "no");
  T.SetRowName(0, "no");
  EXPECT_EQ(Log.Events.size(), 2u);
  EXPECT_EQ(T.ColName(0), "");
  EXPECT_EQ(T.RowName(3), "");
  EXPECT_EQ(T.MaxColNameLength(), 50);
  EXPECT_EQ(T.MaxRowNameLength(), 13);
  struct Case {
    const char* ID;
    int Col;
  };
  // Lookups trim spaces from both sides and ignore case, so " c-2 " finds column 2. A tab is not
  // trimmed, a prefix such as "C-" does not match, and an empty name finds nothing.
  const Case Cases[] = {{" c-2 ", 2}, {"C-2", 2}, {"c-3", 3}, {"C-", 0}, {"\tc-2", 0}, {"", 0}};
  for (const Case& C : Cases) EXPECT_EQ(T.FindColIndex(C.ID), C.Col) << C.ID;
  // 70 'X' cut to 50 matches the 50 'x' of column 1 ignoring case.
  EXPECT_EQ(T.FindColIndex(std::string(70, 'X')), 1);  // both cut to 50
  EXPECT_EQ(T.FindRowIndex("mixed case"), 1);
  EXPECT_EQ(T.FindRowIndex("MIXED CASE   "), 1);
  EXPECT_EQ(T.FindRowIndex("r-2"), 2);
  EXPECT_EQ(T.FindRowIndex("mixedcase"), 0);
  // With no rows and no columns the maximum lengths are 0 and no name is found.
  T.Resize(0, 0);
  EXPECT_EQ(T.MaxColNameLength(), 0);
  EXPECT_EQ(T.MaxRowNameLength(), 0);
  EXPECT_EQ(T.FindColIndex("C-1"), 0);
}

// Attributes take any int, including INT_MIN. Column 3 of 2 and row 0 are ignored without logging,
// so the two entries come from the valid writes.
TEST(TDataTableModel, Attributes) {
  TDataTable T;
  T.Resize(2, 3);
  EventLog Log(T);
  T.SetColAttrib(2, -17);
  T.SetRowAttrib(3, INT_MIN);
  EXPECT_EQ(T.ColAttrib(2), -17);
  EXPECT_EQ(T.RowAttrib(3), INT_MIN);
  T.SetColAttrib(3, 5);
  T.SetRowAttrib(0, 5);
  EXPECT_EQ(T.ColAttrib(3), 0);
  EXPECT_EQ(T.RowAttrib(0), 0);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"attrib", "attrib"}));
  Log.Clear();
  // The bulk setters fill every column or every row with one "attrib" entry each.
  T.SetColAttributes(9);
  T.SetRowAttributes(-4);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"attrib", "attrib"}));
  for (int c = 1; c <= 2; ++c) EXPECT_EQ(T.ColAttrib(c), 9);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(T.RowAttrib(r), -4);
}

// On the 10-row table, reversed bounds are swapped and the result is clamped to 1..10: {7,3} gives
// 3..7, {5,0} gives 1..5, and {0,0} or INT_MIN..INT_MAX give the whole 1..10. {12,11} lies above
// the table and collapses to 10..10.
TEST(TDataTableModel, MakeValidRanges) {
  struct Case {
    int Low, High, WantLow, WantHigh;
  };
  const Case Cases[] = {{0, 0, 1, 10},  {7, 3, 3, 7},    {-5, 99, 1, 10}, {3, 3, 3, 3},
                        {0, 4, 1, 4},   {12, 11, 10, 10}, {5, 0, 1, 5},   {INT_MIN, INT_MAX, 1, 10}};
  TDataTable T;
  T.Resize(2, 10);
  for (const Case& C : Cases) {
    int Lo = C.Low, Hi = C.High;
    T.MakeValidRowRange(Lo, Hi);
    EXPECT_EQ(Lo, C.WantLow) << C.Low << ' ' << C.High;
    EXPECT_EQ(Hi, C.WantHigh) << C.Low << ' ' << C.High;
  }
  int Lo = 0, Hi = 0;
  T.MakeValidColRange(Lo, Hi);
  EXPECT_EQ(Lo, 1);
  EXPECT_EQ(Hi, 2);
  // Without columns every range is empty.
  T.Resize(0, 10);
  for (const Case& C : Cases) {
    Lo = C.Low;
    Hi = C.High;
    T.MakeValidColRange(Lo, Hi);
    EXPECT_GT(Lo, Hi);
  }
}

TEST(TDataTableModel, CommentDropsControlCharacters) {
  TDataTable T;
  EventLog Log(T);
  // CR, LF, tab and DEL are removed, while bytes above 0x7F stay, so the UTF-8 é keeps both its
  // bytes; a single "setup" is logged.
  T.SetComment("line 1\r\nline\t2\x7f\xc3\xa9");
  EXPECT_EQ(T.Comment(), "line 1line2\xc3\xa9");
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"setup"}));
}

TEST(TDataTableModel, NotificationProceduresFireTheirEvents) {
  TDataTable T;
  // Each Changed method calls its handler when one is set. DataHasChanged from any matrix logs
  // "data", and PercDone passes the percentage through as "percent 42".
  T.ChangedData();  // no handler: nothing happens
  EventLog Log(T);
  T.ChangedData();
  T.ChangedSetup();
  T.ChangedNames();
  T.ChangedAttrib();
  T.ChangedCellStates();
  TMatrix Other;
  T.DataHasChanged(&Other);
  T.PercDone(&Other, 42);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"data", "setup", "names", "attrib", "states", "data",
                                                   "percent 42"}));
}

// Switching the 2 x 2 table to a 3 x 4 matrix logs the resize twice with old and new sizes, then
// data, setup, names, attrib and states. Items inside the old size survive (the name, row
// attribute, state and labels), new ones get defaults, and every scale becomes stInterval.
TEST(TDataTableModel, AssignAnotherDataMatrixFiresInOrderAndKeepsSurvivingItems) {
  auto M = std::make_unique<TMatrix>();
  M->Resize(3, 4);
  M->SetElem(3, 4, 34.0);
  M->SetElem(1, 1, 1.5);
  {
    TDataTable T;
    T.Resize(2, 2);
    T.SetColName(1, "keep");
    T.SetRowAttrib(2, 8);
    T.SetCellState(2, 2, 32);
    T.SetMScaleType(1, TMScaleType::stNominal);
    T.SetNominalID(1, 1, "lab");
    EventLog Log(T);
    T.AssignAnotherDataMatrix(M.get());
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"resize 2 2 3 4", "resize 2 2 3 4", "data", "setup", "names",
                                                     "attrib", "states"}));
    EXPECT_EQ(T.NumericData(), M.get());
    EXPECT_EQ(T.NrOfColumns(), 3);
    EXPECT_EQ(T.NrOfRows(), 4);
    EXPECT_EQ(T.Elem(3, 4), 34.0);
    EXPECT_EQ(T.Elem(1, 1), 1.5);  // every column is stInterval now: no rounding
    EXPECT_EQ(T.ColName(1), "keep");
    EXPECT_EQ(T.ColName(3), "C-3");
    EXPECT_EQ(T.RowAttrib(2), 8);
    EXPECT_EQ(T.CellState(2, 2), 32);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(T.MScaleType(c), TMScaleType::stInterval);
    T.SetMScaleType(1, TMScaleType::stNominal);
    EXPECT_EQ(T.NominalID(1, 1), "lab");  // labels stayed
    // The table works on the caller's matrix: writes and size changes reach it.
    Log.Clear();
    // The table has hooked the external matrix, so a direct write reaches its OnChange.
    M->SetElem(2, 2, 5.0);
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"data"}));
    T.SetElem(1, 2, 12.0);
    EXPECT_EQ(M->Elem(1, 2), 12.0);
    // Resize goes through to the caller's matrix.
    T.Resize(5, 1);
    EXPECT_EQ(M->NrOfColumns(), 5);
    EXPECT_EQ(M->NrOfRows(), 1);
    // The same size once more: OnResize fires once, with equal counts.
    Log.Clear();
    T.AssignAnotherDataMatrix(M.get());
    // At an unchanged size the resize entry appears once.
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"resize 5 1 5 1", "data", "setup", "names", "attrib", "states"}));
  }
  // The table is gone; the matrix lives on without its handlers.
  EXPECT_FALSE(M->OnChange());
  EXPECT_FALSE(M->OnSortExchange());
  EXPECT_EQ(M->Elem(1, 2), 0.0);  // the table's last resize to 5 x 1 dropped row 2
  // Cell (1,1) lay inside every size used and keeps its value.
  EXPECT_EQ(M->Elem(1, 1), 1.5);
}

TEST(TDataTableModel, AssignAnotherDataMatrixEdgeCases) {
  TMatrix A, B;  // declared first: they outlive the table that uses them
  TDataTable T;
  // A null matrix is ignored and the own matrix stays in place.
  T.AssignAnotherDataMatrix(nullptr);  // nothing
  EXPECT_NE(T.NumericData(), nullptr);
  // Its own matrix: stays owned (ASan reports a double free or a leak otherwise).
  TMatrix* Own = T.NumericData;
  T.AssignAnotherDataMatrix(Own);
  EXPECT_EQ(T.NumericData(), Own);
  T.SetElem(1, 1, 3.0);
  EXPECT_EQ(Own->Elem(1, 1), 3.0);
  // A second external matrix releases the first one.
  T.AssignAnotherDataMatrix(&A);
  T.AssignAnotherDataMatrix(&B);
  EXPECT_FALSE(A.OnChange());
  EXPECT_FALSE(A.OnSortExchange());
  EXPECT_TRUE(B.OnChange());
  EventLog Log(T);
  A.SetElem(1, 1, 1.0);
  EXPECT_TRUE(Log.Events.empty());
}

// Resizing the matrix directly logs the resize then "data". The table grows its names and states
// to 3 x 2, keeping state 9 and giving new cells 0.
TEST(TDataTableModel, AMatrixResizedDirectlyIsAdopted) {
  TDataTable T;
  T.SetCellState(1, 1, 9);
  EventLog Log(T);
  T.NumericData->Resize(3, 2);
  EXPECT_EQ(Log.Events, (std::vector<std::string>{"resize 1 1 3 2", "data"}));
  EXPECT_EQ(T.NrOfColumns(), 3);
  EXPECT_EQ(T.NrOfRows(), 2);
  EXPECT_EQ(T.ColName(3), "C-3");
  EXPECT_EQ(T.CellState(1, 1), 9);
  EXPECT_EQ(T.CellState(3, 2), 0);
}

TEST(TDataTableModel, AMatrixResizedBehindTheTablesBackIsSafe) {
  // TMatrix::Assign changes the size without OnChange (and takes over the other's
  // handlers): the table catches up on its next operation and never reads or writes
  // beyond its arrays.
  TDataTable T;
  T.Resize(2, 2);
  TMatrix Big;
  Big.Resize(5, 6);
  Big.Fill(1.0);
  // Big's 5 x 6 size reaches the matrix while the table's own arrays are still 2 x 2.
  T.NumericData->Assign(&Big);
  T.SetCellState(2, 2, 1);
  EXPECT_EQ(T.Elem(2, 2), 1.0);
  // InsertRow first adopts 5 x 6 and then adds a row, giving 7 rows, and the state set at (2,2)
  // moves down to (2,3).
  T.InsertRow(1);
  EXPECT_EQ(T.NrOfColumns(), 5);
  EXPECT_EQ(T.NrOfRows(), 7);
  EXPECT_EQ(T.NumericData->NrOfRows(), 7);
  EXPECT_EQ(T.CellState(2, 3), 1);
  T.NumericData->Assign(&Big);  // shrinks again: 5 x 6
  // These calls pass a null sender and some indices outside 5 x 6 (99, -5); the test checks only
  // that they complete.
  T.SortRowAttributes(true, 0, 0, 0, 0);
  T.ExchangeDuringSort(nullptr, 1, 1, 5, 1, 100);
  T.ExchangeDuringSort(nullptr, 2, 1, 99, -5, 100);
  // RemoveColumn works on the adopted 5 columns, and table and matrix both end with 4.
  T.RemoveColumn(1);
  EXPECT_EQ(T.NrOfColumns(), 4);
  EXPECT_EQ(T.NumericData->NrOfColumns(), 4);
}

}  // namespace
}  // namespace nuv
