/*
 * Reads RealtimeKit's bounds and sends its two requests through blocking sd-bus calls on the
 * system bus, each limited by call_timeout_us. The public calls go through connect() first, which
 * opens the bus when it is first needed and keeps it in bus_ until the destructor; property()
 * relies on that having been done. Both requests share ask(), whose sd-bus result becomes a
 * KitAnswer.
 */
#include "sound/player/realtime_kit_client.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace zolt {
namespace {

constexpr char service[] = "org.freedesktop.RealtimeKit1";
constexpr char object[] = "/org/freedesktop/RealtimeKit1";
constexpr char interface[] = "org.freedesktop.RealtimeKit1";

// Owns a message or an error for the length of a call.
struct Message {
  // Null until a call fills it in; unref accepts null, so a return at any step frees just what was
  // made.
  sd_bus_message* m = nullptr;
  ~Message() { sd_bus_message_unref(m); }
};
struct Error {
  sd_bus_error e = SD_BUS_ERROR_NULL;
  ~Error() { sd_bus_error_free(&e); }
};

// An integer in a variant, as the service's properties hold them (i or x; u and t too).
std::optional<std::int64_t> integer_in_variant(sd_bus_message* reply) {
  char type = 0;
  const char* contents = nullptr;
  if (sd_bus_message_peek_type(reply, &type, &contents) <= 0 || type != 'v' ||
      contents == nullptr || sd_bus_message_enter_container(reply, 'v', contents) <= 0)
    return std::nullopt;
  switch (contents[0]) {
    case 'i': {
      std::int32_t v = 0;
      if (sd_bus_message_read_basic(reply, 'i', &v) > 0) return v;
      break;
    }
    case 'u': {
      std::uint32_t v = 0;
      if (sd_bus_message_read_basic(reply, 'u', &v) > 0) return v;
      break;
    }
    case 'x': {
      std::int64_t v = 0;
      if (sd_bus_message_read_basic(reply, 'x', &v) > 0) return v;
      break;
    }
    case 't': {
      std::uint64_t v = 0;
      // A value above INT64_MAX would turn negative in the cast (2^63 becomes -2^63), so it counts
      // as unreadable.
      if (sd_bus_message_read_basic(reply, 't', &v) > 0 && v <= INT64_MAX)
        return static_cast<std::int64_t>(v);
      break;
    }
    default:
      break;
  }
  return std::nullopt;
}

// sd-bus returns a negative errno on failure. A timeout is kept apart because ask_for_real_time
// then gives up, while after a refusal it still tries the nice level.
KitAnswer answer_of(int call_result) {
  if (call_result >= 0) return KitAnswer::granted;
  return call_result == -ETIMEDOUT ? KitAnswer::unanswered : KitAnswer::refused;
}

}  // namespace

RealtimeKitClient::~RealtimeKitClient() {
  sd_bus_flush_close_unref(bus_);
}

bool RealtimeKitClient::connect() {
  if (bus_ != nullptr) return true;
  // A failed opening leaves bus_ null, so the next call tries again.
  if (sd_bus_open_system(&bus_) < 0) bus_ = nullptr;
  return bus_ != nullptr;
}

std::optional<std::int64_t> RealtimeKitClient::property(const char* name) {
  Message call;
  Message reply;
  Error error;
  if (sd_bus_message_new_method_call(bus_, &call.m, service, object,
                                     "org.freedesktop.DBus.Properties", "Get") < 0 ||
      sd_bus_message_append(call.m, "ss", interface, name) < 0 ||
      sd_bus_call(bus_, call.m, call_timeout_us, &error.e, &reply.m) < 0)
    return std::nullopt;
  return integer_in_variant(reply.m);
}

std::optional<RealtimeKitLimits> RealtimeKitClient::limits() {
  if (!connect()) return std::nullopt;
  RealtimeKitLimits limits;
  for (auto [name, value] : {std::pair{"MaxRealtimePriority", &limits.max_realtime_priority},
                             std::pair{"RTTimeUSecMax", &limits.rt_time_usec_max},
                             std::pair{"MinNiceLevel", &limits.min_nice_level}}) {
    const std::optional<std::int64_t> read = property(name);
    // The first failure ends the loop: a silent service costs one timeout, not three, and no bound
    // left at its default 0 is taken for a real one.
    if (!read) return std::nullopt;
    *value = *read;
  }
  return limits;
}

KitAnswer RealtimeKitClient::make_thread_realtime(pid_t tid, std::uint32_t priority) {
  return ask("MakeThreadRealtime", "tu", tid, priority);
}

KitAnswer RealtimeKitClient::make_thread_high_priority(pid_t tid, std::int32_t nice_level) {
  return ask("MakeThreadHighPriority", "ti", tid, nice_level);
}

template <typename Level>
KitAnswer RealtimeKitClient::ask(const char* method, const char* signature, pid_t tid,
                                 Level level) {
  if (!connect()) return KitAnswer::refused;
  Message call;
  Message reply;
  Error error;
  int r = sd_bus_message_new_method_call(bus_, &call.m, service, object, interface, method);
  // The append is variadic and reads each argument at the width its signature letter gives: "t"
  // takes 64 bits, hence the cast of tid, and Level must be 32 bits wide for "u" or "i".
  if (r >= 0) r = sd_bus_message_append(call.m, signature, static_cast<std::uint64_t>(tid), level);
  if (r >= 0) r = sd_bus_call(bus_, call.m, call_timeout_us, &error.e, &reply.m);
  return answer_of(r);
}

}  // namespace zolt
