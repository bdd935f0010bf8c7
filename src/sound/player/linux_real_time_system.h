#pragma once
// The system's own RealTimeSystem: getrlimit and setrlimit, sched_setscheduler for a
// thread of this process, and RealtimeKit on the system bus (RealtimeKitClient).

#include "sound/player/real_time_system.h"
#include "sound/player/realtime_kit_client.h"

namespace zolt {

class LinuxRealTimeSystem : public RealTimeSystem {
 public:
  rlimit run_time_limit() override;
  bool set_run_time_limit(const rlimit& limit) override;
  rlim_t priority_limit() override;
  bool set_fifo(pid_t tid, int priority) override;
  std::optional<RealtimeKitLimits> realtime_kit_limits() override;
  KitAnswer make_thread_realtime(pid_t tid, std::uint32_t priority) override;
  KitAnswer make_thread_high_priority(pid_t tid, std::int32_t nice_level) override;

 private:
  RealtimeKitClient kit_;
};

}  // namespace zolt
