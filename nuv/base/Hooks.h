// File: nuv/base/Hooks.h
// The process-wide progress and abort hooks of long computations.
// Protocol: per outer step add 1 to ProcStat and call MathFeedBackProc with it when
// assigned; stop with a failure result once AbortMathProc is true.
#pragma once

#include <atomic>
#include <functional>

#include "nuv/platform/export.h"

namespace nuv {

using TMathFeedBackProc = std::function<void(double Progress)>;

NUV_API extern double ProcStat;
NUV_API extern TMathFeedBackProc MathFeedBackProc;
// May be set from another thread to stop a running computation.
NUV_API extern std::atomic<bool> AbortMathProc;

// One step of the protocol: ProcStat += 1, then MathFeedBackProc(ProcStat) if assigned.
NUV_API void MathProgressStep();

}  // namespace nuv
