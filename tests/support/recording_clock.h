#pragma once
// Puts a recording that a sound server's recorder is writing on the monotonic clock, for
// benchmarks that time sound heard against calls made: a thread watches the WAV file
// grow, and since every frame in the file was heard before the moment it is seen there,
// the earliest "time seen less the frames' length" over many looks is the monotonic time
// of the recording's first frame, late by at most the shortest delivery of a block (the
// recorder's own latency, a millisecond or two with a null sink).
//
//   RecordingClock clock(wav);          // right after start_recording(wav)
//   ... play ...
//   clock.stop();                       // before stop_recording()
//   std::int64_t at = clock.time_of(seconds_into_recording);

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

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
  std::int64_t first_frame_ns_ = -1;
  std::thread thread_;
};

}  // namespace zolt::testing
