#include "sound/player/device_opener.h"

#include <chrono>
#include <thread>

namespace zolt {

DeviceOpener::DeviceOpener(Open open, std::function<void()> done) : open_(std::move(open)) {
  attempt_->done = std::move(done);
}

DeviceOpener::~DeviceOpener() {
  std::lock_guard lock(attempt_->mutex);
  attempt_->done = nullptr;
}

void DeviceOpener::start() {
  {
    std::lock_guard lock(attempt_->mutex);
    if (attempt_->busy || attempt_->device) return;
    attempt_->busy = true;
    attempt_->failure.clear();
  }
  std::thread([attempt = attempt_, open = open_] {
    std::unique_ptr<PcmOutput> device;
    std::string failure;
    try {
      device = open();
    } catch (const PcmFailure& error) {
      failure = error.what();
    }
    std::lock_guard lock(attempt->mutex);
    attempt->device = std::move(device);
    attempt->failure = failure;
    attempt->busy = false;
    attempt->done_changed.notify_all();
    if (attempt->done) attempt->done();
  }).detach();
}

bool DeviceOpener::busy() const {
  std::lock_guard lock(attempt_->mutex);
  return attempt_->busy;
}

std::unique_ptr<PcmOutput> DeviceOpener::take(std::int64_t deadline_ns, std::string* failure) {
  std::unique_lock lock(attempt_->mutex);
  if (deadline_ns >= 0) {
    const std::chrono::steady_clock::time_point at{std::chrono::nanoseconds(deadline_ns)};
    attempt_->done_changed.wait_until(lock, at, [this] { return !attempt_->busy; });
  }
  if (attempt_->busy) return nullptr;
  if (failure != nullptr) *failure = attempt_->failure;
  attempt_->failure.clear();
  return std::move(attempt_->device);
}

void close_in_background(std::unique_ptr<PcmOutput> device) {
  if (device) std::thread([owned = std::move(device)]() mutable { owned.reset(); }).detach();
}

}  // namespace zolt
