#pragma once
// The tone device of a render: the tone queue of ToneControl on a virtual time
// (RenderClock), with nothing played and no thread of its own. Each wait of the caller
// (play_tone's wait rule, beep, a sleep of the runs on the same clock) moves the time on,
// and the sitting is written into the WAV file up to it on the caller's thread, by the
// recording the real-time --wav uses. So the file holds what a real-time recording of the
// same calls holds for a caller that takes no time, in a fraction of the time.

#include <functional>
#include <memory>
#include <string>

#include "sound/recording/sitting_recording.h"
#include "sound/recording/wav_file.h"
#include "sound/render_clock.h"
#include "sound/timeline/tone_control.h"
#include "sound/tone_device.h"

namespace zolt {

class RenderToneDevice : public ToneDevice {
 public:
  // Writes into `file`; `day` gives the time of day of the virtual clock.
  RenderToneDevice(std::unique_ptr<WavFile> file, DayClock& day);
  ~RenderToneDevice() override;
  RenderToneDevice(const RenderToneDevice&) = delete;
  RenderToneDevice& operator=(const RenderToneDevice&) = delete;

  void play_tone(std::int16_t frequency, float duration_ticks) override;
  void beep() override;
  void silence_tones() override;
  // Silences the tones and finishes the file at the last tone's sounded end; no tone may
  // be played after it.
  void close();

  // The clock the runs pace by: the same virtual time.
  DayClock& clock() { return clock_; }
  // A line for standard error when the file could not be written to the end; else empty.
  std::string closing_notice() const;

 private:
  RenderClock clock_;
  ToneControl control_;
  SittingRecording recording_;
  bool closed_ = false;
};

}  // namespace zolt
