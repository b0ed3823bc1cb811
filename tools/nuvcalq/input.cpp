// File: tools/nuvcalq/input.cpp
// The CSV reader (blocks of text parsed record by record into growing columns) and the
// ASC / table XML readers through TDataTable.
#include "input.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>

#include "nuv/Nuv_datatable.h"
#include "nuv/platform/Streams.h"

namespace nuvcalq {

namespace {

// Reads tabular input into Dataset columns. CSV text first goes through DetectCsvLayout for its
// delimiter and header. RecordSplitter then cuts it into records and TableBuilder appends their
// fields to columns, which stay numeric until a field that is not a number turns the column into
// text. ReadCsv passes fixed-size blocks through ParseBlock and moves an unfinished trailing
// record to the front of the buffer before the next read, while ParseCsv parses one in-memory text
// as a single final block. ReadTable picks the format, and ASC and XML text is read whole into a
// TDataTable and converted by FromDataTable.
constexpr std::size_t BlockSize = std::size_t{4} << 20;

// Only spaces and tabs are removed; a stray CR or other whitespace stays in the field.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A missing value (NaN) becomes "", so it stays missing when a column turns into text. If to_chars
// fails, the empty range Buf..Buf gives "".
std::string ShortestText(double v) {
  if (std::isnan(v)) return "";
  char Buf[32];
  auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, v);
  return std::string(Buf, Ec == std::errc() ? End : Buf);
}

// Splits records off a block of CSV text. Fields are views into the block, or into
// Pool for quoted fields that held doubled quotes.
class RecordSplitter {
 public:
  explicit RecordSplitter(char Delimiter) : FDelim(Delimiter) {}

  // Reads the record at Pos. False when the block ends inside it (and Final is false):
  // Pos is then unchanged. Lines counts the line ends consumed. Throws on a quoted
  // field that never closes (Final only).
  bool Next(std::string_view Buf, std::size_t& Pos, bool Final, std::vector<std::string_view>& Fields,
            std::size_t& Lines, bool& Unclosed) {
    Fields.clear();
    // Clearing Pool ends the life of the previous record's unescaped quoted fields, so Fields is
    // valid only until the next call.
    Pool.clear();
    Unclosed = false;
    std::size_t i = Pos;
    // Quoted line breaks are counted here and added to Lines only on success, so a record that
    // must wait for the next block leaves Lines unchanged for the retry.
    std::size_t LinesHere = 0;
    const std::size_t N = Buf.size();
    for (;;) {
      if (i < N && Buf[i] == '"') {
        // Quoted field: up to the closing quote, "" stands for one quote.
        std::size_t j = i + 1;
        bool Escaped = false;
        for (;;) {
          const void* Q = j < N ? std::memchr(Buf.data() + j, '"', N - j) : nullptr;
          if (!Q) {
            // Without a closing quote in this block the record may go on in the next one; Pos is
            // left at the record's start.
            if (!Final) return false;
            Unclosed = true;
            return false;
          }
          const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(Q) - Buf.data());
          LinesHere += static_cast<std::size_t>(std::count(Buf.begin() + static_cast<std::ptrdiff_t>(j),
                                                           Buf.begin() + static_cast<std::ptrdiff_t>(k), '\n'));
          // A quote followed by a quote is an escaped quote inside the field, and the search
          // resumes after the pair.
          if (k + 1 < N && Buf[k + 1] == '"') {
            Escaped = true;
            j = k + 2;
            continue;
          }
          // A quote as the last byte of an unfinished block could be the first half of a pair, so
          // the record waits for more text.
          if (k + 1 >= N && !Final) return false;
          std::string_view Raw = Buf.substr(i + 1, k - i - 1);
          if (Escaped) {
            std::string& S = Pool.emplace_back();
            // Each quote is copied once and its twin skipped: Raw a""b gives m = 0 'a', m = 1 '"'
            // (then m = 2 skipped), m = 3 'b', so S is a"b.
            for (std::size_t m = 0; m < Raw.size(); ++m) {
              S.push_back(Raw[m]);
              if (Raw[m] == '"') ++m;
            }
            Fields.push_back(S);
          } else {
            Fields.push_back(Raw);
          }
          i = k + 1;
          // Anything between the closing quote and the delimiter is dropped.
          while (i < N && Buf[i] != FDelim && Buf[i] != '\n' && Buf[i] != '\r') ++i;
          break;
        }
      } else {
        std::size_t j = i;
        while (j < N && Buf[j] != FDelim && Buf[j] != '\n' && Buf[j] != '\r') ++j;
        Fields.push_back(Buf.substr(i, j - i));
        i = j;
      }
      // At the end of the text the last record has no line end; it is accepted only when Final,
      // since otherwise its last field may go on in the next block.
      if (i >= N) {
        if (!Final) return false;
        Pos = N;
        Lines += LinesHere + 1;
        return true;
      }
      if (Buf[i] == FDelim) {
        ++i;
        continue;
      }
      // Line end: LF, CR LF or CR.
      if (Buf[i] == '\r') {
        // A CR as the last byte of an unfinished block may be followed by LF in the next one, and
        // reading it now would count CR LF as two line ends.
        if (i + 1 >= N && !Final) return false;
        if (i + 1 < N && Buf[i + 1] == '\n') ++i;
      }
      Pos = i + 1;
      Lines += LinesHere + 1;
      return true;
    }
  }

 private:
  char FDelim;
  // A deque keeps earlier strings in place when another is added, so views into Pool taken earlier
  // in the same record stay valid.
  std::deque<std::string> Pool;
};

// Collects records into columns.
class TableBuilder {
 public:
  TableBuilder(const CsvLayout& Layout, const std::string& Source) : FLayout(Layout) { FData.Source = Source; }

  // Only takes effect if called before the first Add, where the columns are created and reserved.
  void Reserve(std::size_t Rows) { FReserve = Rows; }

  // "V1", "V2", ...: the name of an unnamed column (0-based index c).
  static std::string DefaultColumnName(std::size_t c) {
    std::string Name(1, 'V');
    Name += std::to_string(c + 1);
    return Name;
  }

  void Add(const std::vector<std::string_view>& Fields, std::size_t Line) {
    // A blank line arrives as one empty field; it adds no row, and before the first record it
    // cannot become the header.
    if (Fields.size() == 1 && Fields[0].empty()) return;  // blank line
    if (!FStarted) {
      FStarted = true;
      FData.Columns.resize(Fields.size());
      for (std::size_t c = 0; c < Fields.size(); ++c) {
        // Header names are trimmed, and an empty name falls back to its position: an unnamed third
        // column is "V3".
        FData.Columns[c].Name = FLayout.HasHeader ? std::string(Trim(Fields[c])) : DefaultColumnName(c);
        if (FData.Columns[c].Name.empty()) FData.Columns[c].Name = DefaultColumnName(c);
        FData.Columns[c].Values.reserve(FReserve);
      }
      if (FLayout.HasHeader) {
        FData.FirstDataLine = Line + 1;
        return;
      }
      FData.FirstDataLine = Line;
    }
    // Only surplus fields are an error; a short record fills its missing trailing cells with NaN
    // in numeric columns and "" in text columns. The line named is the header line, or the first
    // data line without a header.
    if (Fields.size() > FData.Columns.size())
      throw DataError(FData.Source + ":" + std::to_string(Line) + ": " + std::to_string(Fields.size()) +
                      " fields where line " + std::to_string(FData.FirstDataLine - (FLayout.HasHeader ? 1 : 0)) +
                      " has " + std::to_string(FData.Columns.size()));
    for (std::size_t c = 0; c < FData.Columns.size(); ++c) {
      Column& Col = FData.Columns[c];
      const std::string_view F = c < Fields.size() ? Fields[c] : std::string_view();
      if (!Col.IsText) {
        double V;
        // Missing markers are tested before ParseNumber because from_chars also accepts "nan".
        if (F.empty() || IsMissingMarker(F)) {
          Col.Values.push_back(Missing);
        } else if (ParseNumber(F, V)) {
          Col.Values.push_back(V);
        } else {
          // The first non-number turns the column into text for good; the converted earlier values
          // come first, then the current field is appended.
          MakeText(Col, Line, F);
          Col.Text.emplace_back(Trim(F));
        }
      } else {
        Col.Text.emplace_back(IsMissingMarker(F) ? std::string_view() : Trim(F));
      }
    }
    ++FData.NRows;
  }

  Dataset Finish() {
    // Gives back any excess from the row estimate of Reserve.
    for (Column& Col : FData.Columns) Col.Values.shrink_to_fit();
    return std::move(FData);
  }

 private:
  static void MakeText(Column& Col, std::size_t Line, std::string_view F) {
    Col.IsText = true;
    Col.FirstTextLine = Line;
    Col.FirstText = std::string(Trim(F));
    // One more than the old values, for the field that caused the conversion.
    Col.Text.reserve(Col.Values.size() + 1);
    for (double v : Col.Values) Col.Text.push_back(ShortestText(v));
    // Swapping with an empty vector frees the memory, where clear would keep it, and leaves Values
    // empty as a text column requires.
    std::vector<double>().swap(Col.Values);
  }

  CsvLayout FLayout;
  Dataset FData;
  bool FStarted = false;
  std::size_t FReserve = 0;
};

// Parses every complete record of Buf from Pos on; returns the position after them.
std::size_t ParseBlock(std::string_view Buf, bool Final, RecordSplitter& Splitter, TableBuilder& Builder,
                       std::vector<std::string_view>& Fields, std::size_t& Line, const std::string& Source) {
  // Pos is relative to Buf, while Line runs across blocks; StartLine is the first line of the
  // record about to be read. On an unfinished record the returned Pos is its start, so the caller
  // keeps that tail.
  std::size_t Pos = 0;
  bool Unclosed = false;
  for (;;) {
    if (Pos >= Buf.size()) return Pos;
    const std::size_t StartLine = Line + 1;
    if (!Splitter.Next(Buf, Pos, Final, Fields, Line, Unclosed)) {
      if (Unclosed) throw DataError(Source + ":" + std::to_string(StartLine) + ": a quoted field is not closed");
      return Pos;
    }
    Builder.Add(Fields, StartLine);
  }
}

}  // namespace

bool IsMissingMarker(std::string_view Field) {
  const std::string_view s = Trim(Field);
  // The comparison is case-sensitive: "NAN" and "na" are not markers.
  return s.empty() || s == "NA" || s == "N/A" || s == "NaN" || s == "nan";
}

// The untrimmed field is tried first; only on failure is it trimmed and one leading '+' allowed,
// which from_chars rejects. "+-1" is refused explicitly, and "++1" fails in from_chars. "inf" and
// "nan" parse as numbers.
bool ParseNumber(std::string_view Field, double& Value) {
  const char* B = Field.data();
  const char* E = B + Field.size();
  auto R = std::from_chars(B, E, Value);
  if (R.ec == std::errc() && R.ptr == E) return true;
  const std::string_view s = Trim(Field);
  if (s.empty()) return false;
  B = s.data();
  E = B + s.size();
  const bool Plus = *B == '+';
  if (Plus) ++B;
  if (B == E || (Plus && *B == '-')) return false;
  R = std::from_chars(B, E, Value);
  return R.ec == std::errc() && R.ptr == E;
}

CsvLayout DetectCsvLayout(std::string_view Text, const CsvOptions& Options) {
  CsvLayout Layout;
  // The UTF-8 byte order mark is skipped so it does not join the first field.
  if (Text.size() >= 3 && Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  if (Options.Delimiter) {
    Layout.Delimiter = Options.Delimiter;
  } else {
    const char Candidates[] = {',', ';', '\t', '|'};
    std::size_t Counts[4] = {0, 0, 0, 0};
    bool Quoted = false;
    // Only the first line is scanned; quotes toggle a quoted state, so delimiters and line ends
    // inside quotes neither count nor stop the scan.
    for (char ch : Text) {
      if (ch == '"') Quoted = !Quoted;
      if (!Quoted && (ch == '\n' || ch == '\r')) break;
      for (int k = 0; k < 4; ++k)
        if (!Quoted && ch == Candidates[k]) ++Counts[k];
    }
    // max_element returns the first of equal counts, so ties go by the order , ; TAB |: "a,b;c"
    // yields ','. With no candidate at all the default ',' stays.
    const auto Best = std::max_element(Counts, Counts + 4);
    if (*Best > 0) Layout.Delimiter = Candidates[Best - Counts];
  }
  if (Options.Header != HeaderMode::Detect) {
    Layout.HasHeader = Options.Header == HeaderMode::Yes;
    return Layout;
  }
  // Look at the first two non-blank records.
  RecordSplitter Splitter(Layout.Delimiter);
  std::vector<std::string_view> First, Second;
  std::vector<std::string> FirstCopy;
  std::size_t Pos = 0, Lines = 0;
  bool Unclosed = false;
  int Got = 0;
  while (Got < 2 && Pos < Text.size()) {
    std::vector<std::string_view>& Target = Got == 0 ? First : Second;
    if (!Splitter.Next(Text, Pos, true, Target, Lines, Unclosed)) break;
    if (Target.size() == 1 && Target[0].empty()) continue;
    // First is copied because the next call to Next clears Pool, which may hold the text of
    // First's escaped quoted fields.
    if (Got == 0) FirstCopy.assign(First.begin(), First.end());
    ++Got;
  }
  double v;
  auto IsText = [&](std::string_view f) { return !IsMissingMarker(f) && !ParseNumber(f, v); };
  // A single record is a header only if every field is text: "x,y" is, "x,1" is not.
  if (Got == 1) {
    Layout.HasHeader = std::all_of(FirstCopy.begin(), FirstCopy.end(), [&](const std::string& f) { return IsText(f); });
  } else if (Got == 2) {
    // With two records, any column holding text above a number is enough: "name,age" over "bob,3"
    // sets the header.
    for (std::size_t c = 0; c < FirstCopy.size() && c < Second.size(); ++c)
      if (IsText(FirstCopy[c]) && !IsMissingMarker(Second[c]) && ParseNumber(Second[c], v)) Layout.HasHeader = true;
  }
  return Layout;
}

Dataset ParseCsv(std::string_view Text, const CsvOptions& Options, const std::string& Source) {
  // DetectCsvLayout strips the mark only from its own copy, so it is removed here too, or the
  // first column name would carry it.
  if (Text.size() >= 3 && Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  const CsvLayout Layout = DetectCsvLayout(Text, Options);
  RecordSplitter Splitter(Layout.Delimiter);
  TableBuilder Builder(Layout, Source);
  std::vector<std::string_view> Fields;
  std::size_t Line = 0;
  ParseBlock(Text, true, Splitter, Builder, Fields, Line, Source);
  return Builder.Finish();
}

Dataset ReadCsv(std::FILE* In, const CsvOptions& Options, const std::string& Source,
                const std::function<void(std::size_t)>& Progress) {
  // The bytes left in a seekable input (-1 when unknown): a small input gets a buffer of
  // its own size, a large one a row count to reserve.
  long Left = -1;
  // A pipe fails ftell or fseek and leaves Left at -1; the read position is restored after
  // measuring.
  if (const long Here = std::ftell(In); Here >= 0 && std::fseek(In, 0, SEEK_END) == 0) {
    const long End = std::ftell(In);
    if (std::fseek(In, Here, SEEK_SET) != 0) throw DataError(Source + ": read error: " + std::strerror(errno));
    if (End >= Here) Left = End - Here;
  }
  // One byte more than the input lets the first Fill reach end of file, so a small input is parsed
  // as one final block.
  std::vector<char> Buf(Left >= 0 && static_cast<std::size_t>(Left) < BlockSize ? static_cast<std::size_t>(Left) + 1
                                                                                : BlockSize);
  std::size_t Have = 0, Total = 0;
  bool Eof = false;
  auto Fill = [&] {
    while (!Eof && Have < Buf.size()) {
      const std::size_t Got = std::fread(Buf.data() + Have, 1, Buf.size() - Have, In);
      if (Got == 0) {
        if (std::ferror(In)) throw DataError(Source + ": read error: " + std::strerror(errno));
        Eof = true;
      }
      Have += Got;
      Total += Got;
    }
  };
  Fill();
  // The byte order mark can only be at the start of the first block; Skip is reset to 0 once the
  // buffer is refilled.
  std::size_t Skip = Have >= 3 && std::memcmp(Buf.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  const CsvLayout Layout = DetectCsvLayout(std::string_view(Buf.data() + Skip, Have - Skip), Options);
  RecordSplitter Splitter(Layout.Delimiter);
  TableBuilder Builder(Layout, Source);
  // Rows to expect: the input's size over the mean line length of the first block.
  if (!Eof && Left > 0) {
    const auto NewLines =
        static_cast<std::size_t>(std::count(Buf.begin(), Buf.begin() + static_cast<std::ptrdiff_t>(Have), '\n'));
    // Left over the mean line length, plus 5% and 16: with Have = 4194304 and 100000 line ends the
    // mean is 41 bytes, and Left = 41000000 reserves 1000000 * 21 / 20 + 16 = 1050016 rows.
    if (NewLines > 0) Builder.Reserve(static_cast<std::size_t>(Left) / (Have / NewLines) * 21 / 20 + 16);
  }
  std::vector<std::string_view> Fields;
  std::size_t Line = 0;
  for (;;) {
    const std::string_view Block(Buf.data() + Skip, Have - Skip);
    const std::size_t Used = ParseBlock(Block, Eof, Splitter, Builder, Fields, Line, Source);
    // Total counts bytes read so far, including the tail not yet parsed.
    if (Progress) Progress(Total);
    if (Eof) break;
    const std::size_t Rest = Block.size() - Used;
    // A buffer that holds only one unfinished record leaves Fill no room, so without doubling the
    // loop would read nothing and never end.
    if (Rest == Buf.size()) Buf.resize(Buf.size() * 2);  // one record longer than a block
    // memmove because the tail and the buffer's start may overlap.
    std::memmove(Buf.data(), Block.data() + Used, Rest);
    Have = Rest;
    Skip = 0;
    Fill();
  }
  return Builder.Finish();
}

Format FormatOf(const std::string& Path, Format Wanted) {
  if (Wanted != Format::Auto) return Wanted;
  std::string Ext;
  const auto Dot = Path.rfind('.');
  // The extension counts only after the last '/': "dir.v2/data" has none and is CSV. The match is
  // case-insensitive, so "X.ASC" is ASC.
  if (Dot != std::string::npos && Path.find('/', Dot) == std::string::npos) Ext = Path.substr(Dot + 1);
  std::transform(Ext.begin(), Ext.end(), Ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (Ext == "asc") return Format::Asc;
  if (Ext == "xml") return Format::Xml;
  return Format::Csv;
}

namespace {

std::string SlurpAll(std::FILE* In, const std::string& Source) {
  std::string Text;
  char Buf[1 << 16];
  for (;;) {
    const std::size_t Got = std::fread(Buf, 1, sizeof Buf, In);
    Text.append(Buf, Got);
    // A short read ends the loop; ferror then tells a read error from the end of the file.
    if (Got < sizeof Buf) break;
  }
  if (std::ferror(In)) throw DataError(Source + ": read error: " + std::strerror(errno));
  return Text;
}

// Maps the nonzero result codes of ImportASC to a reason; any other code, -1 included, reads "no
// ASC text".
const char* AscReason(int Code) {
  switch (Code) {
    case -2: return "the text ends before the fourth header line";
    case -3: return "a count in the header is not a non-negative integer or exceeds the rows present";
    case -4: return "the flags line is not three or four words TRUE or FALSE";
    case -5: return "a row attribute is not an integer";
    case -6: return "a name or value is missing or a value is not a number";
    case -7: return "a column attribute is missing or not an integer";
    case -8: return "the table is too large";
    default: return "no ASC text";
  }
}

// The table's cells as columns: categorical columns as text (their labels), invalid and
// empty cells as missing.
Dataset FromDataTable(const nuv::TDataTable& Table, const std::string& Source) {
  Dataset D;
  D.Source = Source;
  const int NC = Table.NrOfColumns(), NR = Table.NrOfRows();
  D.NRows = static_cast<std::size_t>(NR);
  for (int c = 1; c <= NC; ++c) {
    Column Col;
    Col.Name = Table.ColName(c);
    const auto Scale = Table.MScaleType(c);
    // Nominal and ordinal columns become text with their labels; every other scale type is
    // numeric.
    Col.IsText = Scale == nuv::TMScaleType::stNominal || Scale == nuv::TMScaleType::stOrdinal;
    for (int r = 1; r <= NR; ++r) {
      // A cell is absent when either of the two low bits of its CellState is set. Table indices
      // are 1-based.
      const bool Absent = (Table.CellState(c, r) & 3) != 0;
      if (Col.IsText)
        Col.Text.push_back(Absent ? std::string() : Table.ElemNominal(c, r));
      else
        Col.Values.push_back(Absent ? Missing : Table.Elem(c, r));
    }
    D.Columns.push_back(std::move(Col));
  }
  // Row names only when some row has another name than the table's default "R-r".
  bool Named = false;
  // If even one row name differs from "R-" plus its row number, every row's name is kept.
  for (int r = 1; r <= NR && !Named; ++r) Named = Table.RowName(r) != "R-" + std::to_string(r);
  for (int r = 1; r <= NR && Named; ++r) D.RowNames.push_back(Table.RowName(r));
  return D;
}

}  // namespace

Dataset ReadTable(const std::string& Path, Format Wanted, const CsvOptions& Options,
                  const std::function<void(double)>& Progress) {
  std::FILE* In = Path == "-" ? stdin : std::fopen(Path.c_str(), "rb");
  if (!In) throw DataError(Path + ": cannot open: " + std::strerror(errno));
  // For standard input the pointer held is null, so the deleter never runs and stdin stays open.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> Closer(Path == "-" ? nullptr : In, &std::fclose);
  // Standard input has no extension, so Auto means CSV there.
  const Format F = Path == "-" && Wanted == Format::Auto ? Format::Csv : FormatOf(Path, Wanted);
  if (F == Format::Csv) {
    double Size = 0;
    // The size is only needed for the progress fraction; for standard input it stays 0 and no
    // progress is reported.
    if (Path != "-" && std::fseek(In, 0, SEEK_END) == 0) {
      Size = static_cast<double>(std::ftell(In));
      std::rewind(In);
    }
    Dataset D = ReadCsv(In, Options, Path, [&](std::size_t Bytes) {
      if (Progress && Size > 0) Progress(static_cast<double>(Bytes) / Size);
    });
    // An empty input, or one with only blank lines, yields no columns.
    if (D.Columns.empty()) throw DataError(Path + ": no data");
    return D;
  }
  const std::string Text = SlurpAll(In, Path);
  nuv::TDataTable Table;
  if (F == Format::Xml) {
    int StartAt = 1;
    if (!Table.ReadFromXMLString(Text, StartAt, ""))
      throw DataError(Path + ": not a readable data table XML text");
  } else {
    nuv::TMemoryStream Stream;
    Stream.Write(Text.data(), static_cast<int64_t>(Text.size()));
    // The stream is rewound so ImportASC reads from the first byte just written.
    Stream.SetPosition(0);
    const int Code = Table.ImportASC(&Stream);
    if (Code != 0) throw DataError(Path + ": not a readable ASC text: " + AscReason(Code));
  }
  if (Table.NrOfColumns() == 0) throw DataError(Path + ": no data");
  return FromDataTable(Table, Path);
}

}  // namespace nuvcalq
