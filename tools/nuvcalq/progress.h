// File: tools/nuvcalq/progress.h
// The progress bar on standard error (drawn only when standard error is a terminal and
// --quiet is not given) and the Ctrl-C handling: the first SIGINT sets the library's
// AbortMathProc so that a long computation stops cleanly; the command then exits 130.
#pragma once

#include <chrono>
#include <string>

namespace nuvcalq {

// Thrown when the user interrupted the work (exit 130).
struct Interrupted {};

// Installs the SIGINT handler; Quiet switches every bar off.
void SetUpProgress(bool Quiet);
// True once Ctrl-C was pressed.
bool WasInterrupted();
// Throws Interrupted when Ctrl-C was pressed.
void CheckInterrupted();

// A bar "label [#####     ]  42%" redrawn at most ten times a second. While it lives,
// the library's MathFeedBackProc (progress per step of ProcStat) moves it: Expected is
// the number of steps that make 100 % (0: the bar is moved by Set only). Every update
// also renews the abort request after Ctrl-C, since some computations clear it when
// they start.
class ProgressBar {
 public:
  ProgressBar(std::string Label, double Expected = 0);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  // Fraction 0..1 done.
  void Set(double Fraction);

 private:
  std::string FLabel;
  double FExpected;
  double FStart;
  bool FDrawn = false;
  std::chrono::steady_clock::time_point FLast{};
};

}  // namespace nuvcalq
