#include "sound/device/alsa_pcm_output.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace zolt {
namespace {

// ALSA prints its errors to standard error by default, over the program's screen.
void quiet_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

// `doing` names the step of the set-up that failed; the open's failure is ALSA's reason
// alone, for the messages that name the device.
void check(int result, const char* doing = nullptr) {
  if (result >= 0) return;
  if (doing == nullptr) throw PcmFailure(snd_strerror(result));
  throw PcmFailure(std::string(doing) + ": " + snd_strerror(result));
}

// The device's chain of plugins as ALSA describes it (snd_pcm_dump): plug, softvol and
// the like name the plugins they lead to.
std::string chain_description(snd_pcm_t* pcm) {
  snd_output_t* text = nullptr;
  if (snd_output_buffer_open(&text) < 0) return "";
  snd_pcm_dump(pcm, text);
  char* dump = nullptr;
  const std::size_t length = snd_output_buffer_string(text, &dump);
  std::string description(dump != nullptr ? dump : "", length);
  snd_output_close(text);
  return description;
}

// ALSA's file plugin labels float samples as 32-bit integers in the WAV header it writes.
bool writes_a_file(snd_pcm_t* pcm, const std::string& chain) {
  return snd_pcm_type(pcm) == SND_PCM_TYPE_FILE || chain.find("File PCM") != std::string::npos;
}

// ALSA's null plugin takes every sample at once, and so does any chain that ends in it (the
// file plugin, plug); the file plugin over a sound card or a server is paced by it.
bool takes_samples_at_once(snd_pcm_t* pcm, const std::string& chain) {
  return snd_pcm_type(pcm) == SND_PCM_TYPE_NULL || chain.find("Null PCM") != std::string::npos;
}

}  // namespace

std::unique_ptr<AlsaPcmOutput> AlsaPcmOutput::open(const std::string& device_name) {
  snd_lib_error_set_handler(quiet_alsa_errors);
  snd_pcm_t* pcm = nullptr;
  check(snd_pcm_open(&pcm, device_name.c_str(), SND_PCM_STREAM_PLAYBACK, 0));
  std::unique_ptr<AlsaPcmOutput> output(new AlsaPcmOutput(pcm));
  output->set_up();
  return output;
}

AlsaPcmOutput::~AlsaPcmOutput() {
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
}

void AlsaPcmOutput::set_up() {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  check(snd_pcm_hw_params_any(pcm_, hw), "no configuration");
  check(snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED), "access");
  const std::string chain = chain_description(pcm_);
  unpaced_ = takes_samples_at_once(pcm_, chain);
  // A file gets 16-bit samples, which the file plugin labels right.
  if (writes_a_file(pcm_, chain) ||
      snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_FLOAT) < 0) {
    format_ = SND_PCM_FORMAT_S16;
    check(snd_pcm_hw_params_set_format(pcm_, hw, format_), "sample format");
  }
  check(snd_pcm_hw_params_set_channels_near(pcm_, hw, &channels_), "channels");
  unsigned rate = wanted_rate_hz;
  check(snd_pcm_hw_params_set_rate_near(pcm_, hw, &rate, nullptr), "rate");
  rate_hz_ = static_cast<int>(rate);
  snd_pcm_uframes_t period_size = wanted_period_frames;
  unsigned buffer_us = wanted_buffer_us;
  check(snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period_size, nullptr), "period");
  check(snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &buffer_us, nullptr), "buffer");
  check(snd_pcm_hw_params(pcm_, hw), "cannot set up");
  snd_pcm_uframes_t period = 0, buffer = 0;
  snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
  snd_pcm_hw_params_get_buffer_size(hw, &buffer);
  period_frames_ = period;
  buffer_frames_ = buffer;

  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  check(snd_pcm_sw_params_current(pcm_, sw), "software parameters");
  // The stream starts with the first samples written, so a tone sounds at once.
  check(snd_pcm_sw_params_set_start_threshold(pcm_, sw, 1), "start threshold");
  check(snd_pcm_sw_params_set_avail_min(pcm_, sw, period), "wake-up size");
  check(snd_pcm_sw_params(pcm_, sw), "cannot set software parameters");
}

void AlsaPcmOutput::recover(int error, const char* doing) {
  if (error == -EPIPE) ++underruns_;
  if (error == -EPIPE || error == -ESTRPIPE || error == -EINTR) {
    check(snd_pcm_recover(pcm_, error, 1), doing);
    return;
  }
  check(error, doing);
}

std::size_t AlsaPcmOutput::room_frames() {
  snd_pcm_sframes_t room = snd_pcm_avail(pcm_);
  if (room < 0) {
    recover(static_cast<int>(room), "the device stopped");
    room = snd_pcm_avail(pcm_);
    check(static_cast<int>(std::min<snd_pcm_sframes_t>(room, 0)), "the device stopped");
  }
  return std::min(static_cast<std::size_t>(room), buffer_frames_);
}

std::size_t AlsaPcmOutput::queued_frames() {
  if (!running_) return 0;
  snd_pcm_sframes_t delay = 0;
  if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) {
    const std::size_t room = room_frames();
    return buffer_frames_ - room;
  }
  return static_cast<std::size_t>(delay);
}

PcmOutput::Levels AlsaPcmOutput::levels() {
  snd_pcm_sframes_t room = 0, delay = 0;
  if (snd_pcm_avail_delay(pcm_, &room, &delay) < 0 || room < 0) return PcmOutput::levels();
  const std::size_t queued =
      !running_    ? 0
      : delay >= 0 ? static_cast<std::size_t>(delay)
                   : buffer_frames_ - std::min(static_cast<std::size_t>(room), buffer_frames_);
  return {std::min(static_cast<std::size_t>(room), buffer_frames_), queued};
}

const void* AlsaPcmOutput::converted(const float* samples, std::size_t frames) {
  if (format_ == SND_PCM_FORMAT_FLOAT) {
    if (channels_ == 1) return samples;
    float_frames_.resize(frames * channels_);
    for (std::size_t i = 0; i < frames; ++i)
      std::fill_n(&float_frames_[i * channels_], channels_, samples[i]);
    return float_frames_.data();
  }
  int_frames_.resize(frames * channels_);
  if (channels_ == 1) {
    dither_.convert(samples, frames, int_frames_.data());
  } else {
    one_channel_.resize(frames);
    dither_.convert(samples, frames, one_channel_.data());
    for (std::size_t i = 0; i < frames; ++i)
      std::fill_n(&int_frames_[i * channels_], channels_, one_channel_[i]);
  }
  return int_frames_.data();
}

void AlsaPcmOutput::write(const float* samples, std::size_t frames) {
  running_ = true;
  const auto* bytes = static_cast<const char*>(converted(samples, frames));
  const std::size_t frame_bytes =
      channels_ * (format_ == SND_PCM_FORMAT_FLOAT ? sizeof(float) : sizeof(std::int16_t));
  while (frames > 0) {
    const snd_pcm_sframes_t done = snd_pcm_writei(pcm_, bytes, frames);
    if (done < 0) {
      recover(static_cast<int>(done), "the device stopped");
      continue;
    }
    bytes += static_cast<std::size_t>(done) * frame_bytes;
    frames -= static_cast<std::size_t>(done);
  }
}

void AlsaPcmOutput::drop() {
  snd_pcm_drop(pcm_);
  snd_pcm_prepare(pcm_);
  running_ = false;
}

}  // namespace zolt
