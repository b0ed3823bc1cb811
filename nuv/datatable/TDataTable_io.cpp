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
#include <vector>

#include "nuv/base/Crc32.h"
#include "nuv/base/Strings.h"
#include "nuv/datatable/TDataTable.h"
#include "nuv/matrix/MatXmlIO.h"

namespace nuv {

namespace {

const char* const kTagNames[] = {"datatable", "/datatable", "comment",   "size", "colnames",
                                 "rownames",  "colattrib",  "rowattrib", "col",  "row",
                                 "datacells", "cell",       "vardef",    "idf",  "invalid"};
constexpr char kDelimiterChars[5] = {',', ':', ';', '\t', '\0'};
constexpr size_t kCommentPiece = 512;
// Longest name or label a text reader collects before it gives up (stored ones are cut
// to 50 and 10 bytes anyway).
constexpr size_t kMaxReadName = 4096;

bool IsWhite(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v'; }

std::string_view TrimWhite(std::string_view T) {
  while (!T.empty() && IsWhite(T.front())) T.remove_prefix(1);
  while (!T.empty() && IsWhite(T.back())) T.remove_suffix(1);
  return T;
}

// A whole token (blanks around it allowed) as an integer in Lo..Hi.
bool ParseInteger(std::string_view T, int64_t Lo, int64_t Hi, int64_t& V) {
  T = TrimWhite(T);
  if (!T.empty() && T.front() == '+') T.remove_prefix(1);
  if (T.empty() || T.front() == '+') return false;
  int64_t X = 0;
  const auto [Ptr, Ec] = std::from_chars(T.data(), T.data() + T.size(), X);
  if (Ec != std::errc() || Ptr != T.data() + T.size() || X < Lo || X > Hi) return false;
  V = X;
  return true;
}

bool ParseInt32(std::string_view T, int& V) {
  int64_t X = 0;
  if (!ParseInteger(T, INT32_MIN, INT32_MAX, X)) return false;
  V = static_cast<int>(X);
  return true;
}

// Splits Text at whitespace into exactly N tokens.
bool SplitExactly(std::string_view Text, std::string_view* Tokens, int N) {
  int Count = 0;
  size_t i = 0;
  for (;;) {
    while (i < Text.size() && IsWhite(Text[i])) ++i;
    if (i >= Text.size()) break;
    const size_t Start = i;
    while (i < Text.size() && !IsWhite(Text[i])) ++i;
    if (Count == N) return false;
    Tokens[Count++] = Text.substr(Start, i - Start);
  }
  return Count == N;
}

std::string Cut(std::string_view Text, size_t MaxLen) {
  return std::string(Text.substr(0, std::min(Text.size(), MaxLen)));
}

// A value as text: Precision >= 0 fixed-point with that many decimals (at most 25),
// otherwise the shortest text that reads back as the same double.
std::string FormatValue(double Value, int Precision) {
  return Precision >= 0 ? FormatMatValue(Value, 0, std::min(Precision, 25)) : FormatMatValue(Value, 0, -1);
}

std::string CreateFailMessage(const std::string& FName, int Err) {
  std::string Msg = "Cannot create file \"" + FName + "\"";
  if (Err != 0) Msg += std::string(": ") + std::strerror(Err);
  return Msg;
}

// The whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& FName, std::string& Text) {
  try {
    TFileStream In(FName, TFileMode::fmOpenRead);
    const int64_t N = In.Size();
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
  if (In == nullptr) return false;
  try {
    const int64_t N = In->Remaining();
    if (N < 0) return false;
    Text.resize(static_cast<size_t>(N));
    const int64_t Got = In->Read(Text.data(), N);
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
  if (n >= 8) {
    uint32_t R[8];
    for (int k = 0; k < 8; ++k) R[k] = L[(k + 1) % 8];
    FeedCRC32Lanes(B, n / 8, 8, R);
    for (int k = 0; k < 8; ++k) L[(k + 1) % 8] = R[k];
    i = n / 8 * 8;
  }
  for (; i < n; ++i) CalcNextCRC32(B[i], L[(i + 1) % 8]);
}

void FeedText(const std::string& S, uint32_t* L) {
  FeedPositional(reinterpret_cast<const uint8_t*>(S.data()), S.size(), L);
}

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
  TPercent(bool Active, int64_t Total, const std::function<void(int)>& Report)
      : FActive(Active), FTotal(Total), FReport(Report) {}
  void Step(int64_t Done) {
    if (!FActive) return;
    const int P = FTotal > 0 ? static_cast<int>(static_cast<double>(Done) * 100.0 / static_cast<double>(FTotal)) : 100;
    if (P > FLast) {
      FLast = P;
      FReport(P);
    }
  }

 private:
  bool FActive;
  int64_t FTotal;
  const std::function<void(int)>& FReport;
  int FLast = -1;
};

}  // namespace

// ---- tables ----

char TCSVDelimiterTable::operator[](int Index) const {
  return (Index >= 0 && Index < size()) ? kDelimiterChars[Index] : '\0';
}

const TCSVDelimiterTable CSVDelimiters;

std::string DTXmlTagName(TDTxmlTags Tag) {
  const auto Ix = static_cast<size_t>(Tag);
  return Ix < std::size(kTagNames) ? kTagNames[Ix] : kTagNames[std::size(kTagNames) - 1];
}

TDTxmlTags DTXmlTagOf(std::string_view Name) {
  for (size_t i = 0; i + 1 < std::size(kTagNames); ++i)
    if (Name == kTagNames[i]) return static_cast<TDTxmlTags>(i);
  return TDTxmlTags::xmlInvalid;
}

void TDataTable::ReportPercent(int Percent) const {
  if (FOnPercentDone) FOnPercentDone(const_cast<TDataTable*>(this), Percent);
}

// ---- check sums ----

std::string TDataTable::CRCofNamesAndAttributes() const {
  uint32_t L[8];
  std::fill(L, L + 8, 0xFFFFFFFFu);
  FeedText(FComment, L);
  for (const TDTNameStr& N : FColName) FeedText(N, L);
  std::vector<uint8_t> Bytes;
  Bytes.reserve(std::max(FColAtt.size(), FRowAtt.size()));
  for (const int A : FColAtt) Bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(A) & 0xFFu));
  FeedPositional(Bytes.data(), Bytes.size(), L);
  for (const TDTNameStr& N : FRowName) FeedText(N, L);
  Bytes.clear();
  for (const int A : FRowAtt) Bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(A) & 0xFFu));
  FeedPositional(Bytes.data(), Bytes.size(), L);
  Bytes.clear();
  for (const TVTypeSpec& T : FVType) Bytes.push_back(static_cast<uint8_t>(T.MScaleType));
  FeedPositional(Bytes.data(), Bytes.size(), L);
  for (const TVTypeSpec& T : FVType)
    for (const TNominalIDStr& Label : T.IDs) FeedText(Label, L);
  return CRC32LanesToString(L, 8);
}

std::string TDataTable::CRCofCellStates() const {
  uint32_t L[8];
  std::fill(L, L + 8, 0xFFFFFFFFu);
  for (int c = 1; c <= FNrOfCols; ++c)
    FeedPositional(FCState.data() + CellIx(c, 1), static_cast<size_t>(FNrOfRows), L);
  return CRC32LanesToString(L, 8);
}

// ---- Serialize ----

void TDataTable::Serialize(bool ColHeadsAsVar, bool IncludeColRowNumbers) {
  AdoptMatrixSize();
  const int C = FNrOfCols, R = FNrOfRows;
  const int64_t N64 = int64_t(C) * int64_t(R);
  if (N64 > INT32_MAX) throw ENUVDataTableError(ComponentMessage(this, "not enough memory on heap"));
  const int N = static_cast<int>(N64);

  // OnChange stays silent until the end, also when something below raises.
  struct TOnChangePause {
    TDataTable& T;
    TNotifyEvent Saved;
    explicit TOnChangePause(TDataTable& Table) : T(Table), Saved(std::move(Table.FOnChange)) {
      Table.FOnChange = nullptr;
    }
    ~TOnChangePause() { T.FOnChange = std::move(Saved); }
  };

  {
    TOnChangePause Pause(*this);
    const TMScaleType Level = FindHighestMLevel(0, 0);
    // The former contents that the new table needs (all allocations before the resize).
    std::vector<double> Vals;
    std::vector<uint8_t> States;
    std::vector<TDTNameStr> RowNames, ColNames;
    std::vector<int> RowAtts;
    try {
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
      const double* V = ColumnValues(s, Buf);
      double* To = Vals.data() + CellIx(s, 1);
      if (IsCategorical(s))
        for (int t = 0; t < R; ++t) To[t] = std::nearbyint(V[t]);
      else
        std::copy(V, V + R, To);
    }

    const int w = 1 + (ColHeadsAsVar ? 1 : 0) + (IncludeColRowNumbers ? 2 : 0);
    Resize(w, N);
    if (ColHeadsAsVar) {
      ClearNominalIDs(1);
      for (int s = 1; s <= std::min(C, MaxNominalIDs); ++s) {
        // Name and ":s", the name shortened so that the index always fits.
        const std::string Suffix = ":" + std::to_string(s);
        const size_t Room = static_cast<size_t>(MaxNominalIDLength) - Suffix.size();
        AddNominalID(1, Cut(ColNames[static_cast<size_t>(s - 1)], Room) + Suffix);
      }
      SetMScaleType(1, TMScaleType::stNominal);
      SetColName(1, "(column)");
    }
    if (IncludeColRowNumbers) {
      SetColName(w - 2, "(col. index)");
      SetColName(w - 1, "(row index)");
    }
    SetColName(w, "(data)");
    SetMScaleType(w, Level);

    // A handler of the notifications above may have reshaped the table.
    AdoptMatrixSize();
    if (FNrOfCols == w && FNrOfRows == N && MatrixInStep()) {
      double* X = NumericData.FMat->Data();
      const size_t NR = static_cast<size_t>(N);
      for (int s = 1; s <= C; ++s)
        for (int t = 1; t <= R; ++t) {
          const size_t k = static_cast<size_t>(s - 1) * static_cast<size_t>(R) + static_cast<size_t>(t - 1);
          if (ColHeadsAsVar) X[k] = s;
          if (IncludeColRowNumbers) {
            X[static_cast<size_t>(w - 3) * NR + k] = s;
            X[static_cast<size_t>(w - 2) * NR + k] = t;
          }
          X[static_cast<size_t>(w - 1) * NR + k] = Vals[k];
          FCState[static_cast<size_t>(w - 1) * NR + k] = States[k];
          FRowName[k] = RowNames[static_cast<size_t>(t - 1)];
          FRowAtt[k] = RowAtts[static_cast<size_t>(t - 1)];
        }
      ChangedNames();
      ChangedAttrib();
      ChangedCellStates();
    }
  }
  ChangedData();
}

// ---- ASC text ----

struct TDataTable::TImportContent {
  std::string Comment;
  int NC = 0, NR = 0;
  bool HasColNames = false, HasRowNames = false, HasColAtt = false, HasRowAtt = false;
  std::vector<std::string> ColNames, RowNames;
  std::vector<int> ColAtt, RowAtt;
  std::vector<double> Values;     // NC x NR, column-major
  std::vector<uint8_t> States;    // empty: all 0
  std::vector<TVTypeSpec> Types;  // empty: every column stInterval without labels
};

void TDataTable::WriteAsc(const std::function<void(const std::string&)>& Sink, int Precision) const {
  const int NC = FNrOfCols, NR = FNrOfRows;
  const auto Quoted = [](const std::string& Name) {
    std::string Q = "\"";
    for (const char Ch : Name) Q += Ch == '"' ? '\'' : Ch;
    Q += '"';
    return Q;
  };
  Sink(FComment);
  Sink(std::to_string(NC) + "\t;nr. of columns");
  Sink(std::to_string(NR) + "\t;nr. of rows");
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
  TPercent Progress(static_cast<bool>(FOnPercentDone), NR, Report);
  for (int r = 1; r <= NR; ++r) {
    Line = std::to_string(GetRowAttrib(r));
    Line += '\t';
    Line += Quoted(GetRowName(r));
    for (int c = 1; c <= NC; ++c) {
      Line += '\t';
      Line += FormatValue(GetElem(c, r), Precision);
    }
    Sink(Line);
    Progress.Step(r);
  }
}

std::string TDataTable::ExportAsASC(const std::string& FName, int Precision) const {
  TTextFile F;
  errno = 0;
  if (!F.Rewrite(FName)) return CreateFailMessage(FName, errno);
  WriteAsc([&](const std::string& Line) { F.WriteLine(Line); }, Precision);
  if (!F.Close()) return "Error while writing file \"" + FName + "\"";
  return "";
}

std::string TDataTable::ExportAsASC(TStream* OutStream, int Precision) const {
  if (OutStream == nullptr) return "No output stream";
  try {
    WriteMatXmlToStream(OutStream, [&](const TMatXmlLineSink& Sink) { WriteAsc(Sink, Precision); });
  } catch (const EStreamError& E) {
    return std::string("Error while writing to the stream: ") + E.what();
  }
  return "";
}

std::string TDataTable::ExportAsASC(TTextFile& OutFile, int Precision) const {
  if (!OutFile.IsOpen()) return "The text file is not open";
  WriteAsc([&](const std::string& Line) { OutFile.WriteLine(Line); }, Precision);
  if (OutFile.WriteFailed()) return "Error while writing the text file";
  return "";
}

int TDataTable::ImportAscText(std::string_view Text, size_t& Consumed, TImportContent& C) const {
  const size_t Size = Text.size();
  size_t Pos = 0;
  const auto NextLine = [&](std::string_view& Line) {
    if (Pos >= Size) return false;
    size_t e = Pos;
    while (e < Size && Text[e] != '\r' && Text[e] != '\n') ++e;
    Line = Text.substr(Pos, e - Pos);
    if (e < Size) e += (Text[e] == '\r' && e + 1 < Size && Text[e + 1] == '\n') ? 2 : 1;
    Pos = e;
    return true;
  };
  std::string_view Lines[4];
  for (std::string_view& L : Lines)
    if (!NextLine(L)) return -2;
  // The words of a header line up to its remark (";").
  const auto Words = [](std::string_view Line, std::vector<std::string_view>& W) {
    W.clear();
    size_t i = 0;
    while (i < Line.size()) {
      while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t')) ++i;
      if (i >= Line.size() || Line[i] == ';') break;
      const size_t S = i;
      while (i < Line.size() && Line[i] != ' ' && Line[i] != '\t') ++i;
      W.push_back(Line.substr(S, i - S));
    }
  };
  std::vector<std::string_view> W;
  int64_t Counts[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    Words(Lines[1 + k], W);
    if (W.empty() || !ParseInteger(W[0], 0, INT32_MAX, Counts[k])) return -3;
  }
  // Every value needs a character and a separator; the column and row counts cannot
  // exceed the input either, so nothing below allocates more than the input holds.
  const int64_t Rest = static_cast<int64_t>(Size - Pos);
  const int64_t NValues = Counts[0] * Counts[1];
  if (Counts[0] > static_cast<int64_t>(Size) || Counts[1] > static_cast<int64_t>(Size) ||
      (NValues > 0 && 2 * NValues - 1 > Rest))
    return -3;
  Words(Lines[3], W);
  if (W.size() < 3 || W.size() > 4) return -4;
  bool Flags[4] = {false, false, false, false};
  for (size_t i = 0; i < W.size(); ++i) {
    if (EqualNoCase(W[i], "TRUE")) Flags[i] = true;
    else if (!EqualNoCase(W[i], "FALSE")) return -4;
  }
  C.Comment = std::string(Lines[0]);
  C.NC = static_cast<int>(Counts[0]);
  C.NR = static_cast<int>(Counts[1]);
  C.HasRowAtt = Flags[0];
  C.HasColNames = Flags[1];
  C.HasRowNames = Flags[2];
  C.HasColAtt = Flags[3];

  const auto Token = [&](std::string_view& T) {
    while (Pos < Size && IsWhite(Text[Pos])) ++Pos;
    if (Pos >= Size) return false;
    const size_t S = Pos;
    while (Pos < Size && !IsWhite(Text[Pos])) ++Pos;
    T = Text.substr(S, Pos - S);
    return true;
  };
  const auto Name = [&](std::string& N) {
    int State = 0;
    N.clear();
    while (Pos < Size) {
      if (ParseQuotedName(Text[Pos++], '"', N, State)) return true;
      if (N.size() > kMaxReadName) return false;
    }
    return State == 1 && ParseQuotedName(' ', '"', N, State);
  };
  const size_t NC = static_cast<size_t>(C.NC), NR = static_cast<size_t>(C.NR);
  std::string N;
  std::string_view T;
  if (C.HasColNames) {
    C.ColNames.reserve(NC);
    for (size_t c = 0; c < NC; ++c) {
      if (!Name(N)) return -6;
      C.ColNames.push_back(Cut(N, MaxDTNameLength));
    }
  }
  if (C.HasColAtt) {
    C.ColAtt.resize(NC);
    for (size_t c = 0; c < NC; ++c)
      if (!Token(T) || !ParseInt32(T, C.ColAtt[c])) return -7;
  }
  C.Values.assign(NC * NR, 0.0);
  if (C.HasRowAtt) C.RowAtt.resize(NR);
  if (C.HasRowNames) C.RowNames.reserve(NR);
  const std::function<void(int)> Report = [this](int P) { ReportPercent(P); };
  TPercent Progress(static_cast<bool>(FOnPercentDone), C.NR, Report);
  for (size_t r = 0; r < NR; ++r) {
    if (C.HasRowAtt && (!Token(T) || !ParseInt32(T, C.RowAtt[r]))) return -5;
    if (C.HasRowNames) {
      if (!Name(N)) return -6;
      C.RowNames.push_back(Cut(N, MaxDTNameLength));
    }
    for (size_t c = 0; c < NC; ++c)
      if (!Token(T) || !ParseMatValue(T, C.Values[c * NR + r])) return -6;
    Progress.Step(static_cast<int64_t>(r + 1));
  }
  // The text ends with the line of its last item.
  while (Pos < Size && (Text[Pos] == ' ' || Text[Pos] == '\t')) ++Pos;
  if (Pos < Size && Text[Pos] == '\r') ++Pos;
  if (Pos < Size && Text[Pos] == '\n') ++Pos;
  Consumed = Pos;
  return 0;
}

bool TDataTable::TakeImport(TImportContent& C) {
  const size_t NC = static_cast<size_t>(C.NC), NR = static_cast<size_t>(C.NR);
  {
    TChangeHandlersPause Pause(*this, true);
    try {
      Resize(C.NC, C.NR);
    } catch (const ENUVDataTableError&) {
      return false;
    }
    // A handler of OnResize may have reshaped the table.
    if (FNrOfCols != C.NC || FNrOfRows != C.NR || !MatrixInStep()) return false;
    FComment = RemoveControlChars(C.Comment);
    for (size_t c = 0; c < NC; ++c) {
      FColName[c] = C.HasColNames ? Cut(C.ColNames[c], MaxDTNameLength) : "C-" + std::to_string(c + 1);
      FColAtt[c] = C.HasColAtt ? C.ColAtt[c] : 0;
      FVType[c] = C.Types.empty() ? TVTypeSpec() : C.Types[c];
    }
    for (size_t r = 0; r < NR; ++r) {
      FRowName[r] = C.HasRowNames ? Cut(C.RowNames[r], MaxDTNameLength) : "R-" + std::to_string(r + 1);
      FRowAtt[r] = C.HasRowAtt ? C.RowAtt[r] : 0;
    }
    if (C.States.empty()) std::fill(FCState.begin(), FCState.end(), uint8_t{0});
    else std::copy(C.States.begin(), C.States.end(), FCState.begin());
    std::copy(C.Values.begin(), C.Values.end(), NumericData.FMat->Data());
  }
  ChangedData();
  ChangedCellStates();
  ChangedSetup();
  ChangedNames();
  ChangedAttrib();
  return true;
}

void TDataTable::PlaceImport(const TImportContent& C, int PosX, int PosY, bool ReplaceIDs) {
  AdoptMatrixSize();
  bool Names = false, Attribs = false;
  if (MatrixInStep()) {
    double* X = NumericData.FMat->Data();
    for (int fc = 1; fc <= C.NC; ++fc) {
      const int64_t c = int64_t(PosX) + fc - 1;
      if (c < 1 || c > FNrOfCols) continue;
      const size_t ci = static_cast<size_t>(c - 1);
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
  ChangedData();
  if (Names) ChangedNames();
  if (Attribs) ChangedAttrib();
}

namespace {

// Reads the ASC source into Text; -1 when there is none.
int AscSource(const std::string& FName, std::string& Text) { return ReadWholeFile(FName, Text) ? 0 : -1; }
int AscSource(TClipboard* ClipBd, std::string& Text) {
  if (ClipBd == nullptr || !ClipBd->HasText()) return -1;
  Text = ClipBd->AsText();
  return 0;
}

}  // namespace

int TDataTable::ImportASC(const std::string& FName) {
  std::string Text;
  if (AscSource(FName, Text) != 0) return -1;
  TImportContent C;
  size_t Used = 0;
  const int Result = ImportAscText(Text, Used, C);
  if (Result != 0) return Result;
  return TakeImport(C) ? 0 : -8;
}

int TDataTable::ImportASC(TStream* InStream) {
  std::string Text;
  if (InStream == nullptr) return -1;
  const int64_t Start = InStream->Position();
  if (!ReadRestOfStream(InStream, Text)) return -1;
  TImportContent C;
  size_t Used = 0;
  int Result = ImportAscText(Text, Used, C);
  if (Result == 0 && !TakeImport(C)) Result = -8;
  InStream->SetPosition(Result == 0 ? Start + static_cast<int64_t>(Used) : Start);
  return Result;
}

int TDataTable::ImportASC(TClipboard* ClipBd) {
  std::string Text;
  if (AscSource(ClipBd, Text) != 0) return -1;
  TImportContent C;
  size_t Used = 0;
  const int Result = ImportAscText(Text, Used, C);
  if (Result != 0) return Result;
  return TakeImport(C) ? 0 : -8;
}

int TDataTable::ReadFromASC(const std::string& FName, int PosX, int PosY, bool ReplaceIDs) {
  std::string Text;
  if (AscSource(FName, Text) != 0) return -1;
  TImportContent C;
  size_t Used = 0;
  const int Result = ImportAscText(Text, Used, C);
  if (Result == 0) PlaceImport(C, PosX, PosY, ReplaceIDs);
  return Result;
}

int TDataTable::ReadFromASC(TStream* InStream, int PosX, int PosY, bool ReplaceIDs) {
  std::string Text;
  if (InStream == nullptr) return -1;
  const int64_t Start = InStream->Position();
  if (!ReadRestOfStream(InStream, Text)) return -1;
  TImportContent C;
  size_t Used = 0;
  const int Result = ImportAscText(Text, Used, C);
  InStream->SetPosition(Result == 0 ? Start + static_cast<int64_t>(Used) : Start);
  if (Result == 0) PlaceImport(C, PosX, PosY, ReplaceIDs);
  return Result;
}

int TDataTable::ReadFromASC(TClipboard* ClipBd, int PosX, int PosY, bool ReplaceIDs) {
  std::string Text;
  if (AscSource(ClipBd, Text) != 0) return -1;
  TImportContent C;
  size_t Used = 0;
  const int Result = ImportAscText(Text, Used, C);
  if (Result == 0) PlaceImport(C, PosX, PosY, ReplaceIDs);
  return Result;
}

// ---- CSV text ----

std::string TDataTable::ExportAsCSV(const std::string& FName, int Precision, TCSVDelimiters Delimiter,
                                    bool IncludeColHeaders, bool IncludeRowHeaders) const {
  return ExportAsCSV(FName, Precision, Delimiter, IncludeColHeaders, IncludeRowHeaders, false, false);
}

std::string TDataTable::ExportAsCSV(const std::string& FName, int Precision, TCSVDelimiters Delimiter,
                                    bool IncludeColHeaders, bool IncludeRowHeaders, bool IncludeRowAttributes) const {
  return ExportAsCSV(FName, Precision, Delimiter, IncludeColHeaders, IncludeRowHeaders, IncludeRowAttributes, false);
}

std::string TDataTable::ExportAsCSV(const std::string& FName, int Precision, TCSVDelimiters Delimiter,
                                    bool IncludeColHeaders, bool IncludeRowHeaders, bool IncludeRowAttributes,
                                    bool IncludeComment) const {
  const char D = CSVDelimiters[Delimiter];
  if (D == '\0') return "Unknown CSV delimiter";
  TTextFile F;
  errno = 0;
  if (!F.Rewrite(FName)) return CreateFailMessage(FName, errno);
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
    if (IncludeRowHeaders) Field("\"\"");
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
      if (!GetIsNumber(c, r)) {
        Field("");
        continue;
      }
      const double V = GetElem(c, r);
      if (IsCategorical(c) && V >= 1 && V <= MaxNominalIDs) {
        const TNominalIDStr& Label = FVType[static_cast<size_t>(c - 1)].IDs[static_cast<size_t>(V) - 1];
        if (!Label.empty()) {
          Field(Quoted(Label));
          continue;
        }
      }
      Field(FormatValue(V, Precision));
    }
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
  TCsvReader(std::string_view Text, char Delim) : FText(Text), FDelim(Delim) {}
  size_t Pos = 0;

  // The next record's fields (and whether each was quoted); 1 for a record, 0 at the
  // end, -3 for a quote that is not closed. Lines holding only blanks are skipped.
  int Next(std::vector<std::string>& Fields, std::vector<char>& Quoted) {
    Fields.clear();
    Quoted.clear();
    const size_t Size = FText.size();
    for (;;) {
      if (Pos >= Size) return 0;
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
      if (s < Size && FText[s] == '"') {
        Q = true;
        Pos = s + 1;
        for (;;) {
          if (Pos >= Size) return -3;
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
      while (Pos < Size && FText[Pos] != FDelim && FText[Pos] != '\r' && FText[Pos] != '\n') {
        if (!Q || (FText[Pos] != ' ' && FText[Pos] != '\t')) F += FText[Pos];
        ++Pos;
      }
      Fields.push_back(std::move(F));
      Quoted.push_back(Q ? 1 : 0);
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
  size_t Count[4] = {0, 0, 0, 0};
  const char Cand[4] = {',', ';', ':', '\t'};
  bool InQuote = false;
  for (size_t i = 0; i < Text.size(); ++i) {
    const char Ch = Text[i];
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

int TDataTable::ImportFromCSV(const std::string& FName, TCSVDelimiters Delimiter, bool IncludeColHeaders,
                              bool IncludeRowHeaders) {
  std::string Text;
  if (!ReadWholeFile(FName, Text)) return -1;
  std::string_view Body = Text;
  TImportContent C;
  // A first line starting with # is the comment.
  if (!Body.empty() && Body.front() == '#') {
    size_t e = 1;
    while (e < Body.size() && Body[e] != '\r' && Body[e] != '\n') ++e;
    C.Comment = std::string(Body.substr(1, e - 1));
    if (e < Body.size() && Body[e] == '\r') ++e;
    if (e < Body.size() && Body[e] == '\n') ++e;
    Body.remove_prefix(e);
  }
  char D = CSVDelimiters[Delimiter];
  if (D == '\0') D = GuessDelimiter(Body);

  std::vector<std::string> Fields;
  std::vector<char> Quoted;
  const size_t Lead = IncludeRowHeaders ? 1 : 0;  // fields before the attribute / values
  const auto IsNumber = [](const std::string& F, double& V) { return ParseMatValue(TrimWhite(F), V); };
  // Pass 1: the shape, the header and which columns hold text.
  TCsvReader R1(Body, D);
  bool AttCol = false;
  size_t NC = 0, NR = 0;
  std::vector<std::string> Header;
  std::vector<char> HasText;
  bool HeaderDone = !IncludeColHeaders;
  for (;;) {
    const int Got = R1.Next(Fields, Quoted);
    if (Got < 0) return Got;
    if (Got == 0) break;
    if (!HeaderDone) {
      HeaderDone = true;
      size_t k = std::min(Lead, Fields.size());
      if (k < Fields.size() && Fields[k] == DTXmlTagName(TDTxmlTags::xmlRowAttrib)) {
        AttCol = true;
        ++k;
      }
      Header.assign(Fields.begin() + static_cast<std::ptrdiff_t>(k), Fields.end());
      NC = std::max(NC, Header.size());
      continue;
    }
    ++NR;
    const size_t Skip = Lead + (AttCol ? 1 : 0);
    if (Fields.size() > Skip) {
      const size_t n = Fields.size() - Skip;
      if (n > HasText.size()) HasText.resize(n, 0);
      NC = std::max(NC, n);
      double V = 0;
      for (size_t j = 0; j < n; ++j) {
        const std::string& F = Fields[Skip + j];
        if (!HasText[j] && !TrimWhite(F).empty() && !IsNumber(F, V)) HasText[j] = 1;
      }
    }
  }
  HasText.resize(NC, 0);
  if (NC > INT32_MAX || NR > INT32_MAX || (NR > 0 && NC > (4 * Text.size() + 64) / NR)) return -4;

  // Pass 2: the values, states and labels.
  C.NC = static_cast<int>(NC);
  C.NR = static_cast<int>(NR);
  try {
    C.Values.assign(NC * NR, 0.0);
    C.States.assign(NC * NR, 2);  // empty until a field says otherwise
    C.Types.resize(NC);
    C.HasColNames = true;
    C.ColNames.resize(NC);
    for (size_t c = 0; c < NC; ++c)
      C.ColNames[c] = c < Header.size() ? Cut(Header[c], MaxDTNameLength) : "C-" + std::to_string(c + 1);
    C.HasRowNames = IncludeRowHeaders;
    C.HasRowAtt = AttCol;
    if (AttCol) C.RowAtt.assign(NR, 0);
    if (IncludeRowHeaders) C.RowNames.reserve(NR);
  } catch (const std::bad_alloc&) {
    return -8;
  } catch (const std::length_error&) {
    return -8;
  }
  for (size_t c = 0; c < NC; ++c)
    if (HasText[c]) C.Types[c].MScaleType = TMScaleType::stNominal;
  TCsvReader R2(Body, D);
  if (IncludeColHeaders) R2.Next(Fields, Quoted);
  const std::function<void(int)> Report = [this](int P) { ReportPercent(P); };
  TPercent Progress(static_cast<bool>(FOnPercentDone), static_cast<int64_t>(NR), Report);
  for (size_t r = 0; r < NR; ++r) {
    R2.Next(Fields, Quoted);
    size_t k = 0;
    if (IncludeRowHeaders) C.RowNames.push_back(k < Fields.size() ? Cut(Fields[k++], MaxDTNameLength) : "");
    if (AttCol && k < Fields.size()) {
      const std::string& F = Fields[k++];
      if (!TrimWhite(F).empty() && !ParseInt32(F, C.RowAtt[r])) return -5;
    }
    for (size_t c = 0; k < Fields.size() && c < NC; ++c, ++k) {
      const std::string& F = Fields[k];
      const size_t Ix = c * NR + r;
      if (TrimWhite(F).empty()) continue;  // an empty cell
      if (!HasText[c]) {
        double V = 0;
        IsNumber(F, V);
        C.Values[Ix] = V;
        C.States[Ix] = 0;
        continue;
      }
      // A category: its label's slot, a new slot, or an invalid cell beyond 50.
      auto& IDs = C.Types[c].IDs;
      const std::string Label = Cut(F, MaxNominalIDLength);
      int Slot = 0;
      for (int s = 0; s < MaxNominalIDs && Slot == 0; ++s) {
        if (IDs[static_cast<size_t>(s)].empty()) {
          IDs[static_cast<size_t>(s)] = Label;
          Slot = s + 1;
        } else if (EqualNoCase(IDs[static_cast<size_t>(s)], Label)) {
          Slot = s + 1;
        }
      }
      C.Values[Ix] = Slot;
      C.States[Ix] = Slot > 0 ? 0 : 1;
    }
    Progress.Step(static_cast<int64_t>(r + 1));
  }
  return TakeImport(C) ? 0 : -8;
}

// ---- XML text ----

struct TDataTable::TXmlContent {
  std::string DataID;
  int64_t NC = -1, NR = -1;
  std::string Comment;
  std::vector<std::pair<int, std::string>> ColNames, RowNames;
  std::vector<std::pair<int, int>> ColAtt, RowAtt;
  std::vector<std::pair<int, TMScaleType>> Scales;
  struct TLabel {
    int Col, Slot;
    std::string Text;
  };
  std::vector<TLabel> Labels;
  std::vector<int64_t> CellLin;
  std::vector<double> CellVal;
  std::vector<uint8_t> CellSt;
};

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
  Sink("<" + DTXmlTagName(TDTxmlTags::xmlDataTableId) + " dataid=\"" + XmlEscape(DataID) + "\">");
  Element(TDTxmlTags::xmlSize, std::to_string(NC) + " " + std::to_string(NR));
  for (size_t Pos = 0; Pos < FComment.size(); Pos += kCommentPiece)
    Element(TDTxmlTags::xmlComment, XmlEscape(std::string_view(FComment).substr(Pos, kCommentPiece)));
  // Containers of indexed items.
  const auto List = [&](TDTxmlTags Container, TDTxmlTags Item, int Count, const std::function<std::string(int)>& Of) {
    Sink(Open(Container));
    for (int i = 1; i <= Count; ++i) Element(Item, std::to_string(i) + " " + Of(i));
    Sink(Close(Container));
  };
  List(TDTxmlTags::xmlColNames, TDTxmlTags::xmlColId, NC, [&](int c) { return XmlEscape(GetColName(c)); });
  List(TDTxmlTags::xmlRowNames, TDTxmlTags::xmlRowId, NR, [&](int r) { return XmlEscape(GetRowName(r)); });
  List(TDTxmlTags::xmlColAttrib, TDTxmlTags::xmlColId, NC, [&](int c) { return std::to_string(GetColAttrib(c)); });
  List(TDTxmlTags::xmlRowAttrib, TDTxmlTags::xmlRowId, NR, [&](int r) { return std::to_string(GetRowAttrib(r)); });
  for (int c = 1; c <= NC; ++c) {
    if (c > FNrOfCols) break;  // a handler may have shrunk the table
    Sink("<" + DTXmlTagName(TDTxmlTags::xmlVarType) + " col=\"" + std::to_string(c) + "\" scale=\"" +
         MScaleTypeNames[GetMScaleType(c)] + "\">");
    const TVTypeSpec& Spec = FVType[static_cast<size_t>(c - 1)];
    for (int k = 1; k <= MaxNominalIDs; ++k) {
      const TNominalIDStr& Label = Spec.IDs[static_cast<size_t>(k - 1)];
      if (!Label.empty()) Element(TDTxmlTags::xmlVarIdentifier, std::to_string(k) + " " + XmlEscape(Label));
    }
    Sink(Close(TDTxmlTags::xmlVarType));
  }
  Sink(Open(TDTxmlTags::xmlDataCells));
  const std::function<void(int)> Report = [this](int P) { ReportPercent(P); };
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
      Line += FormatValue(NumericData.FMat->Elem(c, r), Precision);
      Line += CellClose;
      Sink(Line);
    }
    Progress.Step(c);
  }
  Sink(Close(TDTxmlTags::xmlDataCells));
  Sink("<" + DTXmlTagName(TDTxmlTags::xmlDataTableEndId) + ">");
}

bool TDataTable::ProcessXmlTag(TDTxmlTags Tag, const std::string& /*Attrs*/, const std::string& Text,
                               TDTxmlTags Container, int VarCol, TXmlContent& C) const {
  // "i rest": the index and the bytes after the first blank.
  const auto Indexed = [&](int64_t Max, int& Ix, std::string_view& Rest) {
    const std::string_view T = Text;
    const size_t Blank = T.find(' ');
    int64_t V = 0;
    if (!ParseInteger(T.substr(0, Blank), 1, Max, V)) return false;
    Ix = static_cast<int>(V);
    Rest = Blank == std::string_view::npos ? std::string_view() : T.substr(Blank + 1);
    return true;
  };
  int Ix = 0;
  std::string_view Rest;
  switch (Tag) {
    case TDTxmlTags::xmlComment:
      if (Container != TDTxmlTags::xmlInvalid) return false;
      C.Comment += MatXmlUnescape(Text);
      return true;
    case TDTxmlTags::xmlSize: {
      std::string_view T[2];
      int64_t NC = 0, NR = 0;
      if (Container != TDTxmlTags::xmlInvalid || C.NC >= 0 || !SplitExactly(Text, T, 2) ||
          !ParseInteger(T[0], 0, INT32_MAX, NC) || !ParseInteger(T[1], 0, INT32_MAX, NR))
        return false;
      C.NC = NC;
      C.NR = NR;
      return true;
    }
    case TDTxmlTags::xmlColId:
    case TDTxmlTags::xmlRowId: {
      const bool Col = Tag == TDTxmlTags::xmlColId;
      const int64_t Max = Col ? C.NC : C.NR;
      if (!Indexed(Max, Ix, Rest)) return false;
      if (Container == (Col ? TDTxmlTags::xmlColNames : TDTxmlTags::xmlRowNames)) {
        auto& L = Col ? C.ColNames : C.RowNames;
        if (static_cast<int64_t>(L.size()) >= Max) return false;
        L.emplace_back(Ix, Cut(MatXmlUnescape(Rest), MaxDTNameLength));
        return true;
      }
      if (Container == (Col ? TDTxmlTags::xmlColAttrib : TDTxmlTags::xmlRowAttrib)) {
        auto& L = Col ? C.ColAtt : C.RowAtt;
        int A = 0;
        if (static_cast<int64_t>(L.size()) >= Max || !ParseInt32(Rest, A)) return false;
        L.emplace_back(Ix, A);
        return true;
      }
      return false;
    }
    case TDTxmlTags::xmlCellID: {
      std::string_view T[4];
      int64_t Cc = 0, Rr = 0, St = 0;
      double V = 0;
      if (Container != TDTxmlTags::xmlDataCells || !SplitExactly(Text, T, 4) || !ParseInteger(T[0], 1, C.NC, Cc) ||
          !ParseInteger(T[1], 1, C.NR, Rr) || !ParseInteger(T[2], 0, 255, St) || !ParseMatValue(T[3], V) ||
          static_cast<int64_t>(C.CellLin.size()) >= C.NC * C.NR)
        return false;
      C.CellLin.push_back((Cc - 1) * C.NR + (Rr - 1));
      C.CellVal.push_back(V);
      C.CellSt.push_back(static_cast<uint8_t>(St));
      return true;
    }
    case TDTxmlTags::xmlVarIdentifier:
      if (Container != TDTxmlTags::xmlVarType || !Indexed(MaxNominalIDs, Ix, Rest) ||
          static_cast<int64_t>(C.Labels.size()) >= C.NC * MaxNominalIDs)
        return false;
      C.Labels.push_back({VarCol, Ix, Cut(MatXmlUnescape(Rest), MaxNominalIDLength)});
      return true;
    default:
      return false;
  }
}

bool TDataTable::ParseXml(const std::function<bool(std::string&)>& Source, const std::string& DataID,
                          TXmlContent& C, size_t& UnreadTail) const {
  TMatXmlPullReader Pull(Source);
  TMatXmlItem E, Body;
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
        if (Container != TDTxmlTags::xmlInvalid || C.NC < 0) return false;
        const auto Count = [](size_t n, int64_t Expected) { return static_cast<int64_t>(n) == Expected; };
        if (!Count(C.ColNames.size(), C.NC) || !Count(C.ColAtt.size(), C.NC) || !Count(C.Scales.size(), C.NC) ||
            !Count(C.RowNames.size(), C.NR) || !Count(C.RowAtt.size(), C.NR) || !Count(C.CellLin.size(), C.NC * C.NR))
          return false;
        UnreadTail = Pull.Unread();
        return true;
      }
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
        return false;  // a table inside a table
      case TDTxmlTags::xmlColNames:
      case TDTxmlTags::xmlRowNames:
      case TDTxmlTags::xmlColAttrib:
      case TDTxmlTags::xmlRowAttrib:
      case TDTxmlTags::xmlDataCells:
        if (Container != TDTxmlTags::xmlInvalid || C.NC < 0) return false;
        Container = Tag;
        continue;
      case TDTxmlTags::xmlVarType: {
        int64_t Col = 0;
        if (Container != TDTxmlTags::xmlInvalid || C.NC < 0 ||
            !ParseInteger(MatXmlAttribute(E.Attrs, "col"), 1, C.NC, Col) ||
            static_cast<int64_t>(C.Scales.size()) >= C.NC)
          return false;
        const std::string Scale = MatXmlAttribute(E.Attrs, "scale");
        int Type = -1;
        for (int k = 0; k < TMScaleTypeNameTable::size(); ++k)
          if (Scale == MScaleTypeNames[k]) Type = k;
        if (Type < 0) return false;
        C.Scales.emplace_back(static_cast<int>(Col), static_cast<TMScaleType>(Type));
        Container = Tag;
        VarCol = static_cast<int>(Col);
        continue;
      }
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
    // A leaf: its character data, then its end tag.
    if (!Pull.Next(Body)) return false;
    std::string Text;
    if (Body.Kind == TMatXmlItem::TKind::Text) {
      if (Body.TextCut) return false;
      Text = std::move(Body.Text);
      if (!Pull.Next(Body)) return false;
    }
    if (Body.Kind != TMatXmlItem::TKind::EndTag || Body.Name != E.Name) return false;
    if (!ProcessXmlTag(Tag, E.Attrs, Text, Container, VarCol, C)) return false;
  }
  return false;
}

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
    std::vector<char> Seen(std::max(NC, NR), 0);
    const auto Once = [&Seen](int Ix) {
      char& S = Seen[static_cast<size_t>(Ix - 1)];
      if (S != 0) return false;
      S = 1;
      return true;
    };
    const auto Reset = [&Seen] { std::fill(Seen.begin(), Seen.end(), 0); };
    for (auto& [Ix, Name] : C.ColNames) {
      if (!Once(Ix)) return false;
      ColNames[static_cast<size_t>(Ix - 1)] = std::move(Name);
    }
    Reset();
    for (auto& [Ix, Name] : C.RowNames) {
      if (!Once(Ix)) return false;
      RowNames[static_cast<size_t>(Ix - 1)] = std::move(Name);
    }
    Reset();
    for (const auto& [Ix, A] : C.ColAtt) {
      if (!Once(Ix)) return false;
      ColAtt[static_cast<size_t>(Ix - 1)] = A;
    }
    Reset();
    for (const auto& [Ix, A] : C.RowAtt) {
      if (!Once(Ix)) return false;
      RowAtt[static_cast<size_t>(Ix - 1)] = A;
    }
    Reset();
    for (const auto& [Ix, T] : C.Scales) {
      if (!Once(Ix)) return false;
      Types[static_cast<size_t>(Ix - 1)].MScaleType = T;
    }
  }
  for (auto& L : C.Labels) {
    TNominalIDStr& Slot = Types[static_cast<size_t>(L.Col - 1)].IDs[static_cast<size_t>(L.Slot - 1)];
    if (!Slot.empty()) return false;  // a slot given twice (an empty label is simply absent)
    Slot = std::move(L.Text);
  }
  {
    std::vector<char> Seen(NC * NR, 0);
    for (size_t i = 0; i < C.CellLin.size(); ++i) {
      const size_t Lin = static_cast<size_t>(C.CellLin[i]);
      if (Seen[Lin] != 0) return false;
      Seen[Lin] = 1;
      Values[Lin] = C.CellVal[i];
      States[Lin] = C.CellSt[i];
    }
  }
  {
    TChangeHandlersPause Pause(*this, true);
    try {
      Resize(static_cast<int>(NC), static_cast<int>(NR));
    } catch (const ENUVDataTableError&) {
      return false;
    }
    if (FNrOfCols != C.NC || FNrOfRows != C.NR || !MatrixInStep()) return false;
    FComment = RemoveControlChars(C.Comment);
    FColName = std::move(ColNames);
    FRowName = std::move(RowNames);
    FColAtt = std::move(ColAtt);
    FRowAtt = std::move(RowAtt);
    FVType = std::move(Types);
    FCState = std::move(States);
    std::copy(Values.begin(), Values.end(), NumericData.FMat->Data());
  }
  ChangedData();
  ChangedCellStates();
  ChangedSetup();
  ChangedNames();
  ChangedAttrib();
  return true;
}

bool TDataTable::LoadFromXMLFile(const std::string& FName, const std::string& DataID) {
  return LoadXmlTextFromFile(FName, [&](const TMatXmlChunkSource& Source, size_t& Tail) {
    TXmlContent C;
    return ParseXml(Source, DataID, C, Tail) && TakeXmlContent(C);
  });
}

bool TDataTable::ReadFromOpenXMLFile(TTextFile& InFile, const std::string& DataID) {
  return ReadXmlTextFromTextFile(InFile, [&](const TMatXmlChunkSource& Source, size_t& Tail) {
    TXmlContent C;
    return ParseXml(Source, DataID, C, Tail) && TakeXmlContent(C);
  });
}

bool TDataTable::ReadFromXMLStream(TStream* InStream, const std::string& DataID) {
  return ReadXmlTextFromStream(InStream, [&](const TMatXmlChunkSource& Source, size_t& Tail) {
    TXmlContent C;
    return ParseXml(Source, DataID, C, Tail) && TakeXmlContent(C);
  });
}

bool TDataTable::ReadFromXMLString(const std::string& InString, int& StartAt, const std::string& DataID) {
  if (StartAt < 1 || static_cast<size_t>(StartAt) > InString.size()) return false;
  constexpr size_t kPiece = 1 << 16;
  size_t Next = static_cast<size_t>(StartAt - 1);
  const TMatXmlChunkSource Source = [&](std::string& Chunk) {
    if (Next >= InString.size()) return false;
    const size_t n = std::min(kPiece, InString.size() - Next);
    Chunk.assign(InString, Next, n);
    Next += n;
    return true;
  };
  TXmlContent C;
  size_t Tail = 0;
  if (!ParseXml(Source, DataID, C, Tail) || !TakeXmlContent(C)) return false;
  const size_t After = Next - Tail;  // 0-based position of the first byte after the text
  StartAt = After >= static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(After) + 1;
  return true;
}

bool TDataTable::SaveAsXMLFile(const std::string& FName, int Precision, const std::string& DataID) const {
  return SaveMatXmlFile(FName, [&](const TMatXmlLineSink& Sink) { WriteXml(Sink, true, Precision, DataID); });
}

bool TDataTable::WriteToOpenXMLFile(TTextFile& OutFile, bool CreateHeader, int Precision,
                                    const std::string& DataID) const {
  return WriteMatXmlToTextFile(OutFile,
                               [&](const TMatXmlLineSink& Sink) { WriteXml(Sink, CreateHeader, Precision, DataID); });
}

bool TDataTable::WriteToXMLStream(TStream* OutStream, bool CreateHeader, int Precision,
                                  const std::string& DataID) const {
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
