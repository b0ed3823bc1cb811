// File: nuv/base/Hooks.h
// The process-wide progress and abort hooks of long computations.
// Protocol: per outer step add to ProcStat and call MathFeedBackProc with the new
// count when one is assigned; stop with a failure result once AbortMathProc is true.
// The hooks are shared by every thread and safe to use from several at once.
#pragma once

#include <atomic>
#include <functional>

#include "nuv/platform/export.h"

namespace nuv {

// A progress procedure, called with the counter ProcStat.
using TMathFeedBackProc = std::function<void(double Progress)>;

// The feedback procedure of every long computation in the process. Assign a procedure
// or nullptr from any thread at any time; a computation running on another thread
// calls the new one from its next step on. The procedure is called on the thread that
// runs the computation, so when several threads compute it is called from several
// threads at once and must be safe for that. Each thread keeps its own reference to
// the procedure, so a replaced procedure may be destroyed later, on such a thread.
class NUV_API TMathFeedBackHook {
 public:
  TMathFeedBackHook() = default;
  TMathFeedBackHook(const TMathFeedBackHook&) = delete;
  TMathFeedBackHook& operator=(const TMathFeedBackHook&) = delete;

  // Replaces the procedure (nullptr: none).
  TMathFeedBackHook& operator=(TMathFeedBackProc Proc);
  // A procedure is assigned.
  explicit operator bool() const;
  // Calls the procedure with Progress when one is assigned.
  void operator()(double Progress) const;
};

// Counts the steps of all computations in the process (atomic: threads add to it
// without losing steps; the application may reset or read it at any time).
NUV_API extern std::atomic<double> ProcStat;
// The feedback procedure of the process (see TMathFeedBackHook).
NUV_API extern TMathFeedBackHook MathFeedBackProc;
// Stops every computation that polls it; may be set from any thread.
NUV_API extern std::atomic<bool> AbortMathProc;

// One step of the protocol: ProcStat += Steps, then MathFeedBackProc with the count
// this addition produced, when a procedure is assigned.
NUV_API void MathProgressStep(double Steps = 1);

}  // namespace nuv
