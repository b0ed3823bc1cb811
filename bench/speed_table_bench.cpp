// The speed table: each row times one of the library's hot kernels beside a peer
// (Eigen with the same flags and built for this machine, FFTW, LAPACK's dsyev,
// SciPy's linkage), ours and the peer alternating round by round in one run, thread
// CPU time of the timed part (set-up untimed), and prints the ratio ours / peer of
// the best rounds with the instruction set each side used. A peer that is not
// installed leaves its rows out. Google Benchmark runs and lists every round; the
// table follows its output.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "ThreadTime.h"
#include "nuv/Nuv_fourier.h"
#include "nuv/Nuv_math2.h"
#include "nuv/Nuv_matrix.h"
#include "nuv/platform/Simd.h"

#ifdef NUV_HAVE_EIGEN
#include <Eigen/Dense>
#endif
#if defined(NUV_HAVE_FFTW) && __has_include(<fftw3.h>)
#include <fftw3.h>
#define NUV_BENCH_FFTW 1
#endif
#ifdef NUV_HAVE_LAPACK
extern "C" void dsyev_(const char* Jobz, const char* Uplo, const int* N, double* A, const int* Lda, double* W,
                       double* Work, const int* LWork, int* Info);
#endif
#ifdef NUV_HAVE_EIGEN_NATIVE
void EigenNativeMultiply(const double* A, const double* B, double* C, int n);
#endif

namespace {

// Times Body alone.
template <class F>
double Timed(F&& Body) {
  const double T0 = ThreadSeconds();
  Body();
  return ThreadSeconds() - T0;
}

std::vector<double> Uniform(size_t Count, uint64_t Seed) {
  std::mt19937_64 Gen(Seed);
  std::vector<double> V(Count);
  for (double& X : V) X = static_cast<double>(Gen() >> 11) * 0x1.0p-53 * 2.0 - 1.0;
  return V;
}

// A TMatrix of NCols x NRows from column-major values.
std::unique_ptr<nuv::TMatrix> MatrixOf(int NCols, int NRows, const std::vector<double>& V) {
  auto M = std::make_unique<nuv::TMatrix>();
  M->Resize(NCols, NRows);
  std::copy(V.begin(), V.end(), M->Data());
  return M;
}

// One run of one side: returns the seconds of its timed part.
using TRun = std::function<double()>;

struct TRow {
  std::string Work, Peer, OurIsa, PeerIsa, Target;
  double Ours = std::numeric_limits<double>::infinity();
  double Theirs = std::numeric_limits<double>::infinity();
};

std::vector<std::unique_ptr<TRow>>& Rows() {
  static std::vector<std::unique_ptr<TRow>> R;
  return R;
}

std::string OurIsa() { return nuv::SimdLevelName(nuv::SimdLevel()); }

// Registers Rounds alternating pairs (ours, then the peer) of Iters timed runs each.
void AddRow(TRow Spec, const TRun& Ours, const TRun& Peer, int Rounds, int Iters) {
  Rows().push_back(std::make_unique<TRow>(std::move(Spec)));
  TRow* Row = Rows().back().get();
  for (int r = 1; r <= Rounds; ++r) {
    for (int Side = 0; Side < 2; ++Side) {
      const std::string Name = Row->Work + (Side == 0 ? " | ours" : " | " + Row->Peer) + " | round " + std::to_string(r);
      const TRun Run = Side == 0 ? Ours : Peer;
      double* Best = Side == 0 ? &Row->Ours : &Row->Theirs;
      benchmark::RegisterBenchmark(Name.c_str(), [Run, Best](benchmark::State& State) {
        for (auto _ : State) {
          const double T = Run();
          if (T <= 0.0) {
            State.SkipWithError("the peer failed");
            break;
          }
          *Best = std::min(*Best, T);
          State.SetIterationTime(T);
        }
      })->UseManualTime()->Iterations(Iters)->Unit(benchmark::kMillisecond);
    }
  }
}

// ---- matrix product ----

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define NUV_BENCH_PEAK 1
// The most a product kernel without fused multiply-add can do on this core: the 2e9
// flops of a 1000^2 product as separate AVX-512 multiplies and adds in the shape of
// the library's widest tile (3 vectors of 8 rows times 8 broadcast columns, 24 sums),
// its operands read from a first-level-cache block, so nothing but the arithmetic
// units limits it. Returns the seconds.
__attribute__((target("avx512f"), noinline)) void NoFmaPeakRun(const double* Pa, const double* Pb, double* Sums) {
  typedef double V __attribute__((vector_size(64)));
  constexpr int64_t Steps = 2000000000 / (24 * 8 * 2);
  constexpr int Kb = 64;  // steps of operands in the cached block
  V Acc[3][8] = {};
  for (int64_t n = 0; n < Steps; ++n) {
    const double* a = Pa + (n % Kb) * 24;
    const double* b = Pb + (n % Kb) * 8;
    V av[3];
    _Pragma("GCC unroll 3") for (int v = 0; v < 3; ++v) std::memcpy(&av[v], a + 8 * v, sizeof(V));
    _Pragma("GCC unroll 8") for (int c = 0; c < 8; ++c) {
      const double bc = b[c];
      _Pragma("GCC unroll 3") for (int v = 0; v < 3; ++v) Acc[v][c] += av[v] * bc;
    }
  }
  std::memcpy(Sums, Acc, sizeof Acc);
}
double NoFmaPeakSeconds() {
  const std::vector<double> Pa = Uniform(64 * 24, 7), Pb = Uniform(64 * 8, 8);
  std::vector<double> Sums(24 * 8);
  const double T = Timed([&] { NoFmaPeakRun(Pa.data(), Pb.data(), Sums.data()); });
  benchmark::DoNotOptimize(Sums.data());
  return T;
}
#endif

void AddMultiplyRows() {
  constexpr int n = 1000;
  const std::vector<double> VA = Uniform(static_cast<size_t>(n) * n, 1), VB = Uniform(static_cast<size_t>(n) * n, 2);
  auto A = std::shared_ptr<nuv::TMatrix>(MatrixOf(n, n, VA)), B = std::shared_ptr<nuv::TMatrix>(MatrixOf(n, n, VB));
  auto C = std::make_shared<nuv::TMatrix>();
  const TRun Ours = [A, B, C] { return Timed([&] { A->Multiply(B.get(), C.get()); }); };
#ifdef NUV_HAVE_EIGEN
  auto EA = std::make_shared<Eigen::MatrixXd>(Eigen::Map<const Eigen::MatrixXd>(VA.data(), n, n));
  auto EB = std::make_shared<Eigen::MatrixXd>(Eigen::Map<const Eigen::MatrixXd>(VB.data(), n, n));
  auto EC = std::make_shared<Eigen::MatrixXd>(n, n);
  AddRow({"Multiply 1000^2", "Eigen same flags", OurIsa(), "sse2 (baseline)", "<= 1"}, Ours,
         [EA, EB, EC] { return Timed([&] { EC->noalias() = (*EA) * (*EB); }); }, 3, 2);
#endif
#ifdef NUV_HAVE_EIGEN_NATIVE
  auto NC = std::make_shared<std::vector<double>>(static_cast<size_t>(n) * n);
  auto NA = std::make_shared<std::vector<double>>(VA), NB = std::make_shared<std::vector<double>>(VB);
  AddRow({"Multiply 1000^2", "Eigen -march=native", OurIsa(), "native (avx512 + fma)", "<= 1.5"}, Ours,
         [NA, NB, NC] { return Timed([&] { EigenNativeMultiply(NA->data(), NB->data(), NC->data(), n); }); }, 3, 2);
#ifdef NUV_BENCH_PEAK
  // Beside the same peer, the arithmetic of the product alone at the no-FMA peak:
  // the smallest ratio any kernel with separate multiplies and adds could reach.
  if (nuv::SimdLevelSupported() == nuv::TSimdLevel::slAVX512)
    AddRow({"no-FMA peak, 2e9 flops", "Eigen -march=native", "avx512", "native (avx512 + fma)", "(info)"},
           NoFmaPeakSeconds,
           [NA, NB, NC] { return Timed([&] { EigenNativeMultiply(NA->data(), NB->data(), NC->data(), n); }); }, 3, 2);
#endif
#endif
  (void)Ours;
}

// The other product forms beside Eigen with the same flags: Square (A^T A over a
// divisor; the peer's symmetric rank update also computes one triangle) and the two
// matrix-vector products, Reps products per timed run.
void AddProductFormRows() {
#ifdef NUV_HAVE_EIGEN
  constexpr int m = 1000, n = 1000, Reps = 20;
  const std::vector<double> VA = Uniform(static_cast<size_t>(m) * n, 3), Vb = Uniform(static_cast<size_t>(n), 4);
  auto A = std::shared_ptr<nuv::TMatrix>(MatrixOf(n, m, VA));
  auto C = std::make_shared<nuv::TMatrix>();
  auto b = std::make_shared<nuv::TVector>(), y = std::make_shared<nuv::TVector>();
  b->Resize(n);
  std::copy(Vb.begin(), Vb.end(), b->Data());
  auto EA = std::make_shared<Eigen::MatrixXd>(Eigen::Map<const Eigen::MatrixXd>(VA.data(), m, n));
  auto EC = std::make_shared<Eigen::MatrixXd>(n, n);
  auto Eb = std::make_shared<Eigen::VectorXd>(Eigen::Map<const Eigen::VectorXd>(Vb.data(), n));
  auto Ey = std::make_shared<Eigen::VectorXd>(n);
  AddRow({"Square 1000^2", "Eigen same flags", OurIsa(), "sse2 (baseline)", "(info)"},
         [A, C] { return Timed([&] { A->Square(C.get(), 999.0); }); },
         [EA, EC] {
           return Timed([&] {
             EC->setZero();
             EC->selfadjointView<Eigen::Upper>().rankUpdate(EA->transpose(), 1.0 / 999.0);
           });
         },
         3, 2);
  AddRow({"Multiply (vector) 1000^2 x20", "Eigen same flags", OurIsa(), "sse2 (baseline)", "(info)"},
         [A, b, y] { return Timed([&] { for (int r = 0; r < Reps; ++r) A->Multiply(b.get(), y.get()); }); },
         [EA, Eb, Ey] { return Timed([&] { for (int r = 0; r < Reps; ++r) Ey->noalias() = (*EA) * (*Eb); }); }, 3, 5);
  AddRow({"TransposeAndMultiply (vec) x20", "Eigen same flags", OurIsa(), "sse2 (baseline)", "(info)"},
         [A, b, y] { return Timed([&] { for (int r = 0; r < Reps; ++r) A->TransposeAndMultiply(b.get(), y.get()); }); },
         [EA, Eb, Ey] {
           return Timed([&] { for (int r = 0; r < Reps; ++r) Ey->noalias() = EA->transpose() * (*Eb); });
         },
         3, 5);
#endif
}

// ---- FFT ----

#ifdef NUV_BENCH_FFTW
// The widest instruction set among the codelets of Plan, from FFTW's description of it.
std::string FFTWIsa(const fftw_plan Plan) {
  char* Text = fftw_sprint_plan(Plan);
  const std::string Desc = Text != nullptr ? Text : "";
  std::free(Text);
  for (const char* Isa : {"avx512", "avx2", "avx", "sse2"})
    if (Desc.find(Isa) != std::string::npos) return std::string("FFTW ") + Isa;
  return "FFTW scalar";
}
#endif

void AddFFTRows() {
#ifdef NUV_BENCH_FFTW
  // The last peer keeps FFTW to its scalar code: beside our baseline level, what the
  // width of the instructions is worth.
  for (const auto& [Flag, FlagName, Target] :
       {std::tuple{FFTW_ESTIMATE, "FFTW_ESTIMATE", "<= 1.5"}, std::tuple{FFTW_MEASURE, "FFTW_MEASURE", "<= 2"},
        std::tuple{FFTW_ESTIMATE | FFTW_NO_SIMD, "FFTW_ESTIMATE no SIMD", "(info)"}}) {
    for (int Log : {10, 16, 20}) {
      const int N = 1 << Log;
      const std::vector<double> S = Uniform(2 * static_cast<size_t>(N), 3);
      auto F = std::make_shared<nuv::TFastFourier>();
      F->SetSpectrumSize(N);
      const int Iters = Log == 20 ? 3 : (Log == 16 ? 30 : 2000);
      const TRun Ours = [F, S, N] {
        for (int i = 1; i <= N; ++i) {
          F->SetRealSpec(i, S[2 * static_cast<size_t>(i - 1)]);
          F->SetImagSpec(i, S[2 * static_cast<size_t>(i - 1) + 1]);
        }
        return Timed([&] {
          F->Transform();
          F->InverseTransform();
        });
      };
      struct TPlans {
        fftw_complex* Buf;
        fftw_plan Fwd, Bwd;
        ~TPlans() {
          fftw_destroy_plan(Fwd);
          fftw_destroy_plan(Bwd);
          fftw_free(Buf);
        }
      };
      auto P = std::make_shared<TPlans>();
      P->Buf = fftw_alloc_complex(static_cast<size_t>(N));
      P->Fwd = fftw_plan_dft_1d(N, P->Buf, P->Buf, FFTW_FORWARD, static_cast<unsigned>(Flag));
      P->Bwd = fftw_plan_dft_1d(N, P->Buf, P->Buf, FFTW_BACKWARD, static_cast<unsigned>(Flag));
      const TRun Peer = [P, S, N] {
        std::copy(S.begin(), S.begin() + 2 * static_cast<std::ptrdiff_t>(N), reinterpret_cast<double*>(P->Buf));
        return Timed([&] {
          fftw_execute(P->Fwd);
          fftw_execute(P->Bwd);
        });
      };
      AddRow({"FFT fwd+inv 2^" + std::to_string(Log), FlagName, OurIsa(), FFTWIsa(P->Fwd), Target}, Ours, Peer, 3,
             Iters);
    }
  }
#endif
}

// ---- Jacobi eigen decomposition ----

void AddEigenRows() {
#ifdef NUV_HAVE_LAPACK
  for (int n : {200, 500}) {
    std::vector<double> V = Uniform(static_cast<size_t>(n) * n, 4);
    for (int c = 0; c < n; ++c)
      for (int r = c + 1; r < n; ++r) V[static_cast<size_t>(c) * n + r] = V[static_cast<size_t>(r) * n + c];
    auto M = std::make_shared<nuv::TMatrix>();
    const TRun Ours = [M, V, n] {
      M->Resize(n, n);
      std::copy(V.begin(), V.end(), M->Data());
      return Timed([&] { nuv::CalcEigVec(M.get()); });
    };
    const TRun Peer = [V, n] {
      std::vector<double> A = V, W(static_cast<size_t>(n));
      int LWork = -1, Info = 0;
      double Query = 0.0;
      dsyev_("V", "U", &n, A.data(), &n, W.data(), &Query, &LWork, &Info);
      LWork = static_cast<int>(Query);
      std::vector<double> Work(static_cast<size_t>(LWork));
      const double T = Timed([&] { dsyev_("V", "U", &n, A.data(), &n, W.data(), Work.data(), &LWork, &Info); });
      return Info == 0 ? T : -1.0;
    };
    AddRow({"CalcEigVec " + std::to_string(n), "LAPACK dsyev", OurIsa(), "reference BLAS (baseline)", "<= 3"}, Ours,
           Peer, 3, n == 200 ? 5 : 1);
  }
#endif
}

// ---- covariance ----

void AddCovarRows() {
#ifdef NUV_HAVE_EIGEN
  constexpr int NObj = 100000, NVar = 50;
  const std::vector<double> V = Uniform(static_cast<size_t>(NObj) * NVar, 5);
  auto X = std::shared_ptr<nuv::TMatrix>(MatrixOf(NVar, NObj, V));
  auto R = std::make_shared<nuv::TMatrix>();
  R->Resize(NVar, NVar);
  const TRun Ours = [X, R] { return Timed([&] { nuv::CalcCovar(X.get(), R.get(), 0, 0, 0, 0, 2); }); };
  auto EX = std::make_shared<Eigen::MatrixXd>(Eigen::Map<const Eigen::MatrixXd>(V.data(), NObj, NVar));
  auto ER = std::make_shared<Eigen::MatrixXd>(NVar, NVar);
  const TRun Peer = [EX, ER] {
    return Timed([&] {
      const Eigen::RowVectorXd Mean = EX->colwise().mean();
      const Eigen::MatrixXd Centred = EX->rowwise() - Mean;
      Eigen::MatrixXd Cov = (Centred.adjoint() * Centred) / static_cast<double>(EX->rows() - 1);
      const Eigen::VectorXd Inv = Cov.diagonal().cwiseSqrt().cwiseInverse();
      *ER = Inv.asDiagonal() * Cov * Inv.asDiagonal();
    });
  };
  AddRow({"CalcCovar mode 2, 1e5 x 50", "Eigen same flags", OurIsa() + ", divisions sse2", "sse2 (baseline)", "<= 1.2"},
         Ours, Peer, 3, 3);
  // The covariance alone (mode 1: no division per term) beside the same product:
  // what mode 2's divisions cost.
  const TRun Ours1 = [X, R] { return Timed([&] { nuv::CalcCovar(X.get(), R.get(), 0, 0, 0, 0, 1); }); };
  const TRun Peer1 = [EX, ER] {
    return Timed([&] {
      const Eigen::RowVectorXd Mean = EX->colwise().mean();
      const Eigen::MatrixXd Centred = EX->rowwise() - Mean;
      *ER = (Centred.adjoint() * Centred) / static_cast<double>(EX->rows() - 1);
    });
  };
  AddRow({"CalcCovar mode 1, 1e5 x 50", "Eigen same flags", OurIsa(), "sse2 (baseline)", "(info)"}, Ours1, Peer1, 3, 3);
  // What holds mode 2 back: one division per observation and off-diagonal pair, each
  // quotient rounded on its own (no reciprocal may stand in). The same number of
  // divisions alone, two doubles at a time in four independent sums of quotients,
  // beside the same peer (the divider's throughput per double is the same at every
  // vector width on this core).
  const TRun Divisions = [] {
    typedef double V2 __attribute__((vector_size(16)));
    constexpr int64_t NDiv = int64_t{NObj} * (NVar * (NVar - 1) / 2);
    const std::vector<double> x = Uniform(4096, 6);
    const V2 f[4] = {{3.1, 3.2}, {3.3, 3.4}, {3.5, 3.6}, {3.7, 3.8}};
    V2 a[4] = {};
    const double T = Timed([&] {
      for (int64_t n = 0; n < NDiv; n += 8) {
        const double* p = x.data() + (n & 4095);
        for (int k = 0; k < 4; ++k) {
          V2 v;
          std::memcpy(&v, p + 2 * k, sizeof v);
          a[k] += v / f[k];
        }
      }
    });
    benchmark::DoNotOptimize(a);
    return T;
  };
  AddRow({"mode 2's 1.2e8 divisions alone", "Eigen same flags", "sse2", "sse2 (baseline)", "(info)"}, Divisions,
         Peer, 3, 3);
#endif
}

// ---- hierarchical clustering ----

#ifdef NUV_SCIPY_PYTHON
void AddAgglomRows() {
  const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("nuv_speed_table_" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  struct TRule {
    nuv::TClusterMethod Method;
    const char* SciPy;
  };
  const TRule Rules[] = {{nuv::TClusterMethod::cmSingleLink, "single"},   {nuv::TClusterMethod::cmCompleteLink, "complete"},
                         {nuv::TClusterMethod::cmWard, "ward"},           {nuv::TClusterMethod::cmAvgLink, "weighted"},
                         {nuv::TClusterMethod::cmFlexLink, "weighted"},   {nuv::TClusterMethod::cmUpgma, "average"}};
  for (int NObj : {3000, 10000}) {
    const std::vector<double> V = Uniform(static_cast<size_t>(NObj) * 8, 6);  // row-major objects
    const std::string File = (Dir / ("data_" + std::to_string(NObj) + ".txt")).string();
    {
      std::ofstream Out(File);
      char Buf[32];
      for (int i = 0; i < NObj; ++i) {
        for (int c = 0; c < 8; ++c) {
          std::snprintf(Buf, sizeof Buf, "%.17g ", V[static_cast<size_t>(i) * 8 + c]);
          Out << Buf;
        }
        Out << '\n';
      }
    }
    auto M = std::make_shared<nuv::TMatrix>();
    M->Resize(8, NObj);
    for (int i = 0; i < NObj; ++i)
      for (int c = 0; c < 8; ++c) M->SetElem(c + 1, i + 1, V[static_cast<size_t>(i) * 8 + c]);
    for (const TRule& Rule : Rules) {
      const nuv::TClusterMethod Method = Rule.Method;
      const TRun Ours = [M, Method] {
        nuv::TIntMatrix Dend;
        nuv::TVector MD, NP;
        return Timed([&] {
          nuv::AgglomClustering(nullptr, M.get(), nuv::TDistMode::dmEuclid, Method, 0.6, &Dend, &MD, &NP, nullptr,
                                nullptr);
        });
      };
      const std::string Cmd = std::string(NUV_SCIPY_PYTHON) + " " + NUV_SCIPY_SCRIPT + " " + File + " " + Rule.SciPy + " 1";
      const TRun Peer = [Cmd] {
        FILE* P = popen(Cmd.c_str(), "r");
        if (P == nullptr) return -1.0;
        double T = -1.0;
        if (std::fscanf(P, "%lf", &T) != 1) T = -1.0;
        pclose(P);
        return T;
      };
      const std::string Work = std::string("Agglom ") + nuv::ClusterMethodID[static_cast<size_t>(Method)] + ", " +
                               std::to_string(NObj) + " x 8";
      AddRow({Work, std::string("SciPy linkage '") + Rule.SciPy + "'", OurIsa() + " (distances)", "baseline", "<= 1"},
             Ours, Peer, 2, 1);
    }
  }
}
#endif

void PrintTable() {
  std::printf("\n%-34s %-22s %-10s %12s %12s %8s %-8s %s\n", "work", "peer", "ours isa", "ours ms", "peer ms",
              "ratio", "target", "peer isa");
  for (const auto& R : Rows()) {
    std::printf("%-34s %-22s %-10s %12.3f %12.3f %8.2f %-8s %s\n", R->Work.c_str(), R->Peer.c_str(), R->OurIsa.c_str(),
                1e3 * R->Ours, 1e3 * R->Theirs, R->Ours / R->Theirs, R->Target.c_str(), R->PeerIsa.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  AddMultiplyRows();
  AddProductFormRows();
  AddFFTRows();
  AddEigenRows();
  AddCovarRows();
#ifdef NUV_SCIPY_PYTHON
  AddAgglomRows();
#endif
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}
