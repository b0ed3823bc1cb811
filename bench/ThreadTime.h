// File: bench/ThreadTime.h
// CPU time of the calling thread: the machine is shared, so wall time would count
// other processes' work.
#pragma once

#include <time.h>

inline double ThreadSeconds() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) + 1e-9 * static_cast<double>(T.tv_nsec);
}
