// File: python/src/datatable.cpp
// TDataTable: cell values with states, scale types, category labels, names and
// attributes; NumPy view of the values, statistics, structure operations and the
// interchange files.
#include <cstring>

#include "common.h"

namespace nuvpy {

namespace {

using DT = nuv::TDataTable;

// Structure operations reallocate the value matrix: refused while it is pinned.
void CheckTable(const DT& t) { CheckResizable(t.NumericData(), "TDataTable"); }

}  // namespace

// Registers the scale and delimiter enums, the list of scale names and the TDataTable class with
// its methods.
void InitDataTable(py::module_& m) {
  // export_values also places each enumerator, such as stNominal, directly on the module.
  py::enum_<nuv::TMScaleType>(m, "TMScaleType", "Measurement scale of a column.")
      .value("stUnknown", nuv::TMScaleType::stUnknown)
      .value("stNominal", nuv::TMScaleType::stNominal)
      .value("stOrdinal", nuv::TMScaleType::stOrdinal)
      .value("stInterval", nuv::TMScaleType::stInterval)
      .value("stRatio", nuv::TMScaleType::stRatio)
      .export_values();
  py::enum_<nuv::TCSVDelimiters>(m, "TCSVDelimiters", "CSV delimiters.")
      .value("csvComma", nuv::TCSVDelimiters::csvComma)
      .value("csvColon", nuv::TCSVDelimiters::csvColon)
      .value("csvSemicolon", nuv::TCSVDelimiters::csvSemicolon)
      .value("csvTab", nuv::TCSVDelimiters::csvTab)
      .value("csvUnknown", nuv::TCSVDelimiters::csvUnknown)
      .export_values();
  {
    std::vector<std::string> Names;
    // Copies every entry of the library's scale-name table into a Python list of str.
    for (int i = 0; i < nuv::TMScaleTypeNameTable::size(); ++i) Names.push_back(nuv::MScaleTypeNames[i]);
    m.attr("MScaleTypeNames") = py::cast(Names);
  }

  // Registering TComponent as the base lets SenderObject return a table passed as an event sender
  // as its TDataTable Python object.
  py::class_<DT, nuv::TComponent>(
      m, "TDataTable",
      "Data table: a TMatrix of values (columns are variables, rows objects) with cell states (bit 1\n"
      "invalid, 2 empty, 32 imputed, 4/8/16/64/128 free marks), scale types, category labels, names\n"
      "and attributes. to_numpy() views the values (a[r - 1, c - 1] = Elem(c, r)).")
      .def(py::init<>(), "1 x 1 table: value 0, names 'C-1' and 'R-1', scale stInterval.")
      .def_static(
          "from_numpy",
          [](py::handle A) {
            // MatrixFromArray validates and converts the array first, so a rejected array raises
            // before any table is created.
            auto M = MatrixFromArray(A);
            auto T = std::make_unique<DT>();
            T->Resize(M->NrOfColumns(), M->NrOfRows());
            // The element count is computed in size_t so a large column-by-row product does not
            // overflow int.
            const size_t N = static_cast<size_t>(M->NrOfColumns()) * static_cast<size_t>(M->NrOfRows());
            // The values are copied straight into the table's value matrix, which Resize has sized
            // to the same columns and rows. No pin check is needed because the new table is not
            // yet visible from Python.
            if (N > 0) std::memcpy(T->NumericData->Data(), M->Data(), N * sizeof(double));
            T->NumericData->Changed();
            return T;
          },
          py::arg("a"),
          "A new table holding a copy of the 2-D array-like a (rows objects, columns variables).\n\n"
          "Returns: TDataTable.")
      .def(
          "to_numpy",
          [](py::object Self, bool Copy) -> py::array {
            // Self is kept as a Python object so MakeView can keep the table alive for as long as
            // the view exists.
            DT& t = Self.cast<DT&>();
            nuv::TMatrix& x = *t.NumericData;
            if (Copy) return MatrixToArray(x);
            const py::ssize_t D = sizeof(double);
            // The strides are 8 bytes down a column and 8 × NrOfRows across. With 3 rows and 2
            // columns they are (8, 24), so a[r - 1, c - 1] is at byte (r - 1)·8 + (c - 1)·24, the
            // column-major cell (c, r). MakeView pins the value matrix, which CheckTable tests.
            return MakeView<double>(Self, &x, x.Data(), {x.NrOfRows(), x.NrOfColumns()}, {D, D * x.NrOfRows()});
          },
          py::arg("copy") = false,
          "The values as a (NrOfRows, NrOfColumns) float64 array, whatever the cell states.\n\n"
          "Args: copy (bool): False (default) gives a writable Fortran-ordered view without a copy (it keeps\n"
          "  the table alive; writes raise no event; structure changes raise BufferError while it exists);\n"
          "  True gives an independent copy.\nReturns: numpy.ndarray.")
      .def(
          "NumericData", [](DT& t) { return t.NumericData(); }, py::return_value_policy::reference_internal,
          "The table's value matrix (owned by the table, kept in step with it).\n\nReturns: TMatrix.")
      .def("NrOfColumns", &DT::NrOfColumns, "Columns.")
      .def("NrOfRows", &DT::NrOfRows, "Rows.")
      .def(
          "Resize",
          [](DT& t, int C, int R) {
            // Checked before Resize, so while a view exists BufferError is raised and the table
            // keeps its size and contents.
            CheckTable(t);
            t.Resize(C, R);
          },
          py::arg("NrCols"), py::arg("NrRows"), "Resizes; surviving cells keep everything.")
      .def("Comment", &DT::Comment, "The comment.")
      .def("SetComment", &DT::SetComment, py::arg("Value"), "Sets the comment (control characters removed).")
      .def(
          "OnChange", [](const DT& t) { return PyFn::Callable<NotifyFn>(t.OnChange()); }, "The change handler.")
      .def(
          "SetOnChange", [](DT& t, py::object F) { t.SetOnChange(HandlerFrom<NotifyFn, nuv::TNotifyEvent>(F)); },
          py::arg("Handler"), "Sets the data change handler Handler(sender) (None removes it).")
      .def(
          "OnPercentDone", [](const DT& t) { return PyFn::Callable<PercentDoneFn>(t.OnPercentDone()); },
          "The progress handler.")
      .def(
          "SetOnPercentDone",
          [](DT& t, py::object F) { t.SetOnPercentDone(HandlerFrom<PercentDoneFn, nuv::TOnPercentDoneEvent>(F)); },
          py::arg("Handler"), "Sets Handler(sender, percent) for long operations.")
      .def("Elem", &DT::Elem, py::arg("ACol"), py::arg("ARow"), "Value of a cell (0 outside).")
      .def("SetElem", &DT::SetElem, py::arg("ACol"), py::arg("ARow"), py::arg("Value"), "Sets a value.")
      .def("ElemNominal", &DT::ElemNominal, py::arg("ACol"), py::arg("ARow"), "The label of a categorical cell.")
      .def("SetElemNominal", &DT::SetElemNominal, py::arg("ACol"), py::arg("ARow"), py::arg("Value"),
           "Sets a categorical cell by its label.")
      .def("CellState", &DT::CellState, py::arg("ACol"), py::arg("ARow"), "The state bits of a cell.")
      .def("SetCellState", &DT::SetCellState, py::arg("ACol"), py::arg("ARow"), py::arg("Value"),
           "Sets the state bits of a cell.")
      .def("IsNumber", &DT::IsNumber, py::arg("ACol"), py::arg("ARow"), "Whether the cell is valid and not empty.")
      .def("IsEmpty", &DT::IsEmpty, py::arg("ACol"), py::arg("ARow"), "State bit 2.")
      .def("SetIsEmpty", &DT::SetIsEmpty, py::arg("ACol"), py::arg("ARow"), py::arg("Value"), "Sets state bit 2.")
      .def("IsImputed", &DT::IsImputed, py::arg("ACol"), py::arg("ARow"), "State bit 32.")
      .def("SetIsImputed", &DT::SetIsImputed, py::arg("ACol"), py::arg("ARow"), py::arg("Value"), "Sets state bit 32.")
      .def("SetAllCellStates", &DT::SetAllCellStates, py::arg("CellState"), "Sets every state.")
      .def("UnmarkAllCells", &DT::UnmarkAllCells, "Clears bits 64 and 128.")
      .def("InvertCellStates", &DT::InvertCellStates, py::arg("StateMask"), "XORs every state with StateMask.")
      .def("CountMarkedCellsInRow", &DT::CountMarkedCellsInRow, py::arg("Row"), py::arg("StateMask"),
           "Cells of the row whose state shares a bit with StateMask.")
      .def("CountMarkedCellsInColumn", &DT::CountMarkedCellsInColumn, py::arg("Col"), py::arg("StateMask"),
           "Cells of the column whose state shares a bit with StateMask.")
      .def("MScaleType", &DT::MScaleType, py::arg("ColNr"), "Scale type of a column.")
      .def("SetMScaleType", &DT::SetMScaleType, py::arg("ColNr"), py::arg("Value"), "Sets a column's scale type.")
      .def("NominalID", &DT::NominalID, py::arg("ColIx"), py::arg("OrdVal"), "Category label OrdVal of a column.")
      .def("SetNominalID", &DT::SetNominalID, py::arg("ColIx"), py::arg("OrdVal"), py::arg("MScaleID"),
           "Sets a category label.")
      .def("AddNominalID", &DT::AddNominalID, py::arg("Col"), py::arg("MScaleID"),
           "Adds a category label.\n\nReturns: its ordinal.")
      .def("OrdinalOfNominalID", &DT::OrdinalOfNominalID, py::arg("Col"), py::arg("ID"), py::arg("IgnoreCase") = false,
           "The ordinal of a category label.\n\nReturns: int.")
      .def("ClearNominalIDs", &DT::ClearNominalIDs, py::arg("Col"), "Removes a column's labels.")
      .def("ListOfCategorialVars", &DT::ListOfCategorialVars, "Columns of nominal or ordinal scale.\n\nReturns: list.")
      .def("ColName", &DT::ColName, py::arg("ColNr"), "Column name.")
      .def("SetColName", &DT::SetColName, py::arg("ColNr"), py::arg("HLine"), "Sets a column name.")
      .def("RowName", &DT::RowName, py::arg("RowNr"), "Row name.")
      .def("SetRowName", &DT::SetRowName, py::arg("RowNr"), py::arg("HLine"), "Sets a row name.")
      .def("ColAttrib", &DT::ColAttrib, py::arg("ColNr"), "Column attribute.")
      .def("SetColAttrib", &DT::SetColAttrib, py::arg("ColNr"), py::arg("Attrib"), "Sets a column attribute.")
      .def("RowAttrib", &DT::RowAttrib, py::arg("RowNr"), "Row attribute.")
      .def("SetRowAttrib", &DT::SetRowAttrib, py::arg("RowNr"), py::arg("Attrib"), "Sets a row attribute.")
      .def("FindColIndex", &DT::FindColIndex, py::arg("ColID"), "Column of a name (0 when none).")
      .def("FindRowIndex", &DT::FindRowIndex, py::arg("RowID"), "Row of a name (0 when none).")
      .def(
          "InsertRow",
          [](DT& t, int ix) {
            // Inserting or removing rows and columns reallocates the value matrix, so each of
            // these four methods checks the pin first.
            CheckTable(t);
            t.InsertRow(ix);
          },
          py::arg("ix"), "Inserts a row before ix.")
      .def(
          "RemoveRow",
          [](DT& t, int ix) {
            CheckTable(t);
            t.RemoveRow(ix);
          },
          py::arg("ix"), "Removes row ix.")
      .def(
          "InsertColumn",
          [](DT& t, int ix) {
            CheckTable(t);
            t.InsertColumn(ix);
          },
          py::arg("ix"), "Inserts a column before ix.")
      .def(
          "RemoveColumn",
          [](DT& t, int ix) {
            CheckTable(t);
            t.RemoveColumn(ix);
          },
          py::arg("ix"), "Removes column ix.")
      .def("ExchangeColumns", &DT::ExchangeColumns, py::arg("c1"), py::arg("c2"), "Exchanges two columns.")
      .def("ExchangeRows", &DT::ExchangeRows, py::arg("r1"), py::arg("r2"), "Exchanges two rows.")
      .def(
          "SortRows",
          [](DT& t, int Key, bool Asc, int LC, int LR, int HC, int HR, bool Heads) {
            // The sort runs without the GIL with the value matrix pinned, so another Python thread
            // cannot resize the table meanwhile. Change and progress handlers re-acquire the GIL
            // through PyFn::Call. Exchanging rows or columns keeps the size, so those methods are
            // not checked.
            NoGIL({t.NumericData()}, [&] { t.SortRows(Key, Asc, LC, LR, HC, HR, Heads); });
          },
          py::arg("SortColIx"), py::arg("Ascending") = true, py::arg("LowCol") = 0, py::arg("LowRow") = 0,
          py::arg("HighCol") = 0, py::arg("HighRow") = 0, py::arg("IncludeHeaders") = true,
          "Sorts the rows by a key column; states (and names, attributes with IncludeHeaders) move along.")
      .def(
          "Clear",
          [](DT& t) {
            // Clear returns the table to 1 x 1, a size change, so it is refused while the matrix
            // is pinned.
            CheckTable(t);
            t.Clear();
          },
          "Resets the table to the new-table state.")
      .def("CountNumCells", &DT::CountNumCells, py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0,
           py::arg("HighRow") = 0, "Numeric cells of the block.\n\nReturns: int.")
      .def("CountValidCells", &DT::CountValidCells, py::arg("LowCol") = 0, py::arg("LowRow") = 0,
           py::arg("HighCol") = 0, py::arg("HighRow") = 0, "Valid cells of the block.\n\nReturns: int.")
      .def("CountEmptyCells", &DT::CountEmptyCells, py::arg("LowCol") = 0, py::arg("LowRow") = 0,
           py::arg("HighCol") = 0, py::arg("HighRow") = 0, "Empty cells of the block.\n\nReturns: int.")
      .def(
          "SumOfNumCells",
          [](const DT& t, int LC, int LR, int HC, int HR) {
            int N = 0;
            // The library writes the count of numeric cells into N; the sum and the count are
            // returned together in the named tuple.
            const double S = t.SumOfNumCells(LC, LR, HC, HR, N);
            return NamedResult("SumOfCells", {"Result", "NumData"})(S, N);
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Sum of the numeric cells.\n\nReturns: SumOfCells(Result, NumData).")
      .def(
          "MeanVarOfNumCells",
          [](const DT& t, int LC, int LR, int HC, int HR) {
            double Mean = 0, Var = 0;
            // Mean and Var are captured by reference and written while the GIL is released. They
            // are read only after NoGIL returns and the GIL is held again.
            const int N = NoGIL({t.NumericData()}, [&] { return t.MeanVarOfNumCells(LC, LR, HC, HR, Mean, Var); });
            return NamedResult("MeanVarOfCells", {"Result", "Mean", "Variance"})(N, Mean, Var);
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Mean and variance of the numeric cells.\n\nReturns: MeanVarOfCells(Result: n, Mean, Variance).")
      .def(
          "QuartilesOfNumCells",
          [](const DT& t, int LC, int LR, int HC, int HR) {
            double Q1 = 0, Q2 = 0, Q3 = 0;
            int N = 0;
            // QuartilesOfNumCells runs without the GIL; the three quartiles and the count come
            // back through references.
            NoGIL({t.NumericData()}, [&] { t.QuartilesOfNumCells(LC, LR, HC, HR, Q1, Q2, Q3, N); });
            return NamedResult("QuartilesOfCells", {"Q1", "Q2", "Q3", "NumData"})(Q1, Q2, Q3, N);
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Quartiles of the numeric cells.\n\nReturns: QuartilesOfCells(Q1, Q2, Q3, NumData).")
      .def(
          "MinMaxOfNumCells",
          [](const DT& t, int LC, int LR, int HC, int HR) {
            double Mn = 0, Mx = 0;
            // Returns the number of cells looked at; Mn and Mx receive the extremes.
            const int N = t.MinMaxOfNumCells(LC, LR, HC, HR, Mn, Mx);
            return NamedResult("MinMaxOfCells", {"Result", "Minimum", "Maximum"})(N, Mn, Mx);
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Extremes of the numeric cells.\n\nReturns: MinMaxOfCells(Result: cells looked at, Minimum, Maximum).")
      .def(
          "PercentileOfNumCells",
          [](const DT& t, double P, int LC, int LR, int HC, int HR) {
            int N = 0;
            // The percentile runs without the GIL; N receives the number of numeric cells used.
            const double V = NoGIL({t.NumericData()}, [&] { return t.PercentileOfNumCells(P, LC, LR, HC, HR, N); });
            return NamedResult("PercentileOfCells", {"Result", "NumData"})(V, N);
          },
          py::arg("prob"), py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          "Interpolated percentile of the numeric cells.\n\nReturns: PercentileOfCells(Result, NumData).")
      .def(
          "CopyCellsToVector",
          [](const DT& t, int LC, int LR, int HC, int HR, int State) {
            auto V = std::make_unique<nuv::TVector>();
            // A fresh vector is passed for the library to fill. Returning the unique_ptr gives the
            // new TVector to Python. The state mask is cut to 8 bits, so 256 becomes 0.
            t.CopyCellsToVector(LC, LR, HC, HR, static_cast<uint8_t>(State), V.get());
            return V;
          },
          py::arg("LowCol") = 0, py::arg("LowRow") = 0, py::arg("HighCol") = 0, py::arg("HighRow") = 0,
          py::arg("CellState") = 255,
          "The values of the valid cells whose state shares a bit with CellState (255: every valid cell).\n\n"
          "Returns: TVector (one element 0 with IsEmpty when none).")
      .def(
          "CalcCovar",
          [](const DT& t, int LC, int HC, int LR, int HR, int Mode) -> py::object {
            // MakeValidColRange adjusts LC and HC first, so the result size follows the adjusted
            // range. For example, LC 2 and HC 5 give N = 4 and a 4 x 4 matrix; a reversed range
            // gives N = 0.
            t.MakeValidColRange(LC, HC);
            const int N = std::max(HC - LC + 1, 0);
            auto C = std::make_unique<nuv::TMatrix>();
            C->Resize(N, N);
            // A false result from CalcCovar (for example after an abort) returns None, and the
            // unfinished matrix is freed with C.
            if (!NoGIL({t.NumericData()}, [&] { return t.CalcCovar(C.get(), LC, HC, LR, HR, Mode); }))
              return py::none();
            // Ownership of the new matrix passes to Python.
            return py::cast(std::move(C));
          },
          py::arg("LoC") = 0, py::arg("HiC") = 0, py::arg("LoR") = 0, py::arg("HiR") = 0, py::arg("Mode") = 1,
          "Covariance-type matrix of the columns over the rows where both cells are valid (Mode as\n"
          "CalcCovar). Clears AbortMathProc, honours it.\n\nReturns: a new TMatrix, or None when aborted.")
      .def(
          "StandardizeNumCellColumns",
          [](DT& t) {
            auto Mv = std::make_unique<nuv::TVector>(), Sv = std::make_unique<nuv::TVector>();
            // Both vectors get one slot per column, but at least one slot, since a vector cannot
            // be empty; a table with zero columns still yields vectors of length 1.
            Mv->Resize(std::max(t.NrOfColumns(), 1));
            Sv->Resize(std::max(t.NrOfColumns(), 1));
            t.StandardizeNumCellColumns(Mv.get(), Sv.get());
            // Both vectors move into Python objects held by the named tuple.
            return NamedResult("Standardized", {"Means", "StdDevs"})(std::move(Mv), std::move(Sv));
          },
          "Standardises every interval and ratio column over its valid cells.\n\n"
          "Returns: Standardized(Means, StdDevs) as TVectors.")
      .def("CRCofNamesAndAttributes", &DT::CRCofNamesAndAttributes, "Check sum of names and attributes.")
      .def("CRCofCellStates", &DT::CRCofCellStates, "Check sum of the cell states.")
      .def(
          "ExportAsCSV",
          [](const DT& t, const std::string& N, int P, nuv::TCSVDelimiters D, bool CH, bool RH) {
            // The export only reads the table, so it runs without the GIL with the value matrix
            // pinned for the duration.
            return NoGIL({t.NumericData()}, [&] { return t.ExportAsCSV(N, P, D, CH, RH); });
          },
          py::arg("FName"), py::arg("Precision") = 6, py::arg("Delimiter") = nuv::TCSVDelimiters::csvComma,
          py::arg("IncludeColHeaders") = true, py::arg("IncludeRowHeaders") = true,
          "Writes a CSV file.\n\nReturns: '' on success, else the reason.")
      .def(
          "ImportFromCSV",
          [](DT& t, const std::string& N, nuv::TCSVDelimiters D, bool CH, bool RH) {
            // Import replaces the whole table, so the pin check comes first. The file is then read
            // without the GIL, and no container is pinned while it is read.
            CheckTable(t);
            return NoGIL({}, [&] { return t.ImportFromCSV(N, D, CH, RH); });
          },
          py::arg("FName"), py::arg("Delimiter") = nuv::TCSVDelimiters::csvComma, py::arg("IncludeColHeaders") = true,
          py::arg("IncludeRowHeaders") = true,
          "Replaces the table by a CSV file.\n\nReturns: 0 on success, else a negative code.")
      .def(
          "ExportAsASC", [](const DT& t, const std::string& N, int P) { return t.ExportAsASC(N, P); }, py::arg("FName"),
          py::arg("Precision") = 6, "Writes an ASC file.\n\nReturns: '' or the reason.")
      .def(
          "ImportASC",
          [](DT& t, const std::string& N) {
            // ASC import replaces the table, so the pin check comes first; the import then runs
            // with the GIL held.
            CheckTable(t);
            return t.ImportASC(N);
          },
          py::arg("FName"), "Replaces the table by an ASC file.\n\nReturns: 0 or a negative code.")
      .def("SaveAsXMLFile", &DT::SaveAsXMLFile, py::arg("FName"), py::arg("Precision") = -1, py::arg("DataID") = "",
           "Writes the XML interchange file.\n\nReturns: bool.")
      .def(
          "LoadFromXMLFile",
          [](DT& t, const std::string& N, const std::string& ID) {
            // XML loading also replaces the table, so it is refused while the value matrix is
            // pinned.
            CheckTable(t);
            return t.LoadFromXMLFile(N, ID);
          },
          py::arg("FName"), py::arg("DataID") = "", "Replaces the table by an XML file.\n\nReturns: bool.");
}

}  // namespace nuvpy
