#pragma once
// A sound device on virtual time, for the player's core: no sleeps, no threads. It plays
// what it is given at its own rate from a stream's first write, reports room and delay as
// ALSA does, and can replay what sound servers were measured doing: a start-up before the
// first sample is heard, reports of no delay at first (or none at all), a first quantum
// played early and then a pause of a cycle, a server latency beyond the buffer (a sink
// that another client plays into), a clock some parts per million off, a stall that ends
// in a burst of catching up, death, and taking every sample at once (ALSA's null and file
// plugins).
//
// Every sample heard is kept by a Listener on the sink's own sample clock, as a recording
// of the sink would have it: tests measure that recording.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sound/device/alsa_pcm_output.h"
#include "sound/device/pcm_output.h"

namespace zolt::testing {

// How one server behaves. Times are virtual nanoseconds. The periods and the buffer are
// those the shipped device asks for (AlsaPcmOutput).
struct SoundHabit {
  std::string name = "plain";
  int rate_hz = wanted_rate_hz;
  std::size_t period_frames = wanted_period_frames;
  std::size_t buffer_frames = static_cast<std::size_t>(wanted_buffer_us) *
                              static_cast<std::size_t>(wanted_rate_hz) / 1000000;
  // A stream's first write to its first sample heard, for its n-th stream (the last one
  // repeats): a server's start-up, which differs from stream to stream.
  std::vector<std::int64_t> start_ns = {0};
  // Of that, the part after the server has taken the samples from the buffer: its own
  // latency beyond the buffer (a sink that another client plays into has more).
  std::int64_t latency_ns = 0;
  // A stream reports no delay this long after its first write (a server that has not yet
  // timed the stream), or never; then for delay_climb_ns a delay that climbs from
  // delay_climb_from times the true one to it.
  std::int64_t no_delay_for_ns = 0;
  bool no_delay_report = false;
  std::int64_t delay_climb_ns = 0;
  double delay_climb_from = 0.5;
  // The first this many frames of a stream are heard a cycle of as many frames early,
  // then nothing for that cycle.
  std::size_t early_quantum_frames = 0;
  // The device's sample clock against the monotonic one, in parts per million.
  double ppm = 0;
  // From stall_at_ns for stall_ns the device takes and plays nothing; then it catches up
  // on the time lost at catch_up times its rate.
  std::int64_t stall_at_ns = -1;
  std::int64_t stall_ns = 0;
  double catch_up = 4;
  // From this time on every call fails (the server died).
  std::int64_t dies_at_ns = -1;
  // At this time the stream under way underruns by itself (a server's own underrun that
  // its plugin reports as ALSA's): what it holds is not heard, and the next write starts
  // it again.
  std::int64_t underrun_at_ns = -1;
  // Before this time the device cannot be opened (a server not yet up).
  std::int64_t answers_from_ns = 0;
  // Takes every sample at once (a file written through ALSA's null or file plugin), and
  // whether its chain of plugins says so.
  bool unpaced = false;
  bool tells_unpaced = true;
};

// What the device's user hears: streams of samples on the sink's sample clock.
class Listener {
 public:
  struct Stream {
    std::int64_t first_write_ns = 0;
    double heard_ns = 0;            // when its sample 0 is heard (on its steady line)
    std::int64_t position = 0;      // its sample 0 in the recording
    std::vector<float> samples;     // as heard
    std::size_t early_frames = 0;   // its first samples heard this much early
    std::size_t dropped_sound = 0;  // samples not silent written and never heard
    bool underrun = false;          // it ended because the device ran out
  };
  std::vector<Stream>& streams() { return streams_; }
  const std::vector<Stream>& streams() const { return streams_; }
  // Everything heard, with silence between the streams (`rate_hz` samples a second).
  std::vector<float> recording() const;
  // The stream that holds recording position `position`, or -1.
  int stream_at(double position) const;

 private:
  std::vector<Stream> streams_;
};

class VirtualSoundDevice : public PcmOutput {
 public:
  // `now` reads virtual time; `listener` keeps what is heard (it may outlive the device).
  VirtualSoundDevice(SoundHabit habit, std::function<std::int64_t()> now, Listener& listener);
  ~VirtualSoundDevice() override;

  int rate_hz() const override { return habit_.rate_hz; }
  std::size_t period_frames() const override { return habit_.period_frames; }
  std::size_t buffer_frames() const override { return habit_.buffer_frames; }
  std::size_t room_frames() override;
  std::size_t queued_frames() override;
  Levels levels() override;
  void write(const float* samples, std::size_t frames) override;
  void drop() override;
  bool running() const override { return running_; }
  bool unpaced() const override { return habit_.unpaced && habit_.tells_unpaced; }
  std::uint64_t underruns() const override { return underruns_; }

  // The most that the device held (written and not heard) at a write, in frames.
  std::int64_t most_held_frames() const { return most_held_; }
  // What it holds now (written and not heard), in frames.
  std::int64_t held_frames() { return written_ - heard_frames(); }
  std::uint64_t drops() const { return drops_; }
  std::uint64_t streams_started() const { return streams_started_; }

 private:
  void check_alive();
  // Brings the stream up to now: what has been heard, an underrun.
  void update();
  double rate() const;  // samples per virtual nanosecond
  // The device's own time at `t`: stands still in a stall and catches up after it.
  double device_time(double t) const;
  double device_time_inverse(double device_t) const;
  // Frames of the stream heard by device time `d` (real-valued).
  double heard_at(double d) const;
  // The device time at which frame `frame` is heard.
  double time_heard(double frame) const;
  std::int64_t heard_frames();
  std::int64_t heard_frames_at(std::int64_t t) const;
  std::int64_t taken_frames();
  void begin_stream(std::int64_t now);
  void end_stream(std::int64_t heard, bool underrun);
  Listener::Stream& stream() { return listener_.streams().back(); }
  bool dead_ = false;
  bool underran_ = false;  // the habit's underrun has come

  SoundHabit habit_;
  std::function<std::int64_t()> now_;
  Listener& listener_;
  bool running_ = false;
  bool in_stream_ = false;  // a stream has begun and not ended (ALSA: running, not prepared)
  std::int64_t written_ = 0;
  double start_ns_ = 0;             // the stream's sample 0 on its steady line (device time)
  bool through_stall_ = false;      // the stream was under way when the stall began
  std::int64_t file_position_ = 0;  // unpaced: where the next stream goes
  std::uint64_t underruns_ = 0;
  std::uint64_t drops_ = 0;
  std::uint64_t streams_started_ = 0;
  std::int64_t most_held_ = 0;
};

}  // namespace zolt::testing
