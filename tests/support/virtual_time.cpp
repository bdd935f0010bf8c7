#include "support/virtual_time.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sound/timeline/tone_rules.h"

namespace zolt::testing {
namespace {

constexpr std::int64_t day_nanoseconds = 86'400'000'000'000;
constexpr std::int64_t hundredth_nanoseconds = 10'000'000;

struct Reach {
  bool sounds;
  double until;
};

// How long `tone` really sounded given the silences: a silence cuts a sounding tone off
// and drops one still waiting.
Reach reach_of(const RecordedTone& tone, const std::vector<double>& silences) {
  for (double s : silences) {
    if (s < tone.queued_at || s >= tone.end()) continue;
    return {s >= tone.start, s};
  }
  return {true, tone.end()};
}

}  // namespace

VirtualClock::VirtualClock(double time_of_day_seconds)
    : now_ns_(std::llround(time_of_day_seconds * 1e9)) {}

void VirtualClock::counted_reading() {
  ++readings_;
  if (++reads_without_time_ > spin_readings) {
    throw std::logic_error("the clock is read over and over with no time passing");
  }
}

float VirtualClock::clock_seconds() {
  counted_reading();
  const std::int64_t wall_ns = now_ns_ + wall_offset_ns_;
  const std::int64_t of_day = (wall_ns % day_nanoseconds + day_nanoseconds) % day_nanoseconds;
  const std::int64_t hundredths_total = of_day / hundredth_nanoseconds;
  const long hundredths = static_cast<long>(hundredths_total % 100);
  const long seconds_total = static_cast<long>(hundredths_total / 100);
  const long h = seconds_total / 3600, m = seconds_total / 60 % 60, s = seconds_total % 60;
  const long double value =
      static_cast<long double>(((h * 60 + m) * 60 + s) * 100 + hundredths) / 100;
  return static_cast<float>(value);
}

std::int64_t VirtualClock::monotonic_nanoseconds() {
  counted_reading();
  return now_ns_;
}

void VirtualClock::sleep_seconds(double seconds) {
  if (before_sleep_) before_sleep_();
  ++sleeps_;
  if (seconds > 0) moved(now_ns_ + std::llround(seconds * 1e9));
}

void VirtualClock::advance_to(double seconds) {
  const std::int64_t target = std::llround(seconds * 1e9);
  if (target > now_ns_) moved(target);
}

void VirtualClock::set_wall_clock_at(double at, double by_seconds) {
  wall_steps_.push_back({std::llround(at * 1e9), std::llround(by_seconds * 1e9)});
  take_wall_steps();
}

void VirtualClock::take_wall_steps() {
  while (!wall_steps_.empty() && wall_steps_.front().at_ns <= now_ns_) {
    wall_offset_ns_ += wall_steps_.front().by_ns;
    wall_steps_.pop_front();
  }
}

void VirtualClock::moved(std::int64_t to_ns) {
  if (to_ns == now_ns_) return;
  now_ns_ = to_ns;
  reads_without_time_ = 0;
  take_wall_steps();
  if (now() > runaway_seconds) throw std::logic_error("virtual time ran away");
}

double RecordingToneDevice::busy_until() const {
  double until = 0;
  for (const RecordedTone& tone : tones_) {
    const Reach reach = reach_of(tone, silences_);
    if (reach.sounds) until = std::max(until, reach.until);
  }
  return until;
}

bool RecordingToneDevice::sounding_at(double t) const {
  for (const RecordedTone& tone : tones_) {
    const Reach reach = reach_of(tone, silences_);
    if (reach.sounds && tone.start <= t && t < reach.until) return true;
  }
  return false;
}

void RecordingToneDevice::play_tone(std::int16_t frequency, float duration_ticks) {
  const double called_at = clock_.now();
  // The device's own rules, in the device's order: the duration is checked before the
  // caller is held, the frequency once the tone is about to be queued.
  const DurationPlan plan = plan_duration(duration_ticks);
  if (plan.silence) {
    silence_tones();
    return;
  }
  if (plan.n == 0) return;

  // Held while the sounding tone has two or more fast periods left, or one waits: that
  // is until one fast period before the last queued tone ends (or starts, if it waits).
  const double busy = busy_until();
  if (busy > called_at) {
    const RecordedTone& last = tones_.back();
    const double release = (last.start > called_at ? last.start : busy) - fast_period_seconds;
    clock_.advance_to(release);
  }
  pitch_divisor(frequency);

  RecordedTone tone;
  tone.frequency = frequency;
  tone.duration_ticks = duration_ticks;
  tone.length_periods = length_in_periods(plan.n);
  tone.called_at = called_at;
  tone.queued_at = clock_.now();
  tone.start = std::max(tone.queued_at, busy_until());
  tones_.push_back(tone);
}

void RecordingToneDevice::beep() {
  clock_.advance_to(busy_until());
  beeps_.push_back(clock_.now());
}

void RecordingToneDevice::silence_tones() {
  silences_.push_back(clock_.now());
}

}  // namespace zolt::testing
