// Fuzz target: the scanners and validators of the number and text conversions, with a
// fuzzed start position. A scan either fails (result 0, position unchanged) or moves
// the position forward to at most one past the end of the text.
// Input: the option byte gives the position (Options - 2, so -2..253) and picks the
// flags; the body is "text" or "text\0date pattern" for ScanDateTime.
#include "FuzzCommon.h"

namespace {

// Checks the common rules of a scan that started at Start and returned Value.
template <class T>
void CheckScan(T Value, int Start, int Position, int Length) {
  if (Position == Start) {
    NUV_FUZZ_CHECK(Value == T(0));
  } else {
    NUV_FUZZ_CHECK(Start >= 1 && Position > Start && Position <= Length + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace nuv;
  const nuvfuzz::TInput In(Data, Size);
  const size_t Zero = In.Body.find('\0');
  const std::string Text = In.Body.substr(0, Zero);
  const std::string Pattern = Zero == std::string::npos ? std::string("dd.mm.yyyy hh:nn:ss") : In.Body.substr(Zero + 1);
  const int Start = static_cast<int>(In.Options) - 2, Length = static_cast<int>(Text.size());
  const bool Flag = In.Option(0);
  const int Sep = In.Options % 5 - 1;  // -1..3: both ends outside TDecPSep too

  // Runs one scan from Start and checks the common rules on its result.
  const auto Check = [&](auto Scan) {
    int P = Start;
    const auto Value = Scan(P);
    CheckScan(Value, Start, P, Length);
    return P;
  };
  Check([&](int& P) { return ScanHex(Text, P); });
  Check([&](int& P) { return ScanOctal(Text, P); });
  Check([&](int& P) { return ScanBin(Text, P); });
  Check([&](int& P) { return ScanDecimal(Text, P); });
  Check([&](int& P) { return ScanFPNum(Text, Flag, Sep, P); });
  int Format = 7;
  const int After = Check([&](int& P) { return ScanDegrees(Text, P, Flag, Format); });
  NUV_FUZZ_CHECK(After == Start ? Format == -1 : Format >= 0 && Format <= 2);
  for (const int Language : {0, 1, 9})
    Check([&](int& P) { return ScanDateTime(Text, Pattern, static_cast<TLanguage>(Language), P); });
  const TDecPSep DecPSep = static_cast<TDecPSep>(Sep);
  (void)IsValidDouble(Text, Flag, DecPSep);
  (void)IsValidFPNum(Text, DecPSep);
  // A valid text scans completely (from its first non-blank character).
  const size_t First = Text.find_first_not_of(" \t");
  const int From = First == std::string::npos ? 1 : static_cast<int>(First) + 1;
  const size_t Last = Text.find_last_not_of(" \t");
  const int End = Last == std::string::npos ? 1 : static_cast<int>(Last) + 2;
  const auto ScansTo = [&](auto Scan) {
    int Q = From;
    Scan(Q);
    return Q == End;
  };
  if (IsValidHex(Text)) NUV_FUZZ_CHECK(ScansTo([&](int& Q) { return ScanHex(Text, Q); }));
  if (IsValidOct(Text)) NUV_FUZZ_CHECK(ScansTo([&](int& Q) { return ScanOctal(Text, Q); }));
  if (IsValidBin(Text)) NUV_FUZZ_CHECK(ScansTo([&](int& Q) { return ScanBin(Text, Q); }));
  if (IsValidDecInt(Text)) NUV_FUZZ_CHECK(ScansTo([&](int& Q) { return ScanDecimal(Text, Q); }));
  return 0;
}
