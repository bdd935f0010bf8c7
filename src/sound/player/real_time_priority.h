#pragma once
// Where the system allows it, the player thread runs at a real-time priority, as sound
// servers' clients do, so that a busy machine does not make it late. In this order:
//   1. directly: SCHED_FIFO at a low priority, which the process may set with CAP_SYS_NICE
//      (root on a build machine) or an RLIMIT_RTPRIO above 0 (an audio group);
//   2. through RealtimeKit on the system bus (a desktop): a real-time priority within its
//      MaxRealtimePriority, with the hard RLIMIT_RTTIME lowered to its RTTimeUSecMax first;
//   3. through RealtimeKit, a higher priority among ordinary threads (a nice level).
// A thread at a real-time priority is bounded by RLIMIT_RTTIME, its soft limit below the
// hard one so that SIGXCPU (which restores the terminal) comes before SIGKILL: a fault
// can never take the machine. Where none is granted nothing changes and nothing is said.

#include <sys/types.h>

#include <string>

#include "sound/player/real_time_system.h"

namespace zolt {

enum class RealTimeGrant {
  asking,                      // the request has not been answered yet
  none,                        // the thread runs as before
  direct,                      // SCHED_FIFO, set by the process itself
  realtime_kit_real_time,      // SCHED_RR, set by RealtimeKit
  realtime_kit_high_priority,  // a negative nice level, set by RealtimeKit
};

// Words for logs and benchmarks: "asking", "none", "direct", "RealtimeKit real-time",
// "RealtimeKit high priority".
std::string grant_name(RealTimeGrant grant);

// A low real-time priority: above every ordinary thread, below a sound server's own.
inline constexpr int wanted_priority = 5;
// The nice level asked for where real-time scheduling is not granted (-20 is the highest).
inline constexpr int wanted_nice_level = -10;
// µs of CPU a real-time thread may use without blocking (the soft RLIMIT_RTTIME, when it
// is not lower already). The player blocks every period or so; only a fault uses this much.
inline constexpr rlim_t longest_run_us = 200'000;

// The RLIMIT_RTTIME to set before asking: the hard limit lowered to `hard_at_most`, the
// soft limit at most longest_run_us and a quarter below the hard limit.
rlimit bounded_run_time(const rlimit& current, rlim_t hard_at_most = RLIM_INFINITY);

// Asks for thread `tid` of this process in the order above; returns what was granted.
// Takes up to about 0.5 s per RealtimeKit call, so it runs off the player thread.
RealTimeGrant ask_for_real_time(RealTimeSystem& system, pid_t tid);

}  // namespace zolt
