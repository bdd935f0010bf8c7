#pragma once
// The tone device and the day clock of a headless run, in front of the real ones: every
// call first looks whether the run's stop has been asked for (RunStop), so that a run
// stopped by a signal ends at its next call instead of queuing another tone; sleeps end
// at once when the stop is asked for. The tone device also tells the run's progress of
// every tone queued.

#include "headless/run_progress.h"
#include "headless/run_stop.h"
#include "sound/day_clock.h"
#include "sound/tone_device.h"

namespace zolt {

class StoppableToneDevice : public ToneDevice {
 public:
  StoppableToneDevice(ToneDevice& device, RunStop& stop, RunProgress& progress)
      : device_(device), stop_(stop), progress_(progress) {}

  // A tone queued while the stop was being asked for (released from its wait by the
  // stop's silence) is silenced at once, before RunStopped is thrown.
  void play_tone(std::int16_t frequency, float duration_ticks) override;
  void beep() override;
  void silence_tones() override { device_.silence_tones(); }

 private:
  ToneDevice& device_;
  RunStop& stop_;
  RunProgress& progress_;
};

class StoppableDayClock : public DayClock {
 public:
  // How the clock's sleeps pass: waited out in real time (ended at once by the stop), or
  // on the clock's own virtual time (a render), which the stop need not end.
  enum class Sleeps { waited, on_the_clock };

  StoppableDayClock(DayClock& clock, RunStop& stop, Sleeps sleeps = Sleeps::waited)
      : clock_(clock), stop_(stop), sleeps_(sleeps) {}

  float clock_seconds() override;
  std::int64_t monotonic_nanoseconds() override;
  void sleep_seconds(double seconds) override;

 private:
  DayClock& clock_;
  RunStop& stop_;
  Sleeps sleeps_;
};

}  // namespace zolt
