#pragma once
// A sound device played in real time by the monotonic clock, whose faults a test sets:
// it can open slowly, hear its samples late (a sound server's latency beyond its buffer),
// stall (stop taking samples) or die (fail every call), or take every sample at once as
// ALSA's null and file plugins do. Each opening makes a fresh device; the model counts
// them and the sound each one was given.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/pcm_output.h"

namespace zolt::testing {

struct DeviceModel {
  // Set before the opening they apply to.
  std::atomic<int> open_delay_ms{0};
  std::atomic<std::int64_t> latency_frames{0};
  // The opening whose device stalls or dies (1 = the first), and how long after its
  // first write; 0: none.
  std::atomic<int> faulty_opening{0};
  std::atomic<std::int64_t> fault_after_ns{0};
  std::atomic<bool> fault_is_death{false};
  // A stall that ends this long after it began (0: it lasts). The device then catches up
  // at once on the time it stood still, taking what it holds and what comes until it is
  // back in real time, as a sound server's null sink does; but for the first few
  // milliseconds back it reports only what it has played since, as PulseAudio's plugin
  // does until the server's next timing.
  std::atomic<std::int64_t> stall_ends_after_ns{0};
  // Takes whatever is written at once, its buffer always free and nothing pending, and
  // keeps every sample with the time it came (as the file plugin writes a WAV).
  std::atomic<bool> takes_at_once{false};

  std::atomic<int> openings{0};
  // Per opening, the frames of sound (not silence) written to its device.
  std::mutex mutex;
  std::vector<std::int64_t> sound_frames;
  // With takes_at_once, everything written to any opening, in order, and the monotonic
  // time each write came at with the index of its first sample.
  struct Arrival {
    std::int64_t at_ns;
    std::size_t first;
  };
  std::vector<float> kept;
  std::vector<Arrival> arrivals;

  std::int64_t sound_of(int opening);
};

// The function the player opens devices with, on `model`.
std::unique_ptr<PcmOutput> open_model_device(const std::shared_ptr<DeviceModel>& model);

}  // namespace zolt::testing
