/*
 * Turns a requested frequency and duration into the whole numbers a queue entry holds, raising an
 * error for values out of range.
 */
#include "sound/timeline/tone_rules.h"

#include <cmath>

#include "system/runtime_error.h"
#include "system/single_real.h"

namespace zolt {

// A duration is converted at 22 units per tick, each unit 1.5 fast periods.
constexpr float units_per_tick = 22.0f;

DurationPlan plan_duration(float duration_ticks) {
  // Tests the sign bit because -0.0 equals 0.0 and would otherwise pass as a request for silence.
  if (std::signbit(duration_ticks)) raise_error(error::illegal_function_call);
  if (duration_ticks == 0.0f) return {.silence = true};
  if (round_to_int32(duration_ticks) > longest_tone_periods)
    raise_error(error::illegal_function_call);
  // nearbyint rounds halves to even in the program's round-to-nearest mode.
  const float n = std::nearbyint(duration_ticks * units_per_tick);
  // The limit above is on ticks, not units: 3000 ticks pass it but make 66000 units, cut here to
  // 65535.
  return {.n = n > longest_tone_periods ? longest_tone_periods : static_cast<std::uint32_t>(n)};
}

std::uint16_t length_in_periods(std::uint32_t n) {
  // Summed in 32 bits, since 65535 + 32767 = 98302 would wrap in 16.
  const std::uint32_t periods = n + n / 2;
  return static_cast<std::uint16_t>(periods > longest_tone_periods ? longest_tone_periods
                                                                   : periods);
}

std::uint16_t pitch_divisor(std::int16_t frequency_hz) {
  if (frequency_hz == 0) return silent_divisor;
  if (frequency_hz < lowest_frequency_hz) raise_error(error::illegal_function_call);
  // Fits 16 bits because the lowest frequency, 37, gives 32248.
  return static_cast<std::uint16_t>(divisor_numerator / frequency_hz);
}

double heard_pitch_hz(std::uint16_t divisor) {
  return static_cast<double>(timer_clock_hz) / divisor;
}

}  // namespace zolt
