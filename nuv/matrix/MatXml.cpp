/*
 * Reads and writes the matrix interchange text and provides the parsing helpers its readers share.
 * A chunk source feeds TXmlPull, a byte-level pull parser that TMatXmlPullReader wraps. ReadMatXml
 * finds the requested element with FindMatXmlElement, reads extents and cells through
 * ReadMatXmlLeafText, checks them and fills a TMatXmlContent. WriteMatXml emits the same text line
 * by line through a sink. The stream, text-file and file-name paths adapt both directions to
 * TStream and TTextFile, and the template members at the end bind them to the matrix classes.
 */
#include "nuv/matrix/MatXml.h"
#include "nuv/matrix/MatXmlIO.h"
#include "nuv/matrix/TIntMatrix.h"
#include "nuv/matrix/TMat3D.h"
#include "nuv/matrix/TMat4D.h"
#include "nuv/matrix/TMatrix.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace nuv {

namespace {

// Ordered like TMatXmlTag, so a tag's ordinal indexes this array and the last entry is the
// fallback for unknown ordinals and names; the first four ordinals also serve as dimension numbers
// in ReadMatXml and WriteMatXml.
constexpr const char* kTagNames[] = {"numcols", "numrows", "numplanes", "numtimeslots",
                                     "cell",    "matrix",  "/matrix",   "invalidtag"};

// Longest text kept of one tag or one run of character data; longer ones are cut
// (tags: the element is refused) so that memory stays bounded on hostile input.
constexpr size_t kMaxTagText = 65536;
constexpr size_t kMaxCharData = 4096;
// Largest element count a reader accepts (far beyond what any input can describe).
constexpr int64_t kMaxElements = int64_t(1) << 48;

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v'; }

}  // namespace

std::string_view MatXmlTrim(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

// Tokens must hold MaxTokens entries. Filling stops at the first token beyond that, e.g. "1 2 3"
// with MaxTokens 2 stores "1" and "2", then returns false on "3"; repeated or surrounding blanks
// never give empty tokens.
bool MatXmlSplit(std::string_view Text, std::string_view* Tokens, int MaxTokens, int& Count) {
  Count = 0;
  size_t i = 0;
  while (true) {
    while (i < Text.size() && IsBlank(Text[i])) ++i;
    if (i >= Text.size()) return true;
    const size_t Start = i;
    while (i < Text.size() && !IsBlank(Text[i])) ++i;
    if (Count == MaxTokens) return false;
    Tokens[Count++] = Text.substr(Start, i - Start);
  }
}

// from_chars accepts neither leading blanks nor '+', so the text is trimmed first and "+5" fails.
// Ptr must reach the end, so "12x" fails, and a value beyond int64 fails through Ec.
bool MatXmlParseInt(std::string_view Text, int64_t& Value) {
  Text = MatXmlTrim(Text);
  if (Text.empty()) return false;
  int64_t V = 0;
  const auto [Ptr, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), V);
  if (Ec != std::errc() || Ptr != Text.data() + Text.size()) return false;
  Value = V;
  return true;
}

namespace {

// Code points 0x80..0xFF take the first branch and become one raw byte rather than two UTF-8
// bytes, e.g. &#233; gives the single byte 0xE9; from 0x100 on, two to four UTF-8 bytes are
// written.
void AppendUtf8(std::string& Out, uint32_t Code) {
  if (Code < 0x100 && Code >= 0x80) {
    Out += static_cast<char>(Code);  // a byte of the single-byte code page
  } else if (Code < 0x80) {
    Out += static_cast<char>(Code);
  } else if (Code < 0x800) {
    Out += static_cast<char>(0xC0 | (Code >> 6));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += static_cast<char>(0xE0 | (Code >> 12));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | ((Code >> 18) & 0x07));
    Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Code & 0x3F));
  }
}

// Replaces the five named entities and numeric references (&#N; &#xN;; code points
// below 256 as one byte, others as UTF-8); anything else stays as it is.
std::string XmlUnescape(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  size_t i = 0;
  while (i < Text.size()) {
    const char C = Text[i];
    // An entity is recognised only when a ';' follows within 10 bytes of the '&' ("&amp;" has Semi
    // - i = 4); otherwise the byte is copied and scanning moves on by one. A failed entity such as
    // "&foo;" is likewise copied byte by byte, unchanged.
    const size_t Semi = C == '&' ? Text.find(';', i) : std::string_view::npos;
    if (Semi == std::string_view::npos || Semi - i > 10) {
      Out += C;
      ++i;
      continue;
    }
    const std::string_view Ent = Text.substr(i + 1, Semi - i - 1);
    bool Done = true;
    if (Ent == "amp") Out += '&';
    else if (Ent == "lt") Out += '<';
    else if (Ent == "gt") Out += '>';
    else if (Ent == "quot") Out += '"';
    else if (Ent == "apos") Out += '\'';
    else if (Ent.size() >= 2 && Ent[0] == '#') {
      const bool Hex = Ent[1] == 'x' || Ent[1] == 'X';
      const std::string_view Digits = Ent.substr(Hex ? 2 : 1);
      uint32_t Code = 0;
      const auto [Ptr, Ec] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Code, Hex ? 16 : 10);
      // Digits.empty refuses "&#;" and "&#x;"; from_chars into an unsigned type rejects a '-'
      // sign, and code points above 0x10FFFF stay as literal text.
      if (Ec == std::errc() && Ptr == Digits.data() + Digits.size() && !Digits.empty() && Code <= 0x10FFFF)
        AppendUtf8(Out, Code);
      else
        Done = false;
    } else {
      Done = false;
    }
    if (Done) {
      i = Semi + 1;
    } else {
      Out += C;
      ++i;
    }
  }
  return Out;
}

// The value of attribute Name in the attribute text of a tag ("" when absent).
std::string AttributeValue(std::string_view Attrs, std::string_view Name) {
  // Scans name=value pairs left to right and returns the first whose name matches exactly, so with
  // a repeated attribute the first wins. A name without '=' is passed over.
  size_t i = 0;
  while (i < Attrs.size()) {
    while (i < Attrs.size() && IsBlank(Attrs[i])) ++i;
    const size_t NameStart = i;
    while (i < Attrs.size() && !IsBlank(Attrs[i]) && Attrs[i] != '=') ++i;
    const std::string_view AttrName = Attrs.substr(NameStart, i - NameStart);
    while (i < Attrs.size() && IsBlank(Attrs[i])) ++i;
    if (i >= Attrs.size() || Attrs[i] != '=') {
      if (i == NameStart) ++i;  // a stray character: step over it
      continue;
    }
    ++i;
    while (i < Attrs.size() && IsBlank(Attrs[i])) ++i;
    if (i >= Attrs.size()) break;
    const char Quote = Attrs[i];
    size_t ValueStart = i, ValueEnd = i;
    // A quoted value runs to the matching quote, or to the end of Attrs when that quote is
    // missing; an unquoted one ends at the next blank. Only the matched value is unescaped.
    if (Quote == '"' || Quote == '\'') {
      ValueStart = i + 1;
      ValueEnd = Attrs.find(Quote, ValueStart);
      if (ValueEnd == std::string_view::npos) ValueEnd = Attrs.size();
      i = std::min(Attrs.size(), ValueEnd + 1);
    } else {
      while (i < Attrs.size() && !IsBlank(Attrs[i])) ++i;
      ValueEnd = i;
    }
    if (AttrName == Name) return XmlUnescape(Attrs.substr(ValueStart, ValueEnd - ValueStart));
  }
  return {};
}

// A pull parser over the chunks of the input: start tags, end tags and character data.
class TXmlPull {
 public:
  enum class TKind { StartTag, EndTag, Text, End, Error };
  struct TEvent {
    TKind Kind = TKind::End;
    std::string Name;
    std::string Attrs;
    std::string Text;
    bool TextCut = false;
  };

  explicit TXmlPull(const TMatXmlChunkSource& Source) : FSource(Source) {}

  // Bytes of the current chunk not yet consumed.
  size_t Unread() const { return FChunk.size() - FPos; }

  // Each call resets E and delivers one item. Text runs end before the next '<', which is not
  // consumed; bytes past kMaxCharData are consumed but dropped, with TextCut set. The loop lets
  // one call skip several comments or instructions before reaching a tag or text.
  bool Next(TEvent& E) {
    E.Name.clear();
    E.Attrs.clear();
    E.Text.clear();
    E.TextCut = false;
    std::string Tag;
    int C;
    for (;;) {
      C = Peek();
      if (C < 0) {
        E.Kind = TKind::End;
        return false;
      }
      if (C != '<') {
        E.Kind = TKind::Text;
        while ((C = Peek()) >= 0 && C != '<') {
          if (E.Text.size() < kMaxCharData)
            E.Text += static_cast<char>(C);
          else
            E.TextCut = true;
          ++FPos;
        }
        return true;
      }
      ++FPos;
      // Comments, declarations and processing instructions are skipped whole.
      bool Skipped = true;
      if (Peek() == '?')
        Skipped = SkipUntil("?>");
      else if (Peek() == '!')
        Skipped = StartsWith("!--") ? SkipUntil("-->") : SkipUntil(">");
      else
        break;
      if (!Skipped) {
        E.Kind = TKind::Error;
        return false;
      }
    }
    while ((C = Get()) >= 0 && C != '>') {
      if (Tag.size() >= kMaxTagText) {
        E.Kind = TKind::Error;
        return false;
      }
      Tag += static_cast<char>(C);
    }
    if (C < 0) {
      E.Kind = TKind::Error;  // the input ends inside a tag
      return false;
    }
    std::string_view T = Tag;
    bool End = false;
    // A trailing '/' is dropped, so "<cell/>" gives only a StartTag named "cell" and no EndTag
    // ever follows it.
    if (!T.empty() && T.front() == '/') {
      End = true;
      T.remove_prefix(1);
    }
    if (!T.empty() && T.back() == '/') T.remove_suffix(1);  // <tag/>: a start tag
    T = MatXmlTrim(T);
    size_t NameEnd = 0;
    while (NameEnd < T.size() && !IsBlank(T[NameEnd])) ++NameEnd;
    E.Kind = End ? TKind::EndTag : TKind::StartTag;
    E.Name.assign(T.substr(0, NameEnd));
    E.Attrs.assign(T.substr(NameEnd));
    return true;
  }

 private:
  // Loops because a source may return an empty chunk. Once the source reports its end, FAtEnd
  // latches so it is never called again, and -1 follows on every call. Returning unsigned char
  // keeps bytes of 0x80 and above apart from -1.
  int Peek() {
    while (FPos >= FChunk.size()) {
      if (FAtEnd || !FSource(FChunk)) {
        FAtEnd = true;
        FChunk.clear();
        FPos = 0;
        return -1;
      }
      FPos = 0;
    }
    return static_cast<unsigned char>(FChunk[FPos]);
  }
  int Get() {
    const int C = Peek();
    if (C >= 0) ++FPos;
    return C;
  }
  bool StartsWith(std::string_view S) {
    // Only within the current chunk; a split "<!--" is then skipped as "<! ... >".
    return FChunk.compare(FPos, S.size(), S) == 0;
  }
  // Consumes the input up to and including Stop; false when the input ends first.
  bool SkipUntil(std::string_view Stop) {
    // Last is a sliding window: each byte shifts it left and enters at N-1, so for "-->" reading
    // '-', '-', '>' leaves Last equal to Stop.
    char Last[3] = {0, 0, 0};  // the last Stop.size() characters read (Stop has 1..3)
    const size_t N = Stop.size();
    int C;
    while ((C = Get()) >= 0) {
      for (size_t k = 0; k + 1 < N; ++k) Last[k] = Last[k + 1];
      Last[N - 1] = static_cast<char>(C);
      if (std::string_view(Last, N) == Stop) return true;
    }
    return false;
  }

  const TMatXmlChunkSource& FSource;
  std::string FChunk;
  size_t FPos = 0;
  bool FAtEnd = false;
};

}  // namespace

// Names must not be empty; an ordinal past the end, such as 200, gives the last entry,
// "invalidtag" for kTagNames.
std::string MatXmlVocabularyName(std::span<const char* const> Names, size_t Ix) {
  return Ix < Names.size() ? Names[Ix] : Names.back();
}

size_t MatXmlVocabularyIndex(std::span<const char* const> Names, std::string_view Name) {
  for (size_t i = 0; i + 1 < Names.size(); ++i)
    if (Name == Names[i]) return i;
  return Names.size() - 1;
}

std::string MatXmlTagName(TMatXmlTag Tag) { return MatXmlVocabularyName(kTagNames, static_cast<size_t>(Tag)); }

TMatXmlTag MatXmlTagOf(std::string_view Name) {
  return static_cast<TMatXmlTag>(MatXmlVocabularyIndex(kTagNames, Name));
}

// 512 bytes hold the longest fixed text at precision 25: sign, 309 integer digits of the largest
// double, point and 25 decimals, 336 bytes in all.
std::string FormatMatValue(double Value, int SigDigits, int Decimals) {
  char Buf[512];
  std::to_chars_result R;
  if (Decimals >= 0)
    R = std::to_chars(Buf, Buf + sizeof(Buf), Value, std::chars_format::fixed, std::min(Decimals, 25));
  else if (SigDigits > 0)
    R = std::to_chars(Buf, Buf + sizeof(Buf), Value, std::chars_format::general, std::min(SigDigits, 25));
  else
    R = std::to_chars(Buf, Buf + sizeof(Buf), Value);
  return std::string(Buf, R.ptr);
}

// Only one '+' is stripped, since from_chars takes none; "++1" is refused. Ptr must reach the end,
// so "1.5x" fails, and on invalid_argument Ptr stays at the start.
bool ParseMatValue(std::string_view Text, double& Value) {
  if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
  if (Text.empty() || Text.front() == '+') return false;
  double V = 0;
  const auto [Ptr, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), V);
  if (Ptr != Text.data() + Text.size()) return false;
  // strtod needs a NUL-terminated string, hence the copy.
  if (Ec == std::errc::result_out_of_range) {
    // Beyond the double range: the value strtod gives (zero or an infinity).
    const std::string Copy(Text);
    V = std::strtod(Copy.c_str(), nullptr);
  } else if (Ec != std::errc()) {
    return false;
  }
  Value = V;
  return true;
}

// Apostrophes pass unchanged because WriteMatXml puts the dataid in double quotes. A tab becomes
// "&#9;", which XmlUnescape turns back into the same byte.
std::string XmlEscape(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (const char C : Text) {
    switch (C) {
      case '&': Out += "&amp;"; break;
      case '<': Out += "&lt;"; break;
      case '>': Out += "&gt;"; break;
      case '"': Out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(C) < 32)
          Out += "&#" + std::to_string(static_cast<unsigned char>(C)) + ";";
        else
          Out += C;
    }
  }
  return Out;
}

// Extents must all precede the first cell and occur once each; NElem is set when the first NDims
// are known. Each cell is checked and kept as a (linear index, value) pair. Counts and duplicates
// are checked, and Content filled, only at </matrix>.
bool ReadMatXml(const TMatXmlChunkSource& Source, const std::string& DataID, int NDims, TMatXmlContent& Content,
                size_t& UnreadTail) {
  NDims = std::clamp(NDims, 1, 4);
  TMatXmlPullReader Pull(Source);
  TMatXmlItem E;
  std::string FoundID;
  int64_t Extent[4] = {-1, -1, -1, -1};
  int64_t NElem = -1;  // known once the NDims extents are
  std::vector<std::pair<int64_t, double>> Cells;

  if (!FindMatXmlElement(Pull, "matrix", DataID, FoundID)) return false;
  while (Pull.Next(E)) {
    const bool Start = E.Kind == TMatXmlItem::TKind::StartTag;
    const bool EndTag = E.Kind == TMatXmlItem::TKind::EndTag;
    if (EndTag && E.Name == "matrix") {
      // Cells never exceeds NElem, so equal size plus the duplicate check below means every
      // element occurs exactly once.
      if (NElem < 0 || static_cast<int64_t>(Cells.size()) != NElem) return false;
      Content.DataID = FoundID;
      for (int d = 0; d < 4; ++d) Content.Extent[d] = Extent[d];
      // Values is allocated only after NElem cells were read, so memory stays proportional to the
      // input even when the extents claim a huge matrix.
      Content.Values.assign(static_cast<size_t>(NElem), 0.0);
      std::vector<bool> Seen(static_cast<size_t>(NElem), false);
      for (const auto& [Lin, V] : Cells) {
        if (Seen[static_cast<size_t>(Lin)]) return false;  // a cell given twice
        Seen[static_cast<size_t>(Lin)] = true;
        Content.Values[static_cast<size_t>(Lin)] = V;
      }
      // New chunks are fetched only on demand, so after the '>' of </matrix> the bytes left in the
      // current chunk are exactly those past the closing tag; the stream path seeks back by this
      // count.
      UnreadTail = Pull.Unread();
      return true;
    }
    if (!Start) continue;
    const TMatXmlTag Tag = MatXmlTagOf(E.Name);
    if (Tag == TMatXmlTag::xmlMatBegin) return false;  // a matrix inside a matrix
    const bool IsExtent = Tag == TMatXmlTag::xmlMatNumCols || Tag == TMatXmlTag::xmlMatNumRows ||
                          Tag == TMatXmlTag::xmlMatNumLayers || Tag == TMatXmlTag::xmlMatNumTimeSlots;
    if (!IsExtent && Tag != TMatXmlTag::xmlMatCell) continue;  // unknown tags are skipped
    std::string Text;
    // The leaf text is read even for tags skipped below, so their content and end tag are consumed
    // either way.
    if (!ReadMatXmlLeafText(Pull, E.Name, Text)) return false;

    if (IsExtent) {
      const int d = static_cast<int>(Tag);  // numcols .. numtimeslots are 0..3
      if (d >= NDims) continue;             // extents of more dimensions are not ours
      int64_t V = 0;
      // Refused: a repeated extent, an extent after the first cell, text that is not a whole
      // integer, and values outside 0..INT32_MAX.
      if (Extent[d] >= 0 || !Cells.empty() || !MatXmlParseInt(Text, V) || V < 0 || V > INT32_MAX) return false;
      Extent[d] = V;
      bool All = true;
      int64_t N = 1;
      for (int k = 0; k < NDims; ++k) {
        if (Extent[k] < 0) {
          All = false;
          break;
        }
        // Keeps the product within kMaxElements without overflow: extents 100000 and 100000 give
        // 10^10, but two extents of 2^31-1 (about 2^62) are refused. A zero extent skips the
        // division and makes N zero.
        if (Extent[k] > 0 && N > kMaxElements / Extent[k]) return false;
        N *= Extent[k];
      }
      if (All) NElem = N;
      continue;
    }
    // A cell: NDims indices, then the value.
    if (NElem < 0) return false;
    std::string_view Tokens[5];
    int Count = 0;
    // Fewer than NDims + 1 tokens fail on Count, more fail inside MatXmlSplit; NDims + 1 is at
    // most 5, the size of Tokens.
    if (!MatXmlSplit(Text, Tokens, NDims + 1, Count) || Count != NDims + 1) return false;
    int64_t Lin = 0;
    for (int k = 0; k < NDims; ++k) {
      int64_t Ix = 0;
      if (!MatXmlParseInt(Tokens[k], Ix) || Ix < 1 || Ix > Extent[k]) return false;
      // The first index is slowest: with extents 3 and 4, cell "2 3 v" gives Lin = (0*3 + 1)*4 + 2
      // = 6. An extent of 0 admits no index.
      Lin = Lin * Extent[k] + (Ix - 1);
    }
    double V = 0;
    if (!ParseMatValue(Tokens[NDims], V)) return false;
    if (static_cast<int64_t>(Cells.size()) >= NElem) return false;  // more cells than elements
    Cells.emplace_back(Lin, V);
  }
  return false;
}

// Extent must hold NDims values; a negative one is written as it is but counts as zero, so then no
// cells follow. Values is called once for each Lin from 0 to N-1.
void WriteMatXml(const std::function<void(const std::string& Line)>& Sink, bool CreateHeader,
                 const std::string& DataID, int NDims, const int* Extent,
                 const std::function<double(int64_t Lin)>& Values, int SigDigits, int Decimals) {
  NDims = std::clamp(NDims, 1, 4);
  if (CreateHeader) Sink("<?xml version=\"1.0\"?>");
  Sink("<matrix dataid=\"" + XmlEscape(DataID) + "\">");
  int64_t N = 1;
  for (int d = 0; d < NDims; ++d) {
    const std::string Name = MatXmlTagName(static_cast<TMatXmlTag>(d));
    Sink("<" + Name + ">" + std::to_string(Extent[d]) + "</" + Name + ">");
    N *= std::max(Extent[d], 0);
  }
  int Ix[4] = {1, 1, 1, 1};
  std::string Line;
  for (int64_t Lin = 0; Lin < N; ++Lin) {
    Line = "<cell>";
    for (int d = 0; d < NDims; ++d) {
      Line += std::to_string(Ix[d]);
      Line += ' ';
    }
    Line += FormatMatValue(Values(Lin), SigDigits, Decimals);
    Line += "</cell>";
    Sink(Line);
    // Next index, the last dimension fastest.
    for (int d = NDims - 1; d >= 0; --d) {
      if (++Ix[d] <= Extent[d]) break;
      Ix[d] = 1;
    }
  }
  Sink("</matrix>");
}

// ---- input and output paths ----

// Reads a matrix as ReadMatXml and hands it to Take: the parse of the generic paths.
static TMatXmlParse MatXmlParse(const std::string& DataID, int NDims, const TMatXmlTake& Take) {
  // The lambda refers to DataID and Take, so it must run while they live; each caller below uses
  // it within the same call. Take runs only after a successful read.
  return [&DataID, NDims, &Take](const TMatXmlChunkSource& Source, size_t& UnreadTail) {
    TMatXmlContent Content;
    return ReadMatXml(Source, DataID, NDims, Content, UnreadTail) && Take(Content);
  };
}

bool ReadMatXmlFromStream(TStream* InStream, const std::string& DataID, int NDims, const TMatXmlTake& Take) {
  return ReadXmlTextFromStream(InStream, MatXmlParse(DataID, NDims, Take));
}

bool ReadMatXmlFromTextFile(TTextFile& InFile, const std::string& DataID, int NDims, const TMatXmlTake& Take) {
  return ReadXmlTextFromTextFile(InFile, MatXmlParse(DataID, NDims, Take));
}

bool LoadMatXmlFromFile(const std::string& FName, const std::string& DataID, int NDims, const TMatXmlTake& Take) {
  return LoadXmlTextFromFile(FName, MatXmlParse(DataID, NDims, Take));
}

void WriteMatXmlToStream(TStream* OutStream, const TMatXmlWrite& Write) {
  if (OutStream == nullptr) return;
  std::string Buffer;
  // Lines gather in Buffer and go out in pieces of at least 64 KiB; the rest is written after
  // Write returns.
  const TMatXmlLineSink Sink = [&](const std::string& Line) {
    Buffer += Line;
    Buffer += "\r\n";
    if (Buffer.size() >= (1 << 16)) {
      OutStream->WriteBuffer(Buffer.data(), static_cast<int64_t>(Buffer.size()));
      Buffer.clear();
    }
  };
  Write(Sink);
  OutStream->WriteBuffer(Buffer.data(), static_cast<int64_t>(Buffer.size()));
}

bool WriteMatXmlToTextFile(TTextFile& OutFile, const TMatXmlWrite& Write) {
  if (!OutFile.IsOpen()) return false;
  Write([&](const std::string& Line) { OutFile.WriteLine(Line); });
  return !OutFile.WriteFailed();
}

bool SaveMatXmlFile(const std::string& FName, const TMatXmlWrite& Write) {
  TTextFile F;
  if (!F.Rewrite(FName)) return false;
  const bool Written = WriteMatXmlToTextFile(F, Write);
  return F.Close() && Written;
}

// ---- the pull reader and input paths for the library's other interchange texts ----

struct TMatXmlPullReader::TImpl {
  explicit TImpl(const TMatXmlChunkSource& Source) : Pull(Source) {}
  TXmlPull Pull;
  TXmlPull::TEvent Event;
};

TMatXmlPullReader::TMatXmlPullReader(const TMatXmlChunkSource& Source) : FImpl(new TImpl(Source)) {}

TMatXmlPullReader::~TMatXmlPullReader() { delete FImpl; }

bool TMatXmlPullReader::Next(TMatXmlItem& Item) {
  TXmlPull::TEvent& E = FImpl->Event;
  const bool Got = FImpl->Pull.Next(E);
  switch (E.Kind) {
    case TXmlPull::TKind::StartTag: Item.Kind = TMatXmlItem::TKind::StartTag; break;
    case TXmlPull::TKind::EndTag: Item.Kind = TMatXmlItem::TKind::EndTag; break;
    case TXmlPull::TKind::Text: Item.Kind = TMatXmlItem::TKind::Text; break;
    case TXmlPull::TKind::End: Item.Kind = TMatXmlItem::TKind::End; break;
    case TXmlPull::TKind::Error: Item.Kind = TMatXmlItem::TKind::Error; break;
  }
  Item.Name.swap(E.Name);
  Item.Attrs.swap(E.Attrs);
  Item.Text.swap(E.Text);
  Item.TextCut = E.TextCut;
  return Got;
}

size_t TMatXmlPullReader::Unread() const { return FImpl->Pull.Unread(); }

std::string MatXmlAttribute(std::string_view Attrs, std::string_view Name) { return AttributeValue(Attrs, Name); }

std::string MatXmlUnescape(std::string_view Text) { return XmlUnescape(Text); }

bool FindMatXmlElement(TMatXmlPullReader& Pull, std::string_view Tag, const std::string& DataID,
                       std::string& FoundID) {
  TMatXmlItem E;
  // On a mismatch, items are passed over up to the next end tag named Tag before another start tag
  // is considered.
  bool Skipping = false;  // inside an element of another identifier
  while (Pull.Next(E)) {
    if (Skipping) {
      if (E.Kind == TMatXmlItem::TKind::EndTag && E.Name == Tag) Skipping = false;
      continue;
    }
    if (E.Kind == TMatXmlItem::TKind::StartTag && E.Name == Tag) {
      FoundID = AttributeValue(E.Attrs, "dataid");
      if (DataID.empty() || FoundID == DataID) return true;
      Skipping = true;
    }
  }
  return false;
}

bool ReadMatXmlLeafText(TMatXmlPullReader& Pull, const std::string& Name, std::string& Text) {
  TMatXmlItem Body;
  Text.clear();
  if (!Pull.Next(Body)) return false;
  // Character data is optional: "<numcols></numcols>" gives empty Text. Cut data fails rather than
  // yielding a truncated value.
  if (Body.Kind == TMatXmlItem::TKind::Text) {
    if (Body.TextCut) return false;
    Text = std::move(Body.Text);
    if (!Pull.Next(Body)) return false;
  }
  return Body.Kind == TMatXmlItem::TKind::EndTag && Body.Name == Name;
}

// Start is kept so a failed parse rewinds the stream; after success it seeks back over the Tail
// bytes read past the closing tag.
bool ReadXmlTextFromStream(TStream* InStream, const TMatXmlParse& Parse) {
  if (InStream == nullptr) return false;
  const int64_t Start = InStream->Position();
  std::vector<char> Buffer(1 << 16);
  const TMatXmlChunkSource Source = [&](std::string& Chunk) {
    const int64_t N = InStream->Read(Buffer.data(), static_cast<int64_t>(Buffer.size()));
    if (N <= 0) return false;
    Chunk.assign(Buffer.data(), static_cast<size_t>(N));
    return true;
  };
  size_t Tail = 0;
  if (!Parse(Source, Tail)) {
    InStream->SetPosition(Start);
    return false;
  }
  InStream->Seek(-static_cast<int64_t>(Tail), TSeekOrigin::soCurrent);
  return true;
}

bool ReadXmlTextFromTextFile(TTextFile& InFile, const TMatXmlParse& Parse) {
  if (!InFile.IsOpen()) return false;
  // Each line becomes one chunk with '\n' appended, so lines stay separated by a blank; the tail
  // is unused, so the rest of the closing tag's line is consumed.
  const TMatXmlChunkSource Source = [&](std::string& Chunk) {
    if (!InFile.ReadLine(Chunk)) return false;
    Chunk += '\n';
    return true;
  };
  size_t Tail = 0;
  return Parse(Source, Tail);
}

bool LoadXmlTextFromFile(const std::string& FName, const TMatXmlParse& Parse) {
  try {
    TFileStream In(FName, TFileMode::fmOpenRead);
    return ReadXmlTextFromStream(&In, Parse);
  } catch (const EInOutError&) {
    return false;
  }
}

// ---- the interchange-text members of the matrix classes ----

template <class Derived, int NDims>
bool TMatXmlFileMembers<Derived, NDims>::ReadFromOpenXMLFile(TTextFile& InFile, const std::string& DataID) {
  // Derived must provide TakeXmlContent and WriteXml, reached through this cast.
  Derived* Self = static_cast<Derived*>(this);
  return ReadMatXmlFromTextFile(InFile, DataID, NDims, [Self](TMatXmlContent& C) { return Self->TakeXmlContent(C); });
}

template <class Derived, int NDims>
bool TMatXmlFileMembers<Derived, NDims>::LoadFromXMLFile(const std::string& FName, const std::string& DataID) {
  Derived* Self = static_cast<Derived*>(this);
  return LoadMatXmlFromFile(FName, DataID, NDims, [Self](TMatXmlContent& C) { return Self->TakeXmlContent(C); });
}

template <class Derived, int NDims>
bool TMatXmlFileMembers<Derived, NDims>::WriteToOpenXMLFile(TTextFile& OutFile, bool CreateHeader,
                                                            const std::string& DataID) const {
  const Derived* Self = static_cast<const Derived*>(this);
  return WriteMatXmlToTextFile(OutFile,
                               [&](const TMatXmlLineSink& Sink) { Self->WriteXml(Sink, CreateHeader, DataID); });
}

template <class Derived, int NDims>
bool TMatXmlFileMembers<Derived, NDims>::SaveAsXMLFile(const std::string& FName, const std::string& DataID) const {
  const Derived* Self = static_cast<const Derived*>(this);
  return SaveMatXmlFile(FName, [&](const TMatXmlLineSink& Sink) { Self->WriteXml(Sink, true, DataID); });
}

template <class Derived, int NDims>
bool TMatXmlMembers<Derived, NDims>::ReadFromXMLStream(TStream* InStream, const std::string& DataID) {
  Derived* Self = static_cast<Derived*>(this);
  return ReadMatXmlFromStream(InStream, DataID, NDims, [Self](TMatXmlContent& C) { return Self->TakeXmlContent(C); });
}

template <class Derived, int NDims>
void TMatXmlMembers<Derived, NDims>::WriteToXMLStream(TStream* OutStream, bool CreateHeader,
                                                      const std::string& DataID) const {
  const Derived* Self = static_cast<const Derived*>(this);
  WriteMatXmlToStream(OutStream, [&](const TMatXmlLineSink& Sink) { Self->WriteXml(Sink, CreateHeader, DataID); });
}

// TMat4D gets only the file members, so it has no stream read or write.
template class TMatXmlFileMembers<TMatrix, 2>;
template class TMatXmlMembers<TMatrix, 2>;
template class TMatXmlFileMembers<TIntMatrix, 2>;
template class TMatXmlMembers<TIntMatrix, 2>;
template class TMatXmlFileMembers<TMat3D, 3>;
template class TMatXmlMembers<TMat3D, 3>;
template class TMatXmlFileMembers<TMat4D, 4>;

}  // namespace nuv
