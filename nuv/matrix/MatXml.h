// File: nuv/matrix/MatXml.h
// The interchange text shared by the matrix classes: the tag vocabulary TMatXmlTag,
// and (for the module's own classes) the reader and writer of the format below.
//
// Interchange text (bytes; every tag on a line of its own when written):
//   <?xml version="1.0"?>                  only when a header is asked for
//   <matrix dataid="text">                 the identifier, XML-escaped
//   <numcols>NC</numcols>                  extents, non-negative decimal integers:
//   <numrows>NR</numrows>                  numcols and numrows always; TMat3D adds
//   <numplanes>NL</numplanes>              numplanes, TMat4D numplanes and
//   <numtimeslots>NT</numtimeslots>        numtimeslots
//   <cell>c r [l [t]] value</cell>         one per element: the 1-based indices in
//   ...                                    the order column, row, layer, time slot,
//   </matrix>                              then the value (C++ to_chars text)
// Several matrices may follow each other; a reader takes the first one whose dataid
// equals the requested identifier (any one when that is empty). Unknown tags,
// comments and processing instructions are skipped.
// A reader is strict: extents must come before the cells and lie in 0..2^31-1, every
// element must occur exactly once with indices inside the extents, and the closing
// tag must be present. Anything else fails without allocating more than the input
// itself holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "nuv/platform/export.h"

namespace nuv {

// Tags of the interchange text, in this order: "numcols", "numrows", "numplanes",
// "numtimeslots", "cell", "matrix", "/matrix", "invalidtag".
enum class TMatXmlTag : uint8_t {
  xmlMatNumCols, xmlMatNumRows, xmlMatNumLayers, xmlMatNumTimeSlots, xmlMatCell, xmlMatBegin, xmlMatEnd,
  xmlInvalid
};

// The text of a tag; an ordinal outside the enumeration gives "invalidtag".
NUV_API std::string MatXmlTagName(TMatXmlTag Tag);
// The tag of a text (exact, case-sensitive match); xmlInvalid for any other text.
NUV_API TMatXmlTag MatXmlTagOf(std::string_view Name);

// ---- module-internal helpers (used by the matrix classes' sources) ----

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

}  // namespace nuv
