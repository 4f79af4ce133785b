// Growth checks: a shape timed at two sizes on the thread's own processor
// clock. Time spent waiting for a processor on a busy machine is not
// counted, so a stall between the two sizes cannot read as a quadratic
// step; nor is work done on another thread, so whatever is timed must run
// on the calling thread.
#pragma once

#include <algorithm>
#include <ctime>

namespace zelk::testing {

/// The calling thread's processor time, in seconds.
inline double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Processor seconds the calling thread spends in `body()`.
template <typename Body>
double cpuSecondsOf(Body&& body) {
  const double start = threadCpuSeconds();
  body();
  return threadCpuSeconds() - start;
}

struct GrowthTimes {
  double small = 0;
  double large = 0;
  bool linear = false;  // large <= slope * small + slack
};

/// Runs `small()` and `large()`, each returning the processor seconds of
/// what it timed, until the larger fits `slope * small + slack`. Caches and
/// frequency still vary under load, so a miss is measured again (four more
/// times at most) keeping the best of each; a quadratic step misses every
/// time.
template <typename Small, typename Large>
GrowthTimes measureGrowth(Small&& small, Large&& large, double slope, double slack) {
  GrowthTimes t;
  t.small = small();
  t.large = large();
  t.linear = t.large <= slope * t.small + slack;
  for (int retry = 0; retry < 4 && !t.linear; ++retry) {
    t.small = std::min(t.small, small());
    t.large = std::min(t.large, large());
    t.linear = t.large <= slope * t.small + slack;
  }
  return t;
}

}  // namespace zelk::testing
