/*
 * Writes a bus configuration into the given folder, runs dbus-daemon on it as a child process, and
 * holds the constructor until the socket accepts connections, so clients can connect as soon as
 * the object exists.
 */
#include "support/private_system_bus.h"

#include <signal.h>

#include <fstream>
#include <stdexcept>

#include "support/helper_process.h"

namespace zolt::testing {
namespace {

constexpr int ready_timeout_ms = 5000;

std::string configuration(const std::string& socket_path) {
  return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=)" +
         socket_path + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)";
}

}  // namespace

PrivateSystemBus::PrivateSystemBus(const std::string& folder)
    : folder_(folder), socket_path_(folder + "/system_bus_socket") {
  const std::string config_path = folder_ + "/system_bus.conf";
  // The temporary stream closes at the end of this statement, so the file is written out before
  // the daemon starts.
  std::ofstream(config_path) << configuration(socket_path_);
  // With --nofork the daemon stays the spawned process, so daemon_pid_ remains the id to stop.
  daemon_pid_ = spawn({"dbus-daemon", "--config-file=" + config_path, "--nofork", "--nopidfile"},
                      child_environment({}, {}), folder_ + "/system_bus.log");
  if (!poll_until([&] { return accepts_connections(socket_path_); }, ready_timeout_ms)) {
    // A constructor that throws gets no destructor call, so the daemon is stopped here.
    stop_process(daemon_pid_, SIGTERM);
    throw std::runtime_error("the private system bus did not start:\n" +
                             read_text(folder_ + "/system_bus.log"));
  }
}

PrivateSystemBus::~PrivateSystemBus() {
  stop_process(daemon_pid_, SIGTERM);
}

}  // namespace zolt::testing
