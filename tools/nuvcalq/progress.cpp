// File: tools/nuvcalq/progress.cpp
#include "progress.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "nuv/base/Hooks.h"

namespace nuvcalq {

namespace {

// Stop is written by the signal handler and read by ordinary code. The static_assert makes sure
// the atomic is lock-free, which a handler needs.
std::atomic<bool> Stop{false};
bool Enabled = false;
static_assert(std::atomic<bool>::is_always_lock_free);

// A first Ctrl-C asks both this tool and the library to stop.
extern "C" void OnInterrupt(int) {
  Stop = true;
  nuv::AbortMathProc = true;
  std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the program at once
}

}  // namespace

void SetUpProgress(bool Quiet) {
  // Bars are drawn only without --quiet and when standard error is a terminal. The handler is
  // installed either way.
  Enabled = !Quiet && isatty(STDERR_FILENO);
  std::signal(SIGINT, OnInterrupt);
}

bool WasInterrupted() { return Stop; }

void CheckInterrupted() {
  if (Stop) throw Interrupted{};
}

ProgressBar::ProgressBar(std::string Label, double Expected)
    : FLabel(std::move(Label)), FExpected(Expected), FStart(nuv::ProcStat) {
  // The library's ProcStat counter becomes a fraction. For example, with FStart 1000 and Expected
  // 500, a Stat of 1250 gives 0.5.
  if (Expected > 0)
    nuv::MathFeedBackProc = [this](double Stat) { Set((Stat - FStart) / FExpected); };
}

ProgressBar::~ProgressBar() {
  if (FExpected > 0) nuv::MathFeedBackProc = nullptr;
  if (FDrawn) std::fprintf(stderr, "\r\033[K");
}

void ProgressBar::Set(double Fraction) {
  // The abort flag is renewed even when bars are disabled, so an interrupt is honoured without a
  // terminal.
  if (Stop) nuv::AbortMathProc = true;
  if (!Enabled) return;
  const auto Now = std::chrono::steady_clock::now();
  // Redraws are limited to every 100 ms, but the first draw always happens.
  if (FDrawn && Now - FLast < std::chrono::milliseconds(100)) return;
  FLast = Now;
  FDrawn = true;
  Fraction = std::clamp(Fraction, 0.0, 1.0);
  constexpr int Width = 40;
  // The fill count is truncated: a fraction of 0.42 fills 16 of the 40 cells.
  const int Full = static_cast<int>(Fraction * Width);
  char Bar[Width + 1];
  for (int i = 0; i < Width; ++i) Bar[i] = i < Full ? '#' : ' ';
  Bar[Width] = 0;
  std::fprintf(stderr, "\r%s [%s] %3d%%", FLabel.c_str(), Bar, static_cast<int>(Fraction * 100));
  std::fflush(stderr);
}

}  // namespace nuvcalq
