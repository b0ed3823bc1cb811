/*
 * Reads and writes the text data file and the binary stream record of a matrix block. Writers
 * normalise a reversed block to the empty one and pull each value through a callback. Readers fill
 * a TMatDataBlock, check the header with TakeHeader and refuse sizes the input cannot hold before
 * allocating. The text file has six header integers, the escaped identifier and one line per block
 * row, which the reader transposes into column-major order. The record holds six extended numbers,
 * a little-endian identifier length, the identifier bytes and ten bytes per value, column by
 * column.
 */
#include "nuv/matrix/MatDataIO.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "nuv/base/HexDigits.h"
#include "nuv/base/StreamHelpers.h"
#include "nuv/matrix/MatBinary.h"
#include "nuv/matrix/MatXmlIO.h"
#include "nuv/platform/TextFile.h"

namespace nuv {

namespace {

// Zero-filled cells a load may add beyond twice the values its input carries.
constexpr int64_t kLoadGrowthSlack = int64_t(1) << 18;

bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v'; }

// Parses exactly N whitespace-separated integers.
bool ParseIntegers(const std::string& Line, int* Values, int N) {
  std::vector<double> Numbers;
  size_t Count = 0;
  // The count must match exactly, so a line of seven numbers fails a six-number header.
  if (!ParseMatNumberLine(Line, Numbers, Count) || Count != static_cast<size_t>(N)) return false;
  for (int k = 0; k < N; ++k) {
    const double V = Numbers[static_cast<size_t>(k)];
    // The negated range test also rejects NaN, and the trunc test rejects fractions such as 3.5.
    if (!(V >= INT32_MIN && V <= INT32_MAX) || std::trunc(V) != V) return false;
    Values[k] = static_cast<int>(V);
  }
  return true;
}

// DataID on one line of the data file: '%' and the bytes below 32 as %XX.
std::string EscapeLine(const std::string& Text) {
  std::string Out;
  for (const char C : Text) {
    const auto B = static_cast<unsigned char>(C);
    // Control bytes are escaped so the identifier stays on one line. '%' is escaped too so that
    // unescaping cannot mistake a literal '%' for an escape; each becomes '%' plus the kDigits
    // entries of its high and low nibble.
    if (B < 32 || C == '%') {
      Out += '%';
      Out += hex::kDigits[B >> 4];
      Out += hex::kDigits[B & 15];
    } else {
      Out += C;
    }
  }
  return Out;
}

std::string UnescapeLine(const std::string& Text) {
  std::string Out;
  for (size_t i = 0; i < Text.size(); ++i) {
    // Both digits must lie inside the text; a '%' not followed by two valid digits is kept as it
    // is.
    if (Text[i] == '%' && i + 2 < Text.size()) {
      const int Hi = hex::DigitValue(Text[i + 1]), Lo = hex::DigitValue(Text[i + 2]);
      if (Hi >= 0 && Lo >= 0) {
        Out += static_cast<char>(Hi * 16 + Lo);
        i += 2;
        continue;
      }
    }
    Out += Text[i];
  }
  return Out;
}

// Takes the six header numbers: the stored block is empty (0 values) or inside the
// stored size.
bool TakeHeader(const int* H, TMatDataBlock& B) {
  const int Nc = H[0], Nr = H[1], LoC = H[2], LoR = H[3], HiC = H[4], HiR = H[5];
  if (Nc < 0 || Nr < 0) return false;
  B.NCol = Nc;
  B.NRow = Nr;
  B.LoC = LoC;
  B.LoR = LoR;
  // A reversed pair in either direction means an empty block, which is how the written form (1, 1,
  // 0, 0) reads back.
  if (HiC < LoC || HiR < LoR) {
    B.NBlockCols = B.NBlockRows = 0;
    return true;
  }
  // A non-empty block must lie inside the stored size: Nc = 5 with columns 4..6 is refused.
  if (LoC < 1 || HiC > Nc || LoR < 1 || HiR > Nr) return false;
  B.NBlockCols = HiC - LoC + 1;
  B.NBlockRows = HiR - LoR + 1;
  return true;
}

// The written form of a block: a reversed pair gives the empty block (1, 1, 0, 0).
void NormaliseBlock(int& LoC, int& LoR, int& HiC, int& HiR) {
  if (HiC < LoC || HiR < LoR) {
    LoC = LoR = 1;
    HiC = HiR = 0;
  }
}

}  // namespace

int64_t MatFileSize(const std::string& FileName) {
  std::error_code Ec;
  const auto Size = std::filesystem::file_size(FileName, Ec);
  // The error-code overload avoids exceptions; a missing file gives 0, which fails the size check
  // for any non-empty block.
  return Ec ? 0 : static_cast<int64_t>(Size);
}

bool ParseMatNumberLine(const std::string& Line, std::vector<double>& Out, size_t& Count) {
  Count = 0;
  size_t i = 0;
  // A blank line yields Count 0 and true. Values parsed before a bad token stay in Out.
  while (i < Line.size()) {
    while (i < Line.size() && IsBlank(Line[i])) ++i;
    if (i >= Line.size()) break;
    const size_t Start = i;
    while (i < Line.size() && !IsBlank(Line[i])) ++i;
    double V = 0;
    if (!ParseMatValue(std::string_view(Line).substr(Start, i - Start), V)) return false;
    Out.push_back(V);
    ++Count;
  }
  return true;
}

// ---- data file ----

bool WriteMatDataFile(const std::string& FileName, int NCol, int NRow, int LoC, int LoR, int HiC, int HiR,
                      const std::string& DataID, bool IntegerValues, const TMatCellValue& Value) {
  // Normalising first keeps the header and the loops consistent; with (1, 1, 0, 0) no row line is
  // written.
  NormaliseBlock(LoC, LoR, HiC, HiR);
  TTextFile F;
  if (!F.Rewrite(FileName)) return false;
  F.WriteLine(std::to_string(NCol) + " " + std::to_string(NRow) + " " + std::to_string(LoC) + " " +
              std::to_string(LoR) + " " + std::to_string(HiC) + " " + std::to_string(HiR));
  F.WriteLine(EscapeLine(DataID));
  std::string Line;
  // Rows after a failed write are skipped.
  for (int r = LoR; r <= HiR && !F.WriteFailed(); ++r) {
    Line.clear();
    for (int c = LoC; c <= HiC; ++c) {
      if (c > LoC) Line += ' ';
      Line += FormatMatValue(Value(c, r), 0, IntegerValues ? 0 : -1);
    }
    F.WriteLine(Line);
  }
  return F.Close();
}

bool PlausibleLoadSize(int64_t Nc, int64_t Nr, int64_t NValues, size_t StoreCells) {
  // A 10000 x 10000 load carrying 100 values into an empty store has 100,000,000 cells, above 200
  // + 262144, and is refused.
  const int64_t Cells = std::max<int64_t>(Nc, 1) * std::max<int64_t>(Nr, 1);
  return Cells <= static_cast<int64_t>(StoreCells) || Cells <= 2 * NValues + kLoadGrowthSlack;
}

bool ReadMatDataFile(const std::string& FileName, TMatDataBlock& Block) {
  TTextFile F;
  if (!F.Reset(FileName)) return false;
  std::string Line;
  int H[6];
  if (!F.ReadLine(Line) || !ParseIntegers(Line, H, 6) || !TakeHeader(H, Block)) return false;
  if (!F.ReadLine(Block.DataID)) return false;
  Block.DataID = UnescapeLine(Block.DataID);
  // Every value takes at least a digit and a separator: a header claiming more values
  // than the file can hold is refused before anything is allocated.
  const int64_t NValues = static_cast<int64_t>(Block.NBlockCols) * Block.NBlockRows;
  // n values need at least n digits and n - 1 separators. A 1000 x 1000 block therefore needs a
  // file of at least 1,999,999 bytes.
  if (NValues > 0 && MatFileSize(FileName) < 2 * NValues - 1) return false;
  const size_t NR = static_cast<size_t>(Block.NBlockRows);
  std::vector<double> RowValues;
  Block.Values.assign(static_cast<size_t>(NValues), 0.0);
  for (size_t r = 0; r < NR; ++r) {
    RowValues.clear();
    size_t Count = 0;
    if (!F.ReadLine(Line) || !ParseMatNumberLine(Line, RowValues, Count) ||
        Count != static_cast<size_t>(Block.NBlockCols))
      return false;
    // Value c of file row r goes to c * NR + r. With NR = 3, row 1 and column 2 land at index 7.
    for (size_t c = 0; c < Count; ++c) Block.Values[c * NR + r] = RowValues[c];
  }
  return true;
}

// ---- stream record ----

void WriteMatRecord(TStream& OutStream, int NCol, int NRow, int LoC, int LoR, int HiC, int HiR,
                    const std::string& DataID, const TMatCellValue& Value) {
  NormaliseBlock(LoC, LoR, HiC, HiR);
  // The normalised empty block has HiC = 0 < LoC = 1, so no values are written.
  const size_t NValues = HiC < LoC ? 0 : static_cast<size_t>(HiC - LoC + 1) * static_cast<size_t>(HiR - LoR + 1);
  // The whole record is built in one buffer and written with a single WriteBuffer.
  std::vector<uint8_t> Bytes(6 * 10 + 4 + DataID.size() + NValues * 10);
  uint8_t* P = Bytes.data();
  for (const int V : {NCol, NRow, LoC, LoR, HiC, HiR}) {
    EncodeExtended(V, P);
    P += 10;
  }
  PutLE32(P, static_cast<int32_t>(DataID.size()));
  P += 4;
  std::memcpy(P, DataID.data(), DataID.size());
  P += DataID.size();
  // Columns run outer and rows inner, the column-major order that ReadMatRecord copies straight
  // into Values.
  for (int c = LoC; c <= HiC; ++c)
    for (int r = LoR; r <= HiR; ++r, P += 10) EncodeExtendedFromDouble(Value(c, r), P);
  OutStream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

bool ReadMatRecord(TStream& InStream, TMatDataBlock& Block) {
  // Moving to the end on failure leaves nothing of a bad record to be read as the next one.
  const auto Fail = [&InStream]() {
    InStream.Seek(0, TSeekOrigin::soEnd);
    return false;
  };
  int H[6];
  for (int& V : H) {
    bool End = false;
    const Extended X = ReadExtendedFromStream(InStream, End);
    if (End || !(X >= INT32_MIN && X <= INT32_MAX) || std::trunc(X) != X) return Fail();
    V = static_cast<int>(X);
  }
  bool End = false;
  const int32_t IDLength = ReadLongintFromStream(InStream, End);
  // The length is checked against the remaining bytes before the identifier is allocated.
  if (End || IDLength < 0 || IDLength > InStream.Remaining()) return Fail();
  Block.DataID.assign(static_cast<size_t>(IDLength), '\0');
  InStream.ReadBuffer(Block.DataID.data(), IDLength);
  if (!TakeHeader(H, Block)) return Fail();
  const int64_t NValues = static_cast<int64_t>(Block.NBlockCols) * Block.NBlockRows;
  // Dividing instead of multiplying keeps NValues * 10 from overflowing; 95 remaining bytes allow
  // 9 values.
  if (NValues > InStream.Remaining() / 10) return Fail();
  std::vector<uint8_t> Bytes(static_cast<size_t>(NValues) * 10);
  InStream.ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Block.Values.resize(static_cast<size_t>(NValues));
  for (size_t k = 0; k < Block.Values.size(); ++k) Block.Values[k] = DecodeExtendedToDouble(&Bytes[k * 10]);
  return true;
}

}  // namespace nuv
