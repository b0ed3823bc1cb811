#include "nuv/base/Hooks.h"

namespace nuv {

double ProcStat = 0;
TMathFeedBackProc MathFeedBackProc;
std::atomic<bool> AbortMathProc{false};

void MathProgressStep() {
  ProcStat += 1;
  if (MathFeedBackProc) MathFeedBackProc(ProcStat);
}

}  // namespace nuv
