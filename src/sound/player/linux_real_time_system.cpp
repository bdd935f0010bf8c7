#include "sound/player/linux_real_time_system.h"

#include <sched.h>

namespace zolt {

rlimit LinuxRealTimeSystem::run_time_limit() {
  rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
  getrlimit(RLIMIT_RTTIME, &limit);
  return limit;
}

bool LinuxRealTimeSystem::set_run_time_limit(const rlimit& limit) {
  return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}

rlim_t LinuxRealTimeSystem::priority_limit() {
  rlimit limit{};
  return getrlimit(RLIMIT_RTPRIO, &limit) == 0 ? limit.rlim_cur : 0;
}

// sched_setscheduler takes a thread's kernel id: for another thread of the process, as
// for the caller, it changes that thread alone.
bool LinuxRealTimeSystem::set_fifo(pid_t tid, int priority) {
  sched_param param{};
  param.sched_priority = priority;
  return sched_setscheduler(tid, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

std::optional<RealtimeKitLimits> LinuxRealTimeSystem::realtime_kit_limits() {
  return kit_.limits();
}

KitAnswer LinuxRealTimeSystem::make_thread_realtime(pid_t tid, std::uint32_t priority) {
  return kit_.make_thread_realtime(tid, priority);
}

KitAnswer LinuxRealTimeSystem::make_thread_high_priority(pid_t tid, std::int32_t nice_level) {
  return kit_.make_thread_high_priority(tid, nice_level);
}

}  // namespace zolt
