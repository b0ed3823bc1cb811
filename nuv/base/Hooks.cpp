#include "nuv/base/Hooks.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace nuv {

std::atomic<double> ProcStat{0};
TMathFeedBackHook MathFeedBackProc;
std::atomic<bool> AbortMathProc{false};

namespace {

using TProcRef = std::shared_ptr<const TMathFeedBackProc>;

std::mutex FeedBackLock;        // guards FeedBack
TProcRef FeedBack;              // the assigned procedure, empty for none
std::atomic<uint64_t> FeedBackVersion{0};  // counts the assignments

// The procedure as this thread last took it. A step compares one version number and
// takes the lock only after an assignment.
const TMathFeedBackProc* CurrentFeedBack() {
  thread_local struct {
    uint64_t Version = 0;
    TProcRef Proc;
  } Copy;
  if (FeedBackVersion.load(std::memory_order_acquire) != Copy.Version) {
    std::lock_guard<std::mutex> Lock(FeedBackLock);
    Copy.Proc = FeedBack;
    Copy.Version = FeedBackVersion.load(std::memory_order_relaxed);
  }
  return Copy.Proc.get();
}

}  // namespace

TMathFeedBackHook& TMathFeedBackHook::operator=(TMathFeedBackProc Proc) {
  TProcRef New = Proc ? std::make_shared<const TMathFeedBackProc>(std::move(Proc)) : nullptr;
  {
    std::lock_guard<std::mutex> Lock(FeedBackLock);
    FeedBack.swap(New);
    FeedBackVersion.fetch_add(1, std::memory_order_release);
  }
  return *this;  // the former procedure is released here, outside the lock
}

TMathFeedBackHook::operator bool() const { return CurrentFeedBack() != nullptr; }

void TMathFeedBackHook::operator()(double Progress) const {
  if (const TMathFeedBackProc* Proc = CurrentFeedBack()) (*Proc)(Progress);
}

void MathProgressStep(double Steps) {
  const double Count = ProcStat.fetch_add(Steps, std::memory_order_relaxed) + Steps;
  MathFeedBackProc(Count);
}

}  // namespace nuv
