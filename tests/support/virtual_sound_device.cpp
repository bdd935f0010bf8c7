/*
 * Simulates playback by arithmetic on a virtual clock: nothing runs between calls, so asking for
 * room or delay, writing and dropping first apply a death or underrun that has come due. Virtual
 * time is turned into device time, which holds still in a stall, and device time into a count of
 * frames heard. Written samples go straight into the listener's last stream, and ending that
 * stream cuts them back to what was heard. The streams lie on one sample axis, from which the
 * recording is mixed.
 */
#include "support/virtual_sound_device.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zolt::testing {
namespace {

// A sample whose magnitude is below this is silence.
constexpr float silent = 1e-4f;

}  // namespace

std::vector<float> Listener::recording() const {
  std::int64_t end = 0;
  for (const Stream& s : streams_)
    end = std::max(end, s.position + static_cast<std::int64_t>(s.samples.size()));
  std::vector<float> out(static_cast<std::size_t>(std::max<std::int64_t>(end, 0)), 0.0f);
  for (const Stream& s : streams_)
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
      // With 480 early frames and position 1000, sample 0 lands at 520 and sample 479 at 999,
      // while sample 480 lands at 1480, which leaves 1000 to 1479 silent.
      const auto early = static_cast<std::int64_t>(i < s.early_frames ? s.early_frames : 0);
      const std::int64_t at = s.position + static_cast<std::int64_t>(i) - early;
      // Early frames of a stream near the origin can fall before 0 and are left out; streams that
      // overlap are summed.
      if (at >= 0) out[static_cast<std::size_t>(at)] += s.samples[i];
    }
  return out;
}

int Listener::stream_at(double position) const {
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    const Stream& s = streams_[i];
    if (position >= static_cast<double>(s.position) &&
        position < static_cast<double>(s.position + static_cast<std::int64_t>(s.samples.size())))
      return static_cast<int>(i);
  }
  return -1;
}

VirtualSoundDevice::VirtualSoundDevice(SoundHabit habit, std::function<std::int64_t()> now,
                                       Listener& listener)
    : habit_(std::move(habit)), now_(std::move(now)), listener_(listener) {
  // Unpaced streams have no place in time, so a device opened on a used listener goes on where the
  // last stream ended.
  if (!listener_.streams().empty()) {
    const Listener::Stream& last = listener_.streams().back();
    file_position_ = last.position + static_cast<std::int64_t>(last.samples.size());
  }
}

VirtualSoundDevice::~VirtualSoundDevice() {
  // Closed: what it held and had not played is not heard.
  if (in_stream_ && !dead_) {
    update();
    // Tested again because update() may just have ended the stream with an underrun.
    if (in_stream_) end_stream(heard_frames(), false);
  }
}

double VirtualSoundDevice::rate() const {
  return habit_.rate_hz * (1 + habit_.ppm * 1e-6) / 1e9;
}

// For a stall at 100 ms lasting 40 ms with catch_up 4, t = 120 gives 100 and t = 144 gives 100 + 4
// * 4 = 116. The minimum ends the catching up once device time meets real time, here at about
// 153.3 ms.
double VirtualSoundDevice::device_time(double t) const {
  if (habit_.stall_at_ns < 0 || !through_stall_) return t;
  const auto stall_at = static_cast<double>(habit_.stall_at_ns);
  const double stall_end = stall_at + static_cast<double>(habit_.stall_ns);
  if (t < stall_at) return t;
  if (t < stall_end) return stall_at;
  return std::min(t, stall_at + (t - stall_end) * habit_.catch_up);
}

double VirtualSoundDevice::device_time_inverse(double device_t) const {
  if (habit_.stall_at_ns < 0 || !through_stall_) return device_t;
  const auto stall_at = static_cast<double>(habit_.stall_at_ns);
  const double stall_end = stall_at + static_cast<double>(habit_.stall_ns);
  if (device_t <= stall_at) return device_t;
  return std::min(device_t, stall_end + (device_t - stall_at) / habit_.catch_up);
}

// With a quantum of 480, steady counts of -480, -240 and 0 give 0, 240 and 480 frames heard; the
// result then stays at 480 until the steady line reaches it.
double VirtualSoundDevice::heard_at(double d) const {
  const auto quantum = static_cast<double>(habit_.early_quantum_frames);
  const double steady = (d - start_ns_) * rate();
  if (quantum > 0 && steady < quantum)
    return std::clamp((d - start_ns_) * rate() + quantum, 0.0, quantum);
  return std::max(steady, 0.0);
}

double VirtualSoundDevice::time_heard(double frame) const {
  const auto quantum = static_cast<double>(habit_.early_quantum_frames);
  if (quantum > 0 && frame < quantum) return start_ns_ + (frame - quantum) / rate();
  return start_ns_ + frame / rate();
}

std::int64_t VirtualSoundDevice::heard_frames() {
  return heard_frames_at(now_());
}

std::int64_t VirtualSoundDevice::heard_frames_at(std::int64_t t) const {
  const double heard = heard_at(device_time(static_cast<double>(t)));
  // Capped at what was written, so callers can subtract this from written_ without going below
  // zero. update() needs the uncapped value to notice an underrun.
  return std::min(written_, static_cast<std::int64_t>(std::floor(heard)));
}

std::int64_t VirtualSoundDevice::taken_frames() {
  const double d = device_time(static_cast<double>(now_()));
  // The server takes a frame latency_ns before it is heard: 10 ms at 48 kHz puts this 480 frames
  // ahead of the steady line.
  const double taken = (d - start_ns_ + static_cast<double>(habit_.latency_ns)) * rate();
  const auto whole = static_cast<std::int64_t>(std::floor(std::max(taken, 0.0)));
  // An early quantum can put the heard count ahead of this one, and a frame that is heard must
  // already have been taken.
  return std::min(written_, std::max(whole, heard_frames()));
}

void VirtualSoundDevice::check_alive() {
  if (habit_.dies_at_ns >= 0 && now_() >= habit_.dies_at_ns && !dead_) {
    update();
    // Heard up to the death, whenever the next call comes.
    if (in_stream_) end_stream(heard_frames_at(habit_.dies_at_ns), false);
    dead_ = true;
  }
  if (dead_) throw PcmFailure("the virtual device died");
}

void VirtualSoundDevice::update() {
  if (!in_stream_ || habit_.unpaced) return;
  // underran_ makes this happen once for the device, not once for each stream. The cut is made at
  // the set time, even if the call that notices it comes later.
  if (habit_.underrun_at_ns >= 0 && !underran_ && now_() >= habit_.underrun_at_ns) {
    underran_ = true;
    ++underruns_;
    end_stream(heard_frames_at(habit_.underrun_at_ns), true);
    return;
  }
  const double heard = heard_at(device_time(static_cast<double>(now_())));
  // The device wanted a sample that was never written: it stops (ALSA's underrun).
  if (heard > static_cast<double>(written_) + 1) {
    ++underruns_;
    end_stream(written_, true);
  }
}

void VirtualSoundDevice::begin_stream(std::int64_t now) {
  const auto& starts = habit_.start_ns;
  const std::int64_t start =
      starts.empty() ? 0 : starts[std::min<std::size_t>(streams_started_, starts.size() - 1)];
  ++streams_started_;
  in_stream_ = true;
  written_ = 0;
  // A stream begun before a stall plays through it and catches up after; one begun in
  // it starts when the server goes on.
  const std::int64_t stall_end = habit_.stall_at_ns + habit_.stall_ns;
  through_stall_ = habit_.stall_at_ns >= 0 && now < habit_.stall_at_ns;
  const bool in_stall = habit_.stall_at_ns >= 0 && now >= habit_.stall_at_ns && now < stall_end;
  start_ns_ = static_cast<double>((in_stall ? stall_end : now) + start);
  Listener::Stream s;
  s.first_write_ns = now;
  s.heard_ns = habit_.unpaced ? static_cast<double>(now) : start_ns_;
  // Placing the stream by its start time leaves the gap since the previous one as silence in the
  // recording.
  s.position = habit_.unpaced ? file_position_ : std::llround(start_ns_ * rate());
  s.early_frames = habit_.unpaced ? 0 : habit_.early_quantum_frames;
  listener_.streams().push_back(std::move(s));
}

// Leaves running_ as it is: after an underrun it stays true until drop() clears it. With
// in_stream_ false, the next write opens a new stream.
void VirtualSoundDevice::end_stream(std::int64_t heard, bool underrun) {
  Listener::Stream& s = stream();
  const auto keep = static_cast<std::size_t>(
      std::clamp<std::int64_t>(heard, 0, static_cast<std::int64_t>(s.samples.size())));
  // The unheard tail has to be counted before the resize discards it.
  for (std::size_t i = keep; i < s.samples.size(); ++i)
    if (std::abs(s.samples[i]) > silent) ++s.dropped_sound;
  s.samples.resize(keep);
  s.underrun = underrun;
  file_position_ = s.position + static_cast<std::int64_t>(keep);
  in_stream_ = false;
  written_ = 0;
}

std::size_t VirtualSoundDevice::room_frames() {
  return levels().room;
}

std::size_t VirtualSoundDevice::queued_frames() {
  return levels().queued;
}

// Room follows the frames taken and the delay follows the frames heard, so a latency beyond the
// buffer frees room while those frames still count as queued.
PcmOutput::Levels VirtualSoundDevice::levels() {
  check_alive();
  update();
  if (!in_stream_ || habit_.unpaced) return {habit_.buffer_frames, 0};
  const auto held = static_cast<std::size_t>(written_ - taken_frames());
  // The minimum keeps this unsigned subtraction from wrapping.
  const std::size_t room = habit_.buffer_frames - std::min(held, habit_.buffer_frames);
  const std::int64_t since_write = now_() - stream().first_write_ns;
  const bool reports = !habit_.no_delay_report && since_write >= habit_.no_delay_for_ns;
  auto queued = static_cast<double>(written_ - heard_frames());
  const auto reporting = static_cast<double>(since_write - habit_.no_delay_for_ns);
  // Halfway through a climb from 0.5 the factor is 0.5 + 0.5 * 0.5 = 0.75, so 1000 queued frames
  // are reported as 750. Before reporting begins the factor means nothing, but the return then
  // gives 0.
  if (habit_.delay_climb_ns > 0 && reporting < static_cast<double>(habit_.delay_climb_ns))
    queued *= habit_.delay_climb_from + (1 - habit_.delay_climb_from) * reporting /
                                            static_cast<double>(habit_.delay_climb_ns);
  return {room, running_ && reports ? static_cast<std::size_t>(queued) : 0};
}

void VirtualSoundDevice::write(const float* samples, std::size_t frames) {
  check_alive();
  update();
  // An empty write must not open a stream, since opening one starts its clock.
  if (frames == 0) return;
  const std::size_t room = levels().room;
  // Nothing is written in part: the caller has to ask for the room first. This holds for an
  // unpaced device too, whose room is always the whole buffer.
  if (frames > room) throw std::logic_error("a write of more than the room");
  if (!in_stream_) begin_stream(now_());
  running_ = true;
  stream().samples.insert(stream().samples.end(), samples, samples + frames);
  written_ += static_cast<std::int64_t>(frames);
  if (!habit_.unpaced) most_held_ = std::max(most_held_, written_ - heard_frames());
}

void VirtualSoundDevice::drop() {
  check_alive();
  update();
  ++drops_;
  // An unpaced device has heard all it was given, so nothing is cut from its stream.
  if (in_stream_) end_stream(habit_.unpaced ? written_ : heard_frames(), false);
  running_ = false;
}

}  // namespace zolt::testing
