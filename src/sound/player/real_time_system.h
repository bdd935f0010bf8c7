#pragma once
// What asking for real-time scheduling takes from the system, behind an interface so that
// the order of the attempts (real_time_priority) is tested without it: the process's
// RLIMIT_RTTIME and RLIMIT_RTPRIO, the scheduler's own call for a thread, and RealtimeKit,
// the desktop's service that raises a thread for a process that may not do so itself.

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace zolt {

// RealtimeKit's own bounds, read from its properties.
struct RealtimeKitLimits {
  std::int64_t max_realtime_priority = 0;  // MaxRealtimePriority
  std::int64_t rt_time_usec_max = 0;       // RTTimeUSecMax: the highest hard RLIMIT_RTTIME, µs
  std::int64_t min_nice_level = 0;         // MinNiceLevel
};

// How RealtimeKit answered a request.
enum class KitAnswer {
  granted,
  refused,     // an error, such as org.freedesktop.DBus.Error.AccessDenied
  unanswered,  // no reply within the call's timeout
};

class RealTimeSystem {
 public:
  virtual ~RealTimeSystem() = default;

  // RLIMIT_RTTIME, in µs of CPU that a real-time thread may use without blocking: the
  // soft limit sends SIGXCPU, the hard one SIGKILL. Setting returns false when refused.
  virtual rlimit run_time_limit() = 0;
  virtual bool set_run_time_limit(const rlimit& limit) = 0;
  // The soft RLIMIT_RTPRIO: the highest real-time priority allowed without CAP_SYS_NICE.
  virtual rlim_t priority_limit() = 0;
  // Thread `tid` of this process to SCHED_FIFO | SCHED_RESET_ON_FORK at `priority`;
  // false when refused (EPERM without the right to it).
  virtual bool set_fifo(pid_t tid, int priority) = 0;

  // RealtimeKit's bounds; nullopt when it cannot be reached or does not answer.
  virtual std::optional<RealtimeKitLimits> realtime_kit_limits() = 0;
  // RealtimeKit's MakeThreadRealtime and MakeThreadHighPriority for thread `tid`.
  virtual KitAnswer make_thread_realtime(pid_t tid, std::uint32_t priority) = 0;
  virtual KitAnswer make_thread_high_priority(pid_t tid, std::int32_t nice_level) = 0;
};

}  // namespace zolt
