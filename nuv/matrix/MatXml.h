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

class TStream;
class TTextFile;

// The interchange-text members of the matrix classes, the same for all: Derived
// (TMatrix, TIntMatrix: NDims 2; TMat3D: 3; TMat4D: 4) takes what a reader found and
// writes its own text. A read that fails gives false and leaves the matrix unchanged.
template <class Derived, int NDims>
class NUV_API TMatXmlFileMembers {
 public:
  // Reads the first matrix whose dataid equals DataID (any when DataID is empty) from
  // an open text file, line by line (the line holding the closing tag is consumed); on
  // success the matrix takes its extents, values and identifier, OnChange is raised,
  // true. A closed file: false.
  bool ReadFromOpenXMLFile(TTextFile& InFile, const std::string& DataID);
  // Opens FName and reads as ReadFromXMLStream; false when it cannot be read.
  bool LoadFromXMLFile(const std::string& FName, const std::string& DataID);
  // Writes the matrix with identifier DataID (the matrix's DataID when the argument is
  // empty) into an open text file; CreateHeader adds the XML declaration. False when it
  // is closed or a write failed.
  bool WriteToOpenXMLFile(TTextFile& OutFile, bool CreateHeader, const std::string& DataID) const;
  // Creates FName with the XML declaration and the matrix; false when that failed.
  bool SaveAsXMLFile(const std::string& FName, const std::string& DataID) const;

 protected:
  ~TMatXmlFileMembers() = default;
};

// The file members and the two stream members (TMatrix, TIntMatrix, TMat3D).
template <class Derived, int NDims>
class NUV_API TMatXmlMembers : public TMatXmlFileMembers<Derived, NDims> {
 public:
  // Reads as ReadFromOpenXMLFile from the stream's position: on success the stream
  // stands after the closing tag; on failure it is back at its former position. Null
  // stream: false.
  bool ReadFromXMLStream(TStream* InStream, const std::string& DataID);
  // Writes as WriteToOpenXMLFile at the stream's position. Null stream: nothing.
  void WriteToXMLStream(TStream* OutStream, bool CreateHeader, const std::string& DataID) const;

 protected:
  ~TMatXmlMembers() = default;
};

}  // namespace nuv
