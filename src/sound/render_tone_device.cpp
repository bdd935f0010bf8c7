/*
 * Passes tone calls to a queue on virtual time, where a wait moves the clock and the clock's
 * callback has the recording write up to the new time.
 */
#include "sound/render_tone_device.h"

#include <mutex>

namespace zolt {

RenderToneDevice::RenderToneDevice(std::unique_ptr<WavFile> file, DayClock& day)
    : clock_(day), control_([] {}, [] {}, clock_), recording_(control_, std::move(file)) {
  // Nothing plays the tones: they are timed by the clock alone, never held for a device.
  TimelineChange untimed;
  untimed.output = SoundOutput::none;
  control_.apply(untimed, clock_.now_ns());
  clock_.on_passing([this] { recording_.write_up_to_now(); });
}

RenderToneDevice::~RenderToneDevice() {
  close();
}

void RenderToneDevice::play_tone(std::int16_t frequency, float duration_ticks) {
  control_.play_tone(frequency, duration_ticks);
}

void RenderToneDevice::beep() {
  control_.beep();
}

void RenderToneDevice::silence_tones() {
  control_.silence_tones();
}

void RenderToneDevice::close() {
  if (closed_) return;
  closed_ = true;
  // Detached first, so that a later move of the clock writes nothing into a finished file. The
  // silencing must come before finish(), which ends the file where the cut plan ends.
  clock_.on_passing({});
  control_.silence_tones();
  recording_.finish();
}

std::string RenderToneDevice::closing_notice() const {
  return recording_.closing_notice();
}

}  // namespace zolt
