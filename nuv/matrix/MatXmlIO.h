// File: nuv/matrix/MatXmlIO.h
// Module-internal reader and writer of the matrix interchange text (format in
// nuv/matrix/MatXml.h) and the value text of the matrix formats, for the sources of
// TMatrix, TIntMatrix, TMat3D and TMat4D. Not part of the exported interface.
#pragma once

#include <cstdint>
#include <functional>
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

}  // namespace nuv
