#include "nuv/base/AscHeader.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "nuv/platform/Runtime.h"
#include "nuv/platform/TextFile.h"

namespace nuv {

namespace {

constexpr size_t kMaxHeaderLine = 65536;

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// The words of Line up to the first word starting with ";" (the remark).
std::vector<std::string_view> Words(std::string_view Line) {
  std::vector<std::string_view> Result;
  size_t i = 0;
  while (i < Line.size()) {
    while (i < Line.size() && IsBlank(Line[i])) ++i;
    if (i >= Line.size() || Line[i] == ';') break;
    const size_t Start = i;
    while (i < Line.size() && !IsBlank(Line[i])) ++i;
    Result.push_back(Line.substr(Start, i - Start));
  }
  return Result;
}

// The first word of a count line as an integer; false when it is not one.
bool ParseCount(const std::string& Line, int& Count) {
  const std::vector<std::string_view> W = Words(Line);
  if (W.empty()) return false;
  for (const char C : W[0])
    if (!((C >= '0' && C <= '9') || C == '-' || C == '+')) return false;
  return TryStrToInt(W[0], Count);
}

bool ParseFlag(std::string_view Word, bool& Flag) {
  std::string Upper(Word);
  for (char& C : Upper)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  if (Upper == "TRUE") {
    Flag = true;
    return true;
  }
  if (Upper == "FALSE") {
    Flag = false;
    return true;
  }
  return false;
}

}  // namespace

int ReadHeaderOfASC(const std::string& FileName, std::string& Comment, int& NrColumns, int& NrRows,
                    bool& RowAttributes, bool& ColumnNames, bool& RowNames, bool& ColumnAttributes) {
  Comment.clear();
  NrColumns = 0;
  NrRows = 0;
  RowAttributes = ColumnNames = RowNames = ColumnAttributes = false;

  TTextFile F;
  if (!F.Reset(FileName)) return -1;
  std::string Lines[4];
  for (std::string& Line : Lines)
    if (!F.ReadLine(Line, kMaxHeaderLine)) return -2;
  F.Close();

  Comment = Lines[0];
  int Columns = 0, Rows = 0;
  if (!ParseCount(Lines[1], Columns) || Columns < 1) return -3;
  NrColumns = Columns;
  if (!ParseCount(Lines[2], Rows) || Rows < 0) return -3;
  NrRows = Rows;
  // Every value needs at least a digit and a separator: a header asking for more
  // values than the file holds is refused, so that readers never allocate for them.
  std::error_code Error;
  const auto FileSize = std::filesystem::file_size(FileName, Error);
  const int64_t NValues = static_cast<int64_t>(Columns) * (Rows > 0 ? Rows : 1);
  if (Error || 2 * NValues - 1 > static_cast<int64_t>(FileSize)) return -3;

  const std::vector<std::string_view> Flags = Words(Lines[3]);
  if (Flags.size() < 3 || Flags.size() > 4) return -4;
  bool Values[4] = {false, false, false, false};
  for (size_t i = 0; i < Flags.size(); ++i)
    if (!ParseFlag(Flags[i], Values[i])) return -4;
  RowAttributes = Values[0];
  ColumnNames = Values[1];
  RowNames = Values[2];
  ColumnAttributes = Values[3];
  return 0;
}

}  // namespace nuv
