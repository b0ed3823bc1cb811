// File: tests/datatable/TableTestUtil.h
// Helpers of the data table tests: a recorder of every table event in order, a
// table filler and a full snapshot of a table's contents for comparisons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nuv/Nuv_datatable.h"

namespace nuvtest {

// Records the events of one table as short texts ("data", "setup", "names", "attrib",
// "states", "resize 2 3 2 4", "sort 2 1 3 1 2", "percent 50") and checks the sender.
struct EventLog {
  std::vector<std::string> Events;
  nuv::TDataTable* Table = nullptr;

  explicit EventLog(nuv::TDataTable& T) : Table(&T) { Attach(); }

  void Attach() {
    nuv::TDataTable& T = *Table;
    T.SetOnChange([this](nuv::TObject* S) { Add(S, "data"); });
    T.SetOnChangeSetup([this](nuv::TObject* S) { Add(S, "setup"); });
    T.SetOnChangeNames([this](nuv::TObject* S) { Add(S, "names"); });
    T.SetOnChangeAttrib([this](nuv::TObject* S) { Add(S, "attrib"); });
    T.SetOnChangeCellState([this](nuv::TObject* S) { Add(S, "states"); });
    T.SetOnResize([this](nuv::TObject* S, int OC, int OR, int NC, int NR) {
      Add(S, "resize " + std::to_string(OC) + " " + std::to_string(OR) + " " + std::to_string(NC) + " " +
                 std::to_string(NR));
    });
    T.SetOnSortExchange([this](nuv::TObject* S, uint8_t W, int I1, int I2, int F, int L) {
      Add(S, "sort " + std::to_string(W) + " " + std::to_string(I1) + " " + std::to_string(I2) + " " +
                 std::to_string(F) + " " + std::to_string(L));
    });
    T.SetOnPercentDone([this](nuv::TObject* S, int P) { Add(S, "percent " + std::to_string(P)); });
  }

  void Add(nuv::TObject* Sender, const std::string& What) {
    EXPECT_EQ(Sender, Table) << What;
    Events.push_back(What);
  }
  int Count(const std::string& What) const {
    int N = 0;
    for (const std::string& E : Events) N += (E == What) ? 1 : 0;
    return N;
  }
  void Clear() { Events.clear(); }
};

// Everything a table holds, labels of every slot included (read with the column made
// nominal for a moment, so that non-categorical columns show theirs too).
struct TableSnapshot {
  int Cols = 0, Rows = 0;
  std::string Comment;
  std::vector<double> Raw;  // the matrix values, column by column
  std::vector<int> States, ColAtt, RowAtt, Types;
  std::vector<std::string> ColNames, RowNames, Labels;

  bool operator==(const TableSnapshot&) const = default;
};

inline TableSnapshot Snap(nuv::TDataTable& T) {
  TableSnapshot S;
  S.Cols = T.NrOfColumns();
  S.Rows = T.NrOfRows();
  S.Comment = T.Comment();
  // Handlers are parked so that reading the labels does not show up in event logs.
  const nuv::TNotifyEvent Setup = T.OnChangeSetup();
  T.SetOnChangeSetup(nullptr);
  for (int c = 1; c <= S.Cols; ++c) {
    S.ColAtt.push_back(T.ColAttrib(c));
    S.ColNames.push_back(T.ColName(c));
    const nuv::TMScaleType Type = T.MScaleType(c);
    S.Types.push_back(static_cast<int>(Type));
    T.SetMScaleType(c, nuv::TMScaleType::stNominal);
    for (int k = 1; k <= 50; ++k) S.Labels.push_back(T.NominalID(c, k));
    T.SetMScaleType(c, Type);
    for (int r = 1; r <= S.Rows; ++r) {
      S.Raw.push_back(T.NumericData->Elem(c, r));
      S.States.push_back(T.CellState(c, r));
    }
  }
  T.SetOnChangeSetup(Setup);
  for (int r = 1; r <= S.Rows; ++r) {
    S.RowAtt.push_back(T.RowAttrib(r));
    S.RowNames.push_back(T.RowName(r));
  }
  return S;
}

// A table of Nc x Nr cells with distinct contents: value (c, r) = 10 c + r + 0.5 (so
// that rounding shows), state (c, r) = (c * 7 + r * 3) mod 256, column c named "col c"
// with attribute 100 c, row r named "row r" with attribute -r. Column 2 (when present)
// is stNominal with labels "n1", "n2" in slots 1 and 2; column 3 is stInterval with a
// stale label "old" in slot 1 (set while it was nominal).
inline void FillTable(nuv::TDataTable& T, int Nc, int Nr) {
  T.Resize(Nc, Nr);
  for (int c = 1; c <= Nc; ++c) {
    T.SetColName(c, "col " + std::to_string(c));
    T.SetColAttrib(c, 100 * c);
    for (int r = 1; r <= Nr; ++r) {
      T.NumericData->SetElem(c, r, 10.0 * c + r + 0.5);
      T.SetCellState(c, r, static_cast<uint8_t>((c * 7 + r * 3) % 256));
    }
  }
  for (int r = 1; r <= Nr; ++r) {
    T.SetRowName(r, "row " + std::to_string(r));
    T.SetRowAttrib(r, -r);
  }
  if (Nc >= 2) {
    T.SetMScaleType(2, nuv::TMScaleType::stNominal);
    T.SetNominalID(2, 1, "n1");
    T.SetNominalID(2, 2, "n2");
  }
  if (Nc >= 3) {
    T.SetMScaleType(3, nuv::TMScaleType::stNominal);
    T.SetNominalID(3, 1, "old");
    T.SetMScaleType(3, nuv::TMScaleType::stInterval);
  }
}

}  // namespace nuvtest
