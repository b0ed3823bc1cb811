// TDataTable serialization and interchange: the delimiter and tag tables, both check
// sums (reference values from zlib's CRC-32 over the lane byte sequences), Serialize,
// and the ASC, CSV and XML texts: round trips through files, streams, text files,
// strings and the clipboard, progress, and hostile input (refused, table unchanged).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "TableTestUtil.h"
#include "nuv/Nuv_datatable.h"
#include "nuv/base/AscHeader.h"

namespace nuv {
namespace {

using nuvtest::EventLog;
using nuvtest::Snap;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// A fresh directory for the files of one test, removed afterwards.
class TempDir {
 public:
  // The directory name joins the test name and this object's address, so different tests and
  // instances get separate directories; anything left from an earlier run is removed first.
  TempDir() {
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    FPath = fs::temp_directory_path() / ("nuv_dtio_" + std::string(Info->name()) + "_" +
                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove_all(FPath);
    fs::create_directories(FPath);
  }
  ~TempDir() {
    std::error_code E;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(FPath, E);
  }
  std::string File(const std::string& Name) const { return (FPath / Name).string(); }

 private:
  fs::path FPath;
};

// Binary mode keeps CR LF line ends as written, so texts compare byte for byte; a missing file
// gives an empty string.
std::string ReadFile(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteFile(const std::string& Name, const std::string& Text) {
  std::ofstream Out(Name, std::ios::binary);
  Out << Text;
}

std::string StreamText(TMemoryStream& M) {
  // Takes bytes 0 to Size, whatever the current position, which the callers rely on after writes.
  return std::string(reinterpret_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

void PutText(TMemoryStream& M, const std::string& Text) {
  // Replaces everything in the stream with Text and rewinds, so a reader starts at its first byte.
  M.Clear();
  M.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
  M.SetPosition(0);
}

// A table with everything a table can hold: 4 columns (interval, nominal with labels,
// ratio, stUnknown with a stale label), 3 rows, awkward names, attributes, states and
// values that only an exact text keeps.
void RichTable(TDataTable& T) {
  T.Resize(4, 3);
  T.SetComment(std::string(700, 'c') + " & <tag> \"quoted\" 'apostrophe' \xC3\xA4");
  T.SetColName(1, "  lead and trail  ");
  T.SetColName(2, "a&b<c>\"d\"");
  T.SetColName(3, "");
  // The explicit length keeps the control bytes in the name; non-ASCII bytes follow and must come
  // back unchanged.
  T.SetColName(4, std::string("ctl\x01\x1F", 5) + "\xE2\x82\xAC");
  T.SetRowName(1, "row one");
  T.SetRowName(2, " ");
  T.SetRowName(3, std::string(50, 'z'));
  // The extreme and sign-changing attributes check that the whole 32-bit range survives every
  // format.
  const int CA[4] = {INT32_MIN, -1, 0, INT32_MAX};
  for (int c = 1; c <= 4; ++c) T.SetColAttrib(c, CA[c - 1]);
  // Row attributes -500, 500 and 1500.
  for (int r = 1; r <= 3; ++r) T.SetRowAttrib(r, 1000 * r - 1500);
  T.SetMScaleType(2, TMScaleType::stNominal);
  T.SetNominalID(2, 1, "red");
  T.SetNominalID(2, 3, "Blue & <x>");
  T.SetNominalID(2, 50, "last");
  T.SetMScaleType(3, TMScaleType::stRatio);
  // The label is attached while column 4 is ordinal and the scale then changes to stUnknown, so a
  // label remains on a column that no longer uses labels.
  T.SetMScaleType(4, TMScaleType::stOrdinal);
  T.SetNominalID(4, 2, "stale");
  T.SetMScaleType(4, TMScaleType::stUnknown);
  // A negative zero, a subnormal, the most negative finite double, 1/3 and both infinities come
  // back equal only through an exact text form.
  const double V[4][3] = {{0.1, -0.0, std::numbers::pi},
                          {1.0, 3.0, 2.5},
                          {1e-310, -1.7976931348623157e308, 1.0 / 3.0},
                          {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 42.0}};
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= 3; ++r) {
      T.NumericData->SetElem(c, r, V[c - 1][r - 1]);
      // States are c*64 + r*17 + 3 cut to a byte: column 4, row 3 gives 256 + 51 + 3 = 310, stored
      // as 54.
      T.SetCellState(c, r, static_cast<uint8_t>(c * 64 + r * 17 + 3));
    }
}

// ---- tables ----

TEST(TDataTableIO, DelimiterAndTagTables) {
  // The enum indexes the delimiter table; csvUnknown, and also values outside the enum such as 9
  // or -1, give NUL rather than failing.
  EXPECT_EQ(CSVDelimiters[TCSVDelimiters::csvComma], ',');
  EXPECT_EQ(CSVDelimiters[TCSVDelimiters::csvColon], ':');
  EXPECT_EQ(CSVDelimiters[TCSVDelimiters::csvSemicolon], ';');
  EXPECT_EQ(CSVDelimiters[TCSVDelimiters::csvTab], '\t');
  EXPECT_EQ(CSVDelimiters[TCSVDelimiters::csvUnknown], '\0');
  EXPECT_EQ(CSVDelimiters[static_cast<TCSVDelimiters>(9)], '\0');
  EXPECT_EQ(CSVDelimiters[-1], '\0');
  // The names are in enum order, so name i and tag i must map onto each other in both directions.
  const Strings Names = {"datatable", "/datatable", "comment",   "size", "colnames",
                         "rownames",  "colattrib",  "rowattrib", "col",  "row",
                         "datacells", "cell",       "vardef",    "idf",  "invalid"};
  for (size_t i = 0; i < Names.size(); ++i) {
    const auto Tag = static_cast<TDTxmlTags>(i);
    EXPECT_EQ(DTXmlTagName(Tag), Names[i]);
    EXPECT_EQ(DTXmlTagOf(Names[i]), Tag);
  }
  // Values outside the enum give "invalid", and lookup by name is case-sensitive, so "Cell" is not
  // "cell".
  EXPECT_EQ(DTXmlTagName(static_cast<TDTxmlTags>(200)), "invalid");
  EXPECT_EQ(DTXmlTagOf("Cell"), TDTxmlTags::xmlInvalid);
}

// ---- check sums ----

TEST(TDataTableIO, CheckSumsOfAFreshTable) {
  // A fresh table is one column by one row (the XML test's event "resize 1 1 4 3" starts from that
  // size), and each check sum is 64 hex digits, eight characters per register.
  TDataTable T;
  // One state byte 0 in register 1: crc32("\0") = D202EF8D, the others untouched (0).
  EXPECT_EQ(T.CRCofCellStates(), "00000000D202EF8D" + std::string(48, '0'));
  // Register 1: 'C', attribute 0, 'R', attribute 0, scale 3; register 2: "--";
  // register 3: "11".
  EXPECT_EQ(T.CRCofNamesAndAttributes(), "000000002F407EE0242C1465D65A1577" + std::string(32, '0'));
}

// Two columns by ten rows give 20 state bytes spread over the registers; the expected string fixes
// both the register each byte goes to and the order of bytes within a register.
TEST(TDataTableIO, CheckSumReferenceValues) {
  TDataTable T;
  T.Resize(2, 10);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 10; ++r) T.SetCellState(c, r, static_cast<uint8_t>((c * 37 + r * 11) % 256));
  EXPECT_EQ(T.CRCofCellStates(), "E390D78051E21BC1597CF60C3D9A42AC5B1FAAE3CD68B3118F6B209432BB0F6C");

  // One item of each kind: a comment, names, attributes of both signs, and a nominal column with
  // labels in slots 1 and 3, leaving slot 2 empty.
  TDataTable N;
  N.Resize(2, 1);
  N.SetComment("Hi there");
  N.SetColName(1, "alpha");
  N.SetColName(2, "b");
  N.SetColAttrib(1, 0x1234);
  N.SetColAttrib(2, -1);
  N.SetRowName(1, "r");
  N.SetRowAttrib(1, 7);
  N.SetMScaleType(1, TMScaleType::stNominal);
  N.SetNominalID(1, 1, "x");
  N.SetNominalID(1, 3, "yz");
  EXPECT_EQ(N.CRCofNamesAndAttributes(), "EFDA7A5ACDF8D6A4069555968458476149E34767D648A29EEFDA7A5A6C09FF9D");
}

// Each change is applied to a fresh copy of the same 3 by 4 table, and the two flags say which
// check sum has to move.
TEST(TDataTableIO, CheckSumsAreSensitiveToTheirItemsOnly) {
  TDataTable T;
  nuvtest::FillTable(T, 3, 4);
  const std::string N0 = T.CRCofNamesAndAttributes(), S0 = T.CRCofCellStates();
  ASSERT_EQ(N0.size(), 64u);
  ASSERT_EQ(N0.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  struct Change {
    const char* What;
    std::function<void(TDataTable&)> Do;
    bool Names, States;
  };
  const Change Changes[] = {
      {"row name", [](TDataTable& X) { X.SetRowName(2, "other"); }, true, false},
      {"col name", [](TDataTable& X) { X.SetColName(3, "col 4"); }, true, false},
      {"comment", [](TDataTable& X) { X.SetComment("c"); }, true, false},
      {"col attribute low byte", [](TDataTable& X) { X.SetColAttrib(1, 101); }, true, false},
      {"row attribute high bytes", [](TDataTable& X) { X.SetRowAttrib(1, -1 + 256 * 77); }, false, false},
      {"col attribute high bytes", [](TDataTable& X) { X.SetColAttrib(2, 200 + (1 << 24)); }, false, false},
      {"scale type", [](TDataTable& X) { X.SetMScaleType(1, TMScaleType::stRatio); }, true, false},
      {"label", [](TDataTable& X) { X.SetNominalID(2, 7, "n7"); }, true, false},
      {"state", [](TDataTable& X) { X.SetCellState(3, 4, 0); }, false, true},
      {"value", [](TDataTable& X) { X.SetElem(1, 1, -5); }, false, false},
      {"inverted states", [](TDataTable& X) { X.InvertCellStates(64); }, false, true},
  };
  for (const Change& Ch : Changes) {
    SCOPED_TRACE(Ch.What);
    TDataTable X;
    nuvtest::FillTable(X, 3, 4);
    ASSERT_EQ(X.CRCofNamesAndAttributes(), N0);
    ASSERT_EQ(X.CRCofCellStates(), S0);
    Ch.Do(X);
    EXPECT_EQ(X.CRCofNamesAndAttributes() != N0, Ch.Names);
    EXPECT_EQ(X.CRCofCellStates() != S0, Ch.States);
  }
  // A state moving to another row of the same lane position class still counts.
  TDataTable A, B;
  A.Resize(1, 9);
  B.Resize(1, 9);
  A.SetCellState(1, 1, 5);
  B.SetCellState(1, 9, 5);  // rows 1 and 9 share a register, in another order
  // In A and in B one register sees the same zero bytes and one 5 in a different order, so the
  // CRCs differ although the bytes going in are the same.
  EXPECT_NE(A.CRCofCellStates(), B.CRCofCellStates());
}

// ---- Serialize ----

// 2 columns (1 interval, 2 nominal) by 3 rows, values 1.5 2.5 3.5 / 11.5 12.5 13.5.
void SerialSource(TDataTable& T) {
  T.Resize(2, 3);
  for (int c = 1; c <= 2; ++c)
    for (int r = 1; r <= 3; ++r) {
      T.NumericData->SetElem(c, r, 10 * (c - 1) + r + 0.5);
      // States 10*c + r, for example 23 for column 2, row 3, let the tests see which source cell
      // each state came from.
      T.SetCellState(c, r, static_cast<uint8_t>(10 * c + r));
    }
  for (int r = 1; r <= 3; ++r) {
    T.SetRowName(r, "obj" + std::to_string(r));
    T.SetRowAttrib(r, 100 + r);
  }
  // Column 2 becomes nominal, so its values read as rounded categories, and column 1 ratio, the
  // highest level in the table.
  T.SetMScaleType(2, TMScaleType::stNominal);
  T.SetMScaleType(1, TMScaleType::stRatio);
}

TEST(TDataTableIO, SerializeIntoOneColumn) {
  TDataTable T;
  SerialSource(T);
  EventLog Log(T);
  // The columns are stacked into one column of 2*3 = 6 rows, all of column 1 first, and the row
  // names and row attributes repeat for each block.
  T.Serialize(false, false);
  EXPECT_EQ(T.NrOfColumns(), 1);
  EXPECT_EQ(T.NrOfRows(), 6);
  EXPECT_EQ(T.ColName(1), "(data)");
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stRatio);  // the highest level of the table
  // 11.5 and 12.5 both become 12 and 13.5 becomes 14, so halves go to the even neighbour.
  const double E[6] = {1.5, 2.5, 3.5, 12, 12, 14};   // nominal values rounded
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(T.NumericData->Elem(1, k), E[k - 1]) << k;
    EXPECT_EQ(T.RowName(k), "obj" + std::to_string((k - 1) % 3 + 1));
    EXPECT_EQ(T.RowAttrib(k), 100 + (k - 1) % 3 + 1);
    // k = 5 falls in block 2, row 2, so its state is 10*2 + 2 = 22.
    EXPECT_EQ(T.CellState(1, k), 10 * ((k - 1) / 3 + 1) + (k - 1) % 3 + 1);
  }
  // A single data event comes last; the resize event gives the old size 2 by 3 and the new size 1
  // by 6.
  EXPECT_EQ(Log.Count("data"), 1);
  EXPECT_EQ(Log.Events.back(), "data");
  EXPECT_EQ(Log.Count("resize 2 3 1 6"), 1);
}

TEST(TDataTableIO, SerializeWithHeadsAndNumbers) {
  TDataTable T;
  SerialSource(T);
  T.SetColName(2, "Temperature");
  // Comparing with the tests below, the first flag adds the nominal source-column column and the
  // second adds the column-index and row-index columns, which places the data in column 4.
  T.Serialize(true, true);
  ASSERT_EQ(T.NrOfColumns(), 4);
  ASSERT_EQ(T.NrOfRows(), 6);
  EXPECT_EQ((Strings{T.ColName(1), T.ColName(2), T.ColName(3), T.ColName(4)}),
            (Strings{"(column)", "(col. index)", "(row index)", "(data)"}));
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stNominal);
  // A label is the column name cut to eight characters, a colon and the index: "Temperature" gives
  // "Temperat:2", and the unnamed column 1 gives "C-1:1".
  EXPECT_EQ(T.NominalID(1, 1), "C-1:1");
  EXPECT_EQ(T.NominalID(1, 2), "Temperat:2");  // the name gives way to the index
  // There are only two source columns, so slot 3 stays empty.
  EXPECT_EQ(T.NominalID(1, 3), "");
  for (int k = 1; k <= 6; ++k) {
    const int s = (k - 1) / 3 + 1, t = (k - 1) % 3 + 1;
    // Row k = 4 comes from source column s = 2, row t = 1.
    EXPECT_EQ(T.Elem(1, k), s);
    EXPECT_EQ(T.Elem(2, k), s);
    EXPECT_EQ(T.Elem(3, k), t);
    EXPECT_EQ(T.ElemNominal(1, k), s == 1 ? "C-1:1" : "Temperat:2");
    EXPECT_EQ(T.CellState(4, k), 10 * s + t);
  }
  // Row 4 holds column 2, row 1: its 11.5 was already rounded to 12 during serialization.
  EXPECT_EQ(T.Elem(4, 4), 12.0);
}

TEST(TDataTableIO, SerializeManyColumnsLabelsTheFirstFifty) {
  TDataTable T;
  T.Resize(60, 1);
  for (int c = 1; c <= 60; ++c) T.SetElem(c, 1, c * 2.0);
  // Labels are made only for the first 50 source columns; the rows of column 55 show the bare
  // index "55" as text.
  T.Serialize(true, false);
  ASSERT_EQ(T.NrOfColumns(), 2);
  ASSERT_EQ(T.NrOfRows(), 60);
  EXPECT_EQ(T.NominalID(1, 50), "C-50:50");
  EXPECT_EQ(T.ElemNominal(1, 50), "C-50:50");
  EXPECT_EQ(T.ElemNominal(1, 55), "55");
  EXPECT_EQ(T.Elem(1, 55), 55.0);
  EXPECT_EQ(T.Elem(2, 55), 110.0);
}

TEST(TDataTableIO, SerializeEmptyTable) {
  TDataTable T;
  T.Resize(0, 4);
  // Zero columns give zero rows, but the added index columns are still made, which puts the data
  // in column 3.
  T.Serialize(false, true);
  EXPECT_EQ(T.NrOfColumns(), 3);
  EXPECT_EQ(T.NrOfRows(), 0);
  EXPECT_EQ(T.ColName(3), "(data)");
}

// ---- ASC ----

void ExpectSameContents(TDataTable& A, TDataTable& B, bool States) {
  ASSERT_EQ(A.NrOfColumns(), B.NrOfColumns());
  ASSERT_EQ(A.NrOfRows(), B.NrOfRows());
  EXPECT_EQ(A.Comment(), B.Comment());
  for (int c = 1; c <= A.NrOfColumns(); ++c) {
    EXPECT_EQ(A.ColName(c), B.ColName(c));
    EXPECT_EQ(A.ColAttrib(c), B.ColAttrib(c));
    for (int r = 1; r <= A.NrOfRows(); ++r) {
      const double a = A.Elem(c, r), b = B.Elem(c, r);
      // NaN matches NaN here, and equal zeros must also agree in sign, so a -0.0 written back as 0
      // fails.
      EXPECT_TRUE((std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b)))
          << c << ',' << r << ": " << a << " " << b;
      // States are compared only on request, because an ASC import sets every state to 0, as the
      // first ASC test shows.
      if (States) {
        EXPECT_EQ(A.CellState(c, r), B.CellState(c, r));
      }
    }
  }
  for (int r = 1; r <= A.NrOfRows(); ++r) {
    EXPECT_EQ(A.RowName(r), B.RowName(r));
    EXPECT_EQ(A.RowAttrib(r), B.RowAttrib(r));
  }
}

TEST(TDataTableIO, AscRoundTripThroughFileStreamTextFileAndClipboard) {
  TempDir Dir;
  TDataTable T;
  RichTable(T);
  T.SetColName(2, "no quotes here");  // a double quote does not survive ASC
  T.SetMScaleType(2, TMScaleType::stInterval);
  const std::string F = Dir.File("t.asc");
  // An empty string means success; these exports report a failure as a non-empty message, and
  // precision -1 keeps the values exact for the comparison below.
  ASSERT_EQ(T.ExportAsASC(F, -1), "");
  // The header is the one ReadHeaderOfASC reads.
  std::string Comment;
  int NC = 0, NR = 0;
  bool Flags[4] = {};
  // Going by the reader tests below, the four flags stand for row attributes, column names, row
  // names and column attributes, and a table that has all of them sets all four.
  ASSERT_EQ(ReadHeaderOfASC(F, Comment, NC, NR, Flags[0], Flags[1], Flags[2], Flags[3]), 0);
  EXPECT_EQ(NC, 4);
  EXPECT_EQ(NR, 3);
  EXPECT_TRUE(Flags[0] && Flags[1] && Flags[2] && Flags[3]);
  EXPECT_EQ(Comment, T.Comment());

  TDataTable A;
  // The target starts 7 by 7 with every state 9, to show that the import replaces the size and
  // resets the states.
  A.Resize(7, 7);
  A.SetAllCellStates(9);
  EventLog Log(A);
  ASSERT_EQ(A.ImportASC(F), 0);
  ExpectSameContents(T, A, false);
  EXPECT_EQ(A.CellState(1, 1), 0);
  EXPECT_EQ(A.MScaleType(3), TMScaleType::stInterval);
  // Progress comes once per row, 3 rows in steps of 33, before the resize; then come data, states,
  // setup, names and attributes in that order.
  EXPECT_EQ(Log.Events, (Strings{"percent 33", "percent 66", "percent 100", "resize 7 7 4 3", "data", "states",
                                 "setup", "names", "attrib"}));

  // Stream: two texts one after the other.
  TMemoryStream M;
  // The stream holds two texts back to back, and each import has to stop at the end of its own
  // table so that the next one starts on the second.
  ASSERT_EQ(T.ExportAsASC(&M, -1), "");
  TDataTable Small;
  Small.Resize(1, 2);
  Small.SetElem(1, 2, 8.25);
  ASSERT_EQ(Small.ExportAsASC(&M, 3), "");
  M.SetPosition(0);
  TDataTable B, C;
  ASSERT_EQ(B.ImportASC(&M), 0);
  ExpectSameContents(T, B, false);
  ASSERT_EQ(C.ImportASC(&M), 0);
  EXPECT_EQ(C.NrOfRows(), 2);
  EXPECT_EQ(C.Elem(1, 2), 8.25);
  // Both imports together used exactly the bytes that were written.
  EXPECT_EQ(M.Position(), M.Size());

  // Text file and clipboard.
  const std::string G = Dir.File("t2.asc");
  {
    TTextFile Out;
    ASSERT_TRUE(Out.Rewrite(G));
    ASSERT_EQ(T.ExportAsASC(Out, -1), "");
    Out.Close();
  }
  // Writing through a text file gives the same bytes as writing to the file name.
  EXPECT_EQ(ReadFile(G), ReadFile(F));
  TClipboard Clip;
  Clip.SetAsText(ReadFile(F));
  TDataTable D;
  // The clipboard holds the same text and has to give the same table.
  ASSERT_EQ(D.ImportASC(&Clip), 0);
  ExpectSameContents(T, D, false);
}

TEST(TDataTableIO, AscPrecisionAndCategoricalValues) {
  TDataTable T;
  T.Resize(2, 2);
  T.SetElem(1, 1, 1.23456);
  T.SetElem(1, 2, -2.5);
  T.SetMScaleType(2, TMScaleType::stNominal);
  T.NumericData->SetElem(2, 1, 2.5);  // reads 2
  TMemoryStream M;
  // Precision 2 writes 1.23456 as 1.23, which reads back as exactly the double 1.23, and the
  // nominal 2.5 is written as its category 2; lines end in CR LF.
  ASSERT_EQ(T.ExportAsASC(&M, 2), "");
  const std::string Text = StreamText(M);
  EXPECT_NE(Text.find("\t1.23\t"), std::string::npos) << Text;
  EXPECT_NE(Text.find("\r\n"), std::string::npos);
  M.SetPosition(0);
  TDataTable A;
  ASSERT_EQ(A.ImportASC(&M), 0);
  EXPECT_EQ(A.Elem(1, 1), 1.23);
  EXPECT_EQ(A.Elem(1, 2), -2.5);
  EXPECT_EQ(A.Elem(2, 1), 2.0);
}

// The 2 by 2 block goes into the 3 by 3 table with its first cell at (PosX, PosY), and block cells
// outside the table are dropped. For {0, 3}, table cell (1, 3) takes block cell (2, 1), whose
// value is (1-1)*2 + 2 = 2.
TEST(TDataTableIO, ReadFromAscPlacesTheBlock) {
  const std::string Text =
      "block\r\n2\t;nr. of columns\r\n2\t;nr. of rows\r\nTRUE TRUE TRUE TRUE\r\n"
      "\"A\"\t\"B\"\r\n5\t6\r\n-1\t\"r1\"\t1\t2\r\n-2\t\"r2\"\t3\t4\r\n";
  TClipboard Clip;
  Clip.SetAsText(Text);
  struct Case {
    int PosX, PosY;
    bool Replace;
  };
  for (const Case& K : {Case{2, 2, true}, Case{0, 3, false}, Case{3, 3, true}}) {
    TDataTable T;
    nuvtest::FillTable(T, 3, 3);
    const auto Before = Snap(T);
    ASSERT_EQ(T.ReadFromASC(&Clip, K.PosX, K.PosY, K.Replace), 0);
    for (int c = 1; c <= 3; ++c)
      for (int r = 1; r <= 3; ++r) {
        const int fc = c - K.PosX + 1, fr = r - K.PosY + 1;
        const bool In = fc >= 1 && fc <= 2 && fr >= 1 && fr <= 2;
        // Block value at (fc, fr) is (fr-1)*2 + fc, which is 1 2 / 3 4 as in the text; outside the
        // block FillTable's 10*c + r + 0.5 stays.
        EXPECT_EQ(T.NumericData->Elem(c, r), In ? (fr - 1) * 2 + fc : 10.0 * c + r + 0.5)
            << K.PosX << K.PosY << ' ' << c << ',' << r;
        // The states stay as FillTable set them in every case, and so does the comment.
        EXPECT_EQ(T.CellState(c, r), (c * 7 + r * 3) % 256);
      }
    for (int c = 1; c <= 3; ++c) {
      const int fc = c - K.PosX + 1;
      const bool In = K.Replace && fc >= 1 && fc <= 2;
      EXPECT_EQ(T.ColName(c), In ? std::string(1, static_cast<char>('A' + fc - 1)) : "col " + std::to_string(c));
      // Names and attributes are copied only with Replace; the block's column attributes 5 and 6
      // equal 4 + fc.
      EXPECT_EQ(T.ColAttrib(c), In ? 4 + fc : 100 * c);
    }
    for (int r = 1; r <= 3; ++r) {
      const int fr = r - K.PosY + 1;
      const bool In = K.Replace && fr >= 1 && fr <= 2;
      EXPECT_EQ(T.RowName(r), In ? "r" + std::to_string(fr) : "row " + std::to_string(r));
      // The block's row attributes -1 and -2 equal -fr, and FillTable's row attributes are -r.
      EXPECT_EQ(T.RowAttrib(r), In ? -fr : -r);
    }
    EXPECT_EQ(T.Comment(), Before.Comment);
  }
}

TEST(TDataTableIO, AscReadersAcceptOtherLayouts) {
  // Three flags, bare names, LF line ends, blanks as separators.
  const std::string Text = "c\n2 ;cols\n2\nfalse True TRUE\nx y\nrowA 1 2\n\"row B\" 3 4e1\n";
  TClipboard Clip;
  Clip.SetAsText(Text);
  TDataTable T;
  ASSERT_EQ(T.ImportASC(&Clip), 0);
  EXPECT_EQ(T.ColName(2), "y");
  EXPECT_EQ(T.RowName(2), "row B");
  // "4e1" in exponent form reads as 40.
  EXPECT_EQ(T.Elem(2, 2), 40.0);
  // With the first flag false the file has no row attributes, so they default to 0.
  EXPECT_EQ(T.RowAttrib(1), 0);
}

TEST(TDataTableIO, AscHostileInputIsRefusedWithoutChange) {
  // The header prefix H gives a comment, 2 columns and 1 row.
  const std::string H = "c\n2\n1\n";
  struct Case {
    const char* What;
    std::string Text;
    int Result;
  };
  // Results: -2 for a header that is too short, -3 for counts (also a size bigger than the text
  // could fill, or huge columns with 0 rows), -4 for flags, -5 for row attributes, -6 for values
  // and names, -7 for column attributes.
  const Case Cases[] = {
      {"empty", "", -2},
      {"three lines", "c\n2\n1\n", -2},
      {"column count", "c\nx\n1\nFALSE FALSE FALSE\n1 2", -3},
      {"negative rows", "c\n2\n-1\nFALSE FALSE FALSE\n", -3},
      {"count too big", "c\n99999999999\n1\nFALSE FALSE FALSE\n", -3},
      {"claims more than it holds", "c\n1000000\n1000000\nFALSE FALSE FALSE\n1 2", -3},
      {"columns without rows", "c\n2147483647\n0\nFALSE FALSE FALSE\n", -3},
      {"flag word", H + "TRUE MAYBE FALSE\n1 2\n", -4},
      {"two flags", H + "TRUE FALSE\n1 2\n", -4},
      {"five flags", H + "TRUE FALSE TRUE TRUE TRUE\n1 2\n", -4},
      {"value", H + "FALSE FALSE FALSE\n1 x\n", -6},
      {"missing value", "c\n2\n2\nFALSE FALSE FALSE\n1 2 3         \n", -6},
      {"row attribute", H + "TRUE FALSE FALSE\n1.5 1 2\n", -5},
      {"row attribute range", H + "TRUE FALSE FALSE\n4294967296 1 2\n", -5},
      {"column attribute", H + "FALSE FALSE FALSE TRUE\n1 a\n1 2\n", -7},
      {"open quote", H + "FALSE TRUE FALSE\n\"a\" \"b", -6},
      {"long name", H + "FALSE TRUE FALSE\n\"" + std::string(5000, 'n') + "\" b 1 2", -6},
  };
  TDataTable T;
  nuvtest::FillTable(T, 3, 2);
  const auto Before = Snap(T);
  // Each case goes through the clipboard, ReadFromASC and a stream starting at offset 2; the
  // failed stream read must leave the position at 2, and after all three the table must equal its
  // snapshot.
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.What);
    TClipboard Clip;
    Clip.SetAsText(K.Text);
    EXPECT_EQ(T.ImportASC(&Clip), K.Result);
    EXPECT_NE(T.LastImportError().Reason, "");
    EXPECT_EQ(T.ReadFromASC(&Clip, 1, 1, true), K.Result);
    TMemoryStream M;
    PutText(M, "xy" + K.Text);
    M.SetPosition(2);
    EXPECT_EQ(T.ImportASC(&M), K.Result);
    EXPECT_EQ(M.Position(), 2);
    EXPECT_EQ(Snap(T), Before);
  }
  TClipboard Empty;
  // An empty clipboard, null sources and a file that cannot be opened all give -1.
  EXPECT_EQ(T.ImportASC(&Empty), -1);
  EXPECT_EQ(T.ImportASC(static_cast<TClipboard*>(nullptr)), -1);
  EXPECT_EQ(T.ImportASC(static_cast<TStream*>(nullptr)), -1);
  EXPECT_EQ(T.ImportASC(nullptr), -1);
  EXPECT_EQ(T.ReadFromASC(nullptr, 1, 1, false), -1);
  EXPECT_EQ(T.ImportASC("/nonexistent/dir/x.asc"), -1);
  // A failed export returns a non-empty message and leaves the table as it was.
  EXPECT_NE(T.ExportAsASC("/nonexistent/dir/x.asc", 2), "");
  EXPECT_NE(T.ExportAsASC(static_cast<TStream*>(nullptr), 2), "");
  TTextFile Closed;
  EXPECT_NE(T.ExportAsASC(Closed, 2), "");
  EXPECT_EQ(Snap(T), Before);
}

TEST(TDataTableIO, ExportReportsProgress) {
  TDataTable T;
  T.Resize(2, 4);
  EventLog Log(T);
  TMemoryStream M;
  // ASC export reports once per row: four rows in steps of 25.
  ASSERT_EQ(T.ExportAsASC(&M, 1), "");
  EXPECT_EQ(Log.Events, (Strings{"percent 25", "percent 50", "percent 75", "percent 100"}));
  Log.Clear();
  // XML export reports twice for this table of two columns and four rows.
  ASSERT_TRUE(T.WriteToXMLStream(&M, false, 1, "x"));
  EXPECT_EQ(Log.Events, (Strings{"percent 50", "percent 100"}));
}

// ---- CSV ----

TEST(TDataTableIO, CsvExportLayout) {
  TempDir Dir;
  TDataTable T;
  T.Resize(3, 2);
  T.SetComment("note");
  T.SetColName(1, "x");
  T.SetColName(2, "say \"hi\"");
  T.SetColName(3, "kind");
  T.SetRowName(1, "a,b");
  T.SetRowAttrib(2, -4);
  T.SetElem(1, 1, 1.5);
  T.SetElem(1, 2, 2);
  T.SetElem(2, 1, 0.25);
  T.SetCellState(2, 2, 2);  // empty
  T.SetMScaleType(3, TMScaleType::stNominal);
  T.SetNominalID(3, 1, "cat");
  T.SetElem(3, 1, 1);
  T.SetElem(3, 2, 7);  // no label: its number
  const std::string F = Dir.File("t.csv");
  // With every option on, the output has the comment line after '#', a header with an empty name
  // over the row names and "rowattrib", doubled quotes inside text, "R-2" for the unnamed row, a
  // blank field for the empty cell of state 2, and 7.00 for the nominal value that has no label.
  ASSERT_EQ(T.ExportAsCSV(F, 2, TCSVDelimiters::csvSemicolon, true, true, true, true), "");
  EXPECT_EQ(ReadFile(F),
            "#note\r\n"
            "\"\";\"rowattrib\";\"x\";\"say \"\"hi\"\"\";\"kind\"\r\n"
            "\"a,b\";0;1.50;0.25;\"cat\"\r\n"
            "\"R-2\";-4;2.00;;7.00\r\n");
  // Decimals -1 give the shortest form, such as 1.5 and 2, without the comment, header or name
  // columns.
  ASSERT_EQ(T.ExportAsCSV(F, -1, TCSVDelimiters::csvTab, false, false), "");
  EXPECT_EQ(ReadFile(F), "1.5\t0.25\t\"cat\"\r\n2\t\t7\r\n");
  // Zero decimals turn 1.5 into 2 and 0.25 into 0.
  ASSERT_EQ(T.ExportAsCSV(F, 0, TCSVDelimiters::csvColon, true, false, false), "");
  EXPECT_EQ(ReadFile(F), "\"x\":\"say \"\"hi\"\"\":\"kind\"\r\n2:0:\"cat\"\r\n2::7\r\n");
  // An unknown delimiter is refused before the file is made.
  EXPECT_EQ(T.ExportAsCSV(Dir.File("u.csv"), 2, TCSVDelimiters::csvUnknown, true, true), "Unknown CSV delimiter");
  EXPECT_FALSE(fs::exists(Dir.File("u.csv")));
}

TEST(TDataTableIO, CsvRoundTripAndCategories) {
  TempDir Dir;
  TDataTable T;
  T.Resize(3, 4);
  T.SetComment("survey");
  for (int r = 1; r <= 4; ++r) {
    T.SetRowName(r, "p" + std::to_string(r));
    T.SetRowAttrib(r, r * r);
    T.SetElem(1, r, r / 8.0);
  }
  T.SetMScaleType(2, TMScaleType::stNominal);
  const char* Colours[4] = {"red", "green", "RED", "blue"};
  for (int r = 1; r <= 4; ++r) T.SetElemNominal(2, r, Colours[r - 1]);  // RED is red
  T.SetCellState(3, 2, 1);
  for (const TCSVDelimiters D : {TCSVDelimiters::csvComma, TCSVDelimiters::csvColon, TCSVDelimiters::csvSemicolon,
                                 TCSVDelimiters::csvTab}) {
    SCOPED_TRACE(static_cast<int>(D));
    const std::string F = Dir.File("r.csv");
    ASSERT_EQ(T.ExportAsCSV(F, -1, D, true, true, true, true), "");
    // Each file is read with its own delimiter and with csvUnknown, which has to find the
    // delimiter itself.
    for (const TCSVDelimiters Read : {D, TCSVDelimiters::csvUnknown}) {
      TDataTable A;
      ASSERT_EQ(A.ImportFromCSV(F, Read, true, true), 0);
      ASSERT_EQ(A.NrOfColumns(), 3);
      ASSERT_EQ(A.NrOfRows(), 4);
      EXPECT_EQ(A.Comment(), "survey");
      for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(A.RowName(r), T.RowName(r));
        EXPECT_EQ(A.RowAttrib(r), r * r);
        EXPECT_EQ(A.Elem(1, r), r / 8.0);
        EXPECT_EQ(A.ElemNominal(2, r), T.ElemNominal(2, r));
      }
      EXPECT_EQ(A.MScaleType(1), TMScaleType::stInterval);
      EXPECT_EQ(A.MScaleType(2), TMScaleType::stNominal);
      // The unnamed column 3 was written with the header "C-3" and comes back with that name.
      EXPECT_EQ(A.ColName(3), "C-3");
      EXPECT_EQ(A.CellState(3, 2), 2);  // written empty, read as an empty cell
      EXPECT_EQ(A.CellState(3, 1), 0);
    }
  }
}

TEST(TDataTableIO, CsvImportOfForeignText) {
  TempDir Dir;
  const std::string F = Dir.File("f.csv");
  // Ragged records, a blank line, quoted numbers, 50 categories in column 2.
  std::string Text = "a;b\n1;x\n\n\"2\";y;9\n3\n";
  for (int k = 0; k < 48; ++k) Text += "4;cat" + std::to_string(k) + "\r\n";
  WriteFile(F, Text);
  TDataTable T;
  // csvUnknown has to find the semicolon; short records leave their missing cells empty (state 2),
  // and the quoted "2" is still a number.
  ASSERT_EQ(T.ImportFromCSV(F, TCSVDelimiters::csvUnknown, true, false), 0);
  EXPECT_EQ(T.LastImportError().Reason, "");
  ASSERT_EQ(T.NrOfColumns(), 3);
  // 51 rows: 1;x, the "2" record, 3 and 48 category rows, while the blank line gives none.
  ASSERT_EQ(T.NrOfRows(), 51);
  EXPECT_EQ(T.ColName(1), "a");
  EXPECT_EQ(T.ColName(3), "C-3");
  EXPECT_EQ(T.Elem(1, 2), 2.0);
  EXPECT_EQ(T.Elem(3, 2), 9.0);
  EXPECT_EQ(T.CellState(3, 1), 2);
  EXPECT_EQ(T.CellState(2, 3), 2);
  EXPECT_EQ(T.ElemNominal(2, 2), "y");
  EXPECT_EQ(T.ElemNominal(2, 4), "cat0");
  // x and y take labels 1 and 2, and cat0 to cat47 take labels 3 to 50.
  EXPECT_EQ(T.NominalID(2, 50), "cat47");
  EXPECT_EQ(T.CellState(2, 51), 0);
  EXPECT_EQ(T.ElemNominal(2, 51), "cat47");
  EXPECT_EQ(T.RowName(1), "R-1");
  // A 51st category is not dropped: the import fails and says where.
  WriteFile(F, Text + "5;Cat47\n5;cat48\n");
  const auto Before = Snap(T);
  // The import fails with -10, and the snapshot shows that the table was not touched.
  EXPECT_EQ(T.ImportFromCSV(F, TCSVDelimiters::csvUnknown, true, false), -10);
  EXPECT_EQ(Snap(T), Before);
  EXPECT_EQ(T.LastImportError().Line, 55);
  EXPECT_EQ(T.LastImportError().Column, 3);
  EXPECT_EQ(T.LastImportError().Text(),
            "line 55, column 3: column 2 needs more than 50 category labels (\"cat48\" would be label 51)");
}

// A first line of names read without IncludeColHeaders: the numbers below must not
// turn into category labels (2.43 read back as 2), nor any cell be dropped.
TEST(TDataTableIO, CsvHeaderIsNotTakenForData) {
  TempDir Dir;
  const std::string F = Dir.File("h.csv");
  WriteFile(F, "#measured\r\nname,length,width\r\nA,2.43,1\r\nB,3.5,\r\nC,,7\r\n");
  TDataTable T;
  nuvtest::FillTable(T, 2, 2);
  const auto Before = Snap(T);
  EXPECT_EQ(T.ImportFromCSV(F, TCSVDelimiters::csvComma, false, false), -9);
  EXPECT_EQ(Snap(T), Before);
  EXPECT_EQ(T.LastImportError().Line, 2);  // the comment is line 1
  EXPECT_EQ(T.LastImportError().Column, 6);
  EXPECT_EQ(T.LastImportError().Reason,
            "the first record holds the text \"length\" over column 2, whose other records hold numbers: a header "
            "(read it with IncludeColHeaders)");
  ASSERT_EQ(T.ImportFromCSV(F, TCSVDelimiters::csvComma, true, false), 0);
  EXPECT_EQ(T.LastImportError().Text(), "");
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stNominal);  // text in its body
  EXPECT_EQ(T.MScaleType(2), TMScaleType::stInterval);
  EXPECT_EQ(T.MScaleType(3), TMScaleType::stInterval);
  EXPECT_EQ(T.Elem(2, 1), 2.43);
  EXPECT_EQ(T.Elem(2, 2), 3.5);
  // Row C has an empty length, which reads as an empty cell.
  EXPECT_EQ(T.CellState(2, 3), 2);
  EXPECT_EQ(T.ColName(2), "length");
  // Text over text, and a single record, are data: categorical columns.
  WriteFile(F, "x,1\ny,z\n");
  ASSERT_EQ(T.ImportFromCSV(F, TCSVDelimiters::csvComma, false, false), 0);
  EXPECT_EQ(T.MScaleType(1), TMScaleType::stNominal);
  EXPECT_EQ(T.ElemNominal(2, 1), "1");  // a number in a column of text is a label
  WriteFile(F, "a,b\n");
  // A single record of text is data, not a header.
  ASSERT_EQ(T.ImportFromCSV(F, TCSVDelimiters::csvComma, false, false), 0);
  EXPECT_EQ(T.ElemNominal(2, 1), "b");
}

// Every reader says where and why it failed.
TEST(TDataTableIO, LastImportErrorNamesLineColumnAndReason) {
  TempDir Dir;
  const std::string F = Dir.File("e.txt");
  struct Case {
    const char* Reader;  // csv, asc, xml
    std::string Text;
    int Result;  // the integer result of csv and asc
    int64_t Line, Column;
    std::string Reason;
  };
  const std::string H = "c\r\n2\r\n1\r\n";
  const std::string X = "<datatable dataid=\"d\">\n<size>1 1</size>\n";
  const Case Cases[] = {
      {"csv", "1,2\n3,\"abc\n", -3, 2, 3, "a quoted field is not closed"},
      {"csv", "\"\",\"rowattrib\",\"x\"\n\"r\",zz,1\n", -5, 2, 5, "the row attribute \"zz\" is not an integer"},
      {"asc", "", -2, 1, 1, "the text ends before the fourth header line"},
      {"asc", "c\nx\n1\nFALSE FALSE FALSE\n1 2", -3, 2, 1, "the number of columns is not an integer in 0..2147483647"},
      {"asc", H + "TRUE MAYBE FALSE\r\n1 2\r\n", -4, 4, 6, "the flag \"MAYBE\" is neither TRUE nor FALSE"},
      {"asc", H + "TRUE FALSE FALSE\r\n1.5 1 2\r\n", -5, 5, 1, "the attribute of row 1 \"1.5\" is not an integer"},
      {"asc", H + "FALSE FALSE FALSE\r\n1 x\r\n", -6, 5, 3, "the value of column 2, row 1 \"x\" is not a number"},
      {"asc", H + "FALSE FALSE FALSE\r\n1  ", -6, 5, 4, "the value of column 2, row 1 is missing"},
      {"asc", H + "FALSE TRUE FALSE\r\n\"a\" \"b", -6, 5, 5, "the name of column 2 is missing or its quote is not closed"},
      {"asc", H + "FALSE FALSE FALSE TRUE\r\n1 a\r\n1 2", -7, 5, 3, "the attribute of column 2 \"a\" is not an integer"},
      {"xml", X + "<colnames>\n<col>1 a</col>\n<col>2 b</col>", 0, 5, 15, "<col> \"2 b\": the index is not in 1..1"},
      {"xml", X + "<datacells>\n  <cell>1 1 0 x</cell>", 0, 4, 23,
       "<cell> \"1 1 0 x\" is not \"column row state value\" with column 1..1, row 1..1, state 0..255 and a number"},
      {"xml", X + "<colnames>\n", 0, 4, 1, "the input ends before </datatable>"},
      {"xml", "<datatable dataid=\"e\"></datatable>", 0, 1, 35, "no table with dataid \"d\" in the input"},
      {"xml", X + "</datatable>", 0, 3, 13, "the table has 0 column names of 1"},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Text);
    // Every case is read from a file; the ASC and XML cases also go through their other readers,
    // which must give the same position and reason.
    WriteFile(F, K.Text);
    TDataTable T;
    const std::string R = K.Reader;
    if (R == "csv") {
      EXPECT_EQ(T.ImportFromCSV(F, TCSVDelimiters::csvComma, true, true), K.Result);
    } else if (R == "asc") {
      EXPECT_EQ(T.ImportASC(F), K.Result);
    } else {
      EXPECT_FALSE(T.LoadFromXMLFile(F, "d"));
    }
    EXPECT_EQ(T.LastImportError().Line, K.Line);
    EXPECT_EQ(T.LastImportError().Column, K.Column);
    EXPECT_EQ(T.LastImportError().Reason, K.Reason);
    if (R == "asc") {  // the other ASC readers say the same
      TMemoryStream M;
      PutText(M, K.Text);
      EXPECT_EQ(T.ReadFromASC(&M, 1, 1, false), K.Result);
      EXPECT_EQ(T.LastImportError().Line, K.Line);
      EXPECT_EQ(T.LastImportError().Reason, K.Reason);
    }
    if (R == "xml") {  // the other XML readers say the same
      int StartAt = 1;
      EXPECT_FALSE(T.ReadFromXMLString(K.Text, StartAt, "d"));
      EXPECT_EQ(T.LastImportError().Line, K.Line);
      EXPECT_EQ(T.LastImportError().Column, K.Column);
      EXPECT_EQ(T.LastImportError().Reason, K.Reason);
      TTextFile In;
      ASSERT_TRUE(In.Reset(F));
      EXPECT_FALSE(T.ReadFromOpenXMLFile(In, "d"));
      EXPECT_EQ(T.LastImportError().Reason, K.Reason);  // (lines as read: the last one ended)
    }
  }
  // Failures without a position.
  TDataTable T;
  EXPECT_EQ(T.ImportFromCSV(Dir.File("none.csv"), TCSVDelimiters::csvComma, true, true), -1);
  EXPECT_EQ(T.LastImportError().Text(), "cannot open the file \"" + Dir.File("none.csv") + "\"");
  EXPECT_EQ(T.LastImportError().Line, 0);
  EXPECT_FALSE(T.LoadFromXMLFile(Dir.File("none.xml"), ""));
  EXPECT_EQ(T.LastImportError().Reason, "cannot open the file \"" + Dir.File("none.xml") + "\"");
  EXPECT_EQ(T.ImportASC(static_cast<TStream*>(nullptr)), -1);
  EXPECT_EQ(T.LastImportError().Reason, "no stream");
  int StartAt = 9;
  EXPECT_FALSE(T.ReadFromXMLString("<x/>", StartAt, ""));
  // StartAt 9 lies beyond the four-character string.
  EXPECT_EQ(T.LastImportError().Reason, "StartAt 9 is not in the string");
  // Success clears it.
  WriteFile(F, "1,2\n");
  // A successful import resets both the reason and the line.
  EXPECT_EQ(T.ImportFromCSV(F, TCSVDelimiters::csvComma, false, false), 0);
  EXPECT_EQ(T.LastImportError().Reason, "");
  EXPECT_EQ(T.LastImportError().Line, 0);
}

TEST(TDataTableIO, CsvHostileInputIsRefusedWithoutChange) {
  TempDir Dir;
  const std::string F = Dir.File("h.csv");
  struct Case {
    const char* What;
    std::string Text;
    int Result;
  };
  // A first record of 20001 empty fields, then 20000 records of one field each: refused with -4,
  // with the table unchanged.
  std::string Bomb(20000, ',');
  Bomb += "\n";
  for (int k = 0; k < 20000; ++k) Bomb += "1\n";
  const Case Cases[] = {
      {"open quote", "1,2\n\"abc,3\n", -3},
      {"ragged bomb", Bomb, -4},
      {"row attribute", "\"\",\"rowattrib\",\"x\"\n\"r\",zz,1\n", -5},
  };
  TDataTable T;
  nuvtest::FillTable(T, 2, 2);
  const auto Before = Snap(T);
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.What);
    WriteFile(F, K.Text);
    EXPECT_EQ(T.ImportFromCSV(F, TCSVDelimiters::csvComma, true, true), K.Result);
    EXPECT_NE(T.LastImportError().Reason, "");
    EXPECT_EQ(Snap(T), Before);
  }
  EXPECT_EQ(T.ImportFromCSV(Dir.File("none.csv"), TCSVDelimiters::csvComma, true, true), -1);
  // An empty file gives an empty table.
  WriteFile(F, "");
  // An empty file is not an error; it gives a table of 0 by 0.
  EXPECT_EQ(T.ImportFromCSV(F, TCSVDelimiters::csvComma, false, false), 0);
  EXPECT_EQ(T.NrOfColumns(), 0);
  EXPECT_EQ(T.NrOfRows(), 0);
}

// ---- XML ----

TEST(TDataTableIO, XmlRoundTripIsExact) {
  TempDir Dir;
  TDataTable T;
  RichTable(T);
  // The NaN is in the saved table; since NaN never equals NaN, both tables get 1/3 there before
  // the snapshots are compared.
  T.NumericData->SetElem(3, 3, std::nan(""));
  const std::string F = Dir.File("t.xml");
  ASSERT_TRUE(T.SaveAsXMLFile(F, -1, "tab1"));
  const std::string Text = ReadFile(F);
  // rfind at 0 checks a prefix: the declaration, the table with its dataid, and the size as
  // columns then rows, with CR LF line ends.
  EXPECT_EQ(Text.rfind("<?xml version=\"1.0\"?>\r\n<datatable dataid=\"tab1\">\r\n<size>4 3</size>\r\n", 0), 0u);
  TDataTable A;
  EventLog Log(A);
  ASSERT_TRUE(A.LoadFromXMLFile(F, "tab1"));
  // The resize goes from the fresh 1 by 1 table to 4 by 3, followed by the same event order as the
  // ASC import but without progress.
  EXPECT_EQ(Log.Events, (Strings{"resize 1 1 4 3", "data", "states", "setup", "names", "attrib"}));
  EXPECT_TRUE(std::isnan(A.NumericData->Elem(3, 3)));
  A.NumericData->SetElem(3, 3, 1.0 / 3.0);
  T.NumericData->SetElem(3, 3, 1.0 / 3.0);
  EXPECT_EQ(Snap(A), Snap(T));
  // The -0.0 of column 1, row 2 keeps its sign.
  EXPECT_TRUE(std::signbit(A.NumericData->Elem(1, 2)));
  // Equal check sums confirm that names, attributes, labels, scale types and states all came back.
  EXPECT_EQ(A.CRCofNamesAndAttributes(), T.CRCofNamesAndAttributes());
  EXPECT_EQ(A.CRCofCellStates(), T.CRCofCellStates());
  EXPECT_EQ(A.NominalID(2, 50), "last");
}

TEST(TDataTableIO, XmlStreamsStringsAndTextFiles) {
  TempDir Dir;
  TDataTable T1, T2;
  RichTable(T1);
  nuvtest::FillTable(T2, 2, 5);
  TMemoryStream M;
  // The stream holds two tables back to back, and the flag is set only for the first one written.
  ASSERT_TRUE(T1.WriteToXMLStream(&M, true, -1, "first"));
  ASSERT_TRUE(T2.WriteToXMLStream(&M, false, -1, "second"));
  const std::string Both = StreamText(M);
  // By identifier from the stream: the stream stands after the table read.
  M.SetPosition(0);
  TDataTable A;
  ASSERT_TRUE(A.ReadFromXMLStream(&M, "second"));
  EXPECT_EQ(Snap(A), Snap(T2));
  EXPECT_EQ(M.Position(), M.Size() - 2);  // right after the closing tag
  M.SetPosition(0);
  // A search that finds nothing leaves the stream at its start and the table unchanged.
  EXPECT_FALSE(A.ReadFromXMLStream(&M, "third"));
  EXPECT_EQ(M.Position(), 0);
  EXPECT_EQ(Snap(A), Snap(T2));
  // Any identifier: the first; then the next from where the first ended.
  ASSERT_TRUE(A.ReadFromXMLStream(&M, ""));
  EXPECT_EQ(Snap(A), Snap(T1));
  ASSERT_TRUE(A.ReadFromXMLStream(&M, ""));
  EXPECT_EQ(Snap(A), Snap(T2));
  // From a string, StartAt moving on.
  int StartAt = 1;
  TDataTable S;
  ASSERT_TRUE(S.ReadFromXMLString(Both, StartAt, ""));
  EXPECT_EQ(Snap(S), Snap(T1));
  EXPECT_EQ(Both.compare(static_cast<size_t>(StartAt - 1), 10, "\r\n<datatab"), 0);
  ASSERT_TRUE(S.ReadFromXMLString(Both, StartAt, ""));
  EXPECT_EQ(Snap(S), Snap(T2));
  const int End = StartAt;
  // With no table left the read fails and StartAt stays where it was; 0 is outside the 1-based
  // range.
  EXPECT_FALSE(S.ReadFromXMLString(Both, StartAt, ""));
  EXPECT_EQ(StartAt, End);
  StartAt = 0;
  EXPECT_FALSE(S.ReadFromXMLString(Both, StartAt, ""));
  // Text files.
  const std::string F = Dir.File("t.xml");
  {
    TTextFile Out;
    ASSERT_TRUE(Out.Rewrite(F));
    ASSERT_TRUE(T2.WriteToOpenXMLFile(Out, true, -1, "a"));
    ASSERT_TRUE(T1.WriteToOpenXMLFile(Out, false, -1, "b"));
    Out.Close();
  }
  TTextFile In;
  ASSERT_TRUE(In.Reset(F));
  TDataTable B;
  ASSERT_TRUE(B.ReadFromOpenXMLFile(In, "a"));
  EXPECT_EQ(Snap(B), Snap(T2));
  ASSERT_TRUE(B.ReadFromOpenXMLFile(In, "b"));
  EXPECT_EQ(Snap(B), Snap(T1));
  // Both tables have been read, so nothing is left in the file.
  EXPECT_FALSE(B.ReadFromOpenXMLFile(In, ""));
  TTextFile Closed;
  // Closed files, null streams and paths that cannot be opened all fail.
  EXPECT_FALSE(B.ReadFromOpenXMLFile(Closed, ""));
  EXPECT_FALSE(B.WriteToOpenXMLFile(Closed, true, 2, ""));
  EXPECT_FALSE(B.WriteToXMLStream(nullptr, true, 2, ""));
  EXPECT_FALSE(B.ReadFromXMLStream(nullptr, ""));
  EXPECT_FALSE(B.LoadFromXMLFile(Dir.File("missing.xml"), ""));
  EXPECT_FALSE(B.SaveAsXMLFile("/nonexistent/dir/t.xml", 2, ""));
}

TEST(TDataTableIO, XmlPrecisionAndUnknownTags) {
  TDataTable T;
  T.Resize(1, 2);
  T.SetElem(1, 1, 1.23456);
  T.SetElem(1, 2, 2.0);
  TMemoryStream M;
  ASSERT_TRUE(T.WriteToXMLStream(&M, false, 2, "p"));
  std::string Text = StreamText(M);
  // Precision 2 writes 1.23, with the cell as column, row, state and value.
  EXPECT_NE(Text.find("<cell>1 1 0 1.23</cell>"), std::string::npos);
  // Unknown tags, comments and blank lines are skipped.
  const std::string Pos = "<size>1 2</size>";
  // A comment, an unknown element with nested content and a line break before <size>, and an empty
  // unknown tag after it must all be skipped.
  Text.replace(Text.find(Pos), Pos.size(), "<!-- note --><extra a=\"1\">skip <me/></extra>\r\n" + Pos + "<x/>");
  PutText(M, Text);
  TDataTable A;
  ASSERT_TRUE(A.ReadFromXMLStream(&M, "p"));
  EXPECT_EQ(A.Elem(1, 1), 1.23);
  EXPECT_EQ(A.Elem(1, 2), 2.0);
}

TEST(TDataTableIO, XmlHostileInputIsRefusedWithoutChange) {
  TDataTable Src;
  Src.Resize(2, 2);
  Src.SetColName(1, "k");
  TMemoryStream M;
  ASSERT_TRUE(Src.WriteToXMLStream(&M, false, -1, "h"));
  const std::string Good = StreamText(M);
  // Each case is the good text with one substring replaced; the EXPECT fails if that substring is
  // missing, so a change in the writer's output shows up rather than the good text being tested
  // unchanged.
  const auto Replace = [&](const std::string& From, const std::string& To) {
    std::string S = Good;
    const size_t P = S.find(From);
    EXPECT_NE(P, std::string::npos) << From;
    if (P != std::string::npos) S.replace(P, From.size(), To);
    return S;
  };
  struct Case {
    const char* What;
    std::string Text;
  };
  // "cell twice" turns cell 2 2 into a second 2 1, so one cell is repeated and another is missing.
  const Case Cases[] = {
      {"no closing tag", Replace("</datatable>", "")},
      {"truncated in a tag", Good.substr(0, Good.size() / 2) + "<cel"},
      {"size missing", Replace("<size>2 2</size>", "")},
      {"size twice", Replace("<size>2 2</size>", "<size>2 2</size><size>2 2</size>")},
      {"size not a number", Replace("<size>2 2</size>", "<size>2 x</size>")},
      {"size negative", Replace("<size>2 2</size>", "<size>-2 2</size>")},
      {"size huge, nothing else",
       "<datatable dataid=\"h\"><size>2147483647 2147483647</size></datatable>"},
      {"size huge with some items",
       Replace("<size>2 2</size>", "<size>2147483647 2147483647</size>")},
      {"cell outside", Replace("<cell>2 2 0 0</cell>", "<cell>3 2 0 0</cell>")},
      {"cell twice", Replace("<cell>2 2 0 0</cell>", "<cell>2 1 0 0</cell>")},
      {"cell missing", Replace("<cell>2 2 0 0</cell>", "")},
      {"cell extra", Replace("<cell>2 2 0 0</cell>", "<cell>2 2 0 0</cell><cell>2 2 0 0</cell>")},
      {"state 256", Replace("<cell>2 2 0 0</cell>", "<cell>2 2 256 0</cell>")},
      {"value", Replace("<cell>2 2 0 0</cell>", "<cell>2 2 0 zero</cell>")},
      {"cell outside datacells", Replace("<datacells>", "<cell>1 1 0 0</cell><datacells>")},
      {"name twice", Replace("<col>2 C-2</col>", "<col>1 C-2</col>")},
      {"name missing", Replace("<row>2 R-2</row>", "")},
      {"attribute", Replace("<col>1 0</col>", "<col>1 0.5</col>")},
      {"attribute range", Replace("<col>1 0</col>", "<col>1 2147483648</col>")},
      {"scale", Replace("scale=\"Interval\"", "scale=\"interval\"")},
      {"vardef twice", Replace("<vardef col=\"2\"", "<vardef col=\"1\"")},
      {"vardef column", Replace("<vardef col=\"2\"", "<vardef col=\"0\"")},
      {"label slot", Replace("</vardef>", "<idf>51 x</idf></vardef>")},
      {"label twice", Replace("</vardef>", "<idf>3 x</idf><idf>3 y</idf></vardef>")},
      {"label outside vardef", Replace("<datacells>", "<idf>1 x</idf><datacells>")},
      {"table in table", Replace("<datacells>", "<datatable dataid=\"h\"><datacells>")},
      {"container not closed", Replace("</colnames>", "")},
      {"nested container", Replace("</colnames>", "<rownames></colnames>")},
      {"overlong text", Replace("<col>1 k</col>", "<col>1 " + std::string(5000, 'k') + "</col>")},
      {"leaf without end", Replace("<col>1 k</col>", "<col>1 k<col>")},
  };
  TDataTable T;
  nuvtest::FillTable(T, 3, 2);
  const auto Before = Snap(T);
  // Each case is read from a stream at offset 2 and from a string at StartAt 3, past a two-byte
  // prefix; a failure must leave both positions and the table unchanged and report a line of 1 or
  // more.
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.What);
    PutText(M, "ab" + K.Text);
    M.SetPosition(2);
    EXPECT_FALSE(T.ReadFromXMLStream(&M, "h"));
    EXPECT_NE(T.LastImportError().Reason, "");
    EXPECT_GE(T.LastImportError().Line, 1);
    EXPECT_EQ(M.Position(), 2);
    int StartAt = 3;
    EXPECT_FALSE(T.ReadFromXMLString("ab" + K.Text, StartAt, ""));
    EXPECT_EQ(StartAt, 3);
    EXPECT_EQ(Snap(T), Before);
  }
  // The unmodified text is accepted (so the cases above fail for their change).
  PutText(M, Good);
  EXPECT_TRUE(T.ReadFromXMLStream(&M, "h"));
  EXPECT_EQ(T.ColName(1), "k");
}

}  // namespace
}  // namespace nuv
