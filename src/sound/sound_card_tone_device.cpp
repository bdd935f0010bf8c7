#include "sound/sound_card_tone_device.h"

#include "sound/alsa_pcm_output.h"

namespace zolt {

std::unique_ptr<PcmOutput> open_sound_card(const std::string& device_name) {
  if (device_name == no_sound_card) return nullptr;
  try {
    return AlsaPcmOutput::open(device_name);
  } catch (const PcmFailure& failure) {
    // The notice at the end names the device, which need not be the default.
    throw PcmFailure("device " + device_name + ": " + failure.what());
  }
}

SoundCardToneDevice::SoundCardToneDevice(TonePlayer::OpenDevice open_device,
                                         std::function<void()> ring_bell, StreamTimes times)
    : control_([this] { wake_.notify(); }, std::move(ring_bell)),
      player_(control_, wake_, std::move(open_device), times) {}

SoundCardToneDevice::~SoundCardToneDevice() {
  control_.silence_tones();
}

void SoundCardToneDevice::play_tone(std::int16_t frequency, float duration_ticks) {
  control_.play_tone(frequency, duration_ticks);
}

void SoundCardToneDevice::beep() {
  control_.beep();
}

void SoundCardToneDevice::silence_tones() {
  control_.silence_tones();
}

void SoundCardToneDevice::close() {
  control_.silence_tones();
  player_.stop();
}

}  // namespace zolt
