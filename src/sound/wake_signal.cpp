/*
 * Blocks one thread on an eventfd and on descriptors its caller adds, until a notice, an event or
 * a deadline. notify adds to the eventfd's counter, so a notice sent before the wait is kept and
 * ends it at once.
 */
#include "sound/wake_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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

WakeSignal::WakeSignal() : event_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
  close(event_fd_);
}

void WakeSignal::notify() {
  const std::uint64_t one = 1;
  // The write can fail when the counter is full, but then a notice is already pending.
  [[maybe_unused]] const ssize_t written = write(event_fd_, &one, sizeof one);
}

bool WakeSignal::wait_until(std::int64_t deadline_ns) {
  std::vector<pollfd> none;
  return wait_until(deadline_ns, none);
}

bool WakeSignal::wait_until(std::int64_t deadline_ns, std::vector<pollfd>& extra) {
  // The eventfd takes slot 0, so extra[i] is found at fds_[i + 1].
  fds_.assign(1, pollfd{event_fd_, POLLIN, 0});
  fds_.insert(fds_.end(), extra.begin(), extra.end());
  int ready = 0;
  do {
    // A timeout relative to now, taken again after an interruption: the clock read costs
    // no system call, an absolute timer would cost two more per wake-up.
    timespec timeout{};
    if (deadline_ns >= 0)
      timeout = to_timespec(std::max<std::int64_t>(deadline_ns - monotonic_ns(), 0));
    ready = ppoll(fds_.data(), fds_.size(), deadline_ns >= 0 ? &timeout : nullptr, nullptr);
  } while (ready < 0 && errno == EINTR);
  for (std::size_t i = 0; i < extra.size(); ++i) extra[i].revents = fds_[i + 1].revents;
  // False also covers a wake-up by extra descriptors alone; the caller tells it from a timeout by
  // their revents.
  if (ready <= 0 || (fds_[0].revents & POLLIN) == 0) return false;
  std::uint64_t count = 0;
  // Reading resets the counter, so several notices merge into one wake-up.
  return read(event_fd_, &count, sizeof count) == sizeof count;
}

void WakeSignal::sleep_until(std::int64_t deadline_ns) {
  const timespec at = to_timespec(deadline_ns);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

}  // namespace zolt
