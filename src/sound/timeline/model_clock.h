#pragma once
// The tone device's time M: where the PC's timeline stands now, in samples of the model
// rate. It runs by the monotonic clock and never stands still, jumps or goes back, with
// one exception: a tone that has to wait for the sound device to open holds it still
// until the device's first samples are written, so that the tone's count starts with its
// sound. Its rate follows the sound device's sample clock through a small correction
// (within a few hundred parts per million) that the player sets.
//
// Not synchronised: ToneControl guards it with its lock.

#include <cstdint>

namespace zolt {

// The model's samples: the rate of the timeline's positions, whatever the device's.
inline constexpr int model_rate_hz = 48000;

class ModelClock {
 public:
  ModelClock(int rate_hz, std::int64_t now_ns);

  // M at `now_ns`.
  double at(std::int64_t now_ns) const;

  // M stands still where it is now until run_from().
  void hold(std::int64_t now_ns);
  bool held() const { return held_; }
  // M runs on from where it stands, from `now_ns` on.
  void run_from(std::int64_t now_ns);
  // From `now_ns` on, M runs at the model rate times (1 + `correction`).
  void set_correction(double correction, std::int64_t now_ns);
  double correction() const { return correction_; }

  // The monotonic time at which M reaches `m` at the present rate: `now_ns` when it has
  // already, -1 while M stands still.
  std::int64_t time_of(double m, std::int64_t now_ns) const;

  int rate_hz() const { return rate_hz_; }

 private:
  // Model samples per nanosecond.
  double speed() const;

  int rate_hz_;
  double base_m_ = 0;  // M at base_ns_
  std::int64_t base_ns_;
  double correction_ = 0;
  bool held_ = false;
};

}  // namespace zolt
