#include "sound/sound_card_tone_device.h"

#include "sound/alsa_pcm_output.h"
#include "sound/paced_pcm_output.h"

namespace zolt {

std::unique_ptr<PcmOutput> open_sound_card(const std::string& device_name) {
  auto device = AlsaPcmOutput::open(device_name);
  if (!device->faster_than_real_time()) return device;
  const int rate = device->rate_hz();
  const std::size_t period = device->period_frames(), buffer = device->buffer_frames();
  return std::make_unique<PacedPcmOutput>(rate, period, buffer, std::move(device));
}

SoundCardToneDevice::SoundCardToneDevice(TonePlayer::OpenDevice open_device,
                                         std::function<void()> ring_bell)
    : control_([this] { wake_.notify(); }, std::move(ring_bell)),
      player_(control_, wake_, std::move(open_device)) {}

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

}  // namespace zolt
