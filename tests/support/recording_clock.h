#pragma once
// Puts a recording that a sound server's recorder is writing on the monotonic clock, for
// benchmarks that time sound heard against calls made: a thread watches the WAV file
// grow, and since every frame in the file was heard before the moment it is seen there,
// the earliest "time seen less the frames' length" over the looks soon after a frame
// arrived gives that frame's monotonic time, late by the recorder's delivery of a block
// (its own latency: set apart by the caller). Only looks near the frame are used, as a
// recorder may lose sound when the server's graph changes (PipeWire, as streams come
// and go), so that one origin does not hold for a whole recording.
//
//   RecordingClock clock(wav);          // right after start_recording(wav)
//   ... play ...
//   clock.stop();                       // before stop_recording()
//   std::int64_t at = clock.time_of(seconds_into_recording);

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zolt::testing {

class RecordingClock {
 public:
  // `frame_bytes`: the recording's bytes per frame (mono 32-bit float: 4).
  explicit RecordingClock(std::string wav_path, int rate_hz = 48000, int frame_bytes = 4);
  ~RecordingClock();
  RecordingClock(const RecordingClock&) = delete;
  RecordingClock& operator=(const RecordingClock&) = delete;

  // Stops watching; the estimate stays.
  void stop();
  // The monotonic time (ns) of the point `seconds` into the recording; -1 while the file
  // has not yet been seen with sound data.
  std::int64_t time_of(double seconds) const;

 private:
  void watch();

  std::string path_;
  int rate_hz_;
  int frame_bytes_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  struct Look {
    std::int64_t seen_ns;
    std::size_t frames;
  };
  std::vector<Look> looks_;
  std::thread thread_;
};

}  // namespace zolt::testing
