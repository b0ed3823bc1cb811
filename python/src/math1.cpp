// File: python/src/math1.cpp
// Scalar numerics, number and text conversion, and random numbers of the foundation
// module; the process-wide uniform generator.
#include "common.h"

namespace nuvpy {

namespace {

// A scanner Scan(text, position) as (value, new position); Position is 1-based.
template <class F>
py::object Scanned(F&& Scan, const std::string& Text, int Position) {
  // Scan takes Position by reference and advances it past the number. Position is this function's
  // own copy, so the caller's value is untouched, and the advanced value is packed on the next
  // line.
  auto V = Scan(Text, Position);
  // Value and Position are paired in one record. On failure the docstring promises value 0 and the
  // position left at its start.
  return NamedResult("Scanned", {"Value", "Position"})(V, Position);
}

// The macro is a string literal, so appending it to each Scan docstring joins the two at compile
// time.
#define NUV_SCAN_DOC                                                                          \
  "\n\nArgs: Text (str), Position (int, 1-based start).\n"                                    \
  "Returns: Scanned(Value, Position): the value (0 on failure) and the position after the \n" \
  "number (unchanged on failure)."

}  // namespace

// Registers the scalar numerics, the number and text converters and the random generators on m.
void InitMath1(py::module_& m) {
  // The series goes 1, 2, 5, 10, ... per decade: 3.4 rounds to the nearest member, 2 per the
  // docstring.
  m.def("Round125", py::vectorize(&nuv::Round125), py::arg("x"),
        "The nearest member of the 1-2-5 series (1, 2, 5, 10, 20, ...).\n\nArgs: x.\nReturns: float or ndarray.");
  // Rounds upward within the series: 3.4 gives 5 and 5 stays 5.
  m.def("RoundPos125", py::vectorize(&nuv::RoundPos125), py::arg("x"),
        "The 1-2-5 member at or above x.\n\nArgs: x.\nReturns: float or ndarray.");
  // Rounds downward within the series: 3.4 gives 2.
  m.def("RoundNeg125", py::vectorize(&nuv::RoundNeg125), py::arg("x"),
        "The 1-2-5 member at or below x.\n\nArgs: x.\nReturns: float or ndarray.");
  m.def(
      "CalcScalePars",
      [](int NTicks, double Low, double High) {
        // The outputs are nuv::Extended and are narrowed to double on return, so any extra
        // precision is dropped.
        nuv::Extended First = 0, Dist = 0;
        // Sub is the number of sub-ticks between two main ticks.
        uint16_t Sub = 0;
        // First is the first tick value and Dist the spacing of the ticks, chosen in 1-2-5 steps
        // so that Low to High spans about NTicks intervals.
        nuv::CalcScalePars(NTicks, Low, High, First, Dist, Sub);
        return NamedResult("ScalePars", {"FirstTick", "Distance", "NSubTicks"})(static_cast<double>(First),
                                                                                static_cast<double>(Dist), Sub);
      },
      py::arg("NTicks"), py::arg("Low"), py::arg("High"),
      "Plot scale from Low towards High with about NTicks intervals (1-2-5 steps).\n\n"
      "Args: NTicks (int), Low, High (float).\nReturns: ScalePars(FirstTick, Distance, NSubTicks).");
  // A vectorized call over an array fails as a whole when any element is <= 0, because the
  // NUVError propagates out of the loop.
  m.def("lg", py::vectorize(&nuv::lg), py::arg("x"),
        "Decimal logarithm, exact for powers of ten (NUVError for x <= 0).\n\nReturns: float or ndarray.");
  m.def("ld", py::vectorize(&nuv::ld), py::arg("x"),
        "Binary logarithm, exact for powers of two (NUVError for x <= 0).\n\nReturns: float or ndarray.");
  m.def("tg", py::vectorize(&nuv::tg), py::arg("x"), "Guarded tangent.\n\nReturns: float or ndarray.");
  m.def("cot", py::vectorize(&nuv::cot), py::arg("x"), "Guarded cotangent.\n\nReturns: float or ndarray.");
  // The product is computed in extended precision and then narrowed to double. From 171! on it
  // exceeds the double range and becomes inf, while the callee itself rejects only n < 0 and n >
  // 1000.
  m.def(
      "Factorial", [](int n) { return static_cast<double>(nuv::Factorial(n)); }, py::arg("n"),
      "n! in extended precision, rounded to float (inf beyond 170!; Math1Error for n < 0 or n > 1000).\n\n"
      "Returns: float.");
  m.def("IsPrime", &nuv::IsPrime, py::arg("n"), "Whether n is prime.\n\nReturns: bool.");
  // Repeated factors appear once per power: 12 gives [2, 2, 3].
  m.def("FindPrimeFactors", &nuv::FindPrimeFactors, py::arg("n"),
        "Prime factors in ascending order with repetition.\n\nReturns: list of int.");
  m.def(
      "CancelFraction",
      [](int Num, int Den) {
        // Num and Den are the lambda's own copies and are reduced in place. Python ints cannot be
        // changed through a reference, so both come back as a new tuple: (6, 8) gives (3, 4).
        nuv::CancelFraction(Num, Den);
        return py::make_tuple(Num, Den);
      },
      py::arg("Numerator"), py::arg("Denominator"),
      "Divides numerator and denominator by their gcd.\n\nReturns: (Numerator, Denominator).");
  m.def(
      "Polynomial",
      [](py::handle Coeffs, int Order, double x) {
        // DoubleArray converts the coefficients. C holds the buffer that the span below points
        // into, and it lives until the lambda returns.
        auto C = DoubleArray(Coeffs);
        // The span carries the coefficient count, so Polynomial can check Order against it; an
        // invalid order raises Math1Error.
        return nuv::Polynomial(std::span<const double>(C.data(), static_cast<size_t>(C.size())), Order, x);
      },
      py::arg("Coeffs"), py::arg("Order"), py::arg("x"),
      "Sum of Coeffs[i] x^i for i = 0..Order (Math1Error for an invalid order).\n\nReturns: float.");
  m.def(
      "CenteredPolynomial",
      [](py::handle Coeffs, int Order, double Center, double x) {
        // Same conversion as for Polynomial; the buffer outlives the call.
        auto C = DoubleArray(Coeffs);
        // The terms are powers of (x - Center), so Coeffs [1, 2] with Center 3 at x = 5 gives 1 +
        // 2 * 2 = 5.
        return nuv::CenteredPolynomial(std::span<const double>(C.data(), static_cast<size_t>(C.size())), Order, Center,
                                       x);
      },
      py::arg("Coeffs"), py::arg("Order"), py::arg("Center"), py::arg("x"),
      "Sum of Coeffs[i] (x - Center)^i for i = 0..Order.\n\nReturns: float.");

  // Digits sets the number of hex digits written.
  m.def("Hex", &nuv::Hex, py::arg("Value"), py::arg("Digits"), "Hexadecimal text with Digits digits.\n\nReturns: str.");
  m.def("Octal", &nuv::Octal, py::arg("Value"), py::arg("Digits"), "Octal text.\n\nReturns: str.");
  m.def("Bin", &nuv::Bin, py::arg("Value"), py::arg("Digits"), "Binary text.\n\nReturns: str.");
  m.def("Roman", &nuv::Roman, py::arg("Value"), "Roman numeral.\n\nReturns: str.");
  m.def("EEngStr", &nuv::EEngStr, py::arg("x"), py::arg("Digits"),
        "Engineering notation with SI prefix: EEngStr(4700, 2) = '4.7k', EEngStr(4700, -2) = '4k7'.\n\n"
        "Returns: str.");
  m.def("strf", &nuv::strf, py::arg("x"), py::arg("Width"), py::arg("Decimals"),
        "Fixed-point text of width Width.\n\nReturns: str.");
  m.def("MakeEFormat", &nuv::MakeEFormat, py::arg("x"), py::arg("TotalWidth"), py::arg("SigDigits"),
        "Scientific text with a 0.ddd mantissa.\n\nReturns: str.");
  // The lambda pins the one-argument call of FPNumToHex.
  m.def(
      "FPNumToHex", [](double x) { return nuv::FPNumToHex(x); }, py::arg("Value"),
      "The bits of a double as 16 hexadecimal digits.\n\nReturns: str.");
  // Reads the 16-digit form that FPNumToHex writes.
  m.def("HexToDouble", &nuv::HexToDouble, py::arg("Text"), "The double of 16 hexadecimal digits.\n\nReturns: float.");
  // Each Scan binding passes the nuv scanner itself to Scanned and relies on its (text, position
  // by reference) shape.
  m.def(
      "ScanHex", [](const std::string& T, int P) { return Scanned(nuv::ScanHex, T, P); }, py::arg("Text"),
      py::arg("Position") = 1, "Reads a hexadecimal number (32-bit pattern)." NUV_SCAN_DOC);
  // Same pattern as ScanHex with the octal scanner.
  m.def(
      "ScanOctal", [](const std::string& T, int P) { return Scanned(nuv::ScanOctal, T, P); }, py::arg("Text"),
      py::arg("Position") = 1, "Reads an octal number." NUV_SCAN_DOC);
  // Same pattern with the binary scanner.
  m.def(
      "ScanBin", [](const std::string& T, int P) { return Scanned(nuv::ScanBin, T, P); }, py::arg("Text"),
      py::arg("Position") = 1, "Reads a binary number." NUV_SCAN_DOC);
  // Same pattern with the decimal integer scanner.
  m.def(
      "ScanDecimal", [](const std::string& T, int P) { return Scanned(nuv::ScanDecimal, T, P); }, py::arg("Text"),
      py::arg("Position") = 1, "Reads a decimal integer." NUV_SCAN_DOC);
  m.def(
      "ScanFPNum",
      [](const std::string& T, bool AllowExp, int Sep, int P) {
        // ScanFPNum takes two more arguments, so this inner lambda adapts it to the two-argument
        // shape Scanned expects, capturing AllowExp and Sep by reference.
        return Scanned([&](const std::string& Tx, int& Pos) { return nuv::ScanFPNum(Tx, AllowExp, Sep, Pos); }, T, P);
      },
      py::arg("Text"), py::arg("AllowExp") = true, py::arg("DecPSep") = 0, py::arg("Position") = 1,
      "Reads a decimal number; DecPSep 0 point, 1 comma, 2 either." NUV_SCAN_DOC);
  // Checks the whole text, unlike the Scan functions, which read from a position onward.
  m.def("IsValidDouble", &nuv::IsValidDouble, py::arg("Text"), py::arg("AllowExp"), py::arg("DecPSep"),
        "Whether the text is one decimal number.\n\nReturns: bool.");
  m.def("IsValidHex", &nuv::IsValidHex, py::arg("Text"), "Whether the text is one hexadecimal number.");
  m.def("IsValidDecInt", &nuv::IsValidDecInt, py::arg("Text"), "Whether the text is one decimal integer.");
  // export_values also places dsPoint, dsComma and dsBoth directly on the module. ScanFPNum takes
  // DecPSep as a plain int, as its docstring describes.
  py::enum_<nuv::TDecPSep>(m, "TDecPSep", "Decimal separator: point, comma or either.")
      .value("dsPoint", nuv::TDecPSep::dsPoint)
      .value("dsComma", nuv::TDecPSep::dsComma)
      .value("dsBoth", nuv::TDecPSep::dsBoth)
      .export_values();

  // Returns True with the given probability.
  m.def("BRandom", &nuv::BRandom, py::arg("Probability"), "Bernoulli draw.\n\nReturns: bool.");
  m.def("CRandom", &nuv::CRandom, py::arg("Location"), py::arg("Scale"), "Cauchy draw.\n\nReturns: float.");
  m.def("GRandom", &nuv::GRandom, "Standard normal draw (polar method).\n\nReturns: float.");
  // A Seed of 0 continues the running sequence; any other Seed restarts it.
  m.def("LongRand", &nuv::LongRand, py::arg("Seed") = 0,
        "Combined congruential generator (seed 0 continues).\n\nReturns: float.");
  m.def(
      "Random",
      [](py::object Range) -> py::object {
        // With no Range the call returns a float in [0, 1) from the process-wide generator.
        if (Range.is_none()) return py::float_(nuv::Random());
        // A Range that is not an int makes cast<int> raise, so the call fails instead of falling
        // back to a float.
        return py::int_(nuv::Random(Range.cast<int>()));
      },
      py::arg("Range") = py::none(),
      "The process-wide uniform generator: a float in [0, 1), or with Range an int in 0..Range-1.\n\n"
      "Returns: float or int.");
  // Resets the same process-wide generator that Random reads, so the sequence after a given Seed
  // repeats.
  m.def("RandSeed", &nuv::RandSeed, py::arg("Seed"), "Restarts the uniform generator from Seed.");
  // Seeds from the clock, so the sequence differs between runs.
  m.def("Randomize", &nuv::Randomize, "Seeds the uniform generator from the clock.");
}

}  // namespace nuvpy
