#include "sound/player/real_time_priority.h"

#include <algorithm>

namespace zolt {
namespace {

bool same(const rlimit& a, const rlimit& b) {
  return a.rlim_cur == b.rlim_cur && a.rlim_max == b.rlim_max;
}

// Sets `limit` where it differs from `current`; false when that was refused.
bool set_if_changed(RealTimeSystem& system, const rlimit& current, const rlimit& limit) {
  return same(current, limit) || system.set_run_time_limit(limit);
}

bool ask_directly(RealTimeSystem& system, pid_t tid) {
  const rlimit before = system.run_time_limit();
  const rlimit bounded = bounded_run_time(before);
  if (!set_if_changed(system, before, bounded)) return false;
  // No look at RLIMIT_RTPRIO first: CAP_SYS_NICE allows it at 0, and only the kernel
  // knows; but an RLIMIT_RTPRIO above 0 and below the priority wanted is its bound.
  const rlim_t allowed = system.priority_limit();
  const int priority =
      allowed > 0 ? static_cast<int>(std::min<rlim_t>(wanted_priority, allowed)) : wanted_priority;
  if (system.set_fifo(tid, priority)) return true;
  // Refused: the limit goes back as it was, so that nothing changes.
  set_if_changed(system, bounded, before);
  return false;
}

// RealtimeKit's MakeThreadRealtime, with the hard limit lowered first, as it reads it; a
// lowered hard limit cannot be raised again, so it is lowered only here.
KitAnswer ask_kit_real_time(RealTimeSystem& system, pid_t tid, const RealtimeKitLimits& kit) {
  if (kit.max_realtime_priority < 1 || kit.rt_time_usec_max < 1) return KitAnswer::refused;
  const rlimit before = system.run_time_limit();
  const rlimit bounded = bounded_run_time(before, static_cast<rlim_t>(kit.rt_time_usec_max));
  if (!set_if_changed(system, before, bounded)) return KitAnswer::refused;
  const auto priority = static_cast<std::uint32_t>(
      std::min<std::int64_t>(wanted_priority, kit.max_realtime_priority));
  return system.make_thread_realtime(tid, priority);
}

KitAnswer ask_kit_high_priority(RealTimeSystem& system, pid_t tid, const RealtimeKitLimits& kit) {
  const auto nice_level =
      static_cast<std::int32_t>(std::max<std::int64_t>(wanted_nice_level, kit.min_nice_level));
  if (nice_level >= 0) return KitAnswer::refused;
  return system.make_thread_high_priority(tid, nice_level);
}

}  // namespace

std::string grant_name(RealTimeGrant grant) {
  switch (grant) {
    case RealTimeGrant::asking:
      return "asking";
    case RealTimeGrant::none:
      return "none";
    case RealTimeGrant::direct:
      return "direct";
    case RealTimeGrant::realtime_kit_real_time:
      return "RealtimeKit real-time";
    case RealTimeGrant::realtime_kit_high_priority:
      return "RealtimeKit high priority";
  }
  return "none";
}

rlimit bounded_run_time(const rlimit& current, rlim_t hard_at_most) {
  rlimit bounded{};
  bounded.rlim_max = std::min(current.rlim_max, hard_at_most);
  bounded.rlim_cur = std::min(current.rlim_cur, longest_run_us);
  if (bounded.rlim_max != RLIM_INFINITY) {
    const rlim_t below_hard = bounded.rlim_max - std::max<rlim_t>(1, bounded.rlim_max / 4);
    bounded.rlim_cur = std::min(bounded.rlim_cur, below_hard);
  }
  return bounded;
}

RealTimeGrant ask_for_real_time(RealTimeSystem& system, pid_t tid) {
  if (ask_directly(system, tid)) return RealTimeGrant::direct;
  const std::optional<RealtimeKitLimits> kit = system.realtime_kit_limits();
  if (!kit) return RealTimeGrant::none;
  switch (ask_kit_real_time(system, tid, *kit)) {
    case KitAnswer::granted:
      return RealTimeGrant::realtime_kit_real_time;
    case KitAnswer::unanswered:
      // A service that let one call time out is not waited for again.
      return RealTimeGrant::none;
    case KitAnswer::refused:
      break;
  }
  return ask_kit_high_priority(system, tid, *kit) == KitAnswer::granted
             ? RealTimeGrant::realtime_kit_high_priority
             : RealTimeGrant::none;
}

}  // namespace zolt
