/*
 * Runs each opening on a detached thread that shares the Attempt with the opener, so either may
 * end first; its mutex guards what passes between them.
 */
#include "sound/player/device_opener.h"

#include <thread>

#include "sound/render/blep_table.h"

namespace zolt {

DeviceOpener::DeviceOpener(Open open, std::function<void()> done) : open_(std::move(open)) {
  attempt_->done = std::move(done);
}

DeviceOpener::~DeviceOpener() {
  // Waits out a done() under way; no later one can start.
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
  // The thread works on its own copies, since the opener may be gone. open() runs without the
  // mutex, so busy() and take() need not wait for it.
  std::thread([attempt = attempt_, open = open_] {
    std::unique_ptr<PcmOutput> device;
    std::string failure;
    try {
      device = open();
      // The band-limiting table for a rate other than the model's takes tens of
      // milliseconds to make: here, not on the player thread, whose real-time budget
      // it would spend.
      if (device) BlepTable::for_rate(device->rate_hz());
    } catch (const PcmFailure& error) {
      failure = error.what();
    }
    std::lock_guard lock(attempt->mutex);
    attempt->device = std::move(device);
    attempt->failure = failure;
    attempt->busy = false;
    // The result is in place before this call. The mutex is still held, so done must not itself
    // call start(), busy() or take().
    if (attempt->done) attempt->done();
  }).detach();
}

bool DeviceOpener::busy() const {
  std::lock_guard lock(attempt_->mutex);
  return attempt_->busy;
}

std::unique_ptr<PcmOutput> DeviceOpener::take(std::string* failure) {
  std::lock_guard lock(attempt_->mutex);
  if (attempt_->busy) return nullptr;
  if (failure != nullptr) *failure = attempt_->failure;
  // A reason is given once; moving the device out leaves null, so start() can try again.
  attempt_->failure.clear();
  return std::move(attempt_->device);
}

void DeviceOpener::close(std::unique_ptr<PcmOutput> device) {
  close_in_background(std::move(device));
}

void close_in_background(std::unique_ptr<PcmOutput> device) {
  if (device) std::thread([owned = std::move(device)]() mutable { owned.reset(); }).detach();
}

}  // namespace zolt
