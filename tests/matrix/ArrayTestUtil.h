// File: tests/matrix/ArrayTestUtil.h
// Helpers of the TMat3D, TMat4D and TIntMatrix tests: event counters, a recorder of
// the progress hooks and memory-stream text.
#pragma once

#include <string>
#include <vector>

#include "nuv/base/Hooks.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TObject.h"

namespace nuvtest {

// Counts the calls of a notify handler (the handler to install is Handler()).
struct EventCounter {
  int Count = 0;
  nuv::TObject* LastSender = nullptr;
  auto Handler() {
    return [this](nuv::TObject* Sender) {
      ++Count;
      LastSender = Sender;
    };
  }
};

// Records the progress steps (ProcStat increments and MathFeedBackProc calls) made
// while it lives.
class ProgressRecorder {
 public:
  ProgressRecorder() : FStart(nuv::ProcStat) {
    nuv::MathFeedBackProc = [this](double Stat) { FReported.push_back(Stat); };
  }
  ~ProgressRecorder() { nuv::MathFeedBackProc = nullptr; }
  ProgressRecorder(const ProgressRecorder&) = delete;
  ProgressRecorder& operator=(const ProgressRecorder&) = delete;
  int Steps() const { return static_cast<int>(nuv::ProcStat - FStart); }
  const std::vector<double>& Reported() const { return FReported; }
  double Start() const { return FStart; }

 private:
  double FStart;
  std::vector<double> FReported;
};

inline std::string StreamText(nuv::TMemoryStream& S) {
  return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

inline void SetStreamText(nuv::TMemoryStream& S, const std::string& Text) {
  S.Clear();
  S.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
  S.SetPosition(0);
}

}  // namespace nuvtest
