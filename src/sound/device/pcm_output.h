#pragma once
// Where the player's samples go: a stream of mono float samples at a fixed rate, written
// in blocks as room frees up. The ALSA adapter is the real one; tests use model devices.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zolt {

// The device failed (cannot be opened, or stopped working); what() is the reason.
class PcmFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PcmOutput {
 public:
  virtual ~PcmOutput() = default;

  virtual int rate_hz() const = 0;
  virtual std::size_t period_frames() const = 0;
  virtual std::size_t buffer_frames() const = 0;

  // Frames that can be written now without blocking. Throws PcmFailure.
  virtual std::size_t room_frames() = 0;
  // Frames written and not yet played. Throws PcmFailure.
  virtual std::size_t queued_frames() = 0;
  // Both of the above, from one look at the device where it can give both at once
  // (through a sound server every look is a round of locking in its client library).
  struct Levels {
    std::size_t room = 0;
    std::size_t queued = 0;
  };
  virtual Levels levels() {
    const std::size_t room = room_frames();
    return {room, running() ? queued_frames() : 0};
  }
  // Writes `frames` samples (at most room_frames()) and starts the stream when it is
  // stopped. Throws PcmFailure.
  virtual void write(const float* samples, std::size_t frames) = 0;
  // Stops at once, throwing away what is queued.
  virtual void drop() = 0;
  // True from the first write until drop().
  virtual bool running() const = 0;

  // True for a device that takes samples faster than real time, as far as its chain of
  // plugins tells (ALSA's null and file plugins): no delay it reports means anything.
  virtual bool unpaced() const { return false; }

  // Underruns seen and recovered from.
  virtual std::uint64_t underruns() const = 0;
};

}  // namespace zolt
