#pragma once
// Time that passes only when the program waits: a day clock whose sleeps advance it, with
// a time of day that can be set apart from the time that passes, and a tone device that records
// every tone with the virtual time it starts sounding and holds its caller exactly as long as the
// real device would. Runs are then checked to the fast period with no real time passing.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "sound/day_clock.h"
#include "sound/timeline/tone_rules.h"
#include "sound/tone_device.h"

namespace zolt::testing {

// One fast period of the tone device: 2048 cycles of the 1,193,182 Hz timer clock.
inline constexpr double fast_period_seconds =
    static_cast<double>(fast_period_cycles) / static_cast<double>(timer_clock_hz);

// Virtual time is the monotonic clock, in seconds since midnight of day 0. The time of
// day reads it plus the amount the wall clock has been set by: both agree until a test
// sets the wall clock, as a user, a time service or summer time would.
// A loop that reads the clock without ever waiting would spin forever on virtual time;
// the clock throws std::logic_error instead once it is read spin_readings times in a row
// with no time passing, or once virtual time passes runaway_seconds.
class VirtualClock : public DayClock {
 public:
  static constexpr int spin_readings = 1'000'000;
  static constexpr double runaway_seconds = 40 * 86400.0;

  // Starts at `time_of_day_seconds` after midnight of day 0.
  explicit VirtualClock(double time_of_day_seconds = 36000.0);

  // The time of day as the system clock gives it: hours, minutes, seconds and whole
  // hundredths of the wall clock, divided out in extended precision and rounded to
  // single precision.
  float clock_seconds() override;
  // Virtual time in nanoseconds; setting the wall clock does not move it.
  std::int64_t monotonic_nanoseconds() override;
  // Advances virtual time by `seconds` (nothing for a negative value).
  void sleep_seconds(double seconds) override;

  // Seconds since midnight of day 0 (not wrapped at midnight).
  double now() const { return static_cast<double>(now_ns_) * 1e-9; }
  void advance_to(double seconds);
  int sleeps() const { return sleeps_; }
  int readings() const { return readings_; }

  // Calls `look` at the start of every sleep, before time moves: a test's view of the
  // program each time it waits.
  void before_each_sleep(std::function<void()> look) { before_sleep_ = std::move(look); }

  // Sets the wall clock `by_seconds` forward (back when negative) once virtual time
  // reaches `at`: at once if it has. Steps are taken in the order given.
  void set_wall_clock_at(double at, double by_seconds);
  // The wall clock in seconds since midnight of day 0, not wrapped at midnight (below 0
  // when set back before it).
  double wall_now() const { return static_cast<double>(now_ns_ + wall_offset_ns_) * 1e-9; }

 private:
  struct WallStep {
    std::int64_t at_ns;
    std::int64_t by_ns;
  };
  void moved(std::int64_t to_ns);
  void take_wall_steps();
  void counted_reading();
  std::int64_t now_ns_;
  std::int64_t wall_offset_ns_ = 0;
  std::deque<WallStep> wall_steps_;
  std::function<void()> before_sleep_;
  int reads_without_time_ = 0;
  int sleeps_ = 0;
  int readings_ = 0;
};

// A tone as the device took it.
struct RecordedTone {
  std::int16_t frequency = 0;
  float duration_ticks = 0;
  std::uint32_t length_periods = 0;
  double called_at = 0;  // virtual seconds at the play_tone call
  double queued_at = 0;  // when play_tone let the caller go
  double start = 0;      // when it starts sounding
  double end() const { return start + length_periods * fast_period_seconds; }
};

// Follows the tone device's rules by calling them (sound/tone_rules.h): the same errors
// for frequencies and durations, the same lengths in fast periods, tones queued back to
// back, and the caller held while the sounding tone has two or more fast periods left or
// a tone is already waiting.
class RecordingToneDevice : public ToneDevice {
 public:
  explicit RecordingToneDevice(VirtualClock& clock) : clock_(clock) {}

  void play_tone(std::int16_t frequency, float duration_ticks) override;
  void beep() override;
  void silence_tones() override;

  // Makes room for `count` tones at once, so that recording them takes no memory while
  // a run plays.
  void reserve(std::size_t count) { tones_.reserve(count); }

  // Tones that were queued, in order (a silenced tone stays recorded).
  const std::vector<RecordedTone>& tones() const { return tones_; }
  // Virtual times of silence_tones calls and of bells.
  const std::vector<double>& silences() const { return silences_; }
  const std::vector<double>& beeps() const { return beeps_; }
  // Whether a tone sounds at virtual time `t` (silence_tones cuts it off).
  bool sounding_at(double t) const;

 private:
  double busy_until() const;
  VirtualClock& clock_;
  std::vector<RecordedTone> tones_;
  std::vector<double> silences_;
  std::vector<double> beeps_;
};

}  // namespace zolt::testing
