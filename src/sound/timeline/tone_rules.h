#pragma once
// How a tone request becomes an entry of the tone queue: the pitch divisor of a
// frequency and the length in fast periods of a duration in clock ticks. Pitch and time
// come from the PC's interval timer: its clock of 1,193,182 Hz divided by the pitch
// divisor gives the pitch, and 2048 of its cycles make one fast period (about 1.7164 ms).

#include <cstdint>

namespace zolt {

inline constexpr std::int64_t timer_clock_hz = 1193182;
inline constexpr std::int64_t fast_period_cycles = 2048;
// The divisor of a frequency is this number (not the clock's) divided by it.
inline constexpr std::int32_t divisor_numerator = 1193180;
// Frequency 0 is played with this divisor, about 66,288 Hz: silence to the ear.
inline constexpr std::uint16_t silent_divisor = 18;
inline constexpr std::int16_t lowest_frequency_hz = 37;
inline constexpr std::uint16_t longest_tone_periods = 65535;

// One tone waiting to sound.
struct ToneEntry {
  std::uint16_t divisor = 0;
  std::uint16_t length_periods = 0;  // 1 to 65535
  bool operator==(const ToneEntry&) const = default;
};

// What a duration asks for: silencing the device (a zero duration), nothing at all
// (n = 0), or a tone of `n` units of 1/22 tick.
struct DurationPlan {
  bool silence = false;
  std::uint32_t n = 0;  // 0 to 65535
};

// Checks and rounds a duration in clock ticks, in this order: a negative sign (negative
// zero too) raises error 5; zero asks for silence; a duration rounding beyond the signed
// 32-bit range raises 6, above 65535 raises 5; then n = round(22 d), halves to even,
// at most 65535. Arithmetic in single precision.
DurationPlan plan_duration(float duration_ticks);

// n + n/2 (integer half), at most 65535: about 33 fast periods per tick.
std::uint16_t length_in_periods(std::uint32_t n);

// The divisor of a frequency in Hz: 18 for 0, 1193180 div f for 37 to 32767; raises
// error 5 for 1 to 36 and every negative value.
std::uint16_t pitch_divisor(std::int16_t frequency_hz);

// The pitch heard for a divisor, in Hz: 1193182 / divisor.
double heard_pitch_hz(std::uint16_t divisor);

}  // namespace zolt
