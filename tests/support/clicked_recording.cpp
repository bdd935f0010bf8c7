/*
 * Records a server's sink and places its samples on the monotonic clock. finish() must come before
 * the queries: it loads the samples, compares when each click was recorded with when the device
 * said it would be heard, and keeps the median difference as the offset. From then on time_of
 * subtracts that offset, and the searches go through it and its inverse, index_of.
 */
#include "support/clicked_recording.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

#include "sound/wake_signal.h"
#include "support/wav_reader.h"

namespace zolt::testing {
namespace {

constexpr double rate = SoundServer::rate_hz;

void sleep_seconds(double s) {
  WakeSignal::sleep_until(monotonic_ns() + static_cast<std::int64_t>(s * 1e9));
}

// Takes its own copy to sort; an even count gives the upper of the two middle values.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

Clicks write_clicks() {
  Clicks clicks;
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return clicks;
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_FLOAT_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, 48000, 1,
                         100000) < 0) {
    snd_pcm_close(pcm);
    return clicks;
  }
  std::vector<float> silence(480, 0.0f), click(480);
  // The sign flips every 24 frames, a 1 kHz square wave lasting 10 ms at 48000 Hz.
  for (std::size_t i = 0; i < click.size(); ++i) click[i] = (i / 24) % 2 ? -0.5f : 0.5f;
  const auto write = [pcm](const std::vector<float>& block) {
    return snd_pcm_writei(pcm, block.data(), block.size()) >= 0;
  };
  bool ok = true;
  for (int i = 0; i < 30 && ok; ++i) ok = write(silence);  // 0.3 s: the stream runs
  for (int n = 0; n < 5 && ok; ++n) {
    snd_pcm_sframes_t delay = 0;
    // Read before the write, so the delay covers just what is queued ahead of the click: 4800
    // frames at 48000 Hz put it 100 ms after now.
    snd_pcm_delay(pcm, &delay);
    const std::int64_t now = monotonic_ns();
    ok = write(click);
    clicks.heard_ns.push_back(now + static_cast<std::int64_t>(delay * 1e9 / rate));
    clicks.written_ns.push_back(now);
    for (int i = 0; i < 20 && ok; ++i) ok = write(silence);
  }
  snd_pcm_drain(pcm);
  snd_pcm_close(pcm);
  return clicks;
}

ClickedRecording::ClickedRecording(SoundServer& server, const std::string& name)
    : server_(server), wav_(server.folder() + "/" + name + ".wav") {
  server_.start_recording(wav_);
  clock_ = std::make_unique<RecordingClock>(wav_);
}

void ClickedRecording::finish() {
  sleep_seconds(0.2);
  finish(write_clicks());
}

void ClickedRecording::finish(const Clicks& clicks) {
  sleep_seconds(0.3);
  clock_->stop();
  server_.stop_recording();
  samples_ = read_wav(wav_).samples;
  std::vector<double> offsets;
  // The offset is still 0 here, so these are uncorrected times. A click recorded at 1012 ms but
  // due at 1000 ms gives 12 ms; clicks not found are left out.
  for (std::size_t i = 0; i < clicks.written_ns.size(); ++i)
    if (const std::int64_t at = first_sound_after(clicks.written_ns[i]); at > 0)
      offsets.push_back(static_cast<double>(at - clicks.heard_ns[i]));
  if (!offsets.empty()) {
    offset_ns_ = static_cast<std::int64_t>(median(offsets));
    clicks_offset_ms_ = offset_ns_ / 1e6;
  }
  // Cuts at the first click's write time, using the corrected clock, so that the clicks don't
  // count as sound under test.
  if (!clicks.written_ns.empty())
    samples_.resize(std::min(samples_.size(), index_of(clicks.written_ns.front())));
}

std::int64_t ClickedRecording::first_sound_after(std::int64_t from_ns) const {
  for (std::size_t j = index_of(from_ns); j < samples_.size(); ++j)
    if (std::abs(samples_[j]) > 0.05f) return time_of(j);
  return -1;
}

std::int64_t ClickedRecording::first_silence_after(std::int64_t from_ns) const {
  std::size_t quiet = 0;
  for (std::size_t j = index_of(from_ns); j < samples_.size(); ++j) {
    quiet = std::abs(samples_[j]) < 1e-3f ? quiet + 1 : 0;
    // The run began 47 samples back. Any louder sample restarts the count, so a wave's brief zero
    // crossings don't pass for silence.
    if (quiet == 48) return time_of(j - 47);
  }
  return -1;
}

std::size_t ClickedRecording::gaps() const {
  std::size_t first = 0, last = samples_.size();
  while (first < last && std::abs(samples_[first]) < 1e-3f) ++first;
  while (last > first && std::abs(samples_[last - 1]) < 1e-3f) --last;
  std::size_t count = 0, quiet = 0;
  for (std::size_t j = first; j < last; ++j) {
    quiet = std::abs(samples_[j]) < 1e-3f ? quiet + 1 : 0;
    // Testing for equality counts a long gap once, when it reaches its tenth sample.
    if (quiet == 10) ++count;
  }
  return count;
}

std::int64_t ClickedRecording::time_of(std::size_t index) const {
  return clock_->time_of(index / rate) - offset_ns_;
}

// Binary search; a negative time is treated as too late, which moves the search to earlier
// samples. Gives the sample count when all are earlier than at_ns.
std::size_t ClickedRecording::index_of(std::int64_t at_ns) const {
  std::size_t low = 0, high = samples_.size();
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    const std::int64_t t = time_of(mid);
    if (t >= 0 && t < at_ns)
      low = mid + 1;
    else
      high = mid;
  }
  return low;
}

}  // namespace zolt::testing
