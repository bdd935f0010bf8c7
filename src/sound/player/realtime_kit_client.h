#pragma once
// RealtimeKit (org.freedesktop.RealtimeKit1) on the system bus, through sd-bus. The bus
// is the one sd_bus_open_system finds: DBUS_SYSTEM_BUS_ADDRESS, else the system's.
// Every call waits call_timeout_us at most: the service may be started by D-Bus
// activation, and a service that does not answer leaves the caller as it was.

#include <sys/types.h>

#include <cstdint>
#include <optional>

#include "sound/player/real_time_system.h"

struct sd_bus;

namespace zolt {

class RealtimeKitClient {
 public:
  static constexpr std::uint64_t call_timeout_us = 500'000;

  RealtimeKitClient() = default;
  ~RealtimeKitClient();
  RealtimeKitClient(const RealtimeKitClient&) = delete;
  RealtimeKitClient& operator=(const RealtimeKitClient&) = delete;

  // MaxRealtimePriority, RTTimeUSecMax and MinNiceLevel; nullopt when the bus or the
  // service is not there, or a property is not answered.
  std::optional<RealtimeKitLimits> limits();
  KitAnswer make_thread_realtime(pid_t tid, std::uint32_t priority);
  KitAnswer make_thread_high_priority(pid_t tid, std::int32_t nice_level);

 private:
  // Connects at the first call; false when there is no system bus.
  bool connect();
  std::optional<std::int64_t> property(const char* name);
  // Calls `method` with the thread's id (t) and `level` (`signature` "tu" or "ti").
  template <typename Level>
  KitAnswer ask(const char* method, const char* signature, pid_t tid, Level level);

  sd_bus* bus_ = nullptr;
};

}  // namespace zolt
