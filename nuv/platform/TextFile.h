// File: nuv/platform/TextFile.h
// Buffered text files: write lines with CR LF ends, read lines, and read
// whitespace-separated numbers (line breaks count as whitespace).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "nuv/platform/export.h"

namespace nuv {

// A text file for writing or reading lines and whitespace-separated numbers.
class NUV_API TTextFile {
 public:
  TTextFile() = default;
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;
  ~TTextFile() { Close(); }

  // Open for writing (create or truncate), reading, or appending; false on failure.
  bool Rewrite(const std::string& FileName);
  bool Reset(const std::string& FileName);
  bool Append(const std::string& FileName);
  // Flushes and closes; false when a write failed at any time since opening.
  bool Close();
  // Whether a file is open.
  bool IsOpen() const { return FFile != nullptr; }

  // Writing. Once a write has failed every later write returns false.
  bool Write(std::string_view Text);
  bool WriteLine(std::string_view Text = {});  // Text, then CR LF
  bool WriteFailed() const { return FWriteFailed; }

  // Reading. ReadLine returns the next line without its CR LF, LF or CR end; false
  // at the end of the file. Characters beyond MaxLength are skipped (the line is
  // consumed to its end). ReadToken skips whitespace (blank, tab, CR, LF, FF, VT)
  // and returns the next run of other characters (tokens longer than 4096 bytes are
  // cut, the rest skipped); false when only whitespace is left.
  bool ReadLine(std::string& Line, size_t MaxLength = static_cast<size_t>(-1));
  bool ReadToken(std::string& Token);
  // The next byte of the file in C; false at the end of the file.
  bool ReadChar(char& C);
  // The next token as a number. False when no token is left or when the token is
  // not a number (the token is consumed either way).
  bool ReadInteger(int& Value);
  bool ReadDouble(double& Value);
  // True when nothing but the end of the file is left (whitespace counts as content).
  bool Eof();

 private:
  bool Fill();  // refills the read buffer; false at the end of the file
  int PeekChar();
  int GetChar();

  std::FILE* FFile = nullptr;
  bool FWriting = false;
  bool FWriteFailed = false;
  std::vector<char> FBuffer;
  size_t FPos = 0;
  size_t FLen = 0;
};

}  // namespace nuv
