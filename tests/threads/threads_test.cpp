// Several threads at once: eight threads run principal components, LU-based inversion
// and determinants (permutations of both signs), seeded random draws, k-means,
// hypothesis tests and Fourier transforms on data of their own, and each must get bit
// for bit what the same computation gives when it runs alone. A new thread starts from
// the random state the process starts with, and the process-wide progress counter
// loses no step. The tsan preset runs these tests under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include "nuv/nuvcalqpack.h"

namespace nuv {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 10;  // runs of the work per thread in the concurrent test

// Everything a computation produced, as bit patterns (so that -0.0 and NaN compare
// exactly too).
using TTrace = std::vector<uint64_t>;

void Put(TTrace& T, double V) { T.push_back(std::bit_cast<uint64_t>(V)); }

// Equal traces, or where the first difference is.
::testing::AssertionResult SameTrace(const TTrace& A, const TTrace& B) {
  const size_t N = std::min(A.size(), B.size());
  for (size_t i = 0; i < N; ++i)
    if (A[i] != B[i])
      return ::testing::AssertionFailure() << "value " << i << " differs: " << std::bit_cast<double>(A[i]) << " vs "
                                           << std::bit_cast<double>(B[i]);
  if (A.size() != B.size()) return ::testing::AssertionFailure() << A.size() << " vs " << B.size() << " values";
  return ::testing::AssertionSuccess();
}

// The draws that show the random state a thread starts from: the uniform generator,
// the congruential generator continuing its load-time state, and a normal pair.
TTrace StartDraws() {
  TTrace T;
  for (int i = 0; i < 3; ++i) Put(T, Random());
  Put(T, Random(1000));
  for (int i = 0; i < 3; ++i) Put(T, LongRand(0));
  for (int i = 0; i < 2; ++i) Put(T, GRandom());
  return T;
}

// Taken while the test program starts, before any test has drawn: the state of the
// process right after the library was loaded.
const TTrace kProcessStart = StartDraws();

// Smooth, thread-specific data: element (c, r) of a Cols x Rows matrix.
double DataValue(int Index, int c, int r) {
  return std::sin(0.37 * r * c + 0.11 * Index) * (c + 1) + 0.05 * r * (Index % 3 + 1) + c * std::cos(0.23 * r);
}

void PrincipalComponents(int Index, TTrace& T) {
  const int Cols = 3 + Index % 4, Rows = 25 + Index;
  TMatrix Data;
  Data.Resize(Cols, Rows);
  for (int c = 1; c <= Cols; ++c)
    for (int r = 1; r <= Rows; ++r) Data.SetElem(c, r, DataValue(Index, c, r));
  Put(T, CalcPrincComp(&Data, 0, 0, 0, 0, Index % 2 == 0 ? 1 : 2, true) ? 1 : 0);
  const int N = GetEigenSize();
  Put(T, N);
  for (int i = 1; i <= N; ++i)
    for (int k = 0; k <= N; ++k) Put(T, GetEigenResult(i, k));
  RemoveEigenMatrix();
}

// A strictly diagonally dominant matrix (positive determinant) with its rows rotated
// by Index places and, where needed, rows 1 and 2 exchanged as well, so that the row
// permutation is odd exactly for odd Index: the LU pivoting undoes it, and the
// determinants of neighbouring threads have opposite signs.
void LinearAlgebra(int Index, TTrace& T) {
  const int N = 4 + Index % 3;
  TMatrix A;
  A.Resize(N, N);
  for (int c = 1; c <= N; ++c)
    for (int r = 1; r <= N; ++r) {
      const int Row = (r - 1 + Index) % N + 1;  // row r of A is row Row of the dominant matrix
      A.SetElem(c, r, (c == Row ? 10.0 + Index : 0.0) + 1.0 / (c + Row + Index));
    }
  const bool RotationOdd = (N - 1) * Index % 2 == 1;  // a rotation by one place is an N-cycle
  if (RotationOdd != (Index % 2 == 1))
    for (int c = 1; c <= N; ++c) {
      const double X = A.Elem(c, 1);
      A.SetElem(c, 1, A.Elem(c, 2));
      A.SetElem(c, 2, X);
    }
  Put(T, A.Determinant());
  TMatrix L, U;
  Put(T, A.LUdecomposition(&L, &U) ? 1 : 0);
  Put(T, A.Determinant());  // the sign kept by the decomposition must be this thread's
  for (int c = 1; c <= N; ++c)
    for (int r = 1; r <= N; ++r) {
      Put(T, L.Elem(c, r));
      Put(T, U.Elem(c, r));
    }
  Put(T, A.Invert() ? 1 : 0);
  for (int c = 1; c <= N; ++c)
    for (int r = 1; r <= N; ++r) Put(T, A.Elem(c, r));
  Put(T, A.Determinant());
}

// Seeded draws of every kind. GRandom is called an even number of times, so that its
// cached partner value never carries over into the next run.
void RandomDraws(int Index, TTrace& T) {
  RandSeed(100 + static_cast<uint64_t>(Index));
  for (int i = 0; i < 10; ++i) Put(T, Random());
  for (int i = 0; i < 5; ++i) Put(T, Random(1000 + Index));
  for (int i = 0; i < 6; ++i) Put(T, GRandom());
  Put(T, CRandom(Index, 2.0));
  Put(T, BRandom(0.5) ? 1 : 0);
  Put(T, LongRand(1 + 7919 * Index));
  for (int i = 0; i < 5; ++i) Put(T, LongRand(0));
}

// Three groups of points around centres that depend on Index; the seeds are drawn from
// the generator seeded with a thread-specific seed.
void KMeans(int Index, TTrace& T) {
  const int Rows = 30 + 3 * Index;
  TMatrix Data;
  Data.Resize(2, Rows);
  for (int r = 1; r <= Rows; ++r) {
    const int Group = r % 3;
    Data.SetElem(1, r, 10.0 * Group + std::sin(r * 1.3 + Index));
    Data.SetElem(2, r, -5.0 * Group + Index + std::cos(r * 0.7));
  }
  TMatrix Centres;
  TIntVector Assignment, Sizes;
  Put(T, kMeansClustering(&Data, 0, 0, 3, 11 + Index, &Centres, &Assignment, &Sizes));
  for (int c = 1; c <= Centres.NrOfColumns(); ++c)
    for (int r = 1; r <= Centres.NrOfRows(); ++r) Put(T, Centres.Elem(c, r));
  for (int i = 1; i <= Assignment.NrOfElem(); ++i) Put(T, Assignment.Elem(i));
  for (int i = 1; i <= Sizes.NrOfElem(); ++i) Put(T, Sizes.Elem(i));
}

// Two normal samples of even size (an even number of GRandom calls) drawn from a
// thread-specific seed, shifted apart by an amount that depends on Index.
void HypothesisTests(int Index, TTrace& T) {
  RandSeed(500 + static_cast<uint64_t>(Index));
  TVector A, B;
  A.Resize(24 + 2 * Index);
  B.Resize(30);
  A.FillRandomGauss(0.1 * Index, 1.0);
  B.FillRandomGauss(0.0, 1.0 + 0.1 * Index);
  double t, Mean1, Mean2, Sd1, Sd2, SE;
  int df;
  Put(T, Perform2SampleTTest(&A, &B, TtTestVersion::ttHeteroScedastic, true, t, Mean1, Mean2, Sd1, Sd2, SE, df));
  for (const double V : {t, Mean1, Mean2, Sd1, Sd2, SE}) Put(T, V);
  Put(T, df);
  double U;
  Put(T, PerformMannWhitneyUTest(&A, &B, Index % 2 == 0, U));
  Put(T, U);
  double W, p;
  Put(T, ShapiroWilkTest(&A, 0, W, p));
  Put(T, W);
  Put(T, p);
  double G;
  Put(T, GrubbsTest(&B, 0.05, G));
  Put(T, G);
  Put(T, PerformLillieforsTest(&B, false));
}

// A windowed forward transform and the inverse of a thread-specific signal, on a size
// and with a window that depend on Index (each object keeps its own factors and
// window weights).
void FastFourier(int Index, TTrace& T) {
  const int N = 64 << (Index % 4);
  TFastFourier F;
  F.SetSpectrumSize(N);
  F.SetWeightingWindow(static_cast<TFastFourierWgtWin>(Index % 9));
  for (int i = 1; i <= N; ++i) {
    F.SetRealSpec(i, DataValue(Index, 1, i));
    F.SetImagSpec(i, DataValue(Index, 2, i));
    F.SetWgtFunction(i, 1.0 / i);
  }
  const auto PutPoints = [&F, &T, N] {
    for (int i = 1; i <= N; ++i) {
      Put(T, F.RealSpec(i));
      Put(T, F.ImagSpec(i));
    }
  };
  F.Transform();
  PutPoints();
  F.InverseTransform();
  PutPoints();
}

// The work of one thread; it reseeds everything it draws from, so it gives the same
// trace however often a thread runs it.
TTrace Work(int Index) {
  TTrace T;
  PrincipalComponents(Index, T);
  LinearAlgebra(Index, T);
  RandomDraws(Index, T);
  KMeans(Index, T);
  HypothesisTests(Index, T);
  FastFourier(Index, T);
  return T;
}

// Runs F on a thread of its own and waits for it.
template <typename F>
void RunAlone(F&& Body) {
  std::thread Thread(std::forward<F>(Body));
  Thread.join();
}

class ThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
  void TearDown() override { MathFeedBackProc = nullptr; }
};

TEST_F(ThreadsTest, NewThreadStartsFromTheProcessStartState) {
  // The main thread has moved on: a new thread still starts where the process started.
  RandSeed(42);
  (void)LongRand(17);
  (void)GRandom();  // leaves its partner value cached on this thread
  for (int i = 0; i < 2; ++i) {
    TTrace Fresh;
    RunAlone([&] { Fresh = StartDraws(); });
    EXPECT_TRUE(SameTrace(Fresh, kProcessStart)) << "thread " << i;
  }
  // The main thread kept its own state: its next normal value is the cached partner,
  // and LongRand continues from seed 17.
  double Partner = 0, LongNext = 0;
  RunAlone([&] {
    RandSeed(42);
    (void)GRandom();
    Partner = GRandom();
    (void)LongRand(17);
    LongNext = LongRand(0);
  });
  EXPECT_EQ(GRandom(), Partner);
  EXPECT_EQ(LongRand(0), LongNext);
}

TEST_F(ThreadsTest, EightThreadsGetWhatEachGetsAlone) {
  // Progress is reported from every thread through one thread-safe procedure.
  std::atomic<int64_t> Reports{0};
  MathFeedBackProc = [&Reports](double) { Reports.fetch_add(1, std::memory_order_relaxed); };

  // Each computation alone, one thread after another; the progress it makes.
  std::vector<TTrace> Alone(kThreads);
  double StepsAlone = 0;
  for (int i = 0; i < kThreads; ++i) {
    const double Before = ProcStat;
    RunAlone([&, i] { Alone[static_cast<size_t>(i)] = Work(i); });
    StepsAlone += ProcStat - Before;
  }
  const int64_t ReportsAlone = Reports.load();
  ASSERT_GT(StepsAlone, 0.0);
  ASSERT_GT(ReportsAlone, 0);

  // All at once, several rounds each.
  std::vector<std::vector<TTrace>> Together(kThreads, std::vector<TTrace>(kRounds));
  const double Before = ProcStat;
  Reports = 0;
  {
    std::latch Start(kThreads);
    std::vector<std::thread> Threads;
    for (int i = 0; i < kThreads; ++i)
      Threads.emplace_back([&, i] {
        Start.arrive_and_wait();
        for (int Round = 0; Round < kRounds; ++Round)
          Together[static_cast<size_t>(i)][static_cast<size_t>(Round)] = Work(i);
      });
    for (std::thread& Thread : Threads) Thread.join();
  }
  for (int i = 0; i < kThreads; ++i)
    for (int Round = 0; Round < kRounds; ++Round)
      EXPECT_TRUE(SameTrace(Together[static_cast<size_t>(i)][static_cast<size_t>(Round)], Alone[static_cast<size_t>(i)]))
          << "thread " << i << ", round " << Round;
  // No step of the shared counter is lost, and each is reported once.
  EXPECT_EQ(ProcStat - Before, kRounds * StepsAlone);
  EXPECT_EQ(Reports.load(), kRounds * ReportsAlone);
}

// The feedback procedure may be replaced while other threads compute: each step goes
// to the procedure assigned at that moment (or to none), and the counter stays exact.
TEST_F(ThreadsTest, FeedBackReplacedWhileThreadsCompute) {
  double StepsAlone = 0;
  for (int i = 0; i < 4; ++i) {
    const double Before = ProcStat;
    RunAlone([i] {
      TTrace T;
      PrincipalComponents(i, T);
    });
    StepsAlone += ProcStat - Before;
  }
  std::atomic<int64_t> CallsA{0}, CallsB{0};
  std::atomic<bool> Done{false};
  const double Before = ProcStat;
  {
    std::vector<std::thread> Threads;
    for (int i = 0; i < 4; ++i)
      Threads.emplace_back([i] {
        for (int Round = 0; Round < kRounds; ++Round) {
          TTrace T;
          PrincipalComponents(i, T);
        }
      });
    std::thread Switcher([&] {
      for (int k = 0; !Done.load(); k = (k + 1) % 3) {
        if (k == 0) MathFeedBackProc = [&CallsA](double) { CallsA.fetch_add(1, std::memory_order_relaxed); };
        if (k == 1) MathFeedBackProc = [&CallsB](double) { CallsB.fetch_add(1, std::memory_order_relaxed); };
        if (k == 2) MathFeedBackProc = nullptr;
        std::this_thread::yield();
      }
    });
    for (std::thread& Thread : Threads) Thread.join();
    Done = true;
    Switcher.join();
  }
  MathFeedBackProc = nullptr;
  EXPECT_EQ(ProcStat - Before, kRounds * StepsAlone);
  // PCA reports every step through MathProgressStep, so no step is reported twice.
  EXPECT_LE(static_cast<double>(CallsA.load() + CallsB.load()), kRounds * StepsAlone);
}

// The data of different threads really differ (the comparison above is not vacuous),
// and the determinants of neighbouring threads have opposite signs.
TEST_F(ThreadsTest, WorkDiffersBetweenThreads) {
  for (int i = 0; i + 1 < kThreads; ++i) {
    TTrace A, B;
    RunAlone([&] {
      A = Work(i);
      B = Work(i + 1);
    });
    EXPECT_NE(A, B) << i;
    TTrace DetA, DetB;
    LinearAlgebra(i, DetA);
    LinearAlgebra(i + 1, DetB);
    const double Da = std::bit_cast<double>(DetA.front()), Db = std::bit_cast<double>(DetB.front());
    EXPECT_LT(Da * Db, 0.0) << i;
  }
}

}  // namespace
}  // namespace nuv
