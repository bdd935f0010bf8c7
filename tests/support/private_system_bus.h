#pragma once
// A bus daemon of the system bus's kind, private to one test: it listens on a unix socket
// in the test's folder, lets everyone own any name and call anything, and has no
// activatable services. A program finds it through DBUS_SYSTEM_BUS_ADDRESS, set for that
// program only. The daemon is stopped by its own id.

#include <sys/types.h>

#include <string>

namespace zolt::testing {

class PrivateSystemBus {
 public:
  // Starts the daemon with its configuration and socket in `folder` (which must let every
  // user reach the socket); throws std::runtime_error when it does not start.
  explicit PrivateSystemBus(const std::string& folder);
  ~PrivateSystemBus();
  PrivateSystemBus(const PrivateSystemBus&) = delete;
  PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

  // The value for DBUS_SYSTEM_BUS_ADDRESS.
  std::string address() const { return "unix:path=" + socket_path_; }

 private:
  std::string folder_;
  std::string socket_path_;
  pid_t daemon_pid_ = -1;
};

}  // namespace zolt::testing
