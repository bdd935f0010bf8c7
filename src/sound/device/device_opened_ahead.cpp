/*
 * Opens a device on a detached thread and hands it over once. The thread stores its result in a
 * shared Attempt and sets ended under the mutex. wait() and the opener's first call sleep on that
 * flag; later calls open afresh.
 */
#include "sound/device/device_opened_ahead.h"

#include <chrono>
#include <thread>

namespace zolt {

DeviceOpenedAhead::DeviceOpenedAhead(Open open) : open_(std::move(open)) {
  // The captured copies keep the attempt and open alive if this object goes first.
  std::thread([attempt = attempt_, open = open_] {
    std::unique_ptr<PcmOutput> device;
    std::exception_ptr failure;
    try {
      device = open();
    } catch (const PcmFailure&) {
      failure = std::current_exception();
    }
    std::lock_guard lock(attempt->mutex);
    attempt->device = std::move(device);
    attempt->failure = failure;
    attempt->ended = true;
    attempt->ended_changed.notify_all();
  }).detach();
}

bool DeviceOpenedAhead::wait(std::int64_t timeout_ns) const {
  std::unique_lock lock(attempt_->mutex);
  return attempt_->ended_changed.wait_for(lock, std::chrono::nanoseconds(timeout_ns),
                                          [this] { return attempt_->ended; });
}

std::exception_ptr DeviceOpenedAhead::failure() const {
  std::lock_guard lock(attempt_->mutex);
  return attempt_->failure;
}

DeviceOpenedAhead::Open DeviceOpenedAhead::opener() const {
  return [attempt = attempt_, open = open_]() -> std::unique_ptr<PcmOutput> {
    {
      std::unique_lock lock(attempt->mutex);
      if (!attempt->handed_over) {
        // Claimed before the wait, which releases the mutex, so a second caller meanwhile opens
        // anew instead of taking the same device.
        attempt->handed_over = true;
        attempt->ended_changed.wait(lock, [&attempt] { return attempt->ended; });
        if (attempt->failure) std::rethrow_exception(attempt->failure);
        return std::move(attempt->device);
      }
    }
    return open();
  };
}

}  // namespace zolt
