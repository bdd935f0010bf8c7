#pragma once
// Keeps the model's time M in step with the sound device's sample clock: a delay-locked
// loop over the lead of M over what the device has played. Within a stream every sample
// is where M put it, so if the device's clock runs a little faster or slower than the
// monotonic clock, the lead slowly shrinks or grows; the loop sets M's rate correction so
// that over an hour the device's buffer neither fills nor drains.
//
// A stream's lead is measured once its start-up is over (a sound server's first reports
// are unreliable; PulseAudio's say nothing for up to half a second, then climb): the mean
// over half a second, from half a second after the first report. From then
// on, the lead filtered over a second is compared with it. The correction answers slowly
// (a time constant of tens of seconds) and stays within +-max_correction, so the noise
// of the reports never matters; a step in the lead that lasts (a server's own underrun)
// is told as a lasting offset, for the player to take up in the next silence.
//
// Pure: looks in, numbers out; no clock of its own.

#include <cstdint>
#include <optional>

namespace zolt {

class RateLock {
 public:
  static constexpr double max_correction = 500e-6;
  // A stream's reports are believed from this long after its first write.
  static constexpr std::int64_t start_up_ns = 500'000'000;
  // The lead measured over this long after that.
  static constexpr std::int64_t measure_ns = 500'000'000;
  // A filtered lead this far from the measured one, this long, is a lasting offset.
  static constexpr double lasting_offset_seconds = 0.004;
  static constexpr std::int64_t lasting_ns = 1'000'000'000;

  // A new stream: its lead is measured again. The correction is the device's and stays.
  void new_stream();
  // A new device: everything starts again.
  void reset();

  // One look: `since_start_ns` after the stream's first report of a delay, the lead was
  // `lead_seconds` (the model's position now, mapped into the stream, less the position
  // the device has played).
  void look(std::int64_t now_ns, std::int64_t since_start_ns, double lead_seconds);
  // The lead moved by `seconds` because the stream did (silence left out: negative;
  // silence added: positive): the filtered lead moves with it, so that the loop sees
  // what is left of a lasting offset.
  void moved(double seconds);
  // The lead moved by `seconds` for good (a cut that the device could not take back):
  // the lead aimed at moves too.
  void shifted(double seconds);

  double correction() const { return correction_; }
  bool locked() const { return locked_; }
  // The filtered lead less the measured one, when it is beyond lasting_offset_seconds.
  std::optional<double> lasting_offset() const;
  double measured_lead() const { return target_; }

 private:
  bool locked_ = false;
  double sum_ = 0;
  int count_ = 0;
  double target_ = 0;
  double filtered_ = 0;
  double integral_ = 0;
  double correction_ = 0;
  std::int64_t last_ns_ = 0;
  std::int64_t offset_since_ns_ = -1;  // the filtered lead has been off since then
};

}  // namespace zolt
