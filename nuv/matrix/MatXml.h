// File: nuv/matrix/MatXml.h
// The interchange text shared by the matrix classes: its format and the tag vocabulary
// TMatXmlTag (the module's reader and writer are in nuv/matrix/MatXmlIO.h).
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
#include <string>
#include <string_view>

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

}  // namespace nuv
