#pragma once
// A sound device opened before the program starts, on a thread of its own, so that the
// program can wait for it only so long and tell at once when it cannot be opened; the
// player then plays through that handle instead of opening the device a second time
// (a hw device is opened by one program at a time).

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "sound/device/pcm_output.h"

namespace zolt {

// How long a device opened ahead is waited for before the program goes on: longer than
// any sound server takes to open a stream, short enough for a start. A device slower
// than that is taken by the player once it opens, as a device opened in the background
// is.
inline constexpr std::int64_t opened_ahead_wait_ns = 2'500'000'000;

class DeviceOpenedAhead {
 public:
  // Opens the device or throws PcmFailure with the reason.
  using Open = std::function<std::unique_ptr<PcmOutput>()>;

  // Starts opening through `open` at once. An open that never returns is left behind.
  explicit DeviceOpenedAhead(Open open);

  // Waits until the open has ended, `timeout_ns` of the monotonic clock at most; true
  // when it has ended.
  bool wait(std::int64_t timeout_ns) const;
  // Once the open has ended: what it threw, null when the device opened.
  std::exception_ptr failure() const;

  // The opener for the player: its first call gives the device opened ahead, waiting for
  // that open while it is still under way (and throws what it threw); every later call
  // opens through `open` again.
  Open opener() const;

 private:
  struct Attempt {
    mutable std::mutex mutex;
    mutable std::condition_variable ended_changed;
    bool ended = false;
    bool handed_over = false;
    std::unique_ptr<PcmOutput> device;
    std::exception_ptr failure;
  };
  Open open_;
  std::shared_ptr<Attempt> attempt_ = std::make_shared<Attempt>();
};

}  // namespace zolt
