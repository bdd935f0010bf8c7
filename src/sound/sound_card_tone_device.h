#pragma once
// The tone device on the sound card: the tone queue of ToneControl, played by a player
// thread (TonePlayer) through ALSA's default device. Constructing it starts opening the
// device in the background, so that start-up stays instant and the first tone need not
// wait for it. Without a device the tones are timed exactly as if they were heard.

#include <functional>
#include <memory>
#include <string>

#include "sound/player/tone_player.h"
#include "sound/recording/sitting_recording.h"
#include "sound/timeline/tone_control.h"
#include "sound/tone_device.h"
#include "sound/wake_signal.h"

namespace zolt {

// The callers' time and waits: the monotonic clock and a condition variable.
class MonotonicToneClock : public ToneControl::Clock {
 public:
  std::int64_t now_ns() override;
  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                  std::int64_t deadline_ns) override;
};

class SoundCardToneDevice : public ToneDevice {
 public:
  // Plays through what `open_device` opens (open_sound_card for the sound card) and
  // rings `ring_bell` for the bell once the queued tones are heard: the terminal's bell
  // in the program, any function in tests and benchmarks. `times`: the player's tuned
  // times (shorter in tests).
  SoundCardToneDevice(TonePlayer::OpenDevice open_device, std::function<void()> ring_bell,
                      PlayerTimes times = {});
  // Drops what is playing and stops the player.
  ~SoundCardToneDevice() override;

  void play_tone(std::int16_t frequency, float duration_ticks) override;
  void beep() override;
  void silence_tones() override;
  // Silences the tones, finishes the recording, stops the player and closes the sound
  // device, for a process that is handed over to another program; no tone may be played
  // after it.
  void close();
  // Writes the sitting into `file` from now on (SittingRecording), on a thread of its
  // own; the file is finished by close().
  void record_to(std::unique_ptr<WavFile> file);

  // The once-only plain-words notice for standard error at the end of the program
  // (after the terminal has been restored), each line beginning "zolt: "; empty when the
  // sound and the recording worked, and the sound's part empty when no tone was queued:
  // nothing was missed then.
  std::string closing_notice() const;
  PlayerStats stats() const { return parts_->player.stats(); }
  // Tells `observer` (under the device's lock) of every tone queued: for tests that put
  // the sound beside the model's timeline.
  void observe_queue(std::function<void(const ToneControl::Queued&)> observer) {
    parts_->control.set_queue_observer(std::move(observer));
  }
  // Calls `observer` between the release of a caller that play_tone's wait held and the
  // queueing of its tone, with the monotonic time of the release: for tests that make the
  // caller late.
  void observe_release(std::function<void(std::int64_t released_ns)> observer) {
    parts_->control.set_release_observer(std::move(observer));
  }

 private:
  // What the player thread uses: a thread that a stopped sound server holds in a call is
  // left behind at the end, and these stay for it.
  struct Parts {
    Parts(TonePlayer::OpenDevice open_device, std::function<void()> ring_bell, PlayerTimes times);
    WakeSignal wake;
    MonotonicToneClock clock;
    ToneControl control;
    TonePlayer player;
  };
  std::shared_ptr<Parts> parts_;
  // Before the player's parts go, it is finished: it never outlives the tone queue.
  std::unique_ptr<SittingRecording> recording_;
  bool tone_queued_ = false;
};

// The device name that opens no device: the tones are timed as when none can be opened,
// with nothing to tell at the end.
inline constexpr char no_sound_card[] = "none";

// What open_sound_card throws: its what() is "device NAME: REASON", for the notice.
class SoundCardFailure : public PcmFailure {
 public:
  SoundCardFailure(const std::string& device_name, const std::string& reason)
      : PcmFailure("device " + device_name + ": " + reason), reason_(reason) {}
  // ALSA's reason alone.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// Opens ALSA's default device (or `device_name`); throws SoundCardFailure with the
// device's name and ALSA's reason; returns null for no_sound_card. A device that takes samples
// faster than real time is paced by the player.
std::unique_ptr<PcmOutput> open_sound_card(const std::string& device_name = "default");

}  // namespace zolt
