/*
 * Wraps a tone device and a clock so that calls made by the run become points where a stop can
 * unwind it.
 */
#include "headless/stoppable_services.h"

namespace zolt {

void StoppableToneDevice::play_tone(std::int16_t frequency, float duration_ticks) {
  stop_.check();
  device_.play_tone(frequency, duration_ticks);
  if (stop_.signal() != 0) {
    device_.silence_tones();
    throw RunStopped{};
  }
  progress_.tone_queued(frequency, duration_ticks);
}

void StoppableToneDevice::beep() {
  stop_.check();
  device_.beep();
  // A stop asked for during the beep is thrown here.
  stop_.check();
}

float StoppableDayClock::clock_seconds() {
  stop_.check();
  return clock_.clock_seconds();
}

std::int64_t StoppableDayClock::monotonic_nanoseconds() {
  stop_.check();
  return clock_.monotonic_nanoseconds();
}

void StoppableDayClock::sleep_seconds(double seconds) {
  if (sleeps_ == Sleeps::waited) {
    // RunStop does the waiting, since request() can wake it.
    stop_.sleep_seconds(seconds);
    return;
  }
  stop_.check();
  clock_.sleep_seconds(seconds);
}

}  // namespace zolt
