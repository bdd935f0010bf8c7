#pragma once
// Opens the sound device on a thread of its own, so that a device that takes long to
// open (a busy or stopped sound server) never holds up the tones' timing. One attempt at
// a time; an attempt that hangs is left behind when the program ends.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sound/device/pcm_output.h"

namespace zolt {

class DeviceOpener {
 public:
  // Opens the device or throws PcmFailure with the reason.
  using Open = std::function<std::unique_ptr<PcmOutput>()>;

  // `done` is called (on the opening thread) when an attempt ends, while this opener
  // lives: the player wakes to take the device.
  DeviceOpener(Open open, std::function<void()> done);
  ~DeviceOpener();
  DeviceOpener(const DeviceOpener&) = delete;
  DeviceOpener& operator=(const DeviceOpener&) = delete;

  // Starts an attempt unless one is under way or its device has not been taken.
  void start();
  // True while an attempt is under way.
  bool busy() const;
  // Waits for the attempt under way until `deadline_ns` on the monotonic clock (-1: no
  // wait) and returns its device, or null: the attempt failed (its reason in
  // `*failure`), is still under way, or none was made.
  std::unique_ptr<PcmOutput> take(std::int64_t deadline_ns, std::string* failure);

 private:
  struct Attempt {
    mutable std::mutex mutex;
    std::condition_variable done_changed;
    bool busy = false;
    std::unique_ptr<PcmOutput> device;
    std::string failure;
    std::function<void()> done;
  };
  Open open_;
  std::shared_ptr<Attempt> attempt_ = std::make_shared<Attempt>();
};

// Closes `device` on a thread of its own: a device whose server has stopped can hang in
// its close.
void close_in_background(std::unique_ptr<PcmOutput> device);

}  // namespace zolt
