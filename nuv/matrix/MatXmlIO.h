// File: nuv/matrix/MatXmlIO.h
// Module-internal reader and writer of the matrix interchange text (format in
// nuv/matrix/MatXml.h) and the value text of the matrix formats, for the sources of
// TMatrix, TIntMatrix, TMat3D and TMat4D. Not part of the exported interface.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nuv/matrix/MatXml.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TextFile.h"

namespace nuv {

// A value as text: Decimals >= 0: fixed-point with that many decimals; otherwise
// SigDigits > 0 significant digits (general notation), and SigDigits <= 0 the
// shortest text that reads back as the same double. Infinities and NaN give "inf",
// "-inf", "nan".
std::string FormatMatValue(double Value, int SigDigits, int Decimals);
// Parses a whole token as a double (to_chars forms, a leading '+', "inf", "nan");
// false for anything else.
bool ParseMatValue(std::string_view Text, double& Value);
// Escapes &, <, >, " and the bytes below 32 (as &#N;); other bytes pass unchanged.
std::string XmlEscape(std::string_view Text);

// What a reader found: the identifier, the extents (numcols, numrows, numplanes,
// numtimeslots; -1 where the tag was absent) and the values in linear order with
// the first index slowest (for a matrix: column-major, row fastest).
struct TMatXmlContent {
  std::string DataID;
  int64_t Extent[4] = {-1, -1, -1, -1};
  std::vector<double> Values;
};

// Pulls the text of the input piece by piece: returns false at its end.
using TMatXmlChunkSource = std::function<bool(std::string& Chunk)>;

// Reads one matrix of NDims (2..4) dimensions whose identifier matches DataID (see
// above). On success returns true and the number of bytes of the last chunk that lie
// after the closing tag (so that a stream can be repositioned there).
bool ReadMatXml(const TMatXmlChunkSource& Source, const std::string& DataID, int NDims, TMatXmlContent& Content,
                size_t& UnreadTail);

// Writes the text of one matrix line by line through Sink (each line without its
// end). Extent holds NDims extents; Values(lin) returns the element of linear index
// lin in the order described for TMatXmlContent.
void WriteMatXml(const std::function<void(const std::string& Line)>& Sink, bool CreateHeader,
                 const std::string& DataID, int NDims, const int* Extent,
                 const std::function<double(int64_t Lin)>& Values, int SigDigits, int Decimals);

// ---- the input and output paths shared by the matrix classes ----

// Takes what a reader found into a container; false refuses it (the container then
// stays as it was).
using TMatXmlTake = std::function<bool(TMatXmlContent& Content)>;
// Writes the text of one container through the line sink it is given.
using TMatXmlLineSink = std::function<void(const std::string& Line)>;
using TMatXmlWrite = std::function<void(const TMatXmlLineSink& Sink)>;

// Reads a matrix of NDims dimensions from the stream's position and hands it to Take.
// True when Take accepted it: the stream then stands after the closing tag. Otherwise
// false and the stream is back at its former position. Null stream: false.
bool ReadMatXmlFromStream(TStream* InStream, const std::string& DataID, int NDims, const TMatXmlTake& Take);
// The same from an open text file, read line by line (the line holding the closing
// tag is consumed). A closed file: false.
bool ReadMatXmlFromTextFile(TTextFile& InFile, const std::string& DataID, int NDims, const TMatXmlTake& Take);
// Opens FName and reads as ReadMatXmlFromStream; false when it cannot be opened.
bool LoadMatXmlFromFile(const std::string& FName, const std::string& DataID, int NDims, const TMatXmlTake& Take);
// Writes the lines of Write at the stream's position, each ended by CR LF. Null: nothing.
void WriteMatXmlToStream(TStream* OutStream, const TMatXmlWrite& Write);
// The same into an open text file; false when it is closed or a write failed.
bool WriteMatXmlToTextFile(TTextFile& OutFile, const TMatXmlWrite& Write);
// Creates FName and writes the lines of Write; false when that failed.
bool SaveMatXmlFile(const std::string& FName, const TMatXmlWrite& Write);

// ---- the same syntax for the library's other interchange texts (the Kohonen map) ----

// One item of the input as the pull reader below delivers it: a start tag (its name
// and the raw attribute text; "<name/>" counts as a start tag), an end tag (its name
// without the slash), a run of character data (raw: entities are not replaced; at most
// 4096 bytes, TextCut when the run was longer), the end of the input, or an error (the
// input ends inside a tag, comment or processing instruction, or a tag is longer than
// 65536 bytes). Comments, declarations and processing instructions are skipped.
struct TMatXmlItem {
  enum class TKind : uint8_t { StartTag, EndTag, Text, End, Error };
  TKind Kind = TKind::End;
  std::string Name;
  std::string Attrs;
  std::string Text;
  bool TextCut = false;
};

// The pull reader of the matrix interchange text over the chunks of Source (which must
// outlive the reader).
class TMatXmlPullReader {
 public:
  explicit TMatXmlPullReader(const TMatXmlChunkSource& Source);
  ~TMatXmlPullReader();
  TMatXmlPullReader(const TMatXmlPullReader&) = delete;
  TMatXmlPullReader& operator=(const TMatXmlPullReader&) = delete;
  // The next item; false (Item.Kind End or Error) when there is none.
  bool Next(TMatXmlItem& Item);
  // Bytes of the current chunk not yet consumed.
  size_t Unread() const;

 private:
  struct TImpl;
  TImpl* FImpl;
};

// The value of attribute Name in the attribute text of a start tag, entities replaced
// ("" when absent).
std::string MatXmlAttribute(std::string_view Attrs, std::string_view Name);
// Replaces the five named entities and the numeric references (&#N; &#xN;; code points
// below 256 as one byte, others as UTF-8); anything else stays as it is.
std::string MatXmlUnescape(std::string_view Text);

// ---- the skeleton of every reader of these texts ----
// The tag vocabularies: Names lists the tag texts by ordinal, its last entry the text
// of an invalid tag. The text of ordinal Ix (the last entry for an ordinal outside),
// and the ordinal of a text (exact match; the last ordinal for any other text).
std::string MatXmlVocabularyName(std::span<const char* const> Names, size_t Ix);
size_t MatXmlVocabularyIndex(std::span<const char* const> Names, std::string_view Name);
// Reads up to and including the start tag of the first element named Tag whose dataid
// attribute equals DataID (any when DataID is empty); elements named Tag of other
// identifiers are skipped whole. FoundID takes the identifier. False when the input
// ends (or fails) first.
bool FindMatXmlElement(TMatXmlPullReader& Pull, std::string_view Tag, const std::string& DataID,
                       std::string& FoundID);
// After the start tag of a leaf element named Name: its character data into Text
// (empty when there is none), then its end tag. False when the input ends, the data
// were cut or any other item follows.
bool ReadMatXmlLeafText(TMatXmlPullReader& Pull, const std::string& Name, std::string& Text);
// Text without the blanks (space, tab, CR, LF, FF, VT) at both ends.
std::string_view MatXmlTrim(std::string_view Text);
// Splits Text at blanks into at most MaxTokens tokens (Count of them); false when
// there are more.
bool MatXmlSplit(std::string_view Text, std::string_view* Tokens, int MaxTokens, int& Count);
// A whole token (blanks around it allowed) as a decimal integer ("-" allowed, no "+").
bool MatXmlParseInt(std::string_view Text, int64_t& Value);

// Reads a whole interchange text through Parse, which pulls the input from Source,
// takes what it found into its container and returns true, setting UnreadTail to the
// bytes of the last chunk that lie after the text; false refuses it.
using TMatXmlParse = std::function<bool(const TMatXmlChunkSource& Source, size_t& UnreadTail)>;
// From the stream's position: true when Parse succeeded (the stream then stands after
// the text), otherwise false with the stream back at its former position. Null: false.
bool ReadXmlTextFromStream(TStream* InStream, const TMatXmlParse& Parse);
// From an open text file, read line by line; a closed file: false.
bool ReadXmlTextFromTextFile(TTextFile& InFile, const TMatXmlParse& Parse);
// Opens FName and reads as ReadXmlTextFromStream; false when it cannot be opened.
bool LoadXmlTextFromFile(const std::string& FName, const TMatXmlParse& Parse);

}  // namespace nuv
