#pragma once
// The program's only sound source: square-wave tones queued behind the one sounding, so
// that consecutive tones follow without a gap, and the bell.
//
// Pitch and time come from the PC's interval timer clock of 1,193,182 Hz: a tone of
// frequency f sounds at 1193182 / (1193180 div f) Hz, and a duration of d clock ticks
// lasts n + n/2 fast periods of 2048 timer cycles (about 1.7164 ms), n = round(22 d).

#include <cstdint>

namespace zolt {

class ToneDevice {
 public:
  virtual ~ToneDevice() = default;

  // Queues a tone of `frequency` Hz for `duration_ticks` clock ticks and returns once it
  // is queued, after waiting while the tone now sounding has two or more fast periods
  // left or a tone is already waiting. Frequency 0 is silence that occupies its length.
  // Errors: 5 for a negative duration, a duration rounding above 65535 ticks or a
  // frequency of 1 to 36 or below 0; 6 for a duration beyond the 32-bit range. A zero
  // duration silences the device.
  virtual void play_tone(std::int16_t frequency, float duration_ticks) = 0;

  // Waits until every queued tone has been heard, then sends the bell (BEL).
  virtual void beep() = 0;

  // Cuts off the sounding tone at once and drops the queued ones.
  virtual void silence_tones() = 0;
};

}  // namespace zolt
