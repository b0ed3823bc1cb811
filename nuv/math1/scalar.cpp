#include "nuv/math1/scalar.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>
#include <utility>

#include "nuv/platform/Exceptions.h"

namespace nuv {

namespace {

// ---- constant tables ----

constexpr int kLargestTabulatedPrime = 46337;

// The first 4792 primes (2 .. 46337) by a sieve of Eratosthenes at compile time.
constexpr std::array<int, NumberOfTabulatedPrimes> MakePrimeTable() {
  std::array<bool, kLargestTabulatedPrime + 1> Composite{};
  std::array<int, NumberOfTabulatedPrimes> Primes{};
  size_t Count = 0;
  for (int i = 2; i <= kLargestTabulatedPrime; ++i) {
    if (Composite[static_cast<size_t>(i)]) continue;
    if (Count < Primes.size()) Primes[Count] = i;
    ++Count;
    if (i > kLargestTabulatedPrime / i) continue;  // i * i beyond the table: nothing to strike
    for (int j = i * i; j <= kLargestTabulatedPrime; j += i) Composite[static_cast<size_t>(j)] = true;
  }
  return Count == Primes.size() ? Primes : std::array<int, NumberOfTabulatedPrimes>{};
}

constexpr std::array<int, NumberOfTabulatedPrimes> kPrimes = MakePrimeTable();
static_assert(kPrimes[0] == 2 && kPrimes[NumberOfTabulatedPrimes - 1] == kLargestTabulatedPrime,
              "the prime table must hold exactly the primes 2 .. 46337");

// Entry i holds the eight bits of i in reverse order.
constexpr std::array<uint8_t, 256> MakeBitReversalTable() {
  std::array<uint8_t, 256> Table{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 1 << (7 - b);
    Table[static_cast<size_t>(i)] = static_cast<uint8_t>(r);
  }
  return Table;
}

constexpr std::array<uint8_t, 256> kBitReversal = MakeBitReversalTable();

// The degree step table, 1-based (entry 0 unused).
constexpr int kDegreeSteps[13] = {0, 1, 2, 3, 5, 10, 15, 20, 30, 60, 90, 180, 360};

int SaturateToInt(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

void CheckPolynomialOrder(std::span<const double> Coeffs, int Order) {
  if (Order < 0 || static_cast<size_t>(Order) >= Coeffs.size())
    throw ENUVMath1Error("Polynomial: invalid order of polynomial");
}

// Running-power sum of c[i] * u^i, i = 0..Order (Order already checked).
double RunningPowerSum(std::span<const double> Coeffs, int Order, double u) {
  double Sum = 0;
  double p = 1;
  for (int i = 0; i <= Order; ++i) {
    Sum = Sum + Coeffs[static_cast<size_t>(i)] * p;
    p = p * u;
  }
  return Sum;
}

// Common preparation of the 1-2-5 roundings: a = |x| > 0, L = ln(a)/ln(10) snapped to an
// integer within 1e-14, e = floor(L), m = 10^(L - e) in [1, 10).
struct T125Parts {
  int e;
  double m;
};

T125Parts Prepare125(double a) {
  double L = std::log(a) / std::log(10.0);
  const double R = std::nearbyint(L);
  if (std::fabs(L - R) < 1e-14) L = R;
  const int e = IntNeg(L);
  const double m = std::exp(std::log(10.0) * (L - e));
  return {e, m};
}

double Compose125(int e, double Sign, double Mantissa) { return std::pow(10.0, e) * Sign * Mantissa; }

// Mantissa rule rounding a positive mantissa up (strict greater-than tests).
double MantissaUp(double m) {
  if (m > 5) return 10;
  if (m > 2) return 5;
  if (m > 1) return 2;
  return 1;
}

// Mantissa rule rounding a positive mantissa down (strict less-than tests).
double MantissaDown(double m) {
  if (m < 2) return 1;
  if (m < 5) return 2;
  if (m < 10) return 5;
  return 10;
}

// Moves FirstTick by Distance while it lies before Low (by more than a thousandth of
// a step) in direction d. Stops when a step no longer changes FirstTick and after at
// most 1000 steps; from the starting tick used by CalcScalePars at most a few steps are
// needed unless the span is below the extended resolution of Low.
void AdvanceFirstTick(Extended d, Extended Low, Extended Distance, Extended& FirstTick) {
  const Extended Tolerance = 0.001L * std::fabs(Distance);
  for (int Step = 0; Step < 1000 && d * (Low - FirstTick) > Tolerance; ++Step) {
    const Extended Next = FirstTick + Distance;
    if (Next == FirstTick) break;
    FirstTick = Next;
  }
}

}  // namespace

// ---- polynomials ----

double Polynomial(std::span<const double> Coeffs, int Order, double x) {
  CheckPolynomialOrder(Coeffs, Order);
  return RunningPowerSum(Coeffs, Order, x);
}

double CenteredPolynomial(std::span<const double> Coeffs, int Order, double Center, double x) {
  CheckPolynomialOrder(Coeffs, Order);
  return RunningPowerSum(Coeffs, Order, x - Center);
}

// ---- integers as text, geometry ----

std::string Decimal(int Value, uint8_t Digits) {
  const size_t Count = Digits == 0 ? 1 : Digits;
  uint64_t Magnitude = Value < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(Value))
                                 : static_cast<uint64_t>(Value);
  std::string Text(Count, '0');
  for (size_t i = Count; i > 0 && Magnitude != 0; --i) {
    Text[i - 1] = static_cast<char>('0' + Magnitude % 10);
    Magnitude /= 10;
  }
  return Value < 0 ? "-" + Text : Text;
}

double AngleToXAxis(double dx, double dy) {
  constexpr double Pi = std::numbers::pi;
  double Angle;
  if (dx == 0)
    Angle = dy > 0 ? Pi / 2 : 3 * Pi / 2;
  else if (dx > 0)
    Angle = std::atan(dy / dx);
  else
    Angle = std::atan(dy / dx) + Pi;
  if (Angle < 0) Angle += 2 * Pi;
  if (Angle > 2 * Pi) Angle -= 2 * Pi;
  return Angle;
}

int DistFromRect(TPoint Point, TRect Rectangle) {
  const int64_t X = Point.X, Y = Point.Y;
  const int64_t Left = Rectangle.Left, Top = Rectangle.Top, Right = Rectangle.Right, Bottom = Rectangle.Bottom;
  if (Left < X && X < Right) {
    if (Y < Top) return SaturateToInt(Top - Y);
    if (Y > Bottom) return SaturateToInt(Y - Bottom);
    return 0;
  }
  if (Top < Y && Y < Bottom) {
    if (X < Left) return SaturateToInt(Left - X);
    if (X > Right) return SaturateToInt(X - Right);
    return 0;
  }
  // Corner region: the nearest of the corners (Left, Top), (Right, Bottom),
  // (Left, Bottom), (Right, Top), each distance rounded to an integer.
  const int64_t Corners[4][2] = {{Left, Top}, {Right, Bottom}, {Left, Bottom}, {Right, Top}};
  int Best = std::numeric_limits<int>::max();
  for (const auto& Corner : Corners) {
    const double dx = static_cast<double>(Corner[0] - X);
    const double dy = static_cast<double>(Corner[1] - Y);
    const int Dist = RoundToInt(std::sqrt(dx * dx + dy * dy));
    if (Dist < Best) Best = Dist;
  }
  return Best;
}

// ---- bits ----

bool CheckPowerOfTwo(uint32_t x) { return (x & (x - 1)) == 0; }

uint8_t BitReversal(uint8_t b) { return kBitReversal[b]; }

int DecodeBit(int BitNum) { return BitNum >= 0 && BitNum <= 7 ? 1 << BitNum : 0; }

int DecodeLong(int BitNum) {
  return BitNum >= 0 && BitNum <= 31 ? static_cast<int>(uint32_t{1} << BitNum) : 0;
}

int EncodeLong(uint32_t Mask) { return Mask == 0 ? 31 : std::countr_zero(Mask); }

int CountBits(uint8_t b) { return std::popcount(b); }

uint16_t GrayCode(uint16_t w) { return static_cast<uint16_t>(w ^ (w >> 1)); }

// ---- primes and fractions ----

int ListOfPrimes(int Index) {
  if (Index < 1 || Index > NumberOfTabulatedPrimes) return 0;
  return kPrimes[static_cast<size_t>(Index - 1)];
}

bool IsPrime(int n) {
  // |n| as an unsigned 32-bit number, so that the most negative integer has one too.
  const uint32_t Magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const uint32_t Limit = static_cast<uint32_t>(std::sqrt(static_cast<double>(Magnitude)));
  for (uint32_t d = 2; d <= Limit; ++d)
    if (Magnitude % d == 0) return false;
  return true;
}

TIntArray FindPrimeFactors(int n) {
  TIntArray Factors;
  if (n < 2) return Factors;
  // The bound belongs to the given n and is not lowered as n is divided; compared in
  // floating point, so no square of a prime is ever formed.
  const int Limit = static_cast<int>(std::sqrt(static_cast<double>(n)));
  int Rest = n;
  for (int i = 0; i < NumberOfTabulatedPrimes && kPrimes[static_cast<size_t>(i)] <= Limit; ++i) {
    const int p = kPrimes[static_cast<size_t>(i)];
    while (Rest % p == 0) {
      Factors.push_back(p);
      Rest /= p;
    }
  }
  if (Rest > 1) Factors.push_back(Rest);
  return Factors;
}

void CancelFraction(int& Numerator, int& Denominator) {
  // Dividing both by every common divisor until none is left ends exactly at the
  // division by the greatest common divisor; Euclid's algorithm finds it directly.
  if (Numerator == 0 || Denominator == 0) return;
  const int64_t N = Numerator, D = Denominator;
  const int64_t Divisor = std::gcd(N < 0 ? -N : N, D < 0 ? -D : D);
  if (Divisor < 2) return;
  Numerator = static_cast<int>(N / Divisor);
  Denominator = static_cast<int>(D / Divisor);
}

double InterpolZofXYRect(double z1, double z2, double z3, double z4, double rx, double ry) {
  const double a = z1 + (z3 - z1) * rx;
  const double b = z2 + (z4 - z2) * rx;
  return a + (b - a) * ry;
}

// ---- angles ----

double CanonicalAngleRadians(double x) {
  constexpr double Pi = std::numbers::pi;
  if (x > 2 * Pi) {
    const double q = x / 2 / Pi;
    x = (q - std::trunc(q)) * 2 * Pi;
  }
  if (x < -2 * Pi) {
    const double q = -x / 2 / Pi;
    x = (q - std::trunc(q)) * (-2 * Pi);
  }
  if (x > Pi) x -= 2 * Pi;
  if (x < -Pi) x += 2 * Pi;
  return x;
}

double CanonicalAngleDegrees(double x) {
  if (x > 360) {
    const double q = x / 360;
    x = (q - std::trunc(q)) * 360;
  }
  if (x < -360) {
    const double q = -x / 360;
    x = (q - std::trunc(q)) * -360;
  }
  if (x > 180) x -= 360;
  if (x < -180) x += 360;
  return x;
}

// ---- logarithms and elementary functions ----

double lg(double x) {
  if (x <= 0) throw EMathError("logarithm: invalid argument");
  return static_cast<double>(std::log(static_cast<Extended>(x)) / std::log(10.0L));
}

double ld(double x) {
  if (x <= 0) throw EMathError("logarithm: invalid argument");
  return static_cast<double>(std::log(static_cast<Extended>(x)) / std::log(2.0L));
}

double sinh(double x) {
  const double e = std::exp(x);
  return (e - 1 / e) * 0.5;
}

double cosh(double x) {
  const double e = std::exp(x);
  return (e + 1 / e) * 0.5;
}

double tgh(double x) { return 1 - 2 / (std::exp(2 * x) + 1); }

double tg(double x) {
  const double c = std::cos(x);
  if (c == 0) throw EMathError("tangens overflow");
  return std::sin(x) / c;
}

double cot(double x) {
  const double s = std::sin(x);
  if (s == 0) throw EMathError("cotangens overflow");
  return std::cos(x) / s;
}

// ---- comparisons ----

double Min(double a, double b) { return a > b ? b : a; }

double Max(double a, double b) { return a < b ? b : a; }

int Signum(double x) { return x < 0 ? -1 : 1; }

bool WithinBounds(double Value, double Bound1, double Bound2) {
  if (Bound1 > Bound2) std::swap(Bound1, Bound2);
  return Bound1 <= Value && Value <= Bound2;
}

bool WithinRect(TPointDouble Point, TRectDouble Rectangle) {
  if (Rectangle.Left > Rectangle.Right) std::swap(Rectangle.Left, Rectangle.Right);
  if (Rectangle.Bottom > Rectangle.Top) std::swap(Rectangle.Top, Rectangle.Bottom);
  return Rectangle.Left <= Point.X && Point.X <= Rectangle.Right && Rectangle.Bottom <= Point.Y &&
         Point.Y <= Rectangle.Top;
}

// r = x rounded to the nearest integer (halves to even); the step to r + 1 or r - 1 is
// taken in extended precision, so saturation cannot overflow.
int IntPos(double x) {
  if (std::isnan(x)) return 0;
  const Extended r = std::nearbyint(static_cast<Extended>(x));
  return RoundToInt(x > r ? r + 1 : r);
}

int IntNeg(double x) {
  if (std::isnan(x)) return 0;
  const Extended r = std::nearbyint(static_cast<Extended>(x));
  return RoundToInt(x < r ? r - 1 : r);
}

double EuclideanDistance(double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

// ---- 1-2-5 rounding and plot scales ----

double Round125(double x) {
  if (!std::isfinite(x) || x == 0) return x == 0 ? 0.0 : x;
  const double Sign = x < 0 ? -1 : 1;
  const T125Parts P = Prepare125(std::fabs(x));
  double Mantissa;
  if (P.m < 1.5)
    Mantissa = 1;
  else if (P.m < 3)
    Mantissa = 2;
  else if (P.m < 8)
    Mantissa = 5;
  else
    Mantissa = 10;
  return Compose125(P.e, Sign, Mantissa);
}

double RoundPos125(double x) {
  if (!std::isfinite(x) || x == 0) return x == 0 ? 0.0 : x;
  const T125Parts P = Prepare125(std::fabs(x));
  return x > 0 ? Compose125(P.e, 1, MantissaUp(P.m)) : Compose125(P.e, -1, MantissaDown(P.m));
}

double RoundNeg125(double x) {
  if (!std::isfinite(x) || x == 0) return x == 0 ? 0.0 : x;
  const T125Parts P = Prepare125(std::fabs(x));
  return x > 0 ? Compose125(P.e, 1, MantissaDown(P.m)) : Compose125(P.e, -1, MantissaUp(P.m));
}

void CalcScalePars(int NTicks, Extended Low, Extended High, Extended& FirstTick, Extended& Distance,
                   uint16_t& NSubTicks) {
  if (Low == High) {
    FirstTick = Low;
    Distance = 0;
    NSubTicks = 1;
    return;
  }
  const Extended d = Low < High ? 1 : -1;
  if (NTicks == 0) {
    Distance = 1;
    FirstTick = std::trunc(Low) - 1;
    AdvanceFirstTick(d, Low, Distance, FirstTick);
    NSubTicks = std::fabs(High - Low) > 10 ? 1 : 5;
    return;
  }
  const Extended Ln10 = std::log(10.0L);
  Extended g = std::log(std::fabs(Low - High) / static_cast<Extended>(NTicks)) / Ln10;
  Extended h = g - std::trunc(g);
  if (std::fabs(h) < 1e-10L || std::fabs(h) > 0.9999999999L) {
    h = 0;
    g = std::nearbyint(g);
  }
  if (g < 0 && h != 0) g = g - 1;
  if (h < 0) h = h + 1;
  const Extended Log2 = std::log(2.0L) / Ln10;
  const Extended Log5 = std::log(5.0L) / Ln10;
  if (h < Log2 + 1e-10L) {
    g = std::trunc(g);
    NSubTicks = 5;
  } else if (h < Log5 + 1e-10L) {
    g = std::trunc(g) + Log2;
    NSubTicks = 4;
  } else {
    g = std::trunc(g) + Log5;
    NSubTicks = 5;
  }
  Distance = d * std::exp(g * Ln10);
  FirstTick = (std::trunc(Low / Distance) - 1) * Distance;
  AdvanceFirstTick(d, Low, Distance, FirstTick);
}

void RoundDegrees(int& Degrees, int& Minutes, int& Seconds, bool Up) {
  if (Degrees < 0 || Minutes < 0 || Seconds < 0) {
    Degrees = Minutes = Seconds = 0;
    return;
  }
  if (Minutes > 59) Minutes = 59;
  if (Seconds > 59) Seconds = 59;
  const double x = Minutes / 60.0 + Degrees + Seconds / 3600.0;
  if (Degrees > 0) {
    Minutes = Seconds = 0;
    int i;
    if (Up) {
      i = 1;
      while (i < 12 && kDegreeSteps[i] < x) ++i;
    } else {
      i = 12;
      while (i > 1 && kDegreeSteps[i] > x) --i;
    }
    Degrees = kDegreeSteps[i];
  } else if (Minutes > 0 || Seconds > 0) {
    // Minutes (entries 1..9 in units of 1/60 degree) or seconds (in units of 1/3600).
    const bool InMinutes = Minutes > 0;
    const double Unit = InMinutes ? 60.0 : 3600.0;
    int i;
    if (Up) {
      i = 1;
      while (i < 9 && kDegreeSteps[i] / Unit < x) ++i;
    } else {
      i = 9;
      while (i > 1 && kDegreeSteps[i] / Unit > x) --i;
    }
    const bool Carry = Up && i == 9;  // 60 units: one unit of the next larger kind
    if (InMinutes) {
      Seconds = 0;
      if (Carry) {
        Degrees = 1;
        Minutes = 0;
      } else {
        Minutes = kDegreeSteps[i];
      }
    } else if (Carry) {
      Minutes = 1;
      Seconds = 0;
    } else {
      Seconds = kDegreeSteps[i];
    }
  }
}

// ---- miscellaneous ----

int StrToIntDefault(const std::string& Text, int Default) {
  if (Text.empty()) return Default;
  int Value = 0;
  return TryStrToInt(Text, Value) ? Value : Default;
}

Extended Factorial(int n) {
  if (n < 0) throw ENUVMath1Error("Factorial: negative argument");
  if (n > 1000) throw ENUVMath1Error("Factorial: argument too big");
  Extended Product = 1;
  for (int i = 2; i <= n; ++i) Product *= i;
  return Product;
}

}  // namespace nuv
