// TDataTable serialization: stacking the columns into one (Serialize), the check sums
// of names/attributes and of cell states, the delimiter and tag tables, and the ASC,
// CSV and XML interchange texts (formats in TDataTable.h).
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "nuv/base/Crc32.h"
#include "nuv/base/Strings.h"
#include "nuv/datatable/TDataTable.h"
#include "nuv/matrix/MatXmlIO.h"

namespace nuv {

namespace {

// DTXmlTagName and ParseXml index this array by the numeric value of TDTxmlTags, so its order must
// follow that enumeration. The entry "/datatable" lets the writer form the end tag as "<" + name +
// ">".
const char* const kTagNames[] = {"datatable", "/datatable", "comment",   "size", "colnames",
                                 "rownames",  "colattrib",  "rowattrib", "col",  "row",
                                 "datacells", "cell",       "vardef",    "idf",  "invalid"};
// Read through TCSVDelimiterTable::operator[]. A '\0' from the table means no delimiter:
// ExportAsCSV refuses the export, and ImportFromCSV guesses the delimiter from the text instead.
constexpr char kDelimiterChars[5] = {',', ':', ';', '\t', '\0'};
// WriteXml splits the comment into elements of this many bytes. The reader appends every comment
// element in order, so the pieces join back into one comment.
constexpr size_t kCommentPiece = 512;
// Longest name or label a text reader collects before it gives up (stored ones are cut
// to 50 and 10 bytes anyway).
constexpr size_t kMaxReadName = 4096;

// The six ASCII white-space bytes. Bytes of 128 and above never count as white, whatever the
// locale.
bool IsWhite(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v'; }

// Drops white bytes at both ends. An empty or all-white view comes back empty.
std::string_view TrimWhite(std::string_view T) {
  while (!T.empty() && IsWhite(T.front())) T.remove_prefix(1);
  while (!T.empty() && IsWhite(T.back())) T.remove_suffix(1);
  return T;
}

// A whole token (blanks around it allowed) as an integer in Lo..Hi.
bool ParseInteger(std::string_view T, int64_t Lo, int64_t Hi, int64_t& V) {
  T = TrimWhite(T);
  // std::from_chars takes a leading minus but not a plus, so one plus is removed here. A second
  // one, as in "++5", is refused by the next check.
  if (!T.empty() && T.front() == '+') T.remove_prefix(1);
  if (T.empty() || T.front() == '+') return false;
  int64_t X = 0;
  // The whole token must be consumed. For "12x" the parse stops at 'x' and fails; so do an int64_t
  // overflow and a value outside Lo..Hi. V is left untouched on every failure.
  const auto [Ptr, Ec] = std::from_chars(T.data(), T.data() + T.size(), X);
  if (Ec != std::errc() || Ptr != T.data() + T.size() || X < Lo || X > Hi) return false;
  V = X;
  return true;
}

// Because the range is checked through ParseInteger, the cast cannot lose bits; "2147483648" fails
// instead of wrapping.
bool ParseInt32(std::string_view T, int& V) {
  int64_t X = 0;
  if (!ParseInteger(T, INT32_MIN, INT32_MAX, X)) return false;
  V = static_cast<int>(X);
  return true;
}

// Splits Text at whitespace into exactly N tokens.
bool SplitExactly(std::string_view Text, std::string_view* Tokens, int N) {
  int Count = 0;
  // The count check turns a text with fewer than N tokens into a failure, even where MatXmlSplit
  // itself reports success.
  return MatXmlSplit(Text, Tokens, N, Count) && Count == N;
}

// Cuts by bytes: Cut("Temperature", 4) gives "Temp". A text no longer than MaxLen is copied whole.
std::string Cut(std::string_view Text, size_t MaxLen) {
  return std::string(Text.substr(0, std::min(Text.size(), MaxLen)));
}

// A value as text: Precision >= 0 fixed-point with that many decimals (at most 25),
// otherwise the shortest text that reads back as the same double.
std::string FormatValue(double Value, int Precision) {
  // A precision above 25 is clamped to 25, and every negative precision is passed on as -1. The
  // middle argument of FormatMatValue is always 0 here.
  return Precision >= 0 ? FormatMatValue(Value, 0, std::min(Precision, 25)) : FormatMatValue(Value, 0, -1);
}

std::string CreateFailMessage(const std::string& FName, int Err) {
  std::string Msg = "Cannot create file \"" + FName + "\"";
  // A zero Err gives the message without the system's explanation. The exporters clear errno
  // before opening, so only a code set by that open is reported.
  if (Err != 0) Msg += std::string(": ") + std::strerror(Err);
  return Msg;
}

// The whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& FName, std::string& Text) {
  try {
    // An EInOutError from opening or reading, and an allocation failure for a file too large for a
    // string, all come back as false. Text may then be partly resized.
    TFileStream In(FName, TFileMode::fmOpenRead);
    const int64_t N = In.Size();
    // A negative size is treated as unreadable.
    if (N < 0) return false;
    Text.resize(static_cast<size_t>(N));
    In.ReadBuffer(Text.data(), N);
    return true;
  } catch (const EInOutError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// The bytes of a stream from its position to its end; false for a null stream.
bool ReadRestOfStream(TStream* In, std::string& Text) {
  // The stream is left wherever Read leaves it; ReadAscSource sets the position itself afterwards.
  if (In == nullptr) return false;
  try {
    const int64_t N = In->Remaining();
    if (N < 0) return false;
    Text.resize(static_cast<size_t>(N));
    const int64_t Got = In->Read(Text.data(), N);
    // A short read keeps only the bytes actually got. A negative count leaves Text empty and still
    // counts as success.
    Text.resize(static_cast<size_t>(std::max<int64_t>(Got, 0)));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

// Feeds the bytes B[0..n) into the eight registers, byte i (position i + 1) into
// register (i + 1) mod 8.
void FeedPositional(const uint8_t* B, size_t n, uint32_t* L) {
  size_t i = 0;
  // Whole blocks of eight bytes go through FeedCRC32Lanes. The lanes are loaded from L rotated by
  // one and stored back the same way, so lane k stands for register (k + 1) mod 8.
  if (n >= 8) {
    uint32_t R[8];
    for (int k = 0; k < 8; ++k) R[k] = L[(k + 1) % 8];
    FeedCRC32Lanes(B, n / 8, 8, R);
    for (int k = 0; k < 8; ++k) L[(k + 1) % 8] = R[k];
    // Only the n mod 8 trailing bytes are left for the byte loop. For n = 11, bytes 8, 9 and 10 go
    // into registers 1, 2 and 3.
    i = n / 8 * 8;
  }
  // The register depends on the byte's position within this call only. Every piece fed (a name, a
  // column of states) therefore starts again at register 1.
  for (; i < n; ++i) CalcNextCRC32(B[i], L[(i + 1) % 8]);
}

// The string's bytes are fed with no length or separator. An empty string feeds nothing and leaves
// the registers as they were.
void FeedText(const std::string& S, uint32_t* L) {
  FeedPositional(reinterpret_cast<const uint8_t*>(S.data()), S.size(), L);
}

// ASCII-only comparison: A..Z are mapped to a..z by adding 32, and all other bytes must match
// exactly.
bool EqualNoCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    char a = A[i], b = B[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// Reports the percentage of Done out of Total through Report, once per new value.
class TPercent {
 public:
  // Holds Report by reference, so that std::function must outlive the object; every caller here
  // declares it just before. An inactive instance (no OnPercentDone handler) never calls Report.
  TPercent(bool Active, int64_t Total, const std::function<void(int)>& Report)
      : FActive(Active), FTotal(Total), FReport(Report) {}
  void Step(int64_t Done) {
    if (!FActive) return;
    // With Total 400, Done 3 gives 0, which is still reported because FLast starts at -1; Done 4
    // gives 1. A Total of 0 or less reports 100 at the first step.
    const int P = FTotal > 0 ? static_cast<int>(static_cast<double>(Done) * 100.0 / static_cast<double>(FTotal)) : 100;
    // Only a rise is reported, so stepping Done from 1 to Total gives at most 101 calls.
    if (P > FLast) {
      FLast = P;
      FReport(P);
    }
  }

 private:
  bool FActive;
  int64_t FTotal;
  const std::function<void(int)>& FReport;
  // Starts at -1 so that even 0 percent is reported once.
  int FLast = -1;
};

}  // namespace

// ---- tables ----

char TCSVDelimiterTable::operator[](int Index) const {
  // Any index outside 0..size()-1, such as an int cast from an unknown value, yields '\0'.
  return (Index >= 0 && Index < size()) ? kDelimiterChars[Index] : '\0';
}

// The delimiter table that ExportAsCSV and ImportFromCSV index with a TCSVDelimiters value.
const TCSVDelimiterTable CSVDelimiters;

// The enumerator's value is the index into kTagNames.
std::string DTXmlTagName(TDTxmlTags Tag) { return MatXmlVocabularyName(kTagNames, static_cast<size_t>(Tag)); }

// The index found for Name is cast straight to the tag enumeration. ParseXml skips any tag that is
// not among the cases it handles.
TDTxmlTags DTXmlTagOf(std::string_view Name) {
  return static_cast<TDTxmlTags>(MatXmlVocabularyIndex(kTagNames, Name));
}

// The event takes a non-const table, hence the cast. The const exporters report their progress
// through here.
void TDataTable::ReportPercent(int Percent) const {
  if (FOnPercentDone) FOnPercentDone(const_cast<TDataTable*>(this), Percent);
}

// ---- check sums ----

std::string TDataTable::CRCofNamesAndAttributes() const {
  // Eight CRC-32 registers, each started at all ones. The result is the text CRC32LanesToString
  // makes of all eight.
  uint32_t L[8];
  std::fill(L, L + 8, 0xFFFFFFFFu);
  // Order of feeding: comment, column names, column attributes, row names, row attributes, scale
  // types, then the labels of every column. Changing this order changes every sum.
  FeedText(FComment, L);
  for (const TDTNameStr& N : FColName) FeedText(N, L);
  std::vector<uint8_t> Bytes;
  Bytes.reserve(std::max(FColAtt.size(), FRowAtt.size()));
  // Only the low byte of each attribute counts: 1 and 257 feed the same byte, and -1 feeds 255.
  for (const int A : FColAtt) Bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(A) & 0xFFu));
  FeedPositional(Bytes.data(), Bytes.size(), L);
  for (const TDTNameStr& N : FRowName) FeedText(N, L);
  Bytes.clear();
  for (const int A : FRowAtt) Bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(A) & 0xFFu));
  FeedPositional(Bytes.data(), Bytes.size(), L);
  Bytes.clear();
  // One byte per column: the numeric value of its scale type.
  for (const TVTypeSpec& T : FVType) Bytes.push_back(static_cast<uint8_t>(T.MScaleType));
  FeedPositional(Bytes.data(), Bytes.size(), L);
  // Slot numbers are not fed and an empty label adds nothing. Only the nonempty labels, in their
  // order, contribute.
  for (const TVTypeSpec& T : FVType)
    for (const TNominalIDStr& Label : T.IDs) FeedText(Label, L);
  return CRC32LanesToString(L, 8);
}

std::string TDataTable::CRCofCellStates() const {
  // Feeds each column's FNrOfRows state bytes from CellIx(c, 1) on, restarting the register cycle
  // at every column. Values, names and attributes play no part in this sum.
  uint32_t L[8];
  std::fill(L, L + 8, 0xFFFFFFFFu);
  for (int c = 1; c <= FNrOfCols; ++c)
    FeedPositional(FCState.data() + CellIx(c, 1), static_cast<size_t>(FNrOfRows), L);
  return CRC32LanesToString(L, 8);
}

// ---- Serialize ----

void TDataTable::Serialize(bool ColHeadsAsVar, bool IncludeColRowNumbers) {
  // The shape is taken from the numeric matrix before C and R are read.
  AdoptMatrixSize();
  const int C = FNrOfCols, R = FNrOfRows;
  // The stacked table has C x R rows, and that count must fit an int. For example, 50000 columns
  // of 50000 rows (2.5e9) are refused before the table is resized.
  const int64_t N64 = int64_t(C) * int64_t(R);
  if (N64 > INT32_MAX) throw ENUVDataTableError(ComponentMessage(this, "not enough memory on heap"));
  const int N = static_cast<int>(N64);

  // OnChange stays silent until the end, also when something below raises.
  struct TOnChangePause {
    TDataTable& T;
    TNotifyEvent Saved;
    // The handler is moved out, not copied, so FOnChange is empty while the guard lives. The
    // destructor moves it back.
    explicit TOnChangePause(TDataTable& Table) : T(Table), Saved(std::move(Table.FOnChange)) {
      Table.FOnChange = nullptr;
    }
    ~TOnChangePause() { T.FOnChange = std::move(Saved); }
  };

  {
    TOnChangePause Pause(*this);
    // Taken from the old columns before Resize. It becomes the scale of the single data column.
    const TMScaleType Level = FindHighestMLevel(0, 0);
    // The former contents that the new table needs (all allocations before the resize).
    std::vector<double> Vals;
    std::vector<uint8_t> States;
    std::vector<TDTNameStr> RowNames, ColNames;
    std::vector<int> RowAtts;
    try {
      // Vals is filled below. States, row names and attributes are copies of the old table's, read
      // by index k after the resize.
      Vals.resize(static_cast<size_t>(N));
      States.assign(FCState.begin(), FCState.end());
      RowNames = FRowName;
      RowAtts = FRowAtt;
      ColNames = FColName;
    } catch (const std::bad_alloc&) {
      throw ENUVDataTableError(ComponentMessage(this, "not enough memory on heap"));
    }
    std::vector<double> Buf;
    for (int s = 1; s <= C; ++s) {
      // ColumnValues may hand back Buf's storage or the table's own. Either way, all R values are
      // read before anything is resized.
      const double* V = ColumnValues(s, Buf);
      double* To = Vals.data() + CellIx(s, 1);
      // Categorical columns are rounded to whole numbers, halves to even in the default rounding
      // mode, so 2.5 is stored as 2.
      if (IsCategorical(s))
        for (int t = 0; t < R; ++t) To[t] = std::nearbyint(V[t]);
      else
        std::copy(V, V + R, To);
    }

    // w is 1 to 4. With both options the columns are: source column as a category, column index,
    // row index, data. For example, 3 columns of 2 rows become 4 columns of 6 rows.
    const int w = 1 + (ColHeadsAsVar ? 1 : 0) + (IncludeColRowNumbers ? 2 : 0);
    Resize(w, N);
    if (ColHeadsAsVar) {
      // Label slot s of column 1 names source column s, so the value s there reads as that
      // column's name.
      ClearNominalIDs(1);
      // Columns past MaxNominalIDs get no label, but their value s in column 1 is still written
      // below.
      for (int s = 1; s <= std::min(C, MaxNominalIDs); ++s) {
        // Name and ":s", the name shortened so that the index always fits.
        const std::string Suffix = ":" + std::to_string(s);
        // Room keeps name plus suffix within MaxNominalIDLength. For s = 12 the suffix ":12" takes
        // 3 bytes, and the name is cut to what is left.
        const size_t Room = static_cast<size_t>(MaxNominalIDLength) - Suffix.size();
        AddNominalID(1, Cut(ColNames[static_cast<size_t>(s - 1)], Room) + Suffix);
      }
      SetMScaleType(1, TMScaleType::stNominal);
      SetColName(1, "(column)");
    }
    if (IncludeColRowNumbers) {
      // Without ColHeadsAsVar these are columns 1 and 2; with it, columns 2 and 3.
      SetColName(w - 2, "(col. index)");
      SetColName(w - 1, "(row index)");
    }
    SetColName(w, "(data)");
    SetMScaleType(w, Level);

    // A handler of the notifications above may have reshaped the table.
    AdoptMatrixSize();
    // The cells are written only while the shape is still w x N. Otherwise the table keeps what
    // Resize and the setters left, and only ChangedData follows.
    if (FNrOfCols == w && FNrOfRows == N && MatrixInStep()) {
      double* X = NumericData.FMat->Data();
      const size_t NR = static_cast<size_t>(N);
      for (int s = 1; s <= C; ++s)
        for (int t = 1; t <= R; ++t) {
          // k is the 0-based new row of source cell (s, t). With R = 2, source column 2, row 1
          // gives k = 2, the third row.
          const size_t k = static_cast<size_t>(s - 1) * static_cast<size_t>(R) + static_cast<size_t>(t - 1);
          if (ColHeadsAsVar) X[k] = s;
          if (IncludeColRowNumbers) {
            // With ColHeadsAsVar, w - 3 selects column 2 (column index) and w - 2 column 3 (row
            // index); without it, columns 1 and 2.
            X[static_cast<size_t>(w - 3) * NR + k] = s;
            X[static_cast<size_t>(w - 2) * NR + k] = t;
          }
          X[static_cast<size_t>(w - 1) * NR + k] = Vals[k];
          // Only the data column takes the old cell states; the states of the other columns are
          // not written here.
          FCState[static_cast<size_t>(w - 1) * NR + k] = States[k];
          // Each stacked row repeats the name and attribute of its source row t.
          FRowName[k] = RowNames[static_cast<size_t>(t - 1)];
          FRowAtt[k] = RowAtts[static_cast<size_t>(t - 1)];
        }
      ChangedNames();
      ChangedAttrib();
      ChangedCellStates();
    }
  }
  // Sent after the guard has put OnChange back, so the handler sees the finished table. It follows
  // both outcomes of the shape check.
  ChangedData();
}

// ---- ASC text ----

struct TDataTable::TImportContent {
  std::string Comment;
  // Counts as read from the text; the vectors below are sized from them.
  int NC = 0, NR = 0;
  // A false flag leaves its vector empty. TakeImport then writes defaults: C-n, R-n and attribute
  // 0.
  bool HasColNames = false, HasRowNames = false, HasColAtt = false, HasRowAtt = false;
  std::vector<std::string> ColNames, RowNames;
  std::vector<int> ColAtt, RowAtt;
  std::vector<double> Values;     // NC x NR, column-major
  std::vector<uint8_t> States;    // empty: all 0
  std::vector<TVTypeSpec> Types;  // empty: every column stInterval without labels
  // A failure: the byte offset in the text where it was found (npos: none) and why.
  size_t ErrAt = std::string_view::npos;
  std::string Reason;
  // Records where and why the parse failed and hands back the code, so a parser can return
  // C.Fail(...) in one step.
  int Fail(int Code, size_t At, std::string Why) {
    ErrAt = At;
    Reason = std::move(Why);
    return Code;
  }
};

// Writes lines in the order ImportAscText reads them: comment, column count, row count, flags,
// then a line of quoted column names and a line of column attributes. After those, each row gives
// its attribute, quoted name and values, all tab-separated.
void TDataTable::WriteAsc(const std::function<void(const std::string&)>& Sink, int Precision) const {
  const int NC = FNrOfCols, NR = FNrOfRows;
  const auto Quoted = [](const std::string& Name) {
    std::string Q = "\"";
    // A double quote inside a name is written as a single quote, so a name never holds the quote
    // that delimits it.
    for (const char Ch : Name) Q += Ch == '"' ? '\'' : Ch;
    Q += '"';
    return Q;
  };
  Sink(FComment);
  Sink(std::to_string(NC) + "\t;nr. of columns");
  Sink(std::to_string(NR) + "\t;nr. of rows");
  // All four flags are always TRUE, in the order the reader maps to row attributes, column names,
  // row names and column attributes.
  Sink("TRUE TRUE TRUE TRUE\t;row attributes, column names, row names, column attributes");
  std::string Line;
  for (int c = 1; c <= NC; ++c) {
    if (c > 1) Line += '\t';
    Line += Quoted(GetColName(c));
  }
  Sink(Line);
  Line.clear();
  for (int c = 1; c <= NC; ++c) {
    if (c > 1) Line += '\t';
    Line += std::to_string(GetColAttrib(c));
  }
  Sink(Line);
  const std::function<void(int)> Report = [this](int P) { ReportPercent(P); };
  // Progress is counted per row.
  TPercent Progress(static_cast<bool>(FOnPercentDone), NR, Report);
  for (int r = 1; r <= NR; ++r) {
    Line = std::to_string(GetRowAttrib(r));
    Line += '\t';
    Line += Quoted(GetRowName(r));
    for (int c = 1; c <= NC; ++c) {
      Line += '\t';
      // GetElem's value for every cell, whatever its state, formatted by FormatValue.
      Line += FormatValue(GetElem(c, r), Precision);
    }
    Sink(Line);
    Progress.Step(r);
  }
}

// Returns "" on success, otherwise a message.
std::string TDataTable::ExportAsASC(const std::string& FName, int Precision) const {
  TTextFile F;
  // errno is cleared so that CreateFailMessage only reports a code set by this Rewrite.
  errno = 0;
  if (!F.Rewrite(FName)) return CreateFailMessage(FName, errno);
  WriteAsc([&](const std::string& Line) { F.WriteLine(Line); }, Precision);
  // Write errors surface only when the file is closed, so Close's result decides the message.
  if (!F.Close()) return "Error while writing file \"" + FName + "\"";
  return "";
}

std::string TDataTable::ExportAsASC(TStream* OutStream, int Precision) const {
  if (OutStream == nullptr) return "No output stream";
  try {
    // The ASC lines go through WriteMatXmlToStream's line sink. An EStreamError it lets through
    // becomes the returned message.
    WriteMatXmlToStream(OutStream, [&](const TMatXmlLineSink& Sink) { WriteAsc(Sink, Precision); });
  } catch (const EStreamError& E) {
    return std::string("Error while writing to the stream: ") + E.what();
  }
  return "";
}

std::string TDataTable::ExportAsASC(TTextFile& OutFile, int Precision) const {
  // OutFile is left open. Errors are read from WriteFailed rather than from a close.
  if (!OutFile.IsOpen()) return "The text file is not open";
  WriteAsc([&](const std::string& Line) { OutFile.WriteLine(Line); }, Precision);
  if (OutFile.WriteFailed()) return "Error while writing the text file";
  return "";
}

// Returns 0 and fills C and Consumed, or a negative code with C.ErrAt and C.Reason set. The codes
// are: -2 short header, -3 bad counts, -4 bad flags, -7 column attribute, -5 row attribute, -6
// name or value.
int TDataTable::ImportAscText(std::string_view Text, size_t& Consumed, TImportContent& C) const {
  const size_t Size = Text.size();
  size_t Pos = 0;
  // Takes one line and steps past its ending. CR LF counts as one ending, a lone CR or LF as one
  // each, and a last line without an ending is still returned.
  const auto NextLine = [&](std::string_view& Line) {
    if (Pos >= Size) return false;
    size_t e = Pos;
    while (e < Size && Text[e] != '\r' && Text[e] != '\n') ++e;
    Line = Text.substr(Pos, e - Pos);
    if (e < Size) e += (Text[e] == '\r' && e + 1 < Size && Text[e + 1] == '\n') ? 2 : 1;
    Pos = e;
    return true;
  };
  // Byte offset of a view into Text.
  const auto At = [&Text](std::string_view Part) { return static_cast<size_t>(Part.data() - Text.data()); };
  std::string_view Lines[4];
  for (std::string_view& L : Lines)
    if (!NextLine(L)) return C.Fail(-2, Size, "the text ends before the fourth header line");
  // The words of a header line up to its remark (";").
  const auto Words = [](std::string_view Line, std::vector<std::string_view>& W) {
    W.clear();
    size_t i = 0;
    while (i < Line.size()) {
      while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t')) ++i;
      // A ';' at the start of a word ends the line's words; a ';' inside a word does not.
      if (i >= Line.size() || Line[i] == ';') break;
      const size_t S = i;
      while (i < Line.size() && Line[i] != ' ' && Line[i] != '\t') ++i;
      W.push_back(Line.substr(S, i - S));
    }
  };
  std::vector<std::string_view> W;
  int64_t Counts[2] = {0, 0};
  const char* const CountNames[2] = {"columns", "rows"};
  for (int k = 0; k < 2; ++k) {
    Words(Lines[1 + k], W);
    // Only the first word counts and the rest of the line is ignored, so "5\t;nr. of columns" and
    // "5 extra" both give 5.
    if (W.empty() || !ParseInteger(W[0], 0, INT32_MAX, Counts[k]))
      return C.Fail(-3, At(Lines[1 + k]),
                    std::string("the number of ") + CountNames[k] + " is not an integer in 0..2147483647");
  }
  // Every value needs a character and a separator; the column and row counts cannot
  // exceed the input either, so nothing below allocates more than the input holds.
  const int64_t Rest = static_cast<int64_t>(Size - Pos);
  const int64_t NValues = Counts[0] * Counts[1];
  // Example: 3 columns and 4 rows need 12 values and 11 separators, so at least 23 bytes must
  // follow the header. Each count alone is also capped by the text size.
  if (Counts[0] > static_cast<int64_t>(Size) || Counts[1] > static_cast<int64_t>(Size) ||
      (NValues > 0 && 2 * NValues - 1 > Rest))
    return C.Fail(-3, At(Lines[1]),
                  std::to_string(Counts[0]) + " columns and " + std::to_string(Counts[1]) +
                      " rows ask for more values than the text holds");
  Words(Lines[3], W);
  // With three words, HasColAtt stays false; only a fourth word can set it.
  if (W.size() < 3 || W.size() > 4)
    return C.Fail(-4, At(Lines[3]), "the flags line does not hold three or four words TRUE or FALSE");
  bool Flags[4] = {false, false, false, false};
  for (size_t i = 0; i < W.size(); ++i) {
    // Case does not matter: "true", "True" and "TRUE" are all accepted.
    if (EqualNoCase(W[i], "TRUE")) Flags[i] = true;
    else if (!EqualNoCase(W[i], "FALSE"))
      return C.Fail(-4, At(W[i]), "the flag \"" + std::string(W[i]) + "\" is neither TRUE nor FALSE");
  }
  // The first line is kept whole as the comment, remark and all.
  C.Comment = std::string(Lines[0]);
  C.NC = static_cast<int>(Counts[0]);
  C.NR = static_cast<int>(Counts[1]);
  C.HasRowAtt = Flags[0];
  C.HasColNames = Flags[1];
  C.HasRowNames = Flags[2];
  C.HasColAtt = Flags[3];

  // The next whitespace-separated token; false at the end of the text (T then empty,
  // at the end).
  const auto Token = [&](std::string_view& T) {
    while (Pos < Size && IsWhite(Text[Pos])) ++Pos;
    // Before reporting the end, T becomes an empty view at Pos, so At(T) still gives a valid
    // offset for the message.
    T = Text.substr(Pos, 0);
    if (Pos >= Size) return false;
    const size_t S = Pos;
    while (Pos < Size && !IsWhite(Text[Pos])) ++Pos;
    T = Text.substr(S, Pos - S);
    return true;
  };
  // Feeds bytes to ParseQuotedName until it reports a whole name. A name growing past kMaxReadName
  // stops early, with N still holding the long text, which NameFailure tests.
  const auto Name = [&](std::string& N) {
    int State = 0;
    N.clear();
    while (Pos < Size) {
      if (ParseQuotedName(Text[Pos++], '"', N, State)) return true;
      if (N.size() > kMaxReadName) return false;
    }
    // When the text ends while State is 1, a blank is fed so that ParseQuotedName can complete the
    // name. Any other state at the end is a failure.
    return State == 1 && ParseQuotedName(' ', '"', N, State);
  };
  const size_t NC = static_cast<size_t>(C.NC), NR = static_cast<size_t>(C.NR);
  std::string N;
  std::string_view T;
  // The failure of a token: missing at the end of the text, or not what was expected.
  const auto Bad = [&](int Code, const std::string& What, const char* Expected) {
    // An empty T here means Token ran out of text.
    if (T.empty()) return C.Fail(Code, At(T), What + " is missing");
    // At most 40 bytes of the offending token go into the message.
    return C.Fail(Code, At(T), What + " \"" + std::string(T.substr(0, 40)) + "\" is not " + Expected);
  };
  // A name that could not be read from Start on: cut off by the end of the text, or
  // too long.
  const auto NameFailure = [&](size_t Start, const std::string& What) {
    const bool TooLong = N.size() > kMaxReadName;
    // The offset reported is the name's first non-white byte, not the point where reading stopped.
    Pos = Start;
    while (Pos < Size && IsWhite(Text[Pos])) ++Pos;
    return C.Fail(-6, Pos, What + (TooLong ? " is longer than 4096 bytes" : " is missing or its quote is not closed"));
  };
  if (C.HasColNames) {
    C.ColNames.reserve(NC);
    for (size_t c = 0; c < NC; ++c) {
      const size_t Start = Pos;
      if (!Name(N)) return NameFailure(Start, "the name of column " + std::to_string(c + 1));
      // Names are cut to MaxDTNameLength as they are stored.
      C.ColNames.push_back(Cut(N, MaxDTNameLength));
    }
  }
  if (C.HasColAtt) {
    C.ColAtt.resize(NC);
    for (size_t c = 0; c < NC; ++c)
      if (!Token(T) || !ParseInt32(T, C.ColAtt[c]))
        return Bad(-7, "the attribute of column " + std::to_string(c + 1), "an integer");
  }
  // Column-major: value (c, r) sits at c * NR + r, which TakeImport copies straight into the
  // matrix.
  C.Values.assign(NC * NR, 0.0);
  if (C.HasRowAtt) C.RowAtt.resize(NR);
  if (C.HasRowNames) C.RowNames.reserve(NR);
  const std::function<void(int)> Report = [this](int P) { ReportPercent(P); };
  TPercent Progress(static_cast<bool>(FOnPercentDone), C.NR, Report);
  for (size_t r = 0; r < NR; ++r) {
    // Each row gives its attribute if flagged, its name if flagged, then NC values. Token treats
    // line ends as white, so one row's items may span several lines.
    if (C.HasRowAtt && (!Token(T) || !ParseInt32(T, C.RowAtt[r])))
      return Bad(-5, "the attribute of row " + std::to_string(r + 1), "an integer");
    if (C.HasRowNames) {
      const size_t Start = Pos;
      if (!Name(N)) return NameFailure(Start, "the name of row " + std::to_string(r + 1));
      C.RowNames.push_back(Cut(N, MaxDTNameLength));
    }
    for (size_t c = 0; c < NC; ++c)
      if (!Token(T) || !ParseMatValue(T, C.Values[c * NR + r]))
        return Bad(-6, "the value of column " + std::to_string(c + 1) + ", row " + std::to_string(r + 1),
                   "a number");
    Progress.Step(static_cast<int64_t>(r + 1));
  }
  // The text ends with the line of its last item.
  while (Pos < Size && (Text[Pos] == ' ' || Text[Pos] == '\t')) ++Pos;
  if (Pos < Size && Text[Pos] == '\r') ++Pos;
  if (Pos < Size && Text[Pos] == '\n') ++Pos;
  Consumed = Pos;
  return 0;
}

// Sends every change notification, data first and attributes last.
void TDataTable::ChangedAll() {
  ChangedData();
  ChangedCellStates();
  ChangedSetup();
  ChangedNames();
  ChangedAttrib();
}

// Codes: 0 done, 1 when Resize throws ENUVDataTableError, 2 when an OnResize handler left another
// shape. Fill runs only in the 0 case and must write the whole NC x NR content.
int TDataTable::ReplaceContent(int NC, int NR, const std::function<void()>& Fill) {
  {
    // Change handlers stay paused through Resize and Fill, so no handler sees a half-filled table.
    TChangeHandlersPause Pause(*this, true);
    try {
      Resize(NC, NR);
    } catch (const ENUVDataTableError&) {
      return 1;
    }
    // A handler of OnResize may have reshaped the table.
    if (FNrOfCols != NC || FNrOfRows != NR || !MatrixInStep()) return 2;
    Fill();
  }
  // Sent after the pause ends, and only on success.
  ChangedAll();
  return 0;
}

// True when the table took C. The vectors of C must match C.NC and C.NR, which both text parsers
// ensure.
bool TDataTable::TakeImport(TImportContent& C) {
  const size_t NC = static_cast<size_t>(C.NC), NR = static_cast<size_t>(C.NR);
  return ReplaceContent(C.NC, C.NR, [&] {
    // Control characters are removed from the comment before it is stored.
    FComment = RemoveControlChars(C.Comment);
    for (size_t c = 0; c < NC; ++c) {
      FColName[c] = C.HasColNames ? Cut(C.ColNames[c], MaxDTNameLength) : "C-" + std::to_string(c + 1);
      FColAtt[c] = C.HasColAtt ? C.ColAtt[c] : 0;
      // An empty Types gives each column a default-constructed TVTypeSpec.
      FVType[c] = C.Types.empty() ? TVTypeSpec() : C.Types[c];
    }
    for (size_t r = 0; r < NR; ++r) {
      FRowName[r] = C.HasRowNames ? Cut(C.RowNames[r], MaxDTNameLength) : "R-" + std::to_string(r + 1);
      FRowAtt[r] = C.HasRowAtt ? C.RowAtt[r] : 0;
    }
    // Without states, every cell gets state 0.
    if (C.States.empty()) std::fill(FCState.begin(), FCState.end(), uint8_t{0});
    else std::copy(C.States.begin(), C.States.end(), FCState.begin());
    // Values are already in the matrix's column-major order and are copied in one block.
    std::copy(C.Values.begin(), C.Values.end(), NumericData.FMat->Data());
  }) == 0;
}

// Writes the imported values into the existing table, with the first imported cell at column PosX,
// row PosY (1-based). The table is not resized, cells falling outside it are dropped, and cell
// states are not touched.
void TDataTable::PlaceImport(const TImportContent& C, int PosX, int PosY, bool ReplaceIDs) {
  AdoptMatrixSize();
  bool Names = false, Attribs = false;
  if (MatrixInStep()) {
    double* X = NumericData.FMat->Data();
    for (int fc = 1; fc <= C.NC; ++fc) {
      // Kept in 64 bits so that a PosX near INT32_MAX cannot overflow. With PosX = 3, imported
      // column 1 goes to column 3, and imported columns past FNrOfCols - 2 are dropped.
      const int64_t c = int64_t(PosX) + fc - 1;
      if (c < 1 || c > FNrOfCols) continue;
      const size_t ci = static_cast<size_t>(c - 1);
      // Names and attributes replace the table's only with ReplaceIDs, and only when the text
      // carried them.
      if (ReplaceIDs && C.HasColNames) {
        FColName[ci] = Cut(C.ColNames[static_cast<size_t>(fc - 1)], MaxDTNameLength);
        Names = true;
      }
      if (ReplaceIDs && C.HasColAtt) {
        FColAtt[ci] = C.ColAtt[static_cast<size_t>(fc - 1)];
        Attribs = true;
      }
      for (int fr = 1; fr <= C.NR; ++fr) {
        const int64_t r = int64_t(PosY) + fr - 1;
        if (r < 1 || r > FNrOfRows) continue;
        X[CellIx(static_cast<int>(c), static_cast<int>(r))] =
            C.Values[static_cast<size_t>(fc - 1) * static_cast<size_t>(C.NR) + static_cast<size_t>(fr - 1)];
      }
    }
    // Row names and attributes follow the same PosY offset as the values.
    if (ReplaceIDs)
      for (int fr = 1; fr <= C.NR; ++fr) {
        const int64_t r = int64_t(PosY) + fr - 1;
        if (r < 1 || r > FNrOfRows) continue;
        if (C.HasRowNames) {
          FRowName[static_cast<size_t>(r - 1)] = Cut(C.RowNames[static_cast<size_t>(fr - 1)], MaxDTNameLength);
          Names = true;
        }
        if (C.HasRowAtt) {
          FRowAtt[static_cast<size_t>(r - 1)] = C.RowAtt[static_cast<size_t>(fr - 1)];
          Attribs = true;
        }
      }
  }
  // ChangedData is sent even when the matrix was out of step and nothing was written.
  ChangedData();
  if (Names) ChangedNames();
  if (Attribs) ChangedAttrib();
}

namespace {

// 1-based line and byte column of Offset in Text (CR LF, LF and CR each end a line).
void LineColumnAt(std::string_view Text, size_t Offset, int64_t& Line, int64_t& Column) {
  Line = 1;
  size_t LineStart = 0;
  // Scanning stops at the text's end, but Column still counts from Offset.
  const size_t End = std::min(Offset, Text.size());
  for (size_t i = 0; i < End; ++i) {
    if (Text[i] == '\n' || (Text[i] == '\r' && (i + 1 >= Text.size() || Text[i + 1] != '\n'))) {
      ++Line;
      LineStart = i + 1;
    }
  }
  Column = static_cast<int64_t>(Offset - LineStart) + 1;
}

}  // namespace

std::string TDTImportError::Text() const {
  if (Reason.empty() || Line <= 0) return Reason;
  return "line " + std::to_string(Line) + ", column " + std::to_string(Column) + ": " + Reason;
}

void TDataTable::NoteImportFailure(int64_t Line, int64_t Column, std::string Reason) {
  FLastImportError.Line = Line;
  FLastImportError.Column = Column;
  FLastImportError.Reason = std::move(Reason);
}

// npos, the parsers' "no position", leaves Line at 0, so Text() omits the position.
void TDataTable::NoteImportFailure(std::string_view Text, size_t Offset, std::string Reason) {
  int64_t Line = 0, Column = 0;
  if (Offset != std::string_view::npos) LineColumnAt(Text, Offset, Line, Column);
  NoteImportFailure(Line, Column, std::move(Reason));
}

namespace {

// The text of an ASC source; false (with the reason) when there is none.
bool AscSource(const std::string& FName, std::string& Text, std::string& Why) {
  // ReadAscSource picks one of the three overloads by its TSource type. Each overload reports why
  // no text could be had.
  if (ReadWholeFile(FName, Text)) return true;
  Why = "cannot open the file \"" + FName + "\"";
  return false;
}
bool AscSource(TClipboard* ClipBd, std::string& Text, std::string& Why) {
  // A null clipboard and one without text give the same reason.
  if (ClipBd == nullptr || !ClipBd->HasText()) {
    Why = "no text on the clipboard";
    return false;
  }
  Text = ClipBd->AsText();
  return true;
}
bool AscSource(TStream* InStream, std::string& Text, std::string& Why) {
  if (ReadRestOfStream(InStream, Text)) return true;
  Why = "no stream";
  return false;
}

}  // namespace

// The readers of a whole source (file, clipboard) and of a stream's rest, which then
// stands after the text on success and where it was otherwise.
template <class TSource>
int TDataTable::ReadAscSource(TSource Source, bool Place, int PosX, int PosY, bool ReplaceIDs) {
  // The previous error is cleared first, so LastImportError describes only this call.
  FLastImportError = {};
  std::string Text, Why;
  int64_t Start = 0;
  if constexpr (std::is_same_v<TSource, TStream*>) {
    // For a stream only: its position before reading, which ReadRestOfStream moves toward the end.
    if (Source != nullptr) Start = Source->Position();
  }
  if (!AscSource(Source, Text, Why)) {
    NoteImportFailure(0, 0, std::move(Why));
    return -1;
  }
  size_t Used = 0;
  TImportContent C;
  // Codes: -1 no source, -2..-7 from the parser, or -8 below when the table refuses the shape.
  int Result = ImportAscText(Text, Used, C);
  if (Result != 0) {
    NoteImportFailure(Text, C.ErrAt, std::move(C.Reason));
  } else if (Place) {
    PlaceImport(C, PosX, PosY, ReplaceIDs);
  } else if (!TakeImport(C)) {
    NoteImportFailure(0, 0, "the table cannot take " + std::to_string(C.NC) + " columns and " +
                                std::to_string(C.NR) + " rows");
    Result = -8;
  }
  if constexpr (std::is_same_v<TSource, TStream*>)
    Source->SetPosition(Result == 0 ? Start + static_cast<int64_t>(Used) : Start);
  return Result;
}

// ImportASC replaces the whole table; ReadFromASC below places the text into the present table at
// PosX, PosY.
int TDataTable::ImportASC(const std::string& FName) { return ReadAscSource(FName, false, 0, 0, false); }
int TDataTable::ImportASC(TStream* InStream) { return ReadAscSource(InStream, false, 0, 0, false); }
int TDataTable::ImportASC(TClipboard* ClipBd) { return ReadAscSource(ClipBd, false, 0, 0, false); }

int TDataTable::ReadFromASC(const std::string& FName, int PosX, int PosY, bool ReplaceIDs) {
  return ReadAscSource(FName, true, PosX, PosY, ReplaceIDs);
}
int TDataTable::ReadFromASC(TStream* InStream, int PosX, int PosY, bool ReplaceIDs) {
  return ReadAscSource(InStream, true, PosX, PosY, ReplaceIDs);
}
int TDataTable::ReadFromASC(TClipboard* ClipBd, int PosX, int PosY, bool ReplaceIDs) {
  return ReadAscSource(ClipBd, true, PosX, PosY, ReplaceIDs);
}

// ---- CSV text ----

std::string TDataTable::ExportAsCSV(const std::string& FName, int Precision, TCSVDelimiters Delimiter,
                                    bool IncludeColHeaders, bool IncludeRowHeaders) const {
  // The shorter overloads leave out the row attributes and the comment.
  return ExportAsCSV(FName, Precision, Delimiter, IncludeColHeaders, IncludeRowHeaders, false, false);
}

std::string TDataTable::ExportAsCSV(const std::string& FName, int Precision, TCSVDelimiters Delimiter,
                                    bool IncludeColHeaders, bool IncludeRowHeaders, bool IncludeRowAttributes) const {
  return ExportAsCSV(FName, Precision, Delimiter, IncludeColHeaders, IncludeRowHeaders, IncludeRowAttributes, false);
}

std::string TDataTable::ExportAsCSV(const std::string& FName, int Precision, TCSVDelimiters Delimiter,
                                    bool IncludeColHeaders, bool IncludeRowHeaders, bool IncludeRowAttributes,
                                    bool IncludeComment) const {
  // An index outside the table and a '\0' entry both refuse the export.
  const char D = CSVDelimiters[Delimiter];
  if (D == '\0') return "Unknown CSV delimiter";
  TTextFile F;
  errno = 0;
  if (!F.Rewrite(FName)) return CreateFailMessage(FName, errno);
  // CSV quoting: the field is enclosed in quotes and each inner quote doubled, so a"b is written
  // as "a""b".
  const auto Quoted = [](std::string_view S) {
    std::string Q = "\"";
    for (const char Ch : S) {
      if (Ch == '"') Q += '"';
      Q += Ch;
    }
    Q += '"';
    return Q;
  };
  const int NC = FNrOfCols, NR = FNrOfRows;
  // ImportFromCSV takes a first line starting with # as the comment.
  if (IncludeComment) F.WriteLine("#" + FComment);
  std::string Line;
  // Appends a field, with the delimiter before every field but the first.
  bool First = true;
  const auto Field = [&](const std::string& S) {
    if (!First) Line += D;
    First = false;
    Line += S;
  };
  if (IncludeColHeaders) {
    Line.clear();
    First = true;
    // An empty quoted field stands over the row-name column.
    if (IncludeRowHeaders) Field("\"\"");
    // The rowattrib tag name marks the attribute column; ImportFromCSV looks for exactly this
    // text.
    if (IncludeRowAttributes) Field(Quoted(DTXmlTagName(TDTxmlTags::xmlRowAttrib)));
    for (int c = 1; c <= NC; ++c) Field(Quoted(GetColName(c)));
    F.WriteLine(Line);
  }
  const std::function<void(int)> Report = [this](int P) { ReportPercent(P); };
  TPercent Progress(static_cast<bool>(FOnPercentDone), NR, Report);
  for (int r = 1; r <= NR; ++r) {
    Line.clear();
    First = true;
    if (IncludeRowHeaders) Field(Quoted(GetRowName(r)));
    if (IncludeRowAttributes) Field(std::to_string(GetRowAttrib(r)));
    for (int c = 1; c <= NC; ++c) {
      // A cell that is not a number becomes an empty field, which the reader turns back into state
      // 2.
      if (!GetIsNumber(c, r)) {
        Field("");
        continue;
      }
      const double V = GetElem(c, r);
      // A category value in 1..MaxNominalIDs writes its label; the cast truncates, so 2.7 uses
      // label 2. Without a label, the number is written.
      if (IsCategorical(c) && V >= 1 && V <= MaxNominalIDs) {
        const TNominalIDStr& Label = FVType[static_cast<size_t>(c - 1)].IDs[static_cast<size_t>(V) - 1];
        if (!Label.empty()) {
          Field(Quoted(Label));
          continue;
        }
      }
      Field(FormatValue(V, Precision));
    }
    // A failed line stops the rows; Close then reports the error.
    if (!F.WriteLine(Line)) break;
    Progress.Step(r);
  }
  if (!F.Close()) return "Error while writing file \"" + FName + "\"";
  return "";
}

namespace {

// A CSV record reader over a whole text: fields separated by Delim, records by CR LF,
// LF or CR; quoted fields with "" for a quote (text after the closing quote up to the
// next delimiter is appended).
class TCsvReader {
 public:
  // Holds only a view, so the text must outlive the reader.
  TCsvReader(std::string_view Text, char Delim) : FText(Text), FDelim(Delim) {}
  // Pos is the next unread byte. Two readers over the same text and delimiter return the same
  // records.
  size_t Pos = 0;
  // Offsets in the text of the first byte of each field of the last record; for -3
  // the offset of the quote that is not closed.
  std::vector<size_t> FieldAt;
  size_t QuoteAt = 0;

  // The next record's fields (and whether each was quoted); 1 for a record, 0 at the
  // end, -3 for a quote that is not closed. Lines holding only blanks are skipped.
  int Next(std::vector<std::string>& Fields, std::vector<char>& Quoted) {
    Fields.clear();
    Quoted.clear();
    FieldAt.clear();
    const size_t Size = FText.size();
    for (;;) {
      if (Pos >= Size) return 0;
      // Blanks are skipped only to see whether the line is empty. With a tab delimiter a tab ends
      // this scan, so a line of tabs is a record of empty fields.
      size_t e = Pos;
      while (e < Size && (FText[e] == ' ' || FText[e] == '\t') && FText[e] != FDelim) ++e;
      if (e >= Size) {
        Pos = e;
        return 0;
      }
      if (FText[e] == '\r' || FText[e] == '\n') {
        Pos = e;
        SkipLineEnd();
        continue;
      }
      break;
    }
    for (;;) {
      std::string F;
      bool Q = false;
      // Blanks before an opening quote belong to nothing.
      size_t s = Pos;
      while (s < Size && (FText[s] == ' ' || (FText[s] == '\t' && FDelim != '\t'))) ++s;
      FieldAt.push_back(s);
      // Leading blanks were passed only to find an opening quote. An unquoted field keeps them,
      // since Pos has not moved, while FieldAt points past them.
      if (s < Size && FText[s] == '"') {
        Q = true;
        Pos = s + 1;
        // Inside quotes every byte, line ends and delimiters included, belongs to the field, and
        // "" stands for one quote.
        for (;;) {
          if (Pos >= Size) {
            QuoteAt = s;
            return -3;
          }
          const char Ch = FText[Pos++];
          if (Ch == '"') {
            if (Pos < Size && FText[Pos] == '"') {
              F += '"';
              ++Pos;
              continue;
            }
            break;
          }
          F += Ch;
        }
      }
      // After a closing quote, the text up to the delimiter is appended without blanks: "b" x
      // gives bx. In an unquoted field every byte is kept.
      while (Pos < Size && FText[Pos] != FDelim && FText[Pos] != '\r' && FText[Pos] != '\n') {
        if (!Q || (FText[Pos] != ' ' && FText[Pos] != '\t')) F += FText[Pos];
        ++Pos;
      }
      Fields.push_back(std::move(F));
      Quoted.push_back(Q ? 1 : 0);
      // A delimiter means another field follows, so a, is two fields, the second one empty.
      if (Pos < Size && FText[Pos] == FDelim) {
        ++Pos;
        continue;
      }
      SkipLineEnd();
      return 1;
    }
  }

 private:
  void SkipLineEnd() {
    if (Pos < FText.size() && FText[Pos] == '\r') ++Pos;
    if (Pos < FText.size() && FText[Pos] == '\n') ++Pos;
  }
  std::string_view FText;
  char FDelim;
};

// The delimiter of the first record: the one of , ; : TAB met most often outside quotes.
char GuessDelimiter(std::string_view Text) {
  // Counts candidates outside quotes up to the end of the first line that holds any; earlier lines
  // without candidates are passed over. A tie goes to the earlier of , ; : TAB, and a text without
  // any gives ','.
  size_t Count[4] = {0, 0, 0, 0};
  const char Cand[4] = {',', ';', ':', '\t'};
  bool InQuote = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char Ch = Text[i];
    // A quote toggles quoting, so "" inside quotes toggles twice and leaves the state as it was.
    if (Ch == '"') InQuote = !InQuote;
    if (InQuote) continue;
    if (Ch == '\r' || Ch == '\n') {
      if (Count[0] + Count[1] + Count[2] + Count[3] > 0) break;
      continue;
    }
    for (int k = 0; k < 4; ++k) Count[k] += Ch == Cand[k] ? 1 : 0;
  }
  int Best = 0;
  for (int k = 1; k < 4; ++k)
    if (Count[k] > Count[Best]) Best = k;
  return Cand[Best];
}

}  // namespace

// Makes two passes over the same text. The first finds the shape, the header and which columns
// hold text; the second fills TImportContent, which TakeImport puts into the table. Codes: -1 no
// file, -3 unclosed quote, -9 unannounced header, -4 too many cells, -8 no room, -5 row attribute,
// -10 too many labels.
int TDataTable::ImportFromCSV(const std::string& FName, TCSVDelimiters Delimiter, bool IncludeColHeaders,
                              bool IncludeRowHeaders) {
  FLastImportError = {};
  std::string Text;
  if (!ReadWholeFile(FName, Text)) {
    NoteImportFailure(0, 0, "cannot open the file \"" + FName + "\"");
    return -1;
  }
  std::string_view Body = Text;
  TImportContent C;
  // A first line starting with # is the comment.
  if (!Body.empty() && Body.front() == '#') {
    size_t e = 1;
    while (e < Body.size() && Body[e] != '\r' && Body[e] != '\n') ++e;
    C.Comment = std::string(Body.substr(1, e - 1));
    if (e < Body.size() && Body[e] == '\r') ++e;
    if (e < Body.size() && Body[e] == '\n') ++e;
    // The comment line and its ending are removed from Body. BodyAt then keeps message offsets
    // relative to the whole Text.
    Body.remove_prefix(e);
  }
  const size_t BodyAt = Text.size() - Body.size();  // offset of the records in Text
  const auto Fail = [&](int Code, size_t BodyOffset, std::string Why) {
    NoteImportFailure(Text, BodyAt + BodyOffset, std::move(Why));
    return Code;
  };
  const auto Quote = [](const std::string& F) { return "\"" + F.substr(0, 40) + "\""; };
  char D = CSVDelimiters[Delimiter];
  // A '\0' delimiter is guessed from the records themselves.
  if (D == '\0') D = GuessDelimiter(Body);

  std::vector<std::string> Fields;
  std::vector<char> Quoted;
  const size_t Lead = IncludeRowHeaders ? 1 : 0;  // fields before the attribute / values
  // Blanks around a field do not matter to the number test.
  const auto IsNumber = [](const std::string& F, double& V) { return ParseMatValue(TrimWhite(F), V); };
  // Pass 1: the shape, the header and which columns hold text. Without a header the
  // first record is also looked at alone: text there over a column whose other
  // records hold numbers only is a header the caller did not announce.
  TCsvReader R1(Body, D);
  // Set when the header's field after the row-name column is the rowattrib tag name.
  bool AttCol = false;
  size_t NC = 0, NR = 0;
  std::vector<std::string> Header;
  std::vector<char> HasText;
  std::vector<char> LaterText, LaterNumber;  // in records 2.. (no header only)
  std::vector<std::string> FirstText;        // text of record 1, "" for a number or nothing
  std::vector<size_t> FirstTextAt;
  // Without a header, the first record is already data.
  bool HeaderDone = !IncludeColHeaders;
  for (;;) {
    const int Got = R1.Next(Fields, Quoted);
    if (Got < 0) return Fail(Got, R1.QuoteAt, "a quoted field is not closed");
    if (Got == 0) break;
    if (!HeaderDone) {
      HeaderDone = true;
      // The header may be shorter than Lead; it then names no columns.
      size_t k = std::min(Lead, Fields.size());
      // Only the exact tag-name text marks the attribute column, as written by ExportAsCSV.
      if (k < Fields.size() && Fields[k] == DTXmlTagName(TDTxmlTags::xmlRowAttrib)) {
        AttCol = true;
        ++k;
      }
      Header.assign(Fields.begin() + static_cast<std::ptrdiff_t>(k), Fields.end());
      // The header alone can widen the table: 5 names over records of 3 values give 5 columns.
      NC = std::max(NC, Header.size());
      continue;
    }
    ++NR;
    // Skip counts the fields before the values: the row name and the attribute column.
    const size_t Skip = Lead + (AttCol ? 1 : 0);
    // A record with no values still counts as a row; its cells stay empty.
    if (Fields.size() > Skip) {
      const size_t n = Fields.size() - Skip;
      if (n > HasText.size()) HasText.resize(n, 0);
      if (!IncludeColHeaders && NR == 1) {
        FirstText.resize(n);
        FirstTextAt.resize(n);
        LaterText.resize(n, 0);
        LaterNumber.resize(n, 0);
      }
      NC = std::max(NC, n);
      double V = 0;
      for (size_t j = 0; j < n; ++j) {
        const std::string& F = Fields[Skip + j];
        // Without a header, a column seen in record 1 is watched in record 1 itself. In later
        // records it is watched only if record 1 held text there.
        const bool Watch = !IncludeColHeaders && j < FirstText.size() && (NR == 1 || !FirstText[j].empty());
        // A column already known to hold text needs no more tests unless it is watched. Blank
        // fields count as neither text nor number.
        if ((HasText[j] && !Watch) || TrimWhite(F).empty()) continue;
        const bool Number = IsNumber(F, V);
        if (!Number) HasText[j] = 1;
        if (!Watch) continue;
        if (NR == 1) {
          if (!Number) {
            FirstText[j] = F;
            FirstTextAt[j] = R1.FieldAt[Skip + j];
          }
        } else {
          (Number ? LaterNumber : LaterText)[j] = 1;
        }
      }
    }
  }
  // Example without IncludeColHeaders: a column reading "Age", "31", "45" fails here, as text over
  // numbers only is a header. "Age", "31", "n/a" passes, and that column becomes nominal.
  for (size_t j = 0; j < FirstText.size(); ++j)
    if (!FirstText[j].empty() && !LaterText[j] && LaterNumber[j])
      return Fail(-9, FirstTextAt[j],
                  "the first record holds the text " + Quote(FirstText[j]) + " over column " + std::to_string(j + 1) +
                      ", whose other records hold numbers: a header (read it with IncludeColHeaders)");
  HasText.resize(NC, 0);
  // At most about four cells per input byte. A 100-byte text of 10 records allows 46 columns ((4 x
  // 100 + 64) / 10).
  if (NC > INT32_MAX || NR > INT32_MAX || (NR > 0 && NC > (4 * Text.size() + 64) / NR))
    return Fail(-4, 0, std::to_string(NC) + " columns and " + std::to_string(NR) +
                           " records make more cells than four per input byte");

  // Pass 2: the values, states and labels.
  const auto NoRoom = [&] {
    NoteImportFailure(0, 0, "the table cannot take " + std::to_string(NC) + " columns and " + std::to_string(NR) +
                                " rows");
    return -8;
  };
  C.NC = static_cast<int>(NC);
  C.NR = static_cast<int>(NR);
  try {
    C.Values.assign(NC * NR, 0.0);
    C.States.assign(NC * NR, 2);  // empty until a field says otherwise
    C.Types.resize(NC);
    C.HasColNames = true;
    C.ColNames.resize(NC);
    // Columns beyond the header are named C-n, 1-based.
    for (size_t c = 0; c < NC; ++c)
      C.ColNames[c] = c < Header.size() ? Cut(Header[c], MaxDTNameLength) : "C-" + std::to_string(c + 1);
    C.HasRowNames = IncludeRowHeaders;
    C.HasRowAtt = AttCol;
    if (AttCol) C.RowAtt.assign(NR, 0);
    if (IncludeRowHeaders) C.RowNames.reserve(NR);
  } catch (const std::bad_alloc&) {
    return NoRoom();
  } catch (const std::length_error&) {
    return NoRoom();
  }
  // Any text in a column makes every cell of that column a category.
  for (size_t c = 0; c < NC; ++c)
    if (HasText[c]) C.Types[c].MScaleType = TMScaleType::stNominal;
  TCsvReader R2(Body, D);
  // The header was already read in pass 1, so here its record is just passed over. R2 meets the
  // same records as R1, so no -3 can appear in this pass.
  if (IncludeColHeaders) R2.Next(Fields, Quoted);
  const std::function<void(int)> Report = [this](int P) { ReportPercent(P); };
  TPercent Progress(static_cast<bool>(FOnPercentDone), static_cast<int64_t>(NR), Report);
  for (size_t r = 0; r < NR; ++r) {
    R2.Next(Fields, Quoted);
    size_t k = 0;
    // A record without fields gives an empty row name.
    if (IncludeRowHeaders) C.RowNames.push_back(k < Fields.size() ? Cut(Fields[k++], MaxDTNameLength) : "");
    if (AttCol && k < Fields.size()) {
      const std::string& F = Fields[k++];
      // A blank attribute field keeps the attribute at 0.
      if (!TrimWhite(F).empty() && !ParseInt32(F, C.RowAtt[r]))
        return Fail(-5, R2.FieldAt[k - 1], "the row attribute " + Quote(F) + " is not an integer");
    }
    // Fields cannot exceed NC, since NC is the widest record. Fields missing at the end of a
    // record leave those cells empty.
    for (size_t c = 0; k < Fields.size() && c < NC; ++c, ++k) {
      const std::string& F = Fields[k];
      const size_t Ix = c * NR + r;
      if (TrimWhite(F).empty()) continue;  // an empty cell
      if (!HasText[c]) {
        double V = 0;
        // In a column without text, every nonblank field already passed IsNumber in pass 1, so the
        // result is not checked again.
        IsNumber(F, V);
        C.Values[Ix] = V;
        C.States[Ix] = 0;
        continue;
      }
      // A category: its label's slot or a new slot.
      auto& IDs = C.Types[c].IDs;
      const std::string Label = Cut(F, MaxNominalIDLength);
      int Slot = 0;
      // Labels are matched without regard to ASCII case, and a new one takes the first free slot.
      // "red", "Blue", "RED" give 1, 2, 1, and the first spelling is kept.
      for (int s = 0; s < MaxNominalIDs && Slot == 0; ++s) {
        if (IDs[static_cast<size_t>(s)].empty()) {
          IDs[static_cast<size_t>(s)] = Label;
          Slot = s + 1;
        } else if (EqualNoCase(IDs[static_cast<size_t>(s)], Label)) {
          Slot = s + 1;
        }
      }
      // All MaxNominalIDs slots already hold other labels.
      if (Slot == 0)
        return Fail(-10, R2.FieldAt[k], "column " + std::to_string(c + 1) + " needs more than " +
                                            std::to_string(MaxNominalIDs) + " category labels (" + Quote(F) +
                                            " would be label " + std::to_string(MaxNominalIDs + 1) + ")");
      C.Values[Ix] = Slot;
      C.States[Ix] = 0;
    }
    Progress.Step(static_cast<int64_t>(r + 1));
  }
  // TakeImport fails when Resize throws or a handler reshapes the table; both cases are reported
  // as -8.
  return TakeImport(C) ? 0 : NoRoom();
}

// ---- XML text ----

struct TDataTable::TXmlContent {
  // The dataid attribute of the table that was read.
  std::string DataID;
  // -1 means no size element yet; ParseXml refuses containers before it.
  int64_t NC = -1, NR = -1;
  std::string Comment;
  // Items as (index, value) pairs in the order met. TakeXmlContent checks them for duplicates and
  // places them.
  std::vector<std::pair<int, std::string>> ColNames, RowNames;
  std::vector<std::pair<int, int>> ColAtt, RowAtt;
  std::vector<std::pair<int, TMScaleType>> Scales;
  struct TLabel {
    int Col, Slot;
    std::string Text;
  };
  std::vector<TLabel> Labels;
  // Cell positions as the column-major index (column - 1) x NR + (row - 1), parallel to CellVal
  // and CellSt.
  std::vector<int64_t> CellLin;
  std::vector<double> CellVal;
  std::vector<uint8_t> CellSt;
  // A failure: why, and where the reader stood (the closing tag for what is found
  // only once the whole table is read).
  std::string Reason;
  // Set by ParseXml for a failure it finds, and again at the table's end tag, so a failure in
  // TakeXmlContent points there.
  int64_t Line = 0, Column = 0;
  bool Fail(std::string Why) {
    Reason = std::move(Why);
    return false;
  }
};

namespace {

// Line and column of the input that a pull reader has consumed, from the chunks it is
// given (CR LF, LF and CR each end a line).
class TTextTracker {
 public:
  // Wraps Source, so that every chunk is counted.
  TMatXmlChunkSource Track(const std::function<bool(std::string&)>& Source) {
    // When the reader asks for the next chunk, the rest of the previous one is counted first.
    // FChunk then points at the string just filled, which Locate reads later. Source is held by
    // reference and must outlive the returned function.
    return [this, &Source](std::string& Chunk) {
      if (FChunk != nullptr) Advance(FChunk->size());
      const bool Got = Source(Chunk);
      FChunk = &Chunk;
      FScanned = 0;
      return Got;
    };
  }
  // Counts the current chunk up to where Unread bytes are left.
  void Locate(size_t Unread, int64_t& Line, int64_t& Column) {
    // Counts the current chunk up to its consumed part: with a 100-byte chunk and 30 bytes unread,
    // bytes 0..69. Counting only moves forward, so a later call with more bytes unread adds
    // nothing.
    if (FChunk != nullptr && Unread <= FChunk->size()) Advance(FChunk->size() - Unread);
    Line = FLine;
    Column = FColumn;
  }

 private:
  void Advance(size_t To) {
    for (; FScanned < To; ++FScanned) {
      const char Ch = (*FChunk)[FScanned];
      // An LF right after a CR completes the same line ending and is not counted again.
      if (Ch == '\n' && FAfterCR) {
        FAfterCR = false;
      } else if (Ch == '\n' || Ch == '\r') {
        ++FLine;
        FColumn = 1;
        FAfterCR = Ch == '\r';
      } else {
        // Columns count bytes, not characters.
        ++FColumn;
        FAfterCR = false;
      }
    }
  }
  const std::string* FChunk = nullptr;
  size_t FScanned = 0;
  int64_t FLine = 1, FColumn = 1;
  bool FAfterCR = false;
};

// A tag name in angle brackets, for messages.
std::string TagText(TDTxmlTags Tag) { return "<" + DTXmlTagName(Tag) + ">"; }

}  // namespace

// Writes, line by line: the table start with its dataid, the size, the comment pieces and four
// lists of indexed items. Then come a vardef per column with its labels, the cells column by
// column, and the end tag, in the form ParseXml checks.
void TDataTable::WriteXml(const std::function<void(const std::string&)>& Sink, bool CreateHeader, int Precision,
                          const std::string& DataID) const {
  const auto Open = [](TDTxmlTags T) {
    std::string S(1, '<');
    S += DTXmlTagName(T);
    S += '>';
    return S;
  };
  const auto Close = [](TDTxmlTags T) {
    std::string S("</");
    S += DTXmlTagName(T);
    S += '>';
    return S;
  };
  const auto Element = [&](TDTxmlTags T, const std::string& Text) { Sink(Open(T) + Text + Close(T)); };
  const int NC = FNrOfCols, NR = FNrOfRows;
  if (CreateHeader) Sink("<?xml version=\"1.0\"?>");
  // DataID, names, labels and comment pieces pass through XmlEscape; the reader applies
  // MatXmlUnescape to the texts it keeps.
  Sink("<" + DTXmlTagName(TDTxmlTags::xmlDataTableId) + " dataid=\"" + XmlEscape(DataID) + "\">");
  Element(TDTxmlTags::xmlSize, std::to_string(NC) + " " + std::to_string(NR));
  // An empty comment writes no comment element.
  for (size_t Pos = 0; Pos < FComment.size(); Pos += kCommentPiece)
    Element(TDTxmlTags::xmlComment, XmlEscape(std::string_view(FComment).substr(Pos, kCommentPiece)));
  // Containers of indexed items.
  const auto List = [&](TDTxmlTags Container, TDTxmlTags Item, int Count, const std::function<std::string(int)>& Of) {
    Sink(Open(Container));
    // Each item is "index text", for example <col>2 Height</col>.
    for (int i = 1; i <= Count; ++i) Element(Item, std::to_string(i) + " " + Of(i));
    Sink(Close(Container));
  };
  List(TDTxmlTags::xmlColNames, TDTxmlTags::xmlColId, NC, [&](int c) { return XmlEscape(GetColName(c)); });
  List(TDTxmlTags::xmlRowNames, TDTxmlTags::xmlRowId, NR, [&](int r) { return XmlEscape(GetRowName(r)); });
  List(TDTxmlTags::xmlColAttrib, TDTxmlTags::xmlColId, NC, [&](int c) { return std::to_string(GetColAttrib(c)); });
  List(TDTxmlTags::xmlRowAttrib, TDTxmlTags::xmlRowId, NR, [&](int r) { return std::to_string(GetRowAttrib(r)); });
  for (int c = 1; c <= NC; ++c) {
    if (c > FNrOfCols) break;  // a handler may have shrunk the table
    // The scale is written as its name from MScaleTypeNames; the reader maps it back by comparing
    // with the same table.
    Sink("<" + DTXmlTagName(TDTxmlTags::xmlVarType) + " col=\"" + std::to_string(c) + "\" scale=\"" +
         MScaleTypeNames[GetMScaleType(c)] + "\">");
    const TVTypeSpec& Spec = FVType[static_cast<size_t>(c - 1)];
    for (int k = 1; k <= MaxNominalIDs; ++k) {
      const TNominalIDStr& Label = Spec.IDs[static_cast<size_t>(k - 1)];
      // Only nonempty labels are written, each with its slot number; the reader leaves absent
      // slots empty.
      if (!Label.empty()) Element(TDTxmlTags::xmlVarIdentifier, std::to_string(k) + " " + XmlEscape(Label));
    }
    Sink(Close(TDTxmlTags::xmlVarType));
  }
  Sink(Open(TDTxmlTags::xmlDataCells));
  const std::function<void(int)> Report = [this](int P) { ReportPercent(P); };
  // Progress is counted per column.
  TPercent Progress(static_cast<bool>(FOnPercentDone), NC, Report);
  const std::string CellOpen = Open(TDTxmlTags::xmlCellID), CellClose = Close(TDTxmlTags::xmlCellID);
  std::string Line;
  for (int c = 1; c <= NC; ++c) {
    for (int r = 1; r <= NR; ++r) {
      Line = CellOpen;
      Line += std::to_string(c);
      Line += ' ';
      Line += std::to_string(r);
      Line += ' ';
      Line += std::to_string(GetCellState(c, r));
      Line += ' ';
      // The matrix value itself, whatever the cell's state; for example <cell>2 3 0 1.5</cell>.
      Line += FormatValue(NumericData.FMat->Elem(c, r), Precision);
      Line += CellClose;
      Sink(Line);
    }
    Progress.Step(c);
  }
  Sink(Close(TDTxmlTags::xmlDataCells));
  // The tag name "/datatable" makes this line the end tag.
  Sink("<" + DTXmlTagName(TDTxmlTags::xmlDataTableEndId) + ">");
}

bool TDataTable::ProcessXmlTag(TDTxmlTags Tag, const std::string& /*Attrs*/, const std::string& Text,
                               TDTxmlTags Container, int VarCol, TXmlContent& C) const {
  // "i rest": the index and the bytes after the first blank.
  const auto Indexed = [&](int64_t Max, int& Ix, std::string_view& Rest) {
    const std::string_view T = Text;
    // "3 Height" gives index 3 and Rest "Height", while "3" alone gives an empty Rest. The index
    // must lie in 1..Max.
    const size_t Blank = T.find(' ');
    int64_t V = 0;
    if (!ParseInteger(T.substr(0, Blank), 1, Max, V)) return false;
    Ix = static_cast<int>(V);
    Rest = Blank == std::string_view::npos ? std::string_view() : T.substr(Blank + 1);
    return true;
  };
  int Ix = 0;
  std::string_view Rest;
  // At most 60 bytes of the element's text go into messages.
  const std::string Item = TagText(Tag) + " \"" + Text.substr(0, 60) + "\"";
  const auto Misplaced = [&] {
    return C.Fail(TagText(Tag) + (Container == TDTxmlTags::xmlInvalid ? " outside its container"
                                                                        : " inside " + TagText(Container)));
  };
  switch (Tag) {
    case TDTxmlTags::xmlComment:
      // Comments belong directly inside the table. Several are appended, undoing the writer's
      // 512-byte split.
      if (Container != TDTxmlTags::xmlInvalid) return Misplaced();
      C.Comment += MatXmlUnescape(Text);
      return true;
    case TDTxmlTags::xmlSize: {
      std::string_view T[2];
      int64_t NC = 0, NR = 0;
      if (Container != TDTxmlTags::xmlInvalid) return Misplaced();
      // A second size is refused, so the counts that bound all lists cannot change.
      if (C.NC >= 0) return C.Fail("the size is given twice");
      if (!SplitExactly(Text, T, 2) || !ParseInteger(T[0], 0, INT32_MAX, NC) || !ParseInteger(T[1], 0, INT32_MAX, NR))
        return C.Fail(Item + " is not two integers in 0..2147483647");
      C.NC = NC;
      C.NR = NR;
      return true;
    }
    case TDTxmlTags::xmlColId:
    case TDTxmlTags::xmlRowId: {
      const bool Col = Tag == TDTxmlTags::xmlColId;
      const int64_t Max = Col ? C.NC : C.NR;
      const bool InNames = Container == (Col ? TDTxmlTags::xmlColNames : TDTxmlTags::xmlRowNames);
      const bool InAttrib = Container == (Col ? TDTxmlTags::xmlColAttrib : TDTxmlTags::xmlRowAttrib);
      if (!InNames && !InAttrib) return Misplaced();
      if (!Indexed(Max, Ix, Rest)) return C.Fail(Item + ": the index is not in 1.." + std::to_string(Max));
      if (InNames) {
        auto& L = Col ? C.ColNames : C.RowNames;
        // More entries than the count fail at once; repeated indices are caught later in
        // TakeXmlContent.
        if (static_cast<int64_t>(L.size()) >= Max) return C.Fail(Item + ": more names than " + std::to_string(Max));
        L.emplace_back(Ix, Cut(MatXmlUnescape(Rest), MaxDTNameLength));
        return true;
      }
      auto& L = Col ? C.ColAtt : C.RowAtt;
      int A = 0;
      if (static_cast<int64_t>(L.size()) >= Max) return C.Fail(Item + ": more attributes than " + std::to_string(Max));
      if (!ParseInt32(Rest, A)) return C.Fail(Item + ": the attribute is not a 32-bit integer");
      L.emplace_back(Ix, A);
      return true;
    }
    case TDTxmlTags::xmlCellID: {
      std::string_view T[4];
      int64_t Cc = 0, Rr = 0, St = 0;
      double V = 0;
      if (Container != TDTxmlTags::xmlDataCells) return Misplaced();
      if (!SplitExactly(Text, T, 4) || !ParseInteger(T[0], 1, C.NC, Cc) || !ParseInteger(T[1], 1, C.NR, Rr) ||
          !ParseInteger(T[2], 0, 255, St) || !ParseMatValue(T[3], V))
        return C.Fail(Item + " is not \"column row state value\" with column 1.." + std::to_string(C.NC) + ", row 1.." +
                      std::to_string(C.NR) + ", state 0..255 and a number");
      // Caps the cells at NC x NR; both are at most INT32_MAX, so the product fits in int64_t.
      if (static_cast<int64_t>(C.CellLin.size()) >= C.NC * C.NR) return C.Fail(Item + ": more cells than the size");
      // Cell (2, 3) of a 4-row table lands at (2 - 1) x 4 + 2 = 6.
      C.CellLin.push_back((Cc - 1) * C.NR + (Rr - 1));
      C.CellVal.push_back(V);
      C.CellSt.push_back(static_cast<uint8_t>(St));
      return true;
    }
    case TDTxmlTags::xmlVarIdentifier:
      if (Container != TDTxmlTags::xmlVarType) return Misplaced();
      // Labels take the column of the enclosing vardef, VarCol.
      if (!Indexed(MaxNominalIDs, Ix, Rest)) return C.Fail(Item + ": the label slot is not in 1..50");
      // At most MaxNominalIDs labels per column on average over the table.
      if (static_cast<int64_t>(C.Labels.size()) >= C.NC * MaxNominalIDs) return C.Fail(Item + ": too many labels");
      C.Labels.push_back({VarCol, Ix, Cut(MatXmlUnescape(Rest), MaxNominalIDLength)});
      return true;
    default:
      return Misplaced();
  }
}

// Pulls items from Source until the end tag of the wanted table. Outside waits for a datatable
// start, Skipping passes over a table with another dataid, and Inside handles containers and
// leaves. On success the counts are checked and UnreadTail holds the bytes the pull reader has not
// used; on failure C.Reason and the position are set.
bool TDataTable::ParseXml(const std::function<bool(std::string&)>& Source, const std::string& DataID,
                          TXmlContent& C, size_t& UnreadTail) const {
  TTextTracker Where;
  const TMatXmlChunkSource Tracked = Where.Track(Source);
  TMatXmlPullReader Pull(Tracked);
  TMatXmlItem E, Body;
  // A failure where the reader stands (after the item that showed it).
  const auto Fail = [&](std::string Why) {
    // The position is taken after the item that revealed the problem.
    Where.Locate(Pull.Unread(), C.Line, C.Column);
    return C.Fail(std::move(Why));
  };
  enum class TState { Outside, Skipping, Inside } State = TState::Outside;
  const std::string TableTag = DTXmlTagName(TDTxmlTags::xmlDataTableId);
  // The open container (xmlInvalid: none) and the column of an open vardef.
  TDTxmlTags Container = TDTxmlTags::xmlInvalid;
  int VarCol = 0;
  while (Pull.Next(E)) {
    const bool Start = E.Kind == TMatXmlItem::TKind::StartTag;
    const bool End = E.Kind == TMatXmlItem::TKind::EndTag;
    if (State == TState::Outside) {
      if (Start && E.Name == TableTag) {
        C.DataID = MatXmlAttribute(E.Attrs, "dataid");
        // An empty DataID takes the first table; otherwise tables with another dataid are skipped
        // whole.
        State = (DataID.empty() || C.DataID == DataID) ? TState::Inside : TState::Skipping;
      }
      continue;
    }
    if (State == TState::Skipping) {
      if (End && E.Name == TableTag) State = TState::Outside;
      continue;
    }
    if (End) {
      if (E.Name == TableTag) {
        if (Container != TDTxmlTags::xmlInvalid) return Fail("the table ends inside " + TagText(Container));
        if (C.NC < 0) return Fail("the table has no " + TagText(TDTxmlTags::xmlSize));
        // Size "2 3" needs exactly 2 column names, 2 column attributes, 2 vardefs, 3 row names, 3
        // row attributes and 6 cells. Duplicates among them are left to TakeXmlContent.
        const std::pair<size_t, int64_t> Counts[] = {{C.ColNames.size(), C.NC}, {C.ColAtt.size(), C.NC},
                                                     {C.Scales.size(), C.NC},   {C.RowNames.size(), C.NR},
                                                     {C.RowAtt.size(), C.NR},   {C.CellLin.size(), C.NC * C.NR}};
        const char* const What[] = {"column names", "column attributes", "vardef items",
                                    "row names",    "row attributes",    "cells"};
        for (size_t i = 0; i < std::size(Counts); ++i)
          if (static_cast<int64_t>(Counts[i].first) != Counts[i].second)
            return Fail(std::string("the table has ") + std::to_string(Counts[i].first) + " " + What[i] + " of " +
                        std::to_string(Counts[i].second));
        Where.Locate(Pull.Unread(), C.Line, C.Column);  // for what TakeXmlContent finds
        // The bytes of the last chunk after the end tag, which ReadFromXMLString subtracts to find
        // where the text ended.
        UnreadTail = Pull.Unread();
        return true;
      }
      // Only the end tag of the open container closes it.
      if (Container != TDTxmlTags::xmlInvalid && E.Name == kTagNames[static_cast<size_t>(Container)]) {
        Container = TDTxmlTags::xmlInvalid;
        VarCol = 0;
      }
      continue;  // other end tags: those of skipped elements
    }
    if (!Start) continue;
    const TDTxmlTags Tag = DTXmlTagOf(E.Name);
    switch (Tag) {
      case TDTxmlTags::xmlDataTableId:
        return Fail("a table inside a table");
      case TDTxmlTags::xmlColNames:
      case TDTxmlTags::xmlRowNames:
      case TDTxmlTags::xmlColAttrib:
      case TDTxmlTags::xmlRowAttrib:
      case TDTxmlTags::xmlDataCells:
      case TDTxmlTags::xmlVarType:
        if (Container != TDTxmlTags::xmlInvalid) return Fail(TagText(Tag) + " inside " + TagText(Container));
        // Containers need the size, because ProcessXmlTag checks indices against it.
        if (C.NC < 0) return Fail(TagText(Tag) + " before " + TagText(TDTxmlTags::xmlSize));
        // vardef is opened below, and only after its col and scale attributes pass.
        if (Tag != TDTxmlTags::xmlVarType) {
          Container = Tag;
          continue;
        }
        break;
      case TDTxmlTags::xmlComment:
      case TDTxmlTags::xmlSize:
      case TDTxmlTags::xmlColId:
      case TDTxmlTags::xmlRowId:
      case TDTxmlTags::xmlCellID:
      case TDTxmlTags::xmlVarIdentifier:
        break;
      default:
        continue;  // unknown tags are skipped
    }
    if (Tag == TDTxmlTags::xmlVarType) {
      {
        int64_t Col = 0;
        const std::string ColText = MatXmlAttribute(E.Attrs, "col");
        // col must be in 1..NC, so a table of 0 columns accepts no vardef.
        if (!ParseInteger(ColText, 1, C.NC, Col))
          return Fail(TagText(Tag) + " col=\"" + ColText.substr(0, 40) + "\" is not in 1.." + std::to_string(C.NC));
        if (static_cast<int64_t>(C.Scales.size()) >= C.NC) return Fail("more vardef items than columns");
        const std::string Scale = MatXmlAttribute(E.Attrs, "scale");
        int Type = -1;
        // The scale's position in MScaleTypeNames is its TMScaleType value.
        for (int k = 0; k < TMScaleTypeNameTable::size(); ++k)
          if (Scale == MScaleTypeNames[k]) Type = k;
        if (Type < 0) return Fail(TagText(Tag) + " scale=\"" + Scale.substr(0, 40) + "\" is not a scale type");
        C.Scales.emplace_back(static_cast<int>(Col), static_cast<TMScaleType>(Type));
        Container = Tag;
        VarCol = static_cast<int>(Col);
        continue;
      }
    }
    // A leaf: its character data, then its end tag.
    const std::string Unclosed = TagText(Tag) + " is not closed by its end tag";
    // A leaf is its start tag, optional text and its own end tag. An element with no text, such as
    // <comment></comment>, gives empty text.
    if (!Pull.Next(Body)) return Fail(Unclosed);
    std::string Text;
    if (Body.Kind == TMatXmlItem::TKind::Text) {
      // Text the pull reader cut short is refused rather than stored shortened.
      if (Body.TextCut) return Fail(TagText(Tag) + " holds more than 4096 bytes");
      Text = std::move(Body.Text);
      if (!Pull.Next(Body)) return Fail(Unclosed);
    }
    if (Body.Kind != TMatXmlItem::TKind::EndTag || Body.Name != E.Name) return Fail(Unclosed);
    if (!ProcessXmlTag(Tag, E.Attrs, Text, Container, VarCol, C)) return Fail(std::move(C.Reason));
  }
  // The loop ends when Next yields no more items. E then holds the last item, which is an Error
  // item when the reader failed.
  if (E.Kind == TMatXmlItem::TKind::Error)
    return Fail("the input ends inside a tag, comment or processing instruction, or a tag is longer than 65536 bytes");
  if (State == TState::Inside) return Fail("the input ends before " + TagText(TDTxmlTags::xmlDataTableEndId));
  return Fail(DataID.empty() ? "no table in the input" : "no table with dataid \"" + DataID + "\" in the input");
}

// Places the parsed items into arrays of the new shape and refuses any index given twice. Only
// then does it replace the table's content through ReplaceContent, so a failure before that leaves
// the table unchanged.
bool TDataTable::TakeXmlContent(TXmlContent& C) {
  const size_t NC = static_cast<size_t>(C.NC), NR = static_cast<size_t>(C.NR);
  // Everything into arrays of the new shape first, each item exactly once (the counts
  // are checked already, so these allocations are bounded by the input).
  std::vector<TDTNameStr> ColNames(NC), RowNames(NR);
  std::vector<int> ColAtt(NC), RowAtt(NR);
  std::vector<TVTypeSpec> Types(NC);
  std::vector<double> Values(NC * NR);
  std::vector<uint8_t> States(NC * NR);
  {
    // One flag per index, sized for the longer list and cleared between lists. ProcessXmlTag
    // already checked every index to lie in 1..count.
    std::vector<char> Seen(std::max(NC, NR), 0);
    const auto Once = [&Seen, &C](int Ix, const char* What) {
      char& S = Seen[static_cast<size_t>(Ix - 1)];
      if (S != 0) return C.Fail(std::string(What) + " " + std::to_string(Ix) + " is given twice");
      S = 1;
      return true;
    };
    const auto Reset = [&Seen] { std::fill(Seen.begin(), Seen.end(), 0); };
    for (auto& [Ix, Name] : C.ColNames) {
      if (!Once(Ix, "the name of column")) return false;
      ColNames[static_cast<size_t>(Ix - 1)] = std::move(Name);
    }
    Reset();
    for (auto& [Ix, Name] : C.RowNames) {
      if (!Once(Ix, "the name of row")) return false;
      RowNames[static_cast<size_t>(Ix - 1)] = std::move(Name);
    }
    Reset();
    for (const auto& [Ix, A] : C.ColAtt) {
      if (!Once(Ix, "the attribute of column")) return false;
      ColAtt[static_cast<size_t>(Ix - 1)] = A;
    }
    Reset();
    for (const auto& [Ix, A] : C.RowAtt) {
      if (!Once(Ix, "the attribute of row")) return false;
      RowAtt[static_cast<size_t>(Ix - 1)] = A;
    }
    Reset();
    for (const auto& [Ix, T] : C.Scales) {
      if (!Once(Ix, "the vardef of column")) return false;
      Types[static_cast<size_t>(Ix - 1)].MScaleType = T;
    }
  }
  for (auto& L : C.Labels) {
    TNominalIDStr& Slot = Types[static_cast<size_t>(L.Col - 1)].IDs[static_cast<size_t>(L.Slot - 1)];
    if (!Slot.empty())  // a slot given twice (an empty label is simply absent)
      return C.Fail("label " + std::to_string(L.Slot) + " of column " + std::to_string(L.Col) + " is given twice");
    Slot = std::move(L.Text);
  }
  {
    std::vector<char> Seen(NC * NR, 0);
    for (size_t i = 0; i < C.CellLin.size(); ++i) {
      const size_t Lin = static_cast<size_t>(C.CellLin[i]);
      // Lin / NR and Lin mod NR give back the column and row for the message: Lin 6 with 4 rows is
      // cell 2 3.
      if (Seen[Lin] != 0)
        return C.Fail("cell " + std::to_string(Lin / C.NR + 1) + " " + std::to_string(Lin % C.NR + 1) +
                      " is given twice");
      Seen[Lin] = 1;
      Values[Lin] = C.CellVal[i];
      States[Lin] = C.CellSt[i];
    }
  }
  // The prepared vectors are moved in whole, so their sizes must match the shape Resize just made.
  switch (ReplaceContent(static_cast<int>(NC), static_cast<int>(NR), [&] {
    FComment = RemoveControlChars(C.Comment);
    FColName = std::move(ColNames);
    FRowName = std::move(RowNames);
    FColAtt = std::move(ColAtt);
    FRowAtt = std::move(RowAtt);
    FVType = std::move(Types);
    FCState = std::move(States);
    std::copy(Values.begin(), Values.end(), NumericData.FMat->Data());
  })) {
    case 0: return true;
    case 1:
      return C.Fail("the table cannot take " + std::to_string(NC) + " columns and " + std::to_string(NR) + " rows");
    // Code 2: a handler reshaped the table during Resize.
    default: return C.Fail("the table was resized while it took the text");
  }
}

// Runs one XML reader: Read calls its transport with a parse step; a failure is noted
// in LastImportError (NoSource when the parse step never ran).
bool TDataTable::ReadXml(const std::string& DataID, const std::string& NoSource,
                         const std::function<bool(const TXmlParseStep& Parse)>& Read) {
  // Each call starts with no recorded error.
  FLastImportError = {};
  TXmlContent C;
  bool Ran = false;
  // The parse step runs ParseXml, then TakeXmlContent. Ran tells a failure inside parsing apart
  // from a transport that never reached it.
  const bool Done = Read([&](const TMatXmlChunkSource& Source, size_t& Tail) {
    Ran = true;
    return ParseXml(Source, DataID, C, Tail) && TakeXmlContent(C);
  });
  if (!Done) {
    if (Ran)
      NoteImportFailure(C.Line, C.Column, std::move(C.Reason));
    else
      NoteImportFailure(0, 0, NoSource);
  }
  return Done;
}

bool TDataTable::LoadFromXMLFile(const std::string& FName, const std::string& DataID) {
  return ReadXml(DataID, "cannot open the file \"" + FName + "\"",
                 [&](const TXmlParseStep& Parse) { return LoadXmlTextFromFile(FName, Parse); });
}

bool TDataTable::ReadFromOpenXMLFile(TTextFile& InFile, const std::string& DataID) {
  return ReadXml(DataID, "the text file is not open",
                 [&](const TXmlParseStep& Parse) { return ReadXmlTextFromTextFile(InFile, Parse); });
}

bool TDataTable::ReadFromXMLStream(TStream* InStream, const std::string& DataID) {
  return ReadXml(DataID, "no stream",
                 [&](const TXmlParseStep& Parse) { return ReadXmlTextFromStream(InStream, Parse); });
}

bool TDataTable::ReadFromXMLString(const std::string& InString, int& StartAt, const std::string& DataID) {
  size_t After = 0;
  const bool Done = ReadXml(DataID, "StartAt " + std::to_string(StartAt) + " is not in the string",
                            [&](const TXmlParseStep& Parse) {
    // StartAt is 1-based. Outside 1..size the step returns before parsing, so the NoSource message
    // applies.
    if (StartAt < 1 || static_cast<size_t>(StartAt) > InString.size()) return false;
    // The string is handed out in 64 KiB chunks from StartAt on.
    constexpr size_t kPiece = 1 << 16;
    size_t Next = static_cast<size_t>(StartAt - 1);
    const TMatXmlChunkSource Source = [&](std::string& Chunk) {
      if (Next >= InString.size()) return false;
      const size_t n = std::min(kPiece, InString.size() - Next);
      Chunk.assign(InString, Next, n);
      Next += n;
      return true;
    };
    size_t Tail = 0;
    if (!Parse(Source, Tail)) return false;
    // StartAt 1, a 100-byte string in one chunk and 10 bytes left unread give After 90, so StartAt
    // becomes 91.
    After = Next - Tail;  // 0-based position of the first byte after the text
    return true;
  });
  // StartAt changes only on success, capped at INT32_MAX.
  if (Done) StartAt = After >= static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(After) + 1;
  return Done;
}

bool TDataTable::SaveAsXMLFile(const std::string& FName, int Precision, const std::string& DataID) const {
  // Always written with the XML declaration line.
  return SaveMatXmlFile(FName, [&](const TMatXmlLineSink& Sink) { WriteXml(Sink, true, Precision, DataID); });
}

bool TDataTable::WriteToOpenXMLFile(TTextFile& OutFile, bool CreateHeader, int Precision,
                                    const std::string& DataID) const {
  return WriteMatXmlToTextFile(OutFile,
                               [&](const TMatXmlLineSink& Sink) { WriteXml(Sink, CreateHeader, Precision, DataID); });
}

bool TDataTable::WriteToXMLStream(TStream* OutStream, bool CreateHeader, int Precision,
                                  const std::string& DataID) const {
  // A null stream or a stream error gives false; writers record nothing in LastImportError.
  if (OutStream == nullptr) return false;
  try {
    WriteMatXmlToStream(OutStream,
                        [&](const TMatXmlLineSink& Sink) { WriteXml(Sink, CreateHeader, Precision, DataID); });
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

}  // namespace nuv
