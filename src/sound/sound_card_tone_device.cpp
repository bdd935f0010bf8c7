#include "sound/sound_card_tone_device.h"

#include <chrono>

#include "sound/device/alsa_pcm_output.h"

namespace zolt {

std::int64_t MonotonicToneClock::now_ns() {
  return monotonic_ns();
}

void MonotonicToneClock::wait_until(std::unique_lock<std::mutex>& lock,
                                    std::condition_variable& changed, std::int64_t deadline_ns) {
  if (deadline_ns < 0) {
    changed.wait(lock);
    return;
  }
  // steady_clock is CLOCK_MONOTONIC, the clock of monotonic_ns().
  const std::chrono::steady_clock::time_point at{std::chrono::nanoseconds(deadline_ns)};
  changed.wait_until(lock, at);
}

std::unique_ptr<PcmOutput> open_sound_card(const std::string& device_name) {
  if (device_name == no_sound_card) return nullptr;
  try {
    return AlsaPcmOutput::open(device_name);
  } catch (const PcmFailure& failure) {
    // The notice at the end names the device, which need not be the default.
    throw SoundCardFailure(device_name, failure.what());
  }
}

SoundCardToneDevice::Parts::Parts(TonePlayer::OpenDevice open_device,
                                  std::function<void()> ring_bell, PlayerTimes times)
    : control([this] { wake.notify(); }, std::move(ring_bell), clock),
      player(control, wake, std::move(open_device), times) {}

SoundCardToneDevice::SoundCardToneDevice(TonePlayer::OpenDevice open_device,
                                         std::function<void()> ring_bell, PlayerTimes times)
    : parts_(std::make_shared<Parts>(std::move(open_device), std::move(ring_bell), times)) {}

SoundCardToneDevice::~SoundCardToneDevice() {
  close();
  // A player still in a device call keeps what it uses until the call returns.
  if (!parts_->player.stop()) parts_->player.leave_with(parts_);
}

void SoundCardToneDevice::play_tone(std::int16_t frequency, float duration_ticks) {
  parts_->control.play_tone(frequency, duration_ticks);
  tone_queued_ = true;
}

void SoundCardToneDevice::beep() {
  parts_->control.beep();
}

void SoundCardToneDevice::silence_tones() {
  parts_->control.silence_tones();
}

void SoundCardToneDevice::close() {
  parts_->control.silence_tones();
  // The plan now ends at M: the file ends with the last tone's sound.
  if (recording_) recording_->finish();
  parts_->player.stop();
}

void SoundCardToneDevice::record_to(std::unique_ptr<WavFile> file) {
  recording_ = std::make_unique<SittingRecording>(parts_->control, std::move(file));
  recording_->start();
}

std::string SoundCardToneDevice::closing_notice() const {
  const std::string sound = tone_queued_ ? parts_->player.closing_notice() : "";
  const std::string recording = recording_ ? recording_->closing_notice() : "";
  if (!recording.empty() && sound.empty()) return "zolt: " + recording;
  if (!recording.empty()) return sound + "\nzolt: " + recording;
  return sound;
}

}  // namespace zolt
