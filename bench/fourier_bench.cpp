// Signal transforms: TFastFourier forward transform of 2^10, 2^16 and 2^20 complex
// points (ns per transform: thread CPU time around Transform alone; the data is
// reloaded untimed before each one), the same with the Blackman window, and TWavelet1D full
// decompositions. With FFTW available (NUV_HAVE_FFTW), an in-place FFTW_ESTIMATE plan
// of the same size is timed the same way as the peer.
#include <benchmark/benchmark.h>


#include <cstdint>
#include <random>
#include <vector>

#if defined(NUV_HAVE_FFTW) && __has_include(<fftw3.h>)
#include <fftw3.h>
// The macro is defined only when the flag is set and the header is found; otherwise BM_FFTW is not
// compiled.
#define NUV_BENCH_FFTW 1
#endif

#include "ThreadTime.h"
#include "nuv/Nuv_fourier.h"
#include "nuv/Nuv_wavelet.h"

namespace {

std::vector<double> Signal(int64_t Count) {
  std::mt19937_64 Gen(42);
  std::vector<double> V(static_cast<size_t>(Count));
  // Shifting right by 11 keeps the top 53 bits. Times 2^-53 this is in [0, 1), and minus 0.5 it is
  // in [-0.5, 0.5).
  for (double& X : V) X = static_cast<double>(Gen() >> 11) * 0x1.0p-53 - 0.5;
  return V;
}

// S interleaves the points: point i (1-based) takes its real part from S[2(i-1)] and its imaginary
// part from S[2(i-1)+1]. For example, point 3 reads S[4] and S[5].
void Reload(nuv::TFastFourier& F, const std::vector<double>& S) {
  const int N = F.SpectrumSize();
  for (int i = 1; i <= N; ++i) {
    F.SetRealSpec(i, S[2 * static_cast<size_t>(i - 1)]);
    F.SetImagSpec(i, S[2 * static_cast<size_t>(i - 1) + 1]);
  }
}

void RunFFT(benchmark::State& State, nuv::TFastFourierWgtWin Win) {
  const int N = static_cast<int>(State.range(0));
  // There are 2N values: a real and an imaginary part for each of the N points.
  const std::vector<double> S = Signal(2 * static_cast<int64_t>(N));
  nuv::TFastFourier F;
  F.SetSpectrumSize(N);
  F.SetWeightingWindow(Win);
  for (auto _ : State) {
    Reload(F, S);
    // The timestamps bracket Transform alone, so Reload stays outside the measured time.
    const double T0 = ThreadSeconds();
    F.Transform();
    const double T1 = ThreadSeconds();
    benchmark::DoNotOptimize(F.RealSpec(1));
    // Because the benchmark is registered with UseManualTime, this value, not the loop's wall
    // time, is what gets reported.
    State.SetIterationTime(T1 - T0);
  }
  State.counters["points"] = N;
}

void BM_FFTForward(benchmark::State& State) { RunFFT(State, nuv::TFastFourierWgtWin::fwRectangle); }
void BM_FFTForwardBlackman(benchmark::State& State) { RunFFT(State, nuv::TFastFourierWgtWin::fwBlackman); }

// No weighting window is set here; the inverse runs on the same reloaded signal as the forward
// case.
void BM_FFTInverse(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  const std::vector<double> S = Signal(2 * static_cast<int64_t>(N));
  nuv::TFastFourier F;
  F.SetSpectrumSize(N);
  for (auto _ : State) {
    Reload(F, S);
    const double T0 = ThreadSeconds();
    F.InverseTransform();
    const double T1 = ThreadSeconds();
    benchmark::DoNotOptimize(F.RealSpec(1));
    State.SetIterationTime(T1 - T0);
  }
}

#ifdef NUV_BENCH_FFTW
void BM_FFTW(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  const std::vector<double> S = Signal(2 * static_cast<int64_t>(N));
  // The buffer holds N complex values. The plan is built once, before the loop, and FFTW_ESTIMATE
  // planning does not overwrite the buffer.
  auto* Buf = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(N)));
  // The library's forward transform has the positive exponent: FFTW_BACKWARD.
  fftw_plan Plan = fftw_plan_dft_1d(N, Buf, Buf, FFTW_BACKWARD, FFTW_ESTIMATE);
  for (auto _ : State) {
    for (int i = 0; i < N; ++i) {
      // This is the same interleaving as Reload, but 0-based, so both libraries transform
      // identical points.
      Buf[i][0] = S[2 * static_cast<size_t>(i)];
      Buf[i][1] = S[2 * static_cast<size_t>(i) + 1];
    }
    const double T0 = ThreadSeconds();
    fftw_execute(Plan);
    const double T1 = ThreadSeconds();
    benchmark::DoNotOptimize(Buf[0][0]);
    State.SetIterationTime(T1 - T0);
  }
  // The plan refers to Buf, so it is destroyed before the buffer is freed.
  fftw_destroy_plan(Plan);
  fftw_free(Buf);
}
BENCHMARK(BM_FFTW)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kNanosecond);
#endif

// Full decomposition (log2 N levels) with periodic extension; the transform is
// orthonormal, so repeating it keeps the values bounded.
void BM_WaveletTransform(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  // range(1) is the wavelet order passed to SetOrder.
  const int Order = static_cast<int>(State.range(1));
  const std::vector<double> S = Signal(N);
  nuv::TWavelet1D W;
  W.SetOrder(Order);
  W.SetSize(N);
  for (int i = 1; i <= N; ++i) W.SetData(i, S[static_cast<size_t>(i - 1)]);
  // Levels becomes the smallest L with 2^L at least N. For example, N = 2^16 gives 16.
  int Levels = 0;
  while ((1 << Levels) < N) ++Levels;
  for (auto _ : State) {
    // Each iteration transforms the previous iteration's output in place.
    W.Transform(Levels);
    benchmark::DoNotOptimize(W.Data(1));
  }
  State.counters["points"] = N;
}

void BM_WaveletRoundTrip(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  const std::vector<double> S = Signal(N);
  nuv::TWavelet1D W;
  W.SetOrder(3);
  // Unlike BM_WaveletTransform, the round trip fixes order 3 and sets symmetric signal extension.
  W.SetSignalExtMode(nuv::TWLSigExtMode::wseSymmetric);
  W.SetSize(N);
  for (int i = 1; i <= N; ++i) W.SetData(i, S[static_cast<size_t>(i - 1)]);
  int Levels = 0;
  while ((1 << Levels) < N) ++Levels;
  for (auto _ : State) {
    W.Transform(Levels);
    // Each iteration times one forward and one inverse pass over the same number of levels.
    W.InverseTransform(Levels);
    benchmark::DoNotOptimize(W.Data(1));
  }
}

}  // namespace

// Sizes 2^10, 2^16 and 2^20 match BM_FFTW. The reported nanoseconds come from SetIterationTime.
BENCHMARK(BM_FFTForward)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 20)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FFTForwardBlackman)->Arg(1 << 16)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FFTInverse)->Arg(1 << 16)->UseManualTime()->Unit(benchmark::kNanosecond);
// Each Args pair is (points, order): order 1 at three sizes, then orders 2 and 3 at 2^16, and
// order 2 at 2^20.
BENCHMARK(BM_WaveletTransform)
    ->Args({1 << 10, 1})
    ->Args({1 << 16, 1})
    ->Args({1 << 16, 2})
    ->Args({1 << 16, 3})
    ->Args({1 << 20, 2})
    ->Unit(benchmark::kNanosecond);
// Only one size is run, 2^16 points, with no manual timing, so Google Benchmark's own timer
// measures it.
BENCHMARK(BM_WaveletRoundTrip)->Arg(1 << 16)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
