// Prime table, primality test, factorisation and fraction cancelling.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "nuv/Nuv_math1.h"

namespace nuv {
namespace {

// kIntMin has no positive counterpart in int, so it probes every routine that might negate n or
// take its magnitude.
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// ListOfPrimes is 1-based: index 0, any negative index and any index past 4792 all return 0 rather
// than raising.
TEST(ListOfPrimes, TableBoundsAndKnownEntries) {
  EXPECT_EQ(ListOfPrimes(0), 0);
  EXPECT_EQ(ListOfPrimes(-1), 0);
  EXPECT_EQ(ListOfPrimes(4793), 0);
  EXPECT_EQ(ListOfPrimes(kIntMax), 0);
  EXPECT_EQ(ListOfPrimes(1), 2);
  EXPECT_EQ(ListOfPrimes(2), 3);
  EXPECT_EQ(ListOfPrimes(100), 541);    // the 100th prime
  EXPECT_EQ(ListOfPrimes(1000), 7919);  // the 1000th prime
  EXPECT_EQ(ListOfPrimes(4792), 46337);
  // 46337 is the largest prime below sqrt(2^31) = 46340.95.
  EXPECT_LT(46337.0 * 46337.0, 2147483648.0);
  // Together with the check above, this makes 46337 the last entry needed: 46338 to 46340 are
  // composite, so trial division by the table reaches the square root of every positive int.
  EXPECT_GT(46341.0 * 46341.0, 2147483648.0);
}

TEST(ListOfPrimes, HoldsEveryPrimeUpToTheLastOnce) {
  // Independent count: a plain trial-division walk over 2..46337.
  int Index = 1;
  // Each prime the walk finds must sit at the next index, so a gap, a duplicate or a composite in
  // the table fails at the first wrong index, which the message reports.
  for (int n = 2; n <= 46337; ++n) {
    bool Prime = true;
    for (int d = 2; d * d <= n; ++d)
      if (n % d == 0) {
        Prime = false;
        break;
      }
    if (!Prime) continue;
    ASSERT_EQ(ListOfPrimes(Index), n) << Index;
    ++Index;
  }
  // Index starts at 1 and is bumped after each match, so Index - 1 is the number of primes up to
  // 46337. It must equal the table length.
  EXPECT_EQ(Index - 1, 4792);
}

TEST(IsPrime, TrialDivisionRule) {
  struct Case {
    int n;
    bool Want;
  };
  // The sign of n is ignored and 0, 1 and -1 count as prime. kIntMin = -2^31 is even and so
  // composite. 2147117569 = 46337^2 checks that the last table prime is tried as a divisor.
  const Case Cases[] = {{0, true},      {1, true},     {-1, true},      {2, true},      {3, true},
                        {-3, true},     {4, false},    {9, false},      {-7, true},     {-9, false},
                        {25, false},    {46337, true}, {46339, false},  {kIntMax, true},  // 2^31 - 1
                        {kIntMin, false}, {2147483646, false}, {2147117569, false}};  // 46337^2
  for (const Case& C : Cases) EXPECT_EQ(IsPrime(C.n), C.Want) << C.n;
}

TEST(FindPrimeFactors, AscendingWithRepetition) {
  struct Case {
    int n;
    std::vector<int> Want;
  };
  // n below 2 gives an empty list, and factors come in ascending order with repetition. The last
  // case shows that a cofactor left over after dividing by every table prime is appended as the
  // final factor.
  const Case Cases[] = {
      {360, {2, 2, 2, 3, 3, 5}},
      {1, {}},
      {0, {}},
      {-12, {}},
      {kIntMin, {}},
      {2, {2}},
      {kIntMax, {kIntMax}},
      {2147483646, {2, 3, 3, 7, 11, 31, 151, 331}},
      {2147117569, {46337, 46337}},
      {1073741824, std::vector<int>(30, 2)},
      {2 * 1073741789, {2, 1073741789}},  // a prime cofactor above the table
  };
  for (const Case& C : Cases) EXPECT_EQ(FindPrimeFactors(C.n), C.Want) << C.n;
}

TEST(CancelFraction, ReducesInPlaceKeepingSigns) {
  struct Case {
    int Num, Den, WantNum, WantDen;
  };
  // Both parts are divided by their common divisor and keep their signs: 12/-18 becomes 2/-3 and
  // -6/-4 becomes -3/-2. A zero part leaves the pair unchanged, and kIntMin over 4 reduces by 4
  // without needing its magnitude as an int.
  const Case Cases[] = {
      {12, -18, 2, -3},
      {0, 5, 0, 5},
      {5, 0, 5, 0},
      {8, 32, 1, 4},
      {-6, -4, -3, -2},
      {7, 3, 7, 3},
      {1, 1, 1, 1},
      {kIntMin, 4, -536870912, 1},
      {kIntMin, kIntMin, -1, -1},
      {4, kIntMin, 1, -536870912},
      {kIntMax, kIntMax - 1, kIntMax, kIntMax - 1},  // large and coprime
      {2147483646, 1073741823, 2, 1},
      {2147117569, 46337 * 3, 46337, 3},
  };
  for (const Case& C : Cases) {
    int Num = C.Num, Den = C.Den;
    CancelFraction(Num, Den);
    EXPECT_EQ(Num, C.WantNum) << C.Num << '/' << C.Den;
    EXPECT_EQ(Den, C.WantDen) << C.Num << '/' << C.Den;
  }
}

}  // namespace
}  // namespace nuv
