#include "sound/player/real_time_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

namespace zolt {
namespace {

// A low real-time priority: above every ordinary thread, below a sound server's own.
constexpr rlim_t wanted_priority = 5;
// Microseconds of CPU a real-time thread may use without blocking. The player blocks
// every period or so; only a fault could use this much.
constexpr rlim_t longest_run_us = 200'000;

}  // namespace

bool use_real_time_priority() {
  rlimit priority{};
  if (getrlimit(RLIMIT_RTPRIO, &priority) != 0 || priority.rlim_cur == 0) return false;
  rlimit run_time{};
  if (getrlimit(RLIMIT_RTTIME, &run_time) != 0) return false;
  if (run_time.rlim_cur == RLIM_INFINITY || run_time.rlim_cur > longest_run_us) {
    run_time.rlim_cur = std::min(longest_run_us, run_time.rlim_max);
    if (setrlimit(RLIMIT_RTTIME, &run_time) != 0) return false;
  }
  sched_param param{};
  param.sched_priority = static_cast<int>(std::min(wanted_priority, priority.rlim_cur));
  return pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

}  // namespace zolt
