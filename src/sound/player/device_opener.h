#pragma once
// Opens the sound device on a thread of its own, so that a device that takes long to
// open (a busy or stopped sound server) never holds up the tones' timing. One attempt at
// a time; an attempt that hangs is left behind when the program ends.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sound/device/pcm_output.h"

namespace zolt {

// Where the player gets its device: an opening in the background, or a model in tests.
class DeviceSource {
 public:
  virtual ~DeviceSource() = default;
  // Starts an attempt unless one is under way or its device has not been taken.
  virtual void start() = 0;
  // True while an attempt is under way.
  virtual bool busy() const = 0;
  // The device of the attempt that has ended, or null: it failed (its reason in
  // `*failure`), is still under way, or none was made. Never waits.
  virtual std::unique_ptr<PcmOutput> take(std::string* failure) = 0;
  // Closes a device that failed or that the player is done with, without waiting for it.
  virtual void close(std::unique_ptr<PcmOutput> device) = 0;
};

class DeviceOpener : public DeviceSource {
 public:
  // Opens the device or throws PcmFailure with the reason.
  using Open = std::function<std::unique_ptr<PcmOutput>()>;

  // `done` is called (on the opening thread) when an attempt ends, while this opener
  // lives: the player wakes to take the device.
  DeviceOpener(Open open, std::function<void()> done);
  ~DeviceOpener() override;
  DeviceOpener(const DeviceOpener&) = delete;
  DeviceOpener& operator=(const DeviceOpener&) = delete;

  void start() override;
  bool busy() const override;
  std::unique_ptr<PcmOutput> take(std::string* failure) override;
  // On a thread of its own (close_in_background).
  void close(std::unique_ptr<PcmOutput> device) override;

 private:
  struct Attempt {
    mutable std::mutex mutex;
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
