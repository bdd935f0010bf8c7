// A stand-in for RealtimeKit on a test's private bus: it owns org.freedesktop.RealtimeKit1,
// holds its three properties, and answers MakeThreadRealtime and MakeThreadHighPriority as
// told, changing nothing. Each request is written to the log, as the caller stood at the
// moment of the call:
//   MakeThreadRealtime thread=COMM priority=P rttime=SOFT/HARD
//   MakeThreadHighPriority thread=COMM nice=N
// COMM is the name of the thread asked for, looked up in the caller's own process
// ("<not the caller's>" when it is not there); SOFT/HARD the caller's RLIMIT_RTTIME as
// /proc/PID/limits shows it. "ready" is written once the name is owned.
//
//   realtime_kit_stand_in ADDRESS LOG REALTIME HIGH MAX_PRIORITY RTTIME_MAX MIN_NICE
// REALTIME, HIGH: grant, deny (org.freedesktop.DBus.Error.AccessDenied) or silent (no
// reply at all).

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct StandIn {
  std::FILE* log = nullptr;
  std::string realtime_answer;
  std::string high_answer;
  std::int32_t max_priority = 0;
  std::int64_t rttime_max = 0;
  std::int32_t min_nice = 0;
};

std::string read_word(const std::string& path) {
  std::string word;
  std::ifstream(path) >> word;
  return word;
}

// "SOFT/HARD" from the caller's "Max realtime timeout" line.
std::string run_time_limit_of(pid_t pid) {
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  std::string line;
  while (std::getline(limits, line)) {
    if (line.rfind("Max realtime timeout", 0) != 0) continue;
    std::istringstream fields(line.substr(sizeof("Max realtime timeout") - 1));
    std::string soft;
    std::string hard;
    fields >> soft >> hard;
    return soft + "/" + hard;
  }
  return "?/?";
}

// The caller's thread `tid`, as this request's log line begins it.
std::string caller(sd_bus_message* m, std::uint64_t tid, std::string* limits) {
  sd_bus_creds* creds = nullptr;
  pid_t pid = 0;
  if (sd_bus_query_sender_creds(m, SD_BUS_CREDS_PID, &creds) < 0 ||
      sd_bus_creds_get_pid(creds, &pid) < 0) {
    sd_bus_creds_unref(creds);
    *limits = "?/?";
    return "<no caller>";
  }
  sd_bus_creds_unref(creds);
  *limits = run_time_limit_of(pid);
  const std::string comm =
      read_word("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/comm");
  return comm.empty() ? "<not the caller's>" : comm;
}

int answer(sd_bus_message* m, const std::string& how, sd_bus_error* error) {
  if (how == "grant") return sd_bus_reply_method_return(m, "");
  if (how == "deny")
    return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "not for this stand-in's callers");
  return 1;  // silent: no reply, as a service that hangs
}

int make_thread_realtime(sd_bus_message* m, void* data, sd_bus_error* error) {
  auto* s = static_cast<StandIn*>(data);
  std::uint64_t tid = 0;
  std::uint32_t priority = 0;
  if (const int r = sd_bus_message_read(m, "tu", &tid, &priority); r < 0) return r;
  std::string limits;
  const std::string thread = caller(m, tid, &limits);
  std::fprintf(s->log, "MakeThreadRealtime thread=%s priority=%u rttime=%s\n", thread.c_str(),
               priority, limits.c_str());
  std::fflush(s->log);
  return answer(m, s->realtime_answer, error);
}

int make_thread_high_priority(sd_bus_message* m, void* data, sd_bus_error* error) {
  auto* s = static_cast<StandIn*>(data);
  std::uint64_t tid = 0;
  std::int32_t nice_level = 0;
  if (const int r = sd_bus_message_read(m, "ti", &tid, &nice_level); r < 0) return r;
  std::string limits;
  const std::string thread = caller(m, tid, &limits);
  std::fprintf(s->log, "MakeThreadHighPriority thread=%s nice=%d\n", thread.c_str(), nice_level);
  std::fflush(s->log);
  return answer(m, s->high_answer, error);
}

int get_property(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                 void* data, sd_bus_error*) {
  auto* s = static_cast<StandIn*>(data);
  const std::string name = property;
  if (name == "MaxRealtimePriority") return sd_bus_message_append(reply, "i", s->max_priority);
  if (name == "RTTimeUSecMax") return sd_bus_message_append(reply, "x", s->rttime_max);
  return sd_bus_message_append(reply, "i", s->min_nice);
}

// Callable by every user, as RealtimeKit's methods are (sd-bus refuses other users' calls to
// a method not marked so).
const sd_bus_vtable vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("MaxRealtimePriority", "i", get_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("RTTimeUSecMax", "x", get_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("MinNiceLevel", "i", get_property, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("MakeThreadRealtime", "tu", "", make_thread_realtime, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("MakeThreadHighPriority", "ti", "", make_thread_high_priority,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

int fail(const char* what, int r) {
  std::fprintf(stderr, "realtime_kit_stand_in: %s: %s\n", what, std::strerror(-r));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: realtime_kit_stand_in ADDRESS LOG REALTIME HIGH MAX_PRIORITY "
                 "RTTIME_MAX MIN_NICE\n");
    return 2;
  }
  StandIn s;
  s.log = std::fopen(argv[2], "a");
  if (s.log == nullptr) return fail("the log", -errno);
  s.realtime_answer = argv[3];
  s.high_answer = argv[4];
  s.max_priority = std::atoi(argv[5]);
  s.rttime_max = std::atoll(argv[6]);
  s.min_nice = std::atoi(argv[7]);

  sd_bus* bus = nullptr;
  int r = sd_bus_new(&bus);
  if (r >= 0) r = sd_bus_set_address(bus, argv[1]);
  if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
  if (r >= 0) r = sd_bus_start(bus);
  if (r < 0) return fail("the bus", r);
  r = sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/RealtimeKit1",
                               "org.freedesktop.RealtimeKit1", vtable, &s);
  if (r < 0) return fail("the object", r);
  r = sd_bus_request_name(bus, "org.freedesktop.RealtimeKit1", 0);
  if (r < 0) return fail("the name", r);
  std::fprintf(s.log, "ready\n");
  std::fflush(s.log);
  for (;;) {
    r = sd_bus_process(bus, nullptr);
    if (r < 0) return fail("a message", r);
    if (r > 0) continue;
    r = sd_bus_wait(bus, UINT64_MAX);
    if (r < 0 && r != -EINTR) return fail("the wait", r);
  }
}
