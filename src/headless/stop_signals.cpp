/*
 * Turns blocked signals into calls on an ordinary thread. The constructor blocks them, opens one
 * descriptor for signals and one for quitting, and starts a watcher that polls both. The
 * destructor uses the second descriptor to end the watcher.
 */
#include "headless/stop_signals.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace zolt {
namespace {

sigset_t watched_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> on_stop) : on_stop_(std::move(on_stop)) {
  const sigset_t set = watched_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal_fd_ = signalfd(-1, &set, SFD_CLOEXEC);
  if (signal_fd_ < 0) fail("signalfd");
  quit_fd_ = eventfd(0, EFD_CLOEXEC);
  if (quit_fd_ < 0) fail("eventfd");
  watcher_ = std::thread([this] { watch(); });
}

StopSignals::~StopSignals() {
  const std::uint64_t one = 1;
  // Makes quit_fd_ readable, which ends the watcher's poll; that poll has no timeout, so the join
  // would otherwise hang.
  if (::write(quit_fd_, &one, sizeof one) < 0) std::abort();
  watcher_.join();
  ::close(signal_fd_);
  ::close(quit_fd_);
}

void StopSignals::watch() {
  pthread_setname_np(pthread_self(), "zolt-signals");
  for (;;) {
    pollfd fds[2] = {{signal_fd_, POLLIN, 0}, {quit_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Quitting goes first: a signal ready at the same moment stays unread and on_stop_ is not
    // called for it.
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (::read(signal_fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    on_stop_(static_cast<int>(info.ssi_signo));
  }
}

void StopSignals::end_by(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  // A signal still pending (the one that stopped the run, if it came twice) ends the
  // process as soon as it is unblocked; raise makes sure of it otherwise.
  ::raise(signal);
  // The raised signal is still blocked until here, and is delivered before this call returns.
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  // Reached only if the signal did not end the process; SIGINT (2) then gives status 130.
  std::_Exit(128 + signal);
}

}  // namespace zolt
