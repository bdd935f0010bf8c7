#include "sound/wake_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace zolt {
namespace {

constexpr std::int64_t ns_per_second = 1000000000;

timespec to_timespec(std::int64_t ns) {
  return {static_cast<time_t>(ns / ns_per_second), static_cast<long>(ns % ns_per_second)};
}

}  // namespace

std::int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * ns_per_second + now.tv_nsec;
}

WakeSignal::WakeSignal()
    : event_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      timer_fd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
  close(event_fd_);
  close(timer_fd_);
}

void WakeSignal::notify() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(event_fd_, &one, sizeof one);
}

bool WakeSignal::wait_until(std::int64_t deadline_ns) {
  itimerspec timer{};
  if (deadline_ns >= 0) timer.it_value = to_timespec(deadline_ns > 0 ? deadline_ns : 1);
  timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME, &timer, nullptr);
  pollfd fds[2] = {{event_fd_, POLLIN, 0}, {timer_fd_, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0 && errno == EINTR) {
  }
  std::uint64_t count = 0;
  const bool notified = read(event_fd_, &count, sizeof count) == sizeof count;
  [[maybe_unused]] const ssize_t expired = read(timer_fd_, &count, sizeof count);
  return notified;
}

void WakeSignal::sleep_until(std::int64_t deadline_ns) {
  const timespec at = to_timespec(deadline_ns);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

}  // namespace zolt
