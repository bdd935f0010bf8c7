#pragma once
// A recording of a test server's sink put on the monotonic clock, for benchmarks that
// time sound heard against calls made: RecordingClock places each frame, and clicks
// written through ALSA's default device at the end set it by the server's own word of
// when a sample is heard (the time of the write plus the delay the device reports).
//
//   ClickedRecording rec(server, "stops");   // recording from here
//   ... play ...
//   rec.finish();                            // clicks written here, recording stopped
//   rec.first_sound_after(call_ns) ...
// The clicks may be written by another process on the same sound path (one whose ALSA
// configuration is the server's): write_clicks() there, finish(clicks) here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/recording_clock.h"
#include "support/sound_server.h"

namespace zolt::testing {

struct Clicks {
  std::vector<std::int64_t> written_ns;  // monotonic time of each click's write
  std::vector<std::int64_t> heard_ns;    // ...and when the device says it is heard
};

// Five clicks through ALSA's default device after 0.3 s of silence, 0.2 s apart; none
// when the device cannot be opened.
Clicks write_clicks();

class ClickedRecording {
 public:
  ClickedRecording(SoundServer& server, const std::string& name);
  // Writes the clicks and finishes.
  void finish();
  // Stops recording after the server's latency has passed, reads the sound before the
  // clicks and sets the clock by them.
  void finish(const Clicks& clicks);
  // How far the recording's clock was set by the clicks (ms), for a table.
  double clicks_offset_ms() const { return clicks_offset_ms_; }
  const std::vector<float>& samples() const { return samples_; }
  // The monotonic time of the first sound at or after `from_ns`, -1 when there is none.
  std::int64_t first_sound_after(std::int64_t from_ns) const;
  // The monotonic time of the first silence (1 ms of it) at or after `from_ns`.
  std::int64_t first_silence_after(std::int64_t from_ns) const;
  // Silences of at least 0.2 ms between the first and the last sound.
  std::size_t gaps() const;

 private:
  std::int64_t time_of(std::size_t index) const;
  // The first sample heard at or after `at_ns` (the clock is monotonic in the index).
  std::size_t index_of(std::int64_t at_ns) const;

  SoundServer& server_;
  std::string wav_;
  std::unique_ptr<RecordingClock> clock_;
  std::vector<float> samples_;
  std::int64_t offset_ns_ = 0;
  double clicks_offset_ms_ = 0;
};

}  // namespace zolt::testing
