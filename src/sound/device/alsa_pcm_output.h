#pragma once
// The sound card through ALSA's default PCM device (on desktops it reaches PulseAudio
// or PipeWire through their ALSA plugins): mono, 48000 Hz or the nearest rate the device
// offers, float samples or 16-bit ones with TPDF dither, and explicit period and buffer
// sizes, never the device's default (seconds long on some sound servers).

#include <alsa/asoundlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/device/pcm16_dither.h"
#include "sound/device/pcm_output.h"

namespace zolt {

// Periods of 1024 frames (21.3 ms at 48 kHz) in a buffer of about 300 ms. The player keeps
// no more than the lead-in and the write-ahead beyond what is heard (66 ms with a lead-in
// of 40 ms, 179 ms with the longest lead-in), but through a sound server the buffer also
// counts what the server holds, and a stream's start-up can hold it all: room enough for
// both (over 100 ms for the server), so that the writes are never cut short by the buffer.
// A buffer this size costs nothing against 160 ms: measured on the private servers, the
// first sound and "/" to silence came within a millisecond of each other.
// Through a sound server each period costs the player and the server's client thread a
// wake-up (tens of microseconds each): 10 ms periods would double the CPU time of playing.
// A power of two, because PipeWire runs its whole graph at the shortest period among its
// streams rounded down to a power of two: 960 frames would pull its default of 1024 down
// to 512, and every start of a stream would wait some 20 ms for the graph to change.
inline constexpr int wanted_rate_hz = 48000;
inline constexpr snd_pcm_uframes_t wanted_period_frames = 1024;
inline constexpr unsigned wanted_buffer_us = 300000;

class AlsaPcmOutput : public PcmOutput {
 public:
  // Opens and sets up `device_name`; throws PcmFailure with ALSA's reason. ALSA's own
  // error printing is switched off, since the screen is up while the device is used.
  static std::unique_ptr<AlsaPcmOutput> open(const std::string& device_name = "default");
  ~AlsaPcmOutput() override;
  AlsaPcmOutput(const AlsaPcmOutput&) = delete;
  AlsaPcmOutput& operator=(const AlsaPcmOutput&) = delete;

  int rate_hz() const override { return rate_hz_; }
  std::size_t period_frames() const override { return period_frames_; }
  std::size_t buffer_frames() const override { return buffer_frames_; }
  std::size_t room_frames() override;
  std::size_t queued_frames() override;
  Levels levels() override;
  void write(const float* samples, std::size_t frames) override;
  void drop() override;
  bool running() const override { return running_; }
  std::uint64_t underruns() const override { return underruns_; }
  bool unpaced() const override { return unpaced_; }

  bool sixteen_bit() const { return format_ == SND_PCM_FORMAT_S16; }

 private:
  explicit AlsaPcmOutput(snd_pcm_t* pcm) : pcm_(pcm) {}
  void set_up();
  // Recovers from an underrun or a suspend; throws PcmFailure for anything else.
  void recover(int error, const char* doing);
  const void* converted(const float* samples, std::size_t frames);

  snd_pcm_t* pcm_;
  snd_pcm_format_t format_ = SND_PCM_FORMAT_FLOAT;
  int rate_hz_ = wanted_rate_hz;
  unsigned channels_ = 1;
  std::size_t period_frames_ = 0;
  std::size_t buffer_frames_ = 0;
  bool running_ = false;
  bool unpaced_ = false;
  std::uint64_t underruns_ = 0;
  Pcm16Dither dither_;
  std::vector<std::int16_t> one_channel_;
  std::vector<float> float_frames_;
  std::vector<std::int16_t> int_frames_;
};

}  // namespace zolt
