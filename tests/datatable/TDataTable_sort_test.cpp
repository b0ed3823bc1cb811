// TDataTable sorted by values: states travel with the values, names and attributes
// with IncludeHeaders, also in sorts of the matrix called directly; the table's own
// path (no exchange handler) leaves the same table as the exchange-by-exchange path.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TableTestUtil.h"
#include "nuv/Nuv_datatable.h"

namespace nuv {
namespace {

using nuvtest::EventLog;
using nuvtest::Snap;
using nuvtest::TableSnapshot;
using Strings = std::vector<std::string>;

// Reads column c straight from the matrix, rows 1 to NrOfRows, so a sort can be checked by the
// values alone.
std::vector<double> Column(TDataTable& T, int c) {
  std::vector<double> V;
  for (int r = 1; r <= T.NrOfRows(); ++r) V.push_back(T.NumericData->Elem(c, r));
  return V;
}

// Widens each uint8_t state to int, so a failed comparison prints numbers rather than characters.
std::vector<int> StatesOf(const TDataTable& T, int c) {
  std::vector<int> V;
  for (int r = 1; r <= T.NrOfRows(); ++r) V.push_back(T.CellState(c, r));
  return V;
}

Strings RowNames(const TDataTable& T) {
  Strings V;
  for (int r = 1; r <= T.NrOfRows(); ++r) V.push_back(T.RowName(r));
  return V;
}

// Keys 3, 1, 4, 2 in column 1 and ten times them in column 2; states equal to the
// values in column 1 and to 11 times the key in column 2; row attributes 100 r.
void KeyTable(TDataTable& T) {
  // Two columns by four rows, column first, as in SetElem(c, r). A state of 11 times key 4 is 44,
  // which fits in uint8_t.
  T.Resize(2, 4);
  const int Keys[4] = {3, 1, 4, 2};
  for (int r = 1; r <= 4; ++r) {
    T.NumericData->SetElem(1, r, Keys[r - 1]);
    T.NumericData->SetElem(2, r, 10 * Keys[r - 1]);
    T.SetCellState(1, r, static_cast<uint8_t>(Keys[r - 1]));
    T.SetCellState(2, r, static_cast<uint8_t>(11 * Keys[r - 1]));
    T.SetRowAttrib(r, 100 * r);
  }
}

TEST(TDataTableSort, StatesTravelWithTheValuesHeadersOnlyWhenAsked) {
  // Runs each check twice: once with no exchange handler, so the table sorts on its own, and once
  // exchange by exchange.
  for (const bool WithHandler : {false, true}) {
    TDataTable T;
    KeyTable(T);
    EventLog Log(T);
    // The EventLog is built first and records exchanges through the handler. Clearing the handler
    // afterwards forces the table's own path, while the "data" event is still logged.
    if (!WithHandler) T.SetOnSortExchange(nullptr);
    // Key column 1, ascending, bounds 0 for the whole table, headers off. Names and attributes
    // therefore stay in row order: row 1 keeps attribute 100.
    T.SortRows(1, true, 0, 0, 0, 0, false);
    EXPECT_EQ(Column(T, 1), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Column(T, 2), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(StatesOf(T, 1), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(StatesOf(T, 2), (std::vector<int>{11, 22, 33, 44}));
    EXPECT_EQ(RowNames(T), (Strings{"R-1", "R-2", "R-3", "R-4"}));
    EXPECT_EQ(T.RowAttrib(1), 100);
    // One OnChange from the matrix at the end; with a handler every exchange first.
    EXPECT_EQ(Log.Events.back(), "data");
    EXPECT_EQ(Log.Count("data"), 1);
    // An exchange event reads "sort W I1 I2 First Last", with W 2 for rows and First..Last the
    // columns of the block.
    if (WithHandler) {
      // 3 1 4 2: gap 2 exchanges (1, 3)? no (3 < 4); (2, 4)? no (1 < 2); gap 1:
      // (1, 2) -> 1 3 4 2, (3, 4) -> 1 3 2 4; next pass (2, 3) -> 1 2 3 4; then none.
      EXPECT_EQ(Log.Events, (Strings{"sort 2 1 2 1 2", "sort 2 3 4 1 2", "sort 2 2 3 1 2", "data"}));
    }
    // Descending with the headers.
    Log.Clear();
    // The headers sort leaves each row's attribute in place: 100, 200, 300, 400. Key 4 sits in row
    // 4 with attribute 400, so both its name and its attribute move to row 1.
    T.SortRows(2, false, 0, 0, 0, 0, true);
    EXPECT_EQ(Column(T, 1), (std::vector<double>{4, 3, 2, 1}));
    EXPECT_EQ(StatesOf(T, 2), (std::vector<int>{44, 33, 22, 11}));
    EXPECT_EQ(RowNames(T), (Strings{"R-4", "R-3", "R-2", "R-1"}));
    EXPECT_EQ(T.RowAttrib(1), 400);
    // With headers on, the order at the end is data, then names, then attributes.
    EXPECT_EQ(Log.Events[Log.Events.size() - 3], "data");
    EXPECT_EQ(Log.Events[Log.Events.size() - 2], "names");
    EXPECT_EQ(Log.Events.back(), "attrib");
  }
}

// The block is column 2 only, so key column 1's values are reordered but its states are not. Names
// follow the key order: original rows 2, 4, 1, 3 hold keys 1, 2, 3, 4.
TEST(TDataTableSort, AKeyColumnOutsideTheBlockMovesItsValuesButNotItsStates) {
  for (const bool WithHandler : {false, true}) {
    TDataTable T;
    KeyTable(T);
    // A handler that does nothing still sends the sort down the exchange-by-exchange path.
    if (WithHandler) T.SetOnSortExchange([](TObject*, uint8_t, int, int, int, int) {});
    T.SortRows(1, true, 2, 0, 2, 0, true);  // block: column 2 only
    EXPECT_EQ(Column(T, 1), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Column(T, 2), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(StatesOf(T, 1), (std::vector<int>{3, 1, 4, 2}));  // outside First..Last
    EXPECT_EQ(StatesOf(T, 2), (std::vector<int>{11, 22, 33, 44}));
    EXPECT_EQ(RowNames(T), (Strings{"R-2", "R-4", "R-1", "R-3"}));
  }
}

// Row 1 holds keys 5, -1, 2, so ascending order takes columns 2, 3, 1. Column 1 ends in place 3
// with its value 10, state 1, name, scale and label. Column 2's attribute 2 and interval scale
// land in column 1.
TEST(TDataTableSort, SortColsCarriesStatesAndWithHeadersScalesAndLabels) {
  for (const bool WithHandler : {false, true}) {
    TDataTable T;
    T.Resize(3, 2);
    const double Keys[3] = {5, -1, 2};
    for (int c = 1; c <= 3; ++c) {
      T.NumericData->SetElem(c, 1, Keys[c - 1]);
      T.NumericData->SetElem(c, 2, 10 * c);
      T.SetCellState(c, 2, static_cast<uint8_t>(c));
      T.SetColAttrib(c, c);
    }
    T.SetMScaleType(1, TMScaleType::stOrdinal);
    T.SetNominalID(1, 1, "lab");
    if (WithHandler) T.SetOnSortExchange([](TObject*, uint8_t, int, int, int, int) {});
    T.SortCols(1, true, 0, 0, 0, 0, true);
    EXPECT_EQ(T.NumericData->Elem(1, 1), -1.0);
    EXPECT_EQ(T.NumericData->Elem(3, 1), 5.0);
    EXPECT_EQ(T.NumericData->Elem(3, 2), 10.0);
    EXPECT_EQ(T.CellState(3, 2), 1);
    EXPECT_EQ(T.ColName(3), "C-1");
    EXPECT_EQ(T.ColAttrib(1), 2);
    EXPECT_EQ(T.MScaleType(3), TMScaleType::stOrdinal);
    EXPECT_EQ(T.NominalID(3, 1), "lab");
    EXPECT_EQ(T.MScaleType(1), TMScaleType::stInterval);
  }
}

TEST(TDataTableSort, DirectSortsOfTheMatrixFollowTheLastTableSort) {
  TDataTable T;
  KeyTable(T);
  // Right after construction, a direct sort of the matrix moves states but not names.
  T.NumericData->SortRows(1, true, 0, 0, 0, 0);  // after construction: states only
  EXPECT_EQ(StatesOf(T, 2), (std::vector<int>{11, 22, 33, 44}));
  EXPECT_EQ(RowNames(T), (Strings{"R-1", "R-2", "R-3", "R-4"}));
  // Here the only effect of the table sort is that the headers request is remembered for later
  // direct sorts.
  T.SortRows(1, true, 0, 0, 0, 0, true);  // sorted already: nothing moves, the flag stays
  // Because the last table sort asked for headers, this direct descending sort moves names as well
  // as states.
  T.NumericData->SortRows(1, false, 0, 0, 0, 0);
  EXPECT_EQ(StatesOf(T, 1), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(RowNames(T), (Strings{"R-4", "R-3", "R-2", "R-1"}));
  // A table sort without headers turns that off again, so the next direct sort leaves the names
  // R-4..R-1 in place.
  T.SortRows(1, false, 0, 0, 0, 0, false);
  T.NumericData->SortRows(1, true, 0, 0, 0, 0);
  EXPECT_EQ(StatesOf(T, 1), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(RowNames(T), (Strings{"R-4", "R-3", "R-2", "R-1"}));
  // Columns too, forwarded to the table's handler with the table as sender.
  EventLog Log(T);
  // Descending on row 1 swaps columns 1 and 2. The event has W 1 and rows 1..4, and column 2's
  // states 11..44 land in column 1.
  T.NumericData->SortCols(1, false, 0, 0, 0, 0);  // keys 1 (col 1), 10 (col 2)
  EXPECT_EQ(Log.Events, (Strings{"sort 1 1 2 1 4", "data"}));
  EXPECT_EQ(StatesOf(T, 1), (std::vector<int>{11, 22, 33, 44}));
}

// The table works on M, so sorting M directly moves the table's states. State 9 follows value 9
// from row 1 to row 3, and a descending table sort brings both back to row 1.
TEST(TDataTableSort, SortsOfAnExternalMatrixMoveTheStates) {
  TMatrix M;
  M.Resize(1, 3);
  M.SetElem(1, 1, 9);
  M.SetElem(1, 2, 8);
  M.SetElem(1, 3, 7);
  TDataTable T;
  T.AssignAnotherDataMatrix(&M);
  T.SetCellState(1, 1, 9);
  M.SortRows(1, true, 0, 0, 0, 0);
  EXPECT_EQ(StatesOf(T, 1), (std::vector<int>{0, 0, 9}));
  T.SortRows(1, false, 0, 0, 0, 0, false);
  EXPECT_EQ(StatesOf(T, 1), (std::vector<int>{9, 0, 0}));
  EXPECT_EQ(M.Elem(1, 1), 9.0);
}

// Installing the caller's own handler on the matrix counts the same 3 exchanges as in the first
// test. The table then gets no exchanges, so its states and names stay put.
TEST(TDataTableSort, AMatrixHandlerOfTheCallersOwnSeesEveryExchange) {
  TDataTable T;
  KeyTable(T);
  int Seen = 0;
  T.NumericData->SetOnSortExchange([&Seen](TObject*, uint8_t, int, int, int, int) { ++Seen; });
  T.SortRows(1, true, 0, 0, 0, 0, true);
  EXPECT_EQ(Seen, 3);
  EXPECT_EQ(Column(T, 1), (std::vector<double>{1, 2, 3, 4}));
  // The table no longer hears the exchanges: states and names stay where they were.
  EXPECT_EQ(StatesOf(T, 1), (std::vector<int>{3, 1, 4, 2}));
  EXPECT_EQ(RowNames(T), (Strings{"R-1", "R-2", "R-3", "R-4"}));
}

TEST(TDataTableSort, NothingToSortFiresNothing) {
  TDataTable T;
  KeyTable(T);
  EventLog Log(T);
  // Column 3 is past the two columns, and key 0 is invalid; neither sort fires anything.
  T.SortRows(3, true, 0, 0, 0, 0, false);  // key column outside the table
  T.SortRows(0, true, 0, 0, 0, 0, false);
  // A block of row 2 alone has nothing to order. Key row 5 in the next call is past the four rows.
  T.SortRows(1, true, 0, 2, 0, 2, false);  // one row
  T.SortCols(5, true, 0, 0, 0, 0, false);
  EXPECT_TRUE(Log.Events.empty());
  // With no handler the table's own path is checked: one row or one column still fires no
  // OnChange.
  T.SetOnSortExchange(nullptr);
  T.SortRows(1, true, 0, 3, 0, 3, false);
  T.SortCols(1, true, 2, 0, 2, 0, false);
  EXPECT_TRUE(Log.Events.empty());
}

// Both paths on pseudo-random tables with repeated keys, NaN keys, partial blocks, key
// lines inside and outside the block, both directions and both header modes.
struct SortCase {
  // Key is a column for row sorts and a row for column sorts. The bounds are passed unchanged,
  // zeros and reversed pairs included.
  bool ByRows, Ascending, Headers;
  int Key, LowCol, LowRow, HighCol, HighRow;
};

class SortPaths : public ::testing::TestWithParam<SortCase> {};

// Both tables are filled from the same seed, so they start identical. Keys 0..5 repeat often, and
// about one draw in nine becomes NaN.
void RandomTable(TDataTable& T) {
  T.Resize(7, 23);
  uint32_t X = 12345;
  auto Next = [&X]() {
    // Unsigned 32-bit arithmetic wraps modulo 2^32, and the result keeps 15 bits.
    X = X * 1103515245u + 12345u;
    return (X >> 16) & 0x7FFF;
  };
  for (int c = 1; c <= 7; ++c) {
    T.SetColName(c, "c" + std::to_string(c));
    T.SetColAttrib(c, static_cast<int>(Next() % 5));
    T.SetMScaleType(c, c % 2 ? TMScaleType::stNominal : TMScaleType::stRatio);
    T.SetNominalID(c, 1, "l" + std::to_string(c));
    for (int r = 1; r <= 23; ++r) {
      // A non-NaN cell takes a second draw for its value, so the draw count per cell varies. It is
      // the same in both tables because the code is the same.
      const double V = (Next() % 9 == 0) ? std::numeric_limits<double>::quiet_NaN() : double(Next() % 6);
      T.NumericData->SetElem(c, r, V);
      T.SetCellState(c, r, static_cast<uint8_t>(Next() % 256));
    }
  }
  for (int r = 1; r <= 23; ++r) T.SetRowAttrib(r, r * 3);
}

// NaN != NaN: compare the values bit by bit through a text form.
std::vector<std::string> ValueTexts(const TableSnapshot& S) {
  std::vector<std::string> V;
  // Every NaN maps to the same text, so NaN positions compare equal. to_string is exact enough for
  // the integers 0..5.
  for (const double x : S.Raw) V.push_back(std::isnan(x) ? "nan" : std::to_string(x));
  return V;
}

TEST_P(SortPaths, AtOnceAndExchangeByExchangeAgree) {
  const SortCase& C = GetParam();
  TDataTable AtOnce, Stepwise;
  RandomTable(AtOnce);
  RandomTable(Stepwise);
  int Exchanges = 0;
  // The handler recomputes the expected First..Last by clamping a copy of the case's bounds. For
  // example, bounds 0, 0 become the whole range.
  Stepwise.SetOnSortExchange([&](TObject* S, uint8_t W, int I1, int I2, int F, int L) {
    EXPECT_EQ(S, &Stepwise);
    EXPECT_EQ(W, C.ByRows ? 2 : 1);
    EXPECT_LT(I1, I2);
    int Lo = C.ByRows ? C.LowCol : C.LowRow, Hi = C.ByRows ? C.HighCol : C.HighRow;
    if (C.ByRows)
      Stepwise.MakeValidColRange(Lo, Hi);
    else
      Stepwise.MakeValidRowRange(Lo, Hi);
    EXPECT_EQ(F, Lo);
    EXPECT_EQ(L, Hi);
    ++Exchanges;
  });
  for (TDataTable* T : {&AtOnce, &Stepwise}) {
    if (C.ByRows)
      T->SortRows(C.Key, C.Ascending, C.LowCol, C.LowRow, C.HighCol, C.HighRow, C.Headers);
    else
      T->SortCols(C.Key, C.Ascending, C.LowCol, C.LowRow, C.HighCol, C.HighRow, C.Headers);
  }
  // At least one exchange shows the stepwise path actually ran.
  EXPECT_GT(Exchanges, 0);
  TableSnapshot A = Snap(AtOnce), B = Snap(Stepwise);
  EXPECT_EQ(ValueTexts(A), ValueTexts(B));
  // With the values already compared as text, Raw is emptied so the remaining snapshot parts can
  // be compared with == despite the NaNs.
  A.Raw.clear();
  B.Raw.clear();
  EXPECT_EQ(A, B);
}

// Cases cover the whole table, partial blocks with the key line inside or outside, and reversed
// bounds such as rows 22..1 and columns 7..1.
INSTANTIATE_TEST_SUITE_P(
    Blocks, SortPaths,
    ::testing::Values(SortCase{true, true, false, 1, 0, 0, 0, 0}, SortCase{true, false, true, 2, 0, 0, 0, 0},
                      SortCase{true, true, true, 6, 2, 4, 5, 20}, SortCase{true, false, false, 1, 3, 2, 7, 23},
                      SortCase{true, true, true, 7, 1, 22, 7, 1}, SortCase{false, true, false, 1, 0, 0, 0, 0},
                      SortCase{false, false, true, 12, 0, 0, 0, 0}, SortCase{false, true, true, 3, 2, 5, 6, 17},
                      SortCase{false, false, false, 20, 7, 1, 1, 10}));

}  // namespace
}  // namespace nuv
