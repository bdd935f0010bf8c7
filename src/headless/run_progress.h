#pragma once
// What a headless run shows of itself on standard error. On a terminal: one line,
// redrawn in place at most 10 times a second by a thread of its own, with the tone last
// queued (its frequency and length), the minutes remaining as the run's status line has
// them, and a bar of the run's progress: its minutes, or, for a run of one pass
// (minutes 0), the tones of that pass; it stays at 100 % through a last pass that runs
// past the minutes. With `verbose`, one plain line as each pass begins; nothing else
// when standard error is not a terminal.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "runs/elapsed_clock.h"
#include "sound/day_clock.h"

namespace zolt {

class RunProgress {
 public:
  // Writes to `fd`; `terminal`: it is one (the redrawn line).
  RunProgress(int fd, bool terminal, bool verbose, DayClock& clock);
  // Takes the line away.
  ~RunProgress();
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // The run's minutes as its questions take them; `tones_in_pass`, for minutes 0: how
  // many tones its one pass plays.
  void set_run(float minutes, int tones_in_pass);
  // On the program's thread: a pass begins (the first starts the run's clock), a tone
  // has been queued.
  void pass_begins();
  void tone_queued(std::int16_t frequency_hz, float duration_ticks);
  // Stops the redrawing and takes the line away (also done by the destructor).
  void finish();

  // The line as it would be drawn now, without the redrawing's control codes.
  std::string line();

 private:
  void redraw_loop();
  void write(const std::string& text);
  float minutes_remaining();
  double fraction_done();

  int fd_;
  bool terminal_;
  bool verbose_;
  ElapsedClock clock_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool finished_ = false;
  ClockMark start_;
  float minutes_ = 0;
  int tones_in_pass_ = 0;
  int passes_ = 0;
  std::int64_t tones_ = 0;
  std::int16_t frequency_hz_ = 0;
  float duration_ticks_ = 0;
  std::thread redrawer_;
};

}  // namespace zolt
