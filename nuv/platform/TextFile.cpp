/*
 * Wraps a C FILE used in one direction at a time, and each open first closes any file still open.
 * Rewrite and Append open for writing; FWriteFailed latches the first failed write until Close
 * reports it. Reset opens for reading through a 64 KiB buffer that Fill, PeekChar and GetChar
 * serve. ReadLine, ReadToken, ReadChar and the number readers all consume through GetChar, so they
 * can be mixed on one file.
 */
#include "nuv/platform/TextFile.h"

#include "nuv/platform/Runtime.h"

namespace nuv {

namespace {

constexpr size_t kBufferSize = 1 << 16;
// Tokens are cut to this many bytes, but the rest of the token is still consumed.
constexpr size_t kMaxToken = 4096;

bool IsWhite(int C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v'; }

}  // namespace

bool TTextFile::Rewrite(const std::string& FileName) {
  Close();
  FFile = std::fopen(FileName.c_str(), "wb");
  FWriting = true;
  FWriteFailed = false;
  if (FFile != nullptr) {
    FBuffer.resize(kBufferSize);
    std::setvbuf(FFile, FBuffer.data(), _IOFBF, FBuffer.size());
  }
  return FFile != nullptr;
}

bool TTextFile::Append(const std::string& FileName) {
  Close();
  FFile = std::fopen(FileName.c_str(), "ab");
  FWriting = true;
  FWriteFailed = false;
  return FFile != nullptr;
}

bool TTextFile::Reset(const std::string& FileName) {
  Close();
  FFile = std::fopen(FileName.c_str(), "rb");
  FWriting = false;
  FBuffer.resize(kBufferSize);
  // Zeroing the indices discards any bytes left over from a previous file.
  FPos = FLen = 0;
  return FFile != nullptr;
}

bool TTextFile::Close() {
  bool Ok = !FWriteFailed;
  if (FFile != nullptr) {
    // A close failure counts only when writing, where it can mean a failed final flush.
    if (std::fclose(FFile) != 0 && FWriting) Ok = false;
    FFile = nullptr;
  }
  FPos = FLen = 0;
  return Ok;
}

bool TTextFile::Write(std::string_view Text) {
  if (FFile == nullptr || !FWriting || FWriteFailed) return false;
  if (Text.empty()) return true;  // an empty view may carry a null pointer
  if (std::fwrite(Text.data(), 1, Text.size(), FFile) != Text.size()) FWriteFailed = true;
  return !FWriteFailed;
}

bool TTextFile::WriteLine(std::string_view Text) { return Write(Text) && Write("\r\n"); }

bool TTextFile::Fill() {
  if (FFile == nullptr || FWriting) return false;
  // Only the byte count is checked, so a read error looks like the end of the file.
  FLen = std::fread(FBuffer.data(), 1, FBuffer.size(), FFile);
  FPos = 0;
  return FLen > 0;
}

int TTextFile::PeekChar() {
  // Refills only when the buffer is used up. Bytes are returned as unsigned char, so none can
  // equal the negative EOF.
  if (FPos >= FLen && !Fill()) return EOF;
  return static_cast<unsigned char>(FBuffer[FPos]);
}

int TTextFile::GetChar() {
  const int C = PeekChar();
  if (C != EOF) ++FPos;
  return C;
}

bool TTextFile::Eof() { return PeekChar() == EOF; }

bool TTextFile::ReadLine(std::string& Line, size_t MaxLength) {
  Line.clear();
  int C = GetChar();
  if (C == EOF) return false;
  while (C != EOF && C != '\n' && C != '\r') {
    if (Line.size() < MaxLength) Line += static_cast<char>(C);
    C = GetChar();
  }
  // A CR LF pair ends one line, not two, while a lone CR or LF also ends a line. For example,
  // "a\r\nb" reads as "a", then "b".
  if (C == '\r' && PeekChar() == '\n') GetChar();
  return true;
}

bool TTextFile::ReadToken(std::string& Token) {
  Token.clear();
  int C = GetChar();
  while (C != EOF && IsWhite(C)) C = GetChar();
  if (C == EOF) return false;
  // The whitespace character that ends the token is consumed as well.
  while (C != EOF && !IsWhite(C)) {
    if (Token.size() < kMaxToken) Token += static_cast<char>(C);
    C = GetChar();
  }
  return true;
}

bool TTextFile::ReadChar(char& C) {
  const int Ch = GetChar();
  if (Ch == EOF) return false;
  C = static_cast<char>(Ch);
  return true;
}

bool TTextFile::ReadInteger(int& Value) {
  std::string Token;
  // A token that is not an integer is still consumed, so the next read starts after it.
  return ReadToken(Token) && TryStrToInt(Token, Value);
}

bool TTextFile::ReadDouble(double& Value) {
  std::string Token;
  return ReadToken(Token) && TryStrToFloat(Token, Value);
}

}  // namespace nuv
