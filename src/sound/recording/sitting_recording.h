#pragma once
// The sitting written to a WAV file as the PC's timeline has it: from the first tone's
// start to the last tone's end, every tone and every silence between (the time at the
// menu included), made by the player's own renderer from the model's time M, not taken
// from what the device was given. So the file holds the sound exactly as the model timed
// it, whatever the device did (or with no device at all).
//
// It follows the timeline's plan (ToneControl::follow): ToneControl keeps every change of
// the plan until the recording takes them, and the recording makes them to a plan of its
// own, which no player forgets. A writer thread of its own wakes every 75 ms, takes the
// changes and M in one snapshot and renders its plan outside the lock up to M. Silence is
// only counted, and written once a sound follows it: no silence is written before the
// first tone or after the last one, and a long wait at the menu costs nothing until it
// ends. The file is readable at every moment (WavFile, which writes what it is given out
// at most every half second).

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/device/pcm16_dither.h"
#include "sound/recording/wav_file.h"
#include "sound/render/tone_stream.h"
#include "sound/timeline/tone_control.h"

namespace zolt {

class SittingRecording {
 public:
  // Follows `control` into `file` from now on.
  SittingRecording(ToneControl& control, std::unique_ptr<WavFile> file);
  // Finishes the file.
  ~SittingRecording();
  SittingRecording(const SittingRecording&) = delete;
  SittingRecording& operator=(const SittingRecording&) = delete;

  // Starts the writer thread.
  void start();
  // Writes what the model's time has passed (the writer thread's step; tests call it
  // themselves on a virtual clock, without the thread).
  void write_up_to_now();
  // Stops the writer and finishes the file at the sounded end of the last tone: call it
  // after silence_tones, which ends the plan at M. Later calls do nothing.
  void finish();

  // A plain-words line for standard error when the file could not be written to the end
  // (the disk full, say); empty otherwise.
  std::string closing_notice() const;

 private:
  void run();
  // Renders the plan up to M = `m`; at the end, also every step's tail after it.
  void render_to(double m);
  void render_tail();
  void take(const float* samples, std::size_t count);
  void flush_written();
  // Keeps the first failure; the recording stops.
  void fail(const std::string& reason);
  bool failed() const;

  ToneControl& control_;
  std::unique_ptr<WavFile> file_;

  // The writer's own (the writer thread, or finish() after it has stopped).
  ToneSnapshot look_;  // the last snapshot, kept for its memory
  TonePlan plan_;      // the timeline's plan with every change it has taken
  ToneStream stream_;
  bool begun_ = false;
  std::int64_t silence_held_ = 0;  // samples of silence not yet written
  Pcm16Dither dither_;
  std::vector<float> rendered_;
  std::vector<std::int16_t> written_;
  // Set by the writer thread or finish(), read by closing_notice().
  mutable std::mutex failure_mutex_;
  std::string failure_;

  std::mutex thread_mutex_;
  std::condition_variable stop_changed_;
  bool stopping_ = false;
  bool finished_ = false;
  std::thread writer_;
};

}  // namespace zolt
